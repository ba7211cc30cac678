// The clipboard search field: the four keys it reports and when it leaves
// them to the editor, the caller's text kept away from a composing input
// method, and the focus pass: fresh requests activate the window, later
// updates never do, only the newest pass acts, and blocked requests are
// dropped.

#include "clipboard/views/ClipboardSearchField.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace search_field_test {

// A window holding one field, with a gate whose answers the test sets and
// which counts the activations it is asked for.
struct Host {
    // The starting values let every request through. A test changes one of them to block requests,
    // and the gate sees it at once because its callbacks read these members on each call.
    bool permission = false;
    bool presentation = false;
    bool onDesktop = true;
    int activations = 0;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window as its child, so this is a plain pointer. A test that deletes the field
    // must clear it.
    ClipboardSearchField* field = nullptr;

    Host()
    {
        ClipboardSearchFocusGate gate;
        gate.permissionFlowRunning = [this] { return permission; };
        gate.presentationMode = [this] { return presentation; };
        gate.onCurrentDesktop = [this](QWidget*) { return onDesktop; };
        // Counts the call and then really activates the window, because a widget has keyboard
        // focus only while its window is active.
        gate.activate = [this](QWidget* w) {
            ++activations;
            w->activateWindow();
        };
        auto* layout = new QVBoxLayout(window.get());
        field = new ClipboardSearchField(QStringLiteral("Search text, titles or links"),
                                         QStringLiteral("clipboard.search"), 13, gate, window.get());
        layout->addWidget(field);
        window->resize(300, 60);
    }

    // Kept apart from the constructor so that a test can add further widgets to the layout before
    // the window appears.
    void show()
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

// Another window of ours takes the front, so the host's window is not active.
std::unique_ptr<QWidget> frontWindow()
{
    // The caller has to hold on to the result: letting it go destroys the window, and another one
    // could then become active.
    auto other = std::make_unique<QWidget>();
    other->resize(100, 100);
    other->show();
    other->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(other.get()));
    return other;
}

// Lets the focus passes of this turn run and their activations land.
void settle()
{
    // Used where a test expects nothing to happen and so has no condition to wait for. Five rounds
    // let work that was queued by earlier work run too.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

} // namespace search_field_test

using namespace search_field_test;

TEST(ClipboardSearchField, NamesItselfTheSameOnBothScreens)
{
    struct Row {
        const char* placeholder;
        const char* identifier;
        double size;
    };
    for (const Row& row : {Row{"Search text, titles or links", "clipboard.search", 13},
                           Row{"Search your clips", "PierLane.Notch.Clipboard.Search", 11}}) {
        ClipboardSearchField field(QString::fromLatin1(row.placeholder), QString::fromLatin1(row.identifier), row.size);
        EXPECT_EQ(field.lineEdit()->objectName(), QString::fromLatin1(row.identifier));
        EXPECT_EQ(field.lineEdit()->accessibleName(), QStringLiteral("Search clipboard history"));
        EXPECT_EQ(field.lineEdit()->placeholderText(), QString::fromLatin1(row.placeholder));
        // Qt keeps pixel sizes as whole numbers, so the size is compared after the same
        // conversion.
        EXPECT_EQ(field.lineEdit()->font().pixelSize(), int(row.size));
        EXPECT_FALSE(field.lineEdit()->hasFrame());
    }
}

