// The first PierLane: builds the application and its store, lets the event
// loop turn once and quits. The store saves only after a change, so a quiet
// start and quit leaves the configuration document as it was.

#include "dock/model/DockStore.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));

    pierlane::DockStore store;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
