#pragma once

// Calls back once, on the turn after a widget's window is first exposed on
// screen: for a window the window manager maps, that is once it has mapped
// it and the first frame is drawn. A window Qt makes again (a new native
// window) is followed too. `onScreen` answers whether a window is exposed
// when it is asked after an expose event (absent: the window's own answer).
// `hidden`, when given, is called instead, once, if the widget is hidden
// before its window was first exposed. Main thread.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

namespace pierlane {

class DockFirstExposure : public QObject {
public:
    DockFirstExposure(QWidget& widget, std::function<void()> exposed,
                      std::function<bool(const QWindow&)> onScreen = {}, std::function<void()> hidden = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void check();

    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_window;
    std::function<void()> m_exposed;
    std::function<bool(const QWindow&)> m_onScreen;
    std::function<void()> m_hidden;
    bool m_done = false;
};

} // namespace pierlane
