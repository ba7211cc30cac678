/*
 * Runs whole conversions through FileConversionService, from a source file on disk to the
 * published copy, and checks the outcome, the stages reported and what is left in the folder. A
 * test puts its sources into the fixture's folder, builds a request and passes it to convertNow,
 * which returns the outcome, or to convert, which returns a future. The outcome holds a result, an
 * error or a cancellation, and the copy is read back from disk so that the file itself is tested.
 * The last tests cover how queued conversions share one worker thread and how the platform's
 * codecs add formats.
 */
#include "tools/conversion/FileConversionService.h"

#include "ConversionTestImages.h"
#include "platform/memory/MemoryImageCodec.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "tools/conversion/FileConversionOutput.h"
#include "tools/conversion/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pierlane;
using namespace pierlane::conversiontest;

namespace {

using Outcome = FileConversionService::Outcome;

// A result and a cancellation both give nullopt, so a test that expects no error has to look at
// something more, such as the stages, to tell them apart.
std::optional<FileConversionError> errorOf(const Outcome& outcome)
{
    if (const auto* error = std::get_if<FileConversionError>(&outcome))
        return *error;
    return std::nullopt;
}

// Every test converts in a folder of its own, made fresh under the temporary
// folder and removed with everything in it afterwards.
class Conversion : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a path outside a
    // valid folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // Replaces a file of the same name. The file is closed when the function returns, so the bytes
    // are on disk before a conversion opens it. A failed assertion leaves only this helper and not
    // the test that called it.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Hidden entries are included because the conversion's working files start with a dot and
    // would otherwise go unnoticed. The order by name lets two listings be compared directly.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Puts the copy next to its source, with the default limits. The source is not checked, so a
    // request for a missing file can be built too.
    FileConversionRequest intoFolder(const QString& source, FileConversionFormat format) const
    {
        return {url(source), format, FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())),
                {}};
    }

    // Reads the copy back from disk. A conversion that failed, or a file Qt cannot load, gives a
    // null image, which then fails the caller's check of size.
    QImage published(const Outcome& outcome) const
    {
        if (!std::holds_alternative<FileConversionResult>(outcome))
            return {};
        QImage image;
        image.load(std::get<FileConversionResult>(outcome).output.toLocalFile());
        return image;
    }

    // Empty until a test adds documents. Both members belong to the fixture and so outlive the
    // service that each test creates in its body.
    MemoryPdfPageRenderer m_pages;
    // Holds no platform codec, so HEIC cannot be written with it. Tests that need such a codec
    // build their own ImageCodecs.
    ImageCodecs m_codecs;

private:
    QTemporaryDir m_folder;
};

} // namespace

// Converts one half-transparent picture to five formats and samples a pixel from each half. The
// extensions differ, so the copies never compete for a name although they share a folder.
TEST_F(Conversion, APngWithTransparencyIsFlattenedOverWhiteOnlyForFormatsWithoutAlpha)
{
    put(QStringLiteral("photo.png"), encoded(halfTransparent(), "PNG"));
    FileConversionService service(m_codecs, m_pages);
    struct Case {
        FileConversionFormat format;
        const char* name;
        // The right half after the round trip: transparent, or white.
        bool keepsTransparency;
    };
    const Case cases[] = {
        {FileConversionFormat::png, "photo-converted.png", true},
        {FileConversionFormat::tiff, "photo-converted.tiff", true},
        {FileConversionFormat::webp, "photo-converted.webp", true},
        {FileConversionFormat::jpeg, "photo-converted.jpg", false},
        {FileConversionFormat::bmp, "photo-converted.bmp", false},
    };
    for (const Case& c : cases) {
        const Outcome outcome = service.convertNow(intoFolder(QStringLiteral("photo.png"), c.format));
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome)) << c.name;
        const FileConversionResult& result = std::get<FileConversionResult>(outcome);
        EXPECT_EQ(result.output, url(QString::fromLatin1(c.name))) << c.name;
        EXPECT_EQ(result.sourceFormat, FileConversionFormat::png) << c.name;
        EXPECT_EQ(result.format, c.format) << c.name;
        EXPECT_EQ(result.width, 40) << c.name;
        EXPECT_EQ(result.height, 30) << c.name;
        const QImage back = published(outcome);
        ASSERT_EQ(back.size(), QSize(40, 30)) << c.name;
        // Column 35 of 40 lies well inside the transparent right half, and column 5 below well
        // inside the red left one. Keeping away from the edge between them matters for JPEG, which
        // blurs colours across it.
        const QRgb right = back.pixel(35, 15);
        if (c.keepsTransparency) {
            EXPECT_EQ(qAlpha(right), 0) << c.name;
        } else {
            EXPECT_FALSE(back.hasAlphaChannel()) << c.name;
            // The bounds leave room for lossy compression, where white need not come back as
            // exactly 255. A transparent area that was dropped without being flattened could turn
            // up black and would fall far below 245.
            EXPECT_GE(qRed(right), 245) << c.name;
            EXPECT_GE(qGreen(right), 245) << c.name;
            EXPECT_GE(qBlue(right), 245) << c.name;
        }
        const QRgb left = back.pixel(5, 15);
        EXPECT_EQ(qAlpha(left), 255) << c.name;
        EXPECT_GE(qRed(left), 200) << c.name;
        EXPECT_LE(qGreen(left), 60) << c.name;
    }
    // The working files carry this prefix, and none may remain once the conversions are done.
    EXPECT_TRUE(entries().filter(QStringLiteral(".pierlane-conversion-")).isEmpty());
}

