// The edit's captions: generated over a scripted recogniser, superseded
// and cancelled runs, SRT files read in within the project's limits and
// written out over the trim, and a caption added by hand.

#include "platform/memory/MemorySpeechRecognizer.h"
#include "recorder/editing/export/ExportModelFixture.h"
#include "recorder/render/RecorderCaptionService.h"

namespace pierlane::exporttest {
namespace {

// Puts a caption service over a scripted recogniser behind the model. A test sets a script, calls
// generateCaptions() and either waits for the end or, with results held back, acts during the run
// and then calls deliver(). The list is read back through cues() or the render options.
class CaptionModelTest : public ExportModelTest {
protected:
    void SetUp() override
    {
        ExportModelTest::SetUp();
        services().captions = &m_captions;
    }

    void script(std::vector<SpeechWord> words, bool holds = false)
    {
        // With `holds` the recogniser keeps a request running until deliver() is called, which is
        // how a test gets a moment in the middle of a run. The script has to be set before
        // generateCaptions().
        MemorySpeechRecognizer::Script s;
        s.result = SpeechRecognitionResult{std::move(words), true, {}};
        s.holdsResults = holds;
        m_recognizer.setScript(s);
    }

    void setCaptions(std::vector<RecorderCaption> captions)
    {
        RecorderRenderOptions options = model().renderOptions();
        options.captions = std::move(captions);
        model().setRenderOptions(options);
    }

    // The captions' times and texts, ids left out.
    struct Cue {
        double start;
        double end;
        QString text;
        // Compares times exactly, which suits values that come through unchanged such as 3.5;
        // times that are sums are checked with a tolerance instead.
        friend bool operator==(const Cue&, const Cue&) = default;
    };
    std::vector<Cue> cues()
    {
        std::vector<Cue> out;
        for (const RecorderCaption& c : model().renderOptions().captions)
            out.push_back(Cue{c.start, c.end, c.text});
        return out;
    }

    bool writeText(const QString& name, const QByteArray& text)
    {
        // The result is false on a failed open and on a short write alike. The file is closed when
        // `f` goes at the return, so the whole text is there before importFile() has it read.
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    // Imports the file `name` through the open panel and waits for the answer.
    void importFile(const QString& name)
    {
        // The answer is queued before the request, as importCaptions() asks the panel at once. The
        // count then shows that it asked exactly once.
        panels().answerNextOpen(QUrl::fromLocalFile(path(name)));
        const size_t before = openRequests().size();
        model().importCaptions();
        ASSERT_EQ(openRequests().size(), before + 1);
        ASSERT_TRUE(waitUntilIdle());
        spin(20);
    }

    // Declared before m_captions because the service is built from it: members are built in the
    // order of declaration and destroyed in reverse, so the recogniser outlives the service.
    MemorySpeechRecognizer m_recognizer;
    RecorderCaptionService m_captions{reader(), m_recognizer, QStringLiteral("Captions come from the speech."),
                                      folder()};
};

// Each word has its text, its start and its length in seconds: "world." starts at 0.6 and lasts
// 0.3, so the first caption runs from 0.2 to 0.9, and the second from 2.0 to 2.4 + 0.3 = 2.7.
const std::vector<SpeechWord> twoSentences{{QStringLiteral("Hello"), 0.2, 0.3}, {QStringLiteral("world."), 0.6, 0.3},
                                           {QStringLiteral("Second"), 2.0, 0.3}, {QStringLiteral("line"), 2.4, 0.3}};

TEST_F(CaptionModelTest, GeneratedCaptionsReplaceTheListAndTheFirstIsSelected)
{
    loadTake();
    script(twoSentences);
    model().generateCaptions();
    EXPECT_TRUE(model().generatingCaptions());
    ASSERT_TRUE(waitFor([&] { return !model().generatingCaptions(); }, 10000));
    EXPECT_FALSE(model().error().has_value());
    const std::vector<Cue> expected{{0.2, 0.9, QStringLiteral("Hello world.")}, {2.0, 2.7, QStringLiteral("Second line")}};
    ASSERT_EQ(cues().size(), expected.size());
    // The ends are sums of doubles, and 0.6 + 0.3 is not exactly 0.9, hence the tolerance.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(cues()[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR(cues()[i].end, expected[i].end, 1e-9);
        EXPECT_EQ(cues()[i].text, expected[i].text);
    }
    EXPECT_EQ(model().selectedCaptionID(), model().renderOptions().captions.front().id);
    ASSERT_EQ(m_recognizer.requests().size(), 1u);
    EXPECT_EQ(m_recognizer.requests().front().localeIdentifier, QStringLiteral("en-US"));
}

TEST_F(CaptionModelTest, ASecondRequestWhileOneRunsDoesNothing)
{
    loadTake();
    script(twoSentences, true);
    model().generateCaptions();
    // The second request must meet a run that has reached the recogniser, so the test waits for
    // the task to be there.
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 1; }, 10000));
    model().generateCaptions();
    spin(100);
    EXPECT_EQ(m_recognizer.requests().size(), 1u);
    // deliver() returns how many tasks took the result; one shows that the first run was left
    // untouched by the second request.
    EXPECT_EQ(m_recognizer.deliver(SpeechRecognitionResult{twoSentences, true, {}}), 1);
    ASSERT_TRUE(waitFor([&] { return !model().generatingCaptions(); }, 10000));
    EXPECT_EQ(cues().size(), 2u);
}

