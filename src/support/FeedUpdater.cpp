#include "support/FeedUpdater.h"

#include "platform/SignatureVerifier.h"
#include "support/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace pierlane {

FeedUpdater::FeedUpdater(UpdaterDelegate& delegate, Settings settings, QObject* parent)
    : Updater(parent)
    , m_delegate(delegate)
    , m_settings(std::move(settings))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_deadline(new QTimer(this))
{
    // Nothing of a check is kept: no cache, and no cookies (each request
    // also neither sends nor stores any).
    m_network->setCache(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setStrictTransportSecurityEnabled(false);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

FeedUpdater::~FeedUpdater()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool FeedUpdater::startUpdater(QString* error)
{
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
    m_session = inProgress;
    emit sessionInProgressChanged();
    emit canCheckForUpdatesChanged();
}

void FeedUpdater::checkForUpdates()
{
    if (!m_started || m_session)
        return;
    ++m_generation;
    setSession(true);
    m_body.clear();
    m_tooLarge = false;

    const std::optional<QString> feed = m_delegate.feedURLStringForUpdater();
    const QUrl url = feed ? QUrl(*feed, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        fail(UpdaterError::appcastError, QStringLiteral("No secure update feed is configured."));
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, */*;q=0.1");
    request.setTransferTimeout(m_settings.stallMilliseconds);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_settings.trustedCertificates.isEmpty())
        tls.setCaCertificates(m_settings.trustedCertificates);
    request.setSslConfiguration(tls);

    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > UpdateFeed::maximumSize) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &FeedUpdater::readArrived);
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::transferFinished);
    m_deadline->start(m_settings.deadlineMilliseconds);
}

void FeedUpdater::readArrived()
{
    if (!m_reply || m_tooLarge)
        return;
    m_body += m_reply->read(UpdateFeed::maximumSize + 1 - m_body.size());
    if (m_body.size() > UpdateFeed::maximumSize) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void FeedUpdater::transferFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    readArrived();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    m_deadline->stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_tooLarge) {
        fail(UpdaterError::feedTooLargeError, QStringLiteral("The update feed is larger than 1 MiB."));
        return;
    }
    if (status >= 300 && status < 400) {
        fail(UpdaterError::feedRedirectError,
             QStringLiteral("The update feed redirects to another address (HTTP %1), which is not followed.").arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Only the time limits cancel a transfer here.
        fail(UpdaterError::appcastError, reply->error() == QNetworkReply::OperationCanceledError
                                             ? QStringLiteral("The update feed took too long to arrive.")
                                             : reply->errorString());
        return;
    }
    if (status != 200) {
        fail(UpdaterError::appcastError, QStringLiteral("The update feed answered HTTP %1.").arg(status));
        return;
    }
    const Verdict verdict = checkFeed(m_body, m_settings.publicKey, *m_settings.verifier, m_settings.installedVersion);
    m_body.clear();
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
    if (!m_delegate.updaterShouldDownloadReleaseNotesForUpdate(item))
        shown.releaseNotesURL = QUrl();
    const quint64 generation = m_generation;
    m_settings.offer(shown, [self = QPointer<FeedUpdater>(this), generation, item](bool open) {
        if (self && self->m_session && self->m_generation == generation)
            self->answered(item, open);
    });
}

void FeedUpdater::answered(const AppcastItem& item, bool open)
{
    if (open) {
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
    setSession(false);
    m_delegate.updaterDidFinishUpdateCycle(error);
}

} // namespace pierlane
