// The Captions tab over an editing model: the generate and cancel buttons
// follow the generation and the sound, export needs captions, cards follow
// the captions in the model's order, a card's selection is the only one and
// seeks without playing, texts stay within 2,048 bytes, times are typed in
// the user's locale and kept within the caption's rules, and removals drop
// only their caption.

#include "InspectorTabBench.h"

#include "platform/memory/MemorySpeechRecognizer.h"
#include "recorder/editing/inspectors/RecorderCaptionInspector.h"
#include "recorder/editing/inspectors/RecorderLayerTextField.h"
#include "recorder/editing/inspectors/RecorderNumberField.h"
#include "recorder/render/RecorderCaptionService.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// Like any service handed over through services(), the caption service has to outlive the model's
// use of it. It is a member of this class and goes before the base's model, so the destructor
// releases the model first.
class CaptionInspectorTest : public InspectorTabBench<RecorderCaptionInspector> {
protected:
    CaptionInspectorTest() { services().captions = &m_captions; }
    ~CaptionInspectorTest() override { releaseModel(); }

    // Copies the whole options, exchanges the captions and writes everything back, so the other
    // options keep their values. Returns once the model is idle, and a later edit then starts from
    // a settled state.
    void setCaptions(std::vector<RecorderCaption> captions)
    {
        RecorderRenderOptions options = model().renderOptions();
        options.captions = std::move(captions);
        model().setRenderOptions(options);
        ASSERT_TRUE(waitUntilIdle());
    }
    // Refers into the model's own options: use it at once, before the captions are next written.
    // at() throws for a caption that is not there, where operator[] would read past the end.
    const RecorderCaption& stored(std::size_t index) { return model().renderOptions().captions.at(index); }

    // The service below takes a reference to this recogniser, so it has to be declared first.
    MemorySpeechRecognizer m_recognizer;
    RecorderCaptionService m_captions{reader(), m_recognizer, QStringLiteral("Captions come from the speech."),
                                      folder()};
};

// Makes a new id on each call, even for equal times and text. Tests that look for a caption later
// keep the returned object.
RecorderCaption caption(double start, double end, const QString& text)
{
    return RecorderCaption{QUuid::createUuid(), start, end, text};
}

} // namespace

TEST_F(CaptionInspectorTest, GenerateFollowsTheRunAndTheSoundAndCancelShowsOnlyDuringARun)
{
    openTake(6, true);
    show();
    // No sound: nothing to recognise; the other buttons stay.
    EXPECT_EQ(tab().generateButton()->text(), QStringLiteral("Generate locally"));
    EXPECT_FALSE(tab().generateButton()->isEnabled());
    EXPECT_TRUE(tab().importButton()->isEnabled());
    EXPECT_TRUE(tab().addButton()->isEnabled());
    EXPECT_FALSE(shown(tab().cancelButton()));

    // A take with sound, opened in the same editor.
    ASSERT_TRUE(loadTake(addTake(QStringLiteral("spoken.mp4"), Take().lasting(6))));
    ASSERT_TRUE(model().hasAudio());
    EXPECT_TRUE(tab().generateButton()->isEnabled());
    MemorySpeechRecognizer::Script script;
    // Results held back keep the generation running, so the button's running state and Cancel can
    // be checked without a race.
    script.holdsResults = true;
    m_recognizer.setScript(script);

    click(tab().generateButton());
    EXPECT_TRUE(model().generatingCaptions());
    EXPECT_EQ(tab().generateButton()->text(), QStringLiteral("Generating\u2026"));
    EXPECT_FALSE(tab().generateButton()->isEnabled());
    ASSERT_TRUE(shown(tab().cancelButton()));
    EXPECT_EQ(tab().cancelButton()->text(), QStringLiteral("Cancel"));
    // To the right of the generate button.
    EXPECT_GT(tab().cancelButton()->x(), tab().generateButton()->x());

    click(tab().cancelButton());
    // The model leaves the run at once, but the recogniser's task may end later. The last line
    // waits up to ten seconds for that, so no task runs into the teardown.
    EXPECT_FALSE(model().generatingCaptions());
    EXPECT_EQ(tab().generateButton()->text(), QStringLiteral("Generate locally"));
    EXPECT_TRUE(tab().generateButton()->isEnabled());
    EXPECT_FALSE(shown(tab().cancelButton()));
    ASSERT_TRUE(waitFor([&] { return m_recognizer.runningTasks() == 0; }, 10000));
}