TEST(ClipboardSearchField, ReportsTheFourKeysOnlyWithoutModifiersWhileEnabledAndNotComposing)
{
    // Folds the three signals into one value, with the direction of moved split into down and up,
    // so that a row can name a single expected outcome.
    enum class Report { none, down, up, submit, cancel };
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool composing;
        bool enabled;
        Report report;
    };
    // The keypad's Enter arrives with KeypadModifier set and must still submit, so that flag does
    // not count as a modifier. While text is being composed, the arrows, Return and Escape belong
    // to the input method.
    const Row rows[] = {
        {"Down", Qt::Key_Down, Qt::NoModifier, false, true, Report::down},
        {"Up", Qt::Key_Up, Qt::NoModifier, false, true, Report::up},
        {"Return", Qt::Key_Return, Qt::NoModifier, false, true, Report::submit},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true, Report::submit},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, true, Report::cancel},
        {"Shift-Down", Qt::Key_Down, Qt::ShiftModifier, false, true, Report::none},
        {"Ctrl-Up", Qt::Key_Up, Qt::ControlModifier, false, true, Report::none},
        {"Alt-Return", Qt::Key_Return, Qt::AltModifier, false, true, Report::none},
        {"Super-Escape", Qt::Key_Escape, Qt::MetaModifier, false, true, Report::none},
        {"Left", Qt::Key_Left, Qt::NoModifier, false, true, Report::none},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false, true, Report::none},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, false, true, Report::none},
        {"Down while composing", Qt::Key_Down, Qt::NoModifier, true, true, Report::none},
        {"Return while composing", Qt::Key_Return, Qt::NoModifier, true, true, Report::none},
        {"Escape while composing", Qt::Key_Escape, Qt::NoModifier, true, true, Report::none},
    };
    for (const Row& row : rows) {
        Host host;
        host.show();
        host.field->setText(QStringLiteral("ab"));
        host.field->setFocused(true);
        // setFocused only queues the change, so the key must wait until editing has begun.
        ASSERT_TRUE(waitUntil([&] { return host.field->editing(); })) << row.name;
        QLineEdit* edit = host.field->lineEdit();
        if (row.composing) {
            // A preedit text is shown in the field but not yet part of its content, which is the
            // state an input method is in while composing.
            QInputMethodEvent preedit(QStringLiteral("ka"), {});
            QCoreApplication::sendEvent(edit, &preedit);
            ASSERT_TRUE(host.field->composing()) << row.name;
        }
        // The spies are made after the setup, so they count only what the one key click causes.
        QSignalSpy moved(host.field, &ClipboardSearchField::moved);
        QSignalSpy submitted(host.field, &ClipboardSearchField::submitted);
        QSignalSpy cancelled(host.field, &ClipboardSearchField::cancelled);
        QTest::keyClick(edit, row.key, row.modifiers);
        Report got = Report::none;
        int reports = int(moved.size() + submitted.size() + cancelled.size());
        // A positive step means down and a negative one up. Two moved signals would not match this
        // and are caught by the check on the total below.
        if (moved.size() == 1)
            got = moved.at(0).at(0).toInt() > 0 ? Report::down : Report::up;
        else if (submitted.size() == 1)
            got = Report::submit;
        else if (cancelled.size() == 1)
            got = Report::cancel;
        EXPECT_EQ(got, row.report) << row.name;
        EXPECT_LE(reports, 1) << row.name;
        if (row.report == Report::submit || row.report == Report::cancel) {
            // A consumed Return or Escape does not end editing.
            EXPECT_TRUE(host.field->editing()) << row.name;
            EXPECT_TRUE(host.field->focused()) << row.name;
        }
    }

    // A disabled field reports nothing.
    Host host;
    host.show();
    host.field->setEnabled(false);
    QSignalSpy moved(host.field, &ClipboardSearchField::moved);
    QSignalSpy submitted(host.field, &ClipboardSearchField::submitted);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(host.field->lineEdit(), key);
    EXPECT_EQ(moved.size() + submitted.size(), 0);
}

TEST(ClipboardSearchField, TheCallersTextWaitsWhileAnInputMethodComposes)
{
    Host host;
    host.show();
    host.field->setFocused(true);
    ASSERT_TRUE(waitUntil([&] { return host.field->editing(); }));
    QSignalSpy edited(host.field, &ClipboardSearchField::textEdited);
    QTest::keyClicks(host.field->lineEdit(), QStringLiteral("re"));
    // One signal for each typed letter, and the last one carries the whole text, not just the new
    // letter.
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited.last().at(0).toString(), QStringLiteral("re"));
    EXPECT_EQ(host.field->text(), QStringLiteral("re"));

    QInputMethodEvent preedit(QStringLiteral("su"), {});
    QCoreApplication::sendEvent(host.field->lineEdit(), &preedit);
    host.field->setText(QStringLiteral("elsewhere"));
    // The caller's text is not put in while "su" is being composed. Replacing the content now
    // would pull it from under the input method.
    EXPECT_EQ(host.field->lineEdit()->text(), QStringLiteral("re"));

    QInputMethodEvent commit;
    // This event carries a commit and no new preedit, so it ends the composing, after which the
    // caller's text is taken again.
    commit.setCommitString(QStringLiteral("sumé"));
    QCoreApplication::sendEvent(host.field->lineEdit(), &commit);
    EXPECT_FALSE(host.field->composing());
    host.field->setText(QStringLiteral("later"));
    EXPECT_EQ(host.field->lineEdit()->text(), QStringLiteral("later"));
}

