/*
 * Drives the teleprompter model through its public calls and checks its state, its signals and
 * what it leaves in the settings store. Time comes from a clock the test moves by hand, and speech
 * comes from a scripted voice source, so both reading modes run without waiting for real seconds
 * or a microphone. Timed reading moves an offset by elapsed time, while voice reading moves a
 * count of spoken words. Tests that need a tick or a delayed signal run the event loop through a
 * signal spy or a wait. Building a second model over the same store shows how saved values are
 * read back.
 */
#include "tools/script/TeleprompterModel.h"

#include "tools/script/ScriptedVoice.h"
#include "tools/script/ScriptTextLimit.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "tools/voice/ScriptModelStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

// Holds what a model borrows: the store, the clock and the voice source. They are members of the
// fixture, so they outlive the models that the test bodies create.
class TeleprompterModelTest : public ::testing::Test {
protected:
    MemoryUserDefaults defaults;
    double clock = 100;
    ScriptedVoice voice;

    std::unique_ptr<TeleprompterModel> make()
    {
        // The clock is read through the fixture each time, so changing the member moves time for a
        // model that already exists. Calling make() twice in a test gives two models over one
        // store.
        return std::make_unique<TeleprompterModel>(defaults, [this] { return clock; }, &voice);
    }
};

QString letters(int count)
{
    return QString(count, QLatin1Char('a'));
}

} // namespace

TEST_F(TeleprompterModelTest, RawValuesOfModeAndHighlightAreExact)
{
    EXPECT_EQ(rawValue(ScriptReadingMode::voice), QStringLiteral("Follow voice"));
    EXPECT_EQ(rawValue(ScriptReadingMode::timed), QStringLiteral("Timed"));
    EXPECT_EQ(rawValue(ScriptHighlight::green), QStringLiteral("Soft green"));
    EXPECT_EQ(rawValue(ScriptHighlight::white), QStringLiteral("White"));
    // Stored names must match exactly, including case: "timed" is not "Timed" and gives no value.
    EXPECT_EQ(fromRawValue<ScriptReadingMode>(QStringLiteral("timed")), std::nullopt);
    EXPECT_EQ(fromRawValue<ScriptHighlight>(QStringLiteral("White")), ScriptHighlight::white);
    EXPECT_EQ(allCases<ScriptReadingMode>(),
              (std::vector<ScriptReadingMode>{ScriptReadingMode::voice, ScriptReadingMode::timed}));
}

TEST_F(TeleprompterModelTest, DefaultsWhenNothingIsStored)
{
    auto model = make();
    EXPECT_EQ(model->script(), QString());
    EXPECT_DOUBLE_EQ(model->fontSize(), 22);
    EXPECT_DOUBLE_EQ(model->timeline().speed, 28);
    EXPECT_EQ(model->mode(), ScriptReadingMode::voice);
    EXPECT_EQ(model->highlight(), ScriptHighlight::green);
    EXPECT_EQ(model->visibleLines(), 3);
    EXPECT_EQ(model->voiceState(), ScriptVoiceState::idle());
    EXPECT_EQ(model->spokenWords(), 0);
    EXPECT_DOUBLE_EQ(model->requestedReadingHeight(), 220);
}

