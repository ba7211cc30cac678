// Runs against a real X server: Xvfb with openbox, started by the test. The
// backends that only a later feature uses (the media keys of the notch's
// notices, the usage panes' occlusion) are built with the session at launch:
// each opens its connection to the display on first use, so building them
// costs the launch no connection. A connection is one open descriptor of this
// process.
#include "platform/linux/X11MediaKeys.h"
#include "platform/linux/X11WindowOcclusion.h"
#include "platform/x11/XServer.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::XServer;

namespace {

int descriptorsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

struct BackendFirstUse {
    const char* name;
    std::function<std::shared_ptr<QObject>(const QString& display)> make;
    // The first use; answers whether the display was reached.
    std::function<bool(QObject&)> use;
};

} // namespace

TEST(X11FirstUseConnection, LaterFeaturesBackendsConnectOnFirstUseOnly)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    const BackendFirstUse cases[] = {
        {"media keys, asked whether the display is reached",
         [](const QString& display) { return std::make_shared<X11MediaKeys>(display); },
         [](QObject& keys) { return static_cast<X11MediaKeys&>(keys).hasDisplay(); }},
        {"media keys, installed",
         [](const QString& display) { return std::make_shared<X11MediaKeys>(display); },
         [](QObject& keys) {
             auto& media = static_cast<X11MediaKeys&>(keys);
             media.install();
             const bool reached = media.hasDisplay();
             media.uninstall();
             return reached;
         }},
        {"occlusion, asked whether the display is reached",
         [](const QString& display) { return std::make_shared<X11WindowOcclusion>(display); },
         [](QObject& occlusion) { return static_cast<X11WindowOcclusion&>(occlusion).connected(); }},
    };
    for (const BackendFirstUse& test : cases) {
        SCOPED_TRACE(test.name);
        const int before = descriptorsOfThisProcess();
        std::shared_ptr<QObject> backend = test.make(server.display());
        EXPECT_EQ(descriptorsOfThisProcess(), before) << "built with a connection already open";
        EXPECT_TRUE(test.use(*backend));
        EXPECT_EQ(descriptorsOfThisProcess(), before + 1) << "the first use opened no connection";
        EXPECT_TRUE(test.use(*backend));
        EXPECT_EQ(descriptorsOfThisProcess(), before + 1) << "a second use opened another connection";
        backend.reset();
        EXPECT_EQ(descriptorsOfThisProcess(), before) << "the connection outlived its backend";
    }
}
