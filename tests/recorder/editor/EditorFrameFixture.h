#pragma once

// The editor frame's test bench: the editing model's bench with a light
// appearance for the views, and the few steps the frame's tests share.

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditModelFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace pierlane::test {

class EditorFrameFixture : public VideoEditModelFixture {
public:
    MemorySystemAppearance& appearance() { return m_appearance; }

    // The view made over the bench's model and appearance (with `rest` of
    // its arguments) on first use, `size` large and shown.
    template <class View, class... Rest>
    View& shown(std::unique_ptr<View>& view, QSize size, Rest&&... rest)
    {
        if (!view) {
            view = std::make_unique<View>(model(), appearance(), std::forward<Rest>(rest)...);
            view->resize(size);
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        return *view;
    }

    // A take of `seconds` at 30 pictures a second, loaded; its URL.
    QUrl loadedTake(double seconds = 6, const QString& name = QStringLiteral("take.mp4"))
    {
        const QUrl take = addTake(name, Take().lasting(seconds));
        EXPECT_TRUE(loadTake(take));
        return take;
    }

    // Splits the selected (else the first) scene at `at`, waiting for the
    // edit to land.
    void splitAt(double at)
    {
        if (!model().selectedClipID() && !model().clips().empty())
            model().setSelectedClipID(model().clips().front().id);
        const size_t before = model().clips().size();
        seekAndWait(at);
        model().splitScene();
        EXPECT_TRUE(waitFor([&] { return model().clips().size() == before + 1 && !model().isBusy(); }));
        EXPECT_TRUE(waitUntilIdle());
    }

    void seekAndWait(double at)
    {
        model().seek(at, false);
        EXPECT_TRUE(waitFor([&] { return std::abs(model().playhead() - at) < 1e-6; })) << model().playhead();
    }

    // A left-button drag that starts at `from` in `widget`: the press goes
    // to the child that lies there (or the widget), which gets the moves
    // and the release, as a window delivers them.
    static void drag(QWidget* widget, QPoint from, QPoint by)
    {
        QWidget* target = widget->childAt(from);
        if (!target)
            target = widget;
        const QPointF start = target->mapFrom(widget, QPointF(from));
        const QPointF end = start + QPointF(by);
        const QPointF startGlobal = target->mapToGlobal(start);
        const QPointF endGlobal = target->mapToGlobal(end);
        // Mapped before anything moves: a dragged handle moves with it.
        QMouseEvent press(QEvent::MouseButtonPress, start, startGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // Halfway first, so that what follows the pointer from where the
        // drag began is told from what adds up each step.
        const QPointF half = start + QPointF(by) / 2;
        QMouseEvent halfway(QEvent::MouseMove, half, target->mapToGlobal(half), Qt::NoButton, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &halfway);
        QMouseEvent move(QEvent::MouseMove, end, endGlobal, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, endGlobal, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

private:
    MemorySystemAppearance m_appearance;
};

} // namespace pierlane::test