// The upright picture is 20 × 60. The size in the result and the size of the file are checked
// separately, because turning the pixels and reporting their size could go wrong independently.
TEST_F(Conversion, AnImageStoredSidewaysIsWrittenUprightWithItsSidesSwapped)
{
    put(QStringLiteral("portrait.jpg"), sidewaysJpeg());
    FileConversionService service(m_codecs, m_pages);
    const Outcome outcome = service.convertNow(intoFolder(QStringLiteral("portrait.jpg"), FileConversionFormat::png));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome));
    EXPECT_EQ(std::get<FileConversionResult>(outcome).width, 20);
    EXPECT_EQ(std::get<FileConversionResult>(outcome).height, 60);
    EXPECT_EQ(published(outcome).size(), QSize(20, 60));
}

TEST_F(Conversion, TheCopyIsNamedAfterTheSourceOrTheChosenFileAndNeverReplacesOne)
{
    put(QStringLiteral("photo.png"), encoded(halfTransparent(), "PNG"));
    // These two files hold plain text in place of pictures, so any overwriting shows when their
    // bytes are compared at the end.
    put(QStringLiteral("taken-converted.png"), "an older copy");
    put(QStringLiteral("holiday.png"), "the user's own file");
    FileConversionService service(m_codecs, m_pages);
    const auto destination = [this](const char* name) {
        return FileConversionRequest::Destination::file(url(QString::fromLatin1(name)));
    };
    struct Case {
        const char* name;
        FileConversionRequest request;
        const char* expected;
    };
    FileConversionRequest taken = intoFolder(QStringLiteral("photo.png"), FileConversionFormat::png);
    put(QStringLiteral("taken.png"), encoded(halfTransparent(), "PNG"));
    // Only the source changes, so the preferred name becomes taken-converted.png, which already
    // exists.
    taken.source = url(QStringLiteral("taken.png"));
    // The four expected names all differ, so each collision comes from a file put there above and
    // not from an earlier case. A chosen name loses its extension to the format's: holiday.jpeg
    // becomes holiday.tiff, which is free, or holiday.png, which is taken and so becomes
    // holiday.1.png. The number goes before the extension, which keeps the file type recognisable.
    const Case cases[] = {
        {"into the folder", intoFolder(QStringLiteral("photo.png"), FileConversionFormat::jpeg), "photo-converted.jpg"},
        {"into the folder, the name taken", taken, "taken-converted.1.png"},
        {"a chosen file gets the format's extension",
         {url(QStringLiteral("photo.png")), FileConversionFormat::tiff, destination("holiday.jpeg"), {}},
         "holiday.tiff"},
        {"a chosen file over an existing name",
         {url(QStringLiteral("photo.png")), FileConversionFormat::png, destination("holiday.jpeg"), {}},
         "holiday.1.png"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = service.convertNow(c.request);
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome)) << c.name;
        EXPECT_EQ(std::get<FileConversionResult>(outcome).output, url(QString::fromLatin1(c.expected))) << c.name;
    }
    QFile older(path(QStringLiteral("taken-converted.png")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older copy"));
    QFile own(path(QStringLiteral("holiday.png")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
}

// Tests the name alone, before any number is added for a name already taken. The test creates none
// of these paths, so the answer cannot depend on the source or the folder being there.
TEST_F(Conversion, PreferredNamesFollowTheSourceOrTheChosenFile)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data/out"));
    struct Case {
        const char* name;
        FileConversionRequest request;
        std::variant<QString, FileConversionError> expected;
    };
    const auto request = [](const char* source, FileConversionFormat format,
                            FileConversionRequest::Destination destination) {
        return FileConversionRequest{QUrl::fromLocalFile(QString::fromLatin1(source)), format, destination, {}};
    };
    using Destination = FileConversionRequest::Destination;
    // Only the last extension is removed, so scan.page.tiff keeps scan.page as its base. The
    // addition of -converted applies to folders; a file the user chose keeps its own base name.
    // The new extension belongs to the format and may differ from its name, as .jpg and .jp2 do. A
    // destination that is not a local file is an error, not a name.
    const Case cases[] = {
        {"HEIC to PNG into a folder", request("/photos/photo.heic", FileConversionFormat::png, Destination::directory(folder)),
         QStringLiteral("/data/out/photo-converted.png")},
        {"two dots keep the first", request("/photos/scan.page.tiff", FileConversionFormat::jpeg2000,
                                             Destination::directory(folder)),
         QStringLiteral("/data/out/scan.page-converted.jp2")},
        {"no extension", request("/photos/README", FileConversionFormat::pdf, Destination::directory(folder)),
         QStringLiteral("/data/out/README-converted.pdf")},
        {"a chosen file", request("/photos/a.png", FileConversionFormat::png,
                                  Destination::file(QUrl::fromLocalFile(QStringLiteral("/data/holiday.jpeg")))),
         QStringLiteral("/data/holiday.png")},
        {"a chosen file without extension", request("/photos/a.png", FileConversionFormat::jpeg,
                                                    Destination::file(QUrl::fromLocalFile(QStringLiteral("/data/copy")))),
         QStringLiteral("/data/copy.jpg")},
        {"a remote folder", request("/photos/a.png", FileConversionFormat::png,
                                    Destination::directory(QUrl(QStringLiteral("https://example.com/out/")))),
         FileConversionError::localFileRequired},
    };
    for (const Case& c : cases) {
        const FileConversionOutcome<QString> preferred = FileConversionIO::preferredOutput(c.request);
        // The variant's type says which kind of answer is expected, so each case is checked for a
        // path or for an error, never both.
        if (const QString* expected = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QString>(preferred)) << c.name;
            EXPECT_EQ(std::get<QString>(preferred), *expected) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<FileConversionError>(preferred)) << c.name;
            EXPECT_EQ(std::get<FileConversionError>(preferred), std::get<FileConversionError>(c.expected)) << c.name;
        }
    }
}

