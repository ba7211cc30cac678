#include "app/NativeToolRenderMode.h"

#include "app/NativeToolsPreviewMode.h"
#include "devtools/render/NativeToolRenders.h"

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
        const QByteArray line =
            (NativeToolsPreview::scriptFailedPrefix + error.localizedDescription() + QLatin1Char('\n')).toLocal8Bit();
        std::fputs(line.constData(), stderr);
        return 1;
    }
    return 0;
}

} // namespace pierlane
