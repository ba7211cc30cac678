/*
 * Drives a NotchSurface through the NotchPresentation it watches and checks what it shows, how
 * opaque and where, and which clicks it accepts. The first tests call its static rules with plain
 * values; the others use a fixture that puts a real surface in a host widget and writes
 * presentation, preferences, store or recording session. Most set Reduce Motion first, so that
 * changes land at once and can be read on the next line; tests of fades turn it off, show the host
 * and wait. Expand and collapse requests reach counters instead of a panel.
 */
#include "notch/NotchSurface.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchAudioFeedbackView.h"
#include "notch/NotchCompactContent.h"
#include "notch/NotchContentView.h"
#include "notch/NotchGlassBackdrop.h"
#include "notch/NotchNavigation.h"
#include "notch/NotchOutline.h"
#include "notch/NotchPresentation.h"
#include "notch/tabs/NotchCutoutRow.h"
#include "widgets/kit/NotchEntranceEffect.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingTakeCapture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "support/ProportionalDigits.h"
#include "support/StagedFileCapture.h"
#include "support/StoreRecorder.h"
#include "clipboard/ClipboardManagerService.h"

#include <QImage>
#include <QFile>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::DockStoreFixture;
using pierlane::testsupport::StagedFileCapture;
using pierlane::testsupport::waitUntil;

namespace {

constexpr double surfaceTestPanelWidth = 480;
constexpr double surfaceTestHeader = 32;
constexpr double surfaceTestCompactHeader = 28;
constexpr double surfaceTestContentWidth = 432;
// With the 32-point header the open outline is 228 tall, which is also the height given to the
// host.
constexpr double surfaceTestContentHeight = 196;
constexpr double surfaceTestIdleWidth = 180;

// Holds everything the surface is given by reference, plus the surface itself. Tests change these
// members and then read the surface; they don't call it to refresh.
class NotchSurfaceFixture : public DockStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        recorder = pierlane::testsupport::storeRecorder(*store);
        preferences = std::make_unique<NotchPreferences>(&defaults);
        presentation.setHeaderHeight(surfaceTestHeader);
        presentation.setCompactHeaderHeight(surfaceTestCompactHeader);
        presentation.setContentWidth(surfaceTestContentWidth);
        presentation.setContentHeight(surfaceTestContentHeight);
        presentation.setIdleWidth(surfaceTestIdleWidth);
        presentation.setCompactWidth(surfaceTestIdleWidth);
        presentation.setPlaybackWidth(surfaceTestIdleWidth);
        presentation.setCutoutWidth(0);
        // The fixture starts at rest: the size is the idle width by the compact header, with no
        // cutout.
        presentation.setSize(QSizeF(surfaceTestIdleWidth, surfaceTestCompactHeader));
        // The surface lives inside the panel's content view, as in the panel.
        host = std::make_unique<QWidget>();
        host->resize(int(surfaceTestPanelWidth), int(surfaceTestHeader + surfaceTestContentHeight));
        surface = std::make_unique<NotchSurface>(
            *store, *recorder, clipboard, presentation, *preferences, privacy, [this] { ++expands; }, nullptr,
            [this] { ++collapses; }, host.get(), withSessionServices(*store));
        surface->setAppearance(&appearance);
        surface->resize(host->size());
    }

    void TearDown() override
    {
        // The surface is a child of the host and is also held by a unique_ptr. It has to go first,
        // because a dying host would delete its child and leave this pointer to delete it a second
        // time.
        surface.reset();
        host.reset();
    }

    void setReduceMotion(bool reduce)
    {
        // Starts from fresh settings, so any other appearance setting returns to its default with
        // each call.
        AppearanceSettings settings;
        settings.reduceMotion = reduce;
        appearance.set(settings);
    }

    // The outline at opening progress p: expanded (or collapsing) with the
    // size the animator would have written.
    void openTo(double p, bool expanded = true)
    {
        presentation.setExpanded(expanded);
        // Stays true when collapsing too, since the content is still there while the outline
        // shrinks around it.
        presentation.setContentVisible(true);
        const double fullHeight = surfaceTestHeader + surfaceTestContentHeight;
        // Width and height move together from the resting to the open size. For p = 0.5 this gives
        // 180 + 126 = 306 by 28 + 100 = 128.
        presentation.setSize(QSizeF(surfaceTestIdleWidth + p * (surfaceTestContentWidth - surfaceTestIdleWidth),
                                    surfaceTestCompactHeader + p * (fullHeight - surfaceTestCompactHeader)));
    }

    QImage renderSurface()
    {
        QImage image(host->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Clearing it, and rendering with DrawChildren but
        // without the window background, leaves alpha 0 wherever the surface paints nothing, which
        // the corner test relies on.
        image.fill(Qt::transparent);
        host->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Must precede privacy, whose initialiser takes it; members are initialised in the order they
    // are declared.
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    // Declared ahead of recorder and surface, which are built from it, so it is destroyed after
    // them.
    std::unique_ptr<DockStore> store;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<NotchPreferences> preferences;
    // The state that the tests write and the surface follows. It is declared before the surface
    // and so outlives it.
    NotchPresentation presentation;
    MemorySystemAppearance appearance;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<NotchSurface> surface;
    int expands = 0;
    int collapses = 0;
};

} // namespace