TEST_F(CaptionModelTest, ACancelledRunIsDroppedAndOnlyTheNextOneApplies)
{
    loadTake();
    script(twoSentences, true);
    model().generateCaptions();
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 1; }, 10000));
    model().cancelCaptions();
    // The model's flag drops within the call, while the recogniser's task may take longer to end
    // and is waited for.
    EXPECT_FALSE(model().generatingCaptions());
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 0; }, 10000));
    EXPECT_EQ(m_recognizer.cancelledTasks(), 1);

    script({{QStringLiteral("Only"), 1.0, 0.4}, {QStringLiteral("this."), 1.5, 0.4}});
    model().generateCaptions();
    ASSERT_TRUE(waitFor([&] { return !model().generatingCaptions(); }, 10000));
    // The first run's words have nobody left to go to.
    EXPECT_EQ(m_recognizer.deliver(SpeechRecognitionResult{twoSentences, true, {}}), 0);
    spin(50);
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues().front().text, QStringLiteral("Only this."));
    EXPECT_FALSE(model().error().has_value());
}

TEST_F(CaptionModelTest, CaptionsEditedDuringARunAreKeptAndTheUserIsTold)
{
    loadTake();
    script(twoSentences, true);
    model().generateCaptions();
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 1; }, 10000));
    const RecorderCaption mine{QUuid::createUuid(), 1.0, 2.0, QStringLiteral("Mine")};
    // The edit lands between the start of the run and its result. The words are still delivered to
    // the run, but the model finds the list changed and leaves it as the user made it.
    setCaptions({mine});
    ASSERT_EQ(m_recognizer.deliver(SpeechRecognitionResult{twoSentences, true, {}}), 1);
    ASSERT_TRUE(waitFor([&] { return !model().generatingCaptions(); }, 10000));
    EXPECT_EQ(model().renderOptions().captions, std::vector<RecorderCaption>{mine});
    EXPECT_EQ(model().projectMessage(),
              QStringLiteral("Captions changed while generating. Your edits were kept; generate again to replace them."));
}

TEST_F(CaptionModelTest, ARecognitionFailureShowsItsSentenceAndKeepsTheCaptions)
{
    loadTake();
    const RecorderCaption mine{QUuid::createUuid(), 1.0, 2.0, QStringLiteral("Mine")};
    setCaptions({mine});
    model().setCaptionLocale(QStringLiteral("fr-FR"));
    model().generateCaptions();
    ASSERT_TRUE(waitFor([&] { return !model().generatingCaptions(); }, 10000));
    EXPECT_EQ(model().error(), QStringLiteral("On-device speech is unavailable for this language on this computer. Try "
                                               "another language, add captions, or import SRT."));
    EXPECT_EQ(model().renderOptions().captions, std::vector<RecorderCaption>{mine});
}

