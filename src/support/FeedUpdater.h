#pragma once

// The updater of this build: a check-only reader of one signed update feed.
// A check is one HTTPS GET of the feed address its delegate names, with
// redirects refused, no cookies read or written, no cache, at most
// UpdateFeed::maximumSize bytes and time limits; the body's Ed25519
// signature is verified against the key compiled into the build before any
// of it is parsed. A newer item is told to the delegate and offered to the
// user; if they choose to open it and the delegate lets it proceed, the
// item's download address is opened in their browser. Nothing is downloaded
// or run by the updater itself.
//
// Main thread only.

#include "platform/HttpTransport.h"
#include "support/Updater.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

class QTimer;

namespace pierlane {

class SignatureVerifier;

class FeedUpdater : public Updater {
    Q_OBJECT
public:
    struct Settings {
        // The Ed25519 key the feed must be signed with (32 bytes).
        QByteArray publicKey;
        // The version the feed's items are compared with.
        QString installedVersion;
        const SignatureVerifier* verifier = nullptr;
        // Shows `item` to the user and calls `answer` once with whether they
        // chose to open it; the session lasts until then. Absent: the item
        // is only reported.
        std::function<void(const AppcastItem& item, std::function<void(bool open)> answer)> offer;
        // Opens an address in the user's browser.
        std::function<void(const QUrl&)> openUrl;
        // What the feed is read through; absent: every check fails as one
        // that reached no host.
        std::shared_ptr<HttpTransport> transport;
        // The certificates (PEM) a feed server must chain to; empty: the
        // system's.
        QList<QByteArray> trustedCertificates;
        // A transfer that makes no progress for this long fails, and so does
        // one that takes longer than the deadline in all.
        int stallMilliseconds = 15'000;
        int deadlineMilliseconds = 60'000;
    };

    FeedUpdater(UpdaterDelegate& delegate, Settings settings, QObject* parent = nullptr);
    ~FeedUpdater() override;

    bool startUpdater(QString* error) override;
    void checkForUpdates() override;
    bool canCheckForUpdates() const override;
    bool sessionInProgress() const override;

    // The result of checking the bytes of a feed: the newest item above
    // the installed version, or the error the check ends in.
    struct Verdict {
        std::optional<AppcastItem> update;
        std::optional<UpdaterError> error;
    };
    static Verdict checkFeed(const QByteArray& feed, const QByteArray& publicKey, const SignatureVerifier& verifier,
                             const QString& installedVersion);

private:
    void headArrived(const HttpHead& head);
    void readArrived(const QByteArray& chunk);
    void transferFinished(const HttpOutcome& outcome);
    void tooLarge();
    void fail(int code, const QString& description);
    void found(const AppcastItem& item);
    void answered(const AppcastItem& item, bool open);
    void finish(const std::optional<UpdaterError>& error);
    void setSession(bool inProgress);

    UpdaterDelegate& m_delegate;
    Settings m_settings;
    std::unique_ptr<HttpExchange> m_exchange;
    int m_status = 0;
    QTimer* m_deadline = nullptr;
    QByteArray m_body;
    bool m_started = false;
    bool m_session = false;
    // Each check's number, so that an answer to an older offer is ignored.
    quint64 m_generation = 0;
};

} // namespace pierlane
