/*
 * Copies the Dock preferences named by keys() into a recovery file and later puts them back.
 * restore() runs read(), the owner check and apply(), and removes the file last, so that an error
 * on the way leaves the values for another attempt. Errors travel as SystemDockError, and their
 * kind steers control: a damaged property list is the one case in which restore() moves the file
 * away. write(), restore() and setAside() take no lock themselves, so the caller wraps them in
 * locked(), as watchdog() does. watchdog() turns a thrown error into a log line, which
 * takeFailure() hands on later.
 */
#include "platform/SystemDockRecovery.h"

#include "foundation/AtomicFile.h"
#include "foundation/SafeFileRead.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "platform/Processes.h"
#include "platform/PropertyList.h"
#include "platform/linux/FileSystemDock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace pierlane {

// m_what is built from m_description, not from the parameter, which has been moved from by then.
// This relies on m_description being declared before m_what. The UTF-8 bytes are kept as a member
// so that the pointer what() returns lives as long as the error.
SystemDockError::SystemDockError(Kind kind, QString localizedDescription)
    : m_kind(kind)
    , m_description(std::move(localizedDescription))
    , m_what(m_description.toUtf8())
{
}

namespace SystemDockRecovery {

namespace {

using Kind = SystemDockError::Kind;

// These two names are part of the file format: snapshot() writes them and apply() looks them up,
// so renaming one would keep recovery files already on disk from being restored properly.
const QString presentKey = QStringLiteral("present");
const QString valueKey = QStringLiteral("value");

// A throw-away domain name stays well inside a file name's limit.
constexpr qsizetype maxDomainLength = 200;

// exists() follows links and is false for a dangling one. The second test counts such a link as
// present, so that read() does not report it as "no file".
bool fileAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Turns both an empty factory and a factory that answers nullptr into a thrown error, so callers
// can use the result without a check.
std::shared_ptr<SystemDock> domainDock(const QString& domain, const DomainFactory& domains)
{
    std::shared_ptr<SystemDock> dock = domains ? domains(domain) : nullptr;
    if (!dock)
        throw SystemDockError(Kind::fileNoSuchFile,
                              QStringLiteral("The preferences domain “%1” is not available.").arg(domain));
    return dock;
}

void ensureFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SystemDockError(Kind::fileSystem, QStringLiteral("The folder “%1” could not be created.").arg(folder));
}

} // namespace

// snapshot() and apply() both walk this list. A key added here makes apply() refuse every snapshot
// written before, because those hold no entry for it.
const QStringList& keys()
{
    static const QStringList list{QStringLiteral("autohide"), QStringLiteral("autohide-delay")};
    return list;
}

std::optional<QString> recoveryFilePath()
{
    const std::optional<QString> folder = DataFolder::applicationSupport();
    if (!folder)
        return std::nullopt;
    return *folder + QLatin1Char('/') + QLatin1String(fileName);
}

// The lock has a file of its own because restore() removes the recovery file: a lock on that one
// would stay with the removed file while another process locked its successor.
QString lockFilePath(const QString& path) { return path + QStringLiteral(".lock"); }

// Only the folder of `path` counts, so recovery files in the same folder share one log.
QString failureLogPath(const QString& path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(failureLogName);
}

DomainFactory defaultDomains()
{
    return [](const QString& domain) -> std::shared_ptr<SystemDock> {
        if (domain == dockDomain)
            return std::make_shared<FileSystemDock>();
        // Any other name gets no dock, which domainDock() reports as an error. The check must come
        // before the path is built below, where the name goes in unescaped.
        if (!isTestDomain(domain))
            return nullptr;
        const std::optional<QString> folder = DataFolder::applicationSupport();
        if (!folder)
            return nullptr;
        return std::make_shared<FileSystemDock>(*folder + QStringLiteral("/TestDomains/") + domain
                                                + QStringLiteral(".ini"));
    };
}

bool isTestDomain(const QString& domain)
{
    // Checked by hand: a restore also runs while the process quits, after a
    // forced quit may already have destroyed function-local statics.
    const auto allowed = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
    };
    // The prefix has 20 characters, so up to 180 may follow. "local.pierlane.test.run-1" passes,
    // the bare prefix fails the size test, "local.pierlane.test.a/b" fails on the slash, and
    // "local.pierlane.test..a" fails on the two dots.
    return domain.startsWith(testDomainPrefix) && domain.size() > testDomainPrefix.size()
        && domain.size() <= maxDomainLength && std::all_of(domain.cbegin(), domain.cend(), allowed)
        && !domain.contains(QStringLiteral(".."));
}

QString restoreDomain(const QVariantMap& file)
{
    const QVariant domain = file.value(QStringLiteral("domain"));
    // A name that is refused is not an error: a file whose "domain" is "a/b" restores into the
    // Dock's own domain.
    if (domain.typeId() == QMetaType::QString && isTestDomain(domain.toString()))
        return domain.toString();
    return dockDomain;
}