TEST_F(CaptionModelTest, WithoutACaptionServiceGenerationSaysItIsUnavailable)
{
    // Cleared before loadTake(), which is the first to ask for the model. The refusal then comes
    // within generateCaptions(), with no run to wait for.
    services().captions = nullptr;
    loadTake();
    model().generateCaptions();
    EXPECT_FALSE(model().generatingCaptions());
    EXPECT_EQ(model().error(), QStringLiteral("On-device speech is unavailable for this language on this computer. Try "
                                              "another language, add captions, or import SRT."));
}

TEST_F(CaptionModelTest, NothingIsGeneratedBeforeATakeIsOpen)
{
    model().generateCaptions();
    EXPECT_FALSE(model().generatingCaptions());
    EXPECT_TRUE(m_recognizer.requests().empty());
}

// SRT text of `count` cues of 40 ms, 50 ms apart, each with `text`.
QByteArray srt(int count, const QString& text = QStringLiteral("Line"))
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // Writes milliseconds as HH:MM:SS,mmm, each part padded with zeros: 49950 becomes
        // 00:00:49,950.
        const auto stamp = [](int ms) {
            return QStringLiteral("%1:%2:%3,%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        };
        // A cue ends with one line break, so one more between cues makes the blank line that
        // separates them.
        if (i > 0)
            out += "\n";
        // The first arg() fills %1, and the call with three strings fills %2 to %4 in one pass, so
        // a percent sign in `text` would not be taken for a place marker.
        out += QStringLiteral("%1\n%2 --> %3\n%4\n").arg(i + 1).arg(stamp(i * 50), stamp(i * 50 + 40), text).toUtf8();
    }
    return out;
}

struct ImportCase {
    const char* name;
    int count;
    int euroSigns; // 0: the text "Line"; else that many "€" (3 UTF-8 bytes each)
    // Empty: the captions are taken.
    const char* error;
};

