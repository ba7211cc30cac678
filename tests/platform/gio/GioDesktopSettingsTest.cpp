// The desktop's settings through GIO's GSettings over its memory store and
// schemas compiled into a folder of the test's own (never the user's dconf
// database): reads, writes read back, schemas and keys that are not there,
// and do not disturb read through the system controls with no program run.
#include "platform/linux/GioDesktopSettings.h"

#include "platform/linux/LinuxSystemControls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// GNOME's two schemas as they are installed, a schema of the test's own with
// a key that is not a switch, and a relocatable one (it has no path).
const char* const kSchemas = R"(<schemalist>
  <schema id="org.gnome.desktop.notifications" path="/org/gnome/desktop/notifications/">
    <key name="show-banners" type="b"><default>true</default></key>
  </schema>
  <schema id="org.gtk.gtk4.Settings.FileChooser" path="/org/gtk/gtk4/settings/file-chooser/">
    <key name="show-hidden" type="b"><default>false</default></key>
  </schema>
  <schema id="org.pierlane.test.words" path="/org/pierlane/test/words/">
    <key name="word" type="s"><default>'true'</default></key>
    <key name="flag" type="b"><default>true</default></key>
  </schema>
  <schema id="org.pierlane.test.relocatable">
    <key name="flag" type="b"><default>true</default></key>
  </schema>
</schemalist>
)";

// GLib reads the schema folders and picks its store once per process, so
// every test here shares one folder, set before the first settings call.
class GioDesktopSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_folder->isValid());
        const QString schemas = s_folder->filePath(QStringLiteral("schemas"));
        const QString data = s_folder->filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(schemas) && QDir().mkpath(data));
        QFile file(schemas + QStringLiteral("/org.pierlane.test.gschema.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSchemas);
        file.close();
        const QString compiler = QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
        ASSERT_FALSE(compiler.isEmpty()) << "glib-compile-schemas (libglib2.0-bin) is not installed";
        ASSERT_EQ(QProcess::execute(compiler, {schemas}), 0);
        // The memory store, and only the test's schemas: the system's data
        // folders are replaced by an empty one.
        qputenv("GSETTINGS_BACKEND", "memory");
        qputenv("GSETTINGS_SCHEMA_DIR", schemas.toLocal8Bit());
        qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static std::unique_ptr<QTemporaryDir> s_folder;
};

std::unique_ptr<QTemporaryDir> GioDesktopSettingsTest::s_folder;

// Counts the programs the controls ask to run.
struct CountingRunner {
    int runs = 0;
    SystemCommandRunner runner()
    {
        return [this](const QString&, const QStringList&, double, const QHash<QString, QString>&) {
            ++runs;
            return SystemCommandOutput{};
        };
    }
};

} // namespace

TEST_F(GioDesktopSettingsTest, aKeyIsReadWrittenAndReadBack)
{
    GioDesktopSettings settings;
    const QString schema = QStringLiteral("org.pierlane.test.words");
    EXPECT_EQ(settings.readBool(schema, QStringLiteral("flag")), (DesktopSettingRead{DesktopSettingStatus::done, true}));
    EXPECT_EQ(settings.writeBool(schema, QStringLiteral("flag"), false), DesktopSettingStatus::done);
    EXPECT_EQ(settings.readBool(schema, QStringLiteral("flag")), (DesktopSettingRead{DesktopSettingStatus::done, false}));
    // Another reader in the same session sees the store's value.
    GioDesktopSettings other;
    EXPECT_EQ(other.readBool(schema, QStringLiteral("flag")), (DesktopSettingRead{DesktopSettingStatus::done, false}));
    EXPECT_EQ(other.writeBool(schema, QStringLiteral("flag"), true), DesktopSettingStatus::done);
    EXPECT_EQ(settings.readBool(schema, QStringLiteral("flag")), (DesktopSettingRead{DesktopSettingStatus::done, true}));
}

TEST_F(GioDesktopSettingsTest, whatIsNotInstalledOrNotASwitchIsAnAnswerNotAnAbort)
{
    struct Case {
        const char* schema;
        const char* key;
        DesktopSettingStatus read;
        DesktopSettingStatus write;
    };
    const Case cases[] = {
        {"org.pierlane.test.absent", "flag", DesktopSettingStatus::noSuchKey, DesktopSettingStatus::noSuchKey},
        {"org.pierlane.test.words", "absent", DesktopSettingStatus::noSuchKey, DesktopSettingStatus::noSuchKey},
        {"org.pierlane.test.words", "word", DesktopSettingStatus::notBoolean, DesktopSettingStatus::notBoolean},
        {"org.pierlane.test.relocatable", "flag", DesktopSettingStatus::noSuchKey, DesktopSettingStatus::noSuchKey},
    };
    GioDesktopSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.schema) + " " + c.key);
        // Asked twice: the second time from what the first one found.
        for (int round = 0; round < 2; ++round) {
            const DesktopSettingRead read = settings.readBool(QString::fromLatin1(c.schema), QString::fromLatin1(c.key));
            EXPECT_EQ(read.status, c.read);
            EXPECT_FALSE(read.value.has_value());
            EXPECT_EQ(settings.writeBool(QString::fromLatin1(c.schema), QString::fromLatin1(c.key), false), c.write);
        }
    }
    // The key that is not a switch kept its value.
    EXPECT_EQ(settings.readBool(QStringLiteral("org.pierlane.test.words"), QStringLiteral("flag")).status,
              DesktopSettingStatus::done);
}

TEST_F(GioDesktopSettingsTest, doNotDisturbRunsNoProgram)
{
    LinuxSystemControls::Endpoints noBus;
    noBus.systemBusAddress = QStringLiteral("unix:path=/nonexistent/pierlane-test-no-bus");
    // Every program there is, so that any run would be counted.
    LinuxSystemControls controls(LinuxSystemControls::Programs::standard(), noBus, std::make_shared<GioDesktopSettings>());
    CountingRunner counter;
    const SystemCommandRunner run = counter.runner();
    // Banners are shown by default: do not disturb is off.
    EXPECT_EQ(controls.doNotDisturb(run), SystemControlAnswer<bool>::done(false));
    EXPECT_EQ(controls.setDoNotDisturb(run, true), SystemControlOutcome::done);
    EXPECT_EQ(controls.doNotDisturb(run), SystemControlAnswer<bool>::done(true));
    EXPECT_EQ(counter.runs, 0);
}