void locked(const QString& path, const std::function<void()>& action)
{
    // A folder that cannot be made shows as the lock file failing to open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Tried once, without waiting. A busy lock and a lock file that cannot be used throw different
    // kinds, and in both cases the action has not run.
    const FileLock lock = FileLock::tryExclusive(lockFilePath(path));
    switch (lock.status()) {
    case FileLock::Status::locked:
        break;
    case FileLock::Status::busy:
        throw SystemDockError(Kind::fileLocking,
                              QStringLiteral("The Dock recovery file is in use by another PierLane process."));
    case FileLock::Status::unavailable:
        throw SystemDockError(Kind::fileWriteNoPermission, lock.error() + QLatin1Char('.'));
    }
    action(); // the lock goes with `lock`, whichever way the action ends
}

// An absent key is recorded explicitly, so that apply() removes it instead of leaving the hiding
// value behind. With "autohide" true and no "autohide-delay", the result is {present: true, value:
// true} and {present: false}.
QVariantMap snapshot(const QString& domain, const DomainFactory& domains)
{
    const std::shared_ptr<SystemDock> dock = domainDock(domain, domains);
    QVariantMap result;
    for (const QString& key : keys()) {
        const QVariant value = dock->preference(key);
        if (value.isValid())
            result.insert(key, QVariantMap{{presentKey, true}, {valueKey, value}});
        else
            result.insert(key, QVariantMap{{presentKey, false}});
    }
    return result;
}

void write(const QVariantMap& dictionary, const QString& path)
{
    ensureFolder(path);
    QString error;
    // Encoded in full before the path is written, so a value that cannot be encoded leaves an
    // earlier recovery file as it was.
    const std::optional<QByteArray> bytes = PropertyList::toBinary(dictionary, &error);
    if (!bytes)
        throw SystemDockError(Kind::fileWriteUnknown,
                              QStringLiteral("The Dock recovery snapshot could not be encoded: %1.").arg(error));
    const FileStatus status = AtomicFile::write(path, *bytes);
    if (!status)
        throw SystemDockError(Kind::fileSystem, status.error);
    // The new file is already in place here, so an error from this step does not mean that no
    // recovery file exists.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw SystemDockError(Kind::fileSystem,
                              QStringLiteral("The permissions of “%1” could not be set.").arg(path));
}

void apply(const QVariantMap& snapshot, const QString& domain, const DomainFactory& domains)
{
    // A missing key gives an invalid QVariant and fails the same type test as a wrong entry, so a
    // bad second entry is found before the first preference is changed.
    for (const QString& key : keys()) {
        const QVariant entry = snapshot.value(key);
        if (entry.typeId() != QMetaType::QVariantMap
            || entry.toMap().value(presentKey).typeId() != QMetaType::Bool)
            throw SystemDockError(Kind::fileReadCorruptFile,
                                  QStringLiteral("The Dock recovery snapshot has no usable entry for “%1”.").arg(key));
    }
    const std::shared_ptr<SystemDock> dock = domainDock(domain, domains);
    // The keys are stored one by one: if the second fails, the first stays changed. restore() then
    // keeps the file, and a later run can set the same values again.
    for (const QString& key : keys()) {
        const QVariantMap entry = snapshot.value(key).toMap();
        const bool present = entry.value(presentKey).toBool();
        const FileStatus status = present && entry.contains(valueKey) ? dock->setPreference(key, entry.value(valueKey))
                                                                      : dock->removePreference(key);
        if (!status)
            throw SystemDockError(Kind::fileWriteUnknown,
                                  QStringLiteral("The Dock preferences could not be saved: %1.").arg(status.error));
    }
}

std::optional<QVariantMap> read(const QString& path)
{
    if (!fileAt(path))
        return std::nullopt;
    QString error;
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(path, SafeFileRead::oneMebibyte, &error);
    if (!bytes)
        throw SystemDockError(Kind::fileSystem, error + QLatin1Char('.'));
    PropertyList::ParseFailure failure = PropertyList::ParseFailure::notAPropertyList;
    const std::optional<QVariant> value = PropertyList::parse(*bytes, &error, &failure);
    if (!value && failure == PropertyList::ParseFailure::damaged) {
        // "The property list is damaged: <what>": the file's name goes first.
        const QString what = error.contains(QStringLiteral(": ")) ? error.section(QStringLiteral(": "), 1) : error;
        throw SystemDockError(Kind::propertyListDamaged, QStringLiteral("The Dock recovery file “%1” is damaged: %2.")
                                                             .arg(QFileInfo(path).fileName(), what));
    }
    if (!value)
        throw SystemDockError(Kind::propertyListReadCorrupt,
                              QStringLiteral("The Dock recovery file “%1” couldn’t be read because it isn’t in the "
                                             "correct format.")
                                  .arg(QFileInfo(path).fileName()));
    if (value->typeId() != QMetaType::QVariantMap)
        throw SystemDockError(Kind::fileReadCorruptFile,
                              QStringLiteral("The Dock recovery file “%1” does not hold a dictionary.")
                                  .arg(QFileInfo(path).fileName()));
    return value->toMap();
}

