/*
 * Runs one update check at a time as a session. checkForUpdates() opens the session and starts the
 * transfer, the handlers collect a bounded body, and checkFeed() turns it into an update or an
 * error. Both results reach finish(), at once or after the user has answered an offer, and
 * finish() closes the session and tells the delegate. While m_exchange is set a transfer is
 * running; clearing it makes late chunks, outcomes and timeouts do nothing.
 */
#include "support/FeedUpdater.h"

#include "platform/SignatureVerifier.h"
#include "support/UpdateFeed.h"

#include <QPointer>
#include <QTimer>

namespace pierlane {

FeedUpdater::FeedUpdater(UpdaterDelegate& delegate, Settings settings, QObject* parent)
    : Updater(parent)
    , m_delegate(delegate)
    , m_settings(std::move(settings))
    , m_deadline(new QTimer(this))
{
    // Nothing of a check is kept (the transport keeps no cache and sends
    // and stores no cookies).
    m_deadline->setSingleShot(true);
    // Limits the whole transfer, while the request's idle timeout limits one silence. With the
    // default settings, a server that sends a few bytes every 10 seconds never reaches the
    // 15-second idle limit but is stopped here after 60 seconds.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_exchange)
            return;
        m_exchange.reset();
        fail(UpdaterError::appcastError, QStringLiteral("The update feed took too long to arrive."));
    });
}

FeedUpdater::~FeedUpdater() = default;

bool FeedUpdater::startUpdater(QString* error)
{
    // checkFeed() is later given this verifier by dereference, so a null one must stop the updater
    // from starting. A repeated successful call answers true without a second signal.
    if (!m_settings.verifier || m_settings.publicKey.size() != SignatureVerifier::ed25519PublicKeySize) {
        if (error)
            *error = QStringLiteral("No key to verify the update feed with.");
        return false;
    }
    if (!m_started) {
        m_started = true;
        emit canCheckForUpdatesChanged();
    }
    return true;
}

bool FeedUpdater::canCheckForUpdates() const
{
    return m_started && !m_session;
}

bool FeedUpdater::sessionInProgress() const
{
    return m_session;
}

void FeedUpdater::setSession(bool inProgress)
{
    if (m_session == inProgress)
        return;
    // The flag changes before the signals go out, so a slot that asks canCheckForUpdates() gets
    // the new answer.
    m_session = inProgress;
    emit sessionInProgressChanged();
    emit canCheckForUpdatesChanged();
}

void FeedUpdater::checkForUpdates()
{
    if (!m_started || m_session)
        return;
    // The session opens before the address is examined, so a missing or refused address also ends
    // through fail() and finish(), and the delegate hears of a whole cycle.
    ++m_generation;
    setSession(true);
    m_body.clear();

    const std::optional<QString> feed = m_delegate.feedURLStringForUpdater();
    const QUrl url = feed ? QUrl(*feed, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        fail(UpdaterError::appcastError, QStringLiteral("No secure update feed is configured."));
        return;
    }

    HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "application/rss+xml, application/xml;q=0.9, */*;q=0.1"}};
    request.idleTimeoutMs = m_settings.stallMilliseconds;
    request.trustedCertificates = m_settings.trustedCertificates;
    // Forgets the previous check's status. If no head arrives it stays 0, which is neither a
    // redirect nor 200.
    m_status = 0;
    m_exchange = startHttpExchange(m_settings.transport.get(), request,
                                   HttpHandlers{[this](const HttpHead& head) { headArrived(head); },
                                                [this](const QByteArray& chunk) { readArrived(chunk); },
                                                [this](const HttpOutcome& outcome) { transferFinished(outcome); }});
    m_deadline->start(m_settings.deadlineMilliseconds);
}

void FeedUpdater::headArrived(const HttpHead& head)
{
    m_status = head.status;
    // Refuses by the declared length before the body is read. A body that declares no length, or a
    // false one, is caught by the count in readArrived().
    if (head.contentLength() > UpdateFeed::maximumSize)
        tooLarge();
}

void FeedUpdater::readArrived(const QByteArray& chunk)
{
    if (!m_exchange)
        return;
    // Keeps at most one byte over the limit, which is enough to tell that the limit was passed.
    // With 10 bytes of room left, a chunk of 100 adds 11 and the check below ends the transfer.
    m_body += chunk.left(UpdateFeed::maximumSize + 1 - m_body.size());
    if (m_body.size() > UpdateFeed::maximumSize)
        tooLarge();
}

void FeedUpdater::tooLarge()
{
    m_exchange.reset();
    m_deadline->stop();
    m_body.clear();
    fail(UpdaterError::feedTooLargeError, QStringLiteral("The update feed is larger than 1 MiB."));
}

