// The text-recognition hot keys on a private Xvfb with openbox, over the X11
// global hot keys: both combinations are claimed on the server, a press
// from xdotool runs its key's action once, and a combination another client
// grabbed first is reported with the sentence the menu item shows.
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"
#include "tools/OCRHotKey.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace ocr_hot_key_x11_test {

constexpr quint32 keysymOne = 0x31; // XK_1
constexpr quint32 keysymTwo = 0x32; // XK_2

bool pressKeys(const XServer& server, const QString& keys)
{
    return server.xdotool({QStringLiteral("key"), keys});
}

// Another X client: tries the same passive grab of Ctrl+Shift+<digit> on the
// root window the hot keys make.
class RivalClient {
public:
    explicit RivalClient(const QString& display)
    {
        m_xcb = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_xcb))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_xcb);
    }
    ~RivalClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_xcb);
    }

    // Grabs Ctrl+Shift+<keysym> (without lock variants); true when the
    // server granted it.
    bool grab(quint32 keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_xcb, 0, m_root, controlShift, code,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_xcb, cookie);
        const bool granted = error == nullptr;
        std::free(error);
        return granted;
    }

    void ungrab(quint32 keysym)
    {
        xcb_ungrab_key(m_xcb, keycode(keysym), m_root, controlShift);
        xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr);
        std::free(sync);
    }

private:
    static constexpr uint16_t controlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

    xcb_keycode_t keycode(quint32 keysym)
    {
        xcb_keycode_t* codes = m_symbols ? xcb_key_symbols_get_keycode(m_symbols, keysym) : nullptr;
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* m_symbols = nullptr;
};

TEST(OCRHotKeyX11, BothCombinationsAreClaimedAndEachPressRunsItsActionOnce)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty());
    X11GlobalHotKeys keys(server.display(), nullptr);
    ASSERT_TRUE(keys.hasDisplay());
    int screenRuns = 0;
    int areaRuns = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++screenRuns; }, keys);
    OCRHotKey area(OCRShortcut::region, [&] { ++areaRuns; }, keys);
    ASSERT_TRUE(screen.registerHotKey());
    ASSERT_TRUE(area.registerHotKey());

    // The server holds both for us: another client is refused.
    RivalClient rival(server.display());
    EXPECT_FALSE(rival.grab(keysymOne));
    EXPECT_FALSE(rival.grab(keysymTwo));

    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return screenRuns > 0; }));
    spinFor(300);
    EXPECT_EQ(screenRuns, 1);
    EXPECT_EQ(areaRuns, 0);

    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(waitUntil([&] { return areaRuns > 0; }));
    spinFor(300);
    EXPECT_EQ(screenRuns, 1);
    EXPECT_EQ(areaRuns, 1);

    // The lock keys do not change what is pressed.
    ASSERT_TRUE(pressKeys(server, QStringLiteral("Num_Lock")));
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return screenRuns > 1; }));
    spinFor(300);
    EXPECT_EQ(screenRuns, 2);
    ASSERT_TRUE(pressKeys(server, QStringLiteral("Num_Lock")));

    // Given back at quit, the combinations are free and presses run nothing.
    screen.unregisterHotKey();
    area.unregisterHotKey();
    EXPECT_TRUE(rival.grab(keysymOne));
    EXPECT_TRUE(rival.grab(keysymTwo));
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    spinFor(300);
    EXPECT_EQ(screenRuns, 2);
}

TEST(OCRHotKeyX11, ACombinationAnotherClientHoldsIsReportedAndTheOtherKeyStillWorks)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty());
    RivalClient rival(server.display());
    ASSERT_TRUE(rival.grab(keysymOne));

    X11GlobalHotKeys keys(server.display(), nullptr);
    int screenRuns = 0;
    int areaRuns = 0;
    OCRHotKey screen(OCRShortcut::fullScreen, [&] { ++screenRuns; }, keys);
    OCRHotKey area(OCRShortcut::region, [&] { ++areaRuns; }, keys);
    EXPECT_FALSE(screen.registerHotKey());
    EXPECT_EQ(screen.registrationError(),
              QStringLiteral("Ctrl+Shift+1 is already used by another app. Use Copy text from screen in the menu."));
    EXPECT_FALSE(screen.hotKey().has_value());
    EXPECT_FALSE(screen.hasHandler());
    ASSERT_TRUE(area.registerHotKey());

    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(waitUntil([&] { return areaRuns > 0; }));
    spinFor(300);
    EXPECT_EQ(screenRuns, 0);
    EXPECT_EQ(areaRuns, 1);

    // Once the other client lets go, a new attempt claims it.
    rival.ungrab(keysymOne);
    ASSERT_TRUE(screen.registerHotKey());
    EXPECT_EQ(screen.registrationError(), std::nullopt);
    ASSERT_TRUE(pressKeys(server, QStringLiteral("ctrl+shift+1")));
    ASSERT_TRUE(waitUntil([&] { return screenRuns > 0; }));
    spinFor(300);
    EXPECT_EQ(screenRuns, 1);
}

} // namespace ocr_hot_key_x11_test
