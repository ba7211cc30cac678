// The details of the one-action utility widgets: texts and titles from the
// kit's state, and the actions that run inside the panel.
#include "widgets/WidgetDetails.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/FolderPins.h"
#include "platform/memory/MemorySystemControls.h"
#include "support/RecordingDeskTools.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityProcessWorker.h"
#include "support/UtilityServicesSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Role = WidgetDetailsItem::Role;

// Fixture for the tests below. A test picks a store, `context` pairs it with a widget and the
// services made over that store, and `WidgetDetails::utilityContent` turns the result into the
// panel's items. The test then reads the items' texts or calls their `action`, and checks the
// effect on the kit, the clipboard or a recorder. The kit that `kitOf` returns and the services in
// the context come from the same `UtilityServicesOver`, so state set on the kit shows up in the
// next content built for that store.
class WidgetDetailsUtilityTest : public DockStoreFixture {
protected:
    // The live store, and the one `content` uses when a test names no other. Tests that need
    // preview behaviour make a second store with `makeStore(true)` and pass it explicitly.
    std::unique_ptr<DockStore> store;
    // The utility services over each store of the test, made on first use.
    mutable std::map<DockStore*, std::unique_ptr<UtilityServicesOver>> utilityServices;
    // Where the details find the desk tools; a test puts its tools in.
    mutable DeskToolsAccess deskTools;
    QTemporaryDir programs{privateRoot() + QStringLiteral("/programs-XXXXXX")};

    // The store has to exist first, because `kitOf` creates the services over it on first use. The
    // substitutions made here reach the kit of `store` alone; a kit over another store that a test
    // makes has not been through them.
    void SetUp() override
    {
        // Made afresh for each test, since GoogleTest constructs a new fixture object per test.
        // Kit state such as stay-awake or the last UUID therefore starts over every time.
        store = makeStore();
        // No click in these tests may reach a real system program.
        const QString fail = writeFakeProgram(programs.path(), QStringLiteral("fail"), QStringLiteral("exit 1"));
        // Taken by reference so that the loop below changes the kit's own program paths and not a
        // copy.
        UtilityPrograms& p = kitOf(store.get())->programs;
        // The list holds pointers to the three paths, which lets the assignment write through to
        // the kit. A click that launches one of them gets exit code 1 from the script. A further
        // program path that a tested click may launch has to be added to this list.
        for (QString* program : {&p.ping, &p.terminal, &p.brew})
            *program = fail;
        // The system's switches are the test's own.
        kitOf(store.get())->setSystemControls(std::make_shared<MemorySystemControls>());
    }

    // Ends the services over `store` while `store` itself is still alive. The fixture's members
    // are destroyed after this call.
    void TearDown() override { utilityServices.clear(); }

    // Gives the same services for the same store pointer throughout a test, which is what lets a
    // test change a kit and then see the change in the content. The map holds `unique_ptr` values,
    // so a returned reference stays valid when another store's entry is added.
    UtilityServicesOver& utilityOver(DockStore* on) const
    {
        // `operator[]` inserts a null pointer for a store seen for the first time. Binding a
        // reference to that slot lets the line below fill the map entry itself.
        std::unique_ptr<UtilityServicesOver>& services = utilityServices[on];
        if (!services)
            services = std::make_unique<UtilityServicesOver>(*on);
        return *services;
    }

    // The pointer is borrowed from the map entry, so it must not be used after `TearDown` has
    // cleared the map.
    UtilityKit* kitOf(DockStore* on) const { return utilityOver(on).utilities(); }

    // Takes the widget as an argument, apart from `content`, because the folder test has to set
    // the name and bookmark first and to know the widget's id afterwards.
    WidgetDetailsContext context(DockStore* on, const DockWidget& widget) const
    {
        WidgetDetailsContext result;
        result.store = on;
        result.widget = widget;
        result.services = utilityOver(on).services();
        // Replaces whatever desk tools access the services came with by the fixture's own. The
        // context holds its address, so a test can install a tools object after the content was
        // built and an action run later still finds it.
        result.services.deskTools = &deskTools;
        return result;
    }

    // A null `on` means the fixture's `store`. Each call creates a new widget and builds the
    // content again, so it shows the kit's state at the time of the call; content kept from
    // earlier keeps its old texts.
    WidgetDetailsContent content(WidgetKind kind, DockStore* on = nullptr) const
    {
        return WidgetDetails::utilityContent(context(on ? on : store.get(), DockWidget::create(kind)));
    }