TEST_F(CaptionInspectorTest, ExportNeedsCaptionsAndTheLabelsEndInOneEllipsis)
{
    openTake();
    show();
    EXPECT_EQ(tab().importButton()->text(), QStringLiteral("Import SRT\u2026"));
    EXPECT_EQ(tab().exportButton()->text(), QStringLiteral("Export SRT\u2026"));
    EXPECT_FALSE(tab().exportButton()->isEnabled());
    EXPECT_TRUE(tab().cards().empty());

    click(tab().addButton());
    ASSERT_EQ(model().renderOptions().captions.size(), 1u);
    EXPECT_TRUE(tab().exportButton()->isEnabled());
    ASSERT_EQ(tab().cards().size(), 1u);
    // The card carries the id of the model's new caption, which links the two.
    EXPECT_EQ(tab().cards()[0].id, stored(0).id);

    // The panels answer cancelled; the buttons asked the model for them.
    click(tab().exportButton());
    // The first panel's answer is waited for before the next click, because click() insists on an
    // enabled button.
    ASSERT_TRUE(waitUntilIdle());
    click(tab().importButton());
    ASSERT_TRUE(waitUntilIdle());
    // Two requests in the order of the clicks: export asks for a save panel, import for an open
    // panel.
    ASSERT_EQ(panels().requests().size(), 2u);
    EXPECT_EQ(panels().requests()[0].kind, ScriptedVideoEditPanels::Kind::save);
    EXPECT_EQ(panels().requests()[1].kind, ScriptedVideoEditPanels::Kind::open);
}

TEST_F(CaptionInspectorTest, TheLocaleIsWrittenOnEveryKeystroke)
{
    openTake();
    show();
    EXPECT_EQ(tab().localeField()->text(), QStringLiteral("en-US"));
    EXPECT_EQ(tab().localeField()->placeholderText(), QStringLiteral("Recognition locale"));
    // The selection makes the first key replace "en-US". The second type() call selects nothing,
    // so "-DE" is added after "de".
    tab().localeField()->selectAll();
    type(tab().localeField(), QStringLiteral("de"));
    // No Return and no leaving of the field comes before this check, so the keys themselves must
    // have written the model.
    EXPECT_EQ(model().captionLocale(), QStringLiteral("de"));
    type(tab().localeField(), QStringLiteral("-DE"));
    EXPECT_EQ(model().captionLocale(), QStringLiteral("de-DE"));
}

