#include "platform/linux/TesseractTextRecognizer.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace pierlane;

namespace {

constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QFont dejaVu(int pixelSize)
{
    static const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile));
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(pixelSize);
    return font;
}

struct DrawnWord {
    QString text;
    // Top-left corner of the text's box in pixels, Qt's way down.
    QPoint at;
    int pixelSize = 0;
};

// The words on a plain background; `boxes` gets where each was drawn, in
// pixels from the top-left.
QImage picture(QSize size, const std::vector<DrawnWord>& words, QColor background = Qt::white,
               QColor ink = Qt::black, std::vector<QRect>* boxes = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(ink);
    for (const DrawnWord& word : words) {
        painter.setFont(dejaVu(word.pixelSize));
        const QRect box = painter.boundingRect(QRect(word.at, QSize(size.width(), size.height())),
                                               Qt::AlignLeft | Qt::AlignTop, word.text);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, word.text);
        if (boxes)
            boxes->push_back(painter.fontMetrics().tightBoundingRect(word.text).translated(
                box.left(), box.top() + painter.fontMetrics().ascent()));
    }
    return image;
}

// A drawn box in pixels from the top-left, as fractions with the origin at
// the lower left.
QRectF lowerLeftFractions(const QRect& box, QSize size)
{
    return QRectF(double(box.left()) / size.width(), double(size.height() - box.bottom() - 1) / size.height(),
                  double(box.width()) / size.width(), double(box.height()) / size.height());
}

TextRecognitionResult read(const QImage& image, TextRecognitionOptions options = {})
{
    TesseractTextRecognizer recognizer;
    return recognizer.createRequest(options)->perform(image);
}

TEST(TesseractTextRecognizer, ReadsWordsWithBoundsAroundWhereTheyWereDrawn)
{
    const QSize size(640, 360);
    std::vector<QRect> boxes;
    const QImage image = picture(size,
                                 {{QStringLiteral("HARBOUR"), {40, 30}, 40},
                                  {QStringLiteral("Lantern"), {360, 260}, 36}},
                                 Qt::white, Qt::black, &boxes);
    for (const TextRecognitionLevel level : {TextRecognitionLevel::fast, TextRecognitionLevel::accurate}) {
        for (const bool correction : {false, true}) {
            TextRecognitionOptions options;
            options.recognitionLevel = level;
            options.usesLanguageCorrection = correction;
            const TextRecognitionResult result = read(image, options);
            ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded) << result.errorDescription.toStdString();
            ASSERT_EQ(result.observations.size(), 2);
            const QStringList expected{QStringLiteral("HARBOUR"), QStringLiteral("Lantern")};
            for (int i = 0; i < 2; ++i) {
                const TextObservation& line = result.observations.at(i);
                EXPECT_EQ(line.text, expected.at(i));
                EXPECT_GE(line.confidence, 0.8);
                EXPECT_LE(line.confidence, 1.0);
                const QRectF drawn = lowerLeftFractions(boxes.at(i), size);
                // Within two pixels of the ink on every side.
                EXPECT_NEAR(line.boundingBox.left(), drawn.left(), 3.0 / size.width()) << line.text.toStdString();
                EXPECT_NEAR(line.boundingBox.right(), drawn.right(), 3.0 / size.width()) << line.text.toStdString();
                EXPECT_NEAR(line.boundingBox.top(), drawn.top(), 3.0 / size.height()) << line.text.toStdString();
                EXPECT_NEAR(line.boundingBox.bottom(), drawn.bottom(), 3.0 / size.height())
                    << line.text.toStdString();
            }
        }
    }
}

// Pictures under 1,600 pixels of eight lines each: small text is read on
// a doubled picture (at its own scale an 11-pixel font loses words), large
// text at its own scale (doubled, a 40-pixel monospaced font had "lunch"
// read "Lunch" and "11" read "1l").
TEST(TesseractTextRecognizer, SmallTextIsReadDoubledAndLargeTextAtItsOwnScale)
{
    const QStringList lines{
        QStringLiteral("Invoice 4471 due Friday"),   QStringLiteral("Ship to Harbour Lane 12"),
        QStringLiteral("Total 318.40 EUR"),          QStringLiteral("Meeting moved to Thursday"),
        QStringLiteral("Quarterly report attached"), QStringLiteral("Call back after lunch"),
        QStringLiteral("Order number 88215"),        QStringLiteral("Delivery window 9 to 11"),
    };
    struct Case {
        const char* fontFile;
        int pixelSize;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 40},
    };
    for (const Case& c : cases) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(c.fontFile));
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        ASSERT_FALSE(font.family().isEmpty()) << c.fontFile;
        font.setPixelSize(c.pixelSize);
        QImage image(c.pixelSize * 16 + 40, c.pixelSize * 16 + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QPoint(10, 10 + c.pixelSize + i * c.pixelSize * 2), lines.at(i));
        }
        const TextRecognitionResult result = read(image);
        ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded) << c.fontFile;
        QStringList read;
        for (const TextObservation& line : result.observations)
            read << line.text;
        EXPECT_EQ(read.join(QLatin1Char('\n')).toStdString(), lines.join(QLatin1Char('\n')).toStdString())
            << c.fontFile << " at " << c.pixelSize << " pixels";
    }
}

