// The music settings page: its sections and texts, each control writing its
// key (the page's user defaults or the store's), the controls following
// changes made elsewhere, the reconnect, the pointers to Permissions and the
// notch, and the page reached through the settings navigation.
#include "widgets/AreaWidgetServices.h"
#include "settings/SettingsTestSupport.h"
#include "support/TestEnvironment.h"
#include "dock/model/ProfileTestSupport.h"

#include "agents/views/TokenUsageConnection.h"
#include "music/NowPlayingService.h"
#include "platform/PermissionFocusSession.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/AgentUsageVisibilityView.h"
#include "settings/EditorView.h"
#include "settings/EditorViewTestSupport.h"
#include "dock/view/MusicSettings.h"
#include "dock/visibility/BehaviorSettings.h"
#include "dock/visibility/SystemDockManager.h"
#include "settings/PermissionsSettings.h"
#include "widgets/ConnectionSettings.h"
#include "widgets/SettingsPageRegistry.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsPageContent.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Returns a new list and leaves the argument as it was, so the caller has to assign the result
// back. All widgets of the kind are dropped, not only the first: one left behind would be enough
// to enable the Music Mode switch and defeat the test that uses this.
QList<DockWidget> musicTestWidgetsWithout(const QList<DockWidget>& widgets, WidgetKind kind)
{
    QList<DockWidget> kept;
    for (const DockWidget& widget : widgets) {
        if (widget.kind != kind)
            kept.append(widget);
    }
    return kept;
}

// Gives the titles in the order a reader sees them, from top to bottom. The order comes from the
// sections' y positions, so the page must have been laid out before this is called; sections that
// still share one position would sort arbitrarily.
QStringList musicSectionTitles(const MusicSettings& page)
{
    QList<SettingsSection*> sections = page.widget()->findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly);
    std::sort(sections.begin(), sections.end(),
              [](const SettingsSection* a, const SettingsSection* b) { return a->y() < b->y(); });
    QStringList titles;
    for (const SettingsSection* section : sections)
        titles.append(section->title());
    return titles;
}

} // namespace

