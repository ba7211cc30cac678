// The scan with its real parts: a video made by the ffmpeg program, read
// through the FFmpeg reader, its frames read by Tesseract.
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "recorder/render/RecorderTextAnalysis.h"
#include "recorder/render/RecorderTextFrames.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct DrawnWord {
    const char* text;
    // When it is on screen, in seconds.
    double from;
    double to;
    // The centre of the word as fractions of the frame, y from the bottom.
    double x;
    double y;
};

// One drawtext filter per word, centred on its point (drawtext counts y
// from the top).
QString drawtext(const DrawnWord& word)
{
    return QStringLiteral("drawtext=fontfile=%1:text=%2:fontsize=64:fontcolor=white:x=W*%3-tw/2:y=H*%4-th/2"
                          ":enable='between(t,%5,%6)'")
        .arg(QString::fromLatin1(fontFile), QString::fromLatin1(word.text), QString::number(word.x),
             QString::number(1 - word.y), QString::number(word.from), QString::number(word.to));
}

// A 12-second 1280 × 720 H.264 MP4 of the words on a dark blue ground, made
// by the ffmpeg program.
bool makeVideo(const QString& path, const std::vector<DrawnWord>& words, QString* log)
{
    QStringList filters;
    for (const DrawnWord& word : words)
        filters.append(drawtext(word));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=0x1E2A3A:s=1280x720:r=30:d=12"), QStringLiteral("-vf"),
                  filters.join(QLatin1Char(',')), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-movflags"),
                  QStringLiteral("+faststart"), path});
    const bool finished = ffmpeg.waitForFinished(30000);
    *log = QString::fromLocal8Bit(ffmpeg.readAll());
    return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

TEST(TextMomentsSystem, DrawtextWordsGiveTheirMoments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("words.mp4"));
    // A word for each of the four sampled frames (at 1.5, 4.5, 7.5 and
    // 10.5 s), each somewhere else; the last frame shows the first word
    // again, elsewhere, which is not a new moment.
    const std::vector<DrawnWord> words{
        {"HARBOUR", 0, 3, 0.25, 0.8},  {"LANTERN", 3, 6, 0.75, 0.2},  {"COMPASS", 6, 9, 0.5, 0.5},
        {"MERIDIAN", 9, 12, 0.75, 0.8}, {"HARBOUR", 9, 12, 0.25, 0.2},
    };
    QString log;
    ASSERT_TRUE(makeVideo(path, words, &log)) << log.toStdString();

    FfmpegMediaAssetReader reader;
    TesseractTextRecognizer recognizer;
    const RecorderTextAnalysis analysis(readerTextFrames(reader), recognizer);
    const QList<RecorderTextMoment> moments = analysis.analyze(QUrl::fromLocalFile(path), 12);

    const std::vector<DrawnWord> expected{words[0], words[1], words[2], words[3]};
    ASSERT_EQ(std::size_t(moments.size()), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RecorderTextMoment& moment = moments[qsizetype(i)];
        const DrawnWord& word = expected[i];
        EXPECT_EQ(moment.text, QString::fromLatin1(word.text));
        EXPECT_GE(moment.time, word.from) << word.text;
        EXPECT_LE(moment.time, word.to) << word.text;
        // Around where it was drawn: the box's centre within 2 % of the
        // frame, and the box no higher than the line of 64 of 720 pixels.
        EXPECT_NEAR(moment.normalizedBounds.center().x(), word.x, 0.02) << word.text;
        EXPECT_NEAR(moment.normalizedBounds.center().y(), word.y, 0.02) << word.text;
        EXPECT_GT(moment.normalizedBounds.height(), 0.03) << word.text;
        EXPECT_LT(moment.normalizedBounds.height(), 64.0 / 720) << word.text;
        EXPECT_GT(moment.normalizedBounds.width(), 0.15) << word.text;
        EXPECT_LT(moment.normalizedBounds.width(), 0.35) << word.text;
    }
}

} // namespace
