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

namespace pierlane::test {

class EditorFrameFixture : public VideoEditModelFixture {
public:
    MemorySystemAppearance& appearance() { return m_appearance; }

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
        QMouseEvent press(QEvent::MouseButtonPress, start, startGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, end, endGlobal, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, endGlobal, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

private:
    MemorySystemAppearance m_appearance;
};

} // namespace pierlane::test
