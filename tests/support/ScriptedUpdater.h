#pragma once

// An updater whose answers the test gives: it counts the checks it is asked
// for, holds its session open until the test ends it, and reports to the
// delegate exactly what the test tells it to. With it, the update service's
// rules are tested without a feed; the feed checker itself is tested over a
// loopback HTTPS server.

#include "support/UpdateService.h"
#include "support/Updater.h"

#include <QByteArray>
#include <QVariantMap>

namespace pierlane::testsupport {

class ScriptedUpdater : public Updater {
public:
    explicit ScriptedUpdater(UpdaterDelegate& delegate, std::optional<QString> startFailure = std::nullopt)
        : m_delegate(delegate)
        , m_startFailure(std::move(startFailure))
    {
    }

    bool startUpdater(QString* error) override
    {
        if (m_startFailure) {
            *error = *m_startFailure;
            return false;
        }
        m_started = true;
        emit canCheckForUpdatesChanged();
        return true;
    }
    void checkForUpdates() override
    {
        ++checks;
        m_session = true;
        emit sessionInProgressChanged();
        emit canCheckForUpdatesChanged();
    }
    bool canCheckForUpdates() const override { return m_started && !m_session; }
    bool sessionInProgress() const override { return m_session; }

    UpdaterDelegate& delegate() { return m_delegate; }
    // Ends the session and tells the delegate the cycle finished.
    void finish(const std::optional<UpdaterError>& error = std::nullopt)
    {
        m_session = false;
        emit sessionInProgressChanged();
        emit canCheckForUpdatesChanged();
        m_delegate.updaterDidFinishUpdateCycle(error);
    }

    int checks = 0;

private:
    UpdaterDelegate& m_delegate;
    std::optional<QString> m_startFailure;
    bool m_started = false;
    bool m_session = false;
};

// A complete and sound set of update settings.
inline QVariantMap soundUpdateSettings()
{
    return {
        {UpdateService::feedUrlKey, QStringLiteral("https://updates.example.org/appcast.xml")},
        {UpdateService::publicKeyKey, QString::fromLatin1(QByteArray(32, '\x07').toBase64())},
        {UpdateService::requireSignedFeedKey, true},
        {UpdateService::verifyBeforeExtractionKey, true},
        {UpdateService::failureExpirationKey, 0},
    };
}

// An update service over a scripted updater, which `updater` then points at.
inline std::unique_ptr<UpdateService> scriptedUpdateService(ScriptedUpdater*& updater,
                                                            QVariantMap info = soundUpdateSettings())
{
    UpdateService::Environment environment;
    environment.info = std::move(info);
    environment.makeUpdater = [&updater](UpdaterDelegate& delegate) {
        auto made = std::make_unique<ScriptedUpdater>(delegate);
        updater = made.get();
        return made;
    };
    return std::make_unique<UpdateService>(std::move(environment));
}

} // namespace pierlane::testsupport