TEST(NotchSurfaceRules, HeaderChoiceFollowsItsOrder)
{
    struct Case {
        bool drag;
        bool copied;
        bool audio;
        NotchHeaderChoice expected;
    };
    // A drag beats everything, then copied decides. Audio merely selects which feedback copied
    // shows, so the second row, with audio alone, stays on the resting layer.
    const Case cases[] = {
        {false, false, false, NotchHeaderChoice::restingLayer},
        {false, false, true, NotchHeaderChoice::restingLayer}, // audio without copied
        {false, true, false, NotchHeaderChoice::copiedFeedback},
        {false, true, true, NotchHeaderChoice::audioFeedback},
        {true, true, false, NotchHeaderChoice::dropInvitation},
        {true, true, true, NotchHeaderChoice::dropInvitation},
        {true, false, false, NotchHeaderChoice::dropInvitation},
    };
    for (const Case& c : cases) {
        // A fresh presentation for each row keeps flags from one row out of the next.
        NotchPresentation presentation;
        presentation.setDragTargeted(c.drag);
        presentation.setCopied(c.copied);
        if (c.audio)
            presentation.setAudioFeedback(NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.2"), 0.5});
        EXPECT_EQ(NotchSurface::headerChoice(presentation), c.expected)
            << c.drag << c.copied << c.audio;
    }
}

TEST(NotchSurfaceRules, SideContentChoiceHonoursRecordingBusy)
{
    struct Case {
        bool busy;
        NotchActivity activity;
        bool agents;
        bool shelf;
        NotchSideContentChoice expected;
    };
    // Recording wins over the rest. Otherwise agents need both the usage activity and running
    // sessions, which is why the second row shows the shelf although agents is true. The shelf
    // comes next, and the compact content is what remains.
    const Case cases[] = {
        {false, NotchActivity::usage, true, true, NotchSideContentChoice::agents},
        {false, NotchActivity::home, true, true, NotchSideContentChoice::shelfSummary},
        {false, NotchActivity::usage, false, true, NotchSideContentChoice::shelfSummary},
        {false, NotchActivity::usage, false, false, NotchSideContentChoice::compact},
        {true, NotchActivity::usage, true, true, NotchSideContentChoice::compact},
        {true, NotchActivity::home, false, true, NotchSideContentChoice::compact},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchSurface::sideContentChoice(c.busy, c.activity, c.agents, c.shelf), c.expected);
}

TEST(NotchSurfaceRules, RevealCurves)
{
    struct Case {
        double p;
        double e1;
        double e2;
    };
    // Both curves are smoothsteps t * t * (3 - 2t) over different spans. The header's t is p /
    // 0.5, so it is complete at 0.5; the content's t is (p - 0.12) / 0.88, so it starts at 0.12
    // and ends at 1. For p = 0.25 the header has t = 0.5 and value 0.5, while the content has t of
    // about 0.148 and value of about 0.059. Values beyond the range are clamped and NaN counts as
    // 0.
    const Case cases[] = {
        {0, 0, 0},
        {0.12, 0.24 * 0.24 * (3 - 0.48), 0},
        {0.25, 0.5, std::pow(0.13 / 0.88, 2) * (3 - 2 * 0.13 / 0.88)},
        {0.5, 1, 0.5 * 0.5 * 0}, // filled below
        {1, 1, 1},
        {1.5, 1, 1},
        {-1, 0, 0},
        {std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NotchSurface::headerReveal(c.p), c.e1, 1e-9) << c.p;
        // The row for 0.5 does not use its e2 column. Its content value is worked out here: t is
        // about 0.432, which gives about 0.398. The exact comparison works because 0.5 has an
        // exact binary form.
        if (c.p == 0.5) {
            const double t = 0.38 / 0.88;
            EXPECT_NEAR(NotchSurface::contentReveal(c.p), t * t * (3 - 2 * t), 1e-9);
        } else {
            EXPECT_NEAR(NotchSurface::contentReveal(c.p), c.e2, 1e-9) << c.p;
        }
    }
}

TEST_F(NotchSurfaceFixture, CarriesItsIdentifier)
{
    EXPECT_EQ(surface->objectName(), QStringLiteral("PierLane.CompanionNotch"));
}

TEST_F(NotchSurfaceFixture, DragWithFeedbackShowsTheInvitation)
{
    setReduceMotion(true);
    presentation.setCopied(true);
    presentation.setDragTargeted(true);
    EXPECT_EQ(surface->shownHeader(), NotchHeaderChoice::dropInvitation);
    EXPECT_FALSE(surface->feedbackView()->isHidden());
    EXPECT_TRUE(surface->compactContent()->isHidden());
    // Copied was set before the drag and is still set, so ending the drag uncovers that feedback
    // instead of the resting layer.
    presentation.setDragTargeted(false);
    EXPECT_EQ(surface->shownHeader(), NotchHeaderChoice::copiedFeedback);
    EXPECT_EQ(surface->feedbackView()->accessibleName(), presentation.feedbackTitle());
}

TEST_F(NotchSurfaceFixture, TheDropInvitationIsOneElementWhoseSymbolDropsInAtEveryDrag)
{
    setReduceMotion(false);
    host->show();
    presentation.setDragTargeted(true);
    EXPECT_EQ(surface->feedbackView()->accessibleName(), QStringLiteral("Drop files in the notch"));
    // Read before the event loop runs again, so the animation still stands at its start, 4 points
    // from its resting place.
    EXPECT_DOUBLE_EQ(surface->dropInvitationOffset(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(surface->dropInvitationOffset(), 0.0, 2000);
    presentation.setDragTargeted(false);
    // A second drag plays the drop-in again.
    presentation.setDragTargeted(true);
    EXPECT_DOUBLE_EQ(surface->dropInvitationOffset(), 4);
    presentation.setDragTargeted(false);

    // Under Reduce Motion the symbol never moves.
    setReduceMotion(true);
    presentation.setDragTargeted(true);
    EXPECT_DOUBLE_EQ(surface->dropInvitationOffset(), 0);
}

TEST_F(NotchSurfaceFixture, TheDropInvitationDrawsBesideTheCutoutNeverUnderIt)
{
    setReduceMotion(true);
    openTo(1);
    // Injected measurements: X11 screens report no cutout.
    for (double cutout : {0.0, 120.0}) {
        presentation.setCutoutWidth(cutout);
        presentation.setDragTargeted(true);
        QWidget* view = surface->feedbackView();
        const int width = view->width();
        // Room for 14 points of margin on both sides, the cutout with its 8 points, and 80 more
        // for drawing. With a cutout of 120 the view must be wider than 236, or the column ranges
        // below would say little.
        ASSERT_GT(width, 28 + cutout + 8 + 80) << cutout;
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Scans columns from the first up to but not including the last, clipped to the image, and
        // reports whether any pixel there has ink, however faint. An empty range counts as clear.
        const auto inked = [&](int from, int to) {
            for (int x = std::max(0, from); x < std::min(to, image.width()); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        // The gap of the cutout and 8 points, centred, stays clear; each
        // side carries its part.
        const int gapLeft = int(std::ceil((width - cutout - 8) / 2));
        const int gapRight = int((width + cutout + 8) / 2);
        EXPECT_TRUE(inked(14, gapLeft)) << cutout;
        EXPECT_FALSE(inked(gapLeft, gapRight)) << cutout;
        EXPECT_TRUE(inked(gapRight, width - 14)) << cutout;
        // Ends the drag so that the next cutout width is tested with a new invitation.
        presentation.setDragTargeted(false);
    }
}

TEST_F(NotchSurfaceFixture, WithTheNotchClosedTheShelfsViewsRunNoTimer)
{
    setReduceMotion(false);
    host->show();
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    presentation.setActivity(NotchActivity::home);
    // A drag came and went; its drop-in has played out.
    presentation.setDragTargeted(true);
    presentation.setDragTargeted(false);
    QTRY_COMPARE_WITH_TIMEOUT(surface->dropInvitationOffset(), 0.0, 2000);
    ASSERT_EQ(surface->shownSideContent(), NotchSideContentChoice::shelfSummary);
    // Gives short animations and single-shot timers started above time to finish, so what is still
    // active afterwards is running for no visible reason.
    QTest::qWait(300);
    // The search takes in nested children, so timers owned by deeper parts of the summary count as
    // well. A view without timers passes.
    for (QTimer* timer : surface->sideContentView()->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    for (QVariantAnimation* animation : surface->feedbackView()->findChildren<QVariantAnimation*>())
        EXPECT_NE(animation->state(), QAbstractAnimation::Running);
}

TEST_F(NotchSurfaceFixture, TheShelfIndicatorOpensFilesAndCanBeDismissed)
{
    setReduceMotion(true);
    QList<std::pair<NotchActivity, bool>> opened;
    // Records each open request as its activity and its music flag, so the test can see what a
    // click asked for.
    store->companionOpenHandler = [&](NotchActivity activity, bool music) {
        opened.append({activity, music});
        return true;
    };
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt")),
                     QUrl::fromLocalFile(folder.path() + QStringLiteral("/b.txt"))});
    presentation.setActivity(NotchActivity::home);
    ASSERT_EQ(surface->shownSideContent(), NotchSideContentChoice::shelfSummary);
    QWidget* summary = surface->sideContentView();
    EXPECT_EQ(summary->objectName(), QStringLiteral("PierLane.Notch.SharedFiles"));
    EXPECT_EQ(summary->accessibleName(), QStringLiteral("Open Files, 2 saved"));
    EXPECT_EQ(summary->toolTip(), QStringLiteral("Open shared Files. Right-click to dismiss the indicator."));
    // A view with this attribute would let clicks fall through to whatever lies beneath it.
    EXPECT_FALSE(summary->testAttribute(Qt::WA_TransparentForMouseEvents));

    QTest::mouseClick(summary, Qt::LeftButton, {}, summary->rect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, NotchActivity::files);
    EXPECT_FALSE(opened.first().second);

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, summary->rect().center(),
                                summary->mapToGlobal(summary->rect().center()));
    // sendEvent is synchronous, so the menu has to open without a nested event loop; one run with
    // exec() would hold the test here until it was closed.
    QCoreApplication::sendEvent(summary, &menuEvent);
    auto* menu = summary->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text());
    EXPECT_EQ(items, (QStringList{"Open Files", "Dismiss indicator"}));
    // Relies on the order just checked, where the dismissing action comes last.
    menu->actions().last()->trigger();
    EXPECT_TRUE(store->shelfIndicatorDismissed());
    // The shelf still holds both files, so it is the dismissal and not an empty shelf that removes
    // the summary.
    EXPECT_NE(surface->shownSideContent(), NotchSideContentChoice::shelfSummary);
    menu->close();
}

TEST_F(NotchSurfaceFixture, FeedbackWhileOpenHidesTheTabBarButKeepsTheContent)
{
    setReduceMotion(true);
    openTo(1);
    ASSERT_NE(surface->navigation(), nullptr);
    EXPECT_FALSE(surface->navigation()->isHidden());
    EXPECT_DOUBLE_EQ(surface->navigationOpacity(), 1);

    // Feedback takes the place of the tab bar in the header; the content below keeps its full
    // opacity. Clearing the flag must bring the tabs back without another opening.
    presentation.setCopied(true);
    EXPECT_TRUE(surface->navigation()->isHidden());
    ASSERT_NE(surface->contentView(), nullptr);
    EXPECT_FALSE(surface->contentView()->isHidden());
    EXPECT_DOUBLE_EQ(surface->contentOpacity(), 1);

    presentation.setCopied(false);
    EXPECT_FALSE(surface->navigation()->isHidden());
    EXPECT_DOUBLE_EQ(surface->navigationOpacity(), 1);
}

TEST_F(NotchSurfaceFixture, AudioFeedbackWithoutCopiedShowsTheRestingLayer)
{
    setReduceMotion(true);
    presentation.setAudioFeedback(NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.2"), 0.4});
    EXPECT_EQ(surface->shownHeader(), NotchHeaderChoice::restingLayer);
    EXPECT_TRUE(surface->feedbackView()->isHidden());
    EXPECT_FALSE(surface->compactContent()->isHidden());
    // The audio notice set earlier is still there; setting copied is what brings it into view.
    presentation.setCopied(true);
    EXPECT_EQ(surface->shownHeader(), NotchHeaderChoice::audioFeedback);
    EXPECT_TRUE(surface->compactContent()->isHidden());
    // The notice is drawn by the level view, with the notice's own values.
    const auto* view = surface->feedbackView()->findChild<NotchAudioFeedbackView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->feedback().title, QStringLiteral("Volume"));
    // Compared exactly, because the level is handed on and not recalculated.
    EXPECT_EQ(view->feedback().level, 0.4);
    EXPECT_TRUE(view->reduceMotion());
}

TEST_F(NotchSurfaceFixture, ContentRevealFollowsProgressAndReduceMotion)
{
    struct Case {
        double p;
        bool reduce;
    };
    const Case cases[] = {{0.05, false}, {0.3, false}, {0.6, false}, {1, false},
                          {0.05, true},  {0.3, true},  {0.6, true},  {1, true}};
    for (const Case& c : cases) {
        setReduceMotion(c.reduce);
        openTo(c.p);
        // The progress is read back from the presentation, which is what the surface follows, so
        // the expectations stay right even if it differs slightly from the p given to openTo.
        const double p = presentation.revealProgress();
        const double e2 = NotchSurface::contentReveal(p);
        SCOPED_TRACE(testing::Message() << "p " << c.p << " reduce " << c.reduce);
        EXPECT_NEAR(surface->contentOpacity(), e2, 1e-9);
        // At progress 0.6 e2 is about 0.568, so with motion the scale is about 0.9957 and the
        // content sits about 2.16 points above its final place. Reduce Motion drops the scaling
        // and the shift but keeps the fade.
        EXPECT_NEAR(surface->contentScale(), c.reduce ? 1.0 : 0.99 + 0.01 * e2, 1e-9);
        EXPECT_NEAR(surface->contentOffset(), c.reduce ? 0.0 : -5 * (1 - e2), 1e-9);
        // Widgets sit at whole pixels while header height and offset are fractional, so a
        // difference of one pixel is accepted.
        EXPECT_NEAR(surface->contentView()->y(), std::round(presentation.displayedHeaderHeight() + surface->contentOffset()), 1.0);
        EXPECT_NEAR(surface->navigationOpacity(), NotchSurface::headerReveal(p), 1e-9);
        // The side content fades out exactly as the navigation fades in, so their opacities add up
        // to 1.
        EXPECT_NEAR(surface->sideContentOpacity(), 1 - NotchSurface::headerReveal(p), 1e-9);
    }
}

TEST_F(NotchSurfaceFixture, ReduceMotionShowsFeedbackAtOnceWithoutScaling)
{
    setReduceMotion(true);
    presentation.setCopied(true);
    EXPECT_DOUBLE_EQ(surface->feedbackPresence(), 1);
    // The cast is unchecked, so the feedback view's graphics effect has to be a
    // NotchEntranceEffect; the assertion below catches a missing effect, not one of another type.
    auto* effect = static_cast<NotchEntranceEffect*>(surface->feedbackView()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->scale(), 1);
    presentation.setCopied(false);
    EXPECT_DOUBLE_EQ(surface->feedbackPresence(), 0);
    EXPECT_TRUE(surface->feedbackView()->isHidden());
}

TEST_F(NotchSurfaceFixture, FeedbackFadesInWithMotion)
{
    setReduceMotion(false);
    host->show();
    presentation.setCopied(true);
    EXPECT_LT(surface->feedbackPresence(), 1); // the entry has only begun
    // Waits for exactly 1, so the animation must finish on its end value and not merely come near
    // it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return surface->feedbackPresence() == 1; }));
    auto* effect = static_cast<NotchEntranceEffect*>(surface->feedbackView()->graphicsEffect());
    EXPECT_DOUBLE_EQ(effect->scale(), 1);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1);
}

TEST_F(NotchSurfaceFixture, RecordingBusyAlwaysShowsTheCompactContent)
{
    setReduceMotion(true);
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    ASSERT_TRUE(store->showsShelfIndicator());
    // Replaces the lookup of running agents with a fixed answer, so the side content depends on
    // activity, shelf and recording alone.
    surface->setActiveAgentSessions([] { return true; });
    presentation.setActivity(NotchActivity::usage);
    EXPECT_EQ(surface->shownSideContent(), NotchSideContentChoice::agents);
    presentation.setActivity(NotchActivity::home);
    EXPECT_EQ(surface->shownSideContent(), NotchSideContentChoice::shelfSummary);
    EXPECT_TRUE(surface->compactContent()->isHidden());

    presentation.setRecordingBusy(true);
    // Usage showed the agents a moment ago and the shelf is still filled, so both rivals would be
    // eligible here if recording did not win.
    presentation.setActivity(NotchActivity::usage);
    EXPECT_EQ(surface->shownSideContent(), NotchSideContentChoice::compact);
    EXPECT_FALSE(surface->compactContent()->isHidden());
    EXPECT_EQ(surface->sideContentView(), surface->compactContent());
}

TEST_F(NotchSurfaceFixture, HiddenNavigationIsFaintUntilHovered)
{
    setReduceMotion(true);
    openTo(1);
    EXPECT_DOUBLE_EQ(surface->navigationOpacity(), 1);
    preferences->setHidesNavigation(true);
    // Hidden navigation keeps a quarter of its opacity, so it can still be found; hovering
    // restores it fully.
    EXPECT_DOUBLE_EQ(surface->navigationOpacity(), 0.25);
    presentation.setHovered(true);
    EXPECT_DOUBLE_EQ(surface->navigationOpacity(), 1);

    // Motion is turned on before the pointer leaves, because under Reduce Motion the drop to 0.25
    // would happen at once and there would be no fade to observe.
    setReduceMotion(false);
    host->show();
    presentation.setHovered(false);
    EXPECT_GT(surface->navigationOpacity(), 0.25); // fading, not jumping
    EXPECT_TRUE(testsupport::waitUntil([&] { return surface->navigationOpacity() == 0.25; }));
}

TEST_F(NotchSurfaceFixture, ClicksReachOnlyWhatThePartsAllow)
{
    setReduceMotion(true);
    // At rest the side content takes clicks.
    EXPECT_FALSE(surface->compactContent()->testAttribute(Qt::WA_TransparentForMouseEvents));

    struct Case {
        bool expanded;
        double p;
        bool contentTakesClicks;
        bool navigationTakesClicks;
    };
    // Content needs both an expanded notch and a progress above 0.8, while the navigation needs
    // just the expanded state. At 0.5 the tabs can therefore be clicked but the content cannot,
    // and while collapsing at 0.9 neither can.
    const Case cases[] = {
        {true, 1, true, true},
        {true, 0.85, true, true},
        {true, 0.5, false, true}, // not yet past 0.8
        {false, 0.9, false, false}, // collapsing
        {false, 0.2, false, false},
    };
    for (const Case& c : cases) {
        openTo(c.p, c.expanded);
        SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " p " << c.p);
        ASSERT_NE(surface->contentView(), nullptr);
        EXPECT_EQ(!surface->contentView()->testAttribute(Qt::WA_TransparentForMouseEvents), c.contentTakesClicks);
        EXPECT_EQ(!surface->navigation()->testAttribute(Qt::WA_TransparentForMouseEvents), c.navigationTakesClicks);
        // The resting side content works the other way round: it lets clicks through as soon as
        // the notch is expanded, so it cannot catch those meant for the tabs.
        EXPECT_EQ(surface->compactContent()->testAttribute(Qt::WA_TransparentForMouseEvents), c.expanded);
        // Live only while expanded.
        EXPECT_EQ(surface->contentView()->live(), c.expanded);
    }
    // openTo leaves the content visible, so both flags are cleared by hand. Once they are, the
    // content view is gone, and callers of contentView() must expect null.
    presentation.setContentVisible(false);
    presentation.setExpanded(false);
    EXPECT_EQ(surface->contentView(), nullptr);
}

