#pragma once

// The desk tools' and the recorder's windows, as the dock's views, the notch
// and the widgets open them. Those windows sit above every view that opens
// them, so the views reach them only through this interface: the shell
// implements it over the window controllers it owns and hands it to the
// views through a DeskToolsAccess. Without one (a preview, a test) nothing
// opens.

#include "dock/model/NotchFileActionTools.h"

#include <QList>
#include <QUrl>

namespace pierlane {

class DockStore;

// The shelf's file actions hand their files to the same windows
// (NotchFileActionTools).
class DeskTools : public NotchFileActionTools {
public:
    virtual ~DeskTools() = default;

    virtual void showRecorder() = 0;
    void showTextRecognition() override = 0;
    // Recognises the text of the display under the pointer and copies it.
    virtual void captureFullScreenText() = 0;
    // Lets the user drag an area, recognises it and copies its text.
    virtual void captureSelectedAreaText() = 0;
    virtual void showLocalUtilities() = 0;
    void showPDFWorkbench() override = 0;
    // The presentation export window, with the files added (none for an
    // empty list).
    void showPresentationPDF(const QList<QUrl>& urls) override = 0;
    // The script editor, with the voice-model list open when `models` is set.
    virtual void showTeleprompter(bool models) = 0;
    // The pasteboard's text becomes the script and the notch reads it; the
    // script editor opens instead when the pasteboard holds no text.
    virtual void pasteScript() = 0;
    virtual void showClipboardHistory() = 0;
    // The File shelf window over the store's shelf.
    virtual void showFileShelf(DockStore* store) = 0;
};

// Where the views find the desk tools. The shell installs and clears the
// tools while the views live, and the views are handed copies of this
// holder's address, so they ask it each time they open a window; no tools
// in it: nothing opens.
struct DeskToolsAccess {
    DeskTools* tools = nullptr;

    // The tools `access` holds now; none without an access.
    static DeskTools* of(const DeskToolsAccess* access) { return access ? access->tools : nullptr; }
};

} // namespace pierlane
