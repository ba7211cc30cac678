// Shows a dark window with one borderless menu button in the ink-wash look,
// as the tool windows have them, on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb). Prints "MAPPED <native window id>" once the window
// is exposed, then the button's and, while its menu is open, its second
// entry's rectangles on the screen ("BUTTON x y w h", "ENTRY x y w h"), and
// after an entry was chosen and things settled "CHOSEN <text> HOVER <0|1>
// WASH <0|1>": whether the button still counts as hovered and whether it is
// still drawn on a wash rather than on the bare window. Stays until it is
// terminated.

#include "widgets/kit/InkWashButtonLook.h"

#include "platform/x11/ProbeExposure.h"

#include <QApplication>
#include <QMenu>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace pierlane;

namespace {

QString rectangle(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QColor surface(12, 12, 12);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Menu button probe"));
    window.resize(360, 240);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* button = new QToolButton(&window);
    button->setText(QStringLiteral("Unix seconds"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->move(40, 40);
    button->resize(160, 28);
    auto* menu = new QMenu(button);
    QTextStream out(stdout);
    for (const QString& entry : {QStringLiteral("Unix seconds"), QStringLiteral("Unix milliseconds")}) {
        menu->addAction(entry, button, [&, entry] {
            button->setText(entry);
            // Long enough for the button's and the toolkit's handling of the
            // menu's end, and for any pointer event the server still sends.
            QTimer::singleShot(400, button, [&] {
                const QImage drawn = window.grab(button->geometry()).toImage();
                const bool wash = drawn.pixelColor(3, drawn.height() / 2).rgb() != surface.rgb();
                out << "CHOSEN " << button->text().replace(QLatin1Char(' '), QLatin1Char('_')) << " HOVER "
                    << (button->underMouse() ? 1 : 0) << " WASH " << (wash ? 1 : 0) << Qt::endl;
            });
        });
    }
    button->setMenu(menu);
    InkWashButtonLook::apply(button);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        QTimer::singleShot(200, menu, [&] {
            const QRect entry = menu->actionGeometry(menu->actions().at(1));
            out << "ENTRY " << rectangle(QRect(menu->mapToGlobal(entry.topLeft()), entry.size())) << Qt::endl;
        });
    });
    window.show();

    if (!testsupport::waitUntilExposed(window)) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    out << "MAPPED " << window.winId() << Qt::endl;
    // The window manager may still move the window into place.
    QTimer::singleShot(300, &window, [&] {
        out << "BUTTON " << rectangle(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())) << Qt::endl;
    });
    return app.exec();
}
