// Where the notch puts the album tint and the audio bars: the tint over the
// glass backdrop, following the opening and the system settings; the bars in
// the resting side content while it shows playback, held still by the
// owner's rules.
#include "notch/NotchSurface.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "music/views/NotchAlbumTint.h"
#include "music/views/NotchAudioActivity.h"
#include "music/NowPlayingService.h"
#include "notch/NotchCompactContent.h"
#include "notch/NotchGlassBackdrop.h"
#include "notch/NotchPresentation.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingSession.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "support/StoreRecorder.h"
#include "clipboard/ClipboardManagerService.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::DockStoreFixture;
using pierlane::testsupport::waitUntil;

namespace {

// Two items from here differ in nothing but the playing flag, so swapping them pauses the track
// without changing its title.
PlayingItem placementItem(bool playing)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = playing;
    return item;
}

// Builds a real surface over a presentation whose measures the tests set by hand, with no
// controller or animation in between.
class NotchAmbientPlacement : public DockStoreFixture {
protected:
    void SetUp() override
    {
        // The store comes first, because the recorder and the surface are both built from it.
        store = makeStore();
        recorder = pierlane::testsupport::storeRecorder(*store);
        preferences = std::make_unique<NotchPreferences>(&defaults);
        // The measures are set before the surface exists, so it is built for a resting notch of
        // 180 by 28. Open, the notch is 432 wide and 32 + 196 = 228 high.
        presentation.setHeaderHeight(32);
        presentation.setCompactHeaderHeight(28);
        presentation.setContentWidth(432);
        presentation.setContentHeight(196);
        presentation.setIdleWidth(180);
        presentation.setCompactWidth(180);
        presentation.setPlaybackWidth(240);
        presentation.setCutoutWidth(0);
        presentation.setSize(QSizeF(180, 28));
        host = std::make_unique<QWidget>();
        // As high as the open notch and 48 wider, so the fully open outline fits.
        host->resize(480, 228);
        surface = std::make_unique<NotchSurface>(*store, *recorder, clipboard, presentation, *preferences, privacy, [] {}, nullptr,
                                                 [] {}, host.get(), withSessionServices(*store));
        // The surface is given the object itself, so a test can change the settings later through
        // `appearance`.
        surface->setAppearance(&appearance);
        surface->resize(host->size());
    }

    void TearDown() override
    {
        // The surface is a child of the host and also held by its own pointer. Were the host
        // deleted first, it would delete the surface too, and the pointer would then delete it a
        // second time.
        surface.reset();
        host.reset();
    }

    // Declared ahead of `privacy`, whose initialiser takes it.
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    std::unique_ptr<DockStore> store;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<NotchPreferences> preferences;
    // The presentation and the appearance stand before the surface, so they are destroyed after
    // it.
    NotchPresentation presentation;
    MemorySystemAppearance appearance;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<NotchSurface> surface;
};

// A resting side content in a shown window, playing a titled track.
struct CompactHost {
    // The service and the recording are declared before the window. Members go in reverse order,
    // so the window and the side content in it are gone before the two objects that content was
    // given.
    NowPlayingService service;
    RecordingSession recording;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Not owned here: the window deletes it as its child.
    NotchCompactContent* compact = nullptr;

    CompactHost()
    {
        service.setItem(placementItem(true));
        compact = new NotchCompactContent(&service, recording, 40, 1, false, [] {}, window.get());
        compact->setGeometry(0, 0, 240, 28);
        window->resize(240, 28);
        window->show();
        // The native window may not exist yet, so the handle is checked before it is asked.
        // Waiting for exposure lets the bars start in a window that is really shown.
        waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    }
};

} // namespace

TEST_F(NotchAmbientPlacement, TintLiesOverTheBackdropBeneathTheRest)
{
    NotchAlbumTint* tint = surface->albumTint();
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->parentWidget(), surface.get());
    // Qt draws siblings in the order of this list, later ones on top. An index one above the
    // backdrop's therefore means directly over it, and a lower index than the side content's means
    // beneath that.
    const QObjectList children = surface->children();
    EXPECT_EQ(children.indexOf(tint), children.indexOf(surface->backdrop()) + 1);
    EXPECT_LT(children.indexOf(tint), children.indexOf(surface->compactContent()));
    EXPECT_EQ(tint->geometry(), surface->backdrop()->geometry());
    // The tint covers the backdrop's whole area, so it must let clicks through to what lies under
    // it.
    EXPECT_TRUE(tint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(tint));
}