TEST_F(TeleprompterModelTest, StoredSettingsAreReadAndClamped)
{
    struct Row {
        const char* name;
        QVariant font, speed, mode, lines, highlight;
        double expectedFont, expectedSpeed;
        ScriptReadingMode expectedMode;
        int expectedLines;
        ScriptHighlight expectedHighlight;
    };
    // Numbers out of range are moved to the nearest limit: a font of 90 becomes 36 and a speed of
    // 1 becomes 8. Values of the wrong type, missing values and non-finite numbers take the
    // default instead, so an infinite font gives 22 and not 36. Names that differ only in case
    // also fall back to the default.
    const Row rows[] = {
        {"inRange", 30.0, 50.0, "Timed", 5, "White", 30, 50, ScriptReadingMode::timed, 5, ScriptHighlight::white},
        {"tooLarge", 90.0, 400.0, "Follow voice", 9, "Soft green", 36, 100, ScriptReadingMode::voice, 6,
         ScriptHighlight::green},
        {"tooSmall", 4.0, 1.0, "timed", 1, "white", 16, 8, ScriptReadingMode::voice, 2, ScriptHighlight::green},
        {"wrongType", "big", "fast", 3, "many", 7, 22, 28, ScriptReadingMode::voice, 3, ScriptHighlight::green},
        {"nonFinite", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), QVariant(),
         QVariant(), QVariant(), 22, 28, ScriptReadingMode::voice, 3, ScriptHighlight::green},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A store of its own for each row keeps one row's values out of the next.
        MemoryUserDefaults stored;
        stored.setValue(TeleprompterModel::fontKey, row.font);
        stored.setValue(TeleprompterModel::speedKey, row.speed);
        stored.setValue(TeleprompterModel::modeKey, row.mode);
        stored.setValue(TeleprompterModel::visibleLinesKey, row.lines);
        stored.setValue(TeleprompterModel::highlightKey, row.highlight);
        TeleprompterModel model(stored, [] { return 0.0; });
        EXPECT_DOUBLE_EQ(model.fontSize(), row.expectedFont);
        EXPECT_DOUBLE_EQ(model.timeline().speed, row.expectedSpeed);
        EXPECT_EQ(model.mode(), row.expectedMode);
        EXPECT_EQ(model.visibleLines(), row.expectedLines);
        EXPECT_EQ(model.highlight(), row.expectedHighlight);
    }
}

