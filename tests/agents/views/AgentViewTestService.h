/*
 * Gives view tests sample sessions and a real AgentActivityService whose reader and clock are
 * under their control. A test builds sessions with the helpers and passes them to
 * TestActivity::publish(), which queues them as the reader's next answer, starts a read and runs
 * the event loop until loading ends.
 */
#pragma once

// An agent activity service whose reads the view tests script: `publish`
// makes it read a given snapshot (or fail) and waits until it is applied.

#include "agents/AgentActivityService.h"
#include "agents/AgentActivityTestReader.h"
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"
#include "agents/TokenUsageTestClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace pierlane::agentViewTest {

// Text that is not an ISO date gives an invalid QDateTime, and one without an offset is read as
// local time.
inline QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The id "a" gives the session id "sess-a". The last event is the same for any status, and
// checkedAt equals lastEventAt.
inline AgentActivitySession session(const char* id, AgentActivityStatus status, const QDateTime& lastEventAt,
                                    TokenUsageProvider provider = TokenUsageProvider::codex)
{
    AgentActivitySession s;
    s.id = QString::fromLatin1(id);
    s.provider = provider;
    s.sessionID = QStringLiteral("sess-") + QString::fromLatin1(id);
    s.status = status;
    s.lastEvent = QStringLiteral("task_started");
    s.lastEventAt = lastEventAt;
    s.checkedAt = lastEventAt;
    return s;
}

inline AgentActivitySession subAgent(const char* id, AgentActivityStatus status, const QDateTime& lastEventAt)
{
    AgentActivitySession s = session(id, status, lastEventAt);
    s.agentID = QStringLiteral("agent-") + QString::fromLatin1(id);
    return s;
}

class TestActivity {
public:
    TestActivity()
        : reader(std::make_shared<agentActivityTest::ScriptedActivityReader>())
        , clock(std::make_shared<tokenUsageTest::ManualClock>())
    {
        service = std::make_unique<AgentActivityService>(reader, avatars, AgentActivityService::defaultPollingInterval,
                                                         std::make_unique<AgentReplyService>(false, [] {}), clock);
    }
    ~TestActivity()
    {
        reader->stopHolding();
        service.reset();
    }

    // Reads `result` and waits until the service applied it.
    void publish(AgentActivitySnapshotResult result)
    {
        // The answer is queued before the read starts, so that the read finds it. The first call
        // activates the service and later ones refresh it.
        reader->answer({std::move(result)});
        if (!service->isActive())
            service->setActive(true);
        else
            service->refresh();
        settle();
    }
    void publish(std::vector<AgentActivitySession> sessions, const QDateTime& checkedAt, qint64 unavailable = 0,
                 bool limited = false)
    {
        AgentActivitySnapshot snapshot;
        snapshot.sessions = std::move(sessions);
        snapshot.checkedAt = checkedAt;
        snapshot.unavailableSources = unavailable;
        snapshot.discoveryLimited = limited;
        publish(AgentActivitySnapshotResult(snapshot));
    }
    // Makes at least one pass even if loading has not begun, and gives up quietly after five
    // seconds. The last pass delivers events posted as loading ended.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (service->loading() && timer.elapsed() < 5000);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<agentActivityTest::ScriptedActivityReader> reader;
    std::shared_ptr<tokenUsageTest::ManualClock> clock;
    AgentBotAvatarCache avatars;
    std::unique_ptr<AgentActivityService> service;
};

} // namespace pierlane::agentViewTest
