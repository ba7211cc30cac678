/*
 * Builds the open notch view and the compact notch over fixture services, then checks what they
 * show, what they ask of the store and what stops when they go still. For the open view, one
 * fixture owns the services and its make() wires them into a view; tests that need to watch tab
 * selection construct the view themselves. A test then changes the tab with setActivity() or the
 * liveness with setLive(), and reads the effect from the tab widget, the store's flags, the pause
 * count or the recorded callbacks. For the compact notch, a second fixture feeds playback and
 * recording state and sets the outline's progress by hand, because what stays visible depends on
 * the order of those steps.
 */
#include "notch/NotchCompactContent.h"
#include "notch/NotchContentView.h"

#include "notch/tabs/views/NotchCameraContent.h"
#include "widgets/live/FocusService.h"

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/notch/NotchClipboardCard.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "clipboard/notch/NotchClipboardTabState.h"
#include "clipboard/notch/NotchCollectionStrip.h"
#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "notch/tabs/NotchDocumentExport.h"
#include "tools/conversion/FileConversionModel.h"
#include "notch/tabs/views/NotchFileThumbnailView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "support/RecordingDeskTools.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "notch/NotchMusicContent.h"
#include "notch/NotchNavigation.h"
#include "platform/SystemAppearance.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/AreaWidgetServices.h"
#include "support/StoreRecorder.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::DockStoreFixture;

namespace {

// Members are destroyed in reverse order, so the services made from the store go before the store
// itself. Views are local to the test bodies and go before all of these.
class NotchContentViewFixture : public DockStoreFixture {
protected:
    // The store has to come first: the agent services, the live services and the recorder are all
    // made from it.
    void SetUp() override
    {
        store = makeStore();
        agents = std::make_unique<DockAgentServices>(*store);
        liveServices = std::make_unique<DockLiveServices>(*store);
        recorder = pierlane::testsupport::storeRecorder(*store);
        preferences = std::make_unique<NotchPreferences>(&defaults);
        teleprompter = std::make_unique<TeleprompterModel>(defaults);
    }

    // By default the view stands over the fixture's store and its inert clipboard; `on` and
    // `clips` replace them. Passing any store through `on`, even the fixture's own, leaves out the
    // live services, which were made for the fixture's store. No tab selection callback is given,
    // so a test that needs one builds the view directly.
    std::unique_ptr<NotchContentView> make(NotchActivity activity, bool live, DockStore* on = nullptr,
                                           ClipboardManagerService* clips = nullptr)
    {
        return std::make_unique<NotchContentView>(on ? *on : *store, *recorder, clips ? *clips : clipboard, *preferences, activity, nullptr,
                                                  [this] { ++collapses; }, live, teleprompter.get(), nullptr,
                                                  on ? withAgentServices(*agents, withSessionServices(*on, WidgetServices{nullptr, &nowPlaying}))
                                                     : withLiveServices(
                                                           *liveServices, withAgentServices(
                                                                              *agents, withSessionServices(*store, WidgetServices{nullptr, &nowPlaying}))));
    }

    // What plays, handed to the views as the application hands it.
    NowPlayingService nowPlaying;

    std::unique_ptr<DockStore> store;
    // The agents' services the usage tab shows.
    std::unique_ptr<DockAgentServices> agents;
    // The fixture store's live and personal-timer services, which the
    // views over it draw from.
    std::unique_ptr<DockLiveServices> liveServices;
    // The clipboard tab's history: an inert one (off, nothing saved).
    ClipboardManagerService clipboard;
    std::unique_ptr<RecorderServices> recorder;
    std::unique_ptr<NotchPreferences> preferences;
    std::unique_ptr<TeleprompterModel> teleprompter;
    // Counts collapse requests; make() passes a callback that adds to it.
    int collapses = 0;
};

} // namespace

