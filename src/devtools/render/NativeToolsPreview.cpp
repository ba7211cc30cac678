/*
 * Runs the preview session on the stack around the event loop; the queued connection lets the
 * close event finish before the loop exits with 0.
 */
#include "devtools/render/NativeToolsPreview.h"

#include <QApplication>
#include <QTimer>

namespace pierlane {

int NativeToolsPreview::run(const QUrl& directory, NativeToolsPreviewServices services)
{
    // The one session, for as long as the application runs.
    NativeToolsPreviewSession session(directory, std::move(services));
    QObject::connect(&session, &NativeToolsPreviewSession::ended, qApp, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    QApplication::setQuitOnLastWindowClosed(true);
    // Fires once exec is running.
    QTimer::singleShot(0, &session, &NativeToolsPreviewSession::applicationDidFinishLaunching);
    return QApplication::exec();
}

} // namespace pierlane
