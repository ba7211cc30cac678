/*
 * Runs VideoEditService's export on an in-memory take and encoder but into a real temporary
 * folder, so both the encoder's recorded events and the files left behind can be checked. The
 * fixture's exported() joins the shared reader, encoder and options with each test's own trim and
 * handle. Tests that need a stalled or failing encoder change its behaviour before they export.
 * The closing parameterised suite runs no export: it hands a session status and error text
 * straight to completeExport().
 */
#include "recorder/render/VideoEditExport.h"

#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/build/RenderTestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace pierlane;
using namespace pierlane::rendertest;

namespace {

using Kind = MemoryMediaFileEncoder::Event::Kind;

// GoogleTest builds a new fixture for each test, so the folder and the encoder's records start
// empty and a changed behaviour does not carry over.
class VideoEditExportTest : public testing::Test {
protected:
    VideoEditExportTest()
    {
        MemoryMediaAssetReader::File file = videoFile(6);
        file.audio = MemoryMediaAssetReader::Audio{};
        take = reader.loadAsset(declare(reader, "take.mp4", file).toLocalFile());
        MemoryMediaFileEncoder::Behaviour behaviour;
        // The first test reads a picture back out of its append event, so the encoder has to keep
        // the pixels.
        behaviour.keepsPixels = true;
        encoder.setBehaviour(behaviour);
        options.frameStyle.background = RecorderFrameStyle::Background::solid;
        options.frameStyle.shadow = 0;
    }

    // Returns the URL actually published, which differs from destination when that name is taken.
    // The handle belongs to the caller, so that a test can cancel from another thread or before
    // the call. Exceptions pass through to the test.
    QUrl exported(const VideoEditTrim& trim, VideoEditExportHandle& handle,
                  const RecorderExportSettings& settings = {})
    {
        return VideoEditService::exportEdit(take, destination, trim, VideoEditStyle::original, std::nullopt, nullptr,
                                            options, settings, {reader, timeStretch, encoder, {}}, handle);
    }

    // What the destination folder holds.
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, so a staging folder left behind shows even with a dot
        // name. Sorting by name makes the list comparable as a whole.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch timeStretch;
    MemoryMediaFileEncoder encoder;
    std::shared_ptr<const MediaFileAsset> take;
    RecorderRenderOptions options;
    QTemporaryDir folder;
    // Initialised from folder, so it must stay declared after it: members are built in the order
    // of their declaration.
    QUrl destination = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4")));
};

TEST_F(VideoEditExportTest, TheTrimmedEditIsPublishedWithoutReplacingAnything)
{
    VideoEditExportHandle first;
    EXPECT_EQ(exported({1, 3}, first), destination);
    const auto record = encoder.lastRecord();
    EXPECT_EQ(record.layout, MediaFileLayout::faststart);
    // Two seconds at 30 frames a second make 60. This has to be an ASSERT, as front() below needs
    // at least one event.
    ASSERT_EQ(record.eventsOf(Kind::appendVideo).size(), 60u);
    // The trim's first frame is the take's frame at 1 s.
    const auto event = record.eventsOf(Kind::appendVideo).front();
    // The QImage only wraps the event's bytes and copies nothing. The event is therefore held in a
    // local copy that outlives the picture.
    const QImage picture(reinterpret_cast<const uchar*>(event.data.constData()), event.width, event.height,
                         event.width * 4, QImage::Format_RGB32);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(picture), 30);
    // Two seconds of sound beside the pictures.
    int soundFrames = 0;
    // The sound may arrive in blocks of any size, so their lengths are added up: 2 s at 48000
    // frames a second is 96000.
    for (const auto& sound : record.eventsOf(Kind::appendAudio))
        soundFrames += sound.frameCount;
    EXPECT_EQ(soundFrames, 96000);