TEST_F(NotchContentViewFixture, DemandsFollowTheShownTab)
{
    struct Case {
        // The widgets chosen for the home tab. They matter because home asks for the agenda only
        // when the agenda is one of them.
        QList<NotchActivity> chosen;
        NotchActivity from;
        NotchActivity to;
        bool agendaAfter;
        bool usageAfter;
    };
    // The first two rows both go from agenda to home. With the agenda widget chosen the demand
    // stays, with only music chosen it ends. The last two show that a tab's own demand replaces
    // that of the tab before it.
    const Case cases[] = {
        {{NotchActivity::agenda}, NotchActivity::agenda, NotchActivity::home, true, false},
        {{NotchActivity::music}, NotchActivity::agenda, NotchActivity::home, false, false},
        {{}, NotchActivity::usage, NotchActivity::agenda, true, false},
        {{}, NotchActivity::home, NotchActivity::usage, false, true},
    };
    for (const Case& c : cases) {
        // The preferences outlive each pass, so every row sets its own choice, and does so before
        // the view is built.
        preferences->setWidgets(c.chosen);
        auto view = make(c.from, true);
        view->setActivity(c.to);
        SCOPED_TRACE(rawValue(c.to).toStdString());
        EXPECT_EQ(store->notchAgendaVisible(), c.agendaAfter);
        EXPECT_EQ(store->notchUsageVisible(), c.usageAfter);
        view.reset(); // disappearing clears both
        EXPECT_FALSE(store->notchAgendaVisible());
        EXPECT_FALSE(store->notchUsageVisible());
    }
}

TEST_F(NotchContentViewFixture, NotLiveHoldsNoDemand)
{
    // The demand depends on being live as well as on the tab: opened still, the usage tab asks for
    // nothing, and setLive() raises and withdraws the demand without a change of tab.
    auto view = make(NotchActivity::usage, false);
    EXPECT_FALSE(store->notchUsageVisible());
    view->setLive(true);
    EXPECT_TRUE(store->notchUsageVisible());
    view->setLive(false);
    EXPECT_FALSE(store->notchUsageVisible());
}

TEST_F(NotchContentViewFixture, TabChangesAndLeavingPauseTheScriptReader)
{
    // The count is followed step by step: opening the view gives 0, a real change of tab 1,
    // setting the same tab again still 1, and destroying the view 2.
    auto view = make(NotchActivity::home, true);
    EXPECT_EQ(teleprompter->pauseCount(), 0);
    view->setActivity(NotchActivity::music);
    EXPECT_EQ(teleprompter->pauseCount(), 1);
    view->setActivity(NotchActivity::music); // no change
    EXPECT_EQ(teleprompter->pauseCount(), 1);
    view.reset();
    EXPECT_EQ(teleprompter->pauseCount(), 2);
}