    // Keeps the order of the items. As the description comes first in utility content, callers use
    // `mid(1)` on the result to get just the button titles.
    static QStringList texts(const WidgetDetailsContent& items)
    {
        QStringList result;
        for (const WidgetDetailsItem& item : items)
            result.append(item.text);
        return result;
    }

    // Finds the first button with exactly this title, or null when there is none; a description
    // with the same text does not match. The result points into `items`, so the content must
    // outlive it. Calling `button(content(...), title)->action()` in one statement is fine,
    // because the temporary content lives until the end of that full expression.
    static const WidgetDetailsItem* button(const WidgetDetailsContent& items, const QString& title)
    {
        for (const WidgetDetailsItem& item : items) {
            if (item.role == Role::button && item.text == title)
                return &item;
        }
        return nullptr;
    }
};

} // namespace

// Pins the wording and the order of the panels for the whole run of utility kinds. Titles that
// depend on state are those of a kit nobody has touched; the tests further down cover the other
// states.
TEST_F(WidgetDetailsUtilityTest, everyUtilityKindHasItsDescriptionThenItsWorkingButtons)
{
    // Every one-action kind, in the order of the kinds, with the description
    // and button titles a fresh kit shows (Wi-Fi and Bluetooth on, everything
    // else off, no folder pinned).
    struct Row {
        // Also the expected kind at this row's position in `allCases`, not just the input for
        // building the content.
        WidgetKind kind;
        QString description;
        // In display order, without the description. An empty list means that the panel consists
        // of its description alone.
        QStringList buttons;
    };
    // Rows are compared with the kinds by index, so a new kind needs its row at the matching
    // place. One row out of place makes the kind check fail for the rows it displaces.
    const std::vector<Row> rows = {
        {WidgetKind::clipboard, QStringLiteral("Enable local history to keep copied text, images and links. Page previews are optional and contact only the selected public website."), {QStringLiteral("Open clipboard\u2026")}},
        {WidgetKind::stayAwake, QStringLiteral("Click to keep the display awake."), {QStringLiteral("Stay awake")}},
        {WidgetKind::colorDrop, QStringLiteral("Samples a screen color and copies its hex value. No image is stored."), {QStringLiteral("Sample color")}},
        {WidgetKind::network, QStringLiteral("Shows the current Wi-Fi name and local path. Tap to turn Wi-Fi off or on."), {QStringLiteral("Turn Wi-Fi off")}},
        {WidgetKind::cleanLink, QStringLiteral("Removes tracking query items from a copied HTTP link and puts the cleaned URL back on the clipboard."), {QStringLiteral("Clean copied link")}},
        {WidgetKind::folder, QStringLiteral("Pin any folder you use often. Each widget keeps its own folder."), {QStringLiteral("Choose folder\u2026")}},
        {WidgetKind::trash, QStringLiteral("Shows how many items are in this computer\u2019s Trash. Emptying asks the file manager, not PierLane, to delete them."), {QStringLiteral("Open Trash"), QStringLiteral("Empty Trash")}},
        {WidgetKind::worldClock, QStringLiteral("Local time for a city you pick. No network lookup."), {}},
        {WidgetKind::countdown, QStringLiteral("Tap to start a one-hour countdown from now."), {}},
        {WidgetKind::shot, QStringLiteral("Captures the screen to your Desktop as a PNG using the system screencapture. Screen Recording permission may be required."), {QStringLiteral("Capture")}},
        {WidgetKind::volume, QStringLiteral("Changes this computer\u2019s output volume through the standard volume settings. It does not list per-app devices."), {}},
        {WidgetKind::qrCode, QStringLiteral("Turns the current clipboard text into a QR image and copies that image."), {QStringLiteral("Make QR")}},
        {WidgetKind::calculator, QStringLiteral("A tiny local calculator. C clears, = evaluates + \u2212 \u00d7 \u00f7."), {}},
        {WidgetKind::units, QStringLiteral("Local unit conversion. No network."), {}},
        {WidgetKind::appearanceToggle, QStringLiteral("Cycles this dock between system, light, and dark."), {}},
        {WidgetKind::shareClip, QStringLiteral("Offers the current clipboard text through AirDrop when available."), {}},
        {WidgetKind::uptime, QStringLiteral("Time since this computer last booted, from /proc/uptime."), {}},
        {WidgetKind::wordCount, QStringLiteral("Counts words and characters in the current clipboard text."), {QStringLiteral("Count now")}},
        {WidgetKind::base64, QStringLiteral("Encodes the current clipboard text as Base64 and copies the result."), {QStringLiteral("Encode")}},
        {WidgetKind::hashClip, QStringLiteral("Hashes the current clipboard text with SHA-256 and copies the hex digest."), {QStringLiteral("Hash")}},
        {WidgetKind::ports, QStringLiteral("Lists local TCP listeners from lsof. Read-only; it does not kill processes."), {QStringLiteral("Refresh")}},
        {WidgetKind::hideDesktop, QStringLiteral("Hides other visible app windows through System Events. Tap again to show them. Desktop files stay put."), {QStringLiteral("Hide windows")}},
        {WidgetKind::powerTime, QStringLiteral("Shows IOKit time-to-empty or time-to-full for the internal battery. Desktops without a battery say so."), {QStringLiteral("Refresh")}},
        {WidgetKind::hostPeek, QStringLiteral("Shows the host of a copied HTTP(S) URL. It does not open the link."), {QStringLiteral("Refresh")}},
        {WidgetKind::jsonPretty, QStringLiteral("Pretty-prints clipboard JSON with sorted keys and copies the result. Invalid JSON is left untouched."), {QStringLiteral("Pretty-print")}},
        {WidgetKind::uuidMake, QStringLiteral("Copies a new lowercase UUID to the clipboard."), {QStringLiteral("Generate")}},
        {WidgetKind::stamp, QStringLiteral("Copies the current time as ISO-8601."), {QStringLiteral("Copy now")}},
        {WidgetKind::weekNumber, QStringLiteral("Shows the current week of year from the system calendar."), {}},
        {WidgetKind::localIP, QStringLiteral("Shows this computer\u2019s current IPv4 address on a local interface and copies it when tapped."), {QStringLiteral("Refresh")}},
        {WidgetKind::brightness, QStringLiteral("Opens Displays in System Settings. It does not pretend to drag hardware brightness."), {QStringLiteral("Open Displays")}},
        {WidgetKind::soundSettings, QStringLiteral("Opens Sound settings for output device choice. Volume itself is the Volume widget."), {QStringLiteral("Open Sound")}},
        {WidgetKind::lockScreen, QStringLiteral("Starts the screen saver / lock session. It does not sleep the computer."), {QStringLiteral("Lock now")}},
        {WidgetKind::sleepMac, QStringLiteral("Asks System Events to put this computer to sleep."), {QStringLiteral("Sleep now")}},
        {WidgetKind::urlEncode, QStringLiteral("Percent-encodes the current clipboard text and copies the result."), {QStringLiteral("Encode")}},
        {WidgetKind::urlDecode, QStringLiteral("Percent-decodes the current clipboard text and copies the result."), {QStringLiteral("Decode")}},
        {WidgetKind::caseFold, QStringLiteral("Toggles clipboard text between upper and lower case."), {QStringLiteral("Toggle")}},
        {WidgetKind::trimClip, QStringLiteral("Removes leading and trailing whitespace from the clipboard."), {QStringLiteral("Trim")}},
        {WidgetKind::sortLines, QStringLiteral("Sorts clipboard lines alphabetically and copies the result."), {QStringLiteral("Sort")}},
        {WidgetKind::uniqueLines, QStringLiteral("Removes duplicate clipboard lines while keeping first-seen order."), {QStringLiteral("Deduplicate")}},
        {WidgetKind::reverseLines, QStringLiteral("Reverses clipboard lines and copies the result."), {QStringLiteral("Reverse")}},
        {WidgetKind::bluetooth, QStringLiteral("Toggles Bluetooth with blueutil when installed; otherwise opens Bluetooth settings."), {QStringLiteral("Turn off")}},
        {WidgetKind::focusToggle, QStringLiteral("Runs a local Toggle Focus shortcut if you have one; otherwise opens Focus settings."), {QStringLiteral("Turn Focus on")}},
        {WidgetKind::hiddenFiles, QStringLiteral("Shows or hides the file manager\u2019s hidden files with AppleShowAllFiles, then restarts the file manager."), {QStringLiteral("Show dots")}},
        {WidgetKind::ejectDisks, QStringLiteral("Ejects removable and ejectable volumes through the file manager. The startup disk is left alone."), {QStringLiteral("Eject extra disks")}},
        {WidgetKind::passMake, QStringLiteral("Copies a three-word local passphrase. No network and no saved history."), {QStringLiteral("Generate")}},
        {WidgetKind::netPulse, QStringLiteral("Shows lifetime bytes sent and received on this computer\u2019s interfaces. Tap to refresh."), {QStringLiteral("Refresh")}},
        {WidgetKind::finderPath, QStringLiteral("Copies the POSIX path of the front file manager window."), {QStringLiteral("Copy path")}},
        {WidgetKind::slugClip, QStringLiteral("Turns clipboard text into a lowercase hyphenated slug and copies it."), {QStringLiteral("Slug")}},
        {WidgetKind::joinLines, QStringLiteral("Joins clipboard lines into one space-separated line and copies the result."), {QStringLiteral("Join")}},
        {WidgetKind::loadAvg, QStringLiteral("Shows this computer\u2019s 1-minute load average from getloadavg."), {QStringLiteral("Refresh")}},
        {WidgetKind::processCount, QStringLiteral("Counts running processes from kern.proc. Tap to refresh."), {QStringLiteral("Refresh")}},
        {WidgetKind::emptyCaches, QStringLiteral("Deletes items in your user Caches folder. It does not touch system caches or other users."), {QStringLiteral("Empty now")}},
        {WidgetKind::wrapClip, QStringLiteral("Wraps clipboard text to about 72 columns and copies the result."), {QStringLiteral("Wrap")}},
        {WidgetKind::fileURI, QStringLiteral("Copies a file:// URI for the front file manager window."), {QStringLiteral("Copy URI")}},
        {WidgetKind::muteMic, QStringLiteral("Sets input volume to 0 or restores it. Uses System Events volume settings."), {QStringLiteral("Mute")}},
        {WidgetKind::nightShift, QStringLiteral("Opens Displays so you can change Night Shift. The system does not expose a public one-click toggle."), {QStringLiteral("Open Displays")}},
        {WidgetKind::pingHost, QStringLiteral("Sends one ping to a copied host or URL host. No traceroute, no privileged raw sockets."), {QStringLiteral("Ping")}},
        {WidgetKind::extractURLs, QStringLiteral("Finds HTTP(S) links in clipboard text and copies them, one per line."), {QStringLiteral("Extract")}},
        {WidgetKind::emptyDownloads, QStringLiteral("Moves files in your Downloads folder to Trash. Hidden files stay put."), {QStringLiteral("Empty now")}},
        {WidgetKind::markdownWrap, QStringLiteral("Prefixes every clipboard line with a Markdown quote marker."), {QStringLiteral("Quote")}},
        {WidgetKind::randomHex, QStringLiteral("Copies a random six-digit hex color."), {QStringLiteral("Generate")}},
        {WidgetKind::brewOutdated, QStringLiteral("Counts Homebrew outdated formulae if brew is installed. Read-only."), {QStringLiteral("Check")}},
        {WidgetKind::lineCount, QStringLiteral("Counts lines in the current clipboard text."), {QStringLiteral("Count")}},
        {WidgetKind::titleCase, QStringLiteral("Capitalizes each clipboard word and copies the result."), {QStringLiteral("Title case")}},
        {WidgetKind::diskFree, QStringLiteral("Shows important free space on the startup volume."), {QStringLiteral("Refresh")}},
        {WidgetKind::terminalHere, QStringLiteral("Opens Terminal in the front file manager folder."), {QStringLiteral("Open")}},
        {WidgetKind::flushDNS, QStringLiteral("Flushes the local DNS cache with dscacheutil and a HUP to mDNSResponder."), {QStringLiteral("Flush")}},
        {WidgetKind::hostName, QStringLiteral("Copies this computer\u2019s hostname."), {QStringLiteral("Copy")}},
        {WidgetKind::sentenceCase, QStringLiteral("Lowercases clipboard text and capitalizes the first character."), {QStringLiteral("Sentence")}},
        {WidgetKind::revealFinder, QStringLiteral("Brings the file manager forward on the front window\u2019s folder."), {QStringLiteral("Reveal")}},
        {WidgetKind::userName, QStringLiteral("Copies the short system account name."), {QStringLiteral("Copy")}},
        {WidgetKind::invertClip, QStringLiteral("Reverses clipboard characters and copies the result."), {QStringLiteral("Invert")}},
        {WidgetKind::shotsFolder, QStringLiteral("Opens the Desktop, where PierLane screenshots land."), {QStringLiteral("Open")}},
        {WidgetKind::caffeinate, QStringLiteral("Holds an idle inhibitor for 15 minutes so the computer stays awake."), {QStringLiteral("Start 15m")}},
    };
    // Held by reference, with both iterators below pointing into this same container.
    const auto& kinds = allCases<WidgetKind>();
    const auto first = std::find(kinds.begin(), kinds.end(), WidgetKind::clipboard);
    // Points at the last utility kind itself and not one past it, which is why the row count below
    // adds 1.
    const auto last = std::find(kinds.begin(), kinds.end(), WidgetKind::caffeinate);
    // The distance between the first and the last kind: 73 steps, so 74 kinds with both ends
    // included. A kind added or removed between the two changes this number as well as the table.
    ASSERT_EQ(last - first, 73);
    // An assertion rather than an expectation, because the loop steps `first` by the row index.
    // With more rows than kinds in the range it would compare against kinds beyond `caffeinate`.
    ASSERT_EQ(rows.size(), size_t(last - first + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // All rows share the same source lines, so a failure is told apart by the kind's raw value
        // that this adds to the message.
        SCOPED_TRACE(rawValue(row.kind).toStdString());
        EXPECT_EQ(*(first + qsizetype(i)), row.kind);
        const WidgetDetailsContent items = content(row.kind);
        // Stops before `front()`, which is undefined on an empty container.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().role, Role::description);
        EXPECT_EQ(items.front().text, row.description);
        // Compares titles, their number and their order at once. For a row with no buttons,
        // `mid(1)` of the one description is an empty list and equals the row's empty list.
        EXPECT_EQ(texts(items).mid(1), row.buttons);
        for (size_t j = 1; j < items.size(); ++j) {
            EXPECT_EQ(items[j].role, Role::button);
            // Checks that an action is set but does not run it. Several of these actions, such as
            // emptying the Trash or putting the computer to sleep, have effects far outside a
            // test.
            EXPECT_TRUE(bool(items[j].action));
        }
    }
}

// Runs the whole path for eight text kinds: text on the clipboard, content built, button clicked,
// new text on the clipboard.
TEST_F(WidgetDetailsUtilityTest, textButtonsRewriteTheClipboard)
{
    // `before` goes on the clipboard ahead of the click, and `after` is the exact text expected
    // there afterwards, including line breaks and the absence of a trailing one.
    struct Case {
        WidgetKind kind;
        QString button;
        QString before;
        QString after;
    };
    // Inputs are chosen to tell similar operations apart. Removing duplicates from b, a, b, a, c
    // gives b, a, c: the first occurrences in their old order, where a sorting version would give
    // a, b, c. Base64 of the two bytes of "hi" is three characters and one "=" of padding.
    // Trimming "  padded " with its newline drops the two leading spaces, the trailing space and
    // the newline.
    const std::vector<Case> cases = {
        {WidgetKind::base64, QStringLiteral("Encode"), QStringLiteral("hi"), QStringLiteral("aGk=")},
        {WidgetKind::hashClip, QStringLiteral("Hash"), QStringLiteral("abc"),
         QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")},
        {WidgetKind::sortLines, QStringLiteral("Sort"), QStringLiteral("pear\napple\nfig"),
         QStringLiteral("apple\nfig\npear")},
        {WidgetKind::uniqueLines, QStringLiteral("Deduplicate"), QStringLiteral("b\na\nb\na\nc"),
         QStringLiteral("b\na\nc")},
        {WidgetKind::reverseLines, QStringLiteral("Reverse"), QStringLiteral("one\ntwo\nthree"),
         QStringLiteral("three\ntwo\none")},
        {WidgetKind::joinLines, QStringLiteral("Join"), QStringLiteral("one\ntwo\nthree"),
         QStringLiteral("one two three")},
        {WidgetKind::trimClip, QStringLiteral("Trim"), QStringLiteral("  padded \n"), QStringLiteral("padded")},
        {WidgetKind::invertClip, QStringLiteral("Invert"), QStringLiteral("abc"), QStringLiteral("cba")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        // Set again for every case, so that no case works on the result of the one before it.
        QGuiApplication::clipboard()->setText(c.before, QClipboard::Clipboard);
        const WidgetDetailsContent items = content(c.kind);
        const WidgetDetailsItem* item = button(items, c.button);
        // A renamed button would otherwise lead to a null dereference on the next line instead of
        // a readable failure.
        ASSERT_NE(item, nullptr);
        item->action();
        // Waiting accepts a result that is there at once as well as one that arrives through the
        // event loop. If the text never matches, the message shows what the clipboard holds
        // instead.
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard) == c.after; }))
            << QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString();
    }
}

