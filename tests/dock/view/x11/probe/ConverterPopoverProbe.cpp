// Shows the dock strip as a window of its own on the display in DISPLAY
// (run with QT_QPA_PLATFORM=xcb), over a store whose converter asks through
// the application's file dialogs, and opens its converter popover. Prints
// "MAPPED <native window id>" once the strip is exposed, then "WELL x y w h"
// (the popover's drop well on the screen), "DIALOG x y w h" whenever a file
// dialog of the converter is up, "OPEN 1" or "OPEN 0" whenever the converter
// opens or closes, and "SOURCE <file name>" once a source is chosen. Stays
// until it is terminated.

#include "dock/model/ProfileTestSupport.h"

#include "dock/view/DockView.h"
#include "support/UtilityServicesSupport.h"
#include "tools/conversion/FileConversionModel.h"
#include "tools/views/FileConversionFileDialogs.h"

#include "platform/x11/ProbeExposure.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

using namespace pierlane;

namespace {

QString rectangle(const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FileConversionFileDialogs panels;
    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    store.setOnboardingVisible(false);
    // The converter asks through the probe's file dialogs.
    DockUtilityServices::Environment utilityEnvironment;
    utilityEnvironment.conversionPanels = &panels;
    const testsupport::UtilityServicesOver utility(store, std::move(utilityEnvironment));
    DockView view(store, store.runningApps(), store.theme(), nullptr, 900, false, nullptr, std::nullopt,
                  std::nullopt, nullptr, utility.services());
    view.setWindowTitle(QStringLiteral("Dock strip probe"));
    view.show();

    if (!testsupport::waitUntilExposed(view)) {
        QTextStream(stdout) << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << "MAPPED " << view.winId() << Qt::endl;

    QObject::connect(&store, &DockStore::converterOpenChanged, &app,
                     [&] { out << "OPEN " << (store.converterOpen() ? 1 : 0) << Qt::endl; });
    QObject::connect(utility.conversion(), &FileConversionModel::sourceChanged, &app, [&] {
        if (const std::optional<QUrl>& source = utility.conversion()->source())
            out << "SOURCE " << QFileInfo(source->toLocalFile()).fileName() << Qt::endl;
    });
    store.setConverterOpen(true);
    // Once the popover and then each dialog has settled where the window
    // manager put it.
    QTimer settle;
    bool wellTold = false;
    QFileDialog* dialogTold = nullptr;
    QObject::connect(&settle, &QTimer::timeout, &app, [&] {
        QWidget* popover = view.converterPopover();
        if (!wellTold && popover && popover->isVisible()) {
            for (QWidget* child : popover->findChildren<QWidget*>()) {
                if (child->accessibleName() == QStringLiteral("Choose source file")) {
                    out << "WELL " << rectangle(child) << Qt::endl;
                    wellTold = true;
                }
            }
        }
        QFileDialog* dialog = panels.dialog();
        if (dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed()
            && dialog != dialogTold) {
            out << "DIALOG " << rectangle(dialog) << Qt::endl;
            dialogTold = dialog;
        }
    });
    settle.start(300);
    return app.exec();
}
