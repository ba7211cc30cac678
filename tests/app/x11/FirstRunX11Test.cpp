// A first-time user on a real X server: the real executable with a fresh
// home, read the way a screen reader reads it (AT-SPI on a private session
// bus) and seen the way the screen shows it (a grab of the dock window). The
// welcome is inside the dock, finishing it stores that it was seen, and from
// then on the dock shows its apps, widgets and trash, never a blank plate.

#include "app/dbus/NotificationDaemon.h"
#include "app/dbus/PrivateSessionBus.h"
#include "app/x11/ScreenReaderSession.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int launchTimeout = 30000;

// The window carrying the dock's marker anywhere in the window tree (there
// may be no window manager to list it), and its pixels.
class DockPicture {
public:
    explicit DockPicture(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
    }
    ~DockPicture() { xcb_disconnect(m_connection); }

    std::optional<xcb_window_t> panel() const
    {
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
        const xcb_atom_t marker = atom("_PIERLANE_DOCK_PANEL");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return find(root, marker, 0);
    }

    // How many different colours the dock window shows; 0 when it is not
    // on screen.
    int distinctColours() const
    {
        const std::optional<xcb_window_t> window = panel();
        if (!window)
            return 0;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, *window), nullptr);
        if (!geometry)
            return 0;
        const uint16_t width = geometry->width;
        const uint16_t height = geometry->height;
        std::free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, *window, 0, 0, width, height, ~0u), nullptr);
        if (!image)
            return 0;
        QSet<quint32> colours;
        const int length = xcb_get_image_data_length(image) / 4;
        const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(image));
        for (int i = 0; i < length; ++i)
            colours.insert(pixels[i] & 0xffffffu);
        std::free(image);
        return int(colours.size());
    }

private:
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::optional<xcb_window_t> find(xcb_window_t window, xcb_atom_t marker, int depth) const
    {
        xcb_get_property_reply_t* mark = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, marker, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool marked = mark && xcb_get_property_value_length(mark) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(mark)) == 1;
        std::free(mark);
        if (marked) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable)
                return window;
        }
        if (depth > 3)
            return std::nullopt;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        std::optional<xcb_window_t> found;
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                found = find(children[i], marker, depth + 1);
        }
        std::free(tree);
        return found;
    }

    xcb_connection_t* m_connection;
};

// A desktop session of its own for each test: an X server (with openbox, or
// bare), a private session bus with the accessibility bus, a fresh home, and
// the application started and stopped in it.
template <XServer::WindowManager Manager>
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(m_bus.address().isEmpty()) << "the session bus did not start";
        ASSERT_TRUE(m_reader.running()) << "the accessibility bus did not start";
        ASSERT_TRUE(m_home.isValid());
    }

    void TearDown() override { stopGently(m_app); }

    QString defaultsFile() const { return m_home.path() + QStringLiteral("/config/PierLane/defaults.ini"); }

    QVariant storedDefault(const QString& key) const
    {
        return QSettings(defaultsFile(), QSettings::IniFormat).value(key);
    }

    // What a user has after finishing the welcome once.
    void plantFinishedWelcome() const
    {
        QDir().mkpath(QFileInfo(defaultsFile()).path());
        QSettings settings(defaultsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    }

    void launch()
    {
        QProcessEnvironment environment = m_server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        // What the app says goes to a file of its own, shown when its dock
        // does not come.
        const QString log = m_home.filePath(QStringLiteral("launch-%1.log").arg(++m_launches));
        m_app.setProcessEnvironment(environment);
        m_app.setStandardOutputFile(log);
        m_app.setStandardErrorFile(log);
        ASSERT_TRUE(startInProcessGroup(m_app, pierlane::testsupport::buildPath("pierlane")));
        DockPicture picture(m_server.display());
        ASSERT_TRUE(waitUntil([&] { return picture.panel().has_value(); }, launchTimeout))
            << "no dock window; "
            << (m_app.state() == QProcess::NotRunning ? "the app exited with " + std::to_string(m_app.exitCode())
                                                      : std::string("the app runs"))
            << "; it said:\n" << readAll(log);
    }

    static std::string readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    void quit() { stopGently(m_app); }

    bool hearsSoon(const QString& text, int timeout = launchTimeout)
    {
        return waitUntil([&] { return m_reader.hears(text); }, timeout);
    }

    std::string heard() const { return m_reader.heard().join(QLatin1Char('\n')).toStdString(); }

    int dockColours() const { return DockPicture(m_server.display()).distinctColours(); }

    XServer m_server{Manager};
    PrivateSessionBus m_bus;
    ScreenReader m_reader{m_bus.address()};
    QTemporaryDir m_home;
    QProcess m_app;
    int m_launches = 0;
};

using FirstRunTest = SessionTest<XServer::WindowManager::openbox>;
using BareDisplayTest = SessionTest<XServer::WindowManager::none>;

// What a screen reader hears of the dock's content, the welcome's tour and
// guide, and the limited-access notice.
const QString trash = QStringLiteral("Trash");
const QString finishForNow = QStringLiteral("Finish setup for now");
const QString windowAccessMissing = QStringLiteral("Window access is missing");
const QString runWithLimitations = QStringLiteral("Run with limitations");
const QString settingsAndGuide = QStringLiteral("Open guide");
const QString skipTour = QStringLiteral("Skip tour and choose optional permissions");

