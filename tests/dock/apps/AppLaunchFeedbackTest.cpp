/*
 * Checks when a launch may start its feedback. The begin call takes a path and a time in seconds
 * and decides from lastLaunch, which holds the last accepted start per standardized path. Tables
 * of steps run against a fresh object per case, and the entries left at the end are compared as
 * well. A second test uses real files and a link to show that different spellings share one entry.
 */
#include "dock/model/AppLaunchFeedback.h"

#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pierlane;

TEST(AppLaunchFeedback, StartsAtMostOncePerLaunch)
{
    const QString a = standardizedPath(QStringLiteral("/opt/apps/a.desktop"));
    const QString b = standardizedPath(QStringLiteral("/opt/apps/b.desktop"));
    const QString c = standardizedPath(QStringLiteral("/opt/apps/c.desktop"));

    struct Step {
        QString path;
        double now;
        bool expected;
        bool launchEndsAfter = false; // the service forgets the entry once the launch ends
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QHash<QString, double> remaining;
    };
    // At 103.0 exactly 3 seconds have passed and the start is still refused; 103.01 is accepted
    // and becomes the stored time. In the pruning case, c at 110.0 drops a, aged 10.0, but keeps
    // b, aged 9.9. In the refused case, b at 110.5 is 2.5 seconds after 108.0, so a stays despite
    // its age of 10.5.
    const std::vector<Case> cases = {
        {"a start blocks the next 3 seconds, inclusive",
         {{a, 100.0, true}, {a, 102.9, false}, {a, 103.0, false}, {a, 103.01, true}},
         {{a, 103.01}}},
        {"the open and the launch notifications that follow start it once; other apps are independent",
         {{a, 50.0, true}, {a, 50.2, false}, {a, 50.25, false}, {b, 50.3, true}, {b, 52.0, false}},
         {{a, 50.0}, {b, 50.3}}},
        {"a start prunes entries 10 seconds old and older",
         {{a, 100.0, true}, {b, 100.1, true}, {c, 110.0, true}},
         {{b, 100.1}, {c, 110.0}}},
        {"a refused start prunes nothing",
         {{a, 100.0, true}, {b, 108.0, true}, {b, 110.5, false}},
         {{a, 100.0}, {b, 108.0}}},
        {"the same application long after",
         {{a, 100.0, true}, {a, 115.0, true}},
         {{a, 115.0}}},
        {"after the launch ends the next launch shows feedback at once",
         {{a, 100.0, true, true}, {a, 100.5, true}, {a, 101.0, false}},
         {{a, 100.5}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppLaunchFeedback feedback;
        int started = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.now);
            // A full copy, so that a refused start can be checked for changes to entries of other
            // paths too.
            const AppLaunchFeedback before = feedback;
            const bool result = feedback.begin(step.path, step.now);
            EXPECT_EQ(result, step.expected);
            if (result) {
                ++started;
                // The fallback of -1 matches no step time, so a missing entry fails the check.
                EXPECT_EQ(feedback.lastLaunch.value(standardizedPath(step.path), -1), step.now);
            } else {
                EXPECT_EQ(feedback, before) << "a refused start changes nothing";
            }
            // With the entry gone, the start at 100.5 is accepted only half a second after the one
            // at 100.0.
            if (step.launchEndsAfter)
                feedback.lastLaunch.remove(standardizedPath(step.path));
        }
        EXPECT_EQ(feedback.lastLaunch, c.remaining);
        EXPECT_EQ(started, std::count_if(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.expected; }));
    }
}

TEST(AppLaunchFeedback, PathsInDifferentFormsNameTheSameApplication)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("applications")));
    ASSERT_TRUE(QFile(root + QStringLiteral("/applications/editor.desktop")).open(QIODevice::WriteOnly));
    // The link must exist on disk, since resolving it takes the real file system.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/applications"), root + QStringLiteral("/linked")));
    const QString real = root + QStringLiteral("/applications/editor.desktop");

    for (const QString& form : {root + QStringLiteral("/linked/editor.desktop"),
                                root + QStringLiteral("/applications/./editor.desktop"),
                                root + QStringLiteral("/linked/../applications/editor.desktop")}) {
        SCOPED_TRACE(form.toStdString());
        AppLaunchFeedback feedback;
        EXPECT_TRUE(feedback.begin(real, 100.0));
        // One second later falls within the 3 second block, so a refusal proves that both forms
        // found the same entry.
        EXPECT_FALSE(feedback.begin(form, 101.0));
        EXPECT_EQ(feedback.lastLaunch.keys(), QList<QString>{standardizedPath(real)});
    }
}
