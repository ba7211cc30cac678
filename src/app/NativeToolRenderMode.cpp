#include "app/NativeToolRenderMode.h"

#include "app/AppDelegate.h"
#include "app/DeskToolsHost.h"
#include "app/FeatureSettingsPages.h"
#include "app/NativeToolsPreviewMode.h"
#include "devtools/render/NativeToolRenders.h"
#include "dock/model/DockStore.h"
#include "widgets/SettingsPageRegistry.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace pierlane {

namespace {

// What the renders draw with, from the preview root, and the settings
// pages the application registers.
class RenderServices {
public:
    RenderServices()
        : m_root(ApplicationRoot::toolBackends())
    {
        AppDelegateEnvironment& environment = m_root.root().delegateEnvironment();
        if (environment.systemDock)
            registerFeatureSettingsPages(m_pages, *environment.systemDock, m_root.store().notchPreferences());
        m_services.store = AppDelegate::storeEnvironment(environment);
        m_services.pages = &m_pages;
        m_services.defaults = environment.defaults;
        m_services.notchPreferences = environment.notchPreferences;
        m_services.scriptModels = environment.voiceModels;
        m_services.editor = DeskToolsHost::editorServices(environment);
        m_services.options = &m_root.store().recordingOptions();
        m_services.digests = environment.digests;
    }

    const NativeToolRenderServices& services() const { return m_services; }

private:
    NativeToolsPreviewRoot m_root;
    SettingsPageRegistry m_pages;
    NativeToolRenderServices m_services;
};

void startApplication()
{
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    // Outside a desktop that names its icon theme, Qt offers only hicolor.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace

int nativeToolRenderMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    startApplication();
    const RenderServices services;
    return NativeToolsPreview::render(directory, services.services()) ? 0 : 1;
}

int scriptReaderRenderMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    startApplication();
    const RenderServices services;
    try {
        NativeToolsPreview::renderScript(directory, services.services());
    } catch (const NativeToolsPreviewError& error) {
        const QByteArray line =
            (NativeToolsPreview::scriptFailedPrefix + error.localizedDescription() + QLatin1Char('\n')).toLocal8Bit();
        std::fputs(line.constData(), stderr);
        return 1;
    }
    return 0;
}

} // namespace pierlane