// Beyond the table in the first test, this requires the content to be exactly one item. An extra
// item of any role would fail here.
TEST_F(WidgetDetailsUtilityTest, kindsWithoutAButtonShowTheirDescriptionOnly)
{
    const std::vector<std::pair<WidgetKind, QString>> cases = {
        {WidgetKind::worldClock, QStringLiteral("Local time for a city you pick. No network lookup.")},
        {WidgetKind::countdown, QStringLiteral("Tap to start a one-hour countdown from now.")},
        {WidgetKind::volume, QStringLiteral("Changes this computer\u2019s output volume through the standard volume settings. "
                                            "It does not list per-app devices.")},
        {WidgetKind::calculator, QStringLiteral("A tiny local calculator. C clears, = evaluates + \u2212 \u00d7 \u00f7.")},
        {WidgetKind::units, QStringLiteral("Local unit conversion. No network.")},
        {WidgetKind::appearanceToggle, QStringLiteral("Cycles this dock between system, light, and dark.")},
        {WidgetKind::shareClip, QStringLiteral("Offers the current clipboard text through AirDrop when available.")},
        {WidgetKind::uptime, QStringLiteral("Time since this computer last booted, from /proc/uptime.")},
        {WidgetKind::weekNumber, QStringLiteral("Shows the current week of year from the system calendar.")},
    };
    for (const auto& [kind, description] : cases) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const WidgetDetailsContent items = content(kind);
        // Guards the `items[0]` accesses below and rules out further items in the same check.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].role, Role::description);
        EXPECT_EQ(items[0].text, description);
    }
}

