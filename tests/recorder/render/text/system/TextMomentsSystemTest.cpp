// The scan with its real parts: a video made by the ffmpeg program, read
// through the FFmpeg reader, its frames read by Tesseract.
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "recorder/render/RecorderTextAnalysis.h"
#include "recorder/render/RecorderTextFrames.h"

#include "recorder/capture/RecordingFailure.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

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

bool runFfmpeg(QStringList arguments, QString* log)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    arguments.prepend(QStringLiteral("error"));
    arguments.prepend(QStringLiteral("-v"));
    arguments.prepend(QStringLiteral("-nostdin"));
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    const bool finished = ffmpeg.waitForFinished(30000);
    *log = QString::fromLocal8Bit(ffmpeg.readAll());
    return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// An H.264 MP4 made by the ffmpeg program from the lavfi `source` through
// `filters`.
bool makeVideo(const QString& path, const QString& source, const QStringList& filters, QString* log)
{
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                      QStringLiteral("-vf"), filters.join(QLatin1Char(',')), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path},
                     log);
}

QStringList drawtexts(const std::vector<DrawnWord>& words)
{
    QStringList filters;
    for (const DrawnWord& word : words)
        filters.append(drawtext(word));
    return filters;
}

// The moment is the word's: its text, a time within its window and a box
// around where it was drawn (the centre within 2 % of the frame, no higher
// than the 64-pixel line), with `lineHeight` and `wordWidth` the line's
// height and the word's width as fractions of the shown frame.
void expectMoment(const RecorderTextMoment& moment, const DrawnWord& word, double lineHeight, double wordWidth)
{
    EXPECT_EQ(moment.text, QString::fromLatin1(word.text));
    EXPECT_GE(moment.time, word.from) << word.text;
    EXPECT_LE(moment.time, word.to) << word.text;
    EXPECT_NEAR(moment.normalizedBounds.center().x(), word.x, 0.02) << word.text;
    EXPECT_NEAR(moment.normalizedBounds.center().y(), word.y, 0.02) << word.text;
    EXPECT_GT(moment.normalizedBounds.height(), lineHeight / 2) << word.text;
    EXPECT_LT(moment.normalizedBounds.height(), lineHeight) << word.text;
    EXPECT_GT(moment.normalizedBounds.width(), wordWidth / 2) << word.text;
    EXPECT_LT(moment.normalizedBounds.width(), wordWidth * 1.5) << word.text;
}

// The moments of the file through the real reader and recogniser.
QList<RecorderTextMoment> scanFile(const QString& path, double duration, TaskCancellation* task = nullptr)
{
    FfmpegMediaAssetReader reader;
    TesseractTextRecognizer recognizer;
    // These cases check what is found, not the scan's wall-clock limit, which
    // a machine busy with other tests can reach; the limit has tests of its
    // own with a timer they drive.
    const RecorderTextAnalysis analysis(readerTextFrames(reader), recognizer,
                                        [](std::chrono::milliseconds, std::function<void()> expire) {
                                            return RecorderTextAnalysis::steadyClockTimer()(std::chrono::minutes(5),
                                                                                            std::move(expire));
                                        });
    return analysis.analyze(QUrl::fromLocalFile(path), duration, task);
}

std::string textsOf(const QList<RecorderTextMoment>& moments)
{
    QStringList texts;
    for (const RecorderTextMoment& moment : moments)
        texts.append(moment.text);
    return texts.join(QStringLiteral(" | ")).toStdString();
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
    ASSERT_TRUE(makeVideo(path, QStringLiteral("color=c=0x1E2A3A:s=1280x720:r=30:d=12"), drawtexts(words), &log))
        << log.toStdString();

    const QList<RecorderTextMoment> moments = scanFile(path, 12);

    // A word of 7 or 8 capitals at 64 pixels is some 300 of 1280 wide.
    ASSERT_EQ(moments.size(), 4) << textsOf(moments);
    for (int i = 0; i < 4; ++i)
        expectMoment(moments[i], words[std::size_t(i)], 64.0 / 720, 300.0 / 1280);
}

// A phone's portrait take stored sideways with a display rotation: the
// words come back from the picture as shown, with bounds in it.
TEST(TextMomentsSystem, ATurnedRecordingIsReadAsShown)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("portrait.mp4"));
    const std::vector<DrawnWord> words{{"PORTRAIT", 0, 6, 0.5, 0.75}, {"UPRIGHT", 0, 6, 0.5, 0.25}};
    // Drawn on the portrait picture, turned a quarter clockwise to store it,
    // then tagged to be turned back for display (ffmpeg keeps the tag only
    // when it copies the stream).
    const QString stored = folder.filePath(QStringLiteral("stored.mp4"));
    QStringList filters = drawtexts(words);
    filters.append(QStringLiteral("transpose=1"));
    QString log;
    ASSERT_TRUE(makeVideo(stored, QStringLiteral("color=c=0x1E2A3A:s=720x1280:r=10:d=6"), filters, &log))
        << log.toStdString();
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-i"), stored, QStringLiteral("-c"), QStringLiteral("copy"),
                           QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), path},
                          &log))
        << log.toStdString();

    const QList<RecorderTextMoment> moments = scanFile(path, 6);
    ASSERT_EQ(moments.size(), 2) << textsOf(moments);
    // Both are seen in the first frame, the upper first.
    for (int i = 0; i < 2; ++i) {
        expectMoment(moments[i], words[std::size_t(i)], 64.0 / 1280, 300.0 / 720);
        EXPECT_DOUBLE_EQ(moments[i].time, 1.5);
    }
}

// Cancelled while it reads a long recording full of text, the scan stops
// at once with the cancellation, through the real reader and recogniser.
TEST(TextMomentsSystem, ACancelledScanStopsPromptly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("page.mp4"));
    std::vector<DrawnWord> lines;
    for (int row = 0; row < 14; ++row) {
        lines.push_back({"The quick brown fox jumps over the lazy dog and keeps running", 0, 300, 0.5,
                         1 - (row + 1) / 15.0});
    }
    QStringList filters;
    for (const DrawnWord& line : lines)
        filters.append(drawtext(line).replace(QStringLiteral("fontsize=64"), QStringLiteral("fontsize=40")));
    QString log;
    ASSERT_TRUE(makeVideo(path, QStringLiteral("color=c=0x1E2A3A:s=1280x720:r=1:d=300"), filters, &log))
        << log.toStdString();

    TaskCancellation task;
    auto scan = std::async(std::launch::async, [&] { return scanFile(path, 300, &task); });
    ASSERT_EQ(scan.wait_for(std::chrono::milliseconds(700)), std::future_status::timeout)
        << "the scan ended before it could be cancelled";
    const auto cancelled = std::chrono::steady_clock::now();
    task.cancel();
    EXPECT_THROW(scan.get(), RecordingCancelledException);
    // Reading the whole recording takes minutes; a scan that heeds the
    // cancellation between pictures ends within seconds even on a loaded
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(10));
}

} // namespace
