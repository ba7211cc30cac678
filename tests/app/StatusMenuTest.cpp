// The status item's menu (offscreen: no system tray, the menu exists anyway)
// and the steps of its toggles.
#include "app/StatusMenu.h"
#include "app/DeskToolsHost.h"
#include "app/StatusButton.h"
#include "app/ShellDelegateFixture.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/UpdateService.h"
#include "tools/OCRHotKey.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The combinations a StatusMenu registers on construction, in this order, for the full screen and
// the area capture. The refusal, the expected attempts and the simulated presses below share these
// two values.
const QKeyCombination ctrlShift1(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1);
const QKeyCombination ctrlShift2(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2);

// One row of a menu: "-" is a separator, "*" a checkable item.
struct Row {
    // Also decides the row's kind: when it equals the separator's title, expectRows ignores the
    // two fields below.
    QString title;
    // Shortcut in the text form QKeySequence parses. Left empty it becomes an empty sequence, so a
    // row without a key demands that the item has no shortcut.
    QString key = {};
    // Checked in both directions: a row that leaves this false fails when its item turns out to be
    // checkable.
    bool checkable = false;
};

const Row separator{QStringLiteral("-")};

// Compares one level of a menu with the expected rows, position by position. A submenu appears
// here as its title row alone; its own rows take a second call with the submenu itself.
void expectRows(QMenu* menu, const std::vector<Row>& rows)
{
    const QList<QAction*> items = menu->actions();
    // Must stay fatal, since the loop indexes both lists by the same counter. ASSERT needs a
    // function returning void, and it leaves this helper, not the test that called it.
    ASSERT_EQ(items.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are numbered from 1 in failure messages, while the menu's actions are indexed from
        // 0: "row 9" is actions()[8].
        SCOPED_TRACE(QStringLiteral("row %1: %2").arg(i + 1).arg(rows[i].title).toStdString());
        // A separator has no title, key or mark worth comparing, so the row ends here. The check
        // that follows for other rows catches a separator in an item's place.
        if (rows[i].title == separator.title) {
            EXPECT_TRUE(items[i]->isSeparator());
            continue;
        }
        EXPECT_FALSE(items[i]->isSeparator());
        EXPECT_EQ(items[i]->text(), rows[i].title);
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(rows[i].key));
        EXPECT_EQ(items[i]->isCheckable(), rows[i].checkable);
    }
}

// Depth-first search by exact title through the menu and its submenus; the first match wins, and
// nullptr means no match. A title used twice would always yield the earlier item, so the titles
// looked up must be unique.
QAction* itemTitled(QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (item->text() == title)
            return item;
        // The item that carries a submenu has already been compared by its own title, so "Desk
        // tools" finds that item rather than something inside it. A miss in the submenu lets the
        // search go on with the next sibling.
        if (item->menu()) {
            if (QAction* found = itemTitled(item->menu(), title))
                return found;
        }
    }
    return nullptr;
}

// Supplies what a StatusMenu is built from. Each test makes its menu as a local, so the menu is
// gone before the hot keys, the update service and the call log it works with.
class StatusMenuTest : public ::testing::Test {
protected:
    // Every command records its name; the sender of those that get one is
    // kept too.
    StatusMenuActions recordingActions()
    {
        StatusMenuActions actions;
        // The returned command captures the fixture and the bare character pointer. The pointer
        // stays valid because the names passed in are string literals; the commands themselves
        // must not run after the fixture is destroyed.
        auto plain = [this](const char* name) { return [this, name] { calls.append(QLatin1String(name)); }; };
        auto withSender = [this](const char* name) {
            return [this, name](QAction* sender) {
                calls.append(QLatin1String(name));
                senders.append(sender);
            };
        };
        // Each command records the name of the field it is stored in, so a menu item wired to the
        // wrong field shows up as a wrong name in the log.
        actions.openEditor = plain("openEditor");
        actions.toggleDock = plain("toggleDock");
        // This toggle, the login one and the stay-awake one take the triggering item, which lets a
        // command set the mark itself once it knows the outcome. The other commands get no
        // argument.
        actions.toggleAutohide = withSender("toggleAutohide");
        actions.toggleLogin = withSender("toggleLogin");
        actions.useOriginalDock = plain("useOriginalDock");
        actions.enablePierLane = plain("enablePierLane");
        actions.copyLatestClip = plain("copyLatestClip");
        actions.openFileShelf = plain("openFileShelf");
        actions.toggleStayAwake = withSender("toggleStayAwake");
        actions.sampleColor = plain("sampleColor");
        actions.cleanCopiedLink = plain("cleanCopiedLink");
        actions.openPresentationPDF = plain("openPresentationPDF");
        actions.openRecorder = plain("openRecorder");
        actions.openOCR = plain("openOCR");
        actions.openLocalUtilities = plain("openLocalUtilities");
        actions.openPDFWorkbench = plain("openPDFWorkbench");
        actions.openTeleprompter = plain("openTeleprompter");
        actions.copyScreenText = plain("copyScreenText");
        actions.copySelectedAreaText = plain("copySelectedAreaText");
        actions.toggleNotch = plain("toggleNotch");
        actions.togglePresentation = plain("togglePresentation");
        actions.showWelcome = plain("showWelcome");
        actions.quit = plain("quit");
        return actions;
    }

