#pragma once

// The widget preview export: the product's own settings window, widget
// faces, dock strips and widget sheets drawn offscreen into eleven PNG
// files of one folder, without a dock panel, a notch or any window shown.
// Three preview stores feed them (a preview store reads and saves no
// configuration); every picture is drawn dark, as a still snapshot, at
// twice its size in points, transparent where the view leaves it empty.

#include "devtools/render/NativeToolsPreviewError.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"

#include <QStringList>
#include <QUrl>

class QWidget;

namespace pierlane {

class SettingsPageRegistry;
class UserDefaults;

// What the export draws with, outliving the run.
struct WidgetPreviewServices {
    DockStore::Environment store;
    // What the preview stores' utility services are made over.
    DockUtilityServices::Environment utilities;
    // The settings window's pages and the defaults it reads; none: no
    // feature's page, and defaults of the run's own.
    const SettingsPageRegistry* pages = nullptr;
    UserDefaults* defaults = nullptr;
};

namespace WidgetPreviewExport {

inline constexpr double scale = 2;
inline const QString doneLine = QStringLiteral("Exported native widgets without creating a dock window.");
inline const QString failedPrefix = QStringLiteral("Widget export failed: ");
// The textual form of the export's own failure.
inline const QString renderFailed = QStringLiteral("renderFailed");

// The eleven files, in the order written.
QStringList fileNames();

// Draws `view` at its own size, dark, as a still snapshot, and writes it to
// `path`. Throws NativeToolsPreviewError: renderFailed (code 1 or 2) or the
// file system's failure. Takes the view over.
void write(std::unique_ptr<QWidget> view, const QString& path);

// Makes the folder (with missing parents) and writes the eleven files.
// Throws the first failure; the files written before it stay.
void run(const QUrl& directory, const WidgetPreviewServices& services);

// The export's own failures read "renderFailed"; a file system failure
// its reason.
QString describe(const NativeToolsPreviewError& error);

} // namespace WidgetPreviewExport

} // namespace pierlane
