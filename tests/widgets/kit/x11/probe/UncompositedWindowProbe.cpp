// Shows one frameless translucent window of 200 x 100 on the display in
// DISPLAY (run with QT_QPA_PLATFORM=xcb), with our translucent windows
// followed through the X11 compositing backend as the application follows
// them. The window draws, by the first argument:
// - "block": an opaque green block (#33CC66) at (50, 25), 100 x 50, and
//   nothing around it;
// - "nothing": nothing at all;
// - "later": nothing for its first 1.5 s, then the block.
// Prints "MAPPED <native window id>" once the window is shown (a window that
// draws nothing is never exposed: the line comes after 3 s then), and
// "DRAWN" when "later" starts drawing. Stays until it is terminated.

#include "platform/linux/X11WindowCompositing.h"
#include "widgets/kit/UncompositedWindows.h"

#include "platform/x11/ProbeExposure.h"

#include <QApplication>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

using namespace pierlane;

namespace {

class BlockWindow : public QWidget {
public:
    explicit BlockWindow(bool drawing)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
        , m_drawing(drawing)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("Uncomposited window probe"));
        resize(200, 100);
        move(100, 100);
    }

    void startDrawing()
    {
        m_drawing = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_drawing)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(50, 25, 100, 50), QColor(0x33, 0xcc, 0x66));
    }

private:
    bool m_drawing = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("block");
    X11WindowCompositing compositing;
    UncompositedWindows windows(compositing);
    BlockWindow window(mode == QLatin1String("block"));
    window.show();
    testsupport::waitUntilExposed(window, 3000);
    QTextStream out(stdout);
    out << "MAPPED " << window.winId() << Qt::endl;
    if (mode == QLatin1String("later")) {
        QTimer::singleShot(1500, &window, [&] {
            window.startDrawing();
            out << "DRAWN" << Qt::endl;
        });
    }
    return app.exec();
}
