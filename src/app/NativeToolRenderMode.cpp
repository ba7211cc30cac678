/*
 * Draws pictures into a folder and turns the outcome into an exit status. Each entry point makes
 * the QApplication, names it through startApplication(), builds a NativeToolsPreviewRoot and hands
 * that root's render services to its renderer. The root is declared after the application object,
 * so it is destroyed first, while Qt is still up.
 */
#include "app/NativeToolRenderMode.h"

#include "app/NativeToolsPreviewMode.h"
#include "devtools/render/NativeToolRenders.h"
#include "devtools/render/WidgetPreviewExport.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace pierlane {

namespace {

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
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    return NativeToolsPreview::render(directory, root.renderServices()) ? 0 : 1;
}

int scriptReaderRenderMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    startApplication();
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    try {
        NativeToolsPreview::renderScript(directory, root.renderServices());
    } catch (const NativeToolsPreviewError& error) {
        // Only this error type becomes a status here; any other exception leaves the function. The
        // result of printing is not looked at, since the status is 1 either way.
        NativeToolsPreview::printLine(stderr, NativeToolsPreview::scriptFailedPrefix + error.localizedDescription());
        return 1;
    }
    return 0;
}

int widgetExportMode(int argc, char* argv[], const QUrl& directory)
{
    QApplication app(argc, argv);
    startApplication();
    NativeToolsPreviewRoot root(ApplicationRoot::toolBackends());
    const NativeToolRenderServices renders = root.renderServices();
    WidgetPreviewServices services;
    // The widget export takes four of the render services; the pages point into `root`, which
    // therefore has to outlive the run below.
    services.store = renders.store;
    services.utilities = renders.utilities;
    services.pages = renders.pages;
    services.defaults = renders.defaults;
    try {
        WidgetPreviewExport::run(directory, services);
    } catch (const NativeToolsPreviewError& error) {
        NativeToolsPreview::printLine(stderr, WidgetPreviewExport::failedPrefix + WidgetPreviewExport::describe(error));
        return 1;
    }
    // The closing line is part of success: if it cannot be printed the status is 1, even with the
    // pictures written.
    return NativeToolsPreview::printLine(stdout, WidgetPreviewExport::doneLine) ? 0 : 1;
}

} // namespace pierlane
