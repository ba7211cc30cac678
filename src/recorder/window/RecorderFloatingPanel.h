#pragma once

// The window that carries the floating recording controls, and the grip the
// user drags it by.
//
// The panel is a frameless tool window kept above other windows, with a
// transparent margin around the strip its content draws. It is shown
// without being activated, so that a take of another application's window
// keeps that window focused; it takes the keyboard only when the user clicks
// into it (then Escape reaches its content). Closing it by the window
// manager only hides it: its owner decides when it comes back.

#include <QPointer>
#include <QWidget>

namespace pierlane {

class RecorderFloatingPanel : public QWidget {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Recorder floating controls"); }

    explicit RecorderFloatingPanel(QWidget* parent = nullptr);

    // Shows the panel above other windows without activating it.
    void orderFrontRegardless();
    void orderOut();

    // The panel's one child, laid over its whole area; a new one replaces
    // the old, which is hidden at once and freed from the event loop; none
    // leaves the panel empty.
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* content);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_content;
};

// Six dots in two columns that move the panel when pressed: the window
// manager moves the window until the button is released.
class RecorderFloatingGrip : public QWidget {
    Q_OBJECT

public:
    static QString accessibilityLabel() { return QStringLiteral("Drag recording controls"); }

    explicit RecorderFloatingGrip(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {14, 40}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pierlane
