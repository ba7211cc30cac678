/*
 * Checks how SessionBusAddress::keepFromAutolaunching changes DBUS_SESSION_BUS_ADDRESS, and what
 * HelperEnvironment then hands to other programs. Each case builds a runtime folder, points the
 * environment at it, makes the call and reads the variable back. The environment belongs to the
 * whole process, so scoped objects set it up for each case.
 */
#include "platform/SessionBusAddress.h"

#include "platform/HelperEnvironment.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;

namespace {

// A listening socket at `path`, as a bus daemon leaves one; -1 when none could be made.
int listenAt(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The address starts zeroed and at most one byte less than the field is copied, so the path
    // stays terminated.
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    // The order matters: a failed socket() skips bind and listen. On success the caller owns the
    // descriptor and has to close it.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 1) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Without a bus in the session, libdbus and GLib would start one; they are
// given an address they refuse instead, and only then.
TEST(SessionBusAddressTest, OnlyASessionWithoutAnyBusGetsTheAddressNoLibraryConnectsTo)
{
    enum class Runtime { socket, plainFile, empty, unset };
    // For `address` and `after`, nullopt means the variable is not set, which differs from set but
    // empty. The per-user bus case expects it to remain unset.
    struct Case {
        const char* name;
        std::optional<QByteArray> address;
        Runtime runtime;
        std::optional<QByteArray> after;
    };
    const QByteArray noBus("disabled:owner=pierlane");
    const std::vector<Case> cases{
        {"an address named", QByteArray("unix:path=/run/elsewhere/bus"), Runtime::empty,
         QByteArray("unix:path=/run/elsewhere/bus")},
        {"the per-user bus", std::nullopt, Runtime::socket, std::nullopt},
        {"nothing", std::nullopt, Runtime::empty, noBus},
        {"an empty address (read as none)", QByteArray(), Runtime::empty, noBus},
        {"a plain file where the per-user bus would be", std::nullopt, Runtime::plainFile, noBus},
        {"no runtime folder", std::nullopt, Runtime::unset, noBus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since bind fails on a path that already exists and a
        // leftover `bus` would turn the empty case into another one.
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        const QString bus = runtime.filePath(QStringLiteral("bus"));
        int listening = -1;
        if (c.runtime == Runtime::socket) {
            listening = listenAt(bus);
            ASSERT_GE(listening, 0);
        } else if (c.runtime == Runtime::plainFile) {
            // Opening for writing creates the file, so the path exists but is no socket. A test
            // for mere existence would take it for a bus.
            QFile file(bus);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedEnvironment folder("XDG_RUNTIME_DIR", c.runtime == Runtime::unset
                                                        ? std::nullopt
                                                        : std::optional<QByteArray>(QFile::encodeName(runtime.path())));
        SessionBusAddress::keepFromAutolaunching();
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether it
        // is set is asked first.
        EXPECT_EQ(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                                                                        : std::nullopt,
                  c.after);
        if (listening >= 0)
            ::close(listening);
    }
}

TEST(SessionBusAddressTest, ProgramsStartedForTheUserGetTheSessionsOwnSettingBack)
{
    {
        ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnvironment folder("XDG_RUNTIME_DIR", std::nullopt);
        SessionBusAddress::keepFromAutolaunching();
        // Without this, the next check would also pass if the call had set nothing.
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
        EXPECT_FALSE(HelperEnvironment::current().contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    }
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/run/user/1000/bus"));
    EXPECT_EQ(HelperEnvironment::current().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
              QStringLiteral("unix:path=/run/user/1000/bus"));
}

} // namespace
