/*
 * Exercises the service that turns a picture or a file into recognised text, with test recognisers
 * in place of a real engine. The calls ending in Now return their outcome directly, while
 * recognize() hands its outcome to a callback that arrives through the event loop, so those tests
 * wait in awaitDelivery(). Besides the outcome, the tests check what reached the recogniser:
 * options, pictures, cancellations, preparations, and whether a picture was the only copy. The
 * recogniser is declared before the service that uses it, so it is destroyed after it.
 */
#include "tools/ocr/OCRService.h"
#include "tools/ocr/OCRTestValues.h"

#include "platform/memory/MemoryImageCodec.h"
#include "platform/memory/MemoryTextRecognizer.h"
#include "tools/conversion/ImageCodecs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

// Gives each line the same confidence and box, since the tests here look at the text and its order
// alone. An empty list gives a result that succeeded without finding text.
TextRecognitionResult linesResult(const QStringList& lines)
{
    TextRecognitionResult result;
    for (const QString& line : lines)
        result.observations.append({line, 0.9, QRectF(0, 0, 1, 0.1)});
    return result;
}

// Collects the stages a request reports. function() captures this, so the object must outlive the
// request it is passed to; the lock allows reports and reads from different threads.
class Stages {
public:
    OCRService::Progress function()
    {
        return [this](OCRStage stage) {
            std::lock_guard lock(m_mutex);
            m_stages.append(stage);
        };
    }
    QList<OCRStage> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_stages;
    }

private:
    mutable std::mutex m_mutex;
    QList<OCRStage> m_stages;
};

