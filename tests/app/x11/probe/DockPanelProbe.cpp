// Shows a configured dock panel on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb), then prints "MAPPED <native window id>" once the window
// manager has put it on screen, and stays until it is terminated.
//
//   pierlane_dock_panel_probe <x> <y> <width> <height> [--plain | --reshow | --active-desktop | --field]
//
// With --plain it shows an ordinary frameless window instead, so that a test
// can check that its checks tell the two apart. With --reshow the panel is
// ordered out right after it first came on screen and at once ordered front
// again, as the dock's visibility controller does. With --active-desktop the
// shown panel is then moved from every desktop to the current one. With
// --field the panel holds the dock's search field on its left half and a
// button with the tooltip "Open the dock's settings" on its right half, with
// the keyboard hand-off of the running dock; it prints "TEXT <text>" after
// each edit of the field.

#include "app/FloatingDockPanel.h"
#include "platform/DockWindowRole.h"
#include "platform/linux/X11DockWindowRole.h"
#include "platform/linux/X11WindowKeyboardFocus.h"
#include "platform/AppNotifications.h"
#include "widgets/DockSearchField.h"
#include "widgets/kit/TextFieldKeyboardHandoff.h"
#include "widgets/OverlayPrivacyController.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QApplication>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The panel's role on the probe's X display.
    X11DockWindowRole role;
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 4)
        return 2;
    QList<int> numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers.append(arguments.at(i).toInt(&ok));
        if (!ok)
            return 2;
    }
    const QRect geometry(numbers[0], numbers[1], numbers[2], numbers[3]);
    const bool plain = arguments.contains(QStringLiteral("--plain"));
    const bool reshow = arguments.contains(QStringLiteral("--reshow"));
    const bool activeDesktop = arguments.contains(QStringLiteral("--active-desktop"));
    const bool field = arguments.contains(QStringLiteral("--field"));

    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy(defaults);
    PermissionSettingsHandoff handoff;
    AppNotifications notifications;
    X11WindowKeyboardFocus keyboardFocus;
    QString text;
    std::unique_ptr<TextFieldKeyboardHandoff> keyboard;
    std::unique_ptr<QWidget> window;
    if (plain) {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setGeometry(geometry);
        window->show();
    } else {
        auto panel = std::make_unique<FloatingDockPanel>(privacy, handoff, role);
        panel->configure();
        if (field) {
            auto* search = new DockSearchField(
                notifications,
                {[&text] { return text; },
                 [&text](const QString& edited) {
                     text = edited;
                     QTextStream(stdout) << "TEXT " << edited << Qt::endl;
                 }},
                DockSearchField::webSearchPlaceholder, {}, {}, panel.get());
            search->setGeometry(0, 0, geometry.width() / 2, geometry.height());
            auto* button = new QPushButton(QStringLiteral("Settings"), panel.get());
            button->setToolTip(QStringLiteral("Open the dock's settings"));
            button->setGeometry(geometry.width() / 2, 0, geometry.width() / 2, geometry.height());
            keyboard = std::make_unique<TextFieldKeyboardHandoff>(*panel, keyboardFocus);
        }
        panel->setGeometry(geometry);
        panel->orderFrontRegardless();
        window = std::move(panel);
    }

    const auto exposed = [&] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    const auto waitUntilExposed = [&] {
        const QDeadlineTimer deadline(15000);
        QEventLoop waiting;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
            if (exposed() || deadline.hasExpired())
                waiting.quit();
        });
        poll.start(20);
        waiting.exec();
    };
    waitUntilExposed();
    if (reshow && exposed()) {
        auto* panel = static_cast<FloatingDockPanel*>(window.get());
        panel->orderOut();
        panel->orderFrontRegardless();
        waitUntilExposed();
    }
    if (activeDesktop && exposed() && !plain)
        role.setPlacement(*window->windowHandle(), DockDesktopPlacement::activeDesktop);
    QTextStream out(stdout);
    if (!exposed()) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    out << "MAPPED " << window->winId() << Qt::endl;

    return app.exec();
}