// A stage is reported when its step begins, so the last one in the list names the step that
// failed. Requests that can be refused by themselves, for their limits or their format, are
// refused before the source is read and report no stage.
TEST_F(Conversion, StagesComeInOrderAndEndAtTheFailingStep)
{
    put(QStringLiteral("photo.png"), encoded(halfTransparent(), "PNG"));
    const QByteArray png = encoded(halfTransparent(), "PNG");
    // The header claims a side one pixel over the limit, while cut.png has a sound header and
    // lacks its last 20 bytes. The first therefore fails before decoding is reported and the
    // second after it.
    put(QStringLiteral("huge.png"), pngClaiming(png, 16'385, 1));
    put(QStringLiteral("cut.png"), png.left(png.size() - 20));
    put(QStringLiteral("empty.png"), QByteArray());
    FileConversionService service(m_codecs, m_pages);
    using S = FileConversionStage;
    FileConversionRequest badLimits = intoFolder(QStringLiteral("photo.png"), FileConversionFormat::png);
    // This value is refused as a limit in itself, before anything is measured against it.
    badLimits.limits.decodedBytes = 3;
    FileConversionRequest tinyOutput = intoFolder(QStringLiteral("photo.png"), FileConversionFormat::png);
    // This limit is valid but smaller than any PNG, so the conversion gets as far as encoding and
    // stops before saving.
    tinyOutput.limits.outputBytes = 10;
    struct Case {
        const char* name;
        FileConversionRequest request;
        std::optional<FileConversionError> error;
        std::vector<S> stages;
    };
    const Case cases[] = {
        {"a whole conversion", intoFolder(QStringLiteral("photo.png"), FileConversionFormat::png), std::nullopt,
         {S::reading, S::decoding, S::encoding, S::saving}},
        {"to PDF", intoFolder(QStringLiteral("photo.png"), FileConversionFormat::pdf), std::nullopt,
         {S::reading, S::decoding, S::encoding, S::saving}},
        {"invalid limits", badLimits, FileConversionError::invalidLimits, {}},
        {"a format this machine cannot write", intoFolder(QStringLiteral("photo.png"), FileConversionFormat::heic),
         FileConversionError::unavailableDestination, {}},
        {"an empty source", intoFolder(QStringLiteral("empty.png"), FileConversionFormat::png),
         FileConversionError::malformedImage, {S::reading}},
        {"a missing source", intoFolder(QStringLiteral("missing.png"), FileConversionFormat::png),
         FileConversionError::readFailed, {S::reading}},
        {"a size check that fails", intoFolder(QStringLiteral("huge.png"), FileConversionFormat::png),
         FileConversionError::pixelLimit, {S::reading}},
        {"pixels that do not decode", intoFolder(QStringLiteral("cut.png"), FileConversionFormat::png),
         FileConversionError::malformedImage, {S::reading, S::decoding}},
        {"a copy over the output cap", tinyOutput, FileConversionError::outputLimit,
         {S::reading, S::decoding, S::encoding}},
    };
    for (const Case& c : cases) {
        std::vector<S> stages;
        // Taken anew for each case, because the conversions that succeed add their copies to the
        // folder.
        const QStringList before = entries();
        const Outcome outcome = service.convertNow(c.request, [&](S stage) { stages.push_back(stage); });
        // For a successful case this compares nullopt with nullopt, and the full list of four
        // stages then shows that the conversion ran to its end.
        EXPECT_EQ(errorOf(outcome), c.error) << c.name;
        EXPECT_EQ(stages, c.stages) << c.name;
        // A failed conversion has to leave the folder exactly as it was, with neither a copy nor a
        // working file.
        if (c.error) {
            EXPECT_EQ(entries(), before) << c.name;
        }
    }
    EXPECT_TRUE(entries().filter(QStringLiteral(".pierlane-conversion-")).isEmpty());
}

// The reverse of drawing a PDF page at two pixels a point: 1,224 × 1,584 pixels become 612 × 792
// points, so a page drawn and converted back keeps its size.
TEST_F(Conversion, AnImageBecomesOnePdfPageOfHalfItsPixelsInPoints)
{
    put(QStringLiteral("scan.png"), encoded(halfTransparent(QSize(1'224, 1'584)), "PNG"));
    FileConversionService service(m_codecs, m_pages);
    const Outcome outcome = service.convertNow(intoFolder(QStringLiteral("scan.png"), FileConversionFormat::pdf));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome));
    QFile pdf(std::get<FileConversionResult>(outcome).output.toLocalFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search for its plain-text entries.
    const QString text = QString::fromLatin1(bytes);
    const QRegularExpressionMatch match = mediaBox.match(text);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_DOUBLE_EQ(match.captured(1).toDouble(), 612.0);
    EXPECT_DOUBLE_EQ(match.captured(2).toDouble(), 792.0);
    // The character after /Page is part of each pattern so that the page tree's /Type /Pages entry
    // is not counted as a page.
    EXPECT_EQ(text.count(QStringLiteral("/Type /Page\n")) + text.count(QStringLiteral("/Type /Page\r"))
                  + text.count(QStringLiteral("/Type /Page ")) + text.count(QStringLiteral("/Type /Page>")),
              1);
}

TEST_F(Conversion, APdfSourceIsDrawnAndRecognisedAsPdf)
{
    const QByteArray pdf = "%PDF-1.7 one turned page";
    // The size is that of the page as already turned, so the rotation of 90 must not swap the
    // sides again: 792 × 612 points give 1,584 × 1,224 pixels.
    m_pages.addDocument(pdf, {{{QSizeF(792, 612), 90, Qt::blue}}, false});
    // The file has to hold exactly the registered bytes, since the renderer knows its document by
    // them.
    put(QStringLiteral("page.pdf"), pdf);
    FileConversionService service(m_codecs, m_pages);
    const Outcome outcome = service.convertNow(intoFolder(QStringLiteral("page.pdf"), FileConversionFormat::png));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome));
    const FileConversionResult& result = std::get<FileConversionResult>(outcome);
    EXPECT_EQ(result.sourceFormat, FileConversionFormat::pdf);
    EXPECT_EQ(result.width, 1'584);
    EXPECT_EQ(result.height, 1'224);
    EXPECT_EQ(result.output, url(QStringLiteral("page-converted.png")));
    // PNG is lossless, so the colour can be compared exactly. It shows that the page itself was
    // drawn and not just an empty image of the right size.
    EXPECT_EQ(published(outcome).pixel(100, 100), QColor(Qt::blue).rgb());
}

// Cancels from inside the stage callback, once for each stage. Even at saving, the last one, the
// cancellation is still noticed before a copy appears under its final name.
TEST_F(Conversion, AGivenUpConversionLeavesNoFile)
{
    put(QStringLiteral("photo.png"), encoded(halfTransparent(), "PNG"));
    FileConversionService service(m_codecs, m_pages);
    for (FileConversionStage stopAt : allCases<FileConversionStage>()) {
        // A new token for each round, so that the cancellation of one round cannot end the next
        // before it reaches its stage.
        TaskCancellation cancellation;
        const QStringList before = entries();
        const Outcome outcome =
            service.convertNow(intoFolder(QStringLiteral("photo.png"), FileConversionFormat::png),
                               [&](FileConversionStage stage) {
                                   if (stage == stopAt)
                                       cancellation.cancel();
                               },
                               &cancellation);
        EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(outcome)) << rawValue(stopAt).toStdString();
        EXPECT_EQ(entries(), before) << rawValue(stopAt).toStdString();
    }
}