    // Declared before the two OCRHotKeys because they are constructed on it; members are built in
    // declaration order and destroyed in reverse.
    MemoryGlobalHotKeys hotKeys;
    OCRHotKey screenKey{OCRShortcut::fullScreen, [] {}, hotKeys};
    OCRHotKey areaKey{OCRShortcut::region, [] {}, hotKeys};
    UpdateService updates;
    // Names of the commands run, in order. Tests clear it before each step so that comparing the
    // whole list also proves that nothing else ran.
    QStringList calls;
    // Grows separately from the call log: clearing the calls leaves it alone, so a test can
    // compare all senders at its end.
    QList<QAction*> senders;
};

TEST_F(StatusMenuTest, TheMenuHasEveryItemInOrderWithItsKeyAndCheckMark)
{
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    ASSERT_NE(status.menu(), nullptr);
    // Holds with and without a tray: the tray icon must exist exactly when Qt reports a system
    // tray.
    EXPECT_EQ(status.trayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

    // The position of each row counts, separators included, because the checks after this list
    // pick items by index. The update line takes its text from the same service the menu was
    // given, so its wording is not fixed here.
    expectRows(status.menu(), {
                                  {QStringLiteral("Customize PierLane…"), QStringLiteral("Ctrl+,")},
                                  {QStringLiteral("Show / hide dock")},
                                  {QStringLiteral("Automatically hide dock"), {}, true},
                                  {QStringLiteral("Launch at login"), {}, true},
                                  separator,
                                  {QStringLiteral("Use the system dock"), {}, true},
                                  {QStringLiteral("Enable PierLane")},
                                  separator,
                                  {QStringLiteral("Desk tools")},
                                  separator,
                                  {updates.statusText()},
                                  {QStringLiteral("Check for Updates…")},
                                  {QStringLiteral("Welcome to PierLane…")},
                                  {QStringLiteral("Quit PierLane"), QStringLiteral("Ctrl+Q")},
                              });
    // Index 8 counts the two separators at 4 and 7. The update line is at 10, after the separator
    // at 9. Inserting a row above either one means adjusting these indexes too.
    QAction* deskTools = status.menu()->actions()[8];
    ASSERT_NE(deskTools->menu(), nullptr);
    EXPECT_EQ(deskTools->menu()->title(), QStringLiteral("Desk tools"));
    EXPECT_FALSE(status.menu()->actions()[10]->isEnabled()); // the update status line
    // The two capture rows show as text the same combinations that the menu registers as global
    // hot keys.
    expectRows(deskTools->menu(), {
                                      {QStringLiteral("Clipboard history…")},
                                      {QStringLiteral("Shared file shelf…")},
                                      {QStringLiteral("Stay awake"), {}, true},
                                      {QStringLiteral("Sample color")},
                                      {QStringLiteral("Clean copied link")},
                                      separator,
                                      {QStringLiteral("Presentations to PDF…")},
                                      {QStringLiteral("Screen recorder…")},
                                      {QStringLiteral("Recognize text…")},
                                      {QStringLiteral("Local utilities…")},
                                      {QStringLiteral("PDF workbench…")},
                                      {QStringLiteral("Script reader…")},
                                      {QStringLiteral("Copy text from screen"), QStringLiteral("Ctrl+Shift+1")},
                                      {QStringLiteral("Copy text from area…"), QStringLiteral("Ctrl+Shift+2")},
                                      {QStringLiteral("Show companion notch"), {}, true},
                                      {QStringLiteral("Presentation mode · hide overlays"), {}, true},
                                  });

    // The items the delegate keeps.
    EXPECT_EQ(status.autohideItem()->text(), QStringLiteral("Automatically hide dock"));
    // Each accessor is checked by title, because the other tests trust it to return the right item
    // and would otherwise read the mark or tooltip of a neighbour.
    EXPECT_EQ(status.loginItem()->text(), QStringLiteral("Launch at login"));
    EXPECT_EQ(status.originalDockItem()->text(), QStringLiteral("Use the system dock"));
    EXPECT_EQ(status.resumeDockItem()->text(), QStringLiteral("Enable PierLane"));
    EXPECT_EQ(status.stayAwakeItem()->text(), QStringLiteral("Stay awake"));
    EXPECT_EQ(status.screenTextItem()->text(), QStringLiteral("Copy text from screen"));
    EXPECT_EQ(status.areaTextItem()->text(), QStringLiteral("Copy text from area…"));
    EXPECT_EQ(status.notchItem()->text(), QStringLiteral("Show companion notch"));
    EXPECT_EQ(status.presentationItem()->text(), QStringLiteral("Presentation mode · hide overlays"));
}

TEST_F(StatusMenuTest, EachItemRunsItsOwnCommand)
{
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    // One row for each command that recordingActions fills. "Check for Updates…" has no command
    // there, and the update line is disabled, so neither is listed. The system dock item runs
    // useOriginalDock here because it is still unticked; its ticked case has a test of its own.
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Customize PierLane…"), QStringLiteral("openEditor")},
        {QStringLiteral("Show / hide dock"), QStringLiteral("toggleDock")},
        {QStringLiteral("Automatically hide dock"), QStringLiteral("toggleAutohide")},
        {QStringLiteral("Launch at login"), QStringLiteral("toggleLogin")},
        {QStringLiteral("Use the system dock"), QStringLiteral("useOriginalDock")},
        {QStringLiteral("Enable PierLane"), QStringLiteral("enablePierLane")},
        {QStringLiteral("Clipboard history…"), QStringLiteral("copyLatestClip")},
        {QStringLiteral("Shared file shelf…"), QStringLiteral("openFileShelf")},
        {QStringLiteral("Stay awake"), QStringLiteral("toggleStayAwake")},
        {QStringLiteral("Sample color"), QStringLiteral("sampleColor")},
        {QStringLiteral("Clean copied link"), QStringLiteral("cleanCopiedLink")},
        {QStringLiteral("Presentations to PDF…"), QStringLiteral("openPresentationPDF")},
        {QStringLiteral("Screen recorder…"), QStringLiteral("openRecorder")},
        {QStringLiteral("Recognize text…"), QStringLiteral("openOCR")},
        {QStringLiteral("Local utilities…"), QStringLiteral("openLocalUtilities")},
        {QStringLiteral("PDF workbench…"), QStringLiteral("openPDFWorkbench")},
        {QStringLiteral("Script reader…"), QStringLiteral("openTeleprompter")},
        {QStringLiteral("Copy text from screen"), QStringLiteral("copyScreenText")},
        {QStringLiteral("Copy text from area…"), QStringLiteral("copySelectedAreaText")},
        {QStringLiteral("Show companion notch"), QStringLiteral("toggleNotch")},
        {QStringLiteral("Presentation mode · hide overlays"), QStringLiteral("togglePresentation")},
        {QStringLiteral("Welcome to PierLane…"), QStringLiteral("showWelcome")},
        {QStringLiteral("Quit PierLane"), QStringLiteral("quit")},
    };
    for (const auto& [title, command] : rows) {
        SCOPED_TRACE(title.toStdString());
        // The search goes into "Desk tools" as well, so the table need not say which menu an item
        // is in.
        QAction* item = itemTitled(status.menu(), title);
        ASSERT_NE(item, nullptr);
        calls.clear();
        item->trigger();
        // Compares the whole list, not just membership: a command that runs twice, or a second
        // command running along with it, fails too.
        EXPECT_EQ(calls, QStringList{command});
    }
    // The three toggles receive the item that sent them.
    EXPECT_EQ(senders, (QList<QAction*>{status.autohideItem(), status.loginItem(), status.stayAwakeItem()}));
}

