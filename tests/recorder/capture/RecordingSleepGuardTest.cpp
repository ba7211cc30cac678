// The sleep delay a take holds, over the in-memory login session: asked for
// when the take turns busy, held through every busy phase and released the
// moment the session rests, whichever way the take ends; one per take.
#include "recorder/capture/RecordingSleepGuard.h"

#include "platform/memory/MemorySessionState.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingSession.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// A capture that writes a few bytes when it starts; its start or its
// keeping finish fails when told.
class SleepGuardCapture : public RecordingTakeCapture {
public:
    SleepGuardCapture(QUrl url, bool startFails, bool finishFails)
        : m_url(std::move(url))
        , m_startFails(startFails)
        , m_finishFails(finishFails)
    {
    }
    void start() override
    {
        if (m_startFails)
            throw RecordingException(RecordingError::targetGone());
        QFile file(m_url.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write("frames");
    }
    void finish(bool discard) override
    {
        if (!discard && m_finishFails)
            throw RecordingException(RecordingError::empty());
    }

private:
    QUrl m_url;
    bool m_startFails;
    bool m_finishFails;
};

// One phase the session passed through, with what the test saw then.
struct GuardStep {
    RecordingPhase phase;
    int delaysHeld;
    bool published; // Demo.mp4 is in the take's folder

    friend bool operator==(const GuardStep&, const GuardStep&) = default;
};

std::string describeSteps(const std::vector<GuardStep>& steps)
{
    std::string text;
    for (const GuardStep& step : steps)
        text += rawValue(step.phase).toStdString() + " held " + std::to_string(step.delaysHeld)
                + (step.published ? " published" : "") + "; ";
    return text;
}

class SleepGuard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        RecordingSession::Services services;
        services.availableBytes = [](const QString&) { return std::optional<qint64>(10'000'000'000); };
        services.countdownStep = std::chrono::milliseconds(2);
        services.tickInterval = std::chrono::milliseconds(2);
        session = std::make_unique<RecordingSession>(services);
        guard = std::make_unique<RecordingSleepGuard>(*session, &login);
        // Connected after the guard, so each step sees what the guard made
        // of the phase.
        QObject::connect(session.get(), &RecordingSession::phaseChanged, [this](RecordingPhase phase) {
            steps.push_back({phase, login.sleepDelaysHeld(), QFileInfo::exists(demo().toLocalFile())});
        });
    }

    QUrl demo() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))); }
    bool begin(bool startFails = false, bool finishFails = false)
    {
        return session->begin(demo(), [=](const RecordingTakeRequest& request) {
            return std::make_unique<SleepGuardCapture>(request.url, startFails, finishFails);
        });
    }
    bool reach(RecordingPhase phase)
    {
        return waitUntil([&] { return session->phase() == phase; });
    }
    bool resting()
    {
        return waitUntil([&] { return !RecordingSession::isBusy(session->phase()); });
    }

    QTemporaryDir folder;
    MemorySessionState login;
    std::unique_ptr<RecordingSession> session;
    std::unique_ptr<RecordingSleepGuard> guard;
    std::vector<GuardStep> steps;
};

TEST_F(SleepGuard, TheDelayIsHeldExactlyWhileATakeIsBusyHoweverItEnds)
{
    using P = RecordingPhase;
    enum class End { stop, sleep, finishFails, startFails, stopInCountdown, discard };
    struct Case {
        const char* name;
        End end;
        std::vector<GuardStep> steps;
    };
    const std::vector<GuardStep> recorded{
        {P::preparing, 1, false}, {P::countdown, 1, false}, {P::starting, 1, false}, {P::recording, 1, false}};
    const auto then = [&](std::vector<GuardStep> tail) {
        std::vector<GuardStep> all = recorded;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        // Released only once the video is published under its name.
        {"stopped and saved", End::stop, then({{P::stopping, 1, false}, {P::ready, 0, true}})},
        {"stopped for sleep", End::sleep, then({{P::stopping, 1, false}, {P::ready, 0, true}})},
        {"saving fails", End::finishFails, then({{P::stopping, 1, false}, {P::failed, 0, false}})},
        {"the start fails",
         End::startFails,
         {{P::preparing, 1, false}, {P::countdown, 1, false}, {P::starting, 1, false}, {P::failed, 0, false}}},
        {"stopped in the countdown", End::stopInCountdown, {{P::preparing, 1, false}, {P::countdown, 1, false},
                                                             {P::idle, 0, false}}},
        {"discarded", End::discard, then({{P::stopping, 1, false}, {P::idle, 0, false}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(demo().toLocalFile());
        steps.clear();
        EXPECT_EQ(login.sleepDelaysHeld(), 0);
        EXPECT_FALSE(guard->holding());
        ASSERT_TRUE(begin(c.end == End::startFails, c.end == End::finishFails));
        switch (c.end) {
        case End::stopInCountdown:
            ASSERT_TRUE(reach(P::countdown));
            session->stop();
            break;
        case End::startFails:
            break;
        default:
            ASSERT_TRUE(reach(P::recording));
            EXPECT_TRUE(guard->holding());
            if (c.end == End::sleep)
                session->systemWillSleep();
            else if (c.end == End::discard)
                session->discard();
            else
                session->stop();
        }
        ASSERT_TRUE(resting());
        EXPECT_EQ(steps, c.steps) << describeSteps(steps);
        EXPECT_EQ(login.sleepDelaysHeld(), 0);
        EXPECT_FALSE(guard->holding());
    }
    // One delay for each take, each under the same reason.
    EXPECT_EQ(login.sleepDelayReasons(), QStringList(std::size(cases), QStringLiteral("Saving the screen recording")));
}

TEST_F(SleepGuard, EachTakeAsksOnceAndATakeWithoutTheDelayStillRecords)
{
    login.setSleepDelaysGranted(false);
    ASSERT_TRUE(begin());
    ASSERT_TRUE(reach(RecordingPhase::recording));
    EXPECT_FALSE(guard->holding());
    session->stop();
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    // Refused once for the whole take, not again at each phase.
    EXPECT_EQ(login.sleepDelayReasons().size(), 1);

    // The next take asks afresh and holds its own.
    login.setSleepDelaysGranted(true);
    QFile::remove(demo().toLocalFile());
    ASSERT_TRUE(begin());
    ASSERT_TRUE(reach(RecordingPhase::recording));
    EXPECT_TRUE(guard->holding());
    EXPECT_EQ(login.sleepDelaysHeld(), 1);
    EXPECT_EQ(login.sleepDelayReasons().size(), 2);
    session->stop();
    ASSERT_TRUE(resting());
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
}

TEST_F(SleepGuard, ATakeBusyWhenTheGuardIsMadeIsHeldAndTheGuardsEndReleases)
{
    ASSERT_TRUE(begin());
    ASSERT_TRUE(reach(RecordingPhase::recording));
    guard.reset();
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
    guard = std::make_unique<RecordingSleepGuard>(*session, &login);
    EXPECT_EQ(login.sleepDelaysHeld(), 1);
    guard.reset();
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
    session->discard();
    ASSERT_TRUE(resting());

    // Without a login session nothing is held and the take goes on.
    RecordingSleepGuard none(*session, nullptr);
    ASSERT_TRUE(begin());
    ASSERT_TRUE(reach(RecordingPhase::recording));
    EXPECT_FALSE(none.holding());
    session->stop();
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
}

} // namespace
