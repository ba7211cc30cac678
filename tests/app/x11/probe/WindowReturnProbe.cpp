// Runs PierLane as its normal launch does (the session's backends, the
// delegate, the dock and the notch) on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb) and opens its windows the way the dock, the notch and
// the status menu do. It is driven over its standard input, a command a
// line, and answers each on its standard output:
//
//   pierlane_window_return_probe
//
//   open <window>    opens the window as the application's controls do;
//                    "OPENED", or "UNKNOWN" for a name it does not know
//   window <window>  "WINDOW <id> <minimised> <exposed>": the window's X
//                    window, once it is made and shown, whether Qt has it
//                    minimised and whether it is on screen (1 or 0);
//                    "WINDOW none" before
//
// <window> is one of settings, customizer, reader (the script reader),
// clipboard (the clipboard history), shelf (the file shelf), utilities (the
// Local utilities), pdf (the PDF workbench), text (text recognition),
// presentations (Presentations to PDF).
//
// It says "READY" once the launch is done.

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "app/DeskToolsHost.h"
#include "clipboard/views/ClipboardManagerWindowController.h"
#include "dock/model/DockStore.h"
#include "platform/SessionBusAddress.h"
#include "tools/TeleprompterWindowController.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"
#include "tools/presentations/views/PresentationPDFWindowController.h"
#include "tools/views/FileShelfWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "widgets/kit/SettingsPage.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <functional>
#include <map>

using namespace pierlane;

namespace {

void say(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

struct ProbeWindow {
    std::function<void()> open;
    std::function<QWidget*()> window;
};

std::map<QString, ProbeWindow> windowsOf(AppDelegate& delegate)
{
    DeskToolsHost& tools = delegate.deskTools();
    return {
        {QStringLiteral("settings"), {[&delegate] { delegate.openEditor(); }, [&delegate] { return delegate.editor(); }}},
        {QStringLiteral("customizer"),
         {[&delegate] { delegate.openCustomizer(std::nullopt, SettingsPage::widgets); },
          [&delegate] { return delegate.customizer(); }}},
        {QStringLiteral("reader"),
         {[&tools] { tools.showTeleprompter(false); },
          [&tools]() -> QWidget* {
              return tools.teleprompter() ? dynamic_cast<QWidget*>(tools.teleprompter()->window()) : nullptr;
          }}},
        {QStringLiteral("clipboard"),
         {[&tools] { tools.showClipboardHistory(); },
          [&tools]() -> QWidget* { return tools.clipboardHistory() ? tools.clipboardHistory()->window() : nullptr; }}},
        {QStringLiteral("shelf"),
         {[&tools, &delegate] { tools.showFileShelf(&delegate.store()); },
          [&tools] { return tools.fileShelf().window(); }}},
        {QStringLiteral("utilities"),
         {[&tools] { tools.showLocalUtilities(); }, [&tools] { return tools.localUtilities().window(); }}},
        {QStringLiteral("pdf"),
         {[&tools] { tools.showPDFWorkbench(); }, [&tools] { return tools.pdfWorkbench().window(); }}},
        {QStringLiteral("text"),
         {[&tools] { tools.showTextRecognition(); }, [&tools] { return tools.textRecognition().window(); }}},
        {QStringLiteral("presentations"),
         {[&tools] { tools.showPresentationPDF({}); }, [&tools] { return tools.presentationPDF().window(); }}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // As the application starts: without a bus in the session, none.
    SessionBusAddress::keepFromAutolaunching();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    ApplicationRoot root(ApplicationRoot::sessionBackends());
    AppDelegate& delegate = root.buildDelegate();
    std::map<QString, ProbeWindow> windows;
    QTimer::singleShot(0, &delegate, [&] {
        delegate.applicationDidFinishLaunching();
        windows = windowsOf(delegate);
        say(QStringLiteral("READY"));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // The test went away.
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, qsizetype(got));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const auto found = windows.find(line.section(QLatin1Char(' '), 1));
            if (found == windows.end()) {
                say(QStringLiteral("UNKNOWN"));
            } else if (command == QLatin1String("open")) {
                found->second.open();
                say(QStringLiteral("OPENED"));
            } else if (command == QLatin1String("window")) {
                QWidget* window = found->second.window();
                if (window && window->isVisible()) {
                    const bool exposed = window->windowHandle() && window->windowHandle()->isExposed();
                    say(QStringLiteral("WINDOW %1 %2 %3")
                            .arg(window->winId())
                            .arg(window->isMinimized() ? 1 : 0)
                            .arg(exposed ? 1 : 0));
                } else {
                    say(QStringLiteral("WINDOW none"));
                }
            } else {
                say(QStringLiteral("UNKNOWN"));
            }
        }
    });
    return app.exec();
}
