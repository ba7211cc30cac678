/*
 * Checks the dock's trace, which records timed lines in a bounded in-memory log and, when the
 * arguments name a file, appends a copy there. Finding the file and formatting a line are tested
 * as plain functions first; then record() runs against real files in a temporary folder. The log
 * is shared by the whole process and outlives each test. Tests therefore look at its newest entry
 * or fill it completely, and none may assume that it starts empty.
 */
#include "dock/view/DockMotionTrace.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A file that is missing or cannot be opened reads the same as an empty one, so a caller that
// cares must check for existence separately.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file is the argument right after the first flag, whatever other flags stand around the pair.
// A flag at the end of the list names no file.
TEST(DockMotionTraceTest, FindsTheTraceFileAfterItsFlag)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> file;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("pierlane")}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock")}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), QString()}, std::nullopt},
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), QStringLiteral("/tmp/t.log")},
         QStringLiteral("/tmp/t.log")},
        {{QStringLiteral("pierlane"), QStringLiteral("--show-welcome"), QStringLiteral("--trace-dock"),
          QStringLiteral("trace"), QStringLiteral("--setup-permissions")},
         QStringLiteral("trace")},
        // Only the first flag counts.
        {{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), QStringLiteral("first"),
          QStringLiteral("--trace-dock"), QStringLiteral("second")},
         QStringLiteral("first")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(DockMotionTrace::traceFile(c.arguments), c.file);
    }
}

// The stamp is rounded, not cut, and stays in fixed notation: 1234.56789 becomes 1234.5679 and
// 0.00004 becomes 0.0000.
TEST(DockMotionTraceTest, FileLinesCarryTheUptimeWithFourDecimals)
{
    struct Case {
        double uptime;
        QString text;
        QString line;
    };
    const std::vector<Case> cases{
        {1234.56789, QStringLiteral("surface ordered"), QStringLiteral("1234.5679 surface ordered\n")},
        {5, QStringLiteral("slide"), QStringLiteral("5.0000 slide\n")},
        {0.00004, QStringLiteral("launch begin"), QStringLiteral("0.0000 launch begin\n")},
        {86400.12, QString(), QStringLiteral("86400.1200 \n")},
        {3.5, QStringLiteral("icon mouseDown clickCount=2"), QStringLiteral("3.5000 icon mouseDown clickCount=2\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(DockMotionTrace::fileLine(c.uptime, c.text), c.line);
    }
}

TEST(DockMotionTraceTest, RecordAppendsToTheLogAndToTheNamedFile)
{
    // The X's are replaced to make a unique folder, which is removed with its contents when this
    // object goes.
    QTemporaryDir folder(pierlane::testing::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // A missing file is created by the first line.
    const QString path = folder.filePath(QStringLiteral("dock.trace"));
    ASSERT_FALSE(QFile::exists(path));
    const QStringList arguments{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), path};

    DockMotionTrace::record(QStringLiteral("launch begin"), arguments);
    // Copied at once, because the next record() puts another entry last.
    const DockMotionTrace::Event first = DockMotionTrace::events().constLast();
    DockMotionTrace::record(QStringLiteral("launch shell mounted"), arguments);
    const DockMotionTrace::Event second = DockMotionTrace::events().constLast();
    // The flag as the last argument turns the file off.
    DockMotionTrace::record(QStringLiteral("not in the file"), {QStringLiteral("pierlane"), QStringLiteral("--trace-dock")});

    EXPECT_EQ(first.text, QStringLiteral("launch begin"));
    EXPECT_EQ(second.text, QStringLiteral("launch shell mounted"));
    EXPECT_GT(first.uptime, 0);
    EXPECT_LE(first.uptime, second.uptime);
    // Without a file the line still reaches the log.
    EXPECT_EQ(DockMotionTrace::events().constLast().text, QStringLiteral("not in the file"));

    const QString text = readAll(path);
    // Anchored at both ends, the pattern also proves that the line recorded without a file name
    // stayed out of this file.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+\\.\\d{4}) launch begin\\n(\\d+\\.\\d{4}) launch shell mounted\\n$"))
            .match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The file's stamps are system uptime too, read when the line is written.
    const double firstStamp = match.captured(1).toDouble();
    const double secondStamp = match.captured(2).toDouble();
    // The stamp is read no earlier than the event's own uptime, yet rounding to four decimals can
    // lower it by up to 0.00005, so 0.0001 is allowed.
    EXPECT_GE(firstStamp, first.uptime - 0.0001);
    EXPECT_LE(firstStamp, secondStamp);
    EXPECT_GE(secondStamp, second.uptime - 0.0001);

    // Appended, never truncated: an existing file keeps what it had.
    DockMotionTrace::record(QStringLiteral("third"), arguments);
    EXPECT_TRUE(readAll(path).startsWith(text));
    EXPECT_TRUE(readAll(path).endsWith(QStringLiteral(" third\n")));
}

TEST(DockMotionTraceTest, FileProblemsLoseOnlyTheFileCopy)
{
    QTemporaryDir folder(pierlane::testing::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QString path;
        QString text;
    };
    const QString missingFolder = folder.filePath(QStringLiteral("missing"));
    const QString lonePath = folder.filePath(QStringLiteral("lone.trace"));
    const std::vector<Case> cases{
        // The folder is not made for the file.
        {"missing folder", missingFolder + QStringLiteral("/dock.trace"), QStringLiteral("lost line")},
        // A text UTF-8 cannot carry whole is not written at all.
        {"lone surrogate", lonePath, QStringLiteral("bad ") + QChar(0xD800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockMotionTrace::record(c.text, {QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), c.path});
        // The log takes the text unchanged, even the one that the file refuses.
        EXPECT_EQ(DockMotionTrace::events().constLast().text, c.text);
        // This holds whether or not an empty file was created.
        EXPECT_TRUE(readAll(c.path).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

// Lines numbered 0 to capacity + 4 are recorded, so the first 5 fall out along with whatever
// earlier tests left behind. The oldest survivor is number 5.
TEST(DockMotionTraceTest, TheLogKeepsOnlyTheNewestLines)
{
    const int extra = 5;
    // The empty argument list names no file, so the loop touches just the log.
    for (int i = 0; i < DockMotionTrace::capacity + extra; ++i)
        DockMotionTrace::record(QStringLiteral("bounded %1").arg(i), {});
    const QList<DockMotionTrace::Event> events = DockMotionTrace::events();
    ASSERT_EQ(events.size(), DockMotionTrace::capacity);
    EXPECT_EQ(events.constFirst().text, QStringLiteral("bounded %1").arg(extra));
    EXPECT_EQ(events.constLast().text, QStringLiteral("bounded %1").arg(DockMotionTrace::capacity + extra - 1));
}

} // namespace