TEST_F(NotchSurfaceFixture, SizeOnlyFramesRebuildNothing)
{
    setReduceMotion(true);
    // The first opening creates the navigation and content; the counts and pointers taken after it
    // are the baseline.
    openTo(0.1);
    NotchNavigation* navigation = surface->navigation();
    NotchContentView* content = surface->contentView();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(content, nullptr);
    QWidget* tab = content->tabView();
    const int navigationBuilds = surface->navigationBuilds();
    const int contentBuilds = surface->contentBuilds();
    // Resizing happens on each animation frame, so a rebuild here would cost one per frame and
    // lose the state of the tab. Both the build counts and the object addresses are compared,
    // since either could change alone.
    for (double p = 0.1; p <= 1.0; p += 0.05)
        openTo(p);
    presentation.setHovered(true);
    presentation.setIsAnimating(true);
    EXPECT_EQ(surface->navigationBuilds(), navigationBuilds);
    EXPECT_EQ(surface->contentBuilds(), contentBuilds);
    EXPECT_EQ(surface->navigation(), navigation);
    EXPECT_EQ(surface->contentView(), content);
    EXPECT_EQ(content->tabView(), tab);

    // A new activity rebuilds each part once. The pointers taken earlier stay in use and report
    // the new activity, so the rebuild refreshes the existing views.
    presentation.setActivity(NotchActivity::camera);
    EXPECT_EQ(surface->navigationBuilds(), navigationBuilds + 1);
    EXPECT_EQ(surface->contentBuilds(), contentBuilds + 1);
    EXPECT_EQ(navigation->activity(), NotchActivity::camera);
    EXPECT_EQ(content->activity(), NotchActivity::camera);
    // The cutout concerns the tab bar alone: its count goes to two above the baseline while the
    // content's stays at one.
    presentation.setCutoutWidth(180);
    EXPECT_EQ(surface->navigationBuilds(), navigationBuilds + 2);
    EXPECT_EQ(surface->contentBuilds(), contentBuilds + 1);
}

