/*
 * Decides whether this build may update itself, runs the updater and turns its reports into one
 * status sentence with two flags. Construction calls start(), which creates an updater only after
 * configurationIssue() has accepted the settings. From then on the updater calls back with
 * results, which become a status, while its own flags are copied by refreshAvailability(). Menu
 * items and other listeners follow the change signals, which the setters emit only when a value
 * differs.
 */
#include "support/UpdateService.h"

#include <QAction>
#include <QMetaType>
#include <QTimer>
#include <QUrl>

namespace pierlane {

namespace {

// Looks at the stored type, because a QVariant holding the text "0" would also convert to a
// number.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A missing key, the text "true" or the number 1 all count as not true; the value must be a real
// Boolean.
bool isTrueBoolean(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

UpdateService::UpdateService(QObject* parent)
    : UpdateService(Environment{}, parent)
{
}

UpdateService::UpdateService(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    start();
}

UpdateService::~UpdateService()
{
    // The updater reports to this object: it goes first.
    m_updater.reset();
}

// Accepts an HTTPS address with a host and without white space, credentials, query or fragment. It
// is applied to the configured feed, to downloads and to release notes alike.
bool UpdateService::isSecureURL(const QString& text)
{
    for (const QChar c : text) {
        // Unicode white space and every line break (line feed, vertical tab,
        // form feed, carriage return, next line, line and paragraph
        // separators).
        if (c.isSpace())
            return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    // hasQuery() and hasFragment() are also true for a bare "?" or "#" with nothing after it.
    if (url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // A user or a password, even an empty one: any "@" in the authority.
    const qsizetype authorityStart = text.indexOf(QLatin1String("//"));
    // QUrl gives an empty user name both for no user and for an empty one before "@", so the
    // authority is searched in the text itself.
    if (authorityStart < 0)
        return false;
    qsizetype authorityEnd = text.size();
    for (const QChar end : {u'/', u'?', u'#'}) {
        const qsizetype at = text.indexOf(end, authorityStart + 2);
        // The authority ends at the first of these characters or at the end of the text. An "@"
        // later in the path is therefore allowed.
        if (at >= 0)
            authorityEnd = qMin(authorityEnd, at);
    }
    return !text.sliced(authorityStart + 2, authorityEnd - authorityStart - 2).contains(u'@')
        && url.userName().isEmpty() && url.password().isEmpty();
}

// Returns the first problem found, or nothing when the settings are acceptable. The order decides
// which sentence the user sees: feed, then key, then the verification settings.
std::optional<QString> UpdateService::configurationIssue(const QVariantMap& info)
{
    const QVariant feed = info.value(feedUrlKey);
    if (feed.typeId() != QMetaType::QString || feed.toString().isEmpty())
        return QStringLiteral("Updates are unavailable: no public update feed is configured.");
    if (!isSecureURL(feed.toString()))
        return QStringLiteral("Updates are unavailable: the update feed must use HTTPS without credentials.");

    const QVariant key = info.value(publicKeyKey);
    bool keyValid = false;
    if (key.typeId() == QMetaType::QString) {
        const QString text = key.toString();
        const QByteArray latin = text.toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1() replaces characters it can't represent, so comparing the round trip with the
        // original refuses them. The decoded key must have the 32 bytes of an Ed25519 public key
        // and not be all zeros.
        keyValid = QString::fromLatin1(latin) == text && decoded && decoded.decoded.size() == 32
            && decoded.decoded != QByteArray(32, '\0');
    }
    if (!keyValid)
        return QStringLiteral("Updates are unavailable: a valid Ed25519 public key must be bundled.");

    const QVariant expiration = info.value(failureExpirationKey);
    // Both switches must be true and the interval must be present as a number equal to zero: "0"
    // from the build passes as 0.0, while "3600" is refused.
    if (!isTrueBoolean(info, requireSignedFeedKey) || !isTrueBoolean(info, verifyBeforeExtractionKey)
        || !isNumber(expiration) || expiration.toDouble() != 0.0)
        return QStringLiteral("Updates are unavailable: signed feed and archive verification must be enabled.");
    return std::nullopt;
}

QString UpdateService::message(const Status& status)
{
    switch (status.kind) {
    case Status::Kind::disabled:
    case Status::Kind::failed:
        return status.payload;
    case Status::Kind::available:
        return QStringLiteral("PierLane ") + status.payload + QStringLiteral(" is available.");
    case Status::Kind::ready:
        return QStringLiteral("Ready to check for updates.");
    case Status::Kind::checking:
        return QStringLiteral("Checking for updates…");
    case Status::Kind::upToDate:
        return QStringLiteral("You're up to date.");
    }
    return {};
}

// Leaves m_updater empty on every failure, so a later call tries again; once an updater runs,
// further calls do nothing.
void UpdateService::start()
{
    if (m_updater)
        return;
    if (const std::optional<QString> issue = configurationIssue(m_environment.info)) {
        setStatus(Status::disabled(*issue));
        return;
    }
    // Set before the updater is made, so feedURLStringForUpdater() has its answer if it is asked
    // during startup.
    m_configuredFeed = m_environment.info.value(feedUrlKey).toString();
    std::unique_ptr<Updater> updater =
        m_environment.makeUpdater ? m_environment.makeUpdater(*this) : std::unique_ptr<Updater>();
    QString error;
    if (!updater || !updater->startUpdater(&error)) {
        // This is a failed status, not a disabled one, so the menu item stays usable and
        // checkForUpdates() can show the reason in an alert.
        setStatus(Status::failed(QStringLiteral("Updater could not start: ")
                                 + (updater ? error : QStringLiteral("No updater is available."))));
        return;
    }
    m_updater = std::move(updater);
    setStatus(Status::ready());
    // The updater's changes may come from anywhere in its work; each only
    // schedules a refresh.
    const auto refreshLater = [this] {
        // Queued, so the flags are read after the updater has finished its current step. Several
        // queued refreshes do no harm, because unchanged values emit nothing.
        QMetaObject::invokeMethod(this, &UpdateService::refreshAvailability, Qt::QueuedConnection);
    };
    connect(m_updater.get(), &Updater::canCheckForUpdatesChanged, this, refreshLater);
    connect(m_updater.get(), &Updater::sessionInProgressChanged, this, refreshLater);
    // The connections report later changes only; this call picks up the state the updater already
    // has.
    refreshAvailability();
}

void UpdateService::refreshAvailability()
{
    if (!m_updater)
        return;
    setCanCheckForUpdates(m_updater->canCheckForUpdates());
    setIsChecking(m_updater->sessionInProgress());
}

// Starts a check or, when none is possible, shows the current status sentence in an alert. A call
// during a running check does nothing.
void UpdateService::checkForUpdates()
{
    if (m_isChecking)
        return;
    if (m_environment.activate)
        m_environment.activate();
    if (m_canCheckForUpdates && m_updater) {
        setStatus(Status::checking());
        // At once; the updater's own flags follow.
        setCanCheckForUpdates(false);
        setIsChecking(true);
        // Called last, so that anything the updater reports during the call isn't overwritten by
        // the values set above.
        m_updater->checkForUpdates();
        return;
    }
    if (m_environment.showAlert)
        m_environment.showAlert(QStringLiteral("Unable to Check for Updates"), m_statusText);
}

void UpdateService::checkFromMenu()
{
    // Waits for the event loop, so the check and a possible alert run after the action's signal
    // handling has returned.
    QTimer::singleShot(0, this, &UpdateService::checkForUpdates);
}

// Creates a new pair on each call: a disabled line that shows the status, and the command itself.
// Both belong to `owner`.
QList<QAction*> UpdateService::makeMenuItems(QObject* owner)
{
    auto* status = new QAction(m_statusText, owner);
    status->setEnabled(false);
    connect(this, &UpdateService::statusTextChanged, status, &QAction::setText);

    auto* check = new QAction(owner);
    // A build whose update settings are missing or unsound has nothing to
    // check: the item stays disabled beside the line that says why.
    const auto follow = [this, check] {
        check->setText(m_isChecking ? QStringLiteral("Checking for Updates…") : QStringLiteral("Check for Updates…"));
        check->setEnabled(!m_isChecking && m_status.kind != Status::Kind::disabled);
    };
    follow();
    // `check` is the context object, so deleting the action also removes the connection whose
    // function uses it.
    connect(this, &UpdateService::isCheckingChanged, check, follow);
    connect(this, &UpdateService::statusTextChanged, check, follow);
    connect(check, &QAction::triggered, this, &UpdateService::checkFromMenu);
    return {status, check};
}

std::optional<QString> UpdateService::feedURLStringForUpdater()
{
    return m_configuredFeed;
}

void UpdateService::updaterDidFindValidUpdate(const AppcastItem& item)
{
    setStatus(Status::available(item.displayVersionString));
}

void UpdateService::updaterDidNotFindUpdate(const UpdaterError& error)
{
    record(error);
}

void UpdateService::updaterDidAbortWithError(const UpdaterError& error)
{
    record(error);
}

void UpdateService::updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error)
{
    if (error)
        record(*error);
    else if (m_status.kind == Status::Kind::checking)
        setStatus(Status::ready());
    refreshAvailability();
}

// An empty answer lets the update go ahead; an error stops it. The address is tested in its
// encoded form, by the same rules as the feed, so a download address with a query is refused too.
std::optional<UpdaterError> UpdateService::updaterShouldProceedWithUpdate(const AppcastItem& item)
{
    if (!item.fileURL.isEmpty() && isSecureURL(item.fileURL.toString(QUrl::FullyEncoded)))
        return std::nullopt;
    return UpdaterError{errorDomain, 1, QStringLiteral("The update download must use HTTPS without credentials.")};
}

bool UpdateService::updaterShouldDownloadReleaseNotesForUpdate(const AppcastItem& item)
{
    return !item.releaseNotesURL.isEmpty() && isSecureURL(item.releaseNotesURL.toString(QUrl::FullyEncoded));
}

void UpdateService::record(const UpdaterError& error)
{
    // Codes are compared only within the updater's own domain, since the same number from
    // elsewhere could mean something different.
    if (error.domain == UpdaterError::updaterDomain) {
        switch (error.code) {
        // Finding no update arrives as an error but is a normal result, and so is a cancelled
        // installation, which returns to ready.
        case UpdaterError::noUpdateError:
            setStatus(Status::upToDate());
            return;
        case UpdaterError::installationCanceledError:
            setStatus(Status::ready());
            return;
        case UpdaterError::appcastError:
            setStatus(Status::failed(
                QStringLiteral("The public update feed could not be downloaded. Check your connection and try again.")));
            return;
        default:
            break;
        }
    }
    setStatus(Status::failed(QStringLiteral("Update check failed: ") + error.localizedDescription));
}

void UpdateService::setStatus(const Status& status)
{
    // Stored before the signal, because the menu's handler reads the new kind from m_status to
    // decide whether the command is enabled.
    m_status = status;
    const QString text = message(status);
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}

void UpdateService::setCanCheckForUpdates(bool can)
{
    if (m_canCheckForUpdates == can)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged(can);
}

void UpdateService::setIsChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged(checking);
}

} // namespace pierlane