// Screens in a dark appearance show light text on dark backgrounds.
TEST(TesseractTextRecognizer, ReadsLightTextOnADarkBackground)
{
    const QImage image = picture(QSize(640, 360), {{QStringLiteral("Midnight"), {200, 150}, 40}},
                                 QColor(30, 30, 36), QColor(235, 235, 235));
    const TextRecognitionResult result = read(image);
    ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded);
    ASSERT_EQ(result.observations.size(), 1);
    EXPECT_EQ(result.observations.at(0).text, QStringLiteral("Midnight"));
}

TEST(TesseractTextRecognizer, LinesBelowTheMinimumHeightAreNotReported)
{
    // 360 pixels high: 0.1 of it is 36 pixels, above the small word's ink
    // and below the large word's.
    const QImage image = picture(QSize(640, 360), {{QStringLiteral("TINY"), {40, 40}, 24},
                                                   {QStringLiteral("GRAND"), {40, 200}, 64}});
    TextRecognitionOptions options;
    options.minimumTextHeight = 0.1;
    const TextRecognitionResult result = read(image, options);
    ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded);
    ASSERT_EQ(result.observations.size(), 1);
    EXPECT_EQ(result.observations.at(0).text, QStringLiteral("GRAND"));
    options.minimumTextHeight = 0;
    EXPECT_EQ(read(image, options).observations.size(), 2);
}

TEST(TesseractTextRecognizer, APlainPictureHasNoLines)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    const TextRecognitionResult result = read(image);
    EXPECT_EQ(result.status, TextRecognitionResult::Status::succeeded);
    EXPECT_TRUE(result.observations.isEmpty());
}

TEST(TesseractTextRecognizer, ANullImageFails)
{
    const TextRecognitionResult result = read(QImage());
    EXPECT_EQ(result.status, TextRecognitionResult::Status::failed);
    EXPECT_EQ(result.errorDescription, QStringLiteral("The image is empty."));
}

TEST(TesseractTextRecognizer, WithoutItsDataEveryRequestFailsAndSaysWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    TesseractTextRecognizer recognizer(empty.path());
    const TextRecognitionResult result =
        recognizer.createRequest({})->perform(picture(QSize(320, 120), {{QStringLiteral("DATA"), {20, 20}, 40}}));
    EXPECT_EQ(result.status, TextRecognitionResult::Status::failed);
    EXPECT_EQ(result.errorDescription, QStringLiteral("The English text recognition data could not be loaded."));
}

TEST(TesseractTextRecognizer, ARequestCancelledBeforeItRunsReadsNothing)
{
    TesseractTextRecognizer recognizer;
    auto request = recognizer.createRequest({});
    request->cancel();
    const TextRecognitionResult result =
        request->perform(picture(QSize(320, 120), {{QStringLiteral("EARLY"), {20, 20}, 40}}));
    EXPECT_EQ(result.status, TextRecognitionResult::Status::cancelled);
    EXPECT_TRUE(result.observations.isEmpty());
}

// A page of many lines takes Tesseract a few seconds; cancelled a moment after it
// began, it stops at once.
TEST(TesseractTextRecognizer, CancellingARunningRequestStopsIt)
{
    std::vector<DrawnWord> lines;
    for (int row = 0; row < 8; ++row) {
        lines.push_back(
            {QStringLiteral("The quick brown fox jumps over the lazy dog %1 times").arg(row), {10, 10 + row * 33}, 26});
    }
    const QImage page = picture(QSize(1400, 290), lines);
    TesseractTextRecognizer recognizer;
    // The engine is made before the clock starts.
    recognizer.createRequest({})->perform(picture(QSize(200, 80), {{QStringLiteral("WARM"), {10, 10}, 30}}));

    auto whole = recognizer.createRequest({});
    const auto wholeStart = std::chrono::steady_clock::now();
    ASSERT_EQ(whole->perform(page).status, TextRecognitionResult::Status::succeeded);
    const auto wholeTime = std::chrono::steady_clock::now() - wholeStart;

    auto request = recognizer.createRequest({});
    auto running = std::async(std::launch::async, [&] { return request->perform(page); });
    // Early in the run whatever the load: a quarter of the first run's time,
    // but no more than a tenth of a second, so that a run the machine lets
    // go faster than the first is still under way.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(wholeTime / 4, std::chrono::milliseconds(100)));
    const auto cancelAt = std::chrono::steady_clock::now();
    request->cancel();
    const TextRecognitionResult result = running.get();
    const auto stopTime = std::chrono::steady_clock::now() - cancelAt;
    EXPECT_EQ(result.status, TextRecognitionResult::Status::cancelled);
    EXPECT_TRUE(result.observations.isEmpty());
    EXPECT_LT(stopTime, wholeTime / 2);
}