// Builds every panel twice, over a live and a preview kit. Hidden files and the microphone are the
// two rows whose titles differ; the other four show that a preview does not change titles by
// itself.
TEST_F(WidgetDetailsUtilityTest, buttonTitlesFollowTheKitStateWhenThePanelIsBuilt)
{
    // A separate store with its own kit, so both states exist side by side and neither has to be
    // switched during the loop.
    auto preview = makeStore(true);
    struct Case {
        WidgetKind kind;
        QString live;    // a fresh kit
        QString sample;  // a preview kit: hidden files shown, microphone muted
    };
    const std::vector<Case> cases = {
        {WidgetKind::network, QStringLiteral("Turn Wi-Fi off"), QStringLiteral("Turn Wi-Fi off")},
        {WidgetKind::bluetooth, QStringLiteral("Turn off"), QStringLiteral("Turn off")},
        {WidgetKind::focusToggle, QStringLiteral("Turn Focus on"), QStringLiteral("Turn Focus on")},
        {WidgetKind::hideDesktop, QStringLiteral("Hide windows"), QStringLiteral("Hide windows")},
        {WidgetKind::hiddenFiles, QStringLiteral("Show dots"), QStringLiteral("Hide dots")},
        {WidgetKind::muteMic, QStringLiteral("Mute"), QStringLiteral("Unmute")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        // Comparing with a list of one title also proves that the panel has exactly one button.
        EXPECT_EQ(texts(content(c.kind)).mid(1), QStringList{c.live});
        EXPECT_EQ(texts(content(c.kind, preview.get())).mid(1), QStringList{c.sample});
    }
}

// Separates two moments: the texts are fixed when the content is built, while the action looks at
// the kit when it is clicked.
TEST_F(WidgetDetailsUtilityTest, stayAwakeTextsFollowTheStateAndAClickReadsItAgain)
{
    UtilityKit* kit = kitOf(store.get());
    // Has to come before the content is built, or the panel would offer "Stay awake" and the
    // lookups of "Allow sleep" would find nothing.
    kit->setStayAwake(true);
    // Kept for the whole test and never rebuilt, so its button plays the part of a panel left open
    // while the state changes.
    const WidgetDetailsContent held = content(WidgetKind::stayAwake);
    EXPECT_EQ(texts(held), (QStringList{QStringLiteral("Display sleep is blocked until you turn this off or quit PierLane."),
                                        QStringLiteral("Allow sleep")}));
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_FALSE(kit->stayAwake());
    // New content is needed to see the new texts, as `held` still carries the old ones.
    EXPECT_EQ(texts(content(WidgetKind::stayAwake)),
              (QStringList{QStringLiteral("Click to keep the display awake."), QStringLiteral("Stay awake")}));

    // An old panel's click still toggles from the state as it is now.
    kit->setStayAwake(true);
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_FALSE(kit->stayAwake());
    // The kit is off after the click above, so the same button now turns it on although its title
    // still reads "Allow sleep". An action that simply set the state to off would pass the earlier
    // checks and fail here.
    button(held, QStringLiteral("Allow sleep"))->action();
    EXPECT_TRUE(kit->stayAwake());
}

// The name decides the description and the bookmark decides the title, independently of each
// other.
TEST_F(WidgetDetailsUtilityTest, folderTextAndTitleFollowNameAndBookmark)
{
    const QString pinned = QStringLiteral(
        "Pinned folder: Projects. Click to open it in the file manager. Add as many folder widgets as you need.");
    const QString unpinned = QStringLiteral("Pin any folder you use often. Each widget keeps its own folder.");
    // An absent name or bookmark is `nullopt`, as in the widget's own fields, not an empty string
    // or empty byte array.
    struct Case {
        std::optional<QString> name;
        std::optional<QByteArray> bookmark;
        QString description;
        QString title;
    };
    // The middle row tells the two fields apart: with a name but no bookmark, the description
    // already says "Pinned folder: Projects" while the button still offers to choose a folder and
    // not to replace one.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, unpinned, QStringLiteral("Choose folder\u2026")},
        {QStringLiteral("Projects"), std::nullopt, pinned, QStringLiteral("Choose folder\u2026")},
        {QStringLiteral("Projects"), QByteArrayLiteral("bookmark"), pinned, QStringLiteral("Replace folder\u2026")},
    };
    for (const Case& c : cases) {
        DockWidget widget = DockWidget::create(WidgetKind::folder);
        widget.folderName = c.name;
        widget.folderBookmark = c.bookmark;
        EXPECT_EQ(texts(WidgetDetails::utilityContent(context(store.get(), widget))), (QStringList{c.description, c.title}));
    }

    // The button asks the store for a folder for this widget.
    std::optional<QUuid> asked;
    // Takes the place of the folder chooser for this store. It records the id it is called with
    // and returns no choice, so no folder has to exist for the test.
    store->folders()->chooser = [&](const QUuid& id) -> std::optional<FolderPins::Choice> {
        asked = id;
        return std::nullopt;
    };
    // Kept in a variable because its id is compared below; `content` would create a widget that
    // the test cannot reach.
    const DockWidget widget = DockWidget::create(WidgetKind::folder);
    const WidgetDetailsContent items = WidgetDetails::utilityContent(context(store.get(), widget));
    button(items, QStringLiteral("Choose folder\u2026"))->action();
    // Compares an optional with a plain id. An empty optional equals no id, so the check also
    // fails when the chooser was not called. It runs right after the click, so the chooser has to
    // be called within the action.
    EXPECT_EQ(asked, widget.id);
}