TEST_F(TeleprompterModelTest, TheScriptIsKeptToItsFirst50000CharactersAndStored)
{
    auto model = make();
    model->setScript(letters(60'000));
    EXPECT_EQ(model->script(), letters(50'000));
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::scriptKey), letters(50'000));

    // A stored script that is too long is cut when it is read.
    defaults.setValue(TeleprompterModel::scriptKey, letters(50'010));
    // Storing directly bypassed the first model, so the cut to 50,000 has to happen while this
    // second one is being built.
    auto again = make();
    EXPECT_EQ(again->script().size(), 50'000);
}

TEST_F(TeleprompterModelTest, TheLimitCountsUserPerceivedCharacters)
{
    // "e" with a combining acute accent is one character of two code units.
    const QString accented = QStringLiteral("e\u0301");
    QString text;
    for (int i = 0; i < 50'001; ++i)
        text += accented;
    auto model = make();
    model->setScript(text);
    // 50,001 characters are 100,002 code units. Dropping one whole character leaves 100,000 units,
    // so the cut must not count units or split a letter from its accent.
    EXPECT_EQ(model->script().size(), 100'000);
    EXPECT_EQ(ScriptTextLimit::count(model->script()), 50'000);
}

TEST_F(TeleprompterModelTest, AnEditPastTheLimitDropsOnlyTheInsertedSurplus)
{
    auto model = make();
    // Six characters, 49,988 letters and five more make 49,999, which leaves room for exactly one.
    const QString start = QStringLiteral("Begin ") + letters(49'988) + QStringLiteral(" end.");
    model->setScript(start);
    ASSERT_EQ(ScriptTextLimit::count(model->script()), 49'999);
    // Pasting twenty characters at the very start: only the first one fits;
    // the script's end stays.
    const QString paste = QString(20, QLatin1Char('X'));
    // The edit is given as the whole text after the change, then the position and length of what
    // was inserted. With 20 inserted and room for one, 19 are dropped from the insertion rather
    // than from the script's end.
    model->applyEdit(paste + start, 0, paste.size());
    EXPECT_EQ(model->script(), QStringLiteral("X") + start);
    EXPECT_TRUE(model->script().endsWith(QStringLiteral(" end.")));
    EXPECT_EQ(model->droppedCharacters(), 19);
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::scriptKey), QStringLiteral("X") + start);

    // Typing further anywhere changes nothing in the model or the saved copy.
    const QString full = model->script();
    // The script now holds 50,000, so the inserted letter is dropped. The count describes the
    // latest edit alone: it is 1 here, not 19 plus 1.
    model->applyEdit(full.left(10) + QStringLiteral("Y") + full.mid(10), 10, 1);
    EXPECT_EQ(model->script(), full);
    EXPECT_EQ(model->droppedCharacters(), 1);
    // An edit within the limit clears the note.
    model->applyEdit(full.left(full.size() - 1), full.size() - 1, 0);
    EXPECT_EQ(model->droppedCharacters(), 0);
}

TEST(ScriptTextLimitTest, NoMoreThanThirtyCombiningMarksInARowAndTheRestStays)
{
    const QString acute(QChar(0x0301));
    const QString musical = QString::fromUcs4(U"\U0001D167"); // a combining mark outside the BMP
    // The bound counts marks in a row, not code units, and starts again after each letter. A run
    // of 4,999 loses 4,969, so three such runs lose 14,907. The musical mark takes two units, yet
    // 30 of 40 stay and 10 are dropped. A lone surrogate is no mark and passes through unchanged.
    const struct {
        const char* name;
        QString text;
        QString expected;
        int dropped;
    } cases[] = {
        {"plain text", QStringLiteral("Hello, world."), QStringLiteral("Hello, world."), 0},
        {"thirty marks stay", QStringLiteral("a") + acute.repeated(30) + QStringLiteral("b"),
         QStringLiteral("a") + acute.repeated(30) + QStringLiteral("b"), 0},
        {"the thirty-first goes", QStringLiteral("a") + acute.repeated(31) + QStringLiteral("b"),
         QStringLiteral("a") + acute.repeated(30) + QStringLiteral("b"), 1},
        {"each letter's run on its own",
         (QStringLiteral("a") + acute.repeated(4999) + QStringLiteral(" ")).repeated(3),
         (QStringLiteral("a") + acute.repeated(30) + QStringLiteral(" ")).repeated(3), 3 * 4969},
        {"marks of two code units", QStringLiteral("x") + musical.repeated(40) + QStringLiteral("y"),
         QStringLiteral("x") + musical.repeated(30) + QStringLiteral("y"), 10},
        {"a lone surrogate is kept", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), 0},
    };
    for (const auto& c : cases) {
        const ScriptTextLimit::StreamSafe safe = ScriptTextLimit::streamSafe(c.text);
        EXPECT_EQ(safe.text, c.expected) << c.name;
        EXPECT_EQ(safe.droppedMarks, c.dropped) << c.name;
    }
}

TEST_F(TeleprompterModelTest, AScriptOfStackedMarksIsTakenInBoundedAndSaid)
{
    // An imported script of letters with thousands of accents each: the
    // letters and words stay, each with thirty marks, and the note says so.
    const QString acute(QChar(0x0301));
    const QString word = QStringLiteral("a") + acute.repeated(4999);
    auto model = make();
    model->setScript(word + QStringLiteral(" and ") + word);
    EXPECT_EQ(model->script(), QStringLiteral("a") + acute.repeated(30) + QStringLiteral(" and a") + acute.repeated(30));
    // Each of the two words keeps 30 of its 4,999 marks, and the losses are added up over the
    // whole script.
    EXPECT_EQ(model->droppedMarks(), 2 * 4969);
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::scriptKey), model->script());

    // A paste of the same into the bounded script: only its surplus goes.
    const QString before = model->script();
    // The inserted part is a space, a letter and 100 marks, 102 units in all. Thirty marks stay
    // and 70 go, and the part of the script before the insertion is unchanged.
    model->applyEdit(before + QStringLiteral(" b") + acute.repeated(100), before.size(), 102);
    EXPECT_EQ(model->script(), before + QStringLiteral(" b") + acute.repeated(30));
    EXPECT_EQ(model->droppedMarks(), 70);
    model->applyEdit(model->script() + QStringLiteral("."), model->script().size(), 1);
    EXPECT_EQ(model->droppedMarks(), 0);

    // A stored script from before the bound is read bounded.
    defaults.setValue(TeleprompterModel::scriptKey, word);
    auto again = make();
    EXPECT_EQ(again->script(), QStringLiteral("a") + acute.repeated(30));
}

TEST_F(TeleprompterModelTest, WhiteSpaceOnlyIsNoScript)
{
    auto model = make();
    model->setScript(QStringLiteral("  \n\t "));
    // Without a word to read there is no end to reach either, so a blank script must not count as
    // finished.
    EXPECT_FALSE(model->hasScript());
    EXPECT_FALSE(model->hasReachedEnd());
    EXPECT_FALSE(model->canStart());
}

TEST_F(TeleprompterModelTest, UnchangedScriptKeepsThePlace)
{
    auto model = make();
    model->setMode(ScriptReadingMode::timed);
    model->setScript(QStringLiteral("Hello there. Read on."));
    // Timed reading can only start once there is a distance to scroll, so the maximum is set
    // before start().
    model->setMaximumOffset(100);
    model->start();
    clock += 1;
    model->pause();
    EXPECT_DOUBLE_EQ(model->timeline().offset, 28);
    // Setting an equal text must not count as a new script, or the reader would lose the place.
    // Only the different text below returns the offset to 0.
    model->setScript(QStringLiteral("Hello there. Read on."));
    EXPECT_DOUBLE_EQ(model->timeline().offset, 28);
    model->setScript(QStringLiteral("Another script."));
    EXPECT_DOUBLE_EQ(model->timeline().offset, 0);
}

TEST_F(TeleprompterModelTest, SettersClampStoreAndResetOnlyWhereTheyShould)
{
    auto model = make();
    model->setMode(ScriptReadingMode::timed);
    model->setScript(QStringLiteral("Some words to read."));
    model->setMaximumOffset(100);
    // One second at the default speed of 28 puts the offset at 28. The checks below use that place
    // to tell setters that keep it from those that reset it.
    model->start();
    clock += 1;
    model->pause();
    ASSERT_DOUBLE_EQ(model->timeline().offset, 28);

    model->setVisibleLines(9);
    EXPECT_EQ(model->visibleLines(), 6);
    // The clamped value is what gets stored, not the 9 that was passed in.
    EXPECT_EQ(defaults.integerValue(TeleprompterModel::visibleLinesKey), 6);
    model->setVisibleLines(1);
    EXPECT_EQ(model->visibleLines(), 2);
    model->setHighlight(ScriptHighlight::white);
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::highlightKey), QStringLiteral("White"));
    model->setSpeed(250);
    EXPECT_DOUBLE_EQ(model->timeline().speed, 100);
    EXPECT_EQ(defaults.doubleValue(TeleprompterModel::speedKey), 100.0);
    EXPECT_DOUBLE_EQ(model->timeline().offset, 28); // the place is kept

    model->setFontSize(22); // the current size: no reset
    EXPECT_DOUBLE_EQ(model->timeline().offset, 28);
    // A size that really changes sends the reader back to the start. The 40 is held at 36 both in
    // the model and in the store.
    model->setFontSize(40);
    EXPECT_DOUBLE_EQ(model->fontSize(), 36);
    EXPECT_EQ(defaults.doubleValue(TeleprompterModel::fontKey), 36.0);
    EXPECT_DOUBLE_EQ(model->timeline().offset, 0);

    model->setMode(ScriptReadingMode::timed); // unchanged
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::modeKey), QStringLiteral("Timed"));
    model->setMode(ScriptReadingMode::voice);
    EXPECT_EQ(defaults.stringValue(TeleprompterModel::modeKey), QStringLiteral("Follow voice"));
}

TEST_F(TeleprompterModelTest, RequestedReadingHeight)
{
    auto model = make();
    model->setFontSize(36);
    model->setVisibleLines(6);
    // Both settings are at the top of their ranges here, font 36 and six lines. The defaults of 22
    // and three lines ask for 220.
    EXPECT_DOUBLE_EQ(model->requestedReadingHeight(), 394);
}

TEST_F(TeleprompterModelTest, TimedReadingTicksUntilTheEnd)
{
    auto model = make();
    model->setMode(ScriptReadingMode::timed);
    model->setScript(QStringLiteral("A script that scrolls."));
    // No laid-out text yet: nothing to scroll.
    EXPECT_FALSE(model->canStart());
    EXPECT_DOUBLE_EQ(model->progress(), 0);
    EXPECT_FALSE(model->hasReachedEnd());

    model->setMaximumOffset(56);
    ASSERT_TRUE(model->canStart());
    // Starting in timed mode also emits voiceStateChanged, exactly once, although no speech is
    // involved. Anything that shows the running state can listen to that one signal.
    QSignalSpy running(model.get(), &TeleprompterModel::voiceStateChanged);
    model->start();
    EXPECT_TRUE(model->isRunning());
    EXPECT_TRUE(model->tickerActive());
    EXPECT_EQ(running.count(), 1);
    clock += 1;
    QSignalSpy timeline(model.get(), &TeleprompterModel::timelineChanged);
    // The clock was moved before the event loop runs, so the first tick already sees one second
    // gone: 28 of 56, a progress of one half.
    ASSERT_TRUE(timeline.wait(1000));
    EXPECT_DOUBLE_EQ(model->timeline().offset, 28);
    EXPECT_DOUBLE_EQ(model->progress(), 0.5);
    clock += 5;
    // Five more seconds would add 140, but the offset is held at 56. The tick that reaches the end
    // also has to switch the ticker off, which is what this wait looks for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->tickerActive(); }, 1000));
    EXPECT_DOUBLE_EQ(model->timeline().offset, 56);
    EXPECT_TRUE(model->hasReachedEnd());
    EXPECT_FALSE(model->isRunning());
    EXPECT_FALSE(model->canStart());
    // Starting at the end does nothing; reset goes back to the start.
    model->start();
    EXPECT_FALSE(model->isRunning());
    model->reset();
    EXPECT_DOUBLE_EQ(model->timeline().offset, 0);
    // Only the place is reset. The maximum comes from the laid-out text and stays, so reading
    // could start again at once.
    EXPECT_DOUBLE_EQ(model->timeline().maximumOffset, 56);
}

TEST_F(TeleprompterModelTest, PauseStopsTheTickerAndKeepsThePlace)
{
    auto model = make();
    model->setMode(ScriptReadingMode::timed);
    model->setScript(QStringLiteral("A script."));
    model->setMaximumOffset(1000);
    model->start();
    clock += 2;
    // Clearing the record here leaves only what pause() itself asks of the voice source.
    voice.ends.clear();
    model->pause();
    EXPECT_FALSE(model->tickerActive());
    // The event loop has not run since the start, so no tick has moved the text. Pausing takes the
    // last sample itself: two seconds at 28 make 56.
    EXPECT_DOUBLE_EQ(model->timeline().offset, 56);
    EXPECT_FALSE(model->timeline().isRunning);
    // The voice session ends too, keeping its model loaded.
    EXPECT_EQ(voice.ends, std::vector<bool>({false}));
}

TEST_F(TeleprompterModelTest, VoiceReadingFollowsItsSessionsEvents)
{
    auto model = make();
    model->setScript(QStringLiteral("One two three. Four five six. Seven eight."));
    ASSERT_EQ(model->document().words.size(), 8u);
    // The scripted source reports loading from inside its own start, so the model must accept an
    // event before that call has returned.
    model->start();
    ASSERT_EQ(voice.starts.size(), 1u);
    EXPECT_EQ(voice.starts[0].context, model->script());
    EXPECT_EQ(model->voiceState(), ScriptVoiceState::loading());
    EXPECT_TRUE(model->isRunning());

    voice.send(ScriptVoiceEvent::state(ScriptVoiceState::listening()));
    voice.send(ScriptVoiceEvent::level(0.5f));
    EXPECT_FLOAT_EQ(model->microphoneLevel(), 0.5f);
    voice.send(ScriptVoiceEvent::progress(5));
    EXPECT_EQ(model->spokenWords(), 5);
    voice.send(ScriptVoiceEvent::progress(2)); // never back
    EXPECT_EQ(model->spokenWords(), 5);
    // Sentences end after words 3, 6 and 8. Five spoken words lie past the first end, so the
    // index, which counts from 0, is 1.
    EXPECT_EQ(model->sentenceIndex(), 1);

    // Pausing drops the old session's events, even a failure, and the level.
    model->pause();
    EXPECT_FLOAT_EQ(model->microphoneLevel(), 0);
    // The fake still holds the callback of the ended session and calls it. The model has to
    // recognise it as old, or a late failure would replace the idle state.
    voice.send(ScriptVoiceEvent::state(ScriptVoiceState::failed(QStringLiteral("Gone"))));
    EXPECT_EQ(model->voiceState(), ScriptVoiceState::idle());

    // Back to the start of the script, then on to the second sentence.
    model->moveSentence(-1);
    EXPECT_EQ(model->spokenWords(), 0);
    model->moveSentence(1);
    EXPECT_EQ(model->spokenWords(), 3);
    // Resuming after word 3 hands the rest after the third word as context.
    model->start();
    ASSERT_EQ(voice.starts.size(), 2u);
    // The context starts directly after the last letter of the third word, so it keeps that
    // sentence's full stop.
    EXPECT_EQ(voice.starts[1].context, QStringLiteral(". Four five six. Seven eight."));
    // Progress counts from where this session began, not from the start of the script: 3 words
    // already read plus 5 make 8, the whole script.
    voice.send(ScriptVoiceEvent::progress(5));
    EXPECT_EQ(model->spokenWords(), 8);
    EXPECT_TRUE(model->hasReachedEnd());
    EXPECT_FALSE(model->isRunning()); // the last word pauses
}

TEST_F(TeleprompterModelTest, FollowingTheVoiceReadsTheScriptToItsLastWordAndFinishes)
{
    // Fifty-one words in three sentences, read in lines of ten words as the
    // recogniser hears them; the last line has the last word between a
    // filler and the speaker's thanks.
    QStringList words;
    // The letter and the number together make each word unique: index 0 gives "worda0", 26 gives
    // "worda1" and 50 gives "wordy1". No heard word can therefore match a second place in the
    // script.
    for (int i = 0; i < 51; ++i)
        words.append(QStringLiteral("word%1").arg(QChar(u'a' + i % 26)) + QString::number(i / 26));
    const QString script = words.mid(0, 17).join(u' ') + QStringLiteral(". ") + words.mid(17, 17).join(u' ')
        + QStringLiteral(". ") + words.mid(34).join(u' ') + u'.';
    auto model = make();
    model->setScript(script);
    ASSERT_EQ(model->document().words.size(), 51u);
    model->start();
    voice.send(ScriptVoiceEvent::state(ScriptVoiceState::listening()));
    for (int line = 0; line < 50; line += 10) {
        // A boundary begins a new stretch of speech. The transcripts after it grow word by word
        // from nothing, so the model has to add each stretch to the place already reached.
        voice.send(ScriptVoiceEvent::boundary());
        QStringList heard;
        for (int i = line; i < line + 10; ++i) {
            heard.append(words[i]);
            voice.send(ScriptVoiceEvent::transcript(heard.join(u' ')));
        }
    }
    // Five lines of ten leave one word unread, so reading must still be running here.
    ASSERT_EQ(model->spokenWords(), 50);
    EXPECT_TRUE(model->isRunning());
    voice.send(ScriptVoiceEvent::boundary());
    voice.send(ScriptVoiceEvent::transcript(QStringLiteral("um")));
    voice.send(ScriptVoiceEvent::transcript(QStringLiteral("um ") + words[50]));
    voice.send(ScriptVoiceEvent::transcript(QStringLiteral("um ") + words[50] + QStringLiteral(" thank you")));
    // Neither the filler before the last word nor the extra words after it may count: the total
    // stops at the script's 51 words.
    EXPECT_EQ(model->spokenWords(), 51);
    EXPECT_DOUBLE_EQ(model->progress(), 1.0);
    EXPECT_TRUE(model->hasReachedEnd());
    EXPECT_FALSE(model->isRunning()) << "the last word pauses";
}

TEST_F(TeleprompterModelTest, SentenceNavigationStaysWithinTheScript)
{
    auto model = make();
    model->setScript(QStringLiteral("One two three four. Five six seven eight nine."));
    // Each entry is the number of words up to the end of that sentence, counted from the start of
    // the script: 4, then 4 plus 5.
    ASSERT_EQ(model->document().sentenceEnds, (std::vector<int>{4, 9}));
    model->moveSentence(-1);
    EXPECT_EQ(model->spokenWords(), 0);
    model->moveSentence(1);
    EXPECT_EQ(model->spokenWords(), 4);
    EXPECT_EQ(model->sentenceIndex(), 1);
    // The place is already in the last sentence, so moving on changes nothing and does not jump to
    // the end of the script.
    model->moveSentence(1);
    EXPECT_EQ(model->spokenWords(), 4);
}

TEST_F(TeleprompterModelTest, AFailedSettingsWriteIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The settings file's folder is a plain file: nothing can be written.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    {
        // The inner block closes the file before the settings use its path.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SettingsUserDefaults stored(blocker + QStringLiteral("/defaults.ini"));
    TeleprompterModel model(stored, [] { return 0.0; });
    QSignalSpy failed(&model, &TeleprompterModel::saveFailedChanged);
    model.setScript(QStringLiteral("A script that cannot be saved."));
    EXPECT_FALSE(model.saveFailed()); // checked once the burst of edits is over
    // The outcome is known only after a delay, so the event loop has to run. The spy was set up
    // before the edit in order not to miss the signal.
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_TRUE(model.saveFailed());

    // Once the folder can be made, the next save succeeds and says so.
    ASSERT_TRUE(QFile::remove(blocker));
    // The signal reports a change in either direction, so the same spy also catches the return to
    // false.
    model.setScript(QStringLiteral("Saved now."));
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_FALSE(model.saveFailed());
}