TEST_F(NotchSurfaceFixture, TabBarPicksWriteTheActivity)
{
    setReduceMotion(true);
    openTo(1);
    NotchNavigationButton* mirror = surface->navigation()->tabButton(NotchActivity::camera);
    ASSERT_NE(mirror, nullptr);
    // click() delivers its signal synchronously, so the activity can be read straight away.
    mirror->click();
    EXPECT_EQ(presentation.activity(), NotchActivity::camera);
    surface->navigation()->collapseButton()->click();
    EXPECT_EQ(collapses, 1);
}

TEST_F(NotchSurfaceFixture, EscapeCollapses)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the surface, so the test does not depend on keyboard focus or an active
    // window.
    QCoreApplication::sendEvent(surface.get(), &escape);
    EXPECT_EQ(collapses, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(surface.get(), &other);
    EXPECT_EQ(collapses, 1);
}

TEST_F(NotchSurfaceFixture, CornersOutsideTheOutlineAreNeitherDrawnNorClickable)
{
    setReduceMotion(true);
    for (double p : {0.0, 0.5, 1.0}) {
        // openTo marks the notch expanded and its content visible, so the resting state has to be
        // set by hand.
        if (p == 0) {
            presentation.setExpanded(false);
            presentation.setContentVisible(false);
            presentation.setSize(QSizeF(surfaceTestIdleWidth, surfaceTestCompactHeader));
        } else {
            openTo(p);
        }
        SCOPED_TRACE(testing::Message() << "p " << p);
        const QRectF outlineRect = surface->surfaceRect();
        // The sample points below are measured from this rect, and an empty one would make them
        // meaningless.
        ASSERT_FALSE(outlineRect.isEmpty());
        const QImage image = renderSurface();
        const QPoint inside(int(outlineRect.center().x()), int(outlineRect.top() + 4));
        // The corner samples are a pixel or two in from the rect's lower corners: inside the rect,
        // but beyond the rounding. A surface that treated its whole rect as the outline would fail
        // here.
        const QPoint bottomLeft(int(outlineRect.left()) + 1, int(outlineRect.bottom()) - 2);
        const QPoint bottomRight(int(outlineRect.right()) - 2, int(outlineRect.bottom()) - 2);
        const QPoint beside(int(outlineRect.left()) - 3, 2);
        EXPECT_EQ(qAlpha(image.pixel(inside)), 255);
        for (const QPoint& outside : {bottomLeft, bottomRight}) {
            // Adding 0.5 tests the centre of the pixel, which is the point its colour stands for.
            EXPECT_FALSE(NotchOutline{presentation.revealProgress()}.contains(outlineRect, outside + QPointF(0.5, 0.5)));
            EXPECT_EQ(qAlpha(image.pixel(outside)), 0) << outside.x() << "," << outside.y();
            EXPECT_FALSE(surface->acceptsPoint(outside + QPointF(0.5, 0.5)));
            // Children are clipped too: the mask leaves the corner out.
            EXPECT_FALSE(surface->mask().contains(outside));
        }
        EXPECT_TRUE(surface->mask().contains(inside));
        // An outline close to the host's left edge puts this point off the image, where pixel()
        // has no valid result.
        if (beside.x() >= 0) {
            EXPECT_EQ(qAlpha(image.pixel(beside)), 0);
            EXPECT_FALSE(surface->acceptsPoint(beside));
        }
        EXPECT_TRUE(surface->acceptsPoint(inside));
    }
}