// Follows one generated value to the three places it must reach: the kit's last UUID, the
// clipboard and the kit's latest clip.
TEST_F(WidgetDetailsUtilityTest, uuidGoesToTheKitAndTheClipboardInLowerCase)
{
    UtilityKit* kit = kitOf(store.get());
    const WidgetDetailsContent items = content(WidgetKind::uuidMake);
    button(items, QStringLiteral("Generate"))->action();
    // A copy, so the second click below can be compared with the first value.
    const QString uuid = kit->lastUUID();
    // 32 hex digits and 4 hyphens make 36 characters. The braces that `QUuid::toString` adds by
    // default would make it 38.
    EXPECT_EQ(uuid.size(), 36);
    // The character class has no capitals, so an upper-case UUID of the right shape does not
    // match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(uuid)
                    .hasMatch());
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), uuid);
    EXPECT_EQ(kit->latestClip(), uuid);

    // The same item is clicked again without rebuilding the content. The new value shows that the
    // UUID is made at the click and not when the panel is built.
    button(items, QStringLiteral("Generate"))->action();
    EXPECT_NE(kit->lastUUID(), uuid);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), kit->lastUUID());
}

// `USER` is set to a made-up name while the expected name comes from the system, so an
// implementation that reads the variable gives itself away.
TEST_F(WidgetDetailsUtilityTest, userNameGoesToTheKitAndTheClipboard)
{
    // The account's name, whatever USER says.
    ScopedEnvironment user("USER", QByteArrayLiteral("ada"));
    QProcess id;
    // `id -un` prints the name of the effective user from the account database and does not look
    // at `USER`.
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished(5000));
    // `id` ends its output with a newline, which has to go before the comparison.
    const QString account = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    // An empty name would mean that `id` gave nothing to compare with, so the test stops here
    // instead of checking against an empty string.
    ASSERT_FALSE(account.isEmpty());
    UtilityKit* kit = kitOf(store.get());
    button(content(WidgetKind::userName), QStringLiteral("Copy"))->action();
    EXPECT_EQ(kit->userName(), account);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), account);
    EXPECT_EQ(kit->latestClip(), account);
}

