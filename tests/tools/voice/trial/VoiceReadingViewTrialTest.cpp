// The notch's reading view while the voice follows a reading aloud: the
// reader's model driven by voice following on a sound server of the test's
// own, espeak-ng's reading played into it, and every so often the reading
// surface as drawn read back by Tesseract. The line being read must be the
// second one shown (one line of context above it) until the script's last
// lines, all the way to the last word, and the words drawn as read in its
// row must be that line's.

#include "tools/script/TeleprompterModel.h"
#include "tools/views/ScriptReadingSurface.h"
#include "tools/views/ScriptTextViewport.h"
#include "tools/views/TeleprompterReadingView.h"
#include "tools/voice/ScriptDocument.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptVoiceService.h"
#include "tools/voice/trial/VoiceTrialSupport.h"

#include "platform/SystemAppearance.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using voicetrial::readScript;

namespace {

// The words of a text, lower case, letters only.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    for (const QString& word : text.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts))
        words.append(word);
    return words;
}

// How many of `expected`'s words `read` holds, as a share.
double overlap(const QString& read, const QString& expected)
{
    const QStringList want = wordsOf(expected);
    if (want.isEmpty())
        return 0;
    QStringList got = wordsOf(read);
    int found = 0;
    for (const QString& word : want) {
        if (got.removeOne(word))
            ++found;
    }
    return double(found) / double(want.size());
}

TEST(VoiceReadingViewTrial, TheLineBeingReadStaysSecondToTheLastWord)
{
    voicetrial::ListeningServer listening;
    ASSERT_TRUE(listening.ready());
    MemoryUserDefaults defaults;
    ScriptModelStore models(defaults);
    models.download(ScriptModelTier::better);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !models.downloading().has_value(); }, 60'000));
    ASSERT_TRUE(models.installed().contains(ScriptModelTier::better));

    QTemporaryDir temp;
    const QString wave = voicetrial::readingWave(temp.path());
    ASSERT_FALSE(wave.isEmpty());

    voicetrial::FollowingVoice following(listening.server.address(), models.security());
    ScriptVoiceService& voice = *following.service;

    TeleprompterModel model(defaults, {}, &voice, &models);
    model.setMode(ScriptReadingMode::voice);
    model.setFontSize(28);
    model.setVisibleLines(3);
    model.setScript(readScript);
    MemorySystemAppearance appearance;
    AppearanceSettings settings;
    settings.reduceMotion = true; // the rows settle at once for the pictures
    appearance.set(settings);
    TeleprompterReadingView view(model, models, appearance, {});
    view.resize(520, 300);
    view.show();
    ScriptTextViewport* viewport = view.surface()->viewport();

    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.voiceState() == ScriptVoiceState::listening(); }, 30'000))
        << qPrintable(model.voiceState().description());

    QProcess play;
    ASSERT_TRUE(voicetrial::playReading(play, listening.server, wave));

    TesseractTextRecognizer ocr;
    const int words = int(ScriptDocument(readScript).words.size());
    int checked = 0;
    int lastChecked = -1;
    QElapsedTimer deadline;
    deadline.start();
    // While the reading goes on, and once more after it.
    bool last = false;
    while (!last && deadline.elapsed() < 150'000) {
        last = play.state() == QProcess::NotRunning && model.spokenWords() >= words - 2;
        QTest::qWait(last ? 1500 : 600);
        const std::vector<ScriptVisualLine>& lines = viewport->lines();
        const double row = model.fontSize() + 8;
        const qsizetype position = ScriptReadingSurface::readingPosition(model);
        if (lines.size() < 4 || model.spokenWords() == lastChecked || model.spokenWords() < 1)
            continue;
        // The line that holds the reading position.
        int reading = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].range.location < position)
                reading = int(i);
        }
        // Second, unless it is the first line or among the last ones.
        const int top = int(std::lround(viewport->displayedOffset() / row));
        const int expectedRow = reading - top;
        if (reading >= 1 && reading < int(lines.size()) - 2) {
            EXPECT_EQ(expectedRow, 1) << "line " << reading << " shown in row " << expectedRow;
        }

        QImage picture(viewport->size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        static_cast<QWidget*>(viewport)->render(&picture);
        // Dark ink on white reads best.
        picture.invertPixels();
        const TextRecognitionResult result = ocr.createRequest({})->perform(picture);
        ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded);
        // The recognised line whose middle lies in the expected row.
        QString inRow;
        for (const TextObservation& line : result.observations) {
            const double middle = (1 - line.boundingBox.center().y()) * picture.height();
            if (int(middle / row) == expectedRow)
                inRow += QLatin1Char(' ') + line.text;
        }
        // What is read is drawn bright, the rest dimmed: the recogniser
        // reads the bright words, which must be the reading line's.
        EXPECT_FALSE(wordsOf(inRow).isEmpty()) << "nothing bright in row " << expectedRow;
        EXPECT_GE(overlap(lines[size_t(reading)].text, inRow), 0.75)
            << "row " << expectedRow << " reads \"" << qPrintable(inRow) << "\", the line read is \""
            << qPrintable(lines[size_t(reading)].text) << '"';
        lastChecked = model.spokenWords();
        ++checked;
    }
    EXPECT_GE(model.spokenWords(), words - 2) << "followed to word " << model.spokenWords() << " of " << words;
    EXPECT_GE(checked, 4) << "pictures read";
    model.pause();
}

} // namespace
