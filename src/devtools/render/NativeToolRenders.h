#pragma once

// The tool renders: the application's real views in fixed sample states,
// drawn by the view bitmap writer into PNG files of one folder, for current
// pictures of the tool windows, the notch, the script reader and the
// settings window without a screen grab. Every fixture is a preview: the
// stores read and save no configuration, the script reader's preferences
// live in a domain of the run's own that is emptied at the end, and nothing
// reaches the system (capture checks answer at once, pasteboards and PDF
// engines are in memory).
//
// `render` writes the notch component study and then 40 pictures: two of
// the notch, four empty tools, the five script reader pictures and the
// notch's clipboard pane, all dark, then a light and a dark pass of five
// tools and nine workspaces. The first failure ends a run; the pictures
// already written stay.

#include "devtools/render/NativeViewBitmap.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"
#include "recorder/editing/VideoEditModel.h"

#include <QString>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace pierlane {

class MessageDigests;
class NotchPreferences;
class OCRModel;
class RecordingOptions;
class ScriptModelStore;
class SettingsPageRegistry;
class UserDefaults;

// What the renders draw with, all outliving the run.
struct NativeToolRenderServices {
    // The preview stores' environment: what a store reads (it saves nothing).
    DockStore::Environment store;
    // What the preview stores' utility services are made over (the
    // converter's backends among them).
    DockUtilityServices::Environment utilities;
    // The settings window's pages and the user defaults it reads; none: no
    // feature's page, and defaults of the run's own.
    const SettingsPageRegistry* pages = nullptr;
    UserDefaults* defaults = nullptr;
    // The application's notch preferences; none: preferences of the run's
    // own over an empty domain.
    NotchPreferences* notchPreferences = nullptr;
    // The application's voice model store (the reading view's); none: the
    // fixture's.
    ScriptModelStore* scriptModels = nullptr;
    // What the editor pictures' models are made over; the reader and the
    // time stretch are required for them.
    VideoEditModel::Services editor;
    // The recorder picture's capture options; none: options of its own.
    RecordingOptions* options = nullptr;
    // What the Local utilities hash with; none: their default operation
    // without digests.
    MessageDigests* digests = nullptr;
    // One line on standard output and on standard error; answer whether
    // the line was written. None: the process's own streams.
    std::function<bool(const QString& line)> print;
    std::function<bool(const QString& line)> printError;
};

namespace NativeToolsPreview {

inline const QString savedLine =
    QStringLiteral("Native tool bitmaps saved. These are view renders, not compositor screenshots.");
inline const QString failedPrefix = QStringLiteral("Native tool render failed: ");
inline const QString scriptFailedPrefix = QStringLiteral("Script render failed: ");
// The sample script: four paragraphs, two line feeds apart.
QString sampleScript();
// The recognised text of the text recognition workspace picture.
QString sampleRecognisedText();

// Writes `line` and a line feed to `stream` and flushes it; answers whether
// all of it was written.
bool printLine(std::FILE* stream, const QString& line);

// The label of a pass: "light" for the light scheme, "dark" otherwise.
QString label(NativeColorScheme scheme);

// The full set. Creates the folder (with missing parents); prints the saved
// line on standard output, or the failure line on standard error. Answers
// whether every picture was written and the line printed.
bool render(const QUrl& directory, const NativeToolRenderServices& services);
// The five script reader pictures, dark, over a preferences domain of the
// run's own. Creates the folder; throws NativeToolsPreviewError.
void renderScript(const QUrl& directory, const NativeToolRenderServices& services);
// The nine workspace pictures in `scheme`, each name ending in `label`.
// Creates no folder; throws NativeToolsPreviewError.
void renderWorkspaces(const QUrl& directory, NativeColorScheme scheme, const QString& label,
                      const NativeToolRenderServices& services);

// The folder at `directory` with its missing parents; throws the system's
// failure (a file in the way included).
void createFolder(const QUrl& directory);

} // namespace NativeToolsPreview

} // namespace pierlane