TEST_F(StatusMenuTest, TheKeysTheMenuShowsWorkInEveryWindowOfOursAndInTheOpenMenu)
{
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    // A plain window that is told nothing about the menu, standing for any window of the
    // application.
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so a key sent before activation could miss
    // the item for reasons unrelated to the menu.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    // Lets anything the key press posted to the event loop run before the log is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList{QStringLiteral("openEditor")}) << "Ctrl+, in a window of ours";

    calls.clear();
    // popup() returns at once, where exec() would block in its own event loop and the key press
    // below would not be reached.
    status.menu()->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(status.menu()));
    // Sent to the menu itself, since an open popup takes the keyboard. The command must run once
    // here as well, and the menu must close.
    QTest::keyClick(status.menu(), Qt::Key_Comma, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList{QStringLiteral("openEditor")}) << "Ctrl+, in the open menu";
    EXPECT_FALSE(status.menu()->isVisible()) << "the menu stays open over the window it opened";

    // Other keys go on to the window as before.
    calls.clear();
    // Ctrl+. is the shortcut of no item in the menu, so no command may run for it.
    QTest::keyClick(&window, Qt::Key_Period, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(StatusMenuTest, TheSystemDockItemHandsTheDockBackOnceTicked)
{
    // The mode switch ticks the item while the system dock is in use;
    // choosing it then gives the desktop back to PierLane's dock.
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    // The same item serves both cases, so its mark at the moment of choosing is what selects the
    // command.
    QAction* item = status.originalDockItem();
    const std::vector<std::pair<bool, QString>> cases{
        {false, QStringLiteral("useOriginalDock")},
        {true, QStringLiteral("enablePierLane")},
    };
    for (const auto& [ticked, command] : cases) {
        SCOPED_TRACE(ticked);
        // setChecked() emits toggled but not triggered, so preparing the mark is not a choice. The
        // log is cleared after it so that the comparison covers trigger() alone.
        item->setChecked(ticked);
        calls.clear();
        item->trigger();
        EXPECT_EQ(calls, QStringList{command});
    }
}

TEST_F(StatusMenuTest, TheMenuStartsWithTheGivenCheckMarks)
{
    // All off, each mark on alone, then all on. The four single cases reveal two swapped marks,
    // which the all-off and all-on cases would let pass.
    const std::vector<StatusMenuChecks> cases{
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {false, false, true, false},  {false, false, false, true}, {true, true, true, true},
    };
    for (const StatusMenuChecks& checks : cases) {
        SCOPED_TRACE(::testing::Message() << checks.autoHide << checks.loginEnabled << checks.stayAwake << checks.notchEnabled);
        // Building a menu registers both hot keys, so each case gets its own registry and keys
        // instead of registering the fixture's again. The menu is declared last and is therefore
        // destroyed before them.
        MemoryGlobalHotKeys keys;
        OCRHotKey screen(OCRShortcut::fullScreen, [] {}, keys);
        OCRHotKey area(OCRShortcut::region, [] {}, keys);
        StatusMenu status(recordingActions(), checks, screen, area, updates);
        EXPECT_EQ(status.autohideItem()->isChecked(), checks.autoHide);
        EXPECT_EQ(status.loginItem()->isChecked(), checks.loginEnabled);
        EXPECT_EQ(status.stayAwakeItem()->isChecked(), checks.stayAwake);
        EXPECT_EQ(status.notchItem()->isChecked(), checks.notchEnabled);
        // The mode switch and the presentation subscription set these later.
        EXPECT_FALSE(status.originalDockItem()->isChecked());
        // Stays off even in the all-on case, as the given checks have no say over this item or the
        // system dock one.
        EXPECT_FALSE(status.presentationItem()->isChecked());
    }
}

TEST_F(StatusMenuTest, BuildingRegistersBothHotKeysAndARefusedOneExplainsItselfOnItsItem)
{
    // Must come before the menu is built, because the constructor makes the registrations and the
    // refusal would otherwise arrive too late.
    hotKeys.refuse(ctrlShift1, GlobalHotKeyError::keyInUse);
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    // The first key is refused and the second is still attempted: one failure does not end the
    // registration.
    EXPECT_EQ(hotKeys.attempts(), (QList<QKeyCombination>{ctrlShift1, ctrlShift2}));
    EXPECT_FALSE(screenKey.hotKey().has_value());
    EXPECT_TRUE(areaKey.hotKey().has_value());

    // Fatal because the next line dereferences the optional.
    ASSERT_TRUE(screenKey.registrationError().has_value());
    // The item repeats the registration's own error text, which begins with the combination, so
    // the user sees which key was refused.
    EXPECT_EQ(status.screenTextItem()->toolTip(), *screenKey.registrationError());
    EXPECT_TRUE(status.screenTextItem()->toolTip().startsWith(QStringLiteral("Ctrl+Shift+1 ")));
    // A registered key leaves its item without a tooltip of its own (Qt then
    // answers the title).
    EXPECT_EQ(status.areaTextItem()->toolTip(), status.areaTextItem()->text());
    // The refused item stays in place and working.
    EXPECT_TRUE(status.screenTextItem()->isEnabled());
    // Choosing the item does not depend on the global key: the command runs although its
    // registration failed.
    status.screenTextItem()->trigger();
    EXPECT_EQ(calls, QStringList{QStringLiteral("copyScreenText")});
}

TEST_F(StatusMenuTest, TooltipAndNotchItemRefresh)
{
    StatusMenu status(recordingActions(), {}, screenKey, areaKey, updates);
    // The tooltip is the one the item on screen carries: the tray's, or the
    // stand-in button's when there is no tray (as here, offscreen).
    auto shown = [&status] {
        // Reads the tooltip from whichever place the item has, so the test holds on a desktop with
        // a tray and without one. With neither, the returned text matches no expected tooltip and
        // the comparison fails readably.
        if (status.trayIcon())
            return status.trayIcon()->toolTip();
        return status.statusButton() ? status.statusButton()->toolTip() : QStringLiteral("(no status item)");
    };
    EXPECT_EQ(status.toolTip(), QStringLiteral("PierLane"));
    EXPECT_EQ(shown(), QStringLiteral("PierLane"));
    // The menu keeps the text and passes it on at once: both the stored value and the one on
    // screen must change.
    status.setToolTip(QStringLiteral("Original Dock active · Enable PierLane from this menu"));
    EXPECT_EQ(status.toolTip(), QStringLiteral("Original Dock active · Enable PierLane from this menu"));
    EXPECT_EQ(shown(), QStringLiteral("Original Dock active · Enable PierLane from this menu"));

    // Spoils the title first, so that the check after the refresh proves the title is written
    // again and not merely left as it was.
    status.notchItem()->setText(QStringLiteral("something else"));
    // One refresh does three things: it restores the title, sets the mark from its argument and
    // puts the tooltip back to the default. The dock message set above is gone afterwards, so a
    // caller that still needs its own tooltip has to set it after this call.
    status.refreshNotchItem(true);
    EXPECT_EQ(status.notchItem()->text(), QStringLiteral("Show companion notch"));
    EXPECT_TRUE(status.notchItem()->isChecked());
    EXPECT_EQ(status.toolTip(), QStringLiteral("PierLane"));
    EXPECT_EQ(shown(), QStringLiteral("PierLane"));
    status.refreshNotchItem(false);
    EXPECT_FALSE(status.notchItem()->isChecked());
}

TEST_F(StatusMenuTest, ChoosingACheckedItemDoesNotFlipItsMarkByItself)
{
    // Marks change only through the commands' rules: an item whose command
    // sets nothing keeps its mark.
    StatusMenu status(recordingActions(), {true, true, true, true}, screenKey, areaKey, updates);
    // The given checks do not cover this item, so it is ticked by hand. The presentation item
    // stays off, which makes the loop try five ticked items and one unticked.
    status.originalDockItem()->setChecked(true);
    for (QAction* item : {status.autohideItem(), status.loginItem(), status.stayAwakeItem(), status.notchItem(),
                          status.originalDockItem(), status.presentationItem()}) {
        SCOPED_TRACE(item->text().toStdString());
        const bool before = item->isChecked();
        // Qt flips a checkable action on trigger() before the command runs. The recording commands
        // set no mark, so an unchanged mark here means the menu itself undid that flip.
        item->trigger();
        EXPECT_EQ(item->isChecked(), before);
    }
}

TEST(StatusMenuToggles, AutoHideFlipsTheStoredValueAndAppliesIt)
{
    // One store is used for all the steps below, so each step starts from the value the previous
    // one left unless it sets or removes the key first.
    MemoryUserDefaults defaults;
    bool controllerExists = true;
    int applied = 0;
    // Passed as a function rather than a value, because the answer can change while the toggle
    // runs; a later step depends on that.
    auto exists = [&] { return controllerExists; };
    auto apply = [&] {
        // Counts the calls, so that the steps can tell "applied once" from "not applied at all".
        ++applied;
        // The controller reads the value already written.
        EXPECT_TRUE(defaults.contains(StatusMenu::autoHideKey));
    };

    // Unset reads false: the first choice writes true.
    EXPECT_TRUE(StatusMenu::toggleAutohide(defaults, exists, apply));
    // The key is spelled out here instead of using StatusMenu::autoHideKey. Renaming the
    // constant's value would lose the users' stored choice, and this line would then fail.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), true);
    EXPECT_EQ(applied, 1);
    // The stored true becomes false. The return value is the new mark, and it equals the stored
    // value as long as the controller exists.
    EXPECT_FALSE(StatusMenu::toggleAutohide(defaults, exists, apply));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), false);
    EXPECT_EQ(applied, 2);

    // Without a visibility controller: the mark is off, nothing is written.
    controllerExists = false;
    // Stored true and no controller: the answer is false although the store still says true, and
    // the count stays at 2. The mark thus shows that hiding is not in effect, and the preference
    // survives.
    defaults.setValue(QStringLiteral("autoHideDock"), true);
    EXPECT_FALSE(StatusMenu::toggleAutohide(defaults, exists, apply));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), true);
    EXPECT_EQ(applied, 2);

    // A controller gone while the preferences were applied: the mark is off.
    controllerExists = true;
    defaults.remove(QStringLiteral("autoHideDock"));
    // The controller is there at the start, so true is written and applied; the apply step then
    // removes it. The answer false with a stored true proves that existence is asked again after
    // applying.
    EXPECT_FALSE(StatusMenu::toggleAutohide(defaults, exists, [&] { controllerExists = false; }));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), true);

    // A value stored as text ("true") counts as true.
    controllerExists = true;
    // The text reads as true, so the toggle goes to false and stores a real boolean in place of
    // the text.
    defaults.setValue(QStringLiteral("autoHideDock"), QStringLiteral("true"));
    EXPECT_FALSE(StatusMenu::toggleAutohide(defaults, exists, apply));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), false);
}