TEST(MusicSettings, ShowsItsFourSectionsWithTheirTexts)
{
    // The page is declared last and so destroyed first, while the store, services and defaults it
    // was given still exist.
    StoreHarness harness;
    DockStore& store = harness.make();
    DockAgentServices agents(store);
    NowPlayingService nowPlaying;
    MemoryUserDefaults defaults;
    MusicSettings page(store, &nowPlaying, &defaults, nullptr, withAgentServices(agents));
    page.resize(560, 760);
    page.show();
    // Sections get their places only once the layout has run, some time after show(). Waiting
    // until the last section lies below the first makes the positions fit for musicSectionTitles
    // and for the comparisons of y further down.
    ASSERT_TRUE(waitUntil([&] { return page.browserSection()->y() > page.playbackSection()->y(); }));

    EXPECT_EQ(musicSectionTitles(page),
              (QStringList{"Playback", "Album colours", "Music Mode & lyrics", "Browser playback"}));
    const QStringList texts = shownTexts(&page);
    for (const char* text : {
             "Reconnect player",
             "Music apps and supported music sites only. General browser videos and social feeds are ignored.",
             "Use album colours across the dock", "Colour intensity", "22%",
             "Colour spreads when playback begins and retracts on pause. Widget surfaces stay readable; artwork "
             "changes recolour the dock in place.",
             "Music Mode", "Agent activity at the right edge",
             "Shows working and waiting agents. Open Agents for usage graphs. Hidden on very narrow docks to keep "
             "lyrics readable.",
             "Moves the player left and displays one horizontal lyric track. Pausing retracts the dock while keeping "
             "Music Mode selected, so it returns when playback resumes. Turn it off here or use the close button to "
             "leave Music Mode.",
             "Lyrics start loading when music plays, before you open Music Mode. Timed lyrics take priority and are "
             "cached for repeat plays. Click a timed line to seek, or import your own LRC file.",
             "Manage optional browser music in Permissions.", "Open Permissions",
         })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(page.statusLabel()->text(), nowPlaying.status());

    // Inside the music-mode section, in order: the two switches, the note,
    // the usage pane and the two lyric notes.
    EXPECT_LT(page.musicModeSwitch()->y(), page.tokenUsageSwitch()->y());
    EXPECT_LT(page.tokenUsageSwitch()->y(), page.tokenUsagePane()->y());
    EXPECT_EQ(page.tokenUsagePane()->service(), agents.tokenUsage());
    EXPECT_EQ(page.tokenUsagePane()->activity(), agents.agentActivity());
    EXPECT_FALSE(page.tokenUsagePane()->isPreview());
    EXPECT_EQ(page.usageVisibility()->size(), QSize(0, 0));
    EXPECT_EQ(page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Legible: drawn with text and controls, saved when asked for.
    page.resize(560, page.widget()->sizeHint().height());
    const QImage image = page.grab().toImage();
    saveSnapshot(image, QStringLiteral("settings-music.png"));
    EXPECT_GT(distinctColours(image), 20);
}

TEST(MusicSettings, EachControlWritesItsKey)
{
    // One action on a fresh page, the key it must write and the value expected there.
    // storeDefaults picks which of the two sets of defaults has to receive the key; the other must
    // stay without it.
    struct Case {
        const char* name;
        std::function<void(MusicSettings&)> act;
        const char* key;
        QVariant value;
        bool storeDefaults; // the store writes it, not the page
    };
    // Slider positions are hundredths of the stored intensity: 45 is stored as 0.45, and a single
    // step up from the initial 22 gives 23, stored as 0.23. Position 0 is stored as 0.0 and does
    // not remove the key, which would bring back 0.22.
    const std::vector<Case> cases{
        {"album colours off", [](MusicSettings& page) { page.ambientSwitch()->click(); }, "albumAmbientEnabled",
         false, false},
        {"album colours off and on again",
         [](MusicSettings& page) {
             // Clicking twice ends where the page began, yet the key must now exist and hold true.
             // Since an absent key also reads as on, the switch alone could not tell these two
             // states apart.
             page.ambientSwitch()->click();
             page.ambientSwitch()->click();
         },
         "albumAmbientEnabled", true, false},
        {"intensity at its top", [](MusicSettings& page) { page.strengthSlider()->setValue(45); },
         "albumAmbientStrength", 0.45, false},
        {"intensity a step up", [](MusicSettings& page) { page.strengthSlider()->triggerAction(QSlider::SliderSingleStepAdd); },
         "albumAmbientStrength", 0.23, false},
        {"intensity to nothing", [](MusicSettings& page) { page.strengthSlider()->setValue(0); },
         "albumAmbientStrength", 0.0, false},
        {"agent activity on", [](MusicSettings& page) { page.tokenUsageSwitch()->click(); }, "musicModeTokenUsage", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness harness;
        DockStore& store = harness.make();
        NowPlayingService nowPlaying;
        MemoryUserDefaults defaults;
        MusicSettings page(store, &nowPlaying, &defaults);
        // Nothing is written by merely showing the page.
        EXPECT_FALSE(defaults.contains(QString::fromUtf8(c.key)));
        EXPECT_FALSE(harness.defaults.contains(QString::fromUtf8(c.key)));
        c.act(page);
        const MemoryUserDefaults& written = c.storeDefaults ? harness.defaults : defaults;
        const MemoryUserDefaults& untouched = c.storeDefaults ? defaults : harness.defaults;
        // Has to be an ASSERT: the double read below is dereferenced, which needs the key to be
        // there. A failure leaves the whole test, including the cases still to come.
        ASSERT_TRUE(written.contains(QString::fromUtf8(c.key)));
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(*written.doubleValue(QString::fromUtf8(c.key)), c.value.toDouble());
        else
            EXPECT_EQ(written.boolValue(QString::fromUtf8(c.key)), c.value.toBool());
        EXPECT_FALSE(untouched.contains(QString::fromUtf8(c.key)));
    }

    // The agent activity reaches the store's published value as well.
    StoreHarness harness;
    DockStore& store = harness.make();
    NowPlayingService nowPlaying;
    MemoryUserDefaults defaults;
    MusicSettings page(store, &nowPlaying, &defaults);
    page.tokenUsageSwitch()->click();
    EXPECT_TRUE(store.musicModeTokenUsage());
    page.tokenUsageSwitch()->click();
    EXPECT_FALSE(store.musicModeTokenUsage());
    EXPECT_EQ(harness.defaults.boolValue(QStringLiteral("musicModeTokenUsage")), false);
}

TEST(MusicSettings, PercentageIsTheWholePartOfTheIntensity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity and 1e300 are only required to give a text ending in a percent sign; no digits are
    // fixed for them. Converting such values, or NaN, straight to an integer type is undefined in
    // C++, so percentText must deal with them first.
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double strength;
        const char* text;
    };
    // The fraction is cut off, not rounded: 0.226 gives 22% and 0.009 gives 0%. Yet 0.29 * 100 is
    // 28.999999999999996 in double arithmetic, and 0.57 * 100 also falls just short of 57, so a
    // bare truncation would show 28% and 56%. Nothing is clamped at zero, as -0.5 gives -50%.
    const Case cases[] = {
        {0.45, "45%"}, {0.22, "22%"}, {0.29, "29%"}, {0.57, "57%"}, {0.226, "22%"}, {0.009, "0%"},
        {0, "0%"},     {-0.5, "-50%"}, {nan, "0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSettings::percentText(c.strength), QString::fromUtf8(c.text)) << c.strength;
    // Every slider step reads as its own percentage.
    for (int step = 0; step <= 45; ++step)
        EXPECT_EQ(MusicSettings::percentText(step / 100.0), QString::number(step) + QLatin1Char('%')) << step;
    // Values beyond any percentage still give a text.
    for (double huge : {1e300, infinity, -infinity})
        EXPECT_TRUE(MusicSettings::percentText(huge).endsWith(QLatin1Char('%'))) << huge;
}

TEST(MusicSettings, AlbumColoursFollowTheStoredValues)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NowPlayingService nowPlaying;
    MemoryUserDefaults defaults;
    MusicSettings page(store, &nowPlaying, &defaults);
    // Absent keys read as on and 0.22.
    EXPECT_TRUE(page.ambientSwitch()->isChecked());
    EXPECT_EQ(page.strengthSlider()->value(), 22);
    EXPECT_EQ(page.percentLabel()->text(), "22%");
    EXPECT_TRUE(page.strengthRow()->isEnabled());

    // Turned off here: the row is disabled and the intensity stays stored.
    defaults.setValue(MusicSettings::strengthKey, 0.31);
    // The test writes to the defaults directly, so the page has to listen for changes there. 0.31
    // differs from the fallback 0.22, which lets the check after the click tell a kept value from
    // a default.
    EXPECT_EQ(page.percentLabel()->text(), "31%");
    page.ambientSwitch()->click();
    EXPECT_FALSE(page.strengthRow()->isEnabled());
    EXPECT_FALSE(page.strengthSlider()->isEnabled());
    EXPECT_DOUBLE_EQ(*defaults.doubleValue(MusicSettings::strengthKey), 0.31);

    // The widgets' context menu turns them on again: the page follows.
    defaults.setValue(MusicSettings::ambientKey, true);
    EXPECT_TRUE(page.ambientSwitch()->isChecked());
    EXPECT_TRUE(page.strengthRow()->isEnabled());

    // Values the slider cannot show are shown but never written back.
    struct Stored {
        QVariant value;
        int slider;
        const char* percent;
    };
    // The slider is held within 0 to 45 while the label tells the stored value: 0.8 puts the
    // slider at 45 and the label at 80%. NaN sends the slider to the fallback 22 but the label to
    // 0%, and a number stored as text is read as that number.
    const Stored stored[] = {
        {0.8, 45, "80%"},
        {-0.1, 0, "-10%"},
        {std::numeric_limits<double>::quiet_NaN(), 22, "0%"},
        {QStringLiteral("0.3"), 30, "30%"},
    };
    for (const Stored& s : stored) {
        defaults.setValue(MusicSettings::strengthKey, s.value);
        EXPECT_EQ(page.strengthSlider()->value(), s.slider) << s.percent;
        EXPECT_EQ(page.percentLabel()->text(), QString::fromUtf8(s.percent));
        // Moving a slider from code emits valueChanged just as a drag does, so a page that wrote
        // on that signal without a guard would replace 0.8 by 0.45 here. The values are compared
        // as strings because NaN is not equal to itself.
        EXPECT_EQ(defaults.value(MusicSettings::strengthKey).toString(), s.value.toString()) << s.percent;
    }
}

TEST(MusicSettings, MusicModeNeedsANowPlayingWidget)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NowPlayingService nowPlaying;
    DockConfiguration configuration = store.configuration();
    // The widget is taken out before the page is built, so the first checks cover the state the
    // page starts in and not a change it reacted to.
    configuration.widgets = musicTestWidgetsWithout(configuration.widgets, WidgetKind::music);
    store.setConfiguration(configuration);
    MemoryUserDefaults defaults;
    MusicSettings page(store, &nowPlaying, &defaults);

    EXPECT_TRUE(page.musicModeSwitch()->isVisibleTo(&page));
    EXPECT_FALSE(page.musicModeSwitch()->isEnabled());
    page.musicModeSwitch()->click();
    EXPECT_FALSE(store.musicMode());

    // Adding a Now playing widget enables it at once.
    store.addWidget(WidgetKind::music);
    EXPECT_TRUE(page.musicModeSwitch()->isEnabled());
    page.musicModeSwitch()->click();
    EXPECT_TRUE(store.musicMode());
    EXPECT_FALSE(harness.defaults.contains(QStringLiteral("musicMode"))) << "music mode is not stored";

    // The dock's own close button leaves music mode: the switch follows.
    store.setMusicMode(false);
    EXPECT_FALSE(page.musicModeSwitch()->isChecked());
    store.setMusicModeTokenUsage(true);
    EXPECT_TRUE(page.tokenUsageSwitch()->isChecked());
}

TEST(MusicSettings, ReconnectRestartsTheServiceExceptInAPreview)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "live");
        StoreHarness harness;
        DockStore& store = harness.make(preview);
        MemoryUserDefaults defaults;
        // A service whose stream launches are counted (none succeeds).
        int launches = 0;
        // The first callback names the helper, the second is asked to launch it. Returning no run
        // lets the test count launches without starting a process. The counter is captured by
        // reference and declared before the service, so that it outlives it.
        NowPlayingService service([] { return QStringLiteral("media-helper"); },
                                  [&launches](const QString&, const QStringList&) {
                                      ++launches;
                                      return std::unique_ptr<NowPlayingStreamRun>();
                                  });
        // Gives the reconnect something to lose: with no item set, the check that it is cleared
        // would hold even if the button did nothing.
        PlayingItem item;
        item.title = QStringLiteral("Song");
        item.playing = true;
        service.setItem(item);
        MusicSettings page(store, &service, &defaults);
        EXPECT_EQ(page.reconnectButton()->isEnabled(), !preview);
        page.reconnectButton()->click();
        EXPECT_EQ(service.stopCount(), preview ? 0 : 1);
        EXPECT_EQ(launches, preview ? 0 : 1) << "a new stream run is asked for at once";
        EXPECT_EQ(service.item().has_value(), preview) << "a reconnect clears the item at once";
        // Running is true although the launch gave no stream: it tells that the service has been
        // started, not that a stream is alive.
        EXPECT_EQ(service.isRunning(), !preview);
    }
}