    // The same destination again, now occupied: the number goes in before the extension and the
    // first file keeps its name.
    VideoEditExportHandle second;
    EXPECT_EQ(exported({0, 1}, second), QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.1.mp4"))));
    // Both files published, the staging folders gone.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("Demo.1.mp4"), QStringLiteral("Demo.mp4")}));
    QFile published(destination.toLocalFile());
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    EXPECT_EQ(published.readAll(), QByteArrayLiteral("mp4"));
}

TEST_F(VideoEditExportTest, ACancelledExportEndsCancelledAndLeavesNothing)
{
    // The writer never takes a frame: the export waits until it is cancelled.
    MemoryMediaFileEncoder::Behaviour behaviour = encoder.behaviour();
    // Changed on a copy of the current behaviour, so the fixture's other settings stay in force.
    behaviour.ready = false;
    encoder.setBehaviour(behaviour);
    VideoEditExportHandle handle;
    // The export blocks its thread, so it needs one of its own. Without the async policy it might
    // be deferred until get(), and the waits below would never see it run.
    auto running = std::async(std::launch::async, [&] { return exported({0, 4}, handle); });
    // A timeout is the wanted result here: the export is still waiting. The 20 seconds further
    // down are only an upper limit for it to stop after the cancel.
    ASSERT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    handle.cancel();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // get() rethrows on this thread what the export threw on its own, and only after it has ended,
    // so the folder and the record are read when nothing changes them any more.
    EXPECT_THROW(running.get(), RecordingCancelledException);
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_EQ(encoder.lastRecord().status, MediaFileWriter::Status::cancelled);
}

TEST_F(VideoEditExportTest, AnExportCancelledBeforeItsSessionStartsEndsCancelled)
{
    VideoEditExportHandle handle;
    handle.cancel();
    EXPECT_THROW(exported({0, 4}, handle), RecordingCancelledException);
    EXPECT_TRUE(folderEntries().isEmpty());
    // No record means that the export ended before it asked the encoder for a writer.
    EXPECT_TRUE(encoder.records().empty());
}

TEST_F(VideoEditExportTest, ASessionThatFailsWithoutWordsShowsTheExportsSentence)
{
    MemoryMediaFileEncoder::Behaviour behaviour = encoder.behaviour();
    behaviour.failVideoAppendAt = 2;
    encoder.setBehaviour(behaviour);
    VideoEditExportHandle handle;
    // ADD_FAILURE catches an export that returns normally, which would otherwise pass unnoticed.
    // An exception of another type leaves the test body and GoogleTest reports it.
    try {
        exported({0, 4}, handle);
        ADD_FAILURE() << "the export did not fail";
    } catch (const RecordingException& failure) {
        EXPECT_EQ(failure.error().errorDescription(),
                  QStringLiteral("Video could not be written: Video export failed."));
    }
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(VideoEditExportTest, AGifIsRefusedBeforeAnythingIsMade)
{
    RecorderExportSettings settings;
    settings.format = RecorderExportSettings::Format::gif;
    VideoEditExportHandle handle;
    try {
        exported({0, 4}, handle, settings);
        ADD_FAILURE() << "the GIF was exported";
    } catch (const RecorderRenderException& refusal) {
        // The refusal is a RecorderRenderException, not the RecordingException that a failed
        // session or a bad trim gives.
        EXPECT_EQ(refusal.errorDescription(), QStringLiteral("GIF export limit: This milestone exports MP4 only."));
    }
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(VideoEditExportTest, ATrimBeyondTheEditIsRefused)
{
    VideoEditExportHandle handle;
    try {
        // The start is inside the take and only the end lies past it. The trim is refused as a
        // whole, not shortened to fit.
        exported({2, 7}, handle);
        ADD_FAILURE() << "the trim was taken";
    } catch (const RecordingException& refusal) {
        EXPECT_EQ(refusal.error(), RecordingError::invalidTrim());
    }
    EXPECT_TRUE(encoder.records().empty());
}

struct CompletionCase {
    MediaExportSession::Status status;
    QString error;
    // Empty: completes; "cancelled": the cancellation; otherwise the
    // sentence the user reads.
    QString outcome;
};

class VideoEditExportCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(VideoEditExportCompletion, EndsAsTheSessionDid)
{
    const CompletionCase& tested = GetParam();
    // Stays empty when completeExport() returns normally, which is how a completed export is told
    // from the throwing ones.
    QString outcome;
    try {
        VideoEditService::completeExport(tested.status, tested.error);
    } catch (const RecordingCancelledException&) {
        outcome = QStringLiteral("cancelled");
    } catch (const RecordingException& failure) {
        outcome = failure.error().errorDescription();
    }
    EXPECT_EQ(outcome, tested.outcome);
}

// A failure with its own text shows that text after the fixed opening, and one without shows the
// general sentence. A session still exporting counts as failed as well.
INSTANTIATE_TEST_SUITE_P(
    Statuses, VideoEditExportCompletion,
    testing::Values(CompletionCase{MediaExportSession::Status::completed, {}, {}},
                    CompletionCase{MediaExportSession::Status::cancelled, {}, QStringLiteral("cancelled")},
                    CompletionCase{MediaExportSession::Status::failed, QStringLiteral("Disk full."),
                                   QStringLiteral("Video could not be written: Disk full.")},
                    CompletionCase{MediaExportSession::Status::failed, {},
                                   QStringLiteral("Video could not be written: Video export failed.")},
                    CompletionCase{MediaExportSession::Status::exporting, {},
                                   QStringLiteral("Video could not be written: Video export failed.")}));

} // namespace