// CaptionModelTest already is a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CaptionImportLimits : public CaptionModelTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(CaptionImportLimits, AFileBeyondWhatTheProjectHoldsChangesNothingAndSaysWhy)
{
    const ImportCase& c = GetParam();
    // Sixty seconds hold all the cues: the 1001st runs from 50.00 to 50.04. A shorter take could
    // cut some off and blur what the count limit does.
    loadTake(QStringLiteral("demo.mov"), 60);
    const RecorderCaption mine{QUuid::createUuid(), 1.0, 2.0, QStringLiteral("Mine")};
    setCaptions({mine});
    model().setSelectedCaptionID(mine.id);
    // The limit counts UTF-8 bytes and not characters: 682 euro signs are 2046 bytes and pass, 683
    // are 2049 and exceed 2048.
    const QString text = c.euroSigns > 0 ? QString(c.euroSigns, QChar(0x20AC)) : QStringLiteral("Line");
    ASSERT_TRUE(writeText(QStringLiteral("in.srt"), srt(c.count, text)));
    importFile(QStringLiteral("in.srt"));
    if (*c.error) {
        EXPECT_EQ(model().error(), QString::fromUtf8(c.error));
        // A refusal is of the whole file. With 1001 cues not even the first 1000 are taken, and
        // the selection stays too.
        EXPECT_EQ(model().renderOptions().captions, std::vector<RecorderCaption>{mine});
        EXPECT_EQ(model().selectedCaptionID(), mine.id);
    } else {
        EXPECT_FALSE(model().error().has_value());
        ASSERT_EQ(model().renderOptions().captions.size(), size_t(c.count));
        EXPECT_EQ(model().renderOptions().captions.front().text, text);
        EXPECT_EQ(model().selectedCaptionID(), model().renderOptions().captions.front().id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CaptionImportLimits,
    ::testing::Values(
        ImportCase{"OneThousand", 1000, 0, ""},
        ImportCase{"OneThousandAndOne", 1001, 0,
                   "This SRT file has 1001 captions; a project holds at most 1,000. Your captions were kept."},
        ImportCase{"TextOf2046Bytes", 3, 682, ""},
        ImportCase{"TextOf2049Bytes", 3, 683,
                   "Caption 1 of this SRT file has more text than a project holds (2,048 bytes). Your captions were "
                   "kept."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptionModelTest, ImportKeepsOnlyWhatLiesWithinTheTimelineClippedAtItsEnd)
{
    loadTake(); // 4 seconds
    ASSERT_TRUE(writeText(QStringLiteral("long.srt"), "1\n00:00:01,000 --> 00:00:02,000\nIn\n\n"
                                                      "2\n00:00:03,500 --> 00:00:06,000\nAcross the end\n\n"
                                                      "3\n00:00:05,000 --> 00:00:06,000\nAfter\n"));
    importFile(QStringLiteral("long.srt"));
    // The second cue is cut from 6 to the take's end at 4; the third starts at 5, past the end,
    // and is dropped.
    EXPECT_EQ(cues(), (std::vector<Cue>{{1.0, 2.0, QStringLiteral("In")}, {3.5, 4.0, QStringLiteral("Across the end")}}));
    const VideoEditPanels::FileRequest request = openRequests().back();
    EXPECT_EQ(request.mimeTypes, QStringList{QStringLiteral("application/x-subrip")});
}

TEST_F(CaptionModelTest, AnUnreadableFileShowsTheReadersSentenceAndKeepsTheCaptions)
{
    loadTake();
    const RecorderCaption mine{QUuid::createUuid(), 1.0, 2.0, QStringLiteral("Mine")};
    setCaptions({mine});
    ASSERT_TRUE(writeText(QStringLiteral("bad.srt"), "not subtitles at all"));
    importFile(QStringLiteral("bad.srt"));
    EXPECT_EQ(model().error(),
              QStringLiteral("This is not valid SRT. Use numbered captions and HH:MM:SS,mmm timestamps."));
    EXPECT_EQ(model().renderOptions().captions, std::vector<RecorderCaption>{mine});
}

TEST_F(CaptionModelTest, ImportStopsARunningGeneration)
{
    loadTake();
    script(twoSentences, true);
    model().generateCaptions();
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 1; }, 10000));
    ASSERT_TRUE(writeText(QStringLiteral("in.srt"), "1\n00:00:01,000 --> 00:00:02,000\nImported\n"));
    importFile(QStringLiteral("in.srt"));
    EXPECT_FALSE(model().generatingCaptions());
    // Zero takers: the import ended the run, so its words cannot overwrite the imported list
    // later.
    EXPECT_EQ(m_recognizer.deliver(SpeechRecognitionResult{twoSentences, true, {}}), 0);
    spin(50);
    EXPECT_EQ(cues(), (std::vector<Cue>{{1.0, 2.0, QStringLiteral("Imported")}}));
}

TEST_F(CaptionModelTest, ExportWritesTheCaptionsOfTheTrimCountedFromItsStart)
{
    loadTake(QStringLiteral("demo.mov"), 30);
    setCaptions({{QUuid::createUuid(), 1, 2, QStringLiteral("Before")},
                 {QUuid::createUuid(), 6, 8, QStringLiteral("Inside")},
                 {QUuid::createUuid(), 19, 22, QStringLiteral("Across the end")}});
    // With the trim from 5 to 20, 5 is taken off the times written: 6 to 8 becomes 1 to 3. The
    // caption from 19 to 22 is cut at 20 and becomes 14 to 15. The one from 1 to 2 lies before the
    // trim and is left out, so numbering starts at 1 with "Inside".
    model().setTrimStart(5);
    model().setTrimEnd(20);
    const QString file = path(QStringLiteral("Out.srt"));
    panels().answerNextSave(QUrl::fromLocalFile(file));
    model().exportCaptions();
    ASSERT_EQ(saveRequests().size(), 1u);
    EXPECT_EQ(saveRequests().front().nameFieldValue, QStringLiteral("Captions.srt"));
    EXPECT_EQ(saveRequests().front().mimeTypes, QStringList{QStringLiteral("application/x-subrip")});
    // The message is the sign that the write has ended, so the file is read after it.
    ASSERT_TRUE(waitFor([&] { return model().projectMessage().has_value(); }));
    EXPECT_EQ(model().projectMessage(), QStringLiteral("Captions saved."));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1\n00:00:01,000 --> 00:00:03,000\nInside\n\n"
                                            "2\n00:00:14,000 --> 00:00:15,000\nAcross the end\n\n"));
}

