/*
 * Starts LiveAppExercise with literal argument lists and checks three things: the flags it
 * records, the task it takes on and when that task ends. The first test sets no hooks, so start
 * only records. The second installs a script reader hook and follows the path argument into it,
 * then starts again and ends the task by hand. The last hands in voice sources held in memory and
 * lets a real recovery probe run on the event loop until its report file appears.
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
    // The second row gives the two flags in the opposite order from the expected list, so
    // requestedFlags has an order of its own and does not echo the command line. In the third row
    // "--exercise" is left out of the result: a prefix of a known flag is not taken for one.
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

TEST_F(LiveAppExerciseTest, TheScriptReaderExerciseRunsWithItsReportPath)
{
    auto store = makeStore();
    struct Case {
        const char* name;
        QStringList arguments;
        bool starts; // what the application's hook answers
        QStringList outputs;
        // Whether a task is held after start. That takes both a path and a hook that answers true.
        bool task;
    };
    const QString flag = QStringLiteral("--exercise-script-reader");
    const QString report = QStringLiteral("/tmp/reader-report.json");
    // The two middle rows expect no hook call although the hook would answer true: a flag at the
    // end of the line has no path, and a following "--exercise-live" is not taken as one.
    const std::vector<Case> cases{
        {"withPath", {QStringLiteral("pierlane"), flag, report}, true, {report}, true},
        {"withoutPath", {QStringLiteral("pierlane"), flag}, true, {}, false},
        {"flagAfterIt", {QStringLiteral("pierlane"), flag, QStringLiteral("--exercise-live")}, true, {}, false},
        {"previewStoreRefuses", {QStringLiteral("pierlane"), flag, report}, false, {report}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveAppExercise exercise;
        QStringList outputs;
        exercise.scriptReader = [&](const QString& output) {
            outputs.append(output);
            return c.starts;
        };
        exercise.start(*store, nullptr, nullptr, c.arguments);
        EXPECT_TRUE(exercise.requestedFlags().contains(flag));
        EXPECT_EQ(outputs, c.outputs);
        EXPECT_EQ(exercise.hasTask(), c.task);
        // A second start while it runs does not start it again.
        exercise.start(*store, nullptr, nullptr, c.arguments);
        // With a task held the count stays at 1. Without one, the second start goes through the
        // arguments again: "previewStoreRefuses" grows from 1 call to 2, and the rows without a
        // path stay at 0 * 2 = 0.
        EXPECT_EQ(outputs.size(), c.task ? 1 : c.outputs.size() * 2);
        // Also called in the rows where no task began, where it has to leave hasTask false.
        exercise.finishTask();
        EXPECT_FALSE(exercise.hasTask());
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
    // The manifest is made from the same file map that was installed above, so the two have to
    // stay in step.
    auto security = std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    MemoryVoiceBackends memory;
    MemoryUserDefaults defaults;
    ScriptModelStore models(defaults, security, ScriptModelDownload::Settings{});
    const ScriptVoiceService::Backends backends = memory.backends(security);

    // Declared after the models and the memory backends, so it is destroyed before them; it is
    // given the address of the models.
    LiveAppExercise exercise;
    exercise.setScriptVoice([backends] { return std::make_unique<ScriptVoiceService>(backends); }, &models,
                            ScriptVoiceRecoveryProbe::Timing{20, 100, 300, 100});
    const QString report = folder.root() + QStringLiteral("/voice.json");
    exercise.start(*store, nullptr, nullptr,
                   {QStringLiteral("pierlane"), QStringLiteral("--exercise-script-voice"), report});
    EXPECT_TRUE(exercise.hasTask());
    // The wait keeps the event loop turning, which the task needs to get on, and gives up after 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(report); }, 20'000));
    // Checked without a further wait: once the report can be seen, the task has to be over.
    EXPECT_FALSE(exercise.hasTask());
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(written.value(QStringLiteral("completed")), QJsonValue(true));
    EXPECT_EQ(written.value(QStringLiteral("status")).toString(), QStringLiteral("passed"));
}

} // namespace
