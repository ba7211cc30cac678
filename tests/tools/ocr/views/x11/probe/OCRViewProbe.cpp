// Shows the text-recognition window's view on the display in DISPLAY (run
// with QT_QPA_PLATFORM=xcb) over a model whose recogniser only reports the
// file it was given and answers "Dropped text". Standard output, one line
// each:
//   BOX x y width height   the image source box's frame on the screen, once
//                          the window is on the screen
//   RECOGNIZE <path>       a recognition of a local file began
//   TEXT <text>            the editor shows recognised text
// It quits when its standard input closes.
//
//   pierlane_ocr_view_probe

#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRSourceSidebar.h"
#include "tools/ocr/views/OCRView.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>

using namespace pierlane;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// No panel is ever shown here.
class NoPanels : public OCRFilePanels {
public:
    std::unique_ptr<OCRFilePanel> chooseImage(const QString&, Chosen chosen) override
    {
        chosen(std::nullopt);
        return nullptr;
    }
    std::unique_ptr<OCRFilePanel> chooseSaveDestination(const QString&, const QString&, Chosen chosen) override
    {
        chosen(std::nullopt);
        return nullptr;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MemorySystemAppearance appearance;
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    ScreenCapturePermission permission(
        handoff, notifications, [](std::function<void(bool)> answer) { answer(true); },
        [](std::function<void(std::optional<ScreenCaptureError>)> done) { done(std::nullopt); });
    MemoryPasteboard pasteboard;
    NoPanels panels;
    OCRModel::Operations operations;
    operations.recognizer = [](const QUrl& url, OCRModel::Progress, OCRModel::Cancellation,
                               OCRModel::Deliver deliver) {
        say(QStringLiteral("RECOGNIZE ") + url.toLocalFile());
        QTimer::singleShot(0, [deliver] { deliver(OCRResult{QStringLiteral("Dropped text"), 320, 200}); });
    };
    OCRModel model(permission, pasteboard, panels, std::move(operations));
    OCRView view(model, permission, [] {}, appearance, true);
    view.resize(800, 560);
    view.move(240, 120);
    view.show();

    QObject::connect(view.editor(), &QTextEdit::textChanged, [&] {
        if (!view.editor()->toPlainText().isEmpty())
            say(QStringLiteral("TEXT ") + view.editor()->toPlainText());
    });
    // The box's frame once the window manager has put the window up.
    auto* placed = new QTimer(&app);
    QObject::connect(placed, &QTimer::timeout, [&] {
        QWindow* window = view.windowHandle();
        if (!window || !window->isExposed())
            return;
        placed->stop();
        QWidget* box = view.sidebar()->imageSourceBox();
        const QPoint origin = box->mapToGlobal(QPoint(0, 0));
        say(QStringLiteral("BOX %1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(box->width()).arg(box->height()));
    });
    placed->start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