TEST_F(NotchContentViewFixture, PreviewStoreShowsTheScriptLineAndNeverPauses)
{
    // The first argument makes this a preview store.
    auto preview = std::make_unique<DockStore>(true, std::nullopt, environment());
    // The view still gets the fixture's teleprompter, so a pause caused by the tab change or by
    // the destruction below would show in its count.
    auto view = make(NotchActivity::script, false, preview.get());
    auto* label = qobject_cast<QLabel*>(view->tabView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Your script, beside the camera."));
    view->setActivity(NotchActivity::home);
    // Destroyed by hand so that the count is read after the view has gone and covers leaving as
    // well.
    view.reset();
    EXPECT_EQ(teleprompter->pauseCount(), 0);
}

TEST_F(NotchContentViewFixture, EachToolTabShowsItsOwnContent)
{
    // Buddy and routines have no content of their own here and show the home content, so three
    // activities share one object name.
    const struct {
        NotchActivity activity;
        const char* objectName;
    } cases[] = {
        {NotchActivity::agenda, "PierLane.Notch.Agenda"},       {NotchActivity::camera, "PierLane.Notch.Camera"},
        {NotchActivity::usage, "PierLane.Notch.Usage"},         {NotchActivity::home, "PierLane.Notch.Home"},
        {NotchActivity::buddy, "PierLane.Notch.Home"},          {NotchActivity::routines, "PierLane.Notch.Home"},
        {NotchActivity::recording, "PierLane.Notch.Recording"}, {NotchActivity::focus, "PierLane.Notch.Focus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName);
        // Opened on the tab, and switched to from another one (the tab bar
        // and the tools list both select the tab this way).
        auto opened = make(c.activity, true);
        auto switched = make(NotchActivity::music, true);
        switched->setActivity(c.activity);
        for (NotchContentView* view : {opened.get(), switched.get()}) {
            view->resize(432, 196);
            view->show();
            // Lets the events queued by show() run, so that layout and painting are done before
            // the tab is inspected.
            QCoreApplication::processEvents();
            ASSERT_NE(view->tabView(), nullptr);
            EXPECT_EQ(view->tabView()->objectName(), QString::fromLatin1(c.objectName));
            // A bare label would be a line of text standing in for the tab's real content, as the
            // script tab has in a preview store.
            EXPECT_EQ(qobject_cast<QLabel*>(view->tabView()), nullptr);
            // Drawn offscreen, nothing says the tab is missing.
            const QImage drawn = view->grab().toImage();
            EXPECT_FALSE(drawn.isNull());
            for (QLabel* label : view->findChildren<QLabel*>())
                EXPECT_FALSE(label->text().contains(QStringLiteral("is not available yet"))) << label->text().toStdString();
            // The tab keeps 24 pixels free on each side, 12 above and 20 below, so a view of 432
            // by 196 leaves it 384 by 164. The other tab tests expect the same rectangle.
            EXPECT_EQ(view->tabView()->geometry(), QRect(24, 12, 432 - 48, 196 - 32));
        }
    }
}

TEST_F(NotchContentViewFixture, PresentationModeTurnsTheMirrorOff)
{
    auto view = make(NotchActivity::camera, true);
    view->show();
    auto* mirror = qobject_cast<NotchCameraContent*>(view->tabView());
    ASSERT_NE(mirror, nullptr);
    // Sent to the view and not to the tab, so this also checks that the view passes the change on
    // to the camera content it shows.
    view->presentationModeChanged(true);
    EXPECT_EQ(mirror->model().detail(), QStringLiteral("Camera off for presentation privacy."));
}

TEST_F(NotchContentViewFixture, NoTabTimerRunsOnceTheNotchIsNoLongerLive)
{
    liveServices->focus()->toggle(); // a running countdown refreshes its readout
    // Walks the whole tree below the given widget, so timers of nested child widgets are counted
    // too.
    auto activeTimers = [](QWidget* root) {
        int active = 0;
        for (QTimer* timer : root->findChildren<QTimer*>())
            active += timer->isActive() ? 1 : 0;
        return active;
    };
    // These two tabs must have a timer running while open. Checking that first gives the zero
    // afterwards a meaning: something was really stopped.
    for (NotchActivity activity : {NotchActivity::agenda, NotchActivity::focus}) {
        auto view = make(activity, true);
        view->resize(432, 196);
        view->show();
        QCoreApplication::processEvents();
        // While open: the month grid's minute, the countdown's second.
        EXPECT_GT(activeTimers(view->tabView()), 0) << rawValue(activity).toStdString();
        view->setLive(false);
        EXPECT_EQ(activeTimers(view->tabView()), 0) << rawValue(activity).toStdString();
    }
    // Nothing is required of these tabs while they are open, so only the state after going still
    // is checked.
    for (NotchActivity activity : {NotchActivity::camera, NotchActivity::usage, NotchActivity::home,
                                   NotchActivity::recording}) {
        auto view = make(activity, true);
        view->resize(432, 196);
        view->show();
        QCoreApplication::processEvents();
        view->setLive(false);
        EXPECT_EQ(activeTimers(view->tabView()), 0) << rawValue(activity).toStdString();
    }
    // Toggles the countdown back, so that it does not run on into the tear-down.
    liveServices->focus()->toggle();
}

TEST_F(NotchContentViewFixture, TheClipboardTabBrowsesTheHistoryItIsHandedAndOpensTheLibraryAfterCollapsing)
{
    testsupport::RecordingDeskTools tools;
    // The view gets its desk tools through this holder and the recorder notes each call by name,
    // so no real window opens. Both are declared before the view and therefore outlive it.
    DeskToolsAccess access;
    access.tools = &tools;
    WidgetServices services = withSessionServices(*store);
    services.deskTools = &access;
    QList<NotchActivity> selected;
    QStringList order;
    // Built directly because make() passes neither a tab selection callback nor desk tools, and
    // this test watches both.
    NotchContentView view(*store, *recorder, clipboard, *preferences, NotchActivity::clipboard,
                          [&](NotchActivity tab) { selected.append(tab); },
                          [&] {
                              ++collapses;
                              order.append(QStringLiteral("collapse"));
                          },
                          true, teleprompter.get(), nullptr, services);
    view.resize(432, 196);
    view.show();
    auto* tab = qobject_cast<NotchClipboardContent*>(view.tabView());
    ASSERT_NE(tab, nullptr);
    // Compares addresses: the tab must browse the very history it was handed, not one of its own.
    EXPECT_EQ(&tab->service(), &clipboard);
    EXPECT_FALSE(tab->preview());
    EXPECT_TRUE(tab->live());
    EXPECT_EQ(tab->geometry(), QRect(24, 12, 432 - 48, 196 - 32));

    // The library button: the notch collapses first, then the window opens.
    tab->openLibrary()();
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(tools.calls, QStringList{QStringLiteral("clipboardHistory")});
    // The tab switcher of the strip goes to the notch's own tab selection.
    ASSERT_TRUE(tab->navigate());
    // The strip's switcher passes a title, so "Files" has to be turned into the files activity
    // before it reaches the selection callback.
    tab->navigate()(QStringLiteral("Files"));
    EXPECT_EQ(selected, QList<NotchActivity>{NotchActivity::files});
    // Escape at the ladder's end collapses the notch.
    tab->state().exitCommand();
    // The second collapse; the first came from the library button.
    EXPECT_EQ(collapses, 2);

    // Going still drops the tab's transient state with it.
    view.setLive(false);
    EXPECT_FALSE(tab->live());

    // Each visit starts anew.
    view.setActivity(NotchActivity::home);
    view.setActivity(NotchActivity::clipboard);
    // The tab is fetched again because the old pointer belongs to the first visit, and leaving for
    // home ended that.
    auto* again = qobject_cast<NotchClipboardContent*>(view.tabView());
    ASSERT_NE(again, nullptr);
    // The view was set still before these tab changes, and a tab made later takes over that state
    // instead of starting live.
    EXPECT_FALSE(again->live());
    // The view is destroyed at the end of the scope and finds no desk tools to call while it goes.
    access.tools = nullptr;
}

TEST_F(NotchContentViewFixture, TheFilesTabShowsTheStoresShelfAndSwitchesTabsThroughTheRouter)
{
    // The shelf is filled before the view is made, so the tab starts with one file and one card is
    // expected below.
    store->setShelf({QUrl::fromLocalFile(QStringLiteral("/srv/shelf/a.png"))});
    QList<NotchActivity> selected;
    // The converter and the outline export the notch is handed.
    FileConversionModel conversion;
    NotchDocumentExport documentExport;
    // The services hold plain pointers to the converter and the export, which are declared ahead
    // of the view so that they outlive it.
    WidgetServices services;
    services.conversion = &conversion;
    services.documentExport = &documentExport;
    NotchContentView view(*store, *recorder, clipboard, *preferences, NotchActivity::files,
                          [&](NotchActivity tab) { selected.append(tab); }, nullptr, true, teleprompter.get(), nullptr, withSessionServices(*store, services));
    view.resize(432, 196);
    view.show();
    auto* tab = qobject_cast<NotchFilesContent*>(view.tabView());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->store(), store.get());
    EXPECT_EQ(tab->conversion().conversion, &conversion);
    EXPECT_EQ(tab->conversion().documentExport, &documentExport);
    EXPECT_TRUE(tab->live());
    EXPECT_EQ(tab->geometry(), QRect(24, 12, 432 - 48, 196 - 32));
    EXPECT_EQ(tab->cards().size(), 1);
    // Checked before the call, because calling an empty std::function throws. This strip passes an
    // activity, where the clipboard tab's navigation passes a title.
    ASSERT_TRUE(tab->strip()->fields().navigate);
    tab->strip()->fields().navigate(NotchActivity::home);
    EXPECT_EQ(selected, QList<NotchActivity>{NotchActivity::home});

    // Going still clears the tab's selection.
    tab->toggle(store->shelf().first());
    // The file toggled just before is what gives the selection something to lose here.
    view.setLive(false);
    EXPECT_FALSE(tab->live());
    EXPECT_TRUE(tab->selection().isEmpty());
}

TEST_F(NotchContentViewFixture, AFileClipInTheClipboardTabShowsTheFilesDecodedPreview)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    // One flat colour at twice the width of the height makes the result easy to predict: scaled so
    // that the longer side is 192, the factor is 192 / 400 = 0.48 and the height 200 * 0.48 = 96.
    // PNG is lossless, so the red of 200 survives saving.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(path));
    testsupport::ClipboardViewsHarness clips({testsupport::fileClip({QUrl::fromLocalFile(path).toString()})});
    DockStore clipStore(false, std::nullopt, environment());
    NotchFileThumbnailDecoder decoder;
    // make() is given no decoder, so the card can reach this one only through the store the view
    // stands over.
    clipStore.fileThumbnails = &decoder;

    auto view = make(NotchActivity::clipboard, true, &clipStore, clips.service.get());
    view->resize(432, 196);
    view->show();
    auto* tab = qobject_cast<NotchClipboardContent*>(view->tabView());
    ASSERT_NE(tab, nullptr);
    const QList<NotchClipboardCard*> cards = tab->findChildren<NotchClipboardCard*>();
    // Must stop the test on a mismatch: first() on an empty list is not allowed.
    ASSERT_EQ(cards.size(), 1);
    ASSERT_NE(cards.first()->fileThumbnail(), nullptr);
    auto* preview = cards.first()->fileThumbnail()->findChild<NotchFileThumbnailView*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->url(), QUrl::fromLocalFile(path));
    // The card still names the file to screen readers.
    EXPECT_EQ(cards.first()->fileThumbnail()->accessibleName(), QStringLiteral("photo.png"));
    // The preview's image arrives later than the widget. This runs the event loop until it is
    // there, for at most five seconds, and returns as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->image().has_value(); }, 5000));
    // Guards the dereferences below when the wait has run out.
    ASSERT_TRUE(preview->image().has_value());
    // 192 pixels on the longer side, the picture's own colour.
    EXPECT_EQ(preview->image()->size(), QSize(192, 96));
    // The point is the centre of the scaled picture, away from edges that scaling could blend.
    EXPECT_EQ(preview->image()->pixelColor(96, 48).red(), 200);
}

