#pragma once

// Finding the lines of text in a picture: each line read as one string, with
// how sure the recogniser is of it and where it stands. The recorder's text
// moments read the frames of a take through it; the application's backend is
// Tesseract in a module of its own (ModuleTextRecognizer), tests use
// MemoryTextRecognizer.
//
// A request is made with its options, performed once on a whole image, and
// may be cancelled from any thread at any time: before it runs (it then does
// no work), while it runs (it stops at the recogniser's next chance) or after
// (nothing happens).
//
// Errors: nothing throws; a request answers how it ended.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace pierlane {

enum class TextRecognitionLevel {
    // Favours speed: the picture is read as it is.
    fast,
    // Favours reading small text: the recogniser may look closer.
    accurate,
};

struct TextRecognitionOptions {
    TextRecognitionLevel recognitionLevel = TextRecognitionLevel::accurate;
    // Whether readings are steered towards the language's words. Off, a line
    // is read letter by letter, which suits names, code and numbers.
    bool usesLanguageCorrection = true;
    // Lines lower than this fraction of the image's height are not reported;
    // 0 reports every size.
    double minimumTextHeight = 0;

    friend bool operator==(const TextRecognitionOptions&, const TextRecognitionOptions&) = default;
};

// One line of text.
struct TextObservation {
    // The line's best reading, as recognised (never empty).
    QString text;
    // How sure the recogniser is of the reading, 0...1.
    double confidence = 0;
    // The line's box as fractions of the image's width and height, with the
    // origin at the image's lower-left corner (y grows upwards), so that it
    // maps onto a video frame whatever its pixel size.
    QRectF boundingBox;

    friend bool operator==(const TextObservation&, const TextObservation&) = default;
};

struct TextRecognitionResult {
    enum class Status {
        succeeded,
        // Stopped by cancel(); no lines are reported.
        cancelled,
        // The recogniser could not read the image (errorDescription()).
        failed,
    };

    Status status = Status::succeeded;
    // The lines found, in the recogniser's reading order (region by region
    // of the page, each region's lines from the top); empty unless
    // succeeded.
    QList<TextObservation> observations;
    // Why the image could not be read; may be empty for a failure the
    // backend has no words for.
    QString errorDescription;

    static TextRecognitionResult cancelledResult() { return {Status::cancelled, {}, {}}; }
    static TextRecognitionResult failure(QString description) { return {Status::failed, {}, std::move(description)}; }

    friend bool operator==(const TextRecognitionResult&, const TextRecognitionResult&) = default;
};

class TextRecognitionRequest {
public:
    virtual ~TextRecognitionRequest() = default;

    // Reads the whole `image` (any format; a null image fails). Blocks the
    // calling thread; called at most once per request. A caller that keeps
    // no copy of the picture hands it over (std::move): the recogniser then
    // frees its pixels as soon as it has made the copy it reads from.
    virtual TextRecognitionResult perform(QImage image) = 0;
    // Any thread, any number of times: a running perform() ends as soon as
    // it can with `cancelled`, a later one does no work.
    virtual void cancel() = 0;
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // A new request with `options`. Any thread; the request may be
    // performed on any thread and cancelled from any other.
    virtual std::shared_ptr<TextRecognitionRequest> createRequest(const TextRecognitionOptions& options) = 0;

    // Makes ready what a first request with `options` needs (a backend's
    // engine and its data), so that a request made while or after this
    // runs starts reading at once. Blocks the calling thread; any thread;
    // a recogniser with nothing to make ready does nothing.
    virtual void prepare(const TextRecognitionOptions& options) { (void)options; }
};

} // namespace pierlane