TEST(StatusMenuToggles, LaunchAtLogin)
{
    struct Case {
        const char* name;
        LoginItemStatus status;
        // Unset means that registering succeeds; a text makes it fail with that reason. The next
        // field does the same for unregistering.
        std::optional<QString> registerFailure;
        std::optional<QString> unregisterFailure;
        std::optional<bool> mark;     // the answer: the new mark, or none to keep it
        // The login item's own status after the toggle, checked apart from the mark: awaiting
        // approval gives a mark of false but leaves the status as it was.
        LoginItemStatus statusAfter;
        int registers;
        int unregisters;
        int settingsOpened;
        QStringList messages;
    };
    // The mark has three answers. From notRegistered, success gives true with one registration; a
    // refusal also counts one attempt but gives no mark, one message and an unchanged status.
    // Awaiting approval gives a definite false, without any attempt to register or unregister.
    const std::vector<Case> cases{
        {"enabled: unregistered", LoginItemStatus::enabled, {}, {}, false, LoginItemStatus::notRegistered, 0, 1, 0, {}},
        {"not registered: registered", LoginItemStatus::notRegistered, {}, {}, true, LoginItemStatus::enabled, 1, 0, 0, {}},
        {"not found: a registration is tried", LoginItemStatus::notFound, {}, {}, true, LoginItemStatus::enabled, 1, 0, 0, {}},
        {"awaiting approval: the settings open, the mark stays off", LoginItemStatus::requiresApproval, {}, {}, false,
         LoginItemStatus::requiresApproval, 0, 0, 1, {}},
        {"refused registration", LoginItemStatus::notRegistered, QStringLiteral("The disk is full."), {}, std::nullopt,
         LoginItemStatus::notRegistered, 1, 0, 0, {QStringLiteral("Launch at login: The disk is full.")}},
        {"refused unregistration", LoginItemStatus::enabled, {}, QStringLiteral("Operation not permitted"), std::nullopt,
         LoginItemStatus::enabled, 0, 1, 0, {QStringLiteral("Launch at login: Operation not permitted")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLoginItem item(c.status);
        item.setRegisterFailure(c.registerFailure);
        item.setUnregisterFailure(c.unregisterFailure);
        QStringList messages;
        // The callback receives the finished text, with the reason already prefixed by "Launch at
        // login: ". Cases without a failure must leave the list empty.
        EXPECT_EQ(StatusMenu::toggleLogin(item, [&](const QString& text) { messages.append(text); }), c.mark);
        EXPECT_EQ(item.status(), c.statusAfter);
        EXPECT_EQ(item.registerCount(), c.registers);
        EXPECT_EQ(item.unregisterCount(), c.unregisters);
        EXPECT_EQ(item.settingsOpenedCount(), c.settingsOpened);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(StatusMenuToggles, ARefusedLoginItemKeepsTheMarkOfTheMenuItem)
{
    MemoryGlobalHotKeys keys;
    OCRHotKey screen(OCRShortcut::fullScreen, [] {}, keys);
    OCRHotKey area(OCRShortcut::region, [] {}, keys);
    UpdateService updates;
    // This and the message list are captured by reference in the command, so they are declared
    // before the menu and outlive it.
    MemoryLoginItem login(LoginItemStatus::notRegistered);
    login.setRegisterFailure(QStringLiteral("No autostart folder."));
    QStringList messages;
    StatusMenuActions actions;
    // As the delegate wires it.
    actions.toggleLogin = [&](QAction* sender) {
        // Tests whether there is an answer, not whether the answer is true: an answer of false
        // must still untick the item, and no answer must leave it alone.
        if (std::optional<bool> mark = StatusMenu::toggleLogin(login, [&](const QString& text) { messages.append(text); }))
            sender->setChecked(*mark);
    };
    StatusMenu status(actions, {}, screen, area, updates);

    // Refused: there is no answer, so the sender's mark is not touched. It stays off only because
    // the menu also undoes Qt's own flip on trigger().
    status.loginItem()->trigger();
    EXPECT_FALSE(status.loginItem()->isChecked());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Launch at login: No autostart folder.")});

    // With the failure lifted the same item registers, the status becomes enabled and the mark
    // goes on. The next step relies on that mark.
    login.setRegisterFailure(std::nullopt);
    status.loginItem()->trigger();
    EXPECT_TRUE(status.loginItem()->isChecked());
    // Changes the status behind the ticked item's back. Choosing it then opens the settings and
    // answers false, so the mark goes from on to off.
    login.setStatus(LoginItemStatus::requiresApproval);
    status.loginItem()->trigger();
    EXPECT_FALSE(status.loginItem()->isChecked());
    EXPECT_EQ(login.settingsOpenedCount(), 1);
}

TEST(StatusMenuToggles, EnableLoginAtLaunchRegistersOnlyAnUnregisteredItem)
{
    struct Case {
        const char* name;
        LoginItemStatus status;
        std::optional<QString> failure;
        // No value means nothing was attempted and the mark stays as it is. A refusal gives false
        // here, unlike in toggleLogin, where it gives no value.
        std::optional<bool> mark;
        int registers;
        QStringList messages;
    };
    // Just notRegistered leads to an attempt. notFound is left alone, although choosing the menu
    // item in that state does try a registration.
    const std::vector<Case> cases{
        {"registered", LoginItemStatus::notRegistered, {}, true, 1, {}},
        {"refused: the mark shows the status", LoginItemStatus::notRegistered, QStringLiteral("Denied."), false, 1,
         {QStringLiteral("Launch at login: Denied.")}},
        {"enabled already", LoginItemStatus::enabled, {}, std::nullopt, 0, {}},
        {"awaiting approval", LoginItemStatus::requiresApproval, {}, std::nullopt, 0, {}},
        {"not found", LoginItemStatus::notFound, {}, std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLoginItem item(c.status);
        item.setRegisterFailure(c.failure);
        QStringList messages;
        EXPECT_EQ(StatusMenu::enableLoginAtLaunch(item, [&](const QString& text) { messages.append(text); }), c.mark);
        EXPECT_EQ(item.registerCount(), c.registers);
        // Zero for awaiting approval too: starting the application must not open the settings by
        // itself, which toggleLogin does in that state.
        EXPECT_EQ(item.settingsOpenedCount(), 0);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(StatusMenuToggles, StayAwakeMarkFollowsTheStateReadAfterwards)
{
    struct Case {
        const char* name;
        bool before;
        bool honoured; // whether the utility kit takes the new state
        bool mark;
    };
    const std::vector<Case> cases{
        {"switched on", false, true, true},
        {"switched off", true, true, false},
        {"refused: stays off", false, false, false},
        {"refused: stays on", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands for the real state. The setter below changes it just when the case honours the
        // request, which is how a refusal is simulated.
        bool state = c.before;
        QList<bool> requested;
        // The toggle reads the state, requests its opposite and reads again for the mark. Refused
        // while on: before is true, false is requested, the state stays true, so the mark is true
        // and not the requested false.
        const bool mark = StatusMenu::toggleStayAwake([&] { return state; }, [&](bool wanted) {
            requested.append(wanted);
            if (c.honoured)
                state = wanted;
        });
        EXPECT_EQ(mark, c.mark);
        // A list with one element: exactly one request is made, for the opposite of the starting
        // state, and a refusal is not retried.
        EXPECT_EQ(requested, QList<bool>{!c.before});
    }
}

// Unlike the tests above, these launch the application delegate, so hot keys and menu items go
// through its real wiring instead of recording commands.
class StatusMenuShellTest : public pierlane::testsupport::ShellDelegateFixture {};

TEST_F(StatusMenuShellTest, EachAreaCaptureRequestStartsTheAreaCaptureWithoutTheWindow)
{
    AppDelegate& delegate = launch();
    ASSERT_NE(delegate.status(), nullptr);
    // Fetched once and used for all requests. Its window must still be null after each of them, so
    // nothing in this test may open the text recognition window.
    OCRWindowController& ocr = delegate.deskTools().textRecognition();
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    // The display capture needs a display under the pointer, which this
    // shell without a screen backend has not: its request does nothing.
    const std::vector<Case> cases{
        {"Ctrl+Shift+2", [this] { EXPECT_TRUE(m_hotKeys->press(ctrlShift2)); }},
        {"Copy text from area\u2026", [&] { delegate.status()->areaTextItem()->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hot key and the menu item must lead to the same capture with the same message and
        // source name. For the hot key, the request also checks that the press was accepted.
        c.request();
        EXPECT_TRUE(ocr.model().isCapturing());
        EXPECT_EQ(ocr.model().message(), QStringLiteral("Select an area to copy its text. Escape cancels."));
        EXPECT_EQ(ocr.model().sourceName(), QStringLiteral("Screen region"));
        EXPECT_EQ(ocr.window(), nullptr) << "a capture request does not open the window";
        // Ends the capture before the next case. Otherwise isCapturing() would still be true from
        // the first request and would prove nothing about the second.
        ocr.cancelCapture();
        EXPECT_FALSE(ocr.model().isCapturing());
    }
    // The list is a temporary, which the range-based for keeps alive until the loop ends. The key
    // press must still be accepted here, even though no capture follows from it.
    for (const Case& c : std::vector<Case>{
             {"Ctrl+Shift+1", [this] { EXPECT_TRUE(m_hotKeys->press(ctrlShift1)); }},
             {"Copy text from screen", [&] { delegate.status()->screenTextItem()->trigger(); }},
         }) {
        SCOPED_TRACE(c.name);
        c.request();
        EXPECT_FALSE(ocr.model().isBusy());
        EXPECT_EQ(ocr.window(), nullptr);
    }
}

TEST_F(StatusMenuShellTest, EveryToolOpensItsWindowWithoutANote)
{
    AppDelegate& delegate = launch();
    // Collects the message boxes on screen at the moment of the call. Hidden ones are skipped,
    // because a top-level widget can still exist without being shown.
    const auto notes = [] {
        QList<QMessageBox*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                shown.append(box);
        return shown;
    };
    // The starting point: with no note after launch, a note found later must come from opening a
    // tool.
    ASSERT_TRUE(notes().isEmpty());
    // The script reader, Local utilities, text recognition and the PDF
    // workbench open their windows, no note.
    delegate.deskTools().showTeleprompter(false);
    // Looked up by title among the visible top-level windows, whereas the text recognition and PDF
    // windows are reached through their controllers below.
    QWidget* script = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Script Reader"))
            script = widget;
    }
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(notes().isEmpty());
    delegate.deskTools().showLocalUtilities();
    delegate.deskTools().showTextRecognition();
    delegate.deskTools().showPDFWorkbench();
    EXPECT_TRUE(notes().isEmpty());
    // Fatal because the title is read through this pointer next; the controller returns null until
    // its window has been made.
    ASSERT_NE(delegate.deskTools().pdfWorkbench().window(), nullptr);
    EXPECT_EQ(delegate.deskTools().pdfWorkbench().window()->windowTitle(), QStringLiteral("PDF Workbench"));
    ASSERT_NE(delegate.deskTools().textRecognition().window(), nullptr);
    EXPECT_EQ(delegate.deskTools().textRecognition().window()->windowTitle(), QStringLiteral("Extract Text"));
}

} // namespace