TEST(MusicSettings, StatusLineFollowsTheService)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NowPlayingService nowPlaying;
    MemoryUserDefaults defaults;
    MusicSettings page(store, &nowPlaying, &defaults);
    for (const QString& status : {NowPlayingService::connectedText(), NowPlayingService::reconnectingText(),
                                  NowPlayingService::helperUnavailableText()}) {
        nowPlaying.setStatus(status);
        EXPECT_EQ(page.statusLabel()->text(), status);
    }
}

TEST(MusicSettings, OpenPermissionsAndOpenInNotchCallTheStoreWhenTheyCan)
{
    // Open Permissions: the permissions page when the store can show one.
    for (bool installed : {true, false}) {
        StoreHarness harness;
        DockStore& store = harness.make();
        NowPlayingService nowPlaying;
        QList<SettingsPage> shown;
        if (installed)
            store.showSettings = [&shown](SettingsPage page) { shown.append(page); };
        MemoryUserDefaults defaults;
        MusicSettings page(store, &nowPlaying, &defaults);
        page.openPermissionsButton()->click();
        EXPECT_EQ(shown, installed ? QList<SettingsPage>{SettingsPage::permissions} : QList<SettingsPage>{});
    }

    // The notch may open only when a handler is set and no permission request holds the focus; the
    // rows after the first break one condition at a time.
    struct Case {
        const char* label;
        bool handler;
        bool focusSession;
        bool called;
    };
    const std::vector<Case> cases{
        {"available", true, false, true},
        {"permission request in front", true, true, false},
        {"no notch", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StoreHarness harness;
        DockStore& store = harness.make();
        NowPlayingService nowPlaying;
        QList<std::pair<NotchActivity, bool>> calls;
        if (c.handler) {
            // Records the arguments: the pane has to ask for the usage activity and leave the
            // music where it is, so transferMusic must arrive as false.
            store.companionOpenHandler = [&calls](NotchActivity activity, bool transferMusic) {
                calls.append({activity, transferMusic});
                return true;
            };
        }
        DockAgentServices agents(store);
        MemoryUserDefaults defaults;
        MusicSettings page(store, &nowPlaying, &defaults, nullptr, withAgentServices(agents));
        // Optional so that the session exists only in the case that needs it and lives until the
        // end of the round, past the click. It starts after the page was built, so the page cannot
        // settle at construction whether the notch may open.
        std::optional<PermissionFocusSession> session;
        if (c.focusSession)
            session.emplace(store.permissionHandoff(), harness.notifications);
        ASSERT_NE(page.tokenUsagePane()->openInNotchButton(), nullptr);
        page.tokenUsagePane()->openInNotchButton()->click();
        if (c.called)
            EXPECT_EQ(calls, (QList<std::pair<NotchActivity, bool>>{{NotchActivity::usage, false}}));
        else
            EXPECT_TRUE(calls.isEmpty());
    }
}

TEST(MusicSettings, HoldsUsageVisibilityOnlyWhileOnScreen)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NowPlayingService nowPlaying;
    // The window's exposure arrives as a window-system event, and the probe
    // tells the store one event-loop turn after it changes.
    const auto settle = [] {
        // The order matters. Handling window events first lets the page's exposure change, which
        // posts the queued notice; the second call then delivers such posted calls for all
        // receivers.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    MemoryUserDefaults defaults;
    QStackedWidget window;
    auto* other = new QWidget;
    DockAgentServices agents(store);
    // On the heap, as the stack takes ownership when the page is added. The test deletes it by
    // hand further down, and a deleted widget removes itself from its parent, so it is not
    // destroyed twice.
    auto* page = new MusicSettings(store, &nowPlaying, &defaults, nullptr, withAgentServices(agents));
    window.addWidget(other);
    window.addWidget(page);
    window.show();
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    window.setCurrentWidget(page);
    settle();
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{page->usageVisibility()->holder()});
    window.setCurrentWidget(other);
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    window.setCurrentWidget(page);
    // The page goes away right after becoming current, before events are settled. Neither the
    // destruction nor a late notice may leave its id behind in the store.
    delete page;
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
}

