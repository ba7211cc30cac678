// The permission report: the real executable without a display, and the
// report's assembly driven with in-memory sources.
#include "app/PermissionReportRun.h"

#include "foundation/ProjectVersion.h"
#include "permissions/PermissionDiagnostics.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryScreenCapture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::PermissionReportHome;
using pierlane::testsupport::PermissionReportRun;
using Status = PermissionProvider::Status;

namespace {

const QStringList sortedKeys{
    QStringLiteral("accessibility"), QStringLiteral("build"),       QStringLiteral("bundleID"),
    QStringLiteral("bundlePath"),    QStringLiteral("calendar"),    QStringLiteral("designatedRequirement"),
    QStringLiteral("displayCount"),  QStringLiteral("displayPolicy"), QStringLiteral("microphone"),
    QStringLiteral("reminders"),     QStringLiteral("screenRecordingPreflight"), QStringLiteral("spacePolicy"),
    QStringLiteral("version"),
};

QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The keys in the order the text has them.
QStringList keysInTextOrder(const QByteArray& line, const QJsonObject& object)
{
    QList<std::pair<qsizetype, QString>> found;
    for (const QString& key : object.keys())
        found.append({line.indexOf(QByteArray("\"") + key.toUtf8() + "\":"), key});
    std::sort(found.begin(), found.end());
    QStringList keys;
    for (const auto& [at, key] : found)
        keys.append(key);
    return keys;
}

} // namespace

TEST(PermissionDiagnostics, PrintsOneSortedLineWithoutADisplay)
{
    PermissionReportHome home;
    ASSERT_TRUE(home.isValid());
    const PermissionReportRun run = home.run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    // One line: the newline ends it and is the only one.
    ASSERT_TRUE(run.out.endsWith('\n'));
    EXPECT_EQ(run.out.count('\n'), 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(document.isObject());
    const QJsonObject report = document.object();

    // Exactly the thirteen keys, written in sorted order, compact.
    EXPECT_EQ(report.keys(), sortedKeys);
    EXPECT_EQ(keysInTextOrder(run.out, report), sortedKeys);
    EXPECT_FALSE(run.out.contains(": ")) << "not compact";

    const QHash<QString, QJsonValue::Type> types{
        {QStringLiteral("accessibility"), QJsonValue::Bool},
        {QStringLiteral("screenRecordingPreflight"), QJsonValue::Bool},
        {QStringLiteral("displayCount"), QJsonValue::Double},
    };
    for (const QString& key : sortedKeys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(report.value(key).type(), types.value(key, QJsonValue::String));
    }

    // Who is running.
    const QString executable = QFileInfo(pierlane::testsupport::buildPath("pierlane")).canonicalFilePath();
    EXPECT_EQ(report.value(QStringLiteral("bundlePath")).toString(), executable);
    EXPECT_EQ(report.value(QStringLiteral("bundleID")).toString(), QStringLiteral("pierlane.desktop"));
    EXPECT_EQ(report.value(QStringLiteral("version")).toString(), projectVersion());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"))
                    .match(report.value(QStringLiteral("version")).toString())
                    .hasMatch());
    EXPECT_EQ(report.value(QStringLiteral("build")).toString(), QString());
    EXPECT_EQ(report.value(QStringLiteral("designatedRequirement")).toString(),
              QStringLiteral("path=%1 sha256=%2").arg(executable, sha256Of(executable)));

    // What this session without a display, sound server or stored choices
    // has to say.
    EXPECT_FALSE(report.value(QStringLiteral("accessibility")).toBool());
    EXPECT_FALSE(report.value(QStringLiteral("screenRecordingPreflight")).toBool(true));
    EXPECT_EQ(report.value(QStringLiteral("displayCount")).toInt(-1), 0);
    EXPECT_EQ(report.value(QStringLiteral("microphone")).toString(), QStringLiteral("notRequested"));
    EXPECT_EQ(report.value(QStringLiteral("calendar")).toString(), QStringLiteral("notRequested"));
    EXPECT_EQ(report.value(QStringLiteral("reminders")).toString(), QStringLiteral("notRequested"));
    EXPECT_EQ(report.value(QStringLiteral("spacePolicy")).toString(), QStringLiteral("all"));
    EXPECT_EQ(report.value(QStringLiteral("displayPolicy")).toString(), QStringLiteral("edge"));
}

