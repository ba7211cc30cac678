// A drag source for tests: a small window that, when pressed, starts a drag
// whose only format is "text/uri-list" with the exact bytes of a file, so a
// test can offer any body (CRLF lines, comments, host forms) to a drop
// target on a real X server and move the pointer itself (xdotool).
//
//   pierlane_drag_source <title> <file with the uri-list body>
//
// The window sits at the screen's top-left corner (0, 0, 160 x 120).
// Standard output, one line each: "ready" once the window is shown,
// "pressed" when the drag starts, "action <copy|move|link|none>" whenever the target's answer changes,
// "result <...>" when the drag is over. The program keeps running after the
// drag, so that the target can still fetch the data; it quits when its
// standard input closes.

#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    default:
        return QStringLiteral("none");
    }
}

class SourceWindow : public QRasterWindow {
public:
    explicit SourceWindow(QByteArray body)
        : m_body(std::move(body))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(40, 120, 200));
    }

    void exposeEvent(QExposeEvent* event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_announced) {
            m_announced = true;
            say(QStringLiteral("ready"));
        }
    }

    void mousePressEvent(QMouseEvent*) override
    {
        if (m_started)
            return;
        m_started = true;
        say(QStringLiteral("pressed"));
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), m_body);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, drag,
                         [](Qt::DropAction action) { say(QStringLiteral("action ") + actionName(action)); });
        const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
        say(QStringLiteral("result ") + actionName(result));
    }

private:
    QByteArray m_body;
    bool m_announced = false;
    bool m_started = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: pierlane_drag_source <title> <uri-list file>\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs("cannot read the uri-list file\n", stderr);
        return 2;
    }
    SourceWindow window(file.readAll());
    window.setTitle(QString::fromLocal8Bit(argv[1]));
    // Placed by itself at the screen's top-left corner, out of the window
    // manager's hands: no placement to wait for, no click caught for focus.
    window.setFlags(Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 160, 120);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
