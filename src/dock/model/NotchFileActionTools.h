#pragma once

// The desk tools as the shelf's file actions hand files to them: each one's
// busy state and whether it takes a file. The shell implements it over its
// tool windows (through DeskTools); the defaults are a host without tools,
// which is never busy and takes nothing. Main thread only.

#include <QList>
#include <QUrl>

namespace pierlane {

class NotchFileActionTools {
public:
    virtual ~NotchFileActionTools() = default;

    // The presentation export window's queue: adds the files to its list.
    virtual bool presentationPDFBusy() const { return false; }
    virtual bool presentationPDFAccept(const QList<QUrl>&) { return false; }
    // Shows the presentation export window with `urls` added.
    virtual void showPresentationPDF(const QList<QUrl>& urls) = 0;
    // The text-recognition window: starts recognising the one file.
    virtual bool textRecognitionBusy() const { return false; }
    virtual void showTextRecognition() = 0;
    virtual bool textRecognitionAccept(const QList<QUrl>&) { return false; }
    // The PDF workbench: imports the files off the main thread.
    virtual bool pdfWorkbenchBusy() const { return false; }
    virtual void showPDFWorkbench() = 0;
    virtual void pdfWorkbenchImport(const QList<QUrl>&) {}
};

} // namespace pierlane
