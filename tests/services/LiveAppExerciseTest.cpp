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

} // namespace
