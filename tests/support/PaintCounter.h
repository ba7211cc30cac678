#pragma once

// Counts the paint events the widgets it watches receive, all together.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace pierlane::testsupport {

class PaintCounter : public QObject {
public:
    void watch(QWidget* widget)
    {
        if (widget)
            widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace pierlane::testsupport