TEST_F(NotchContentViewFixture, APreviewStoresClipboardTabWelcomesAndTakesNoInput)
{
    auto preview = std::make_unique<DockStore>(true, std::nullopt, environment());
    // Opened live on purpose, so that the disabled, welcoming tab can only be due to the preview
    // store.
    auto view = make(NotchActivity::clipboard, true, preview.get());
    view->resize(432, 196);
    view->show();
    auto* tab = qobject_cast<NotchClipboardContent*>(view->tabView());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->preview());
    EXPECT_EQ(tab->body(), NotchClipboardContent::Body::welcome);
    EXPECT_FALSE(tab->isEnabled());
}

TEST(NotchCompactContent, RecordingTimeTexts)
{
    struct Case {
        std::optional<int> countdown;
        double elapsed;
        QString text;
    };
    // A countdown wins over the elapsed time: 3 with 100 seconds elapsed reads "3". Otherwise
    // whole minutes and seconds are shown, without hours: 3725 = 62 * 60 + 5. The text stops at
    // 5999:59, which is 359999 seconds, one short of 100 hours, so 1e9 reads the same. Negative
    // and not-a-number values read 0:00.
    const Case cases[] = {
        {3, 100, QStringLiteral("3")},
        {std::nullopt, 75, QStringLiteral("1:15")},
        {std::nullopt, 3725, QStringLiteral("62:05")},
        {std::nullopt, -5, QStringLiteral("0:00")},
        {std::nullopt, 359999, QStringLiteral("5999:59")},
        {std::nullopt, 1e9, QStringLiteral("5999:59")},
        {std::nullopt, 59.9, QStringLiteral("0:59")},
        {std::nullopt, std::nan(""), QStringLiteral("0:00")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchCompactContent::recordingTime(c.countdown, c.elapsed), c.text) << c.elapsed;
}

namespace {

class NotchCompactFixture : public ::testing::Test {
protected:
    // Replaces the whole item. The compact content learns of it through the service, so tests read
    // the content straight afterwards without telling it.
    void play(const QString& title, bool playing)
    {
        PlayingItem item;
        item.title = title;
        item.playing = playing;
        service.setItem(item);
    }

    NowPlayingService service;
    RecordingSession recording;
    int expands = 0;
    // Declared last because it is built from the service and the recording above it; it is also
    // destroyed first, while both still exist.
    NotchCompactContent content{&service, recording, 180, 0, false, [this] { ++expands; }};
};

} // namespace

TEST_F(NotchCompactFixture, PlaybackIsRetainedWhileTheOutlineNarrows)
{
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::empty);
    EXPECT_EQ(content.accessibleName(), QStringLiteral("Open companion"));
    play(QStringLiteral("Song"), true);
    // 1 is the fully widened outline and 0 the resting one. With a song playing, artwork and bars
    // take the two sides.
    content.setPlaybackProgress(1);
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::artwork);
    EXPECT_EQ(content.rightSide(), NotchCompactContent::Side::audioBars);
    EXPECT_EQ(content.accessibleName(), QStringLiteral("Expand companion, Song"));

    // Pausing alone does not clear the sides: the item is retained while the outline is wide, the
    // bars stand still, and the texts say that it is not playing.
    play(QStringLiteral("Song"), false); // paused while wide
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::artwork);
    EXPECT_TRUE(content.barsPaused());
    EXPECT_EQ(content.accessibleName(), QStringLiteral("Expand companion, Not playing, Song"));
    EXPECT_EQ(content.toolTip(), QStringLiteral("Not playing, Song"));

    // Part of the way back the artwork must still be there, or it would vanish while the outline
    // is closing. Only at 0 is the retained item let go.
    content.setPlaybackProgress(0.4);
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::artwork);
    content.setPlaybackProgress(0);
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::empty);
    EXPECT_FALSE(content.retainedPlayback().has_value());
}

