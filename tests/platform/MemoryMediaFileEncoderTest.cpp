/*
 * Drives the in-memory media file encoder through the order a writer demands and checks both its
 * answers and its record. Tracks are added first, then writing starts, a session is opened at a
 * time, samples are appended, and the file is finished or cancelled. The encoder's behaviour is
 * set before a writer is created and decides which step fails and with what text. Afterwards the
 * encoder's record lists the calls with their times, data and success, so a test can check what
 * reached the writer.
 */
#include "platform/memory/MemoryMediaFileEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using EventKind = MemoryMediaFileEncoder::Event::Kind;
using Status = MediaFileWriter::Status;

namespace {

MediaVideoTrackSettings videoSettings(int width, int height)
{
    MediaVideoTrackSettings settings;
    settings.width = width;
    settings.height = height;
    // Five bits a pixel, so a 4 × 2 track gets 40. The width is widened first so that the product
    // is worked out in 64 bits.
    settings.averageBitRate = qint64(width) * height * 5;
    return settings;
}

TEST(MemoryMediaFileEncoder, RecordsTheTracksTimesAndSamplesAWriterTakes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MemoryMediaFileEncoder encoder;
    auto behaviour = encoder.behaviour();
    // The pixel checks further down need the frame data in the record.
    behaviour.keepsPixels = true;
    encoder.setBehaviour(behaviour);
    const QString path = folder.filePath(QStringLiteral("take.mp4"));
    QString error;
    auto writer = encoder.createWriter(path, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    EXPECT_TRUE(writer->addVideoTrack(videoSettings(4, 2)));
    // A writer takes one video track. The refusal leaves it usable, as the steps below go on with
    // it.
    EXPECT_FALSE(writer->addVideoTrack(videoSettings(4, 2)));
    // Audio tracks are numbered from 1, since 0 is the video track.
    EXPECT_EQ(writer->addAudioTrack({}), 1);
    EXPECT_EQ(writer->addAudioTrack({}), 2);
    ASSERT_TRUE(writer->startWriting());
    // The set of tracks is closed once writing has started.
    EXPECT_FALSE(writer->addAudioTrack({}));
    writer->startSession(MediaTime::fromSeconds(100));

    QImage image(4, 2, QImage::Format_RGB32);
    // Three different values, so a swapped channel order would show: 30, 20 and 10 are 0x1e, 0x14
    // and 0x0a in the bytes compared below.
    image.fill(QColor(10, 20, 30));
    EXPECT_TRUE(writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack));
    EXPECT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(image), MediaTime::fromSeconds(100),
                                    MediaTime::fromRational(1, 30)));
    QImage wrongSize(5, 2, QImage::Format_RGB32);
    wrongSize.fill(Qt::black);
    // A frame of another size than the track is refused without failing the writer; finishing
    // still succeeds further down.
    EXPECT_FALSE(writer->appendVideo(MediaVideoFrame::fromImage(wrongSize), MediaTime::fromSeconds(100.1), MediaTime::invalid()));
    // Two stereo frames, interleaved. The buffer only points at this array, which therefore has to
    // outlive the append.
    const qint16 sound[4] = {1, -1, 2, -2};
    MediaAudioBuffer buffer;
    buffer.format = MediaAudioBuffer::SampleFormat::s16;
    buffer.data = sound;
    buffer.frameCount = 2;
    EXPECT_TRUE(writer->appendAudio(2, buffer, MediaTime::fromSeconds(100.01)));
    // Only audio tracks 1 and 2 were added.
    EXPECT_FALSE(writer->appendAudio(3, buffer, MediaTime::fromSeconds(100.02)));
    writer->endSession(MediaTime::fromSeconds(101));
    // Ends one track while the writer goes on; from here that track no longer asks for data.
    writer->markAsFinished(1);
    EXPECT_FALSE(writer->isReadyForMoreMediaData(1));
    EXPECT_TRUE(writer->finishWriting());
    EXPECT_EQ(writer->status(), Status::completed);

    const auto record = encoder.lastRecord();
    EXPECT_EQ(record.path, path);
    ASSERT_TRUE(record.video);
    EXPECT_EQ(record.video->averageBitRate, 40);
    EXPECT_EQ(record.audio.size(), 2u);
    EXPECT_EQ(record.status, Status::completed);
    ASSERT_EQ(record.eventsOf(EventKind::startSession).size(), 1u);
    EXPECT_EQ(record.eventsOf(EventKind::startSession)[0].time, MediaTime::fromSeconds(100));
    const auto frames = record.eventsOf(EventKind::appendVideo);
    // The refused frame is recorded too, marked as not succeeded, so a count of events is not a
    // count of frames written.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].succeeded);
    EXPECT_EQ(frames[0].duration, MediaTime::fromRational(1, 30));
    // Blue, green, red, unused for the first pixel.
    EXPECT_EQ(frames[0].data.left(4), QByteArray("\x1e\x14\x0a\xff", 4));
    // 4 × 2 pixels at 4 bytes each.
    EXPECT_EQ(frames[0].data.size(), 32);
    EXPECT_FALSE(frames[1].succeeded);
    const auto sounds = record.eventsOf(EventKind::appendAudio, 2);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].data, QByteArray(reinterpret_cast<const char*>(sound), 8));
    // Two frames at the default rate of 48000; the duration comes from the frame count, as the
    // append passes only a start time.
    EXPECT_EQ(sounds[0].duration, MediaTime::fromRational(2, 48000));
    EXPECT_EQ(record.eventsOf(EventKind::endSession)[0].time, MediaTime::fromSeconds(101));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file on disk holds a fixed marker, not media. The content to check is in the record.
    EXPECT_EQ(file.readAll(), QByteArray("mp4"));
    // Neither the group nor others may read the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(MemoryMediaFileEncoder, NeverReplacesAFileThatIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("take.mp4"));
    {
        // The inner scope closes the file, so "keep" is on disk before the encoder meets it.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
    }
    MemoryMediaFileEncoder encoder;
    QString error;
    // The refusal gives no writer and a reason, and the old content is read back below to show
    // that it was not touched.
    EXPECT_FALSE(encoder.createWriter(path, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

// One failure to set and the answers expected from the writer after it. When the start is expected
// to fail, the test returns early and the frame and finish fields are not looked at.
struct FailureCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique and made of letters,
    // digits and underscores.
    const char* name;
    MemoryMediaFileEncoder::Behaviour behaviour;
    bool started;
    // Of two frame appends.
    bool firstFrame;
    bool secondFrame;
    // Taken before finishWriting(), so a failure that belongs to the finish still shows as writing
    // here.
    Status statusAfterFrames;
    bool finished;
    QString error;
};

// Builds a behaviour from the defaults with one change applied. Files are switched off first,
// because the tests that use it write to a folder that does not exist.
MemoryMediaFileEncoder::Behaviour with(std::function<void(MemoryMediaFileEncoder::Behaviour&)> change)
{
    MemoryMediaFileEncoder::Behaviour behaviour;
    behaviour.createsFiles = false;
    change(behaviour);
    return behaviour;
}

class MemoryMediaFileEncoderFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(MemoryMediaFileEncoderFailures, MeetTheFailureTheTestSet)
{
    const FailureCase& c = GetParam();
    MemoryMediaFileEncoder encoder;
    encoder.setBehaviour(c.behaviour);
    auto writer = encoder.createWriter(QStringLiteral("/nonexistent/take.mp4"), nullptr);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addVideoTrack(videoSettings(2, 2)));
    ASSERT_EQ(writer->startWriting(), c.started);
    if (!c.started) {
        EXPECT_EQ(writer->status(), Status::failed);
        EXPECT_EQ(writer->errorDescription(), c.error);
        return;
    }
    writer->startSession(MediaTime::fromSeconds(1));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(writer->appendVideo(MediaVideoFrame::fromImage(image), MediaTime::fromSeconds(1), {}), c.firstFrame);
    EXPECT_EQ(writer->appendVideo(MediaVideoFrame::fromImage(image), MediaTime::fromSeconds(2), {}), c.secondFrame);
    EXPECT_EQ(writer->status(), c.statusAfterFrames);
    // Finishing after a failed append returns false and must keep the first error text, which is
    // compared next.
    EXPECT_EQ(writer->finishWriting(), c.finished);
    EXPECT_EQ(writer->errorDescription(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryMediaFileEncoderFailures,
    testing::Values(
        FailureCase{"none", with([](auto&) {}), true, true, true, Status::writing, true, {}},
        FailureCase{"startFails", with([](auto& b) { b.startFailure = QStringLiteral("No encoder."); }), false, false,
                    false, Status::failed, false, QStringLiteral("No encoder.")},
        FailureCase{"secondFrameFails", with([](auto& b) {
                        // Counted from 0, so 1 is the second frame; the first is still accepted.
                        b.failVideoAppendAt = 1;
                        b.videoAppendError = QStringLiteral("Disk full.");
                    }),
                    true, true, false, Status::failed, false, QStringLiteral("Disk full.")},
        FailureCase{"stopsAfterOneFrame", with([](auto& b) {
                        // This one is a count: one append is taken, and the failure shows on the
                        // next.
                        b.stopAfterVideoAppends = 1;
                        b.stopError = QStringLiteral("Gone.");
                    }),
                    true, true, false, Status::failed, false, QStringLiteral("Gone.")},
        FailureCase{"finishFails", with([](auto& b) {
                        // Both frames are accepted and the failure comes from finishWriting()
                        // alone.
                        b.finishFails = true;
                        b.finishError = QStringLiteral("Trailer.");
                    }),
                    true, true, true, Status::writing, false, QStringLiteral("Trailer.")}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(MemoryMediaFileEncoder, ReadinessAndRefusedTracksFollowTheBehaviour)
{
    MemoryMediaFileEncoder encoder;
    auto behaviour = encoder.behaviour();
    behaviour.createsFiles = false;
    behaviour.audioTracksTaken = 1;
    // The first two questions about readiness get a no, whichever track they ask about.
    behaviour.notReadyAnswers = 2;
    encoder.setBehaviour(behaviour);
    auto writer = encoder.createWriter(QStringLiteral("/nonexistent/take.mp4"), nullptr);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addVideoTrack(videoSettings(2, 2)));
    EXPECT_EQ(writer->addAudioTrack({}), 1);
    // A refused audio track is an empty optional, not a number to be tested against zero.
    EXPECT_EQ(writer->addAudioTrack({}), std::nullopt);
    // This answer does not use up one of the two set above: after the start there are still two
    // refusals, for tracks 0 and 1, before track 0 is ready.
    EXPECT_FALSE(writer->isReadyForMoreMediaData(0)) << "not writing yet";
    ASSERT_TRUE(writer->startWriting());
    EXPECT_FALSE(writer->isReadyForMoreMediaData(0));
    EXPECT_FALSE(writer->isReadyForMoreMediaData(1));
    EXPECT_TRUE(writer->isReadyForMoreMediaData(0));
    EXPECT_FALSE(writer->isReadyForMoreMediaData(2)) << "no such track";
    writer->cancelWriting();
    EXPECT_EQ(writer->status(), Status::cancelled);
    // A cancelled writer takes no more data, although the set number of refusals was used up
    // before.
    EXPECT_FALSE(writer->isReadyForMoreMediaData(0));
}

TEST(MemoryMediaFileEncoder, ACreateFailureMakesNoWriter)
{
    MemoryMediaFileEncoder encoder;
    auto behaviour = encoder.behaviour();
    behaviour.createFailure = QStringLiteral("Read-only file system");
    encoder.setBehaviour(behaviour);
    QString error;
    EXPECT_FALSE(encoder.createWriter(QStringLiteral("/nonexistent/take.mp4"), &error));
    EXPECT_EQ(error, QStringLiteral("Read-only file system"));
    // A failed creation leaves no record, so the records count writers that were made and not
    // attempts.
    EXPECT_TRUE(encoder.records().empty());
}

} // namespace