// Holds the first flush open so that the second click surely arrives while it is running. Without
// the pause, the first could finish early and the second click would rightly start a new job.
TEST_F(WidgetDetailsUtilityTest, flushClickedTwiceSubmitsOneJob)
{
    UtilityKit* kit = kitOf(store.get());
    // The flush runs until the test lets it finish.
    auto system = std::make_shared<MemorySystemControls>();
    // Paused before the kit gets it and before any click, so the first flush cannot slip through.
    system->pause();
    kit->setSystemControls(system);
    const WidgetDetailsContent items = content(WidgetKind::flushDNS);
    const WidgetDetailsItem* flush = button(items, QStringLiteral("Flush"));
    ASSERT_NE(flush, nullptr);

    flush->action();
    // The status changes within the click itself, ahead of the result. It is the sign that a job
    // is under way.
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));
    int changes = 0;
    // Connected after the first click, so the change to "Flushing…" is not counted. What is
    // counted is the effect of the second click, and that must be nothing.
    QObject::connect(kit, &UtilityKit::textsChanged, [&] { ++changes; });
    flush->action();
    // Checked before `resume`, because the finished flush changes the status as well.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));

    system->resume();
    ASSERT_TRUE(waitUntil([&] { return kit->dnsStatus() == QStringLiteral("Flushed"); }));
    // Counted once the status is "Flushed". The test keeps its own `shared_ptr` to the controls,
    // which lets it read the calls after handing them to the kit.
    EXPECT_EQ(system->calls().count(QStringLiteral("flushDnsCache")), 1);
}

