/*
 * Declares a holder of usage records whose accessors are all const, with its two clocks and its
 * writer passed in as functions that a caller can substitute.
 */
#pragma once

#include "dock/model/DefaultAppUsage.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace pierlane {

class UserDefaults;

// Owns the per-application usage records: reads them once from the user
// defaults and keeps the sanitised result. Nothing records new usage.
class DefaultAppUsageTracker {
public:
    struct Session {
        std::optional<QString> activePath;
        double beganAt = 0;
        bool countsActivation = false;
    };
    enum class Interruption { systemSleep, displaySleep, inactiveSession };

    static inline const QString defaultsKey = QStringLiteral("defaultDockAppUsage.v1");
    static constexpr qsizetype maximumStoredBytes = 262144;

    DefaultAppUsageTracker(UserDefaults* defaults = nullptr,
                           std::function<double()> uptime = {},
                           std::function<double()> date = {},
                           std::function<void(std::optional<QByteArray>)> write = {});

    // The reference points into the tracker, so it must not outlive it.
    const DefaultAppUsage& usage() const { return m_usage; }
    const Session& session() const { return m_session; }
    bool running() const { return m_running; }
    bool dirty() const { return m_dirty; }

private:
    DefaultAppUsage m_usage;
    Session m_session;
    QSet<int> m_interruptions;
    bool m_running = false;
    bool m_dirty = false;
    // It has no initialiser here, so the constructor must set it. Members initialise in
    // declaration order: an initialiser for this one cannot call m_uptime or m_date, which are
    // constructed after it.
    double m_lastWrite;
    std::function<double()> m_uptime;
    std::function<double()> m_date;
    std::function<void(std::optional<QByteArray>)> m_write;
};

} // namespace pierlane