// The answer keeps the kind of `damage`, whether or not the move worked; only the sentence grows.
SystemDockError setAside(const QString& path, const SystemDockError& damage)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    FileStatus status;
    QString target;
    // The stamp counts whole seconds, so two moves within one second can want the same name. The
    // names tried are the base, then "-2" up to "-100". Any failure other than a taken name ends
    // the loop, since another name would not help.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        status = AtomicFile::moveAsideNoReplace(path, target);
        if (status || !status.alreadyExists)
            break;
    }
    if (!status)
        return SystemDockError(damage.kind(), damage.localizedDescription()
                                                  + QStringLiteral(" It could not be set aside: %1.").arg(status.error));
    return SystemDockError(damage.kind(), damage.localizedDescription()
                                              + QStringLiteral(" It was set aside as “%1”.")
                                                    .arg(QFileInfo(target).fileName()));
}

RestoreOutcome restore(const QString& path, const std::optional<QString>& token, bool restart,
                       const DomainFactory& domains)
{
    std::optional<QVariantMap> file;
    try {
        file = read(path);
    } catch (const SystemDockError& error) {
        // Every other error leaves the file where it is and goes on to the caller.
        if (error.kind() != Kind::propertyListDamaged)
            throw;
        throw setAside(path, error);
    }
    if (!file)
        return RestoreOutcome::noFile;
    if (token) {
        const QVariant owner = file->value(QStringLiteral("token"));
        // With a token given, a file whose "token" is missing or not a string also counts as
        // another owner's.
        if (owner.typeId() != QMetaType::QString || owner.toString() != *token)
            return RestoreOutcome::otherOwner;
    }
    const QVariant saved = file->value(QStringLiteral("snapshot"));
    if (saved.typeId() != QMetaType::QVariantMap)
        throw SystemDockError(Kind::fileReadCorruptFile,
                              QStringLiteral("The Dock recovery file “%1” holds no snapshot.")
                                  .arg(QFileInfo(path).fileName()));
    const QString domain = restoreDomain(*file);
    // Applied before the removal below, because the file is the saved copy of the values: if this
    // throws, they are still on disk.
    apply(saved.toMap(), domain, domains);
    QFile recovery(path);
    if (!recovery.remove())
        throw SystemDockError(Kind::fileSystem, QStringLiteral("The Dock recovery file “%1” could not be removed: %2.")
                                                    .arg(path, recovery.errorString()));
    if (restart && domain == dockDomain)
        restartDock(domains);
    return RestoreOutcome::restored;
}

void restartDock(const DomainFactory& domains)
{
    // Unlike domainDock(), a missing dock is passed over silently here, as there is nothing to
    // restart.
    if (const std::shared_ptr<SystemDock> dock = domains ? domains(dockDomain) : nullptr)
        dock->restart();
}

void recordFailure(const QString& path, const QString& description)
{
    QString reason = description;
    // Keeps the record on one line, because takeFailure() hands on just the last line with text.
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate)
        + QStringLiteral(" Dock restoration failed; recovery snapshot retained. ") + reason + QLatin1Char('\n');
    QFile log(failureLogPath(path));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        log.write(line.toUtf8());
}

std::optional<QString> takeFailure(const QString& path)
{
    const QString logPath = failureLogPath(path);
    if (!fileAt(logPath))
        return std::nullopt;
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(logPath, SafeFileRead::oneMebibyte);
    // Removed even when it could not be read. The caller then gets an empty string rather than
    // nothing, and so still learns that there was a log.
    QFile::remove(logPath);
    QString last;
    if (bytes) {
        const QList<QByteArray> lines = bytes->split('\n');
        // The log ends in a line break, so the split leaves an empty last piece: "a\nb\n" gives
        // "a", "b" and "". Going backwards skips the empty piece and stops at "b".
        for (auto it = lines.crbegin(); it != lines.crend() && last.isEmpty(); ++it)
            last = QString::fromUtf8(it->trimmed());
    }
    return last;
}

int watchdog(const QString& path, const QString& token, qint32 pid)
{
    // A parent that died before reading READY must not take the watchdog
    // with it.
    Processes::ignoreBrokenPipe();
    // Set up before READY is written, so that whoever reads READY can count on the process being
    // followed.
    const Processes::ExitWatch parent(pid);
    std::fputs("READY\n", stdout);
    // Output to a pipe is buffered, so without this flush READY could stay in the buffer for as
    // long as wait() blocks.
    std::fflush(stdout);
    parent.wait();
    try {
        // The outcome is not looked at: finding no file, or one with another token, means there is
        // nothing left to do for this token, and the exit status is 0.
        locked(path, [&] { restore(path, token, true); });
        return 0;
    } catch (const SystemDockError& error) {
        std::fputs("Dock restoration failed; recovery snapshot retained.\n", stderr);
        std::fflush(stderr);
        recordFailure(path, error.localizedDescription());
        return 1;
    }
}

} // namespace SystemDockRecovery
} // namespace pierlane