TEST_F(CaptionInspectorTest, CardsFollowTheCaptionsAndSelectingOneSeeksWithoutPlaying)
{
    openTake();
    const RecorderCaption first = caption(0.5, 1.5, QStringLiteral("One"));
    const RecorderCaption second = caption(2.25, 3, QStringLiteral("Two"));
    setCaptions({first, second});
    show();
    ASSERT_EQ(tab().cards().size(), 2u);
    EXPECT_EQ(tab().cards()[0].select->text(), QStringLiteral("00:00.50"));
    EXPECT_EQ(tab().cards()[1].select->text(), QStringLiteral("00:02.25"));
    EXPECT_EQ(tab().cards()[1].text->toPlainText(), QStringLiteral("Two"));
    EXPECT_EQ(tab().cards()[1].text->placeholderText(), QStringLiteral("Caption text"));

    // Random ids stand in the other three selections, so that the checks below can see them being
    // cleared. With empty selections they would pass even if the click cleared nothing.
    model().setSelectedAnnotationID(QUuid::createUuid());
    model().setSelectedZoomID(QUuid::createUuid());
    model().setSelectedAudioID(QUuid::createUuid());
    click(tab().cards()[1].select);
    ASSERT_TRUE(waitFor([&] { return std::abs(model().playhead() - 2.25) < 1e-6; }));
    EXPECT_EQ(model().selectedCaptionID(), second.id);
    EXPECT_EQ(model().selectedAnnotationID(), std::nullopt);
    EXPECT_EQ(model().selectedZoomID(), std::nullopt);
    EXPECT_EQ(model().selectedAudioID(), std::nullopt);
    // Leaves time for playback to begin, if selecting a card were to start it.
    spin(50);
    EXPECT_FALSE(model().isPlaying());

    // Removing the selected caption keeps the selection and the other caption.
    click(tab().cards()[1].remove);
    EXPECT_EQ(model().renderOptions().captions, std::vector<RecorderCaption>{first});
    EXPECT_EQ(model().selectedCaptionID(), second.id);
    EXPECT_EQ(tab().cards().size(), 1u);
}

TEST_F(CaptionInspectorTest, TypedTextChangesOnlyThatCaptionWithinTheByteLimitAsOneStep)
{
    openTake();
    const RecorderCaption first = caption(0.5, 1.5, QStringLiteral("One"));
    // 2,046 ASCII characters are 2,046 bytes in UTF-8. "yz" then fills the limit of 2,048 exactly,
    // and "!" is the first character over it.
    const QString ascii2046(2046, QLatin1Char('x'));
    const RecorderCaption second = caption(2, 3, ascii2046);
    setCaptions({first, second});
    show();

    RecorderLayerTextField* field = tab().cards()[1].text;
    // Puts the cursor behind the existing text, so the typed characters are appended to it.
    field->moveCursor(QTextCursor::End);
    type(field, QStringLiteral("yz"));
    EXPECT_EQ(stored(1).text, ascii2046 + QStringLiteral("yz"));
    type(field, QStringLiteral("!"));
    EXPECT_EQ(stored(1).text, ascii2046 + QStringLiteral("yz")) << "a 2,049th byte is dropped";
    EXPECT_EQ(field->toPlainText(), ascii2046 + QStringLiteral("yz"));
    EXPECT_EQ(stored(0), first);
    // Leaving the field closes the typing's step. The single undo below must then take back both
    // letters and stop before the captions set at the start.
    leave(field);
    ASSERT_TRUE(waitUntilIdle());

    undo();
    EXPECT_EQ(model().renderOptions().captions, (std::vector<RecorderCaption>{first, second}));
}

// Calls the static rule directly with a duration of 6 s. It returns the whole list with one time
// changed, or nothing when the change is refused.
TEST(CaptionInspectorRetiming, EachTimeIsCheckedOnItsOwn)
{
    const RecorderCaption shown = caption(2, 3, QStringLiteral("Shown"));
    const RecorderCaption other = caption(4, 5, QStringLiteral("Other"));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QUuid id;
        bool isStart;
        double value;
        // The expected start and end of the caption "Shown"; empty when the change must be
        // refused.
        std::optional<std::pair<double, double>> result;
    };
    // Start must lie strictly before end, while 0 and the duration themselves are allowed. The end
    // moved to 6 overlaps the other caption's 4 to 5 s and is accepted, so captions are not
    // checked against one another.
    const std::vector<Case> cases{
        {"a start before the end", shown.id, true, 2.5, std::pair(2.5, 3.0)},
        {"a start of 0", shown.id, true, 0, std::pair(0.0, 3.0)},
        {"a start equal to the end", shown.id, true, 3, std::nullopt},
        {"a start past the end", shown.id, true, 5, std::nullopt},
        {"a negative start", shown.id, true, -0.5, std::nullopt},
        {"an end equal to the duration", shown.id, false, 6, std::pair(2.0, 6.0)},
        {"an end past the duration", shown.id, false, 6.01, std::nullopt},
        {"an end equal to the start", shown.id, false, 2, std::nullopt},
        {"an end before the start", shown.id, false, 1, std::nullopt},
        {"an infinite end", shown.id, false, inf, std::nullopt},
        {"a start that is no number", shown.id, true, nan, std::nullopt},
        {"an unknown caption", QUuid::createUuid(), true, 2.5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RecorderCaptionInspector::retimed({shown, other}, c.id, c.isStart, c.value, 6);
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (!result)
            continue;
        ASSERT_EQ(result->size(), 2u);
        EXPECT_EQ((*result)[0].start, c.result->first);
        EXPECT_EQ((*result)[0].end, c.result->second);
        EXPECT_EQ((*result)[0].text, shown.text);
        // The neighbour comes back unchanged and in its place.
        EXPECT_EQ((*result)[1], other);
    }
}