// Waits on the event loop for the service's answer.
std::optional<OCROutcome<OCRResult>> awaitDelivery(std::optional<OCROutcome<OCRResult>>& slot)
{
    QElapsedTimer timer;
    timer.start();
    // The outcome is delivered on this thread, so events have to be processed here; a plain sleep
    // would keep the callback from running. After ten seconds the loop gives up and the slot is
    // returned empty, which an ASSERT on it turns into a failure.
    while (!slot && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return slot;
}

TEST(OCRService, RecognisesAnImageInMemoryWithItsLinesJoinedAndItsSize)
{
    MemoryTextRecognizer recognizer;
    recognizer.setScript([](const QImage&) { return linesResult({"a", "b"}); });
    OCRService service(recognizer);
    Stages stages;
    // A width of 4,096 is still accepted; the next test has 4,097 refused.
    const OCROutcome<OCRResult> outcome =
        service.recognizeImageNow(picture(4'096, 100), standardLimits(), stages.function(), nullptr);
    EXPECT_EQ(outcome, (OCROutcome<OCRResult>(OCRResult{QStringLiteral("a\nb"), 4'096, 100})));
    EXPECT_EQ(stages.seen(), QList<OCRStage>{OCRStage::recognizing});
    ASSERT_EQ(recognizer.requestedOptions().size(), 1u);
    EXPECT_EQ(recognizer.requestedOptions()[0].recognitionLevel, TextRecognitionLevel::accurate);
    EXPECT_TRUE(recognizer.requestedOptions()[0].usesLanguageCorrection);
    EXPECT_EQ(recognizer.requestedOptions()[0].minimumTextHeight, 0);
}

TEST(OCRService, ImageRequestsAreCheckedBeforeAnyRecognition)
{
    OCRLimits tinyText = standardLimits();
    // The lines "ab" and "c" have three letters, but joined by a line break they take four bytes,
    // one more than the limit.
    tinyText.textBytes = 3;
    OCRLimits invalid = standardLimits();
    // A picture in memory has no input bytes to count, yet limits with this zero are refused for
    // it too.
    invalid.inputBytes = 0;
    struct Case {
        const char* name;
        QImage image;
        OCRLimits limits;
        TextRecognitionResult recognized;
        OCROutcome<OCRResult> expected;
        // Tells the checks made before recognition from the outcomes that need its result: bad
        // sizes and limits must not reach the recogniser, while too much text is known only
        // afterwards.
        bool recognises;
    };
    const Case cases[] = {
        {"4,097 wide", picture(4'097, 100), standardLimits(), linesResult({"a"}), OCRError::imageTooLarge, false},
        {"a null image", QImage(), standardLimits(), linesResult({"a"}), OCRError::imageTooLarge, false},
        {"invalid limits", picture(10, 10), invalid, linesResult({"a"}), OCRError::invalidLimits, false},
        {"no text", picture(10, 10), standardLimits(), linesResult({}), OCRResult{QString(), 10, 10}, true},
        {"the recogniser fails", picture(10, 10), standardLimits(),
         TextRecognitionResult::failure(QStringLiteral("broken")), OCRError::recognitionFailed, true},
        {"too much text", picture(10, 10), tinyText, linesResult({"ab", "c"}), OCRError::textTooLarge, true},
    };
    for (const Case& c : cases) {
        MemoryTextRecognizer recognizer;
        recognizer.setScript([&c](const QImage&) { return c.recognized; });
        OCRService service(recognizer);
        EXPECT_EQ(service.recognizeImageNow(c.image, c.limits, {}, nullptr), c.expected) << c.name;
        EXPECT_EQ(recognizer.performedImages().size(), c.recognises ? 1u : 0u) << c.name;
    }
}

TEST(OCRService, AFileIsReadDecodedAndRecognisedAtItsReducedSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("tall.png");
    ASSERT_TRUE(picture(100, 4'000).save(path, "PNG"));
    MemoryTextRecognizer recognizer;
    recognizer.setScript([](const QImage&) { return linesResult({"line"}); });
    OCRService service(recognizer);
    Stages stages;
    const OCROutcome<OCRResult> outcome =
        service.recognizeFileNow(QUrl::fromLocalFile(path), standardLimits(), stages.function(), nullptr);
    // 4,000 high becomes 2,896, a factor of 0.724, and 100 × 0.724 gives 72 whole pixels. The
    // result names the reduced size, not the file's.
    EXPECT_EQ(outcome, (OCROutcome<OCRResult>(OCRResult{QStringLiteral("line"), 72, 2'896})));
    EXPECT_EQ(stages.seen(), (QList<OCRStage>{OCRStage::reading, OCRStage::recognizing}));
}

TEST(OCRService, AnAsynchronousRequestDeliversOnTheServicesThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MemoryTextRecognizer recognizer;
    OCRService service(recognizer);
    std::optional<OCROutcome<OCRResult>> delivered;
    QThread* deliveredOn = nullptr;
    // The folder is new and empty, so the file cannot exist; no cancellation token is given
    // either, which the call must accept.
    service.recognize(QUrl::fromLocalFile(folder.filePath("missing.png")), standardLimits(), {}, nullptr,
                      [&](OCROutcome<OCRResult> outcome) {
                          deliveredOn = QThread::currentThread();
                          delivered = std::move(outcome);
                      });
    ASSERT_TRUE(awaitDelivery(delivered));
    EXPECT_EQ(*delivered, (OCROutcome<OCRResult>(OCRError::unreadableImage)));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(OCRService, CancellingARunningRecognitionDeliversTheCancellationAndNoText)
{
    MemoryTextRecognizer recognizer;
    recognizer.setScript([](const QImage&) { return linesResult({"late"}); });
    recognizer.setHoldsUntilCancelled(true);
    OCRService service(recognizer);
    auto cancellation = std::make_shared<TaskCancellation>();
    std::optional<OCROutcome<OCRResult>> delivered;
    service.recognize(picture(20, 20), standardLimits(), {}, cancellation,
                      [&](OCROutcome<OCRResult> outcome) { delivered = std::move(outcome); });
    // Cancelling before the recogniser holds the request could test a request stopped before its
    // start, which is the next test's case.
    ASSERT_TRUE(recognizer.waitUntilHeld(5'000));
    cancellation->cancel();
    ASSERT_TRUE(awaitDelivery(delivered));
    EXPECT_EQ(*delivered, (OCROutcome<OCRResult>(OCRCancelled{})));
    // The cancellation must reach the recogniser's request; dropping its text at the end would not
    // be enough.
    EXPECT_EQ(recognizer.cancelledRequests(), 1);
}

TEST(OCRService, ARequestCancelledBeforeItStartsDoesNoWork)
{
    MemoryTextRecognizer recognizer;
    OCRService service(recognizer);
    auto cancellation = std::make_shared<TaskCancellation>();
    cancellation->cancel();
    std::optional<OCROutcome<OCRResult>> delivered;
    service.recognize(picture(20, 20), standardLimits(), {}, cancellation,
                      [&](OCROutcome<OCRResult> outcome) { delivered = std::move(outcome); });
    ASSERT_TRUE(awaitDelivery(delivered));
    EXPECT_EQ(*delivered, (OCROutcome<OCRResult>(OCRCancelled{})));
    // The outcome alone would not tell whether the picture was recognised first and its text
    // thrown away.
    EXPECT_TRUE(recognizer.performedImages().empty());
}

// A recogniser that notes whether each picture it is handed is the only
// copy left, so that it may free the pixels before it reads.
class SoleCopyRecognizer : public TextRecognizer {
public:
    // Each request keeps a reference to this recogniser and writes into m_sole, so the recogniser
    // must outlive its requests.
    std::shared_ptr<TextRecognitionRequest> createRequest(const TextRecognitionOptions&) override
    {
        return std::make_shared<Request>(*this);
    }
    std::vector<bool> soleCopies() const
    {
        std::lock_guard lock(m_mutex);
        return m_sole;
    }

private:
    class Request : public TextRecognitionRequest {
    public:
        explicit Request(SoleCopyRecognizer& owner)
            : m_owner(owner)
        {
        }
        TextRecognitionResult perform(QImage image) override
        {
            std::lock_guard lock(m_owner.m_mutex);
            // image is a parameter by value and so holds one reference itself; isDetached() is
            // true only if no other QImage shares the pixels. A caller that copies where it should
            // move leaves a second reference, and false is recorded.
            m_owner.m_sole.push_back(!image.isNull() && image.isDetached());
            return linesResult({"read"});
        }
        void cancel() override {}

    private:
        SoleCopyRecognizer& m_owner;
    };
    mutable std::mutex m_mutex;
    std::vector<bool> m_sole;
};

TEST(OCRService, ThePictureReadIsHandedToTheRecogniserAsItsOnlyCopy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("screen.png");
    ASSERT_TRUE(picture(300, 200).save(path, "PNG"));
    struct Case {
        const char* name;
        std::function<void(OCRService&)> request;
    };
    // send is handed a callback that writes into a local of this lambda, so the lambda has to stay
    // until the delivery has come. The outcome itself is not checked: if no recognition took
    // place, soleCopies() is empty and the comparison at the end fails.
    const auto awaitRecognition = [](OCRService& service, auto send) {
        std::optional<OCROutcome<OCRResult>> delivered;
        send([&delivered](OCROutcome<OCRResult> outcome) { delivered = std::move(outcome); });
        awaitDelivery(delivered);
        service.waitForDone();
    };
    const Case cases[] = {
        {"a file read now",
         [&](OCRService& service) { service.recognizeFileNow(QUrl::fromLocalFile(path), standardLimits(), {}, nullptr); }},
        {"a file read on the worker",
         [&](OCRService& service) {
             awaitRecognition(service, [&](OCRService::Deliver deliver) {
                 service.recognize(QUrl::fromLocalFile(path), standardLimits(), {}, nullptr, std::move(deliver));
             });
         }},
        {"a capture produced on the worker",
         [&](OCRService& service) {
             awaitRecognition(service, [&](OCRService::Deliver deliver) {
                 service.recognize([](TaskCancellation&) -> OCROutcome<QImage> { return picture(300, 200); },
                                   standardLimits(), {}, nullptr, std::move(deliver));
             });
         }},
        {"a picture given and not kept",
         [&](OCRService& service) {
             awaitRecognition(service, [&](OCRService::Deliver deliver) {
                 service.recognize(picture(300, 200), standardLimits(), {}, nullptr, std::move(deliver));
             });
         }},
    };
    for (const Case& c : cases) {
        SoleCopyRecognizer recognizer;
        OCRService service(recognizer);
        c.request(service);
        EXPECT_EQ(recognizer.soleCopies(), std::vector<bool>{true}) << c.name;
    }
}

} // namespace

TEST(OCRService, AnImageFileDecodesThroughTheImageFrontItWasGiven)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The length is given because the bytes contain zeros, at which a QByteArray built from the
    // pointer alone would stop. The literal is split after \x18 because the f that follows is a
    // hex digit and would be read as part of the escape.
    const QByteArray heic("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
    QFile file(folder.filePath(QStringLiteral("photo.heic")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(heic);
    file.close();
    MemoryImageCodec heif(QStringLiteral("image/heif"));
    // The file's 24 bytes hold no picture, so the size 120 × 80 can come only from this entry.
    heif.addImage(heic, picture(120, 80));
    const ImageCodecs codecs({&heif});
    MemoryTextRecognizer recognizer;
    QSize seen;
    recognizer.setScript([&seen](const QImage& image) {
        seen = image.size();
        return linesResult({"read"});
    });
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    OCRService withCodecs(recognizer, codecs);
    EXPECT_EQ(withCodecs.recognizeFileNow(url, standardLimits(), {}, nullptr),
              (OCROutcome<OCRResult>(OCRResult{QStringLiteral("read"), 120, 80})));
    EXPECT_EQ(seen, QSize(120, 80));
    // Same recogniser and file, but no codecs: the bytes can be read and not decoded, so the error
    // is malformedImage, where a missing file gives unreadableImage.
    OCRService qtOnly(recognizer);
    EXPECT_EQ(qtOnly.recognizeFileNow(url, standardLimits(), {}, nullptr),
              (OCROutcome<OCRResult>(OCRError::malformedImage)));
}

// A file read before anything was made ready starts the recogniser's
// loading beside its decoding, once its bytes are read; afterwards (the
// engine prepared, or lent to a read) a file read asks for nothing more.
TEST(OCRService, OnlyAFirstReadableFileMakesTheRecogniserReadyBesideItsDecoding)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString page = folder.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(picture(120, 80).save(page, "PNG"));
    const QUrl readable = QUrl::fromLocalFile(page);
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png")));
    const TextRecognitionOptions serviceOptions{TextRecognitionLevel::accurate, true, 0};
    enum class Step { readFile, readMissingFile, readPicture, prepare };
    struct Case {
        const char* name;
        QList<Step> steps;
        std::size_t preparations;
    };
    // In the prepared case the one preparation is the explicit one and the file adds none. A
    // missing file neither prepares nor uses up the first chance, and after a picture in memory
    // the engine has already been lent, so the file asks for nothing.
    const Case cases[] = {
        {"a first file", {Step::readFile}, 1},
        {"two files", {Step::readFile, Step::readFile}, 1},
        {"a file that cannot be read", {Step::readMissingFile}, 0},
        {"a missing file, then a file", {Step::readMissingFile, Step::readFile}, 1},
        {"prepared, then a file", {Step::prepare, Step::readFile}, 1},
        {"a picture in memory, then a file", {Step::readPicture, Step::readFile}, 0},
    };
    for (const Case& c : cases) {
        // New for each case, because what the service has made ready carries over from step to
        // step.
        MemoryTextRecognizer recognizer;
        recognizer.setScript([](const QImage&) { return linesResult({"line"}); });
        OCRService service(recognizer);
        for (const Step step : c.steps) {
            switch (step) {
            case Step::readFile:
                EXPECT_EQ(service.recognizeFileNow(readable, standardLimits(), {}, nullptr),
                          (OCROutcome<OCRResult>(OCRResult{QStringLiteral("line"), 120, 80})))
                    << c.name;
                break;
            case Step::readMissingFile:
                EXPECT_EQ(service.recognizeFileNow(missing, standardLimits(), {}, nullptr),
                          (OCROutcome<OCRResult>(OCRError::unreadableImage)))
                    << c.name;
                break;
            case Step::readPicture:
                service.recognizeImageNow(picture(40, 40), standardLimits(), {}, nullptr);
                break;
            case Step::prepare:
                service.prepare();
                break;
            }
            // Loading runs beside the decoding and may outlast the call, so it is awaited before
            // the next step and before the preparations are counted.
            service.waitForDone();
        }
        EXPECT_EQ(recognizer.preparedOptions(),
                  std::vector<TextRecognitionOptions>(c.preparations, serviceOptions))
            << c.name;
    }
}
