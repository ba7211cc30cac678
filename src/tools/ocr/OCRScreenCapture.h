#pragma once

// Turning a selection (a whole display or a dragged area across displays)
// into one still image and recognising it. Each display's part is grabbed at
// the output density (native, lowered only to keep the longer side within
// 4,096 pixels) and drawn once into a white canvas the size of the whole
// selection, so where no display is the picture is white.
//
// Our own tool window and selector panels are not left out by title here:
// whoever starts a capture withdraws them, and waits until they are
// unmapped, before calling recognize(). The application's other floating
// windows (the dock, the notch and their companions) stay on screen; what
// shows of them is painted over in the picture, so that their labels are
// not read as the screen's text.

#include "tools/ocr/OCRDisplayTarget.h"
#include "tools/ocr/OCRService.h"

#include <QImage>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

namespace pierlane {

class ScreenCapture;

// Where the pictures of the displays come from.
class OCRCaptureSource {
public:
    virtual ~OCRCaptureSource() = default;
    // The displays now, in the system's order. Main thread.
    virtual QList<OCRDisplayTarget> currentDisplays() = 0;
    // The displays that can be captured now; screenPermission or
    // captureFailed when none can. Any thread.
    virtual OCROutcome<QSet<quint32>> availableDisplayIDs() = 0;
    // The area `source` of `display`, in points from the display's top-left
    // corner, at `output` pixels, with whatever shows there of the windows
    // `leftOut` (native ids) painted over (see coverParts). Any thread.
    virtual OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                                    const QList<quint32>& leftOut) = 0;
};

// The screens Qt knows, each named by the capture backend's monitor whose
// pixel frame it covers; pictures from the backend's screen grab, the parts
// it says the left-out windows show painted over.
class ScreenOCRCaptureSource : public OCRCaptureSource {
public:
    explicit ScreenOCRCaptureSource(ScreenCapture& capture);

    QList<OCRDisplayTarget> currentDisplays() override;
    OCROutcome<QSet<quint32>> availableDisplayIDs() override;
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                            const QList<quint32>& leftOut) override;

private:
    ScreenCapture& m_capture;
};

class OCRScreenCapture {
public:
    // `ownWindows` names (native ids, main thread) the application's windows
    // that every capture leaves out; absent: none.
    OCRScreenCapture(OCRCaptureSource& source, OCRService& service,
                     std::function<QList<quint32>()> ownWindows = {});

    // Reads the displays (main thread), then composes and recognises on the
    // recognition worker with the standard limits; `deliver` runs on the
    // service's thread. The recogniser's engine is made ready meanwhile
    // (prepare()).
    void recognize(const OCRScreenSelection& selection, OCRService::Progress progress,
                   std::shared_ptr<TaskCancellation> cancellation, OCRService::Deliver deliver);
    // Starts making the recogniser ready for a capture to come (an area
    // the user is about to select). Main thread; returns at once.
    void prepare();

    // The composed picture of `selection`, checked against the displays
    // `current` and those `source` offers, without the windows `leftOut`.
    // Any thread.
    static OCROutcome<QImage> compose(const OCRScreenSelection& selection, const QList<OCRDisplayTarget>& current,
                                      OCRCaptureSource& source, const QList<quint32>& leftOut = {},
                                      const TaskCancellation* cancellation = nullptr);

    // Paints each of `parts` (pixels of `image`) plainly in the colour that
    // surrounds it: per channel, the median of the pixels on the one-pixel
    // ring just outside it, those of other parts not counted; white where
    // nothing surrounds it. A part painted white on a dark desktop (or black
    // on a light one) would move the recogniser's threshold between ink and
    // paper, and pale text elsewhere on the screen would be lost.
    static void coverParts(QImage& image, const QList<QRect>& parts);

private:
    OCRCaptureSource& m_source;
    OCRService& m_service;
    std::function<QList<quint32>()> m_ownWindows;
};

} // namespace pierlane
