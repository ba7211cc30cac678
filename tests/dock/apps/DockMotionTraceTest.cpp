/*
 * Checks a tracer that sends each recorded text two ways: to an in-memory feedback log, which
 * shortens or drops texts it does not allow, and to a file named after --trace-dock, which gets
 * the text in full. The pure parts, finding the file argument and formatting a line, are tested on
 * tables. The other tests record through a real log and a temporary folder, then compare the
 * newest log event with the file's contents. A problem with the file must leave the log copy
 * intact.
 */
#include "dock/apps/DockMotionTrace.h"
#include "support/FeedbackDiagnostics.h"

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

// The newest event of a diagnostic log.
FeedbackLogEvent newestLogged(const FeedbackLogBuffer& log)
{
    // The list runs from oldest to newest, so the last entry is the newest. An empty log gives a
    // default event, whose message then fails the caller's comparison instead of constLast being
    // called on an empty list.
    const QList<FeedbackLogEvent> events = log.recent(DockMotionTrace::uptime());
    return events.isEmpty() ? FeedbackLogEvent{} : events.constLast();
}

// A file that cannot be opened reads as empty text, so a caller cannot tell a missing file from an
// empty one by this alone.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(DockMotionTraceTest, FindsTheTraceFileAfterItsFlag)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> file;
    };
    // A flag with nothing after it and a flag followed by an empty argument both mean no file.
    // Other flags may stand before or after the pair, and a relative name comes back as it was
    // given.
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

TEST(DockMotionTraceTest, FileLinesCarryTheUptimeWithFourDecimals)
{
    struct Case {
        double uptime;
        QString text;
        QString line;
    };
    // The stamp is rounded, not cut: 1234.56789 becomes 1234.5679, while 0.00004 falls to 0.0000.
    // Whole numbers are padded, so 5 gives 5.0000. An empty text still leaves the space between
    // stamp and newline.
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
    // QTemporaryDir replaces the XXXXXX with a unique ending and removes the folder when the test
    // ends.
    QTemporaryDir folder(pierlane::testsupport::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // A missing file is created by the first line.
    const QString path = folder.filePath(QStringLiteral("dock.trace"));
    ASSERT_FALSE(QFile::exists(path));
    const QStringList arguments{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), path};
    FeedbackLogBuffer log;
    // The log is declared first so that it outlives the tracer, which writes to it through the
    // pointer on each record.
    const DockMotionTrace trace(&log, arguments);

    trace.record(QStringLiteral("launch begin"));
    // Taken before the next record, because newestLogged shows just the last event.
    const FeedbackLogEvent first = newestLogged(log);
    trace.record(QStringLiteral("launch shell mounted"));
    const FeedbackLogEvent second = newestLogged(log);
    // The flag as the last argument turns the file off.
    DockMotionTrace(&log, {QStringLiteral("pierlane"), QStringLiteral("--trace-dock")})
        .record(QStringLiteral("workspace changed"));

    EXPECT_EQ(first.message, QStringLiteral("launch begin"));
    EXPECT_EQ(second.message, QStringLiteral("launch shell mounted"));
    EXPECT_GT(first.uptime, 0);
    EXPECT_LE(first.uptime, second.uptime);
    EXPECT_EQ(newestLogged(log).message, QStringLiteral("workspace changed"));

    const QString text = readAll(path);
    // Anchored at both ends, the pattern allows these two lines and nothing else, which also
    // proves that "workspace changed" stayed out of the file.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+\\.\\d{4}) launch begin\\n(\\d+\\.\\d{4}) launch shell mounted\\n$"))
            .match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The file's stamps are system uptime too, read when the line is written.
    const double firstStamp = match.captured(1).toDouble();
    const double secondStamp = match.captured(2).toDouble();
    // The file's stamp is rounded to four decimals and may end up to 0.00005 below the time it was
    // read: 12.34564 is written as 12.3456. The margin keeps that rounding from failing the
    // comparison with the log's unrounded stamp.
    EXPECT_GE(firstStamp, first.uptime - 0.0001);
    EXPECT_LE(firstStamp, secondStamp);
    EXPECT_GE(secondStamp, second.uptime - 0.0001);

    // Appended, never truncated: an existing file keeps what it had.
    trace.record(QStringLiteral("third"));
    // The text read before the third record must still be the beginning of the file.
    EXPECT_TRUE(readAll(path).startsWith(text));
    EXPECT_TRUE(readAll(path).endsWith(QStringLiteral(" third\n")));
}

TEST(DockMotionTraceTest, FileProblemsLoseOnlyTheFileCopy)
{
    QTemporaryDir folder(pierlane::testsupport::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QString path;
        QString text;
        QString logged;
    };
    // This folder is named but not created, so that opening a file inside it fails.
    const QString missingFolder = folder.filePath(QStringLiteral("missing"));
    const QString lonePath = folder.filePath(QStringLiteral("lone.trace"));
    const std::vector<Case> cases{
        // The folder is not made for the file.
        {"missing folder", missingFolder + QStringLiteral("/dock.trace"), QStringLiteral("dock backing request 7"),
         QStringLiteral("dock backing request [details omitted]")},
        // A text UTF-8 cannot carry whole is not written at all.
        {"lone surrogate", lonePath, QStringLiteral("windowserver event=bad ") + QChar(0xD800),
         QStringLiteral("windowserver event [details omitted]")},
    };
    FeedbackLogBuffer log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tracer for one statement, while the log is shared; the newest
        // event is therefore the one this case recorded.
        DockMotionTrace(&log, {QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), c.path}).record(c.text);
        // The log keeps the known start of the text and replaces the rest: the request number 7 is
        // gone from the first case, and the lone surrogate from the second.
        EXPECT_EQ(newestLogged(log).message, c.logged);
        // For the lone surrogate this rules out a partial line as well, such as a stamp without
        // its text.
        EXPECT_TRUE(readAll(c.path).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

TEST(DockMotionTraceTest, TheFileHasEveryLineTheLogOnlyItsAllowedEvents)
{
    QTemporaryDir folder(pierlane::testsupport::privateRoot() + QStringLiteral("/trace-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("dock.trace"));
    const QStringList arguments{QStringLiteral("pierlane"), QStringLiteral("--trace-dock"), path};
    FeedbackLogBuffer log;
    const DockMotionTrace trace(&log, arguments);

    trace.record(QStringLiteral("notch withdraw"));
    // Recorded after a text the log accepts. Had it been logged, even in shortened form, it would
    // have replaced "notch withdraw" as the newest event.
    trace.record(QStringLiteral("icon mouseDown clickCount=2 path=/home/someone/app"));

    // The icon line carries a path: it reaches the file, never the log.
    EXPECT_EQ(newestLogged(log).message, QStringLiteral("notch withdraw"));
    const QString text = readAll(path);
    EXPECT_TRUE(text.contains(QStringLiteral(" notch withdraw\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" icon mouseDown clickCount=2 path=/home/someone/app\n")));
}

} // namespace
