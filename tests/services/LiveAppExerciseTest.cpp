#include "devtools/LiveAppExercise.h"

#include "dock/model/DockStoreTestFixture.h"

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
        bool task;
    };
    const QString flag = QStringLiteral("--exercise-script-reader");
    const QString report = QStringLiteral("/tmp/reader-report.json");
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
        EXPECT_EQ(outputs.size(), c.task ? 1 : c.outputs.size() * 2);
        exercise.finishTask();
        EXPECT_FALSE(exercise.hasTask());
    }
}

} // namespace