TEST_F(CaptionModelTest, ExportWithNoCaptionsShowsNoPanel)
{
    loadTake();
    model().exportCaptions();
    EXPECT_TRUE(saveRequests().empty());
}

TEST_F(CaptionModelTest, AFailedWriteShowsItsErrorAndNoStatus)
{
    loadTake();
    setCaptions({{QUuid::createUuid(), 1, 2, QStringLiteral("Line")}});
    panels().answerNextSave(QUrl::fromLocalFile(path(QStringLiteral("missing/Out.srt"))));
    model().exportCaptions();
    ASSERT_TRUE(waitFor([&] { return model().error().has_value(); }));
    EXPECT_FALSE(model().projectMessage().has_value());
}

TEST_F(CaptionModelTest, AnAddedCaptionStartsAtThePlayheadAndIsTheOnlySelection)
{
    loadTake(); // 4 seconds
    // Random ids are enough here, since the point is that adding clears both selections.
    model().setSelectedZoomID(QUuid::createUuid());
    model().setSelectedAnnotationID(QUuid::createUuid());
    model().addCaption();
    ASSERT_EQ(model().renderOptions().captions.size(), 1u);
    const RecorderCaption& added = model().renderOptions().captions.front();
    EXPECT_EQ(added.text, QStringLiteral("Your caption"));
    EXPECT_DOUBLE_EQ(added.start, 0);
    // A new caption lasts 3 seconds where the timeline allows: 0 to 3 in the 4-second take, but
    // from a playhead at 3 just up to 4.
    EXPECT_DOUBLE_EQ(added.end, 3);
    EXPECT_EQ(model().selectedCaptionID(), added.id);
    EXPECT_FALSE(model().selectedZoomID().has_value());
    EXPECT_FALSE(model().selectedAnnotationID().has_value());

    // One second before the end: a caption of one second.
    model().seek(3, false);
    // The seek may end later, and addCaption() starts at the playhead, so the wait must come
    // first.
    ASSERT_TRUE(waitFor([&] { return std::abs(model().playhead() - 3) < 1e-6; }));
    model().addCaption();
    ASSERT_EQ(model().renderOptions().captions.size(), 2u);
    EXPECT_DOUBLE_EQ(model().renderOptions().captions.back().start, 3);
    EXPECT_DOUBLE_EQ(model().renderOptions().captions.back().end, 4);
    EXPECT_EQ(model().selectedCaptionID(), model().renderOptions().captions.back().id);
}

TEST_F(CaptionModelTest, AddingStopsAtOneThousandCaptions)
{
    loadTake(QStringLiteral("demo.mov"), 60);
    // 999 captions leave room for one: the first add reaches 1000, the second changes nothing. The
    // last of the 999 ends at 998 * 0.05 + 0.04 = 49.94, inside the 60-second take.
    std::vector<RecorderCaption> many;
    for (int i = 0; i < 999; ++i)
        many.push_back({QUuid::createUuid(), i * 0.05, i * 0.05 + 0.04, QStringLiteral("Line")});
    setCaptions(many);
    model().addCaption();
    EXPECT_EQ(model().renderOptions().captions.size(), 1000u);
    model().addCaption();
    EXPECT_EQ(model().renderOptions().captions.size(), 1000u);
}

} // namespace
} // namespace pierlane::exporttest