// Covers both sides of one button: in a preview the click starts no job and leaves the text alone,
// in a live kit it replaces the initial text with a reading.
TEST_F(WidgetDetailsUtilityTest, diskFreeReadsNothingInAPreviewKit)
{
    auto preview = makeStore(true);
    UtilityKit* sample = kitOf(preview.get());
    const QString before = sample->diskFree();
    button(content(WidgetKind::diskFree, preview.get()), QStringLiteral("Refresh"))->action();
    // Asked directly after the click, when a job started by it would still be listed under this
    // name.
    EXPECT_FALSE(sample->commands().isRunning(QStringLiteral("diskFree")));
    // Gives the event loop some time, so a result delivered late would show in the comparison
    // below.
    spinFor(50);
    EXPECT_EQ(sample->diskFree(), before);

    // The live kit reads the free space.
    UtilityKit* kit = kitOf(store.get());
    // The wait below ends as soon as the text is something other than "Checking". If the kit
    // started with another text, the wait would succeed without any reading, hence the assertion.
    ASSERT_EQ(kit->diskFree(), QStringLiteral("Checking"));
    button(content(WidgetKind::diskFree), QStringLiteral("Refresh"))->action();
    ASSERT_TRUE(waitUntil([&] { return kit->diskFree() != QStringLiteral("Checking"); }));
    // The amount depends on the machine, so the check is limited to the ending.
    EXPECT_TRUE(kit->diskFree().endsWith(QStringLiteral(" free"))) << kit->diskFree().toStdString();
}

