// The keyboard hand-off of a window that never takes the keyboard by itself,
// over the in-memory backend: which clicks take the keyboard, with which
// time, and what gives it back.

#include "platform/memory/MemoryWindowKeyboardFocus.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/TextFieldKeyboardHandoff.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// A shown window with two editable fields, a button and a read-only field, watched by the hand-off
// under test. The child widgets belong to the window through their parent. Member order matters:
// handoff comes last and is destroyed first, while the window and the focus backend it was built
// with still exist.
struct HandoffWindow {
    HandoffWindow()
    {
        window.setGeometry(100, 100, 400, 200);
        field = new QLineEdit(&window);
        field->setGeometry(0, 0, 200, 30);
        button = new QPushButton(QStringLiteral("Go"), &window);
        button->setGeometry(200, 0, 100, 30);
        notes = new QTextEdit(&window);
        notes->setGeometry(0, 40, 200, 100);
        locked = new QLineEdit(&window);
        locked->setReadOnly(true);
        locked->setGeometry(200, 40, 100, 30);
        window.show();
        handoff = std::make_unique<TextFieldKeyboardHandoff>(window, focus);
    }

    // Delivers a left press directly and synchronously, with a timestamp the test chooses, so
    // results can be checked on return. No release follows, and tests that need widget focus set
    // it themselves.
    static void press(QWidget* widget, quint64 timestamp)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(widget, &event);
    }

    // The native window handle is null until the window has been created, so it is tested before
    // being dereferenced.
    bool holds() const { return window.windowHandle() && focus.holds(*window.windowHandle()); }

    MemoryWindowKeyboardFocus focus;
    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QTextEdit* notes = nullptr;
    QLineEdit* locked = nullptr;
    std::unique_ptr<TextFieldKeyboardHandoff> handoff;
};

TEST(TextFieldKeyboardHandoffTest, AClickInAFieldTakesTheKeyboardWithTheClicksTime)
{
    HandoffWindow h;
    EXPECT_FALSE(h.holds());

    HandoffWindow::press(h.field, 4242);
    ASSERT_EQ(h.focus.takes().size(), 1);
    EXPECT_EQ(h.focus.takes().first().window, h.window.windowHandle());
    EXPECT_EQ(h.focus.takes().first().timestamp, 4242u);
    EXPECT_TRUE(h.holds());
    EXPECT_TRUE(h.handoff->holdsKeyboard());

    // A second click while it holds asks nothing more.
    HandoffWindow::press(h.field, 4300);
    EXPECT_EQ(h.focus.takes().size(), 1);
}

TEST(TextFieldKeyboardHandoffTest, AClickOnAnythingElseInTheWindowGivesItBack)
{
    HandoffWindow h;
    HandoffWindow::press(h.button, 10);
    EXPECT_TRUE(h.focus.takes().isEmpty()) << "a button is no text field";

    HandoffWindow::press(h.field, 11);
    ASSERT_TRUE(h.holds());
    HandoffWindow::press(h.button, 12);
    EXPECT_FALSE(h.holds());
    EXPECT_EQ(h.focus.givenBack(), 1);

    // A read-only field is no text field either.
    HandoffWindow::press(h.locked, 13);
    EXPECT_FALSE(h.holds());
    // The one take is the field's press at 11; neither the button nor the read-only field added
    // another.
    EXPECT_EQ(h.focus.takes().size(), 1);
}

TEST(TextFieldKeyboardHandoffTest, TextEditsAndSpinBoxesAreFieldsToo)
{
    HandoffWindow h;
    // A text edit takes its clicks in its viewport.
    HandoffWindow::press(h.notes->viewport(), 20);
    EXPECT_TRUE(h.holds());
    EXPECT_EQ(TextFieldKeyboardHandoff::textFieldOf(h.notes->viewport()), h.notes);
    QSpinBox spin;
    // Only asks that some field is found, leaving open which widget stands for the spin box.
    EXPECT_NE(TextFieldKeyboardHandoff::textFieldOf(&spin), nullptr);
    EXPECT_EQ(TextFieldKeyboardHandoff::textFieldOf(h.button), nullptr);
    EXPECT_EQ(TextFieldKeyboardHandoff::textFieldOf(h.locked), nullptr);
}

TEST(TextFieldKeyboardHandoffTest, TheFieldGivingUpItsFocusGivesTheKeyboardBack)
{
    HandoffWindow h;
    h.window.activateWindow();
    // Activation can arrive later through the event loop, and a widget has keyboard focus only in
    // the active window, so the focus steps below depend on this wait.
    ASSERT_TRUE(waitUntil([&] { return h.window.isActiveWindow(); }, 5000));

    HandoffWindow::press(h.field, 30);
    h.field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(h.field->hasFocus());
    EXPECT_TRUE(h.holds()) << "the field taking the focus keeps the keyboard";

    // From one field to another: still editing.
    HandoffWindow::press(h.notes->viewport(), 31);
    // The line edit loses its focus in this step, yet the keyboard must stay because another field
    // of the same window gains it.
    h.notes->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(h.holds());

    // Escape in the dock's fields ends the editing by clearing the focus.
    h.notes->clearFocus();
    EXPECT_FALSE(h.holds());
    // A count of one also shows that the move between the two fields gave nothing back along the
    // way.
    EXPECT_EQ(h.focus.givenBack(), 1);
}

TEST(TextFieldKeyboardHandoffTest, TheWindowHidingGivesTheKeyboardBack)
{
    HandoffWindow h;
    HandoffWindow::press(h.field, 40);
    ASSERT_TRUE(h.holds());
    h.window.hide();
    EXPECT_FALSE(h.holds());
    // Hiding alone is enough here: no focus change or further click is made by the test.
    EXPECT_EQ(h.focus.givenBack(), 1);
}

TEST(TextFieldKeyboardHandoffTest, ClicksInOtherWindowsAreNotItsBusiness)
{
    HandoffWindow h;
    // A separate top-level window with an editable field, the kind of widget whose press does take
    // the keyboard inside the watched window.
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    HandoffWindow::press(field, 50);
    EXPECT_TRUE(h.focus.takes().isEmpty());
}

} // namespace
