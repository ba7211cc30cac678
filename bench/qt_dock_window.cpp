// The least a Qt dock costs to start: Qt's libraries loaded, its application
// object made and one plain window of type DOCK mapped and painted. The launch
// bench (bench/idle-dock) starts it in turns with the dock, so that every
// launch figure has beside it what this machine, in that same minute, takes
// for the part no dock built on Qt can skip: a virtual machine's speed here
// varies by more than half between minutes.
// With --text the bar also measures and draws a line of text, sized before
// it maps as a dock's first layout is: the least a Qt dock that shows any
// text costs, fontconfig's configuration and font list read on the way.

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

class PlainBar final : public QWidget {
public:
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 40));
        if (!text.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, text);
        }
    }
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PlainBar bar;
    // The dock's own size at the bottom centre of a 1920x1080 screen.
    int width = 700;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--text") == 0) {
            bar.text = QStringLiteral("Files  Terminal  Settings  12:45");
            width = qMax(width, QFontMetrics(bar.font()).horizontalAdvance(bar.text) + 40);
        }
    }
    bar.setGeometry((1920 - width) / 2, 1004, width, 70);
    const xcb_window_t window = static_cast<xcb_window_t>(bar.winId());
    auto* connection = static_cast<xcb_connection_t*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
    if (!connection)
        return 1;
    const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    bar.show();
    return application.exec();
}