TEST_F(FirstRunTest, TheWelcomeIsInTheDockAndFinishingItShowsTheDockFromThenOn)
{
    launch();
    // The welcome's permission step is read out, and drawn: text and
    // controls, not a uniform plate.
    ASSERT_TRUE(hearsSoon(finishForNow)) << heard();
    EXPECT_GT(dockColours(), 12);

    ASSERT_TRUE(m_reader.press(finishForNow));
    ASSERT_TRUE(waitUntil([&] { return storedDefault(QStringLiteral("guidedOnboardingVersion")).toInt() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !m_reader.hears(finishForNow); })) << heard();
    EXPECT_TRUE(m_reader.hears(trash));
    EXPECT_GT(dockColours(), 40);

    // The next launch goes straight to the dock's content.
    quit();
    launch();
    ASSERT_TRUE(hearsSoon(trash)) << heard();
    EXPECT_FALSE(m_reader.hears(finishForNow));
    EXPECT_FALSE(m_reader.hears(windowAccessMissing));
    EXPECT_GT(dockColours(), 40);
}

// Going through every step to "Done" finishes the welcome as well; on the
// way, the notifications step reads what the session offers: allowed while a
// notification daemon owns the name on the session bus, not connected
// without one.
TEST_F(FirstRunTest, GoingThroughTheGuideReadsNotificationsFromTheDaemonAndDoneFinishes)
{
    struct Case {
        bool daemon;
        const char* notificationsStep;
    };
    for (const Case& c : {Case{true, "Notifications, 5 of 7. Allowed"}, Case{false, "Notifications, 5 of 7. Not connected"}}) {
        SCOPED_TRACE(c.daemon ? "with a notification daemon" : "without a notification daemon");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        std::swap(m_home, home);
        std::optional<NotificationDaemon> daemon;
        if (c.daemon) {
            daemon.emplace(m_bus, m_server);
            ASSERT_TRUE(daemon->owned()) << "dunst did not take the notifications name";
        }
        launch();
        // The tour is skipped: the first test watches it play to its end.
        ASSERT_TRUE(hearsSoon(skipTour)) << heard();
        ASSERT_TRUE(m_reader.press(skipTour)) << heard();
        ASSERT_TRUE(hearsSoon(finishForNow)) << heard();
        // One step on, "Next" where connected, "Later" where not; the next
        // press waits for the next step, or it would press this one's
        // button again.
        const auto stepOn = [&](int step) {
            const QString before = QString::number(step) + QStringLiteral(" of 7");
            ASSERT_TRUE(m_reader.press(QStringLiteral("Next")) || m_reader.press(QStringLiteral("Later"))) << heard();
            ASSERT_TRUE(waitUntil([&] {
                return m_reader.heard().filter(QString::number(step + 1) + QStringLiteral(" of 7")).size() > 0;
            })) << "after " << before.toStdString() << "\n" << heard();
        };
        // Four steps on to the fifth.
        for (int step = 1; step < 5; ++step)
            ASSERT_NO_FATAL_FAILURE(stepOn(step));
        EXPECT_TRUE(hearsSoon(QString::fromUtf8(c.notificationsStep), 10000)) << heard();
        for (int step = 5; step < 7; ++step)
            ASSERT_NO_FATAL_FAILURE(stepOn(step));
        ASSERT_TRUE(hearsSoon(QStringLiteral("Done"))) << heard();
        ASSERT_TRUE(m_reader.press(QStringLiteral("Done")));
        EXPECT_TRUE(waitUntil([&] { return storedDefault(QStringLiteral("guidedOnboardingVersion")).toInt() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return !m_reader.hears(finishForNow); })) << heard();
        quit();
        std::swap(m_home, home);
    }
}

// Without a window manager there is no window access: once the welcome is
// done the notice says so with its two choices; running with limitations
// hides it for good, across launches.
TEST_F(BareDisplayTest, TheNoticeOffersLimitedAccessAndRemembersTheChoice)
{
    plantFinishedWelcome();
    launch();
    ASSERT_TRUE(hearsSoon(windowAccessMissing)) << heard();
    EXPECT_TRUE(m_reader.hears(runWithLimitations));
    EXPECT_TRUE(m_reader.hears(settingsAndGuide));
    EXPECT_GT(dockColours(), 12);

    ASSERT_TRUE(m_reader.press(runWithLimitations));
    ASSERT_TRUE(waitUntil([&] { return storedDefault(QStringLiteral("acknowledgedLimitedAccessibility")).toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return !m_reader.hears(windowAccessMissing); })) << heard();
    EXPECT_TRUE(m_reader.hears(trash));

    quit();
    launch();
    ASSERT_TRUE(hearsSoon(trash)) << heard();
    // The first reading of the permissions comes right after start; give it
    // time to arrive before saying the notice stayed away.
    spinFor(3000);
    EXPECT_FALSE(m_reader.hears(windowAccessMissing)) << heard();
}

// The notice goes by itself once a window manager starts, and comes back
// when it leaves.
TEST_F(BareDisplayTest, TheNoticeFollowsTheWindowManager)
{
    plantFinishedWelcome();
    launch();
    ASSERT_TRUE(hearsSoon(windowAccessMissing)) << heard();
    ASSERT_TRUE(m_server.startWindowManager());
    EXPECT_TRUE(waitUntil([&] { return !m_reader.hears(windowAccessMissing); }, 15000)) << heard();
    EXPECT_TRUE(waitUntil([&] { return m_reader.hears(trash); })) << heard();
}

} // namespace
