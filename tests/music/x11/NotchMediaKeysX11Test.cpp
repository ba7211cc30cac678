// The media keys on a private X server and a private PulseAudio: a key the
// notch takes changes the default sink's volume by one step (read back with
// pactl) and publishes its notice; a key another client grabbed first, and
// a key pressed with Super, stay out of our hands.
#include "music/NotchAudioFeedbackService.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/X11MediaKeys.h"
#include "platform/x11/XServer.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr xcb_keysym_t raiseVolumeKeysym = 0x1008ff13;

// The first channel's percentage pactl reports for the default sink.
int defaultSinkPercent(const PrivateSoundServer& server)
{
    const QString text = server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)%")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool pressKey(const XServer& x, const QString& keys)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(x.environment());
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// The notch's key service over the two servers, taking every key it can.
struct KeyRig {
    std::shared_ptr<PulseAudioDevices> audio;
    std::shared_ptr<X11MediaKeys> keys;
    std::unique_ptr<NotchAudioFeedbackService> service;
    QList<NotchAudioFeedback> notices;

    KeyRig(const PrivateSoundServer& sound, const XServer& x)
        : audio(std::make_shared<PulseAudioDevices>(sound.address()))
        , keys(std::make_shared<X11MediaKeys>(x.display()))
    {
        NotchHardwareEnvironment environment;
        environment.audio = audio;
        environment.keys = keys;
        service = std::make_unique<NotchAudioFeedbackService>(environment);
        service->canPresent = [] { return true; };
        QObject::connect(service.get(), &NotchAudioFeedbackService::eventChanged, service.get(), [this] {
            if (service->event())
                notices.append(*service->event());
        });
    }
};

// A client that grabs XF86AudioRaiseVolume before we do and reads its presses.
class OtherGrabber {
public:
    explicit OtherGrabber(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        m_xcb = xcb_connect(name.constData(), nullptr);
        if (xcb_connection_has_error(m_xcb))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_xcb);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, raiseVolumeKeysym);
        if (codes && *codes != XCB_NO_SYMBOL) {
            m_keycode = *codes;
            xcb_generic_error_t* error = xcb_request_check(
                m_xcb, xcb_grab_key_checked(m_xcb, 0, root, XCB_MOD_MASK_ANY, m_keycode, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
            m_grabbed = !error;
            std::free(error);
        }
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherGrabber() { xcb_disconnect(m_xcb); }

    bool grabbed() const { return m_grabbed; }
    // Whether a press of the grabbed key has arrived.
    bool sawPress()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS && key->detail == m_keycode)
                m_pressed = true;
            std::free(event);
        }
        return m_pressed;
    }

private:
    xcb_connection_t* m_xcb = nullptr;
    xcb_keycode_t m_keycode = 0;
    bool m_grabbed = false;
    bool m_pressed = false;
};

} // namespace

TEST(NotchMediaKeysX11, AKeyTheNotchTakesStepsTheVolumeOnce)
{
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.ready());
    XServer x(XServer::WindowManager::none);
    ASSERT_FALSE(x.display().isEmpty());
    sound.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("50%")});

    KeyRig rig(sound, x);
    ASSERT_TRUE(waitUntil([&] { return rig.audio->defaultOutput().volume == 0.5; }, 10000));
    rig.service->setActive(true);
    ASSERT_TRUE(rig.keys->isInstalled());

    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(waitUntil([&] { return defaultSinkPercent(sound) == 56; }, 10000)) << defaultSinkPercent(sound);
    ASSERT_TRUE(waitUntil([&] { return !rig.notices.isEmpty(); }, 10000));
    EXPECT_EQ(rig.notices.first(),
              (NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5625}));

    // Super+key is never grabbed; Shift+Alt+key is the fine step. Only the
    // second moves the volume: 56.25 % + 1.5625 % = 57.8 %.
    ASSERT_TRUE(pressKey(x, QStringLiteral("super+XF86AudioRaiseVolume")));
    ASSERT_TRUE(pressKey(x, QStringLiteral("shift+alt+XF86AudioRaiseVolume")));
    ASSERT_TRUE(waitUntil([&] { return defaultSinkPercent(sound) == 58; }, 10000)) << defaultSinkPercent(sound);

    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioMute")));
    ASSERT_TRUE(waitUntil([&] {
        return sound.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")})
            .contains(QStringLiteral("yes"));
    }, 10000));

    // Switched off, the keys are the desktop's again.
    rig.service->setActive(false);
    EXPECT_FALSE(rig.keys->isInstalled());
    OtherGrabber other(x.display());
    EXPECT_TRUE(other.grabbed());
}

TEST(NotchMediaKeysX11, AKeyAnotherClientHoldsStaysWithIt)
{
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.ready());
    XServer x(XServer::WindowManager::none);
    ASSERT_FALSE(x.display().isEmpty());
    sound.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("50%")});

    OtherGrabber other(x.display());
    ASSERT_TRUE(other.grabbed());
    KeyRig rig(sound, x);
    ASSERT_TRUE(waitUntil([&] { return rig.audio->defaultOutput().volume == 0.5; }, 10000));
    rig.service->setActive(true);
    // The other keys are still ours.
    ASSERT_TRUE(rig.keys->isInstalled());
    EXPECT_FALSE(rig.keys->claimedKeys().contains(MediaKeyCode::soundUp));
    EXPECT_TRUE(rig.keys->claimedKeys().contains(MediaKeyCode::soundDown));

    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(waitUntil([&] { return other.sawPress(); }, 10000));
    // Lower goes through us: from 50 % one step down, so the raise did nothing.
    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioLowerVolume")));
    ASSERT_TRUE(waitUntil([&] { return defaultSinkPercent(sound) == 44; }, 10000)) << defaultSinkPercent(sound);
    ASSERT_TRUE(waitUntil([&] { return !rig.notices.isEmpty(); }, 10000));
    EXPECT_EQ(rig.notices.first().level, 0.4375);
}

TEST(NotchMediaKeysX11, ADeclinedKeyGoesToTheDesktopAndTheKeyboardStaysLive)
{
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.ready());
    XServer x(XServer::WindowManager::none);
    ASSERT_FALSE(x.display().isEmpty());
    sound.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("50%")});

    KeyRig rig(sound, x);
    bool present = false;
    int asked = 0;
    rig.service->canPresent = [&] {
        ++asked;
        return present;
    };
    ASSERT_TRUE(waitUntil([&] { return rig.audio->defaultOutput().volume == 0.5; }, 10000));
    rig.service->setActive(true);
    ASSERT_TRUE(rig.keys->isInstalled());

    // Declined presses are replayed, not held: the keyboard answers the next
    // press, which the notch then takes.
    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(waitUntil([&] { return asked >= 2; }, 10000));
    EXPECT_EQ(defaultSinkPercent(sound), 50);
    present = true;
    ASSERT_TRUE(pressKey(x, QStringLiteral("XF86AudioLowerVolume")));
    ASSERT_TRUE(waitUntil([&] { return defaultSinkPercent(sound) == 44; }, 10000)) << defaultSinkPercent(sound);
}