TEST_F(CaptionInspectorTest, TimesAreShownAndTypedWithTheGermanDecimalComma)
{
    // Set before the tab is built, so the fields show the comma from their first text on.
    const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    openTake(8);
    setCaptions({caption(2.5, 3, QStringLiteral("Zwei"))});
    show();
    // The same two field objects serve all steps below. A change of a caption's times must
    // therefore update its card in place and not replace it.
    RecorderNumberField* start = tab().cards()[0].start;
    RecorderNumberField* end = tab().cards()[0].end;
    EXPECT_EQ(start->text(), QStringLiteral("2,5"));
    EXPECT_EQ(end->text(), QStringLiteral("3"));

    struct Step {
        const char* name;
        RecorderNumberField* field;
        QString typed;
        double start;
        double end;
        QString shownStart;
        QString shownEnd;
    };
    // The steps build on one another. A start of 5 is refused while the end is 3, and the same 5
    // is accepted once the end has moved to 6. From "sechs" on, refused input leaves 1.25 and 6
    // standing, until 8 is taken as the take's exact length.
    const std::vector<Step> steps{
        {"a start past the end is refused", start, QStringLiteral("5"), 2.5, 3, QStringLiteral("2,5"),
         QStringLiteral("3")},
        {"the end first", end, QStringLiteral("6"), 2.5, 6, QStringLiteral("2,5"), QStringLiteral("6")},
        {"then the start", start, QStringLiteral("5"), 5, 6, QStringLiteral("5"), QStringLiteral("6")},
        {"a comma decimal", start, QStringLiteral("1,25"), 1.25, 6, QStringLiteral("1,25"), QStringLiteral("6")},
        {"text that is no number", end, QStringLiteral("sechs"), 1.25, 6, QStringLiteral("1,25"),
         QStringLiteral("6")},
        {"past the duration", end, QStringLiteral("8,5"), 1.25, 6, QStringLiteral("1,25"), QStringLiteral("6")},
        {"a negative start", start, QStringLiteral("-1"), 1.25, 6, QStringLiteral("1,25"), QStringLiteral("6")},
        {"the end at the duration", end, QStringLiteral("8"), 1.25, 8, QStringLiteral("1,25"), QStringLiteral("8")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        enter(s.field, s.typed);
        EXPECT_EQ(stored(0).start, s.start);
        EXPECT_EQ(stored(0).end, s.end);
        // A refused entry must also vanish from the field, which goes back to the stored value.
        EXPECT_EQ(start->text(), s.shownStart);
        EXPECT_EQ(end->text(), s.shownEnd);
    }

    // Leaving the field commits as Return does.
    start->setFocus(Qt::OtherFocusReason);
    start->selectAll();
    type(start, QStringLiteral("0,5"));
    // Unlike the caption text and the locale, a time is written on commit. Written key by key,
    // "0,5" would pass through a start of 0 first.
    EXPECT_EQ(stored(0).start, 1.25) << "nothing is written while typing";
    leave(start);
    EXPECT_EQ(stored(0).start, 0.5);
    EXPECT_EQ(stored(0).text, QStringLiteral("Zwei"));
}
