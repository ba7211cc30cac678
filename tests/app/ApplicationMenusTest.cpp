// The main menu's key equivalents in the application's windows (offscreen):
// the editing commands reach the focused widget, Ctrl+Q quits.
#include "app/ApplicationMenus.h"
#include "support/UpdateService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// A focusable widget that handles no keys itself and records the editing
// commands it is sent.
class EditTarget : public QWidget {
    Q_OBJECT
public:
    // A plain QWidget has Qt::NoFocus by default; the strong policy lets this one take focus by
    // Tab and by click.
    EditTarget() { setFocusPolicy(Qt::StrongFocus); }
    // One entry per call, in call order, so a command delivered twice shows as two equal entries.
    QStringList calls;
public slots:
    // The slot names equal the action strings the first test expects from
    // ApplicationMenus::commands(). Being slots, they can also be invoked by name through the
    // meta-object, so renaming one breaks that match.
    void undo() { calls.append(QStringLiteral("undo")); }
    void redo() { calls.append(QStringLiteral("redo")); }
    void cut() { calls.append(QStringLiteral("cut")); }
    void copy() { calls.append(QStringLiteral("copy")); }
    void paste() { calls.append(QStringLiteral("paste")); }
    void selectAll() { calls.append(QStringLiteral("selectAll")); }
};

// GoogleTest builds a new fixture for each test, so the counter starts at 0 and the target's call
// list starts empty every time.
class ApplicationMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout installs itself on the window, and the widgets added to it become the
        // window's children. The window deletes them, so the raw pointers below need no delete.
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        target = new EditTarget;
        button = new QPushButton(QStringLiteral("Plain"));
        layout->addWidget(field);
        layout->addWidget(target);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        // Keyboard focus follows the active window, so the tests must not start before activation.
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void focus(QWidget* widget)
    {
        widget->setFocus();
        // Checked at once, because every later key or trigger relies on this widget holding the
        // focus.
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    int terminations = 0;
    // Members are initialized in declaration order, so this must stay above the menus, whose
    // constructor receives it.
    UpdateService updates;
    // Menus of the test's own; ones installed for the process by an earlier
    // test would see the keys only after these.
    ApplicationMenus::Menus menus{[this] { ++terminations; }, updates};
    // Declared after the menus and therefore destroyed before them, together with its child
    // widgets.
    QWidget window;
    QLineEdit* field = nullptr;
    EditTarget* target = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(ApplicationMenusTest, TheMenusHoldTheUpdateItemsQuitAndTheEditCommands)
{
    QMenu* application = menus.applicationMenu();
    QMenu* edit = menus.editMenu();
    EXPECT_EQ(application->title(), QStringLiteral("PierLane"));
    const QList<QAction*> appItems = application->actions();
    // Fatal on a mismatch, since the fixed indices below would otherwise run past the end of the
    // list.
    ASSERT_EQ(appItems.size(), 4);
    EXPECT_EQ(appItems[0]->text(), updates.statusText());
    EXPECT_FALSE(appItems[0]->isEnabled());
    EXPECT_EQ(appItems[1]->text(), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(appItems[2]->isSeparator());
    EXPECT_EQ(appItems[3]->text(), QStringLiteral("Quit PierLane"));
    EXPECT_EQ(appItems[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    struct Row {
        const char* title;
        const char* action;
        const char* key;
    };
    // Row order matters: index i is used for this table, the command table and the Edit menu
    // alike. For i = 1, all three must give Redo with Ctrl+Shift+Z.
    const std::vector<Row> expected{
        {"Undo", "undo", "Ctrl+Z"}, {"Redo", "redo", "Ctrl+Shift+Z"}, {"Cut", "cut", "Ctrl+X"},
        {"Copy", "copy", "Ctrl+C"}, {"Paste", "paste", "Ctrl+V"},     {"Select All", "selectAll", "Ctrl+A"},
    };
    EXPECT_EQ(edit->title(), QStringLiteral("Edit"));
    const std::vector<ApplicationMenus::Command>& commands = ApplicationMenus::commands();
    const QList<QAction*> editItems = edit->actions();
    ASSERT_EQ(commands.size(), expected.size());
    ASSERT_EQ(editItems.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(commands[i].title, QLatin1String(expected[i].title));
        EXPECT_EQ(commands[i].action, QLatin1String(expected[i].action));
        // Both sides become key sequences, so the keys are compared rather than their spelling.
        EXPECT_EQ(QKeySequence(commands[i].key), QKeySequence(QLatin1String(expected[i].key)));
        EXPECT_EQ(editItems[i]->text(), QLatin1String(expected[i].title));
        EXPECT_EQ(editItems[i]->shortcut(), QKeySequence(QLatin1String(expected[i].key)));
    }
}

TEST(ApplicationMenus, InstallMakesTheApplicationsMenusOnce)
{
    // The installed menus live as long as the application: their terminate
    // functions count into statics, not into this test's frame.
    static int firstTerminations = 0;
    static int laterTerminations = 0;
    // Static so that it stays true when the test is repeated in one process: the second run's
    // install returns false, yet the menus still count into firstTerminations.
    static bool ours = false;
    // The installed menus take their update items from it when they are
    // made; like them it lives as long as the application.
    static UpdateService& updates = *new UpdateService(QCoreApplication::instance());
    // An earlier test in this process may have installed them already.
    if (ApplicationMenus::install([] { ++firstTerminations; }, updates))
        ours = true;
    // The counter outlives a run, so the check at the end uses the difference. A first run goes
    // from 0 to 1 and a repeated one from 1 to 2; both give 1.
    const int before = firstTerminations;
    ApplicationMenus::Menus* installed = ApplicationMenus::installed();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->parent(), QCoreApplication::instance());

    EXPECT_FALSE(ApplicationMenus::install([] { ++laterTerminations; }, updates));
    EXPECT_EQ(ApplicationMenus::installed(), installed);
    // The refused second install must not have added items to the existing menus either.
    EXPECT_EQ(installed->applicationMenu()->actions().size(), 4);
    EXPECT_EQ(installed->editMenu()->actions().size(), qsizetype(ApplicationMenus::commands().size()));

    // Quit goes to the first terminate function, never to a later one.
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(laterTerminations, 0);
    // If an earlier test installed the menus, its terminate function gets the key and the
    // difference here is 0.
    EXPECT_EQ(firstTerminations - before, ours ? 1 : 0);
}

TEST_F(ApplicationMenusTest, EveryEditingKeyReachesTheFocusedWidgetOnce)
{
    focus(target);
    const std::vector<std::pair<QKeyCombination, QString>> keys{
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), QStringLiteral("undo")},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), QStringLiteral("redo")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_X), QStringLiteral("cut")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_C), QStringLiteral("copy")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_V), QStringLiteral("paste")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_A), QStringLiteral("selectAll")},
    };
    QStringList expected;
    for (const auto& [key, call] : keys) {
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        expected.append(call);
    }
    // Comparing the whole list checks order and count together: six keys must leave exactly six
    // entries, so a key handled twice would fail.
    EXPECT_EQ(target->calls, expected);
    // Keys that are no command do nothing, Alt+Z included.
    QTest::keyClick(target, Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(target->calls, expected);
    EXPECT_EQ(terminations, 0);
}

