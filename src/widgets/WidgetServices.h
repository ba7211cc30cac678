#pragma once

// The services of other areas that widget faces draw from, which the
// application root hands to every view that builds faces. None is owned
// here; each outlives the views. An absent one: the faces that need it show
// the frame's stand-in.

namespace pierlane {

class ClipboardManagerService;
class DownloadsService;
class FileConversionModel;
class GitHubService;
class NotchDocumentExport;
class UtilityKit;

struct WidgetServices {
    // The clipboard history the clipboard face shows.
    ClipboardManagerService* clipboard = nullptr;
    // The GitHub feed, the Downloads folder and the utility kit the utility
    // and personal faces (and the dock's trash) show.
    GitHubService* github = nullptr;
    DownloadsService* downloads = nullptr;
    UtilityKit* utilities = nullptr;
    // The converter the dock's converter popover and the Tools page show,
    // and the Word outline export the shelf's file actions start.
    FileConversionModel* conversion = nullptr;
    NotchDocumentExport* documentExport = nullptr;
};

} // namespace pierlane
