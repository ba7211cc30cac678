// The editor exports a trimmed take through the real reader, time stretch
// and encoder; the file is read back with ffprobe as a user's player would.

#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A file that cannot be opened gives an empty array, which differs from the 32-byte digest of a
// file that could be read.
QByteArray digestOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What an editor is made over here: the FFmpeg backends, a pool of its own
// and a recovery copy inside `folder`.
struct FfmpegBackends {
    // The services hold pointers to this object's own members. It must therefore stay where it is,
    // neither copied nor moved, and outlive every editor made from it.
    explicit FfmpegBackends(const QTemporaryDir& folder)
    {
        services.reader = &reader;
        services.timeStretch = &timeStretch;
        services.encoder = &encoder;
        services.pool = &pool;
        // The path lies in the test's temporary folder, so the recovery copy goes away with it.
        services.recoveryURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("recovery/Recovery.pierlaneproject")));
    }
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    // Declared after the three backends and so destroyed before them: the pool's destructor waits
    // for running tasks, which may still be using the reader, the time stretch or the encoder.
    QThreadPool pool;
    VideoEditModel::Services services;
};

TEST(VideoEditModelExportSystem, ATrimmedTakeBecomesAnH264AacMp4BesideAnUntouchedSameNamedFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString take = folder.filePath(QStringLiteral("take.mp4"));
    // Four seconds of ffmpeg's moving test picture (320 × 240, 30 frames a
    // second) with a 440 Hz tone.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=4", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", "-c:a", "aac", "-shortest", take}));
    const QString existing = folder.filePath(QStringLiteral("take-edited.mp4"));
    {
        // The inner scope closes the file, so its bytes are on disk before the digest is taken.
        QFile other(existing);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("somebody else's movie");
    }
    const QByteArray existingDigest = digestOf(existing);

    FfmpegBackends backends(folder);
    {
        VideoEditModel model(backends.services);
        model.load(QUrl::fromLocalFile(take));
        // Not loading is also true of an editor whose load has failed; a positive duration shows
        // that the take has arrived.
        ASSERT_TRUE(waitUntil([&] { return !model.loading() && model.duration() > 0; }, 20000));
        ASSERT_FALSE(model.error().has_value()) << model.error()->toStdString();
        model.setTrimStart(1);
        model.setTrimEnd(3);

        // The destination is deliberately the file that already exists, so the export has to move
        // on to take-edited.1.mp4.
        model.exportTo(QUrl::fromLocalFile(existing));
        ASSERT_TRUE(model.exporting());
        ASSERT_TRUE(waitUntil([&] { return !model.exporting(); }, 120000));
        ASSERT_FALSE(model.error().has_value()) << model.error()->toStdString();
        ASSERT_EQ(model.exportedURL(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("take-edited.1.mp4"))));
        // The workers finish before the model leaves its scope and before the folder is examined.
        backends.pool.waitForDone();
    }
    EXPECT_EQ(digestOf(existing), existingDigest);

    const QString path = folder.filePath(QStringLiteral("take-edited.1.mp4"));
    const QJsonObject probed = probe(path);
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    const QJsonArray audio = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(audio.size(), 1);
    const QJsonObject picture = video.at(0).toObject();
    const QJsonObject sound = audio.at(0).toObject();
    EXPECT_EQ(picture.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(sound.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(picture.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(picture.value(QStringLiteral("height")).toInt(), 240);
    EXPECT_EQ(picture.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    // The trim's two seconds, and no more.
    EXPECT_NEAR(picture.value(QStringLiteral("duration")).toString().toDouble(), 2.0, 0.05);
    // AAC sound comes in blocks of 1024 samples, about 21 ms at 48000 Hz, so its end need not fall
    // exactly on 2 seconds. The tolerance leaves room for that, yet not for the untrimmed 4
    // seconds.
    EXPECT_NEAR(sound.value(QStringLiteral("duration")).toString().toDouble(), 2.0, 0.05);
    // Counted from the file itself: 2 seconds × 30 pictures.
    EXPECT_EQ(readFrames(path), 60);
    const std::vector<float> tone = decodedSound(path, 0);
    // This guarantees 72000 samples, the upper of the two positions given to the frequency check.
    ASSERT_GE(tone.size(), size_t(1.5 * 48000));
    // The check begins half a second in, at sample 24000, away from the start of the sound. A tone
    // still near 440 Hz shows that the pitch and the sample rate came through unchanged.
    EXPECT_NEAR(frequency(tone, size_t(0.5 * 48000), size_t(1.5 * 48000)), 440, 5);

    // Index first (faststart).
    const std::vector<std::string> boxes = topLevelBoxes(path);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    // Both boxes must be found before their positions are compared: a missing mdat would be the
    // end iterator, and any moov would count as earlier.
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);

    // Only the take, the other file and the export: no staging folder.
    QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // The recovery folder belongs to the editor and not to the export, so it is left out of the
    // comparison.
    left.removeAll(QStringLiteral("recovery"));
    EXPECT_EQ(left, (QStringList{QStringLiteral("take-edited.1.mp4"), QStringLiteral("take-edited.mp4"),
                                 QStringLiteral("take.mp4")}));
}


// Real takes whose lengths in the file's 90000ths of a second leave each
// remainder by 3 (frames of 3001 ticks: 30, 31 and 32 of them), saved as a
// project, opened again in a fresh editor and exported untrimmed.
TEST(VideoEditModelExportSystem, AReopenedUntrimmedTakeExportsWhateverItsLengthInTicks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One set of backends serves all three takes, so each round has to leave the pool idle for the
    // next.
    FfmpegBackends backends(folder);
    // The lengths are 90030, 93031 and 96032 ticks, with remainders 0, 1 and 2. In 60000ths the
    // last is 64021.33, which is no whole number of ticks.
    for (const int frames : {30, 31, 32}) {
        SCOPED_TRACE(testing::Message() << frames << " frames, " << frames * 3001 << " ticks");
        const QString name = QStringLiteral("take%1").arg(frames);
        const QString take = folder.filePath(name + QStringLiteral(".mp4"));
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=90000/3001", "-frames:v",
                               QString::number(frames), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                               "-video_track_timescale", "90000", take}));
        // ffprobe confirms the length that ffmpeg really wrote. With any other length the round
        // would pass without covering its remainder.
        ASSERT_EQ(probe(take).value(QStringLiteral("streams")).toArray().at(0).toObject().value(
                      QStringLiteral("duration_ts")).toInt(),
                  frames * 3001);
        const QUrl document = QUrl::fromLocalFile(folder.filePath(name + QStringLiteral(".pierlaneproject")));
        {
            // The first editor lives only in this scope, so nothing but the saved file carries
            // over to the second.
            VideoEditModel first(backends.services);
            first.load(QUrl::fromLocalFile(take));
            ASSERT_TRUE(waitUntil([&] { return !first.loading() && first.duration() > 0; }, 20000));
            // Exact equality is meant: the untrimmed end is the take's own length.
            ASSERT_EQ(first.trimEnd(), frames * 3001 / 90000.0);
            ASSERT_TRUE(first.saveProject(document));
            backends.pool.waitForDone();
        }
        VideoEditModel reopened(backends.services);
        // The project is read and decoded directly, with no panel involved.
        reopened.openProject(RecorderProjectCoding::decode(RecorderProjectFiles::read(document), document), document);
        // The URL shows that the project was taken over, and the end of loading that its take is
        // ready to export.
        ASSERT_TRUE(waitUntil([&] { return reopened.projectURL() == document && !reopened.loading(); }, 20000));
        ASSERT_FALSE(reopened.error().has_value()) << reopened.error()->toStdString();
        const QString exported = folder.filePath(name + QStringLiteral("-edited.mp4"));
        reopened.exportTo(QUrl::fromLocalFile(exported));
        ASSERT_TRUE(waitUntil([&] { return !reopened.exporting(); }, 120000));
        EXPECT_EQ(reopened.error().value_or(QString()).toStdString(), "");
        EXPECT_EQ(reopened.exportedURL(), QUrl::fromLocalFile(exported));
        // A trim end a tick too early or too late could cost or add a picture at the end; the
        // count must equal the source's.
        EXPECT_EQ(readFrames(exported), frames);
        // The pool drains while the reopened editor still exists, since the editor is destroyed at
        // the end of this round.
        backends.pool.waitForDone();
    }
}

} // namespace