// Starts two conversions from two threads at nearly the same time. Either may come first, so the
// checks ask only that their stages do not mix and that both ran on one thread that is not the
// caller's.
TEST_F(Conversion, ConversionsFromAnywhereRunOneAfterAnotherEachSeeingItsOwnStages)
{
    put(QStringLiteral("a.png"), encoded(halfTransparent(QSize(400, 300)), "PNG"));
    put(QStringLiteral("b.png"), encoded(halfTransparent(QSize(300, 400)), "PNG"));
    FileConversionService service(m_codecs, m_pages);
    // Guards events and threads, which the callbacks fill outside the test's thread. The checks
    // below read them without the lock because both conversions have finished by then.
    std::mutex mutex;
    std::vector<std::pair<char, FileConversionStage>> events;
    std::vector<Qt::HANDLE> threads;
    const auto recorder = [&](char who) {
        // The letter is captured by value because it is a parameter of recorder and is gone once
        // recorder returns, while the callback is called later. The other captures are locals of
        // the test, which waits for both conversions before it ends.
        return [&, who](FileConversionStage stage) {
            std::lock_guard lock(mutex);
            events.emplace_back(who, stage);
            threads.push_back(QThread::currentThreadId());
        };
    };
    QFuture<Outcome> first;
    QFuture<Outcome> second;
    std::thread other([&] {
        second = service.convert(intoFolder(QStringLiteral("b.png"), FileConversionFormat::tiff), recorder('b'));
    });
    first = service.convert(intoFolder(QStringLiteral("a.png"), FileConversionFormat::jpeg), recorder('a'));
    // The other thread assigns second, so it has to be joined before second is used here.
    other.join();
    first.waitForFinished();
    second.waitForFinished();
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(first.result()));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(second.result()));
    // Two conversions of four stages each. The loop below indexes eight events, so a different
    // number must stop the test first.
    ASSERT_EQ(events.size(), 8u);
    // The first four events belong to one conversion, the last four to the
    // other, each in stage order.
    for (size_t i = 0; i < 8; ++i) {
        // Compares each event with the first of its own half. Event 6, for example, must come from
        // the same conversion as event 4 and be the stage at index 2.
        EXPECT_EQ(events[i].first, events[i < 4 ? 0 : 4].first);
        EXPECT_EQ(events[i].second, allCases<FileConversionStage>().at(i % 4));
    }
    // Without this, eight events from a single conversion would satisfy the loop.
    EXPECT_NE(events[0].first, events[4].first);
    for (Qt::HANDLE thread : threads) {
        EXPECT_EQ(thread, threads.front());
        EXPECT_NE(thread, QThread::currentThreadId());
    }
}