TEST(ClipboardSearchField, AFreshRequestActivatesTheWindowOnceAndFocusesTheField)
{
    Host host;
    host.show();
    // The returned window is kept for the whole test, so the host's window starts out inactive and
    // has to be activated.
    const auto other = frontWindow();
    ASSERT_FALSE(host.window->isActiveWindow());

    QSignalSpy focusedChanges(host.field, &ClipboardSearchField::focusedChanged);
    host.field->setFocused(true);
    // The request is only noted here; the work is left to a pass that runs after this turn.
    EXPECT_TRUE(host.field->pendingActivation());
    // Nothing happens before the current turn ends.
    EXPECT_EQ(host.activations, 0);
    ASSERT_TRUE(waitUntil([&] { return host.field->editing(); }));
    EXPECT_EQ(host.activations, 1);
    EXPECT_TRUE(host.window->isActiveWindow());
    EXPECT_TRUE(host.field->lineEdit()->hasFocus());
    EXPECT_FALSE(host.field->pendingActivation());
    EXPECT_TRUE(host.field->focused());

    // While the focus stays wanted, updates never activate the window again,
    // even once another window is in front.
    const auto another = frontWindow();
    host.field->setText(QStringLiteral("x"));
    host.field->setFocused(true);
    settle();
    // Neither the new text nor asking again for a focus that is already wanted counts as a new
    // request, so the window in front is left alone.
    EXPECT_EQ(host.activations, 1);

    // Only a new request after the focus was let go does.
    host.field->setFocused(false);
    settle();
    EXPECT_FALSE(host.field->editing());
    host.field->setFocused(true);
    ASSERT_TRUE(waitUntil([&] { return host.field->editing(); }));
    // The focus was let go in between, so this is a second fresh request and brings a second
    // activation.
    EXPECT_EQ(host.activations, 2);
}

TEST(ClipboardSearchField, OnlyTheNewestPassOfATurnActs)
{
    struct Row {
        const char* name;
        bool editingBefore;
        QList<bool> requests; // in one turn
        bool editingAfter;
        int activations;
    };
    // The last request of the turn decides. True then false activates nothing, and three times
    // true activates once. While editing, false then true just carries on: the passing false does
    // not end it, and no activation is needed.
    const Row rows[] = {
        {"true then false", false, {true, false}, false, 0},
        {"false then true", false, {false, true}, true, 1},
        {"true three times", false, {true, true, true}, true, 1},
        {"false then true while editing", true, {false, true}, true, 0},
        {"true then false while editing", true, {true, false}, false, 0},
    };
    for (const Row& row : rows) {
        Host host;
        host.show();
        if (row.editingBefore) {
            // Focus is given straight to the line edit, so editing begins without any request
            // through setFocused.
            host.field->lineEdit()->setFocus();
            ASSERT_TRUE(waitUntil([&] { return host.field->editing(); })) << row.name;
        }
        const int before = host.activations;
        // All the requests are made without returning to the event loop, so none of their passes
        // has run when the last one arrives.
        for (bool request : row.requests)
            host.field->setFocused(request);
        settle();
        EXPECT_EQ(host.field->editing(), row.editingAfter) << row.name;
        // The difference is taken, so activations from before the requests do not count.
        EXPECT_EQ(host.activations - before, row.activations) << row.name;
    }
}

