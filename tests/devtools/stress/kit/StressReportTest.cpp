/*
 * Checks how a finished run is delivered: the JSON report goes to a file, one line goes to
 * standard output or standard error, and an exit status is returned. Both line sinks are replaced
 * by lists, so a test can see which stream was used. Files are written to temporary folders and
 * read back from disk, which covers folder creation, an impossible path and the replacement of an
 * older report.
 */
#include "devtools/stress/NativeStressReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

// Keeps the two streams apart, since the choice of stream is part of what is tested.
struct Captured {
    QStringList out;
    QStringList err;
};

// The sinks hold a reference to the lists, so the captured object must outlive the returned
// report.
NativeStressReport reportInto(Captured& captured)
{
    NativeStressReport report(QStringLiteral("Dock stress"));
    report.out = [&captured](const QString& line) { captured.out.append(line); };
    report.err = [&captured](const QString& line) { captured.err.append(line); };
    return report;
}

// Gives an empty object when the file cannot be opened or parsed; the callers' checks on its
// values then fail instead of the read.
QJsonObject read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every run ends with its report and one line; the exit status tells a
// failed run from a completed one.
TEST(NativeStressReportTest, StatusLineAndExitCodeFollowTheReport)
{
    struct Case {
        const char* status;
        int exit;
        bool onError;
        const char* line;
    };
    const Case cases[] = {
        {"completed", 0, false, "Dock stress probe completed; report saved."},
        {"failed", 1, true, "Dock stress probe failed; report saved."},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the nested path is missing both times.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The folder the report goes to does not exist yet.
        const QString path = folder.filePath(QStringLiteral("nested/deeper/report.json"));
        Captured captured;
        // A default QJsonValue is null, and the key stays in the object with that value.
        const QJsonObject report{{"status", c.status}, {"error", c.onError ? QJsonValue("x") : QJsonValue()},
                                 {"samples", QJsonArray()}};
        EXPECT_EQ(reportInto(captured).finish(path, report), c.exit) << c.status;
        // The line must be on the stream that fits the status, and the other must stay empty.
        const QStringList& expected = c.onError ? captured.err : captured.out;
        const QStringList& other = c.onError ? captured.out : captured.err;
        EXPECT_EQ(expected, QStringList{c.line}) << c.status;
        EXPECT_TRUE(other.isEmpty()) << c.status;
        const QJsonObject written = read(path);
        EXPECT_EQ(written.value("status").toString(), c.status);
        // An absent measurement is written as null, never left out.
        ASSERT_TRUE(written.contains("error"));
        EXPECT_EQ(written.value("error").isNull(), !c.onError);
    }
}

TEST(NativeStressReportTest, AReportThatCannotBeWrittenFailsOnStandardError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A regular file stands where the report's folder should be.
    const QString blocker = folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Captured captured;
    const QJsonObject report{{"status", "completed"}, {"error", QJsonValue()}};
    // The path treats a regular file as a folder, so it can be neither created nor opened. The
    // status is 1 although the report itself says completed.
    EXPECT_EQ(reportInto(captured).finish(blocker + QStringLiteral("/report.json"), report), 1);
    EXPECT_TRUE(captured.out.isEmpty());
    // Fatal on a mismatch, because the lines below index the first entry.
    ASSERT_EQ(captured.err.size(), 1);
    EXPECT_TRUE(captured.err[0].startsWith("Dock stress report failed: ")) << captured.err[0].toStdString();
    // Something must follow the prefix, so the reason for the failure is not blank.
    EXPECT_GT(captured.err[0].size(), QString("Dock stress report failed: ").size());
}

TEST(NativeStressReportTest, ReplacesAnEarlierReportWithSortedPrettyText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("report.json"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\"old\": true}");
    old.close();
    Captured captured;
    const QJsonObject report{{"status", "completed"}, {"zeta", 1}, {"alpha", 2}, {"error", QJsonValue()}};
    EXPECT_EQ(reportInto(captured).finish(path, report), 0);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The earlier content must be gone entirely, neither merged nor left behind as a tail.
    EXPECT_FALSE(text.contains("old"));
    // The object was built as status, zeta, alpha, error; in the file the keys are in alphabetical
    // order.
    EXPECT_LT(text.indexOf("\"alpha\""), text.indexOf("\"error\""));
    EXPECT_LT(text.indexOf("\"status\""), text.indexOf("\"zeta\""));
    // Pretty printed: one key a line.
    EXPECT_GE(text.count('\n'), 5);
}

} // namespace
} // namespace pierlane
