/*
 * Writes caption audio from an in-memory take and from a composition, then reads the WAVE files
 * back. samplesOf() checks the header and returns the samples, and rms() and frequency() measure
 * level and pitch, so small resampling differences do not matter. The expected numbers follow from
 * the tone set up in the fixture. The last test covers the two ways to write nothing: a cancel
 * returns false, and an occupied path throws.
 */
#include "platform/MediaComposition.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/render/RecorderCaptionAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <system_error>

namespace pierlane::captionaudiotest {
namespace {

MediaTime at(qint64 seconds)
{
    return MediaTime::fromRational(seconds, 1);
}

// The second value is an end, not a length: span(1, 3) covers two seconds.
MediaTimeRange span(qint64 from, qint64 to)
{
    return MediaTimeRange{at(from), at(to)};
}

// The samples of a WAVE file written by RecorderCaptionAudio, after
// checking its 44-byte header.
std::vector<qint16> samplesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no samples, which the callers' check of the sample count
    // then reports.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    EXPECT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1);      // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 1);      // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 16000u); // Hz
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 34), 16);     // bits
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    // Four seconds are 4 × 16000 samples of two bytes, so the field reads 128000 in a file of
    // 128044 bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
    std::vector<qint16> samples(size_t(bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * i);
    return samples;
}

// The range must not be empty, as its length is the divisor. The sum is a double because the
// squares of a few loud samples already overflow an int.
double rms(const std::vector<qint16>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Rising zero crossings a second over [from, to).
double frequency(const std::vector<qint16>& s, size_t from, size_t to)
{
    // A tone rises through zero once a cycle: 400 Hz over four seconds gives about 1600 crossings,
    // and 1600 × 16000 / 64000 is 400. One crossing missed at an edge shifts that by 0.25, well
    // within the tolerance of 2.
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += s[i - 1] < 0 && s[i] >= 0 ? 1 : 0;
    return crossings * 16000.0 / double(to - from);
}

class RecorderCaptionAudioTest : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow, so
    // the set-up is done here.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        MemoryMediaAssetReader::File file;
        file.duration = at(4);
        file.video = MemoryMediaAssetReader::Video{};
        // The tests measure the last two values: a 400 Hz tone at half of full scale.
        file.audio = MemoryMediaAssetReader::Audio{48000, 2, 400, 0.5};
        m_reader.addFile(QStringLiteral("/media/take.mov"), file);
        m_take = m_reader.loadAsset(QStringLiteral("/media/take.mov"));
    }
    QString path(const char* name) const { return QDir(m_folder.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
    MemoryMediaAssetReader m_reader;
    std::shared_ptr<const MediaFileAsset> m_take;
    std::atomic<bool> m_cancelled{false};
};

TEST_F(RecorderCaptionAudioTest, AFileAssetsSoundBecomesSixteenKilohertzMono)
{
    ASSERT_TRUE(RecorderCaptionAudio::write(m_reader, *m_take, path("audio.wav"), m_cancelled));
    const auto samples = samplesOf(path("audio.wav"));
    ASSERT_EQ(samples.size(), 4u * 16000);
    // A tone of amplitude 0.5: its RMS is 0.5 / sqrt(2) of full scale.
    EXPECT_NEAR(rms(samples, 0, samples.size()), 32767 * 0.5 / std::sqrt(2.0), 300);
    EXPECT_NEAR(frequency(samples, 0, samples.size()), 400, 2);
}

TEST_F(RecorderCaptionAudioTest, ACompositionPlaysItsSegmentsWhereAndHowFastTheTimelineSays)
{
    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    video->insertTimeRange(span(0, 4), m_take, 1, at(0));
    MediaCompositionTrack* audio = composition.addMutableTrack(MediaType::audio);
    // Silence for a second, then two seconds of the take stretched to four
    // (half speed: the tone drops to 200 Hz).
    audio->insertTimeRange(span(0, 2), m_take, 2, at(1));
    // The inserted sound fills seconds 1 to 3. Stretched to four seconds it ends at 5, past the
    // video's 4, and so sets the composition's length.
    audio->scaleTimeRange(span(1, 3), at(4));
    ASSERT_EQ(composition.duration(), at(5));
    ASSERT_TRUE(RecorderCaptionAudio::write(m_reader, composition, path("audio.wav"), m_cancelled));
    const auto samples = samplesOf(path("audio.wav"));
    ASSERT_EQ(samples.size(), 5u * 16000);
    // Exactly zero, with no tolerance: the gap before the segment must be written as true silence.
    EXPECT_EQ(rms(samples, 0, 16000), 0);
    EXPECT_NEAR(rms(samples, 16000, 5 * 16000), 32767 * 0.5 / std::sqrt(2.0), 300);
    EXPECT_NEAR(frequency(samples, 16000, 5 * 16000), 200, 2);
}

TEST_F(RecorderCaptionAudioTest, ACancelledWriteAndAnExistingFileWriteNothing)
{
    m_cancelled = true;
    EXPECT_FALSE(RecorderCaptionAudio::write(m_reader, *m_take, path("audio.wav"), m_cancelled));
    EXPECT_FALSE(QFile::exists(path("audio.wav")));
    // Cleared again, so that the second write gets as far as the occupied path and is not ended by
    // the cancel.
    m_cancelled = false;
    QFile existing(path("taken.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("x");
    existing.close();
    EXPECT_THROW(RecorderCaptionAudio::write(m_reader, *m_take, path("taken.wav"), m_cancelled), std::system_error);
    // The single byte is still there, so the refused write did not truncate the file.
    EXPECT_EQ(QFileInfo(path("taken.wav")).size(), 1);
}

} // namespace
} // namespace pierlane::captionaudiotest