TEST_F(NotchAmbientPlacement, TintFollowsTheOpeningAndTheSystemSettings)
{
    struct Case {
        double size; // how far the outline is drawn open
        bool reduceMotion;
        bool reduceTransparency;
    };
    // The two settings are never on together, so a surface that mixed them up would fail on the
    // second or third case.
    const std::vector<Case> cases{{0, false, false}, {0.5, true, false}, {1, false, true}};
    for (const Case& c : cases) {
        AppearanceSettings settings;
        settings.reduceMotion = c.reduceMotion;
        settings.reduceTransparency = c.reduceTransparency;
        appearance.set(settings);
        // Both flags stay on in all three cases, even at size 0, so the size alone makes the
        // opening differ.
        presentation.setExpanded(true);
        presentation.setContentVisible(true);
        // Interpolates from the resting to the open outline: at 0.5 the width is 180 + 0.5 * 252 =
        // 306 and the height 28 + 0.5 * 200 = 128.
        presentation.setSize(QSizeF(180 + c.size * (432 - 180), 28 + c.size * (228 - 28)));
        // Compared with the presentation's own value, so the test holds the two together without
        // fixing the formula.
        EXPECT_EQ(surface->albumTint()->progress(), presentation.revealProgress());
        EXPECT_EQ(surface->albumTint()->reduceMotion(), c.reduceMotion);
        EXPECT_EQ(surface->albumTint()->reduceTransparency(), c.reduceTransparency);
        EXPECT_EQ(surface->albumTint()->geometry(), surface->backdrop()->geometry());
    }
}

// The row is 28 high and QRect rounds its centre down, from 13.5 to 13, which is the middle
// expected of the bars.
TEST(NotchAmbientBars, ShownAndMovingWhileTheSideContentShowsPlayback)
{
    CompactHost h;
    NotchAudioActivity* bars = h.compact->audioActivity();
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(isHiddenFromAccessibility(bars));
    EXPECT_TRUE(bars->isVisible());
    EXPECT_FALSE(bars->paused());
    EXPECT_TRUE(waitUntil([&] { return bars->isAnimating(); }));
    // Centred in the right slot, on the row's middle.
    EXPECT_EQ(bars->geometry().center().y(), 13);
    // Half of the 240 wide row, so the bars lie wholly in its right half.
    EXPECT_GT(bars->geometry().left(), 120);
}

TEST(NotchAmbientBars, HeldStillOrHiddenByTheOwnersRules)
{
    struct Case {
        const char* name;
        std::function<void(CompactHost&)> change;
        bool visible;
    };
    // The first four changes stop the bars but leave them in place; the last two take them away as
    // well.
    const std::vector<Case> cases{
        {"paused track", [](CompactHost& h) { h.service.setItem(placementItem(false)); }, true},
        {"quiet activity", [](CompactHost& h) { h.compact->setQuietActivity(true); }, true},
        {"reduce motion", [](CompactHost& h) { h.compact->setReduceMotion(true); }, true},
        {"constrained power", [](CompactHost& h) { h.compact->setConstrainedPower(true); }, true},
        {"no progress", [](CompactHost& h) { h.compact->setPlaybackProgress(0); }, false},
        {"recording", [](CompactHost& h) { h.recording.setStateForTesting(RecordingPhase::recording); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case, so that no earlier change is still in force.
        CompactHost h;
        NotchAudioActivity* bars = h.compact->audioActivity();
        // The bars must be seen moving first. Otherwise the checks below would also pass for bars
        // that had never started.
        ASSERT_TRUE(waitUntil([&] { return bars->isAnimating(); }));
        c.change(h);
        // Checked without a wait: the change has to take effect within the call that makes it.
        EXPECT_TRUE(bars->paused());
        EXPECT_FALSE(bars->isAnimating());
        EXPECT_EQ(bars->isVisible(), c.visible);
    }
}
