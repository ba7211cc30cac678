// The editor preview fixture over the in-memory encoder and a reader that
// knows the sample it writes: the frames it hands the encoder, the editor
// it returns, and the folder it removes on every failure and cancellation.

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/PreviewSampleReader.h"
#include "recorder/editor/PrivateTemporaryFolder.h"
#include "recorder/editor/RecorderPreviewFixture.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;
using namespace pierlane::test;

namespace {

const QString emptySentence =
    QStringLiteral("No complete video frames were captured. Check the source and Screen Recording permission.");

class PreviewFixtureTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        ASSERT_EQ(QDir::tempPath(), QDir(m_temporary.path()).canonicalPath());
        services().reader = &m_reader;
        services().encoder = &m_encoder;
    }
    void TearDown() override
    {
        m_reader.open();
        m_run.reset();
        m_editor.reset();
        pool().waitForDone();
    }

    // Starts a run; `ended` once its completion was called.
    void start(RecorderPreviewFixture::Deadlines deadlines = {})
    {
        m_run = RecorderPreviewFixture::makeEditor(
            services(),
            [this](std::unique_ptr<VideoEditModel> editor, QString error) {
                ++m_completions;
                m_editor = std::move(editor);
                m_error = std::move(error);
            },
            deadlines);
    }
    bool ended(int timeoutMs = 20000)
    {
        return waitFor([&] { return m_completions > 0; }, timeoutMs) && (spin(20), m_completions == 1);
    }
    QStringList leftInTemporary() const { return m_temporary.entries(); }

    // The system's temporary folder, for this test only.
    PrivateTemporaryFolder m_temporary;
    PreviewSampleReader m_reader;
    MemoryMediaFileEncoder m_encoder;
    std::unique_ptr<RecorderPreviewFixture> m_run;
    int m_completions = 0;
    std::unique_ptr<VideoEditModel> m_editor;
    QString m_error;
};

} // namespace

TEST_F(PreviewFixtureTest, ARunWritesTheSampleAndHandsBackATrimmedGraphiteEditorAtOneSecond)
{
    start();
    ASSERT_TRUE(ended());
    ASSERT_NE(m_editor, nullptr) << m_error.toStdString();
    EXPECT_TRUE(m_error.isEmpty());

    // A fresh folder in the temporary folder, named with an upper-case UUID.
    const QStringList left = leftInTemporary();
    ASSERT_EQ(left.size(), 1);
    const QRegularExpression folderName(QStringLiteral(
        "^PierLane-Recorder-Preview-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(folderName.match(left.front()).hasMatch()) << left.front().toStdString();
    const QString file =
        QDir(m_temporary.path()).filePath(left.front() + QStringLiteral("/A calmer desktop \u2014 sample.mp4"));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(m_run->folder(), QDir(m_temporary.path()).filePath(left.front()));

    // What the encoder was given: 960 x 600 pictures at i/30 s, the
    // session ending at 6 s, written whole.
    const MemoryMediaFileEncoder::Record record = m_encoder.lastRecord();
    EXPECT_EQ(record.path, file);
    EXPECT_EQ(record.layout, MediaFileLayout::faststart);
    ASSERT_TRUE(record.video);
    EXPECT_EQ(record.video->width, 960);
    EXPECT_EQ(record.video->height, 600);
    EXPECT_TRUE(record.audio.empty());
    const auto pictures = record.eventsOf(MemoryMediaFileEncoder::Event::Kind::appendVideo);
    ASSERT_EQ(pictures.size(), 180u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].time, MediaTime::fromRational(qint64(i), 30)) << i;
        ASSERT_EQ(pictures[i].width, 960);
        ASSERT_EQ(pictures[i].height, 600);
    }
    const auto ends = record.eventsOf(MemoryMediaFileEncoder::Event::Kind::endSession);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front().time, MediaTime::fromRational(3600, 600));
    EXPECT_EQ(record.status, MediaFileWriter::Status::completed);

    // The editor.
    EXPECT_EQ(m_editor->source(), std::optional<QUrl>(QUrl::fromLocalFile(file)));
    EXPECT_DOUBLE_EQ(m_editor->duration(), 6);
    EXPECT_EQ(m_editor->trimStart(), 0.4);
    EXPECT_EQ(m_editor->trimEnd(), 5.4);
    EXPECT_EQ(m_editor->style(), VideoEditStyle::graphite);
    EXPECT_EQ(m_editor->player().currentTime(), MediaTime::fromRational(1, 1));
    EXPECT_EQ(m_editor->playhead(), 1.0);

    // The folder stays with the editor when the run goes.
    m_run.reset();
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(PreviewFixtureTest, TwoRunsMakeTwoFolders)
{
    start();
    ASSERT_TRUE(ended());
    ASSERT_NE(m_editor, nullptr);
    const QString first = m_run->folder();
    m_completions = 0;
    start();
    ASSERT_TRUE(ended());
    ASSERT_NE(m_editor, nullptr);
    EXPECT_NE(m_run->folder(), first);
    EXPECT_EQ(leftInTemporary().size(), 2);
}