TEST_F(NotchCompactFixture, BlankTitlesAndNonFiniteProgressShowNothing)
{
    content.setPlaybackProgress(1);
    // A title of nothing but white space counts as no playback, even though the item says it is
    // playing.
    play(QStringLiteral("  \n"), true);
    EXPECT_FALSE(content.showsPlayback());
    EXPECT_FALSE(content.currentPlayback().has_value());
    play(QStringLiteral("Song"), true);
    EXPECT_TRUE(content.visiblePlayback().has_value());
    // Infinity is not taken as "fully open": a progress that is not finite hides the playback and
    // drops the retained item too.
    content.setPlaybackProgress(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(content.visiblePlayback().has_value());
    EXPECT_FALSE(content.retainedPlayback().has_value());
}

TEST_F(NotchCompactFixture, BarsStandStillWhenAskedTo)
{
    play(QStringLiteral("Song"), true);
    content.setPlaybackProgress(1);
    EXPECT_FALSE(content.barsPaused());
    // Each of the three switches is turned on with the others off, so each must stop the bars by
    // itself. The song plays on throughout, which shows that the stillness does not come from a
    // pause.
    content.setQuietActivity(true);
    EXPECT_TRUE(content.barsPaused());
    content.setQuietActivity(false);
    content.setReduceMotion(true);
    EXPECT_TRUE(content.barsPaused());
    content.setReduceMotion(false);
    content.setConstrainedPower(true);
    EXPECT_TRUE(content.barsPaused());
}

TEST_F(NotchCompactFixture, RecordingReplacesBothSides)
{
    play(QStringLiteral("Song"), true);
    content.setPlaybackProgress(1);
    // Set before the phase changes, so the text for the accessible name and the tooltip is there
    // once recording starts.
    content.setRecordingDetails({QStringLiteral("Recording · overlays included"), std::nullopt, 12});
    // Sets the phase directly, so no real capture is needed. Recording takes over both sides
    // although the song is still playing.
    recording.setStateForTesting(RecordingPhase::recording);
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::recordingDot);
    EXPECT_EQ(content.rightSide(), NotchCompactContent::Side::recordingTime);
    EXPECT_EQ(content.accessibleName(), QStringLiteral("Expand companion, Recording · overlays included"));
    EXPECT_EQ(content.toolTip(), QStringLiteral("Recording · overlays included"));
    // Once recording is over the artwork returns without a new item being set, so the playback was
    // covered and not lost.
    recording.setStateForTesting(RecordingPhase::ready);
    EXPECT_EQ(content.leftSide(), NotchCompactContent::Side::artwork);
}