void FeedUpdater::transferFinished(const HttpOutcome& outcome)
{
    if (!m_exchange)
        return;
    m_exchange.reset();
    // The deadline ends with the transfer, so it cannot interrupt the signature check or the wait
    // for the user's answer.
    m_deadline->stop();

    const int status = outcome.status.value_or(m_status);
    // Tested before the failure, so a redirect that the transport also counts as a failure still
    // gets its own error.
    if (status >= 300 && status < 400) {
        fail(UpdaterError::feedRedirectError,
             QStringLiteral("The update feed redirects to another address (HTTP %1), which is not followed.").arg(status));
        return;
    }
    if (outcome.failure != HttpFailure::none) {
        // Only the time limits cancel a transfer here.
        fail(UpdaterError::appcastError, outcome.failure == HttpFailure::timedOut
                                             ? QStringLiteral("The update feed took too long to arrive.")
                                             : outcome.errorString);
        return;
    }
    if (status != 200) {
        fail(UpdaterError::appcastError, QStringLiteral("The update feed answered HTTP %1.").arg(status));
        return;
    }
    const Verdict verdict = checkFeed(m_body, m_settings.publicKey, *m_settings.verifier, m_settings.installedVersion);
    m_body.clear();
    // checkFeed() fills exactly one of the two fields, so without an error the update is present.
    if (verdict.error)
        fail(verdict.error->code, verdict.error->localizedDescription);
    else
        found(*verdict.update);
}

FeedUpdater::Verdict FeedUpdater::checkFeed(const QByteArray& feed, const QByteArray& publicKey,
                                            const SignatureVerifier& verifier, const QString& installedVersion)
{
    const auto error = [](int code, const QString& description) {
        return Verdict{std::nullopt, UpdaterError{UpdaterError::updaterDomain, code, description}};
    };
    if (feed.size() > UpdateFeed::maximumSize)
        return error(UpdaterError::feedTooLargeError, QStringLiteral("The update feed is larger than 1 MiB."));
    const std::optional<UpdateFeed::SignedFeed> signedFeed = UpdateFeed::splitSigned(feed);
    if (!signedFeed)
        return error(UpdaterError::signatureError, QStringLiteral("The update feed is not signed."));
    if (!verifier.verifyEd25519(publicKey, signedFeed->body, signedFeed->signature))
        return error(UpdaterError::signatureError, QStringLiteral("The update feed's signature is not valid."));
    // Parses the part the signature was verified over, not the whole feed.
    const std::optional<QList<AppcastItem>> items = UpdateFeed::parseAppcast(signedFeed->body);
    if (!items)
        return error(UpdaterError::appcastParseError, QStringLiteral("The update feed could not be read."));
    const std::optional<AppcastItem> update = UpdateFeed::newestUpdate(*items, installedVersion);
    if (!update)
        return error(UpdaterError::noUpdateError, QStringLiteral("You're up to date."));
    return Verdict{update, std::nullopt};
}

void FeedUpdater::fail(int code, const QString& description)
{
    const UpdaterError error{UpdaterError::updaterDomain, code, description};
    // Being up to date travels as an error code but is told to the delegate as a normal result,
    // not as an abort.
    if (code == UpdaterError::noUpdateError)
        m_delegate.updaterDidNotFindUpdate(error);
    else
        m_delegate.updaterDidAbortWithError(error);
    finish(error);
}

void FeedUpdater::found(const AppcastItem& item)
{
    m_delegate.updaterDidFindValidUpdate(item);
    if (!m_settings.offer) {
        finish(std::nullopt);
        return;
    }
    AppcastItem shown = item;
    // Only the copy shown to the user loses its release notes address; the answer is handled with
    // the original item.
    if (!m_delegate.updaterShouldDownloadReleaseNotesForUpdate(item))
        shown.releaseNotesURL = QUrl();
    const quint64 generation = m_generation;
    m_settings.offer(shown, [self = QPointer<FeedUpdater>(this), generation, item](bool open) {
        // An answer counts only while its own session is open. A second answer to check 3 finds
        // the session closed, or finds generation 4 if another check has begun.
        if (self && self->m_session && self->m_generation == generation)
            self->answered(item, open);
    });
}

void FeedUpdater::answered(const AppcastItem& item, bool open)
{
    if (open) {
        // The delegate has the last word after the user agrees. Its refusal ends the cycle with
        // that error, and no address is opened.
        if (const std::optional<UpdaterError> refusal = m_delegate.updaterShouldProceedWithUpdate(item)) {
            m_delegate.updaterDidAbortWithError(*refusal);
            finish(refusal);
            return;
        }
        if (m_settings.openUrl)
            m_settings.openUrl(item.fileURL);
    }
    finish(std::nullopt);
}

void FeedUpdater::finish(const std::optional<UpdaterError>& error)
{
    // Closed before the delegate is told, so the delegate may start the next check from within
    // that call.
    setSession(false);
    m_delegate.updaterDidFinishUpdateCycle(error);
}

} // namespace pierlane
