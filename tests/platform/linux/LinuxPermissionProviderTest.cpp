// The answers of the Linux permission provider that need no server: the
// calendar store in a private data folder, and the settings panes.
#include "platform/linux/LinuxPermissionProvider.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;
using Status = PermissionProvider::Status;

TEST(LinuxPermissionProvider, CalendarStoreStates)
{
    struct Case {
        const char* name;
        // Puts something at `store` (the "Calendars" path) inside `data`.
        std::function<bool(const QString& data, const QString& store)> prepare;
        Status expected;
    };
    const std::vector<Case> cases{
        {"no data folder yet", [](const QString&, const QString&) { return true; }, Status::notDetermined},
        {"data folder without the store",
         [](const QString& data, const QString&) { return QDir().mkpath(data); }, Status::notDetermined},
        {"the store folder", [](const QString&, const QString& store) { return QDir().mkpath(store); },
         Status::authorized},
        {"the store folder with a calendar in it",
         [](const QString&, const QString& store) {
             QFile calendar(store + QStringLiteral("/home.ics"));
             return QDir().mkpath(store) && calendar.open(QIODevice::WriteOnly)
                 && calendar.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n") > 0;
         },
         Status::authorized},
        {"a file in the store's place",
         [](const QString& data, const QString& store) {
             QFile file(store);
             return QDir().mkpath(data) && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
         },
         Status::denied},
        {"a link to nowhere in the store's place",
         [](const QString& data, const QString& store) {
             return QDir().mkpath(data) && QFile::link(data + QStringLiteral("/nowhere"), store);
         },
         Status::denied},
        {"a link to a folder",
         [](const QString& data, const QString& store) {
             const QString elsewhere = data + QStringLiteral("/elsewhere");
             return QDir().mkpath(elsewhere) && QFile::link(elsewhere, store);
         },
         Status::authorized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ScopedEnvironment dataHome("XDG_DATA_HOME", root.path().toLocal8Bit());
        const QString data = root.filePath(QStringLiteral("PierLane"));
        ASSERT_TRUE(c.prepare(data, data + QStringLiteral("/Calendars")));

        LinuxPermissionProvider provider;
        EXPECT_EQ(provider.calendar(), c.expected);
        // Events and to-dos share the store.
        EXPECT_EQ(provider.reminders(), c.expected);
    }
}

TEST(LinuxPermissionProvider, CalendarStoreIsUnknownWithoutADataFolder)
{
    // No absolute data location at all.
    ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    LinuxPermissionProvider provider;
    EXPECT_EQ(provider.calendar(), Status::notDetermined);
    EXPECT_EQ(provider.reminders(), Status::notDetermined);
}

TEST(LinuxPermissionProvider, TheCameraIsThereOnlyWithAVideoNodeThatCaptures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LinuxPermissionProvider::Endpoints endpoints;
    endpoints.deviceFolder = folder.path();
    // Neither an empty folder, nor a file with a node's name, nor a link to
    // a character device that is no V4L2 node is a camera.
    EXPECT_EQ(LinuxPermissionProvider(endpoints).camera(), Status::notDetermined);
    {
        QFile file(folder.filePath(QStringLiteral("video0")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("video1"))));
    LinuxPermissionProvider provider(endpoints);
    EXPECT_EQ(provider.camera(), Status::notDetermined);
    // Nothing prompts here: asking reads again.
    EXPECT_EQ(provider.requestCamera(), Status::notDetermined);
}

// The microphone read loads the sound server's client library: with no
// server to be found anywhere it could be, nothing is loaded or asked, and a
// socket in the runtime folder or a server address does get asked.
TEST(LinuxPermissionProvider, TheSoundServerIsAskedOnlyWhereOneCouldAnswer)
{
    for (const char* system : {"/run/pulse/native", "/var/run/pulse/native"}) {
        if (QFileInfo::exists(QString::fromLatin1(system)))
            GTEST_SKIP() << "this machine runs a system-wide sound server";
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const ScopedEnvironment homeFolder("HOME", home.path().toLocal8Bit());
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const ScopedEnvironment server("PULSE_SERVER", std::nullopt);
    const ScopedEnvironment clientConfig("PULSE_CLIENTCONFIG", std::nullopt);
    const ScopedEnvironment display("DISPLAY", std::nullopt);
    int asked = 0;
    const auto read = [&asked](const QString&, std::chrono::milliseconds) {
        ++asked;
        return true;
    };
    LinuxPermissionProvider provider(LinuxPermissionProvider::Endpoints{}, read);
    EXPECT_EQ(provider.microphone(), Status::notDetermined);
    EXPECT_EQ(asked, 0) << "asked a sound server that nothing points to";

    // The session's server socket.
    ASSERT_TRUE(QDir().mkpath(runtime + QStringLiteral("/pulse")));
    QFile socket(runtime + QStringLiteral("/pulse/native"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    EXPECT_EQ(provider.microphone(), Status::authorized);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(socket.remove());

    // A client configuration that names a server.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/pulse"))));
    QFile named(home.filePath(QStringLiteral("config/pulse/client.conf")));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write("; default-server = nobody\ndefault-server = unix:/elsewhere/native\n");
    named.close();
    EXPECT_EQ(provider.microphone(), Status::authorized);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(named.remove());

    // An address in the environment, or given.
    {
        const ScopedEnvironment address("PULSE_SERVER", QByteArray("unix:/elsewhere/native"));
        EXPECT_EQ(provider.microphone(), Status::authorized);
        EXPECT_EQ(asked, 3);
    }
    LinuxPermissionProvider::Endpoints given;
    given.soundServer = QStringLiteral("unix:/elsewhere/native");
    LinuxPermissionProvider addressed(given, read);
    EXPECT_EQ(addressed.microphone(), Status::authorized);
    EXPECT_EQ(asked, 4);
}
