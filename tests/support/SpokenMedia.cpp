/*
 * Turns SSML into sound or movie files by running espeak-ng and then ffmpeg, and scores recognised
 * words against the expected ones. Both media functions first get an intermediate wave from the
 * same helper, then convert it; a failure at either step comes back as an empty path. The
 * intermediate files have fixed names, so calls sharing a folder must run one after another, and
 * `name` must not be one of those names.
 */
#include "support/SpokenMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace pierlane::testsupport {

namespace {

// Blocks for up to five minutes (300000 ms); a program that can't be started, times out, crashes
// or exits with a code other than 0 gives false.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString spoken(const QString& folder, const QString& ssml)
{
    const QString ssmlFile = QDir(folder).filePath(QStringLiteral("speech.ssml"));
    const QString wave = QDir(folder).filePath(QStringLiteral("espeak.wav"));
    QFile file(ssmlFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(ssml.toUtf8()) < 0)
        return {};
    // Closing flushes the buffered text to disk before espeak-ng opens the file by its path.
    file.close();
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us+klatt2"), QStringLiteral("-s"),
                                              QStringLiteral("160"), QStringLiteral("-m"), QStringLiteral("-f"), ssmlFile,
                                              QStringLiteral("-w"), wave}))
        return {};
    return wave;
}

} // namespace

QString spokenWave(const QString& folder, const QString& ssml, const QString& name)
{
    const QString speech = spoken(folder, ssml);
    const QString wave = QDir(folder).filePath(name);
    if (speech.isEmpty()
        || !run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                              QStringLiteral("-i"), speech, QStringLiteral("-ar"), QStringLiteral("16000"),
                                              QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"),
                                              QStringLiteral("pcm_s16le"), wave}))
        return {};
    return wave;
}

QString spokenMovie(const QString& folder, const QString& ssml, const QString& name, double seconds)
{
    const QString speech = spoken(folder, ssml);
    const QString movie = QDir(folder).filePath(name);
    if (speech.isEmpty())
        return {};
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=160x120:rate=10"),
        QStringLiteral("-i"), speech};
    // The test picture has no end of its own, so one of these options must stop ffmpeg. With 10
    // seconds asked and 4 seconds of speech, the picture runs on to 10.
    if (seconds > 0)
        arguments << QStringLiteral("-t") << QString::number(seconds);
    else
        arguments << QStringLiteral("-shortest");
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
              << QStringLiteral("-c:a") << QStringLiteral("aac") << movie;
    return run(QStringLiteral("ffmpeg"), arguments) ? movie : QString();
}

QStringList wordsOf(const QString& text)
{
    // Apostrophes stay inside words, while digits split them like punctuation: "Don't stop 2
    // early" gives "don't", "stop", "early".
    return text.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts);
}

int wordsInOrder(const QStringList& expected, const QStringList& heard)
{
    // Row and column 0 stay zero, so an empty list on either side scores 0.
    std::vector<std::vector<int>> best(size_t(expected.size()) + 1, std::vector<int>(size_t(heard.size()) + 1));
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            // A match extends the diagonal cell, which uses up both words: "the the" expected
            // against one "the" heard scores 1, not 2.
            best[size_t(i)][size_t(j)] = expected[i - 1].compare(heard[j - 1], Qt::CaseInsensitive) == 0
                ? best[size_t(i - 1)][size_t(j - 1)] + 1
                : std::max(best[size_t(i - 1)][size_t(j)], best[size_t(i)][size_t(j - 1)]);
        }
    }
    return best[size_t(expected.size())][size_t(heard.size())];
}

} // namespace pierlane::testsupport