// The preview half looks at the `enabled` flag and does not click; the live half also follows the
// click to the desk tools.
TEST_F(WidgetDetailsUtilityTest, clipboardWindowButtonIsDisabledInAPreviewStore)
{
    auto preview = makeStore(true);
    // The content outlives the pointer into it.
    const WidgetDetailsContent previewItems = content(WidgetKind::clipboard, preview.get());
    const WidgetDetailsItem* disabled = button(previewItems, QStringLiteral("Open clipboard\u2026"));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->enabled);

    const WidgetDetailsContent items = content(WidgetKind::clipboard);
    const WidgetDetailsItem* enabled = button(items, QStringLiteral("Open clipboard\u2026"));
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(enabled->enabled);
    testsupport::RecordingDeskTools tools;
    // Installed after `items` was built. The click still reaches the recorder because the context
    // carries the address of `deskTools`, and the tools are looked up through it when the action
    // runs.
    deskTools.tools = &tools;
    enabled->action();
    EXPECT_EQ(tools.calls, QStringList{"clipboardHistory"});
    // `tools` is a local and ends with the test body, while `deskTools` is a member that lives
    // longer. Clearing the pointer keeps it from dangling.
    deskTools.tools = nullptr;
}

// For the Trash, the titles and their order are checked and neither button is clicked.
TEST_F(WidgetDetailsUtilityTest, trashOffersOpenAndEmptyAndPlainKindsRunTheirOperation)
{
    EXPECT_EQ(texts(content(WidgetKind::trash)).mid(1),
              (QStringList{QStringLiteral("Open Trash"), QStringLiteral("Empty Trash")}));

    // A plain row runs its kit operation: here the Base64 transform.
    QGuiApplication::clipboard()->setText(QStringLiteral("hi"), QClipboard::Clipboard);
    button(content(WidgetKind::base64), QStringLiteral("Encode"))->action();
    // Read without waiting, unlike in the table test above, so this also requires the Base64
    // transform to finish within the click.
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("aGk="));
}
