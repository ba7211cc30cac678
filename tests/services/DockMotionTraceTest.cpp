/*
 * Checks the trace that records dock motion events as timed text lines. A command line goes
 * through the flag lookup to find an optional file; record then adds the event to a log shared by
 * the whole process and, when a file was named, appends the formatted line to it. Because that log
 * outlives a single test, the tests look at its newest entries or first fill it completely.
 */
#include "dock/view/DockMotionTrace.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(DockMotionTraceTest, FindsTheTraceFileAfterItsFlag)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> file;
    };
    // The flag counts at any position, and the argument right after it is the file. A flag at the
    // end, or one followed by empty text, gives no file at all instead of an empty path.
    const std::vector<Case> cases{
        {{QStringLiteral("pierlane")}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock")}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), QString()}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), QStringLiteral("/tmp/t.log")},
         QStringLiteral("/tmp/t.log")},
        {{QStringLiteral("pierlane"), QStringLiteral("--show-welcome"), QStringLiteral("--trace-dock"),
          QStringLiteral("trace"), QStringLiteral("--setup-permissions")},
         QStringLiteral("trace")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(DockMotionTrace::traceFile(c.arguments), c.file);
    }
}

TEST(DockMotionTraceTest, FileLinesCarryTheUptimeWithThreeDecimals)
{
    // The uptime is rounded, not cut: 12.3456 becomes 12.346. A whole number is padded, so 7
    // becomes 7.000.
    EXPECT_EQ(DockMotionTrace::fileLine(12.3456, QStringLiteral("launch begin")), QStringLiteral("12.346 launch begin\n"));
    EXPECT_EQ(DockMotionTrace::fileLine(7, QStringLiteral("slide")), QStringLiteral("7.000 slide\n"));
}

TEST(DockMotionTraceTest, RecordAppendsToTheLogAndToTheNamedFile)
{
    QTemporaryDir folder(pierlane::testing::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("dock.trace"));
    const QStringList arguments{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), path};

    DockMotionTrace::record(QStringLiteral("launch begin"), arguments);
    // Taken before the next record call, while this event is still the last one in the log.
    const DockMotionTrace::Event first = DockMotionTrace::events().constLast();
    DockMotionTrace::record(QStringLiteral("launch shell mounted"), arguments);
    const DockMotionTrace::Event second = DockMotionTrace::events().constLast();
    // These arguments name no file, so the event reaches the log only. The exact comparison of the
    // file's text below would fail if it were written there too.
    DockMotionTrace::record(QStringLiteral("not in the file"), {QStringLiteral("pierlane")});

    EXPECT_EQ(first.text, QStringLiteral("launch begin"));
    EXPECT_EQ(second.text, QStringLiteral("launch shell mounted"));
    EXPECT_GT(first.uptime, 0);
    // Equal times are accepted, since two records can fall on the same clock reading.
    EXPECT_LE(first.uptime, second.uptime);
    EXPECT_EQ(DockMotionTrace::events().constLast().text, QStringLiteral("not in the file"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text, DockMotionTrace::fileLine(first.uptime, first.text)
                        + DockMotionTrace::fileLine(second.uptime, second.text));
    // The comparison above uses fileLine on both sides; this pattern checks the written format
    // independently of it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} launch begin\\n")).match(text).hasMatch());
}

TEST(DockMotionTraceTest, TheLogKeepsOnlyTheNewestLines)
{
    const int extra = 5;
    // Five records more than fit push out numbers 0 to 4, so the oldest one left is "bounded 5".
    // Filling the whole log also drops whatever earlier tests recorded.
    for (int i = 0; i < DockMotionTrace::capacity + extra; ++i)
        DockMotionTrace::record(QStringLiteral("bounded %1").arg(i), {});
    const QList<DockMotionTrace::Event> events = DockMotionTrace::events();
    ASSERT_EQ(events.size(), DockMotionTrace::capacity);
    EXPECT_EQ(events.constFirst().text, QStringLiteral("bounded %1").arg(extra));
    EXPECT_EQ(events.constLast().text, QStringLiteral("bounded %1").arg(DockMotionTrace::capacity + extra - 1));
}

} // namespace