TEST_F(ApplicationMenusTest, ATextFieldIsEditedByTheKeys)
{
    focus(field);
    QTest::keyClicks(field, QStringLiteral("pier"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("pier"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    // Cut empties the field and moves the text to the clipboard, which the pastes below draw on.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pier"));
    // Pasted once, not twice.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Two presses give "pier" and then "pierpier". If each press pasted twice, the field would
    // hold the word four times.
    EXPECT_EQ(field->text(), QStringLiteral("pierpier"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // Undo takes back just the second paste, and the redo below restores it.
    EXPECT_EQ(field->text(), QStringLiteral("pier"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("pierpier"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    // Clearing the field this way leaves the clipboard alone. The clipboard held "pier" from the
    // cut, so getting "pierpier" back shows that Ctrl+C replaced it.
    field->setText(QString());
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("pierpier"));
}

TEST_F(ApplicationMenusTest, CtrlQQuitsFromAnyFocusAndAWidgetWithoutTheCommandKeepsItsKey)
{
    focus(button);
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier); // a button cannot copy: nothing happens
    EXPECT_EQ(terminations, 0);
    QTest::keyClick(button, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 1);
    focus(target);
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    // The count carries on from the button's quit, so 2 means one more termination.
    EXPECT_EQ(terminations, 2);
    // Quit goes to the terminate function and must not show up as an editing command on the
    // focused widget.
    EXPECT_TRUE(target->calls.isEmpty());
}

TEST_F(ApplicationMenusTest, TheEditMenuItemsGoToTheFocusedWidget)
{
    focus(target);
    // Triggering an action sends no key event, so this covers the route from menu item to focused
    // widget apart from the shortcuts.
    for (QAction* item : menus.editMenu()->actions())
        item->trigger();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(target->calls, (QStringList{QStringLiteral("undo"), QStringLiteral("redo"), QStringLiteral("cut"),
                                          QStringLiteral("copy"), QStringLiteral("paste"), QStringLiteral("selectAll")}));
    // The last item is Quit, at index 3 of the four checked in the first test.
    menus.applicationMenu()->actions().last()->trigger();
    EXPECT_EQ(terminations, 1);
}

} // namespace

#include "ApplicationMenusTest.moc"