TEST(ClipboardSearchField, BlockedRequestsAreDroppedAndTheFocusStaysWanted)
{
    enum class Block { permission, presentation, otherDesktop, hidden, modal, disabled };
    struct Row {
        const char* name;
        Block block;
    };
    for (const Row& row : {Row{"permission request", Block::permission}, Row{"presentation", Block::presentation},
                           Row{"other desktop", Block::otherDesktop}, Row{"hidden window", Block::hidden},
                           Row{"modal window", Block::modal}, Row{"disabled field", Block::disabled}}) {
        Host host;
        host.show();
        // With another window in front, a request that got through would have to activate the
        // host's window and would show in the count.
        const auto other = frontWindow();
        // Declared after the host, so it is destroyed first. The dialog is a child of the host's
        // window, which would otherwise delete it before this pointer did so again.
        std::unique_ptr<QDialog> dialog;
        switch (row.block) {
        case Block::permission:
            host.permission = true;
            break;
        case Block::presentation:
            host.presentation = true;
            break;
        case Block::otherDesktop:
            host.onDesktop = false;
            break;
        case Block::hidden:
            host.window->hide();
            break;
        case Block::modal:
            dialog = std::make_unique<QDialog>(host.window.get());
            // Set before the dialog is shown, since a change of modality has no effect on a window
            // that is already visible.
            dialog->setModal(true);
            dialog->show();
            break;
        case Block::disabled:
            host.field->setEnabled(false);
            break;
        }
        // The block is in place before the request is made, so the pass meets it on its first try.
        host.field->setFocused(true);
        settle();
        EXPECT_EQ(host.activations, 0) << row.name;
        EXPECT_FALSE(host.field->editing()) << row.name;
        EXPECT_FALSE(host.field->lineEdit()->hasFocus()) << row.name;
        // The caller's wish is kept for a later try.
        EXPECT_TRUE(host.field->focused()) << row.name;
    }
}

TEST(ClipboardSearchField, EndingEditingVoidsPendingWorkAndTellsTheCaller)
{
    Host host;
    // A second widget that can take the focus, added before the window is shown and owned by it.
    auto* next = new QLineEdit(host.window.get());
    host.window->layout()->addWidget(next);
    host.show();
    host.field->setFocused(true);
    ASSERT_TRUE(waitUntil([&] { return host.field->editing(); }));
    QSignalSpy focusedChanges(host.field, &ClipboardSearchField::focusedChanged);

    // The user tabs away: editing ends and the caller hears it.
    const quint64 before = host.field->focusRequest();
    // Qt moves the focus within this call when the window is active, so the results are checked at
    // once, without waiting.
    next->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(host.field->editing());
    EXPECT_FALSE(host.field->focused());
    ASSERT_EQ(focusedChanges.size(), 1);
    EXPECT_FALSE(focusedChanges.at(0).at(0).toBool());
    // The request number goes up when editing ends, so a pass queued under an older number no
    // longer counts as the newest.
    EXPECT_GT(host.field->focusRequest(), before);
    settle();
    // Checked once the queued work has had time to run: no late pass may pull the focus back from
    // the field the user went to.
    EXPECT_TRUE(next->hasFocus());

    // A click back in starts editing again without a request of the caller.
    host.field->lineEdit()->setFocus(Qt::MouseFocusReason);
    // The field takes on the wish for focus by itself, so the caller's state and the real focus
    // agree again.
    EXPECT_TRUE(host.field->focused());
    ASSERT_EQ(focusedChanges.size(), 2);
    EXPECT_TRUE(focusedChanges.at(1).at(0).toBool());
}

TEST(ClipboardSearchField, AFieldRemovedWhileFocusedLetsGoAndLeavesNoWorkBehind)
{
    Host host;
    auto* next = new QLineEdit(host.window.get());
    host.window->layout()->addWidget(next);
    host.show();
    host.field->setFocused(true);
    ASSERT_TRUE(waitUntil([&] { return host.field->editing(); }));
    // Pending work of this turn, then the field goes.
    host.field->setFocused(false);
    // Both requests fall in one turn, so their pass is still waiting when the field is deleted.
    host.field->setFocused(true);
    // Only the address is compared later; the widget is gone by then and must not be used through
    // this pointer.
    const QWidget* gone = host.field->lineEdit();
    delete host.field;
    // Cleared so that nothing in the host points at the deleted field.
    host.field = nullptr;
    settle();
    EXPECT_NE(QApplication::focusWidget(), gone);
    // The one activation came from the first request; the pass that was waiting adds none once its
    // field is gone.
    EXPECT_EQ(host.activations, 1);
}