enum class Fault {
    writerRefused,
    videoTrackRefused,
    startFails,
    appendFails,
    neverReady,
    finishFails,
    unreadable,
    loadNeverEnds,
};

struct FaultCase {
    const char* name;
    Fault fault;
    // The error's words; empty: the empty-take sentence.
    const char* error;
};

class PreviewFixtureFault : public PreviewFixtureTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(PreviewFixtureFault, TheRunFailsWithItsSentenceAndRemovesItsFolder)
{
    MemoryMediaFileEncoder::Behaviour behaviour;
    RecorderPreviewFixture::Deadlines deadlines;
    switch (GetParam().fault) {
    case Fault::writerRefused:
        behaviour.createFailure = QStringLiteral("No space left on device");
        break;
    case Fault::videoTrackRefused:
        behaviour.refuseVideoTrack = true;
        break;
    case Fault::startFails:
        behaviour.startFailure = QStringLiteral("cannot write the header");
        break;
    case Fault::appendFails:
        behaviour.failVideoAppendAt = 10;
        behaviour.videoAppendError = QStringLiteral("encoder failed");
        break;
    case Fault::neverReady:
        behaviour.ready = false;
        deadlines.write = std::chrono::milliseconds(150);
        break;
    case Fault::finishFails:
        behaviour.finishFails = true;
        break;
    case Fault::unreadable:
        // The written file is not what the reader reads as the sample.
        services().reader = &reader();
        break;
    case Fault::loadNeverEnds:
        m_reader.shut();
        deadlines.load = std::chrono::milliseconds(200);
        break;
    }
    m_encoder.setBehaviour(behaviour);
    start(deadlines);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_editor, nullptr);
    const QString expected = *GetParam().error ? QString::fromUtf8(GetParam().error) : emptySentence;
    EXPECT_EQ(m_error, expected);
    EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PreviewFixtureFault,
    testing::Values(FaultCase{"WriterRefused", Fault::writerRefused, "No space left on device"},
                    FaultCase{"VideoTrackRefused", Fault::videoTrackRefused, ""},
                    FaultCase{"StartFails", Fault::startFails, ""}, FaultCase{"AppendFails", Fault::appendFails, ""},
                    FaultCase{"NeverReady", Fault::neverReady, ""}, FaultCase{"FinishFails", Fault::finishFails, ""},
                    FaultCase{"Unreadable", Fault::unreadable, ""},
                    FaultCase{"LoadNeverEnds", Fault::loadNeverEnds, ""}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewFixtureTest, AnAppendFailureCancelsTheWriter)
{
    MemoryMediaFileEncoder::Behaviour behaviour;
    behaviour.failVideoAppendAt = 3;
    m_encoder.setBehaviour(behaviour);
    start();
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_encoder.lastRecord().eventsOf(MemoryMediaFileEncoder::Event::Kind::cancelWriting).size(), 1u);
}

