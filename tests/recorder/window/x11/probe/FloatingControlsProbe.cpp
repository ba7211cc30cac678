// Shows the floating recording controls on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb) as the recorder asks for them at rest, writes the
// native windows our captures leave out to the file named by --excluded (one
// decimal id a line), prints "MAPPED <native window id>" once the window
// manager has put the panel on screen, and stays until it is terminated.
//
//   pierlane_floating_controls_probe --excluded <file>

#include "platform/SystemAppearance.h"
#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/window/RecorderFloatingController.h"
#include "recorder/window/RecorderFloatingPanel.h"
#include "widgets/OverlayPrivacyController.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>
#include <QTextStream>
#include <QWindow>

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QStringList arguments = app.arguments().mid(1);
    const qsizetype at = arguments.indexOf(QStringLiteral("--excluded"));
    const QString excludedFile = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();

    X11FloatingPanelRole role;
    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy(defaults);
    RecordingSession session;
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    VideoEditModel::Services editing;
    editing.reader = &reader;
    editing.timeStretch = &stretch;
    VideoEditModel editor(editing);
    // Every accessibility setting off, as on a session without a settings
    // portal.
    MemorySystemAppearance appearance;
    RecorderFloatingController::Services services;
    services.windowRole = &role;
    services.privacy = &privacy;
    RecorderFloatingController controller(session, editor, [] {}, appearance, services);
    controller.showControls();

    QTextStream out(stdout);
    RecorderFloatingPanel* panel = controller.panel();
    if (!panel) {
        out << "NOT SHOWN" << Qt::endl;
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(panel->windowHandle(), 15000)) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    if (!excludedFile.isEmpty()) {
        QFile file(excludedFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out << "NO FILE" << Qt::endl;
            return 1;
        }
        for (const quint32 id : privacy.sharingNoneNativeWindows())
            file.write(QByteArray::number(id) + '\n');
    }
    out << "MAPPED " << panel->winId() << Qt::endl;
    return app.exec();
}