TEST_F(NotchSurfaceFixture, RestingClickInsideTheOutlineExpands)
{
    setReduceMotion(true);
    host->show();
    NotchCompactContent* compact = surface->compactContent();
    const QPoint centre = compact->rect().center();
    QTest::mouseClick(compact, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(expands, 1);
    // The rounded bottom corner lies outside the resting outline.
    QTest::mouseClick(compact, Qt::LeftButton, Qt::NoModifier, QPoint(0, compact->height() - 1));
    EXPECT_EQ(expands, 1);
}

TEST_F(NotchSurfaceFixture, RestingNotchCountsDownAndTimesTheSessionsTake)
{
    // Hides the fixture's folder of the same name; the take is written to this one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingSession& recording = recorder->session();
    NotchCompactContent* compact = surface->compactContent();
    // What the right side and the tip read at each change the session
    // publishes while a take is busy (the surface hears of it first).
    struct Shown {
        QString time;
        QString tip;
        bool operator==(const Shown&) const = default;
    };
    QList<Shown> shown;
    QObject::connect(&recording, &RecordingSession::changed, compact, [&] {
        // Leaves out the resting texts before and after the take, so the list holds just what a
        // busy session showed.
        if (!RecordingSession::isBusy(recording.phase()))
            return;
        const Shown now{compact->recordingTimeText(), compact->toolTip()};
        // The session may publish several changes with the same text, so a pair equal to the
        // previous one is dropped.
        if (shown.isEmpty() || !(shown.last() == now))
            shown.append(now);
    });
    std::function<void(double)> progress;
    ASSERT_TRUE(recording.begin(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))),
                                [&](const RecordingTakeRequest& request) -> std::unique_ptr<RecordingTakeCapture> {
                                    // Keeps the request's progress callback, through which the
                                    // test later plays the writer and reports media time.
                                    progress = request.progress;
                                    return std::make_unique<StagedFileCapture>(request.url);
                                }));
    // The phase turns to recording once the countdown from 3 has run out, hence the long limit.
    ASSERT_TRUE(waitUntil([&] { return recording.phase() == RecordingPhase::recording; }, 8000));
    EXPECT_EQ(compact->leftSide(), NotchCompactContent::Side::recordingDot);
    EXPECT_EQ(compact->rightSide(), NotchCompactContent::Side::recordingTime);
    // The writer's media time, from its own thread, is the take's time.
    ASSERT_TRUE(progress);
    progress(61.5);
    // The text may follow the report with a delay, so it is awaited. 61.5 seconds show as 1:01:
    // one minute and one whole second, with the fraction cut off.
    ASSERT_TRUE(waitUntil([&] { return compact->recordingTimeText() == QStringLiteral("1:01"); }));
    recording.stop();
    // Stopping takes time to complete, so the session is given until it is no longer busy before
    // its final phase is checked.
    ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(recording.phase()); }, 8000));
    EXPECT_EQ(recording.phase(), RecordingPhase::ready);
    EXPECT_NE(compact->rightSide(), NotchCompactContent::Side::recordingTime);

    QStringList times;
    // Entries can differ in their tip alone, so repeats of a time are merged here. Comparing
    // neighbours only keeps the second 0:00, which follows the countdown and marks the start of
    // the recording itself.
    for (const Shown& entry : std::as_const(shown))
        if (times.isEmpty() || times.last() != entry.time)
            times.append(entry.time);
    EXPECT_EQ(times, (QStringList{QStringLiteral("0:00"), QStringLiteral("3"), QStringLiteral("2"),
                                  QStringLiteral("1"), QStringLiteral("0:00"), QStringLiteral("1:01")}));
    for (const auto& [time, tip] : {std::pair{QStringLiteral("3"), QStringLiteral("Recording starts in 3…")},
                                    std::pair{QStringLiteral("2"), QStringLiteral("Recording starts in 2…")},
                                    std::pair{QStringLiteral("1"), QStringLiteral("Recording starts in 1…")}}) {
        const auto entry = std::find_if(shown.cbegin(), shown.cend(), [&](const Shown& s) { return s.time == time; });
        // Stops the test if the time was not shown, because the next line reads through the
        // iterator.
        ASSERT_NE(entry, shown.cend()) << time.toStdString();
        EXPECT_EQ(entry->tip, tip) << time.toStdString();
    }
}