TEST_F(PreviewFixtureTest, CancellingWhileFramesAreWrittenRemovesTheFolderAndEndsSilently)
{
    // The encoder keeps saying it is behind: the run waits frame 0 out.
    MemoryMediaFileEncoder::Behaviour behaviour;
    behaviour.notReadyAnswers = 1'000'000;
    m_encoder.setBehaviour(behaviour);
    start();
    ASSERT_TRUE(waitFor([&] { return !leftInTemporary().isEmpty() && !m_encoder.records().empty(); }));
    spin(30);
    m_run->cancel();
    EXPECT_TRUE(leftInTemporary().isEmpty());
    EXPECT_EQ(m_encoder.lastRecord().eventsOf(MemoryMediaFileEncoder::Event::Kind::cancelWriting).size(), 1u);
    spin(50);
    EXPECT_EQ(m_completions, 0);
}

TEST_F(PreviewFixtureTest, ReleasingARunPartWayThroughItsFramesCancelsIt)
{
    start();
    ASSERT_TRUE(waitFor([&] { return m_run->framesWritten() >= 20; }));
    ASSERT_LT(m_run->framesWritten(), 180);
    m_run.reset();
    EXPECT_TRUE(leftInTemporary().isEmpty());
    spin(50);
    EXPECT_EQ(m_completions, 0);
}

// ---- the pictures ----------------------------------------------------------

namespace {

// The grey level of a pixel, given in the sample's own coordinates (origin
// at the lower left, y upwards).
int greyAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, 599 - y));
}

} // namespace

struct PointerCase {
    double progress;
    // The tip's position, lower-left origin.
    double tipX;
    double tipY;
    // The grey around it: the window's white, or the card's 0.96.
    int around;
};

class PreviewFrames : public testing::TestWithParam<PointerCase> {};

TEST_P(PreviewFrames, ThePointerTipIsWhereTheGlideHasBroughtIt)
{
    const QImage frame = RecorderPreviewFixture::frame(GetParam().progress);
    ASSERT_EQ(frame.size(), QSize(960, 600));
    const int x = int(std::lround(GetParam().tipX));
    const int y = int(std::lround(GetParam().tipY));
    // Inside the arrow, just right of its left edge half way down: dark
    // grey 0.16.
    EXPECT_NEAR(greyAt(frame, x + 2, y - 12), 41, 3);
    // Left of the arrow's edge and above its tip: what lies behind it.
    EXPECT_NEAR(greyAt(frame, x - 3, y - 12), GetParam().around, 3);
    EXPECT_NEAR(greyAt(frame, x + 2, y + 4), GetParam().around, 3);
}

INSTANTIATE_TEST_SUITE_P(Glide, PreviewFrames,
                         testing::Values(PointerCase{0, 650, 174, 255}, PointerCase{1, 740, 174, 255},
                                         // Half way: 45 points on and 70 up, over the card.
                                         PointerCase{0.5, 695, 244, 245}));

TEST(PreviewFrame, TheDesktopWindowAndItsButtonsAreDrawn)
{
    const QImage frame = RecorderPreviewFixture::frame(0);
    // The desktop: white 0.9.
    EXPECT_NEAR(greyAt(frame, 20, 20), 230, 2);
    // The window: white, with its title bar's rule at y 508 in 0.9.
    EXPECT_EQ(greyAt(frame, 300, 100), 255);
    EXPECT_NEAR(greyAt(frame, 600, 508), 230, 2);
    // The card: white 0.96.
    EXPECT_NEAR(greyAt(frame, 700, 200), 245, 2);
    // The window's buttons, red, yellow and green, centred at y 529.
    const QRgb red = frame.pixel(93, 599 - 529);
    const QRgb yellow = frame.pixel(111, 599 - 529);
    const QRgb green = frame.pixel(129, 599 - 529);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qGreen(red), 100);
    EXPECT_GT(qRed(yellow), 200);
    EXPECT_GT(qGreen(yellow), 150);
    EXPECT_LT(qBlue(yellow), 80);
    EXPECT_LT(qRed(green), 100);
    EXPECT_GT(qGreen(green), 150);
}
