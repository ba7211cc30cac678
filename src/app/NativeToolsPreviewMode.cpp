/*
 * Builds the tool windows over a preview store and lends them to the preview window and the
 * offscreen renders. The constructor goes from the bottom up, store, recorder, then tools host,
 * because each is built over the ones before it, and the destructor takes the host down first.
 * services() and renderServices() hand out pointers into the root, so what they return must not be
 * used after the root is gone.
 */
#include "app/NativeToolsPreviewMode.h"

#include "app/AppDelegate.h"
#include "app/DeskToolsHost.h"
#include "app/FeatureSettingsPages.h"
#include "devtools/render/NativeToolsPreview.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "recorder/capture/RecorderServices.h"
#include "tools/views/FileShelfWindowController.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QIcon>

#include <optional>

namespace pierlane {

NativeToolsPreviewRoot::NativeToolsPreviewRoot(ApplicationRoot::Backends backends)
    : m_root(std::move(backends))
{
    AppDelegateEnvironment& environment = m_root.delegateEnvironment();
    // A preview store: it reads and saves no configuration and starts no
    // service; the recorder window works over the preview's recorder.
    m_store = std::make_unique<DockStore>(true, std::nullopt, AppDelegate::storeEnvironment(environment));
    if (PermissionMonitor* permissions = m_store->permissions())
        permissions->checkScreenCaptureOn(environment.screenCapture);
    // Needs the store in place: the recorder works over the store's defaults, and its backends are
    // made from the store too.
    m_recorder = std::make_unique<RecorderServices>(*m_store->defaults(),
                                                    AppDelegate::recorderBackends(environment, *m_store));
    m_tools = DeskToolsHost::forShell(environment, *m_store, *m_recorder);
    m_deskTools.tools = m_tools.get();
    // The shelf keeps the address of a member, which stays valid because the root can be neither
    // copied nor moved.
    m_tools->fileShelf().session.deskTools = &m_deskTools;
    // Without a system dock backend no feature page is registered here, and the registry is still
    // handed out as it is.
    if (environment.systemDock)
        registerFeatureSettingsPages(m_pages, *environment.systemDock, m_store->notchPreferences());
}

NativeToolsPreviewRoot::~NativeToolsPreviewRoot()
{
    // The tool windows observe the recorder's session: they go first.
    m_deskTools.tools = nullptr;
    // Reset by hand because m_deskTools is declared after m_tools: left to the members' own order,
    // it would be destroyed first while the file shelf still points at it. Clearing its pointer
    // beforehand means that a lookup during the teardown finds no host.
    m_tools.reset();
}

NativeToolsPreviewServices NativeToolsPreviewRoot::services()
{
    const AppDelegateEnvironment& environment = m_root.delegateEnvironment();
    NativeToolsPreviewServices services;
    services.tools = m_tools.get();
    services.editor = DeskToolsHost::editorServices(environment);
    services.options = &m_recorder->options();
    services.appearance = environment.appearance;
    services.store = m_store.get();
    services.deskTools = &m_deskTools;
    services.recorder = m_recorder.get();
    services.clipboard = environment.clipboard;
    services.notchPreferences = environment.notchPreferences;
    services.renders = renderServices();
    return services;
}

NativeToolRenderServices NativeToolsPreviewRoot::renderServices()
{
    const AppDelegateEnvironment& environment = m_root.delegateEnvironment();
    NativeToolRenderServices services;
    // The renders get the environment to make stores from, not the preview store that services()
    // passes on.
    services.store = AppDelegate::storeEnvironment(environment);
    services.utilities = AppDelegate::utilityEnvironment(environment);
    services.pages = &m_pages;
    services.defaults = environment.defaults;
    services.notchPreferences = environment.notchPreferences;
    services.scriptModels = environment.voiceModels;
    services.editor = DeskToolsHost::editorServices(environment);
    services.options = &m_recorder->options();
    services.digests = environment.digests;
    return services;
}

int nativeToolsPreviewMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    // Outside a desktop that names its icon theme, Qt offers only hicolor.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    // Ending the preview by a signal still ends it in order, so the mode's
    // private settings folders go with it.
    TerminationSignals termination;
    // Leaving through exit() lets run() return and the locals unwind: first the signal watcher,
    // then the root, then the application. The signal's number is dropped, and the loop ends with
    // 0 as for an ordinary close.
    QObject::connect(&termination, &TerminationSignals::requested, &app, [] { QCoreApplication::exit(0); });
    return NativeToolsPreview::run(directory, root.services());
}

} // namespace pierlane