TEST_F(NotchCompactFixture, ClicksInsideTheRestingOutlineExpand)
{
    content.resize(180, 28);
    content.show();
    QTest::mouseClick(&content, Qt::LeftButton, Qt::NoModifier, QPoint(90, 10));
    EXPECT_EQ(expands, 1);
    // The lower left corner lies inside the 180 by 28 widget but outside its drawn outline. The
    // click sent there next must leave the count at 1.
    EXPECT_FALSE(content.acceptsPoint(QPointF(0.5, 27.5)));
    QTest::mouseClick(&content, Qt::LeftButton, Qt::NoModifier, QPoint(0, 27));
    EXPECT_EQ(expands, 1);
}

TEST_F(NotchContentViewFixture, TheMusicActivityShowsTheMusicTab)
{
    auto view = make(NotchActivity::music, true);
    view->resize(432, 196);
    view->show();
    auto* music = qobject_cast<NotchMusicContent*>(view->tabView());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->service(), &nowPlaying);
    EXPECT_FALSE(music->isPreview());
    EXPECT_TRUE(music->environment().widgetLive);
    EXPECT_EQ(music->geometry(), QRect(24, 12, 432 - 48, 196 - 32));
    // Checked here with a store that is not a preview.
    ASSERT_NE(music->detachButton(), nullptr);
    // The same tab widget is read before and after, so the change of liveness has to reach a tab
    // that is already showing.
    view->setLive(false);
    EXPECT_FALSE(music->environment().widgetLive);
    EXPECT_FALSE(music->isActive());
}

