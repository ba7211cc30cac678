// The details panel of a widget: the items of each kind, what their buttons
// do, the file shelf, the progress stepper, the edit target and the panel's
// dark look.
#include "widgets/WidgetDetails.h"

#include "agents/views/TokenUsageConnection.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/DockSurfacePreferences.h"
#include "music/NowPlayingService.h"
#include "widgets/AreaWidgetServices.h"
#include "support/RecordingDeskTools.h"
#include "tools/views/FileShelfWindowController.h"
#include "widgets/DeskToolLaunchWidget.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/views/FocusDetails.h"
#include "widgets/live/WeatherService.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/personal/ProductivityService.h"
#include "widgets/utility/DownloadsService.h"
#include "support/UtilityServicesSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Role = WidgetDetailsItem::Role;
using Font = WidgetDetailsItem::Font;

// What a reader sees of an item: its role and text.
struct Shown {
    // Fonts, colours, the enabled flag and actions are left out, so tests that care about those
    // read the items directly.
    Role role;
    QString text;
    // Compares member by member, which lets whole vectors of items go into one EXPECT_EQ.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Shown. The role prints as its number.
void PrintTo(const Shown& item, std::ostream* out)
{
    *out << "{" << static_cast<int>(item.role) << ", \"" << item.text.toStdString() << "\"}";
}

// Keeps the order of the content, so comparing the result also checks the order of the items.
std::vector<Shown> shown(const WidgetDetailsContent& content)
{
    std::vector<Shown> result;
    for (const WidgetDetailsItem& item : content)
        result.push_back({item.role, item.text});
    return result;
}

// The pointer leads into the content passed in, so that content has to outlive it. With a
// temporary, the item may be used only within the same expression.
const WidgetDetailsItem* findButton(const WidgetDetailsContent& content, const QString& title)
{
    for (const WidgetDetailsItem& item : content) {
        if (item.role == Role::button && item.text == title)
            return &item;
    }
    return nullptr;
}

// Searches at any depth, but for QPushButton only: the stepper's and the shelf's QToolButtons are
// not found here.
QPushButton* findPanelButton(QWidget* panel, const QString& title)
{
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Only labels directly under the panel count, so one nested in a child widget, such as the
// stepper's, is left out. The title comes first where a test compares the whole list.
QStringList labelTexts(QWidget* panel)
{
    QStringList result;
    for (QLabel* label : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        result.append(label->text());
    return result;
}

// One text for four kinds: battery, cpu, memory and storage.
const QString liveReadings = QStringLiteral(
    "Live computer readings. CPU samples every 3 seconds. Memory is the memory in use, all but what the system "
    "reports available, as a share of "
    "physical RAM. Storage shows GB used, excluding reclaimable space.");
// Shared by the five desk tool kinds, whose panels add a launch face below it.
const QString deskToolText = QStringLiteral(
    "Opens a dedicated window. Capture, recording and file processing require an explicit action in that window.");
const QString recordingText = QStringLiteral("Recordings save as M4A in Music/PierLane Recordings.");
const QString waterText = QStringLiteral(
    "A reminder to pause for water every 30 minutes. Click to start; stop reminders here whenever you like.");
const QString shelfFooter = QStringLiteral(
    "Shared by Dock and Notch across profiles. Drag out to use a file; removing a reference keeps its original.");

class WidgetDetailsTest : public DockStoreFixture {
protected:
    // What plays, handed to the details as the application hands it.
    std::unique_ptr<NowPlayingService> nowPlaying = std::make_unique<NowPlayingService>();
    // Where the details find the desk tools, handed to every panel; a test
    // puts its tools in.
    std::unique_ptr<DeskToolsAccess> deskTools = std::make_unique<DeskToolsAccess>();
    // Members are destroyed in reverse order, so the services declared below, which are built over
    // this store, go before it does.
    std::unique_ptr<DockStore> store;
    // The utility services over the store, which the panels are handed.
    std::unique_ptr<UtilityServicesOver> utility;
    std::unique_ptr<DockLiveServices> live;
    // The base class is constructed first, so privateRoot() can be used here. The X's are replaced
    // to give a unique folder, which is removed with the fixture.
    QTemporaryDir files{privateRoot() + QStringLiteral("/shelf-XXXXXX")};
    // URLs the store was asked to open, in order; SetUp installs a handler that records them, so
    // no outside program starts.
    QList<QUrl> opened;

    // The store comes first because both service sets are built over it. The URL handler reports
    // success for whatever it is given.
    void SetUp() override
    {
        store = makeStore();
        utility = std::make_unique<UtilityServicesOver>(*store);
        live = std::make_unique<DockLiveServices>(*store);
        store->openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }

    // Without a second argument the context is for the fixture's store. With another store, such
    // as a preview, only the store is exchanged: the live services remain the fixture's, and the
    // utility services are left out because they are built over the fixture's store.
    WidgetDetailsContext context(WidgetKind kind, DockStore* on = nullptr) const
    {
        WidgetDetailsContext result;
        result.store = on ? on : store.get();
        result.widget = DockWidget::create(kind);
        result.services = withLiveServices(*live);
        result.services.nowPlaying = nowPlaying.get();
        result.services.deskTools = deskTools.get();
        // The set filled so far goes in as the argument and the result replaces it, so this step
        // comes after the other fields.
        if (!on)
            result.services = utility->services(result.services);
        return result;
    }

    // Reads the items without building widgets, for tests that need only data or an action.
    WidgetDetailsContent content(WidgetKind kind) const { return WidgetDetails::content(context(kind)); }

    // makePanel returns a raw pointer; the owner made here deletes the panel and its child widgets
    // when a test lets go of it.
    std::unique_ptr<QWidget> panel(const WidgetDetailsContext& details) const
    {
        return std::unique_ptr<QWidget>(WidgetDetails::makePanel(details));
    }

    // Makes a real file in the temporary folder. The file is closed by its destructor, so its
    // bytes are written before the URL is used.
    QUrl makeFile(const QString& name) const
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in
        // a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The shelf test reads these bytes back to show that removing a reference leaves the file
        // untouched.
        file.write("kept");
        return QUrl::fromLocalFile(path);
    }
};

} // namespace

TEST_F(WidgetDetailsTest, AppsRevenueAndVisitorsShowOnlyTheirTitle)
{
    // Both levels are checked: the content is empty, and the panel built from it holds one label
    // and no buttons of any class.
    for (WidgetKind kind : {WidgetKind::apps, WidgetKind::revenue, WidgetKind::visitors}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        EXPECT_TRUE(content(kind).empty());
        const auto shownPanel = panel(context(kind));
        EXPECT_EQ(labelTexts(shownPanel.get()), QStringList{title(kind)});
        EXPECT_TRUE(shownPanel->findChildren<QAbstractButton*>().isEmpty());
    }
    // A kind with content shows more than its title.
    const auto weather = panel(context(WidgetKind::weather));
    // The two labels are the title and the description; the weather button is no QLabel and does
    // not count.
    EXPECT_EQ(labelTexts(weather.get()).size(), 2);
    EXPECT_EQ(weather->findChild<QLabel*>(QStringLiteral("widget-details-title"))->text(), title(WidgetKind::weather));
}

// Pins the wording and order of the kinds whose items do not depend on a service's status. The
// store is left as SetUp made it, so "2 of 5 complete" is the count a new test store starts with.
TEST_F(WidgetDetailsTest, FixedTextsOfEachKind)
{
    struct Case {
        WidgetKind kind;
        std::vector<Shown> expected;
    };
    const std::vector<Case> cases = {
        {WidgetKind::weather,
         {{Role::description,
           "Weather by Open-Meteo. Connecting uses the location set in Permissions and sends approximate coordinates to "
           "retrieve "
           "current conditions."},
          {Role::button, "Connect / refresh weather"}}},
        {WidgetKind::battery, {{Role::description, liveReadings}}},
        {WidgetKind::cpu, {{Role::description, liveReadings}}},
        {WidgetKind::memory, {{Role::description, liveReadings}}},
        {WidgetKind::storage, {{Role::description, liveReadings}}},
        {WidgetKind::controls,
         {{Role::description,
           "Wi-Fi toggles the current AirPort interface. Bluetooth and Focus open their system panes because the system "
           "does not expose a public one-click API for those radios. Display and Keyboard still open Settings."}}},
        {WidgetKind::search,
         {{Role::description,
           QStringLiteral("Search opens in your default browser, using its search provider where supported. You can "
                          "choose a provider in Connections \u2192 Web search.")}}},
        {WidgetKind::emoji, {{Role::description, "Click an emoji to copy it. + opens the system character palette."}}},
        {WidgetKind::fileSearch,
         {{Role::description, "Search file names in your home folder using the file manager and file search."}}},
        {WidgetKind::stopwatch,
         {{Role::description,
           "A local stopwatch with a dial that completes a turn each minute. Pause to keep your time; reset to start "
           "again."}}},
        {WidgetKind::habits, {{Role::description, "Click a dot to mark that day complete. Progress saves locally."}}},
        {WidgetKind::quickNote,
         {{Role::description,
           "A private scratchpad saved on this computer. Use Compose to edit; no account or network connection "
           "required."}}},
        {WidgetKind::downloads,
         {{Role::description,
           "Recent files from a folder you choose. Click a file to open it, or show it in its folder. Folder changes "
           "refresh automatically; files stay on your computer."},
          {Role::button, QStringLiteral("Choose Downloads folder\u2026")}}},
        {WidgetKind::activity, {{Role::note, "Manual daily progress"}, {Role::stepper, "2 of 5 complete"}}},
        {WidgetKind::focus, {{Role::view, ""}}},
        {WidgetKind::tokens, {{Role::view, ""}}},
    };
    // The trace names the kind, since a failure inside the loop would otherwise point at the same
    // line for every entry.
    for (const Case& entry : cases) {
        SCOPED_TRACE(rawValue(entry.kind).toStdString());
        EXPECT_EQ(shown(content(entry.kind)), entry.expected);
    }
    // Only the search text is drawn in the secondary colour; the progress
    // note is a caption.
    EXPECT_TRUE(content(WidgetKind::search).front().secondary);
    EXPECT_FALSE(content(WidgetKind::emoji).front().secondary);
    // The first of the two activity items is the note; the stepper follows it.
    EXPECT_EQ(content(WidgetKind::activity).front().font, Font::caption);
}

TEST_F(WidgetDetailsTest, StatusTextsAreShownUnchanged)
{
    // The blanks at both ends and the dash would expose any trimming or rewording on the way to
    // the panel.
    const QString odd = QStringLiteral("  Access denied \u2014 try again ");
    nowPlaying->setStatus(odd);
    // Each source gets its own ending, so an item that read the wrong service would show the wrong
    // word.
    utility->github()->setStatus(odd + QStringLiteral("github"));
    live->calendar()->setCalendarStatus(odd + QStringLiteral("calendar"));
    // Calendar and reminders share one service but have a status each, and each kind has to show
    // its own.
    live->calendar()->setReminderStatus(odd + QStringLiteral("reminders"));

    EXPECT_EQ(shown(content(WidgetKind::music)),
              (std::vector<Shown>{{Role::status, odd}, {Role::button, "Reconnect"}}));
    EXPECT_EQ(shown(content(WidgetKind::calendar)),
              (std::vector<Shown>{{Role::status, odd + "calendar"}, {Role::button, "Connect Calendar"}}));
    EXPECT_EQ(shown(content(WidgetKind::reminders)),
              (std::vector<Shown>{{Role::status, odd + "reminders"}, {Role::button, "Connect Apple Reminders"}}));
    EXPECT_EQ(shown(content(WidgetKind::github)),
              (std::vector<Shown>{{Role::status, odd + "github"}, {Role::button, QStringLiteral("Manage connection\u2026")}}));

    // The panel reads the value at the moment it is built.
    nowPlaying->setStatus(QStringLiteral("Playing"));
    // The content is asked for again here; items made before the change keep the text they were
    // given.
    EXPECT_EQ(content(WidgetKind::music).front().text, QStringLiteral("Playing"));
}

// Clicks real panel buttons and watches the counters of the services behind them, so the path from
// content through panel to service is covered.
TEST_F(WidgetDetailsTest, ButtonsCallTheirServices)
{
    struct Case {
        WidgetKind kind;
        QString button;
        // Called again for each comparison, so it gives the count at that moment rather than a
        // stored one.
        std::function<int()> calls;
    };
    DockLiveServices& s = *live;
    const std::vector<Case> cases = {
        {WidgetKind::weather, "Connect / refresh weather", [&] { return s.weather()->connectCount(); }},
        {WidgetKind::calendar, "Connect Calendar", [&] { return s.calendar()->connectCount(); }},
        {WidgetKind::reminders, "Connect Apple Reminders", [&] { return s.calendar()->connectRemindersCount(); }},
        {WidgetKind::water, "Stop reminders", [&] { return s.tools()->cancelWaterCount(); }},
        {WidgetKind::downloads, QStringLiteral("Choose Downloads folder\u2026"),
         [&] { return utility->downloads()->chooseFolderCount(); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.button.toStdString());
        // The services live for the whole test, so each entry compares with its own starting count
        // instead of zero.
        const int before = entry.calls();
        const auto shownPanel = panel(context(entry.kind));
        QPushButton* button = findPanelButton(shownPanel.get(), entry.button);
        // ASSERT stops here when the title is missing, before the pointer is used.
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(entry.calls(), before + 1);
        // No action closes the panel; a second click runs again.
        button->click();
        EXPECT_EQ(entry.calls(), before + 2);
    }
    // The calendar buttons do not cross over.
    EXPECT_EQ(s.calendar()->connectCount(), 2);
    // Two clicks for each button give two. A calendar button that also connected reminders would
    // leave 4 here, which the loop would miss because it watches one counter per entry.
    EXPECT_EQ(s.calendar()->connectRemindersCount(), 2);
}

// Reconnect is a stop followed by a start. The test sets an item, a running state and a status
// beforehand, so that each of them has something to lose.
TEST_F(WidgetDetailsTest, ReconnectStopsWithoutKeepingTheItemThenStarts)
{
    NowPlayingService& playing = *nowPlaying;
    PlayingItem item;
    item.title = QStringLiteral("Song");
    // Without an item set first, its absence at the end would prove nothing.
    playing.setItem(item);
    playing.start();
    // Differs from the helper text, so finding that text afterwards shows that the status was
    // written anew.
    playing.setStatus(QStringLiteral("Connected to music"));
    // Stops are counted from here, so any made during the setup do not matter.
    const int stops = playing.stopCount();
    findButton(content(WidgetKind::music), QStringLiteral("Reconnect"))->action();
    EXPECT_EQ(playing.stopCount(), stops + 1);
    // Started again: the test's service has no media helper, which the new start
    // says, where the stop alone would leave the service stopped.
    EXPECT_TRUE(playing.isRunning());
    EXPECT_EQ(playing.status(), NowPlayingService::helperUnavailableText());
    // The item is gone although the service runs again, so the stop did not keep it.
    EXPECT_FALSE(playing.item().has_value());
}

TEST_F(WidgetDetailsTest, ManageConnectionCallsTheHandlerOnlyWhenSet)
{
    const WidgetDetailsItem* manage = nullptr;
    // Held in a named variable because manage points into it and is used until the end of the
    // test.
    const WidgetDetailsContent withoutHandler = content(WidgetKind::github);
    manage = findButton(withoutHandler, QStringLiteral("Manage connection\u2026"));
    ASSERT_NE(manage, nullptr);
    // The button stays enabled even while no handler is set; the action itself copes with that.
    EXPECT_TRUE(manage->enabled);
    manage->action(); // nothing to call, nothing fails

    int shownConnections = 0;
    // Installed after the content was built. The same item is used below, so a handler copied at
    // build time would be missed.
    store->showConnections = [&] { ++shownConnections; };
    manage->action(); // the handler is read at the click
    EXPECT_EQ(shownConnections, 1);
}

// The status is optional, and having none differs from having an empty one. Without a value the
// kind's description shows; an empty string is a value and gives an empty status line in its
// place.
TEST_F(WidgetDetailsTest, RecordingAndWaterShowTheSharedStatusOnlyWhenItHasAValue)
{
    struct Case {
        WidgetKind kind;
        std::optional<QString> status;
        std::vector<Shown> expected;
    };
    // Recording and water read the same status, which is why "Saved Memo 3" also appears on the
    // water panel.
    const std::vector<Case> cases = {
        {WidgetKind::recording, std::nullopt, {{Role::description, recordingText}, {Role::button, "Open recordings"}}},
        {WidgetKind::recording, QString(), {{Role::status, ""}, {Role::button, "Open recordings"}}},
        {WidgetKind::recording, "Saved Memo 3", {{Role::status, "Saved Memo 3"}, {Role::button, "Open recordings"}}},
        {WidgetKind::water, std::nullopt, {{Role::description, waterText}, {Role::button, "Stop reminders"}}},
        {WidgetKind::water, QString(), {{Role::status, ""}, {Role::button, "Stop reminders"}}},
        {WidgetKind::water, "Saved Memo 3", {{Role::status, "Saved Memo 3"}, {Role::button, "Stop reminders"}}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(rawValue(entry.kind).toStdString() + " " + entry.status.value_or("<none>").toStdString());
        // Each entry sets the status itself, null included, so nothing carries over from the entry
        // before.
        live->tools()->setStatus(entry.status);
        EXPECT_EQ(shown(content(entry.kind)), entry.expected);
    }
}

TEST_F(WidgetDetailsTest, OpenRecordingsOpensTheFolderUnderMusicWithoutMakingIt)
{
    // Built from the platform's music location, as that folder differs between systems and users.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
        + QStringLiteral("/PierLane Recordings");
    // The check at the end means something only if the folder is missing at the start.
    ASSERT_FALSE(QFileInfo::exists(expected));
    findButton(content(WidgetKind::recording), QStringLiteral("Open recordings"))->action();
    // The URL is handed over although the folder does not exist, so the action does not depend on
    // it being there.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(expected)});
    EXPECT_FALSE(QFileInfo::exists(expected));
}

// Compares the empty shelf with a shelf of one file. The buttons and the footer are there in both;
// the hint gives way to the row.
TEST_F(WidgetDetailsTest, EmptyShelfShowsBothButtonsTheHintAndTheFooter)
{
    ASSERT_TRUE(store->shelf().isEmpty());
    const std::vector<Shown> empty = {
        {Role::button, QStringLiteral("Open shared file shelf\u2026")},
        {Role::button, QStringLiteral("Add files\u2026")},
        {Role::note, "Choose files to keep nearby."},
        {Role::note, shelfFooter},
    };
    EXPECT_EQ(shown(content(WidgetKind::files)), empty);
    // The footer is the last item.
    EXPECT_EQ(content(WidgetKind::files).back().font, Font::caption2);

    const QUrl report = makeFile(QStringLiteral("Quarterly report.pdf"));
    store->setShelf({report});
    // Kept in a variable because its items are inspected one by one further down.
    const WidgetDetailsContent one = content(WidgetKind::files);
    const std::vector<Shown> expected = {
        {Role::button, QStringLiteral("Open shared file shelf\u2026")},
        {Role::button, QStringLiteral("Add files\u2026")},
        {Role::shelfRow, "Quarterly report.pdf"},
        {Role::note, shelfFooter},
    };
    EXPECT_EQ(shown(one), expected);
    // Index 2 is the first shelf row, after the two buttons at 0 and 1.
    EXPECT_EQ(one[2].url, report);
    EXPECT_EQ(one[2].help, QStringLiteral("Remove reference; keeps original file"));

    const auto shownPanel = panel(context(WidgetKind::files));
    EXPECT_EQ(shownPanel->findChildren<QWidget*>(QStringLiteral("widget-details-shelf-row")).size(), 1);
    EXPECT_FALSE(labelTexts(shownPanel.get()).contains(QStringLiteral("Choose files to keep nearby.")));
    // The remove button shows an icon rather than text, so it is found by object name and its
    // meaning is checked through the tool tip.
    auto* remove = shownPanel->findChild<QToolButton*>(QStringLiteral("widget-details-shelf-remove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove reference; keeps original file"));
    EXPECT_FALSE(remove->icon().isNull());
}

// Works on one panel throughout, although the shelf changes under it.
TEST_F(WidgetDetailsTest, ShelfRowsOpenAndRemoveEveryEqualReferenceButKeepTheFile)
{
    const QUrl first = makeFile(QStringLiteral("a.txt"));
    const QUrl second = makeFile(QStringLiteral("b.txt"));
    // The first file is listed twice, so the test can tell removal by value from removal by
    // position.
    store->setShelf({first, second, first});

    const auto shownPanel = panel(context(WidgetKind::files));
    // The rows come in shelf order: 0 and 2 are the first file, 1 is the second.
    const QList<QWidget*> rows = shownPanel->findChildren<QWidget*>(QStringLiteral("widget-details-shelf-row"));
    ASSERT_EQ(rows.size(), 3);

    // The file's button opens the file.
    rows[1]->findChild<QPushButton*>(QStringLiteral("widget-details-shelf-file"))->click();
    // Exactly one URL, so the click on the middle row opened its own file and no other.
    EXPECT_EQ(opened, QList<QUrl>{second});

    // Removing through row 2 also drops the equal entry at row 0: from a, b, a only b remains.
    // Removal by position would have left a, b.
    rows[2]->findChild<QToolButton*>(QStringLiteral("widget-details-shelf-remove"))->click();
    EXPECT_EQ(store->shelf(), QList<QUrl>{second});
    EXPECT_TRUE(QFileInfo::exists(first.toLocalFile()));
    QFile kept(first.toLocalFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The content is read back as well, since a file emptied or replaced would still exist.
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    // A row whose reference is already gone leaves the rest alone.
    rows[0]->findChild<QToolButton*>(QStringLiteral("widget-details-shelf-remove"))->click();
    // The panel was built when row 0 still had its entry, so its button can still be clicked. It
    // finds nothing to remove, and b stays.
    EXPECT_EQ(store->shelf(), QList<QUrl>{second});
}

TEST_F(WidgetDetailsTest, AddFilesMergesThePickedFilesIntoTheShelf)
{
    const QUrl picked = makeFile(QStringLiteral("picked.txt"));
    std::optional<OpenPanelRequest> asked;
    // Stands in for the file dialog: it keeps the request for the checks below and answers at once
    // with one file.
    store->runOpenPanel = [&](const OpenPanelRequest& request) -> std::optional<QList<QUrl>> {
        asked = request;
        return QList<QUrl>{picked};
    };
    findButton(content(WidgetKind::files), QStringLiteral("Add files\u2026"))->action();
    ASSERT_TRUE(asked);
    // The request allows several files at a time but no folders.
    EXPECT_TRUE(asked->allowsMultipleSelection);
    EXPECT_FALSE(asked->canChooseDirectories);
    EXPECT_TRUE(store->shelf().contains(picked));
}

// Two conditions guard this button: the store must be able to use the companion, and its dock must
// be enabled. Each is made to fail by itself before the click that succeeds.
TEST_F(WidgetDetailsTest, OpenSharedShelfNeedsCompanionUseAndAnEnabledDock)
{
    // Starts without a window, so a null window after a click means that nothing was opened.
    FileShelfWindowController shelf;
    testsupport::RecordingDeskTools tools;
    tools.onFileShelf = [&shelf](DockStore* shown) { shelf.show(shown); };
    deskTools->tools = &tools;
    const QString title = QStringLiteral("Open shared file shelf\u2026");

    auto preview = makeStore(true);
    // The preview store fails the first condition.
    const WidgetDetailsContent previewContent = WidgetDetails::content(context(WidgetKind::files, preview.get()));
    findButton(previewContent, title)->action();
    EXPECT_EQ(shelf.window(), nullptr);
    EXPECT_TRUE(findButton(previewContent, title)->enabled) << "a failing precondition keeps the button enabled";

    // Makes sure the first condition holds here, so that the next refusal can come only from the
    // disabled dock.
    ASSERT_TRUE(store->canUseCompanion());
    store->surfacePreferences()->setDockEnabled(false);
    findButton(content(WidgetKind::files), title)->action();
    EXPECT_EQ(shelf.window(), nullptr);

    store->surfacePreferences()->setDockEnabled(true);
    findButton(content(WidgetKind::files), title)->action();
    ASSERT_NE(shelf.window(), nullptr);
    // The window has to show the shelf of the store whose panel was clicked.
    EXPECT_EQ(shelf.store(), store.get());
    // A single entry for three clicks: the two refused ones did not even reach the tools.
    EXPECT_EQ(tools.shelfStores, QList<DockStore*>{store.get()});
    shelf.window()->close();
    // tools is a local and goes away before the fixture's deskTools does, so the pointer is
    // cleared before the test ends.
    deskTools->tools = nullptr;
}

// Checks the limits twice: through the item's setter, which accepts numbers out of range, and
// through the panel's buttons, which are disabled at either end.
TEST_F(WidgetDetailsTest, ProgressStepperStaysWithinZeroToFive)
{
    for (int count : {0, 3, 5})
        EXPECT_EQ(WidgetDetails::progressLabel(count), QString::number(count) + QStringLiteral(" of 5 complete"));

    store->setCompletedTasks(3);
    // stepper below is a reference into this content, so the content needs a name of its own.
    const WidgetDetailsContent items = content(WidgetKind::activity);
    const WidgetDetailsItem& stepper = items.back();
    ASSERT_EQ(stepper.role, Role::stepper);
    EXPECT_EQ(stepper.value, 3);
    EXPECT_EQ(stepper.minimum, 0);
    EXPECT_EQ(stepper.maximum, 5);
    EXPECT_EQ(stepper.text, QStringLiteral("3 of 5 complete"));
    // Values outside the range are brought to the nearest limit rather than refused: 9 becomes 5
    // and -2 becomes 0, not the earlier 3.
    stepper.setValue(9);
    EXPECT_EQ(store->completedTasks(), 5);
    stepper.setValue(-2);
    EXPECT_EQ(store->completedTasks(), 0);

    // Through the panel's buttons.
    store->setCompletedTasks(4);
    // Built after the count was set to 4, because the panel takes its starting value from the
    // store.
    const auto shownPanel = panel(context(WidgetKind::activity));
    auto* up = shownPanel->findChild<QToolButton*>(QStringLiteral("widget-details-stepper-increment"));
    auto* down = shownPanel->findChild<QToolButton*>(QStringLiteral("widget-details-stepper-decrement"));
    ASSERT_TRUE(up && down);
    // Looks the label up on each call, so the check also holds if the stepper replaces its label
    // when the count changes.
    auto label = [&] {
        return shownPanel->findChild<QWidget*>(QStringLiteral("widget-details-stepper"))->findChild<QLabel*>()->text();
    };
    EXPECT_EQ(label(), QStringLiteral("4 of 5 complete"));
    // From 4 the first press reaches 5. The other two land on a disabled button, where click()
    // does nothing.
    for (int press = 0; press < 3; ++press)
        up->click();
    EXPECT_EQ(store->completedTasks(), 5);
    EXPECT_EQ(label(), QStringLiteral("5 of 5 complete"));
    EXPECT_FALSE(up->isEnabled());
    // Five presses go from 5 to 0, and the last two change nothing.
    for (int press = 0; press < 7; ++press)
        down->click();
    EXPECT_EQ(store->completedTasks(), 0);
    EXPECT_EQ(label(), QStringLiteral("0 of 5 complete"));
    EXPECT_FALSE(down->isEnabled());
    // Leaving the upper limit has to enable the increment button again.
    EXPECT_TRUE(up->isEnabled());
}

TEST_F(WidgetDetailsTest, PhotoShowsItsNameOrTheInvitation)
{
    const QString note = QStringLiteral("A small copy stays on this computer, so moving the original will not break the widget.");
    // The context holds its own widget, so the name can be changed below without touching the
    // store.
    WidgetDetailsContext details = context(WidgetKind::photo);
    EXPECT_EQ(shown(WidgetDetails::content(details)),
              (std::vector<Shown>{{Role::description, "Choose an image to keep in your dock."},
                                  {Role::button, QStringLiteral("Choose photo\u2026")},
                                  {Role::note, note}}));
    // The name alone turns the invitation into a plain text item; no photo ID is set. The button
    // and the note stay as they were.
    details.widget.photoName = QStringLiteral("Harbour.heic");
    EXPECT_EQ(shown(WidgetDetails::content(details)),
              (std::vector<Shown>{{Role::text, "Harbour.heic"},
                                  {Role::button, QStringLiteral("Choose photo\u2026")},
                                  {Role::note, note}}));
}

// Goes through the choices from weakest to strongest: the active profile, then the displayed one
// when it differs, then a target set in the context.
TEST_F(WidgetDetailsTest, EditTargetIsTheEnvironmentsElseTheDisplayedProfile)
{
    WidgetDetailsContext details = context(WidgetKind::photo);
    EXPECT_EQ(WidgetDetails::editTarget(details), store->activeContentTarget());

    // While the system Dock preview shows Default, edits go to Default, not to
    // the active profile.
    store->setNativeDockPreview(store->configuration());
    // If the two targets were equal, the next check could not tell which of them was used.
    ASSERT_NE(store->displayedContentTarget(), store->activeContentTarget());
    EXPECT_EQ(WidgetDetails::editTarget(details), store->displayedContentTarget());

    const DockContentTarget unsaved = DockContentTarget::unsaved();
    // The preview is still on, so this also shows that an explicit target wins over the displayed
    // one.
    details.dockContentTarget = unsaved;
    EXPECT_EQ(WidgetDetails::editTarget(details), unsaved);
}

// Runs five kinds on two stores each, ten panels in all. Text and items are the same for both
// stores; only the face's preview flag may differ.
TEST_F(WidgetDetailsTest, DeskToolPanelsHandTheStoresPreviewFlagToTheLaunchFace)
{
    auto preview = makeStore(true);
    for (WidgetKind kind : {WidgetKind::screenRecorder, WidgetKind::ocr, WidgetKind::localUtilities,
                            WidgetKind::pdfWorkbench, WidgetKind::teleprompter}) {
        for (DockStore* on : {store.get(), preview.get()}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + (on->isPreview() ? " preview" : " live"));
            const WidgetDetailsContext details = context(kind, on);
            EXPECT_EQ(shown(WidgetDetails::content(details)),
                      (std::vector<Shown>{{Role::description, deskToolText}, {Role::view, ""}}));
            const auto shownPanel = panel(details);
            // Found by its class at any depth, so the test does not depend on where the panel puts
            // the face.
            auto* face = shownPanel->findChild<DeskToolLaunchWidget*>();
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->kind(), kind);
            EXPECT_EQ(face->preview(), on->isPreview());
            EXPECT_EQ(face->metrics(), (WidgetMetrics{64, 240}));
            EXPECT_EQ(face->height(), 52);
            // The face gets the dark look from the panel, not from the desktop's own mode.
            EXPECT_TRUE(face->environment().darkAppearance);
        }
    }
}

// Compares pointers, not values: the embedded views have to work on the very services they were
// handed, not on others of the same type.
TEST_F(WidgetDetailsTest, FocusAndTokenViewsUseTheStoresServices)
{
    const auto focusPanel = panel(context(WidgetKind::focus));
    auto* focus = focusPanel->findChild<FocusDetails*>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->focus(), live->focus());

    // The token views are the agents' services the panel is handed.
    DockAgentServices agents(*store);
    WidgetDetailsContext tokensDetails = context(WidgetKind::tokens);
    // Replaces the whole set, so from here on the token panel gets the agents' services and not
    // the live ones that context() filled in.
    tokensDetails.services = withAgentServices(agents);
    const auto tokensPanel = panel(tokensDetails);
    auto* tokens = tokensPanel->findChild<TokenUsageConnection*>();
    ASSERT_NE(tokens, nullptr);
    EXPECT_EQ(tokens->service(), agents.tokenUsage());
    EXPECT_EQ(tokens->activity(), agents.agentActivity());
    EXPECT_FALSE(tokens->isPreview());
    ASSERT_NE(tokens->openInNotchButton(), nullptr);

    // Without a handler nothing happens; with one it opens the usage tab
    // without handing music over.
    tokens->openInNotchButton()->click();
    std::vector<std::pair<NotchActivity, bool>> calls;
    // Installed after the panel was built and after a first click, so it is seen only if the click
    // looks it up.
    store->companionOpenHandler = [&](NotchActivity activity, bool music) {
        calls.emplace_back(activity, music);
        return false;
    };
    tokens->openInNotchButton()->click();
    // The click made before the handler existed is not made up for later.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, NotchActivity::usage);
    EXPECT_FALSE(calls[0].second);

    // A preview store cannot use the companion: the action does nothing.
    auto preview = makeStore(true);
    // Given the same handler, so a missing call cannot be put down to a missing handler.
    preview->companionOpenHandler = store->companionOpenHandler;
    WidgetDetailsContext previewDetails = context(WidgetKind::tokens, preview.get());
    // With the same services as the first panel, the store is the only difference that matters.
    previewDetails.services = tokensDetails.services;
    const auto previewPanel = panel(previewDetails);
    auto* previewTokens = previewPanel->findChild<TokenUsageConnection*>();
    ASSERT_NE(previewTokens, nullptr);
    // The view itself is not in preview mode, so the refusal has to come from the store.
    EXPECT_FALSE(previewTokens->isPreview());
    previewTokens->openInNotchButton()->click();
    // Still the one call from the live store.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WidgetDetailsTest, ClockShowsTheLongDateAndShortTime)
{
    // Builds the text the panel should show at the moment of the call, in the system's locale.
    auto expected = [] {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system();
        // The C locale's short time form carries seconds; the clock shows
        // hours and minutes under it too.
        const QString time = locale.language() == QLocale::C ? now.time().toString(QStringLiteral("HH:mm"))
                                                             : locale.toString(now.time(), QLocale::ShortFormat);
        return locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') + time;
    };
    // The minute may turn while the content is built, so the expected text is taken on both sides
    // and either may match. If the clock reads 10:59 before and 11:00 after, the item may show one
    // or the other.
    const QString before = expected();
    const WidgetDetailsContent items = content(WidgetKind::clock);
    const QString after = expected();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].role, Role::text);
    EXPECT_TRUE(items[0].text == before || items[0].text == after) << items[0].text.toStdString();
    // The long date spells the year out in four digits.
    EXPECT_TRUE(items[0].text.contains(QString::number(QDate::currentDate().year())));
    // The pattern finds 9:41:07 but not 9:41.
    EXPECT_FALSE(items[0].text.contains(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d\\d")))) << "no seconds";
}

TEST_F(WidgetDetailsTest, UtilityKindsComeFromTheUtilityContent)
{
    // For these kinds the general content is expected to equal the utility content in role, text
    // and order, since shown() compares nothing else.
    for (WidgetKind kind : {WidgetKind::clipboard, WidgetKind::folder, WidgetKind::caffeinate}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetDetailsContext details = context(kind);
        EXPECT_EQ(shown(WidgetDetails::content(details)), shown(WidgetDetails::utilityContent(details)));
    }
}

// Pins the panel's measures, then checks that a long file name does not widen it and that more
// rows make it taller.
TEST_F(WidgetDetailsTest, PanelLayoutAndFonts)
{
    store->setShelf({makeFile(QStringLiteral("a-very-long-file-name-that-does-not-fit-on-one-line-of-the-panel.txt"))});
    const auto shownPanel = panel(context(WidgetKind::files));
    // Width, minimum and maximum agree, so the width is fixed and only the height can follow the
    // content.
    EXPECT_EQ(shownPanel->width(), 310);
    EXPECT_EQ(shownPanel->minimumWidth(), 310);
    EXPECT_EQ(shownPanel->maximumWidth(), 310);
    const QMargins margins = shownPanel->layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(20, 20, 20, 20));
    EXPECT_EQ(shownPanel->layout()->spacing(), 14);
    EXPECT_EQ(shownPanel->font().pixelSize(), 12);

    auto* title = shownPanel->findChild<QLabel*>(QStringLiteral("widget-details-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), ::pierlane::title(WidgetKind::files));
    EXPECT_EQ(title->font().pixelSize(), 13);
    // At least bold, so a heavier weight passes too.
    EXPECT_GE(title->font().weight(), QFont::Bold);

    // The long name stays on one line inside the panel.
    auto* file = shownPanel->findChild<QPushButton*>(QStringLiteral("widget-details-shelf-file"));
    ASSERT_NE(file, nullptr);
    // The room for the name is the panel's width less the margins on both sides: 310 - 2 * 20 =
    // 270.
    EXPECT_LE(file->sizeHint().width(), 310 - 40);
    // The ellipsis is part of the button's text, so the name was shortened before it was set and
    // not merely cut off while painting.
    EXPECT_TRUE(file->text().contains(QChar(0x2026)));

    // The height follows the content: more rows, a taller panel.
    const int oneRow = shownPanel->height();
    // Three rows against one. A second panel is built because its height is compared with that of
    // the first.
    store->setShelf({makeFile(QStringLiteral("x.txt")), makeFile(QStringLiteral("y.txt")),
                     makeFile(QStringLiteral("z.txt"))});
    const auto taller = panel(context(WidgetKind::files));
    EXPECT_GT(taller->height(), oneRow);
}

TEST_F(WidgetDetailsTest, PanelStaysDarkInLightMode)
{
    // A light desktop palette.
    const QPalette previous = QApplication::palette();
    // Starts from the current palette and changes four roles only. The palette belongs to the
    // whole application, so previous is kept to put it back at the end; later tests would
    // otherwise run with the light one.
    QPalette light = previous;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Button, QColor(240, 240, 240));
    light.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(light);

    store->setShelf({makeFile(QStringLiteral("light.txt"))});
    // Both looks have to be dark, and only the one with reduced transparency may be fully black.
    for (bool reduceTransparency : {false, true}) {
        SCOPED_TRACE(reduceTransparency ? "opaque" : "translucent");
        WidgetDetailsContext details = context(WidgetKind::files);
        details.reduceTransparency = reduceTransparency;
        const auto shownPanel = panel(details);
        auto* title = shownPanel->findChild<QLabel*>(QStringLiteral("widget-details-title"));
        // The title takes its colour from the style's dark set, not from the black WindowText of
        // the palette above.
        EXPECT_EQ(title->palette().color(QPalette::WindowText), WidgetStyle::primary(true));

        QImage image(shownPanel->size(), QImage::Format_ARGB32);
        // A white ground is the hardest case: wherever the panel lets it through, the pixel turns
        // lighter.
        image.fill(Qt::white); // whatever lies behind the popover
        shownPanel->render(&image);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
        }
        // More than eight tenths of the pixels must be dark; the rest leaves room for text and
        // controls. The product is formed before the division, so integer rounding costs less than
        // one pixel: 310 by 200 gives 62000 pixels and a limit of 49600.
        EXPECT_GT(dark, image.width() * image.height() * 8 / 10);
        // The corners are the backdrop: near black, fully black when opaque.
        const QRgb bottom = image.pixel(2, image.height() - 3);
        // The sample lies 2 pixels from the left edge and near the bottom, inside the 20 pixel
        // margin, so no item covers it.
        EXPECT_LT(qGray(bottom), 64);
        // Works in both directions: reduced transparency has to give pure black, and the
        // translucent look must not.
        EXPECT_EQ(qGray(bottom) == 0, reduceTransparency);
        // Text is light on the dark ground.
        const QRect titleArea = title->geometry();
        // Counts bright pixels inside the title's rectangle. The title is a direct child of the
        // panel, so its geometry is already in image coordinates, and QRect's right() and bottom()
        // still belong to it, hence the <= in both loops.
        int light = 0;
        for (int y = titleArea.top(); y <= titleArea.bottom(); ++y) {
            for (int x = titleArea.left(); x <= titleArea.right(); ++x)
                light += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
        }
        // One bright pixel is enough, as glyphs cover little of the rectangle and their edges are
        // blended with the ground.
        EXPECT_GT(light, 0);
    }
    QApplication::setPalette(previous);
}
