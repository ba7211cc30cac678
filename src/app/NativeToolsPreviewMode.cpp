#include "app/NativeToolsPreviewMode.h"

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "app/DeskToolsHost.h"
#include "devtools/render/NativeToolsPreview.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"

#include <QApplication>
#include <QIcon>

#include <optional>

namespace pierlane {

int nativeToolsPreviewMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    // Outside a desktop that names its icon theme, Qt offers only hicolor.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    ApplicationRoot root(ApplicationRoot::toolBackends());
    AppDelegateEnvironment& environment = root.delegateEnvironment();
    // A preview store: it reads and saves no configuration and starts no
    // service; the recorder window works over its recording session.
    DockStore store(true, std::nullopt, AppDelegate::storeEnvironment(environment));
    if (PermissionMonitor* permissions = store.permissions())
        permissions->checkScreenCaptureOn(environment.screenCapture);
    std::unique_ptr<DeskToolsHost> tools = DeskToolsHost::forShell(environment, store);
    store.deskTools = tools.get();

    NativeToolsPreviewServices services;
    services.tools = tools.get();
    services.editor = DeskToolsHost::editorServices(environment);
    services.options = &store.recordingOptions();
    services.appearance = environment.appearance;
    const int status = NativeToolsPreview::run(directory, std::move(services));
    // The tool windows observe the store's session: they go first.
    store.deskTools = nullptr;
    tools.reset();
    return status;
}

} // namespace pierlane