TEST_F(NotchSurfaceFixture, TheShelfIndicatorsCountGivesEachDigitOneWidth)
{
    const std::optional<QFont> font = testsupport::proportionalDigitsFont(12);
    // With a font whose digits share one width the two images would line up anyway and the test
    // would prove nothing.
    if (!font)
        GTEST_SKIP() << "no installed font whose digits differ in width";
    setReduceMotion(true);
    // Makes distinct paths numbered from 0, so the shelf count equals the number asked for.
    const auto files = [&](int count) {
        QList<QUrl> made;
        for (int i = 0; i < count; ++i)
            made.append(QUrl::fromLocalFile(folder.path() + QStringLiteral("/%1.txt").arg(i)));
        return made;
    };
    store->setShelf(files(10));
    presentation.setActivity(NotchActivity::home);
    ASSERT_EQ(surface->shownSideContent(), NotchSideContentChoice::shelfSummary);
    QWidget* summary = surface->sideContentView();
    // The count is drawn in its view's font.
    summary->setFont(*font);
    const QImage ten = summary->grab().toImage();
    store->setShelf(files(17));
    const QImage seventeen = summary->grab().toImage();
    // "10" and "17" differ in their second digit only: the 1 keeps its cell
    // left of the middle of the count's column whatever digit follows it.
    const QRectF count = NotchCutoutRow::columns(QRectF(summary->rect()), 8, presentation.cutoutWidth()).second;
    const int first = testsupport::firstDifferingColumn(ten, seventeen);
    // Two cells of equal width centred in the column meet at its middle, so changing the second
    // digit may alter pixels from there on. One pixel is allowed for antialiasing. With
    // proportional digits, a pair of another width would be centred differently, moving the 1 and
    // changing columns further left.
    EXPECT_GE(first, int(count.center().x()) - 1);
}
