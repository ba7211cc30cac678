#pragma once

// Recognising the text of one image: a local image file (dropped on or chosen
// in the text-recognition window) or an image already in memory (a screen
// capture). Every step where memory or time could grow is checked against
// OCRLimits first. All blocking work runs on the one recognition worker, one
// request after another; the composition root owns the one service and hands
// it to the model and the screen capture.
//
// The recogniser is the TextRecognizer the root chose (Tesseract in its
// module, which keeps its loaded engine between requests).

#include "foundation/SerialWorker.h"
#include "foundation/TaskCancellation.h"
#include "platform/TextRecognizer.h"
#include "tools/ocr/OCRValues.h"

#include <QImage>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace pierlane {

class ImageCodecs;

class OCRService : public QObject {
    Q_OBJECT
public:
    // Called on the worker's thread with each stage as it begins.
    using Progress = std::function<void(OCRStage)>;
    using Deliver = std::function<void(OCROutcome<OCRResult>)>;

    explicit OCRService(TextRecognizer& recognizer, QObject* parent = nullptr);
    // Image files decode through `codecs`, the image front the converter
    // shares (with the platform's HEIC and JPEG 2000 codecs); without it,
    // through Qt's image plugins alone. `codecs` outlives the service.
    OCRService(TextRecognizer& recognizer, const ImageCodecs& codecs, QObject* parent = nullptr);
    ~OCRService() override;

    // Reads, decodes and recognises the image file `url` on the worker, then
    // calls `deliver` on this object's thread. Cancelling `cancellation`
    // stops the request at its next checkpoint (a running recognition at the
    // recogniser's next chance) and delivers OCRCancelled; a result that
    // arrives after the cancellation is dropped for it. A file read before
    // anything was made ready (prepare()) has its bytes decoded on the
    // preparation's thread while it makes the recogniser's engine, so a
    // first read waits for the longer of the two rather than for both.
    void recognize(const QUrl& url, const OCRLimits& limits, Progress progress,
                   std::shared_ptr<TaskCancellation> cancellation, Deliver deliver);
    // The same for an image in memory; reports only `recognizing`. A
    // picture handed over (std::move) is freed once the recogniser has its
    // own copy.
    void recognize(QImage image, const OCRLimits& limits, Progress progress,
                   std::shared_ptr<TaskCancellation> cancellation, Deliver deliver);

    // Makes the image on the worker (a screen capture composing its parts),
    // then recognises it as above.
    using Produce = std::function<OCROutcome<QImage>(TaskCancellation&)>;
    void recognize(Produce produce, const OCRLimits& limits, Progress progress,
                   std::shared_ptr<TaskCancellation> cancellation, Deliver deliver);

    // The worker's side of the two requests, blocking the calling thread.
    OCROutcome<OCRResult> recognizeFileNow(const QUrl& url, const OCRLimits& limits, const Progress& progress,
                                           TaskCancellation* cancellation);
    // A picture handed over (std::move) is freed once the recogniser has
    // its own copy.
    OCROutcome<OCRResult> recognizeImageNow(QImage image, const OCRLimits& limits, const Progress& progress,
                                            TaskCancellation* cancellation);

    // Has the recogniser make its engine ready on a thread of its own,
    // beside the worker, so that a request made while the user selects an
    // area or a file, or while a capture is composed, starts reading at
    // once. Returns at once; nothing is loaded before the first call or the
    // first file read.
    void prepare();

    // Blocks until every request sent so far, and every preparation, has
    // finished.
    void waitForDone();

private:
    void submit(std::function<OCROutcome<OCRResult>(TaskCancellation&)> job,
                std::shared_ptr<TaskCancellation> cancellation, Deliver deliver);

    TextRecognizer& m_recognizer;
    const ImageCodecs* m_codecs = nullptr;
    SerialWorker m_worker;
    // Whether the recogniser was asked to make its engine ready, or has
    // read with one: only before that does a file read make the engine
    // beside its decoding.
    std::atomic<bool> m_readied{false};
    // Declared last: gone first, waiting for a preparation under way.
    SerialWorker m_preparation;
};

} // namespace pierlane
