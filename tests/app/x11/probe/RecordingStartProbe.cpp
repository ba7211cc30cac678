// Starts takes on the display in DISPLAY (run with QT_QPA_PLATFORM=xcb) the
// way the recorder window will: the application's recording backends, its
// save panel and the recorder's session over them, with the screen access
// checked on the display. Standard input takes one command a line:
//
//   start   lists the sources, then asks where to save a take of the first
//   stop    stops the session
//
// and standard output tells "PHASE <phase>" and "STATUS <text>" at each
// change, "ERROR <text>" when a failure is published and "ORIGINAL <path>"
// once a take is saved. The probe ends when its input does.
//
//   pierlane_recording_start_probe <module folder>

#include "app/ApplicationRoot.h"
#include "app/x11/RecordingStoreEnvironment.h"
#include "support/StoreRecorder.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/SessionBusAddress.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingPhase.h"
#include "recorder/capture/RecordingSession.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace pierlane;

int main(int argc, char** argv)
{
    // As the application starts: without a bus in the session, none.
    SessionBusAddress::keepFromAutolaunching();
    QApplication app(argc, argv);
    // As in the application: closing the save panel, its only window, ends
    // nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 1)
        return 2;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 3;

    ApplicationRoot::Backends backends;
    ApplicationRoot::addRecordingBackends(backends, QString(), {arguments.first()});
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    DockStoreEnvironment environment = testsupport::recordingStoreEnvironment(defaults, systemDock);
    DockStore store(false, folder.filePath(QStringLiteral("configuration.json")), environment);
    store.permissions()->checkScreenCaptureOn(std::make_shared<X11ScreenCapture>());
    const std::unique_ptr<RecorderServices> recorder =
        testsupport::storeRecorder(store, testsupport::recordingBackends(backends));
    // The screen alone: this display has no sound server or camera.
    recorder->options().setHideNotch(false);
    recorder->options().setSystemAudio(false);
    recorder->options().setMicrophone(false);
    recorder->options().setCamera(false);

    RecordingSession& session = recorder->session();
    QTextStream out(stdout);
    auto say = [&out](const QString& line) {
        out << line << '\n';
        out.flush();
    };
    QString status;
    std::optional<QString> error;
    bool choosing = false;
    QObject::connect(&session, &RecordingSession::phaseChanged, &app, [&](RecordingPhase phase) {
        say(QStringLiteral("PHASE ") + rawValue(phase));
        if (phase == RecordingPhase::ready && session.originalURL())
            say(QStringLiteral("ORIGINAL ") + session.originalURL()->toLocalFile());
    });
    QObject::connect(&session, &RecordingSession::changed, &app, [&] {
        if (session.statusText() != status) {
            status = session.statusText();
            say(QStringLiteral("STATUS ") + status);
        }
        if (session.error() != error) {
            error = session.error();
            if (error)
                say(QStringLiteral("ERROR ") + *error);
        }
        // The list arrived: the record control's press.
        if (choosing && !session.loadingSources()) {
            choosing = false;
            session.chooseDestinationAndStart();
        }
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        for (const QString& command : QString::fromLocal8Bit(buffer, int(got)).split(QLatin1Char('\n'))) {
            if (command == QLatin1String("start")) {
                choosing = true;
                session.refreshSources();
            } else if (command == QLatin1String("stop")) {
                session.stop();
            }
        }
    });
    return app.exec();
}
