#pragma once

// The bench of one inspector tab: the inspectors' bench, a window of the
// inspector panel's width that shows the tab, and the user's gestures on
// its controls.

#include "InspectorBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::test {

template <class Tab>
class InspectorTabBench : public testing::Test, protected InspectorBench {
protected:
    void TearDown() override
    {
        m_window.reset();
        releaseModel();
        pool().waitForDone();
    }

    // Loads a plain take of `seconds` (with sound unless `silent`).
    void openTake(double seconds = 6, bool silent = false)
    {
        Take take = Take().lasting(seconds);
        if (silent)
            take = take.silent();
        ASSERT_TRUE(loadTake(addTake(QStringLiteral("take.mp4"), take)));
        ASSERT_TRUE(waitUntilIdle());
    }
    // Shows the tab in a window of the inspector panel's width.
    Tab& show()
    {
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_tab = new Tab(appearance, model(), m_window.get());
        column->addWidget(m_tab);
        m_window->resize(264, 900);
        m_window->show();
        // Focus comes and goes only in the active window.
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_tab;
    }
    Tab& tab() { return *m_tab; }
    bool shown(const QWidget* widget) const { return widget && widget->isVisibleTo(m_window.get()); }

    // The user's click, with the events it causes delivered.
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Typing into a field that got the focus, a key for each character
    // (letters beyond ASCII too), then leaving it.
    static void type(QWidget* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::OtherFocusReason);
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &release);
        }
    }
    static void leave(QWidget* field)
    {
        field->clearFocus();
        QCoreApplication::processEvents();
    }
    // Replaces a number field's text as the user would and presses Return.
    static void enter(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Undo of the last step, waited for.
    void undo()
    {
        ASSERT_TRUE(model().canUndo());
        model().undoProjectEdit();
        ASSERT_TRUE(waitUntilIdle());
    }

    std::unique_ptr<QWidget> m_window;
    Tab* m_tab = nullptr;
};

} // namespace pierlane::test