// Holds one conversion at its first stage so that a second one is certain to be waiting when it is
// cancelled. The end of the test covers a token that was cancelled before convert was even called.
TEST_F(Conversion, AConversionGivenUpWhileItWaitsItsTurnDoesNothing)
{
    put(QStringLiteral("a.png"), encoded(halfTransparent(), "PNG"));
    FileConversionService service(m_codecs, m_pages);
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    // Blocks the worker inside the reading callback until release is set. The wait gives up the
    // mutex while it sleeps, which is what lets the test's thread take it to set the flag.
    const auto holdAtReading = [&](FileConversionStage stage) {
        if (stage != FileConversionStage::reading)
            return;
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    QFuture<Outcome> running = service.convert(intoFolder(QStringLiteral("a.png"), FileConversionFormat::png), holdAtReading);
    {
        std::unique_lock lock(mutex);
        // Continues only when the first conversion occupies the worker. Without this wait the
        // second might be cancelled before the first had begun, and nothing would be shown about
        // waiting in line. The time limit turns a conversion that never starts into a failure
        // instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return started; }));
    }
    // Shared because convert returns before the work is done, whereas convertNow takes a plain
    // pointer to a token that lives through the call.
    auto cancellation = std::make_shared<TaskCancellation>();
    std::vector<FileConversionStage> waitingStages;
    QFuture<Outcome> waiting = service.convert(intoFolder(QStringLiteral("a.png"), FileConversionFormat::bmp),
                                               [&](FileConversionStage stage) { waitingStages.push_back(stage); },
                                               cancellation);
    // The worker is still held at this point, so the second conversion cannot have started.
    cancellation->cancel();
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot slip in between the callback's test of the
        // flag and its going to sleep, where the notification would be lost.
        release = true;
    }
    changed.notify_all();
    running.waitForFinished();
    waiting.waitForFinished();
    EXPECT_TRUE(std::holds_alternative<FileConversionResult>(running.result()));
    EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(waiting.result()));
    // The worker did reach this conversion after the first one ended, but it must give up before
    // it reports reading.
    EXPECT_TRUE(waitingStages.empty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a-converted.bmp"))));

    auto already = std::make_shared<TaskCancellation>();
    already->cancel();
    QFuture<Outcome> refused =
        service.convert(intoFolder(QStringLiteral("a.png"), FileConversionFormat::bmp), {}, already);
    // Checked without waiting first: a token that is already cancelled gives a future that is
    // finished when convert returns, with no turn in the queue.
    EXPECT_TRUE(refused.isFinished());
    EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(refused.result()));
}

