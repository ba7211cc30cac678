// Runs the region selector on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb) over two displays cut from the X screen: the left
// one <seam> pixels wide, the right one the rest. It takes commands on
// standard input, one a line:
//   select   starts a selection; prints "PRESENTED <grabbing window id>" once
//            the panels are up and hold the grabs
//   cancel   cancels the running selection as its caller would
// and prints the ending of each selection: "SELECTED x y width height",
// "CANCELLED" or "FAILED".
//
//   pierlane_ocr_selector_probe <seam>

#include "platform/linux/X11WindowKeyboardFocus.h"
#include "tools/ocr/OCRScreenCapture.h"
#include "tools/ocr/views/OCRRegionSelector.h"
#include "tools/ocr/views/OCRSelectionView.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWindow>

#include <unistd.h>

#include <cstdio>

using namespace pierlane;

namespace {

class SplitScreen : public OCRCaptureSource {
public:
    explicit SplitScreen(double seam)
        : m_seam(seam)
    {
    }
    QList<OCRDisplayTarget> currentDisplays() override
    {
        const QRect whole = QGuiApplication::primaryScreen()->geometry();
        return {{1, QRectF(whole.x(), whole.y(), m_seam, whole.height()), QStringLiteral("Left"), 1},
                {2, QRectF(whole.x() + m_seam, whole.y(), whole.width() - m_seam, whole.height()),
                 QStringLiteral("Right"), 1}};
    }
    OCROutcome<QSet<quint32>> availableDisplayIDs() override { return QSet<quint32>{1, 2}; }
    // The screen as it is, through Qt's own grab of the root window.
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                            const QList<quint32>&) override
    {
        const QRect area = source.translated(display.frame.topLeft()).toRect();
        const QImage picture = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                   .toImage();
        if (picture.isNull())
            return OCRError::captureFailed;
        return picture.scaled(int(output.width), int(output.height));
    }

private:
    double m_seam;
};

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SplitScreen displays(QString::fromLocal8Bit(argv[1]).toDouble());
    X11WindowKeyboardFocus focus;
    OCRRegionSelector selector(displays, focus, [] { return false; });
    QObject::connect(&selector, &OCRRegionSelector::presented, [&] {
        say(QStringLiteral("PRESENTED %1").arg(selector.grabbingPanel()->windowHandle()->winId()));
    });
    std::shared_ptr<TaskCancellation> cancellation;

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "select") {
                cancellation = std::make_shared<TaskCancellation>();
                selector.select(cancellation, [](OCROutcome<OCRScreenSelection> outcome) {
                    if (const OCRScreenSelection* chosen = std::get_if<OCRScreenSelection>(&outcome)) {
                        say(QStringLiteral("SELECTED %1 %2 %3 %4")
                                .arg(chosen->rect.x())
                                .arg(chosen->rect.y())
                                .arg(chosen->rect.width())
                                .arg(chosen->rect.height()));
                    } else if (std::holds_alternative<OCRCancelled>(outcome)) {
                        say(QStringLiteral("CANCELLED"));
                    } else {
                        say(QStringLiteral("FAILED"));
                    }
                });
            } else if (command == "cancel" && cancellation) {
                cancellation->cancel();
            }
        }
    });
    return app.exec();
}