// Requests on several threads at once each get an engine of their own.
TEST(TesseractTextRecognizer, RequestsOnSeveralThreadsAtOnceEachReadTheirPicture)
{
    TesseractTextRecognizer recognizer;
    const QStringList words{QStringLiteral("AMBER"), QStringLiteral("COBALT"), QStringLiteral("INDIGO")};
    std::vector<std::future<TextRecognitionResult>> runs;
    for (const QString& word : words) {
        runs.push_back(std::async(std::launch::async, [&recognizer, word] {
            return recognizer.createRequest({})->perform(picture(QSize(400, 120), {{word, {30, 30}, 44}}));
        }));
    }
    for (int i = 0; i < words.size(); ++i) {
        const TextRecognitionResult result = runs[i].get();
        ASSERT_EQ(result.observations.size(), 1);
        EXPECT_EQ(result.observations.at(0).text, words.at(i));
    }
    // And the engines are lent again afterwards.
    const TextRecognitionResult again =
        recognizer.createRequest({})->perform(picture(QSize(400, 120), {{QStringLiteral("AGAIN"), {30, 30}, 44}}));
    ASSERT_EQ(again.observations.size(), 1);
    EXPECT_EQ(again.observations.at(0).text, QStringLiteral("AGAIN"));
}

// A prepared engine waits idle; a request reads with it as with one of its
// own, and a second prepare makes no other.
TEST(TesseractTextRecognizer, APreparedEngineIsLentToTheNextRequest)
{
    const QImage word = picture(QSize(400, 120), {{QStringLiteral("HARBOUR"), {30, 30}, 44}});
    const TextRecognitionResult fresh = read(word);
    TesseractTextRecognizer recognizer;
    EXPECT_EQ(recognizer.idleEngines(), 0u);
    recognizer.prepare({});
    EXPECT_EQ(recognizer.idleEngines(), 1u);
    recognizer.prepare({});
    EXPECT_EQ(recognizer.idleEngines(), 1u);
    const TextRecognitionResult prepared = recognizer.createRequest({})->perform(word);
    ASSERT_EQ(prepared.status, TextRecognitionResult::Status::succeeded);
    ASSERT_EQ(prepared.observations.size(), 1);
    EXPECT_EQ(prepared.observations.at(0).text, QStringLiteral("HARBOUR"));
    EXPECT_EQ(prepared.observations, fresh.observations);
    EXPECT_EQ(recognizer.idleEngines(), 1u);
    // The other setting has engines of its own.
    recognizer.prepare({TextRecognitionLevel::accurate, false, 0});
    EXPECT_EQ(recognizer.idleEngines(), 2u);
}

// A request made while an engine is being prepared waits for that one
// instead of loading the data a second time.
TEST(TesseractTextRecognizer, ARequestDuringAPrepareTakesThePreparedEngine)
{
    TesseractTextRecognizer recognizer;
    std::thread preparing([&] { recognizer.prepare({}); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!recognizer.isPreparing() && recognizer.idleEngines() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    const TextRecognitionResult result =
        recognizer.createRequest({})->perform(picture(QSize(400, 120), {{QStringLiteral("LANTERN"), {30, 30}, 44}}));
    preparing.join();
    ASSERT_EQ(result.observations.size(), 1);
    EXPECT_EQ(result.observations.at(0).text, QStringLiteral("LANTERN"));
    EXPECT_EQ(recognizer.idleEngines(), 1u);
}

// A prepare made while a request makes an engine of its own (a first read
// that started before anything was prepared) makes no second one: the
// request's engine is lent back idle once it has read.
TEST(TesseractTextRecognizer, APrepareDuringARequestsOwnLoadingMakesNoSecondEngine)
{
    TesseractTextRecognizer recognizer;
    TextRecognitionResult result;
    std::thread reading([&] {
        result = recognizer.createRequest({})->perform(
            picture(QSize(400, 120), {{QStringLiteral("LANTERN"), {30, 30}, 44}}));
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool making = false;
    while (!(making = recognizer.isMakingForRequest()) && recognizer.idleEngines() == 0
           && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // Loading the data takes a good part of a second: the request is seen
    // making its engine.
    ASSERT_TRUE(making);
    recognizer.prepare({});
    EXPECT_FALSE(recognizer.isPreparing());
    reading.join();
    ASSERT_EQ(result.observations.size(), 1);
    EXPECT_EQ(result.observations.at(0).text, QStringLiteral("LANTERN"));
    EXPECT_FALSE(recognizer.isMakingForRequest());
    EXPECT_EQ(recognizer.idleEngines(), 1u);
}

TEST(TesseractTextRecognizer, PreparingWithoutItsDataKeepsNothingAndRequestsSayWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    TesseractTextRecognizer recognizer(empty.path());
    recognizer.prepare({});
    EXPECT_EQ(recognizer.idleEngines(), 0u);
    EXPECT_FALSE(recognizer.isPreparing());
    const TextRecognitionResult result =
        recognizer.createRequest({})->perform(picture(QSize(320, 120), {{QStringLiteral("DATA"), {20, 20}, 40}}));
    EXPECT_EQ(result.status, TextRecognitionResult::Status::failed);
    EXPECT_EQ(result.errorDescription, QStringLiteral("The English text recognition data could not be loaded."));
}

} // namespace