TEST_F(NotchContentViewFixture, DetachPostsOnlyWhileLiveAndNotAPreviewStore)
{
    struct Case {
        const char* name;
        bool previewStore;
        bool live;
        bool posts;
    };
    // Both conditions must hold: a live view over a normal store posts, and taking away either one
    // keeps it silent.
    const Case cases[] = {
        {"live", false, true, true},
        {"not live", false, false, false},
        {"preview store", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made in each pass, even where the row does not use it, and declared before the view so
        // that it outlives it.
        auto preview = std::make_unique<DockStore>(true, std::nullopt, environment());
        DockStore* shown = c.previewStore ? preview.get() : store.get();
        auto view = make(NotchActivity::music, c.live, shown);
        QList<QVariant> objects;
        // The lambda writes to a list local to this pass. The connection has no receiver object
        // that would end it, so it is cut by hand below, before the list goes out of scope.
        auto connection = QObject::connect(&notifications, &AppNotifications::posted,
                                           [&](const QString& name, const QVariant& object) {
                                               if (name == NotificationName::detachMusic)
                                                   objects << object;
                                           });
        view->detachMusic();
        QObject::disconnect(connection);
        // Fatal on a mismatch, so front() is not called on an empty list.
        ASSERT_EQ(objects.size(), c.posts ? 1 : 0);
        if (c.posts) {
            // The notification carries the store the view stands over, not the view or its tab.
            EXPECT_EQ(objects.front().value<QObject*>(), shown);
        }
    }
}

TEST_F(NotchContentViewFixture, TheCollectionStripsButtonsFollowTheStoresIncreaseContrast)
{
    // The cast is not checked at run time; it relies on the fixture's store being made with an
    // in-memory appearance.
    auto& appearance = static_cast<MemorySystemAppearance&>(store->appearance());
    // Gives the files tab something to show; the clipboard pass does not need it.
    store->setShelf({QUrl::fromLocalFile(QStringLiteral("/srv/shelf/a.png"))});
    for (NotchActivity activity : {NotchActivity::files, NotchActivity::clipboard}) {
        SCOPED_TRACE(NotchNavigation::displayTitle(activity).toStdString());
        // The pass before leaves increased contrast on, so each one starts again from the default
        // settings.
        appearance.set(AppearanceSettings{});
        NotchContentView view(*store, *recorder, clipboard, *preferences, activity, [](NotchActivity) {}, nullptr, true,
                              teleprompter.get(), nullptr, withSessionServices(*store));
        view.resize(432, 196);
        view.show();
        NotchCollectionStrip* strip = view.tabView()->findChild<NotchCollectionStrip*>();
        ASSERT_NE(strip, nullptr);
        // With no buttons the loops below would check nothing and still pass.
        ASSERT_FALSE(strip->buttons().isEmpty());
        // Reads the buttons anew at each call, so the same lambda serves before and after the
        // change.
        const auto borders = [strip] {
            QList<std::optional<double>> found;
            for (QAbstractButton* button : strip->buttons())
                found.append(static_cast<NotchStripButton*>(button)->currentBorderOpacity());
            return found;
        };
        // No value means that no border is drawn, which is different from a border of opacity
        // zero.
        for (const std::optional<double>& border : borders())
            EXPECT_EQ(border, std::nullopt);
        // Turned on while the tab shows: the framed look at once.
        AppearanceSettings contrast;
        contrast.increaseContrast = true;
        // The view is neither rebuilt nor told, so the buttons must follow the store's appearance
        // by themselves, each ending with a border opacity of 0.5.
        appearance.set(contrast);
        for (const std::optional<double>& border : borders())
            EXPECT_EQ(border, std::optional<double>(0.5));
    }
    // The last pass leaves increased contrast on; the store goes into tear-down with the default
    // settings again.
    appearance.set(AppearanceSettings{});
}