TEST(MusicSettings, ReachedThroughTheSettingsNavigation)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    NowPlayingService nowPlaying;
    const WidgetServices services{nullptr, &nowPlaying};

    // The page switch builds it over the service handed in and the given defaults.
    SystemDockManager systemDock;
    SettingsPageRegistry pages;
    // Pages are looked up in the registry, so Music and Permissions must both be registered before
    // the content and the window below ask for them.
    BehaviorSettings::registerPage(pages, systemDock);
    ConnectionSettings::registerPage(pages);
    MusicSettings::registerPage(pages);
    PermissionsSettings::registerPage(pages);
    SettingsPageContent content(store, SettingsPage::music, std::nullopt, false, pages, &defaults, nullptr,
                                withSessionServices(store, services));
    auto* direct = qobject_cast<MusicSettings*>(content.pageView());
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->store(), &store);
    EXPECT_EQ(direct->service(), &nowPlaying);
    // Also sets up the second half: the editor window built later over the same defaults must
    // start with album colours off.
    direct->ambientSwitch()->click();
    EXPECT_EQ(defaults.boolValue(MusicSettings::ambientKey), false);

    // The sidebar lists "Music" and choosing it shows the page.
    SettingsNavigation navigation;
    EditorView view(store, navigation, true, defaults, pages, nullptr, withSessionServices(store, services));
    view.resize(1040, 760);
    view.show();
    settleSettingsWindow();
    ASSERT_TRUE(clickSidebarRow(view, QStringLiteral("Music")));
    EXPECT_EQ(navigation.selection().page, SettingsPage::music);
    ASSERT_NE(view.content(), nullptr);
    auto* shown = qobject_cast<MusicSettings*>(view.content()->pageView());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // It reads the same defaults: album colours were turned off above.
    EXPECT_FALSE(shown->ambientSwitch()->isChecked());

    // "Open Permissions" switches the window to the Permissions page.
    store.showSettings = [&navigation](SettingsPage page) { navigation.select(page, SettingsSurface::dock); };
    // The click runs through the store's callback to the navigation, and the window follows the
    // navigation. Both ends are checked, as the selection could change without the window
    // switching its content.
    shown->openPermissionsButton()->click();
    settleSettingsWindow();
    EXPECT_EQ(navigation.selection().page, SettingsPage::permissions);
    EXPECT_EQ(view.content()->page(), SettingsPage::permissions);
}