TEST(PermissionDiagnostics, ReportsStoredChoicesAndTheCalendarStore)
{
    struct Case {
        const char* name;
        std::function<bool(const PermissionReportHome&)> prepare;
        QString key;
        QString expected;
    };
    const auto storeDefaults = [](const QString& key, const QString& value) {
        return [key, value](const PermissionReportHome& home) {
            SettingsUserDefaults defaults(home.configFolder() + QStringLiteral("/defaults.ini"));
            defaults.setValue(key, value);
            return true; // written when `defaults` goes
        };
    };
    const std::vector<Case> cases{
        {"space policy", storeDefaults(QStringLiteral("dockSpacePolicy"), QStringLiteral("active")),
         QStringLiteral("spacePolicy"), QStringLiteral("active")},
        {"display policy", storeDefaults(QStringLiteral("dockDisplayPolicy"), QStringLiteral("primary")),
         QStringLiteral("displayPolicy"), QStringLiteral("primary")},
        {"a space policy in the wrong case", storeDefaults(QStringLiteral("dockSpacePolicy"), QStringLiteral("Active")),
         QStringLiteral("spacePolicy"), QStringLiteral("all")},
        {"calendar store present",
         [](const PermissionReportHome& home) { return QDir().mkpath(home.dataFolder() + QStringLiteral("/Calendars")); },
         QStringLiteral("calendar"), QStringLiteral("allowed")},
        {"reminders share the store",
         [](const PermissionReportHome& home) { return QDir().mkpath(home.dataFolder() + QStringLiteral("/Calendars")); },
         QStringLiteral("reminders"), QStringLiteral("allowed")},
        {"a file in the store's place",
         [](const PermissionReportHome& home) {
             QFile file(home.dataFolder() + QStringLiteral("/Calendars"));
             return QDir().mkpath(home.dataFolder()) && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
         },
         QStringLiteral("calendar"), QStringLiteral("denied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionReportHome home;
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(c.prepare(home));
        const PermissionReportRun run = home.run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.object().value(c.key).toString(), c.expected);
    }
}

TEST(PermissionDiagnostics, SameBytesWhenNothingChanged)
{
    PermissionReportHome home;
    ASSERT_TRUE(home.isValid());
    const PermissionReportRun first = home.run();
    const PermissionReportRun second = home.run();
    ASSERT_TRUE(first.finished && second.finished);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_FALSE(first.out.isEmpty());
    EXPECT_EQ(first.out, second.out);
}

TEST(PermissionDiagnostics, TheDiagnosticsModeRunsInsteadAndPrintsNoReport)
{
    PermissionReportHome home;
    ASSERT_TRUE(home.isValid());
    const PermissionReportRun run = home.run({QStringLiteral("--diagnostics")});
    ASSERT_TRUE(run.finished);
    // The live figures' report, an earlier mode, runs instead.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"mediaStatus\"")) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains("\"bundleID\"")) << run.out.toStdString();
}

TEST(PermissionDiagnostics, AnOutputThatCannotBeWrittenFailsOnStandardError)
{
    // A device that refuses every write (no space left).
    ASSERT_TRUE(QFileInfo(QStringLiteral("/dev/full")).isWritable());
    PermissionReportHome home;
    ASSERT_TRUE(home.isValid());
    const PermissionReportRun run = home.run({}, QProcessEnvironment(), QStringLiteral("/dev/full"));
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray("PierLane: the permission report could not be written to standard output.\n"));
}

// ---- The report assembled from in-memory sources ----

namespace {

struct MemorySources {
    MemorySources()
    {
        // A small stand-in for the executable, so that its digest is quick.
        QFile file(folder.filePath(QStringLiteral("pierlane")));
        if (file.open(QIODevice::WriteOnly) && file.write("abc") == 3)
            path = QFile::encodeName(file.fileName());
    }

    QTemporaryDir folder;
    std::shared_ptr<MemoryPermissionProvider> permissions = std::make_shared<MemoryPermissionProvider>();
    std::shared_ptr<MemoryScreenCapture> screenCapture = std::make_shared<MemoryScreenCapture>();
    std::optional<QByteArray> path;
    int displays = 2;
    QList<QByteArray> written;
    QList<QByteArray> complaints;
    bool writes = true;

    PermissionDiagnostics::Sources sources()
    {
        PermissionDiagnostics::Sources sources;
        sources.executablePath = [this] { return path; };
        sources.bundleID = QStringLiteral("pierlane.desktop");
        sources.version = QStringLiteral("9.8.7");
        sources.build = QStringLiteral("42");
        sources.permissions = permissions;
        sources.screenCapture = screenCapture;
        sources.displayCount = [this] { return displays; };
        sources.preferences = [] {
            MemoryUserDefaults defaults;
            defaults.setValue(QStringLiteral("dockDisplayPolicy"), QStringLiteral("primary"));
            return DockBehaviorPreferences(defaults);
        };
        sources.write = [this](const QByteArray& line) {
            written.append(line);
            return writes;
        };
        sources.complain = [this](const QByteArray& sentence) { complaints.append(sentence); };
        return sources;
    }
};

} // namespace

