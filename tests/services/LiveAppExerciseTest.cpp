/*
 * Checks how a live exercise is started from command line flags. The start call notes the flags it
 * recognizes, but a task begins only when the flag comes with what it needs. The first test covers
 * flags without a path or voice sources; the second supplies both, lets the event loop run and
 * reads the JSON report left at the given path.
 */
#include "devtools/LiveAppExercise.h"

#include "dock/model/DockStoreTestFixture.h"
#include "tools/voice/MemoryVoiceBackends.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptModelTestFiles.h"
#include "tools/voice/ScriptVoiceService.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class LiveAppExerciseTest : public pierlane::testsupport::DockStoreFixture {};

TEST_F(LiveAppExerciseTest, RecordsTheExerciseFlagsItWasGivenAndRunsNothing)
{
    auto store = makeStore();
    struct Case {
        QStringList arguments;
        QStringList requested;
    };
    // The recorded flags come in a fixed order, not that of the command line: the second case
    // passes the editor flag first and gets it back last. A mere prefix such as "--exercise" is
    // not recorded.
    const std::vector<Case> cases{
        {{QStringLiteral("pierlane")}, {}},
        {{QStringLiteral("pierlane"), QStringLiteral("--open-script-editor"), QStringLiteral("--exercise-live")},
         {QStringLiteral("--exercise-live"), QStringLiteral("--open-script-editor")}},
        {{QStringLiteral("pierlane"), QStringLiteral("--exercise-script-voice"), QStringLiteral("--exercise")},
         {QStringLiteral("--exercise-script-voice")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        LiveAppExercise exercise;
        exercise.start(*store, nullptr, nullptr, c.arguments);
        EXPECT_EQ(exercise.requestedFlags(), c.requested);
        EXPECT_FALSE(exercise.hasTask());
        EXPECT_FALSE(exercise.sampler().isRunning());
    }
}

// With the voice sources handed in, "--exercise-script-voice <path>" runs
// the voice recovery probe and writes its report there.
TEST_F(LiveAppExerciseTest, TheVoiceExerciseWritesItsReport)
{
    using namespace pierlane::voicetest;
    auto store = makeStore();
    ModelFolder folder;
    const QMap<QString, QByteArray> files = tierFiles();
    folder.install(ScriptModelTier::better, files);
    // The manifest is built from the same files that were installed, so the model folder and the
    // security data describe the same content.
    auto security = std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    MemoryVoiceBackends memory;
    MemoryUserDefaults defaults;
    ScriptModelStore models(defaults, security, ScriptModelDownload::Settings{});
    // The memory object and the model store are declared before the exercise, so they are
    // destroyed after it and outlast the services built from them.
    const ScriptVoiceService::Backends backends = memory.backends(security);

    LiveAppExercise exercise;
    // Must come before start, which needs the voice sources to begin the task. The lambda holds
    // its own copy of the backends and makes a new service on each call.
    exercise.setScriptVoice([backends] { return std::make_unique<ScriptVoiceService>(backends); }, &models,
                            ScriptVoiceRecoveryProbe::Timing{20, 100, 300, 100});
    const QString report = folder.root() + QStringLiteral("/voice.json");
    exercise.start(*store, nullptr, nullptr,
                   {QStringLiteral("pierlane"), QStringLiteral("--exercise-script-voice"), report});
    // The start call returns while the probe is still under way, so the task is present here and
    // the report has to be waited for.
    EXPECT_TRUE(exercise.hasTask());
    // Waiting this way keeps the event loop turning, which the probe's timers need. It ends as
    // soon as the report exists, or fails after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(report); }, 20'000));
    EXPECT_FALSE(exercise.hasTask());
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(written.value(QStringLiteral("completed")), QJsonValue(true));
    EXPECT_EQ(written.value(QStringLiteral("status")).toString(), QStringLiteral("passed"));
}

} // namespace
