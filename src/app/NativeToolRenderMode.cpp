#include "app/NativeToolRenderMode.h"

#include "app/NativeToolsPreviewMode.h"
#include "devtools/render/NativeToolRenders.h"
#include "devtools/render/WidgetPreviewExport.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace pierlane {

namespace {

bool printTo(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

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
        printTo(stderr, NativeToolsPreview::scriptFailedPrefix + error.localizedDescription());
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
    services.store = renders.store;
    services.pages = renders.pages;
    services.defaults = renders.defaults;
    try {
        WidgetPreviewExport::run(directory, services);
    } catch (const NativeToolsPreviewError& error) {
        printTo(stderr, WidgetPreviewExport::failedPrefix + WidgetPreviewExport::describe(error));
        return 1;
    }
    return printTo(stdout, WidgetPreviewExport::doneLine) ? 0 : 1;
}

} // namespace pierlane