TEST(PermissionDiagnostics, WritesTheSourcesAnswersAsTheMonitorsWords)
{
    struct Case {
        Status status;
        const char* microphone;
        const char* calendar;
    };
    const std::vector<Case> cases{
        {Status::notDetermined, "notRequested", "notRequested"},
        {Status::restricted, "restricted", "restricted"},
        {Status::denied, "denied", "denied"},
        {Status::authorized, "allowed", "allowed"},
        // Write-only has no meaning for a capture device.
        {Status::writeOnly, "notRequested", "limited"},
        {Status::provisional, "notRequested", "notRequested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calendar);
        MemorySources memory;
        ASSERT_TRUE(memory.path);
        memory.permissions->setMicrophone(c.status);
        memory.permissions->setCalendar(c.status);
        memory.permissions->setReminders(c.status);
        memory.permissions->setWindowAccess(true);
        memory.screenCapture->setPreflight(false);
        ASSERT_EQ(PermissionDiagnostics::run(memory.sources()), 0);
        EXPECT_TRUE(memory.complaints.isEmpty());
        ASSERT_EQ(memory.written.size(), 1);
        const QJsonObject report = QJsonDocument::fromJson(memory.written.first()).object();
        EXPECT_EQ(report.value(QStringLiteral("microphone")).toString(), QLatin1String(c.microphone));
        EXPECT_EQ(report.value(QStringLiteral("calendar")).toString(), QLatin1String(c.calendar));
        EXPECT_EQ(report.value(QStringLiteral("reminders")).toString(), QLatin1String(c.calendar));
        EXPECT_TRUE(report.value(QStringLiteral("accessibility")).toBool());
        EXPECT_FALSE(report.value(QStringLiteral("screenRecordingPreflight")).toBool(true));
        EXPECT_EQ(report.value(QStringLiteral("displayCount")).toInt(), 2);
        const QString path = QFile::decodeName(*memory.path);
        EXPECT_EQ(report.value(QStringLiteral("bundlePath")).toString(), path);
        EXPECT_EQ(report.value(QStringLiteral("designatedRequirement")).toString(),
                  PermissionDiagnostics::codeIdentity(path));
        EXPECT_EQ(report.value(QStringLiteral("version")).toString(), QStringLiteral("9.8.7"));
        EXPECT_EQ(report.value(QStringLiteral("build")).toString(), QStringLiteral("42"));
        EXPECT_EQ(report.value(QStringLiteral("spacePolicy")).toString(), QStringLiteral("all"));
        EXPECT_EQ(report.value(QStringLiteral("displayPolicy")).toString(), QStringLiteral("primary"));
    }
}

TEST(PermissionDiagnostics, AReportThatCannotBeBuiltOrWrittenSaysSoAndFails)
{
    struct Case {
        const char* name;
        std::function<void(MemorySources&)> breakIt;
        bool attemptsWrite;
        QByteArray complaint;
    };
    const std::vector<Case> cases{
        {"the writer fails", [](MemorySources& m) { m.writes = false; }, true,
         "PierLane: the permission report could not be written to standard output.\n"},
        {"no executable path", [](MemorySources& m) { m.path.reset(); }, false,
         "PierLane: the permission report could not be built: the running executable's path is unknown.\n"},
        {"a path that is not UTF-8", [](MemorySources& m) { m.path = QByteArray("/opt/pier\xff" "lane"); }, false,
         "PierLane: the permission report could not be built: the running executable's path is not valid UTF-8.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySources memory;
        c.breakIt(memory);
        EXPECT_NE(PermissionDiagnostics::run(memory.sources()), 0);
        EXPECT_EQ(memory.written.size(), c.attemptsWrite ? 1 : 0);
        ASSERT_EQ(memory.complaints.size(), 1);
        EXPECT_EQ(memory.complaints.first(), c.complaint);
    }

    // A source left out is a report that cannot be built, not a crash.
    MemorySources memory;
    PermissionDiagnostics::Sources sources = memory.sources();
    sources.permissions.reset();
    EXPECT_NE(PermissionDiagnostics::run(sources), 0);
    EXPECT_TRUE(memory.written.isEmpty());
    ASSERT_EQ(memory.complaints.size(), 1);
    EXPECT_TRUE(memory.complaints.first().startsWith("PierLane: the permission report could not be built:"));
}

TEST(PermissionDiagnostics, CodeIdentityNamesTheFileAndItsDigest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("pierlane"));
    QFile writer(file);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    ASSERT_EQ(writer.write("abc"), 3);
    writer.close();

    // The digest of "abc" is the standard's own first example.
    EXPECT_EQ(PermissionDiagnostics::codeIdentity(file),
              QStringLiteral("path=%1 sha256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad").arg(file));

    const QString unavailable = QStringLiteral("unavailable");
    EXPECT_EQ(PermissionDiagnostics::codeIdentity(folder.filePath(QStringLiteral("missing"))), unavailable);
    EXPECT_EQ(PermissionDiagnostics::codeIdentity(folder.path()), unavailable);
    EXPECT_EQ(PermissionDiagnostics::codeIdentity(QString()), unavailable);
}
