/*
 * Runs text recognition as jobs on a worker, from a file, a picture or a function that produces
 * one. The recognize() overloads all go through submit(), which ties a job to its cancellation
 * token and its delivery. A file is read and decoded first, and from there all three kinds share
 * recognizeImageNow(), which checks the limits, performs the request and joins the lines. The flag
 * m_readied records that the engine has been asked for, so that the first file read can prepare it
 * while the picture decodes.
 */
#include "tools/ocr/OCRService.h"

#include "tools/ocr/OCRImageInput.h"
#include "tools/ocr/OCRTextLines.h"

#include <future>

namespace pierlane {

namespace {

// What the service asks of the recogniser: the accurate level with
// language correction.
const TextRecognitionOptions requestOptions{TextRecognitionLevel::accurate, true, 0};

} // namespace

OCRService::OCRService(TextRecognizer& recognizer, QObject* parent)
    : QObject(parent)
    , m_recognizer(recognizer)
{
    m_worker.begin();
}

OCRService::OCRService(TextRecognizer& recognizer, const ImageCodecs& codecs, QObject* parent)
    : OCRService(recognizer, parent)
{
    // Kept as a pointer, so the codecs must outlive the service. Without them decoding uses the
    // overload of OCRImageInput::decode() that takes none.
    m_codecs = &codecs;
}

OCRService::~OCRService() = default;

void OCRService::recognize(const QUrl& url, const OCRLimits& limits, Progress progress,
                           std::shared_ptr<TaskCancellation> cancellation, Deliver deliver)
{
    submit([this, url, limits, progress = std::move(progress)](TaskCancellation& token) {
        return recognizeFileNow(url, limits, progress, &token);
    }, std::move(cancellation), std::move(deliver));
}

void OCRService::recognize(QImage image, const OCRLimits& limits, Progress progress,
                           std::shared_ptr<TaskCancellation> cancellation, Deliver deliver)
{
    // The job runs once: it hands its copy of the picture on.
    submit([this, image = std::move(image), limits, progress = std::move(progress)](TaskCancellation& token) mutable {
        return recognizeImageNow(std::move(image), limits, progress, &token);
    }, std::move(cancellation), std::move(deliver));
}

void OCRService::recognize(Produce produce, const OCRLimits& limits, Progress progress,
                           std::shared_ptr<TaskCancellation> cancellation, Deliver deliver)
{
    submit([this, produce = std::move(produce), limits, progress = std::move(progress)](
               TaskCancellation& token) -> OCROutcome<OCRResult> {
        // The producer runs inside the job, so a screen grab does not hold up the caller. When it
        // fails or is cancelled, its answer is passed on and no recognition starts.
        OCROutcome<QImage> image = produce(token);
        if (auto stop = stopOf<OCRResult>(image))
            return *stop;
        return recognizeImageNow(std::move(std::get<QImage>(image)), limits, progress, &token);
    }, std::move(cancellation), std::move(deliver));
}

void OCRService::submit(std::function<OCROutcome<OCRResult>(TaskCancellation&)> job,
                        std::shared_ptr<TaskCancellation> cancellation, Deliver deliver)
{
    // A caller may pass no token; making one here lets every job take it by reference.
    if (!cancellation)
        cancellation = std::make_shared<TaskCancellation>();
    if (cancellation->isCancelled()) {
        // The answer is queued even though it is known already, so that deliver never runs inside
        // the caller's recognize() call. No job is submitted for it.
        QMetaObject::invokeMethod(
            this, [deliver = std::move(deliver)] { deliver(OCRCancelled{}); }, Qt::QueuedConnection);
        return;
    }
    // The job holds the token alive while it runs; a result that finished
    // after its caller gave up is dropped for the cancellation.
    m_worker.submit([job = std::move(job), cancellation] { return job(*cancellation); },
                    [deliver = std::move(deliver), cancellation](OCROutcome<OCRResult> outcome) {
                        if (cancellation->isCancelled())
                            outcome = OCRCancelled{};
                        deliver(std::move(outcome));
                    });
}

OCROutcome<OCRResult> OCRService::recognizeFileNow(const QUrl& url, const OCRLimits& limits,
                                                   const Progress& progress, TaskCancellation* cancellation)
{
    if (OCRImageInput::cancelled(cancellation))
        return OCRCancelled{};
    // The picture's size is unknown before decoding, so the smallest one is tried here, ahead of
    // reading the file; recognizeImageNow() validates again with the real size.
    if (auto error = limits.validate(1, 1))
        return *error;
    if (progress)
        progress(OCRStage::reading);
    OCROutcome<QByteArray> bytes = OCRImageInput::read(url, limits.inputBytes, cancellation);
    if (auto stop = stopOf<OCRResult>(bytes))
        return *stop;
    const ImageCodecs* codecs = m_codecs;
    // Everything is captured by value because this may run on the preparation's thread as well as
    // on this one.
    const auto decode = [codecs, limits, cancellation](const QByteArray& data) {
        return codecs ? OCRImageInput::decode(*codecs, data, limits, cancellation)
                      : OCRImageInput::decode(data, limits, cancellation);
    };
    OCROutcome<QImage> image = OCRCancelled{};
    // The exchange lets at most one read take this branch. A call to prepare() or an earlier
    // recognition has set the flag too, and then the picture decodes on this thread.
    if (!m_readied.exchange(true)) {
        // A first read: the picture decodes on the preparation's thread
        // while this one makes the engine it then reads with (an engine
        // reads a little faster on the thread whose caches it filled).
        auto decoded = std::make_shared<std::promise<OCROutcome<QImage>>>();
        std::future<OCROutcome<QImage>> picture = decoded->get_future();
        m_preparation.run([decoded, decode, data = std::get<QByteArray>(bytes)] { decoded->set_value(decode(data)); });
        bytes = QByteArray();
        m_recognizer.prepare(requestOptions);
        try {
            image = picture.get();
        } catch (const std::future_error&) {
            // The service is going away: its preparation dropped the
            // decoding before it began.
            image = OCRCancelled{};
        }
    } else {
        image = decode(std::get<QByteArray>(bytes));
    }
    // The file's bytes are not needed once decoded (up to 32 MiB of them).
    bytes = QByteArray();
    if (auto stop = stopOf<OCRResult>(image))
        return *stop;
    return recognizeImageNow(std::move(std::get<QImage>(image)), limits, progress, cancellation);
}

OCROutcome<OCRResult> OCRService::recognizeImageNow(QImage image, const OCRLimits& limits,
                                                    const Progress& progress, TaskCancellation* cancellation)
{
    if (OCRImageInput::cancelled(cancellation))
        return OCRCancelled{};
    // A picture without pixels is refused before its height is used as a divisor below.
    if (image.isNull())
        return OCRError::imageTooLarge;
    if (auto error = limits.validate(image.width(), image.height()))
        return *error;
    if (std::max(image.width(), image.height()) > limits.recognitionDimension)
        return OCRError::imageTooLarge;
    // Dividing the limit avoids multiplying two large numbers. With a limit of 100 bytes and 3
    // rows, 33 bytes a row pass (99 in all) and 34 do not (102). The row length counts padding, so
    // this measures the memory held.
    if (qint64(image.bytesPerLine()) > limits.decodedBytes / image.height())
        return OCRError::imageTooLarge;
    // Taken now because the picture is moved into perform() and cannot be asked for its size
    // afterwards.
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (progress)
        progress(OCRStage::recognizing);

    const std::shared_ptr<TextRecognitionRequest> request =
        m_recognizer.createRequest(requestOptions);
    TextRecognitionResult recognized;
    {
        // The recogniser stops at its next chance once the caller gives up.
        TaskCancellation::Registration forward;
        // The callback shares ownership of the request, and the registration lasts just for this
        // block, so a later cancellation no longer reaches a finished request.
        if (cancellation)
            forward = cancellation->onCancel([request] { request->cancel(); });
        recognized = request->perform(std::move(image));
    }
    // Set whatever the outcome, so a file read after a picture or a capture skips the first-read
    // branch.
    m_readied.store(true);
    // The token is tested before the failure status, so a request that failed after its caller
    // gave up counts as cancelled.
    if (OCRImageInput::cancelled(cancellation) || recognized.status == TextRecognitionResult::Status::cancelled)
        return OCRCancelled{};
    if (recognized.status == TextRecognitionResult::Status::failed)
        return OCRError::recognitionFailed;
    QStringList lines;
    lines.reserve(recognized.observations.size());
    for (const TextObservation& observation : recognized.observations)
        lines.append(observation.text);
    // The byte limit applies to the joined text, and exceeding it is answered with an error.
    // join() gets no token, hence the check after it.
    OCROutcome<QString> text = OCRTextLines::join(lines, limits.textBytes);
    if (auto* error = std::get_if<OCRError>(&text))
        return *error;
    if (OCRImageInput::cancelled(cancellation))
        return OCRCancelled{};
    return OCRResult{std::get<QString>(text), width, height};
}

void OCRService::prepare()
{
    // Set before the engine is ready: a file read that arrives meanwhile decodes its picture on
    // its own thread instead of queueing it behind this preparation.
    m_readied.store(true);
    m_preparation.run([this] { m_recognizer.prepare(requestOptions); });
}

void OCRService::waitForDone()
{
    // A first file read may still queue its decoding after this wait returns. Its job waits for
    // that picture itself, so waiting for the worker second covers it.
    m_preparation.waitForDone();
    m_worker.waitForDone();
}

} // namespace pierlane
