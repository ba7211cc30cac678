/*
 * Keeps a token in a keychain and a document on disk, and pushes the slow calls onto a worker.
 * ConnectorKeychain does the synchronous keychain work; its repair flag needs no lock because
 * ConnectorStorage calls it from worker jobs alone. ConnectorStorage wraps each call in a job and
 * passes results back through the caller's callback. Since jobs run in the order queued, a read
 * asked for after a save sees that save, and a clear asked for after a write removes what was
 * written.
 */
#include "widgets/personal/ConnectorStorage.h"

#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace pierlane {

namespace {

QString connectorText(const char* text)
{
    return QString::fromLatin1(text);
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of input held back for a next
    // call: a lone byte 0xC3 is refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // decode() is lazy and runs when the QString above is built, so the error flag has a meaning
    // only from here on.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// A failure with no code of its own is reported as notAvailableStatus: failure gives -25291, while
// duplicateItem gives -25299.
qint32 ConnectorKeychain::statusCode(KeychainStatus status)
{
    switch (status) {
    case KeychainStatus::success:
        return 0;
    case KeychainStatus::itemNotFound:
        return itemNotFoundStatus;
    case KeychainStatus::duplicateItem:
        return duplicateItemStatus;
    case KeychainStatus::failure:
        break;
    }
    return notAvailableStatus;
}

ConnectorKeychain::ConnectorKeychain(Keychain* keychain, AccessProvider access)
    : m_keychain(keychain)
    , m_access(std::move(access))
{
}

KeychainItem ConnectorKeychain::additionItem(const QByteArray& secret) const
{
    KeychainItem item;
    item.service = connectorText(service);
    item.account = connectorText(account);
    item.label = connectorText(label);
    item.secret = secret;
    if (m_access)
        item.access = m_access();
    return item;
}

std::optional<QString> ConnectorKeychain::token()
{
    if (!m_keychain)
        return std::nullopt;
    const KeychainLookup lookup = m_keychain->findGenericPassword(connectorText(service), connectorText(account));
    if (lookup.status != KeychainStatus::success || !lookup.item)
        return std::nullopt;
    // The repair does not affect the result: the secret returned below comes from the lookup
    // already made, whether or not the relabelling worked.
    repairUntrustedItem(*lookup.item);
    return strictUtf8(lookup.item->secret);
}

void ConnectorKeychain::repairUntrustedItem(const KeychainItem& item)
{
    // The label alone decides whether an item needs repair. One failed attempt sets the flag for
    // the life of this object, so later reads skip the keychain write.
    if (item.label == connectorText(label) || m_repairFailed)
        return;
    // Relabelled in place: the token is never removed on the way, so a
    // failed repair leaves the old item readable.
    const std::optional<KeychainAccess> access = m_access ? m_access() : std::nullopt;
    const KeychainStatus status =
        m_keychain->relabelGenericPassword(connectorText(service), connectorText(account), connectorText(label), access);
    if (status != KeychainStatus::success)
        m_repairFailed = true;
}

std::optional<GitHubError> ConnectorKeychain::save(const QString& token)
{
    if (!m_keychain)
        return GitHubError::keychain(notAvailableStatus);
    const QByteArray bytes = token.toUtf8();
    // Reading first avoids a write when the same token is already stored, and relabels an old item
    // on the way. A missing or undecodable item gives an empty optional, which equals no token, so
    // the update below still runs.
    if (this->token() == token)
        return std::nullopt;
    const KeychainStatus update =
        m_keychain->updateGenericPassword(connectorText(service), connectorText(account), bytes);
    if (update == KeychainStatus::success)
        return std::nullopt;
    // An add is tried for a missing item alone; a different failure is returned with its code.
    if (update != KeychainStatus::itemNotFound)
        return GitHubError::keychain(statusCode(update));
    const KeychainStatus add = m_keychain->addGenericPassword(additionItem(bytes));
    if (add == KeychainStatus::success)
        return std::nullopt;
    return GitHubError::keychain(statusCode(add));
}

void ConnectorKeychain::remove()
{
    if (m_keychain)
        m_keychain->deleteGenericPassword(connectorText(service), connectorText(account));
}

ConnectorStorage::ConnectorStorage(Keychain* keychain, ConnectorKeychain::AccessProvider access, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain, std::move(access))
{
    // One generation for the storage's life: no result is ever dropped.
    m_worker.begin();
}

// Jobs capture this and use m_keychain, which is destroyed before m_worker because it is declared
// after it. The wait has to happen here, while both still exist.
ConnectorStorage::~ConnectorStorage()
{
    // Queued writes and removals still reach the disk.
    m_worker.waitForDone();
}

void ConnectorStorage::token(std::function<void(std::optional<QString>)> done)
{
    m_worker.submit([this] { return m_keychain.token(); },
                    [done = std::move(done)](std::optional<QString> token) {
                        if (done)
                            done(std::move(token));
                    });
}

void ConnectorStorage::saveToken(const QString& token, std::function<void(std::optional<GitHubError>)> done)
{
    // The token is captured by value, since the caller's reference may be gone when the job runs.
    m_worker.submit([this, token] { return m_keychain.save(token); },
                    [done = std::move(done)](std::optional<GitHubError> error) {
                        if (done)
                            done(error);
                    });
}

void ConnectorStorage::write(const QByteArray& bytes, const QString& file)
{
    m_worker.run([bytes, file] {
        QDir().mkpath(QFileInfo(file).absolutePath());
        AtomicFile::write(file, bytes);
    });
}

void ConnectorStorage::clear(const QString& file)
{
    m_worker.run([this, file] {
        m_keychain.remove();
        QFile::remove(file);
    });
}

void ConnectorStorage::flush(std::function<void()> done)
{
    // The job is empty: on a serial worker its completion alone shows that the jobs queued before
    // it have run.
    m_worker.submit([] {}, [done = std::move(done)] {
        if (done)
            done();
    });
}

void ConnectorStorage::waitForDone()
{
    m_worker.waitForDone();
}

} // namespace pierlane