// Adds in-memory codecs for HEIC and GIF. They write a short text header followed by the raw
// pixels, so the test can see exactly which pixels were handed to the codec.
TEST_F(Conversion, ThePlatformsCodecsWriteTheFormatsQtCannot)
{
    put(QStringLiteral("photo.png"), encoded(halfTransparent(), "PNG"));
    MemoryImageCodec heif(QStringLiteral("image/heif"));
    MemoryImageCodec gif(QStringLiteral("image/gif"), false, true);
    const ImageCodecs codecs({&heif, &gif});
    FileConversionService service(codecs, m_pages);
    struct Case {
        FileConversionFormat format;
        const char* name;
        // Whether the transparent half reaches the codec as it is, or is made opaque beforehand.
        bool alpha;
    };
    const Case cases[] = {
        {FileConversionFormat::heic, "photo-converted.heic", true},
        {FileConversionFormat::gif, "photo-converted.gif", false},
    };
    for (const Case& c : cases) {
        const Outcome outcome = service.convertNow(intoFolder(QStringLiteral("photo.png"), c.format));
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome)) << c.name;
        // Opened by the expected name and not by the result's path, so this checks the extension
        // as well.
        QFile file(path(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray bytes = file.readAll();
        // Has to hold before the pixel is read, since the offset below is counted from the end of
        // this header and assumes rows of 40 pixels.
        ASSERT_TRUE(bytes.startsWith("memory-image 40x30")) << c.name;
        // The pixel at (35, 15), right of the red half, as ARGB32 bytes.
        const qsizetype at = QByteArray("memory-image 40x30").size() + (15 * 40 + 35) * 4;
        QRgb right = 0;
        // The offset is 18 + (15 × 40 + 35) × 4 = 2,558, which is not a multiple of four, so the
        // bytes are copied instead of being read through a QRgb pointer.
        std::memcpy(&right, bytes.constData() + at, sizeof right);
        EXPECT_EQ(qAlpha(right), c.alpha ? 0 : 255) << c.name;
    }
    // One entry in each list also shows that each codec encoded once and was not asked for the
    // other's format.
    EXPECT_EQ(heif.encodedQualities(), QList<int>{90});
    EXPECT_EQ(gif.encodedQualities(), QList<int>{90});
}
