/*
 * Tests the script reader's widgets against a real model, with a clock that the tests move by hand
 * and a voice source that reports just what they send. The first tests check the pure arithmetic
 * of scrolling and line windows; later ones change the model and read back what the surface, the
 * reading view, the editor and the controls show. The last group opens real windows and popovers
 * and measures widths, ink contrast and accessible names. Where motion is involved, a test
 * advances the clock and then lets the event loop run until the model or the view has caught up.
 */
#include "tools/script/TeleprompterModel.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "tools/views/ScriptReaderStyle.h"
#include "tools/views/ScriptReadingControls.h"
#include "tools/views/ScriptReadingSurface.h"
#include "tools/views/ScriptTextViewport.h"
#include "tools/views/TeleprompterEditorView.h"
#include "tools/views/TeleprompterReadingView.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptVoiceProviding.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "support/InkContrast.h"
#include "support/ProportionalDigits.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;

namespace {

// A voice source that only records that it was started and stays loading.
class LoadingVoice : public ScriptVoiceProviding {
public:
    void start(ScriptModelTier, const QString&, Receive receive) override
    {
        // The event is sent before the callback is moved into the member, because `receive` can no
        // longer be relied on after the move. The loading state therefore reaches the model while
        // start() is still running.
        receive(ScriptVoiceEvent::state(ScriptVoiceState::loading()));
        m_receive = std::move(receive);
    }
    // Ending a session keeps the stored callback, so a later send() would still reach the model.
    void endSession(bool) override {}
    void send(const ScriptVoiceEvent& event)
    {
        // Before the first start() there is no one to tell, and the event is dropped.
        if (m_receive)
            m_receive(event);
    }

private:
    Receive m_receive;
};

class ScriptReaderViewsTest : public ::testing::Test {
protected:
    // The order of these members matters: the store and the model are built from the ones above
    // them and refer to them, and members are made from top to bottom and destroyed in reverse.
    MemoryUserDefaults defaults;
    // The model's time in seconds. It stands still until a test adds to it, so scrolling distances
    // do not depend on how fast the machine is.
    double clock = 0;
    LoadingVoice voice;
    MemorySystemAppearance appearance;
    // The empty set means that no voice model is installed, which is why voice mode offers "Set up
    // voice" here. Tests that need voice to start make a store of their own.
    ScriptModelStore models{defaults, QSet<ScriptModelTier>{}};
    TeleprompterModel model{defaults, [this] { return clock; }, &voice, &models};
    // One entry for each request to show the window, holding the flag that says whether the voice
    // models were asked for.
    std::vector<bool> windowOpens;
    int pastes = 0;

    // The actions capture the fixture, so the view must go before it does. The view is not shown;
    // tests that need real visibility or motion call show() themselves.
    std::unique_ptr<TeleprompterReadingView> readingView()
    {
        TeleprompterReadingView::Actions actions;
        actions.showWindow = [this](bool voiceModels) { windowOpens.push_back(voiceModels); };
        actions.pasteAndRead = [this] { ++pastes; };
        auto view = std::make_unique<TeleprompterReadingView>(model, models, appearance, actions);
        view->resize(432, 260);
        return view;
    }

    // `count` lines of text, one per paragraph.
    static QString paragraphs(int count)
    {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(QStringLiteral("Line %1.").arg(i));
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(ScriptReaderViewsTest, ViewportKeepsTheReadLineSecondAndStopsNearTheEnd)
{
    const std::vector<ScriptVisualLine> lines = ScriptVisualLine::wrap(paragraphs(10), 600, 22);
    ASSERT_EQ(lines.size(), 10u);
    const double row = 30;
    struct Row {
        const char* name;
        double position;
        double height;
        int visible;
        double offset;
    };
    const qsizetype thirdLine = lines[2].range.location;
    const Row rows[] = {
        {"start", 0, 90, 3, 0},
        {"secondLine", double(lines[1].range.location), 90, 3, 0},
        {"thirdLineScrollsOne", double(thirdLine), 90, 3, 30},
        {"fifthLine", double(lines[4].range.location), 90, 3, 90},
        {"lastLineStopsAtTheBottomRow", double(lines[9].range.location), 90, 3, 7 * 30},
        {"pastTheEnd", 1e9, 90, 3, 7 * 30},
        {"shortHeightShowsFewerRows", double(lines[9].range.location), 60, 3, 8 * 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(ScriptTextViewport::scrollOffset(lines, r.position, row, r.height, r.visible), r.offset);
    }
    // A script shorter than the rows never scrolls.
    const std::vector<ScriptVisualLine> two = ScriptVisualLine::wrap(paragraphs(2), 600, 22);
    EXPECT_DOUBLE_EQ(ScriptTextViewport::scrollOffset(two, 1e9, row, 90, 3), 0);
    // The band: one row above the top, two below the last requested one.
    EXPECT_EQ(ScriptTextViewport::rowBand(0, row, 3, 10), std::make_pair(0, 6));
    // Offset 90 puts row 3 at the top, so the band starts at row 2. Both this band and the one
    // before it span six rows, 2 to 8 and 0 to 6; the first would start at -1 but is held at 0.
    EXPECT_EQ(ScriptTextViewport::rowBand(90, row, 3, 10), std::make_pair(2, 8));
    // Offset 400 is row 13, past the ten lines there are. Start and end come out equal, so the
    // band is empty instead of reaching beyond the lines.
    EXPECT_EQ(ScriptTextViewport::rowBand(400, row, 3, 10), std::make_pair(12, 12));
    // Fills: nothing before the line, all after it, a part inside.
    EXPECT_DOUBLE_EQ(ScriptTextViewport::fill(lines[2], 0), 0);
    EXPECT_DOUBLE_EQ(ScriptTextViewport::fill(lines[2], double(lines[3].range.location)), 1);
    const double inside = ScriptTextViewport::fill(lines[2], double(thirdLine + 3));
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 1);
}

TEST_F(ScriptReaderViewsTest, ViewportSlidesForwardAndJumpsBack)
{
    ScriptTextViewport viewport;
    viewport.resize(600, 90);
    const QString text = paragraphs(10);
    viewport.update(text, 0, 22, 3, true, true);
    const std::vector<ScriptVisualLine>& lines = viewport.lines();
    ASSERT_EQ(lines.size(), 10u);
    viewport.update(text, lines[2].range.location, 22, 3, true, true);
    // offset() is where the text is heading and has the new value at once; displayedOffset() is
    // where it is drawn, and lags behind while a slide runs.
    EXPECT_DOUBLE_EQ(viewport.offset(), 30);
    EXPECT_TRUE(viewport.isAnimating());
    // The same inputs with motion off cut the slide short.
    viewport.update(text, lines[2].range.location, 22, 3, true, false);
    EXPECT_FALSE(viewport.isAnimating());
    EXPECT_DOUBLE_EQ(viewport.displayedOffset(), 30);
    // Backwards: no slide.
    viewport.update(text, 0, 22, 3, true, true);
    EXPECT_FALSE(viewport.isAnimating());
    EXPECT_DOUBLE_EQ(viewport.displayedOffset(), 0);
}

TEST_F(ScriptReaderViewsTest, TimedSurfaceRendersWindowsOfTwelveLines)
{
    struct Row {
        double lines;
        std::pair<int, int> window;
    };
    for (const Row& r : {Row{0, {0, 36}}, Row{30, {12, 48}}, Row{23, {0, 36}}, Row{97, {84, 100}}}) {
        SCOPED_TRACE(r.lines);
        EXPECT_EQ(ScriptReadingSurface::renderedWindow(r.lines * 30, 30, 100), r.window);
    }
}

TEST_F(ScriptReaderViewsTest, TimedSurfaceSetsTheScrollableHeight)
{
    model.setMode(ScriptReadingMode::timed);
    model.setScript(paragraphs(100));
    ScriptReadingSurface surface(model, appearance);
    surface.resize(600, 90);
    surface.show();
    ASSERT_EQ(surface.lines().size(), 100u);
    // The surface reports this limit to the model by itself: 100 lines of 30 points less the 90
    // that are visible, so 2910.
    EXPECT_DOUBLE_EQ(model.timeline().maximumOffset, 30 * 100 - 90);
    // Five visible lines in 100 points: the visible height is 100.
    model.setVisibleLines(5);
    surface.resize(600, 100);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(model.timeline().maximumOffset, 30 * 100 - 100);
}

TEST_F(ScriptReaderViewsTest, ReadingPositionFollowsTheWordsRead)
{
    model.setScript(QStringLiteral("One two. Three."));
    EXPECT_EQ(ScriptReadingSurface::readingPosition(model), 0);
    model.moveSentence(1);
    EXPECT_EQ(model.spokenWords(), 2);
    // Two words read means the position just after "two", which is character 7 of "One two.
    // Three."; the full stop is not counted as read.
    EXPECT_EQ(ScriptReadingSurface::readingPosition(model), 7);
}

TEST_F(ScriptReaderViewsTest, ReadingViewStatusAndPrimaryAction)
{
    auto view = readingView();
    // No script: the invitation.
    model.setScript(QStringLiteral("   \n"));
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->readingContent()->isVisibleTo(view.get()));
    view->pasteButton()->click();
    EXPECT_EQ(pastes, 1);

    model.setScript(QStringLiteral("One sentence only."));
    EXPECT_TRUE(view->readingContent()->isVisibleTo(view.get()));
    EXPECT_EQ(view->status(), QStringLiteral("Ready · mic off"));
    // No voice model installed: set up voice opens the chooser.
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Set up voice"));
    view->primaryAction();
    EXPECT_EQ(windowOpens, std::vector<bool>{true});
    EXPECT_EQ(view->sentenceCounter(), QStringLiteral("1 / 1"));

    // Timed mode: fits in view until the surface gives room to scroll.
    model.setMode(ScriptReadingMode::timed);
    // The room to scroll is set by hand: 0 leaves nothing to scroll and disables the button, and
    // 60 further down makes it usable.
    model.setMaximumOffset(0);
    EXPECT_EQ(view->status(), QStringLiteral("Fits in view"));
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Start scrolling"));
    EXPECT_FALSE(view->primaryEnabled());
    model.setMaximumOffset(60);
    EXPECT_EQ(view->status(), QStringLiteral("Ready"));
    view->primaryAction();
    EXPECT_EQ(view->status(), QStringLiteral("Scrolling"));
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Pause"));
    // Ten seconds pass on the fixture's clock at once. The wait after it is there to let the event
    // loop run until the model notices that it has reached the end.
    clock += 10;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasReachedEnd(); }, 2000));
    EXPECT_EQ(view->status(), QStringLiteral("Finished"));
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Read again"));
    EXPECT_EQ(view->primarySymbol(), QStringLiteral("arrow.counterclockwise"));
    EXPECT_EQ(view->progressValue(), QStringLiteral("100 percent"));
    view->primaryAction();
    // The clock has not moved since, so the offset is exactly 0 even if reading has started again.
    EXPECT_DOUBLE_EQ(model.timeline().offset, 0);
}

TEST_F(ScriptReaderViewsTest, VoiceStatesShowInTheReadingView)
{
    // All three tiers count as installed, so the primary button offers to follow the voice. The
    // model and the view must share this store, not the fixture's empty one.
    ScriptModelStore ready(defaults, QSet<ScriptModelTier>{ScriptModelTier::good, ScriptModelTier::better,
                                                           ScriptModelTier::best});
    TeleprompterModel reader(defaults, [] { return 0.0; }, &voice, &ready);
    reader.setMode(ScriptReadingMode::voice);
    reader.setScript(QStringLiteral("One two three. Four five."));
    TeleprompterReadingView view(reader, ready, appearance, {});
    EXPECT_EQ(view.primaryTitle(), QStringLiteral("Follow voice"));
    // Starts the voice source, which answers with "loading" before it returns; the status can be
    // read right away without waiting.
    view.primaryAction();
    EXPECT_EQ(view.status(), QStringLiteral("Preparing…"));
    EXPECT_EQ(view.primaryTitle(), QStringLiteral("Cancel"));
    voice.send(ScriptVoiceEvent::state(ScriptVoiceState::failed(QStringLiteral("No microphone."))));
    EXPECT_EQ(view.status(), QStringLiteral("Needs attention"));
    // Pausing after the failure replaces the "Needs attention" status, and moving between
    // sentences works with the microphone off.
    reader.pause();
    reader.moveSentence(1);
    EXPECT_EQ(view.status(), QStringLiteral("Paused · mic off"));
    EXPECT_EQ(view.sentenceCounter(), QStringLiteral("2 / 2"));
}

TEST_F(ScriptReaderViewsTest, TheEditorLeavesOutOnlyWhatDoesNotFitAndSaysWhereItSaves)
{
    model.setMode(ScriptReadingMode::timed);
    TeleprompterEditorView editor(model, models, appearance, false, [] {}, [] {});
    EXPECT_EQ(editor.savedText(), QStringLiteral("Saved on this computer"));
    EXPECT_EQ(editor.footerStatus(), QStringLiteral("Edits save automatically"));
    EXPECT_EQ(editor.readTitle(), QStringLiteral("Read in notch"));
    // Nothing has been entered yet, and there is nothing to read.
    EXPECT_FALSE(editor.readButton()->isEnabled());

    // 49,990 letters and the five characters of " end." make 49,995, which leaves room for exactly
    // five more under the limit of 50,000.
    const QString start = QString(49'990, QLatin1Char('a')) + QStringLiteral(" end.");
    editor.editor()->setPlainText(start);
    EXPECT_EQ(model.script(), start);
    // Paste twenty characters at the start: five fit, the end stays.
    QTextCursor cursor = editor.editor()->textCursor();
    cursor.setPosition(0);
    // Inserted at the start and not at the end, to show what is cut: the surplus 15 of the new
    // characters go, while cutting the tail would have lost " end.".
    cursor.insertText(QString(20, QLatin1Char('X')));
    EXPECT_EQ(model.script(), QString(5, QLatin1Char('X')) + start);
    EXPECT_EQ(editor.editor()->toPlainText(), model.script());
    EXPECT_EQ(editor.footerStatus(), QStringLiteral("50,000 character limit"));
    EXPECT_TRUE(editor.readButton()->isEnabled());

    // Voice mode without an installed model asks for one instead of reading.
    model.setMode(ScriptReadingMode::voice);
    // The same button now has another title and job. With no model installed, its action turns the
    // editor to the voice models.
    EXPECT_EQ(editor.readTitle(), QStringLiteral("Set up voice"));
    editor.readAction();
    EXPECT_TRUE(editor.showsModels());
}

TEST_F(ScriptReaderViewsTest, ReadingControlsFollowTheModel)
{
    ScriptReadingControls controls(model, appearance);
    EXPECT_EQ(controls.modeDescription(), QStringLiteral("Moves when you speak. Waits when you pause."));
    EXPECT_FALSE(controls.showsSpeed());
    controls.modeButton(1)->click();
    EXPECT_EQ(model.mode(), ScriptReadingMode::timed);
    EXPECT_TRUE(controls.showsSpeed());
    EXPECT_EQ(controls.modeDescription(), QStringLiteral("Scrolls steadily at the speed you choose."));
    // linesButton takes the number of lines itself, whereas modeButton and highlightButton take a
    // position counted from 0.
    controls.linesButton(6)->click();
    EXPECT_EQ(model.visibleLines(), 6);
    controls.sizeSlider()->setValue(36);
    EXPECT_EQ(controls.sizeReadout(), QStringLiteral("36 pt"));
    EXPECT_EQ(controls.sizeSlider()->maximum(), 36);
    controls.speedSlider()->setValue(40);
    EXPECT_EQ(controls.speedReadout(), QStringLiteral("40 pt/s"));
    controls.highlightButton(1)->click();
    EXPECT_EQ(model.highlight(), ScriptHighlight::white);
    // The values fit three quarters of the text size with a ceiling of 19: 16 gives 12 and 24
    // gives 18, while 30 would give 22.5 and is held at 19.
    EXPECT_DOUBLE_EQ(ScriptAppearancePreview::sampleSize(16), 12);
    EXPECT_DOUBLE_EQ(ScriptAppearancePreview::sampleSize(24), 18);
    EXPECT_DOUBLE_EQ(ScriptAppearancePreview::sampleSize(30), 19);
}

TEST_F(ScriptReaderViewsTest, TimedLinesAreStaticTextsNamedByTheirLinesWhereTheyAreDrawn)
{
    model.setMode(ScriptReadingMode::timed);
    // Line 1 is empty: drawn as a space, with an empty name.
    model.setScript(QStringLiteral("A\n\nB\n") + paragraphs(60));
    ScriptReadingSurface surface(model, appearance);
    surface.resize(600, 90);
    surface.show();
    const std::vector<ScriptVisualLine>& lines = surface.lines();
    ASSERT_GE(lines.size(), 60u);
    // Offset 0: lines 0 to 35 exist, each an accessible static text.
    ASSERT_EQ(surface.lineItems().size(), 36u);
    const auto nameOf = [](QWidget* item) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(surface.lineItems()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::StaticText);
    EXPECT_EQ(nameOf(surface.lineItems()[0]), QStringLiteral("A"));
    EXPECT_EQ(nameOf(surface.lineItems()[1]), QString());
    EXPECT_EQ(nameOf(surface.lineItems()[2]), QStringLiteral("B"));
    // The third line starts at 2 * 30 = 60 and takes the surface's full width, so a screen
    // reader's focus frame falls on the drawn text.
    EXPECT_EQ(surface.lineItems()[2]->geometry(), QRect(0, 60, 600, 30));
    // The surface's own accessible children include them.
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(&surface);
    ASSERT_NE(whole, nullptr);
    EXPECT_GE(whole->childCount(), 36);

    // Scrolled 30 lines: the window is lines 12 to 47, placed by the offset.
    model.setMaximumOffset(30 * 100);
    model.start();
    // The time needed for 900 points at the model's own speed; at 30 points a second it would be
    // 30 seconds. Taking the speed from the timeline keeps the test right if the default changes.
    clock += 30.0 * 30 / model.timeline().speed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.timeline().offset >= 30 * 30; }, 2000));
    // Paused before the offset is read, so that the offset, the window and the item positions
    // compared below belong to the same moment.
    model.pause();
    const double offset = model.timeline().offset;
    const int top = int(std::trunc(offset / 30));
    const auto [from, to] = ScriptReadingSurface::renderedWindow(offset, 30, int(lines.size()));
    ASSERT_EQ(surface.lineItems().size(), size_t(to - from));
    QWidget* topItem = surface.lineItems()[size_t(top - from)];
    EXPECT_EQ(nameOf(topItem), lines[size_t(top)].text);
    EXPECT_EQ(topItem->y(), int(std::lround(30 * top - offset)));

    // Voice mode draws through the viewport: no timed items.
    model.setMode(ScriptReadingMode::voice);
    EXPECT_TRUE(surface.lineItems().empty());
}

TEST_F(ScriptReaderViewsTest, TheProgressFillRunsOverAFifthOfASecondOrJumpsUnderReduceMotion)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        AppearanceSettings settings;
        settings.reduceMotion = reduce;
        appearance.set(settings);
        model.setMode(ScriptReadingMode::voice);
        model.setScript(QStringLiteral("One two. Three four."));
        // Both passes share the fixture's model, and the first leaves it on the second sentence.
        // Without going back to the start, the second would have no step to measure.
        model.reset();
        auto view = readingView();
        view->show();
        EXPECT_DOUBLE_EQ(view->progressShown(), 0);
        model.moveSentence(1);
        // progress() jumps to its new value as soon as the sentence changes; progressShown() is
        // the part of the bar that is filled at the moment.
        const double target = model.progress();
        ASSERT_GT(target, 0);
        if (reduce) {
            EXPECT_DOUBLE_EQ(view->progressShown(), target) << "jumps at once";
            continue;
        }
        EXPECT_LT(view->progressShown(), target) << "does not jump";
        QElapsedTimer timer;
        timer.start();
        // Stays at -1 if no value between the two ends is ever seen, which makes the last check
        // fail for a fill that waits and then jumps.
        double between = -1;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const double shown = view->progressShown();
            if (shown > 0 && shown < target)
                between = shown;
            // An exact comparison: the fill must come to rest on the target itself, not merely
            // near it.
            return shown == target;
        }, 2000));
        // The bound lies well under 0.22 s because the timer starts a little after the fill does.
        EXPECT_GE(timer.elapsed(), 150) << "about 0.22 s";
        EXPECT_GT(between, 0) << "passes through the values between";
    }
}

TEST_F(ScriptReaderViewsTest, TheReadersCountersGiveEachDigitOneWidth)
{
    // Needs a font whose digits differ in width. With one whose digits are all alike, the widths
    // below would match whether or not the labels take care of it.
    const std::optional<QFont> font = testsupport::proportionalDigitsFont(11);
    if (!font)
        GTEST_SKIP() << "no installed font whose digits differ in width";
    const QFont before = QApplication::font();
    // Set before the views are made, so that their labels are built on this font; the former font
    // is put back at the end.
    QApplication::setFont(*font);
    const auto label = [](QWidget& root, const QString& ending) {
        for (QLabel* found : root.findChildren<QLabel*>())
            if (found->text().endsWith(ending))
                return found;
        return static_cast<QLabel*>(nullptr);
    };
    const auto words = [](int count) {
        QStringList made;
        for (int i = 0; i < count; ++i)
            made.append(QStringLiteral("word"));
        return made.join(u' ') + u'.';
    };
    {
        // "<n> words" keeps its width from 10 to 17.
        TeleprompterEditorView editor(model, models, appearance, false, [] {}, [] {});
        model.setScript(words(10));
        QLabel* count = label(editor, QStringLiteral(" words"));
        ASSERT_NE(count, nullptr);
        ASSERT_EQ(count->text(), QStringLiteral("10 words"));
        const QSize ten = count->sizeHint();
        model.setScript(words(17));
        ASSERT_EQ(count->text(), QStringLiteral("17 words"));
        // Both texts have two digits, so the number of characters is the same. A label using the
        // font's natural digit widths could change size here and make its neighbours shift while
        // the user types.
        EXPECT_EQ(count->sizeHint(), ten);
    }
    {
        // The sentence counter keeps its width from "1 / 1" to "1 / 7".
        model.setMode(ScriptReadingMode::voice);
        model.setScript(QStringLiteral("One."));
        auto view = readingView();
        // The label is found while it ends in " / 1", and the pointer is kept, so the second
        // measurement is of the same label with its new text.
        QLabel* counter = label(*view, QStringLiteral(" / 1"));
        ASSERT_NE(counter, nullptr);
        const QSize one = counter->sizeHint();
        model.setScript(QStringLiteral("One. Two. Three. Four. Five. Six. Seven."));
        ASSERT_EQ(counter->text(), QStringLiteral("1 / 7"));
        EXPECT_EQ(counter->sizeHint(), one);
    }
    QApplication::setFont(before);
}

TEST_F(ScriptReaderViewsTest, TheStatusPillShowsItsWholeTextInEveryStateAndAFailureOpensOnAClick)
{
    ScriptModelStore ready(defaults, QSet<ScriptModelTier>{ScriptModelTier::good, ScriptModelTier::better,
                                                           ScriptModelTier::best});
    TeleprompterModel reader(defaults, [this] { return clock; }, &voice, &ready);
    reader.setScript(QStringLiteral("One two three. Four five."));
    reader.setMode(ScriptReadingMode::timed);
    TeleprompterReadingView view(reader, ready, appearance, {});
    view.resize(432, 260);
    view.show();
    // The visible regions and the click further down need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    reader.setMaximumOffset(60);
    const auto shownText = [&view](const QString& text) {
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text() == text && label->isVisible())
                return label;
        return static_cast<QLabel*>(nullptr);
    };
    struct Step {
        const char* status;
        std::function<void()> reach;
    };
    // The steps build on one another: each starts from the state the one before it left, so their
    // order cannot be changed freely.
    const Step steps[] = {
        {"Ready", [] {}},
        {"Scrolling", [&] { reader.start(); }},
        {"Finished",
         [&] {
             clock += 10;
             // A failed assertion here leaves just this function, not the test; the status check
             // in the loop below then stops the test.
             ASSERT_TRUE(QTest::qWaitFor([&] { return reader.hasReachedEnd(); }, 2000));
         }},
        {"Preparing…",
         [&] {
             reader.reset();
             reader.setMode(ScriptReadingMode::voice);
             reader.start();
         }},
        {"Following voice", [&] { voice.send(ScriptVoiceEvent::state(ScriptVoiceState::listening())); }},
        {"Needs attention",
         [&] { voice.send(ScriptVoiceEvent::state(ScriptVoiceState::failed(QStringLiteral("No microphone.")))); }},
    };
    QLabel* text = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        step.reach();
        const QString status = QString::fromUtf8(step.status);
        ASSERT_EQ(view.status(), status);
        // Runs the layout work that the new text has queued, so the widths are not those of the
        // previous status.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        text = shownText(status);
        ASSERT_NE(text, nullptr);
        // The part of the text the window shows is as wide as the text.
        const int natural = text->fontMetrics().horizontalAdvance(status);
        // The visible region leaves out what a parent clips, so a pill that is too narrow fails
        // even when the label itself has its full width.
        EXPECT_GE(text->visibleRegion().boundingRect().width(), natural);
        EXPECT_GE(text->parentWidget()->width(), natural + 5 + 5) << "the dot, the spacing and the text";
    }
    // A click on the shown status of a failure opens the failure popover.
    ASSERT_NE(text, nullptr);
    const QPoint centre = text->mapTo(view.window(), text->visibleRegion().boundingRect().center());
    // The click goes to the window at that point and is passed on to whatever lies there, so
    // anything covering the label would make the test fail.
    QTest::mouseClick(view.window()->windowHandle(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QWidget* popover = QApplication::activePopupWidget();
    bool titled = false;
    for (QLabel* label : popover->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("Voice needs attention");
    EXPECT_TRUE(titled);
    popover->close();
}

namespace {

// Clicks `widget` where its window shows it, as the pointer would.
void clickShown(QWidget* widget)
{
    // Aims at the middle of the part that can be seen, which may differ from the widget's own
    // middle when it is clipped. The widget must be on screen in a window that has a native
    // handle.
    const QPoint centre = widget->mapTo(widget->window(), widget->visibleRegion().boundingRect().center());
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, centre);
}

// Returns the application's active popup, whichever it is, so an earlier popover must be closed
// first. Null means that none opened within two seconds.
QWidget* openedPopover()
{
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        return nullptr;
    return QApplication::activePopupWidget();
}

// Takes the accessible name or the visible text, since a button that shows just an icon has no
// text to go by. The first match wins, and null means that there is none.
template <typename Widget>
Widget* named(QWidget& root, const QString& name)
{
    for (Widget* found : root.findChildren<Widget*>())
        if (found->accessibleName() == name || found->text() == name)
            return found;
    return nullptr;
}

// The ink and ground of a highlight option's title, right of its dot.
testsupport::InkOnBackground highlightTitleInk(QAbstractButton* option)
{
    QWidget* window = option->window();
    const QImage picture = window->grab(QRect(option->mapTo(window, QPoint(0, 0)), option->size())).toImage();
    const int title = option->fontMetrics().horizontalAdvance(option->text());
    // The dot (8), its gap (5) and the title are centred as one group. With a width of 113 and a
    // title of 60, the group starts at 20 and the title at 33.
    const int left = (option->width() - (8 + 5 + title)) / 2 + 8 + 5;
    // One pixel wider than the title on both sides, and four pixels short of the button's top and
    // bottom, which keeps the dot and the edges out of the measurement.
    return testsupport::inkOnBackground(picture, QRect(left - 1, 4, title + 2, option->height() - 8));
}

} // namespace

TEST_F(ScriptReaderViewsTest, TheEditorsSidePanelShowsEveryOptionLegiblyWithoutScrollingSideways)
{
    struct Size {
        const char* name;
        QSize size;
    };
    const Size sizes[] = {{"default", QSize(880, 740)}, {"880 wide, short", QSize(880, 580)},
                          {"smallest", QSize(760, 580)}};
    for (const testsupport::DesktopPalette& desktop : testsupport::desktopPalettes()) {
        // Kept as a named object for the whole pass, so the editors below are made and destroyed
        // within its lifetime.
        const testsupport::ApplicationPalette palette(desktop.palette);
        for (const ScriptReadingMode mode : {ScriptReadingMode::voice, ScriptReadingMode::timed}) {
            model.setMode(mode);
            for (const Size& size : sizes) {
                SCOPED_TRACE(std::string(desktop.name) + " " + size.name + " " + rawValue(mode).toStdString());
                TeleprompterEditorView editor(model, models, appearance, false, [] {}, [] {});
                editor.resize(size.size);
                editor.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
                auto* side = editor.findChild<QScrollArea*>();
                ASSERT_NE(side, nullptr);
                // A maximum of 0 means that the content is no wider than the panel. The hidden bar
                // alone would not prove it, because content can be cut off without a bar.
                EXPECT_EQ(side->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling";
                EXPECT_FALSE(side->horizontalScrollBar()->isVisible());
                auto* controls = side->findChild<ScriptReadingControls*>();
                ASSERT_NE(controls, nullptr);
                QList<QWidget*> options;
                for (int i = 0; i < 2; ++i)
                    options << controls->modeButton(i) << controls->highlightButton(i);
                for (int lines = 2; lines <= 6; ++lines)
                    options << controls->linesButton(lines);
                // Found by the text size the model has now; nothing in this test changes it.
                QLabel* readout = named<QLabel>(*controls, QStringLiteral("22 pt"));
                ASSERT_NE(readout, nullptr);
                options << readout;
                QWidget* viewport = side->viewport();
                for (QWidget* option : options) {
                    ASSERT_NE(option, nullptr);
                    // Null for the readout, the one entry in the list that is a label; its text is
                    // then read as a label's.
                    const auto* button = qobject_cast<QAbstractButton*>(option);
                    const QString text = button ? button->text() : static_cast<QLabel*>(option)->text();
                    SCOPED_TRACE(text.toStdString());
                    const QRect shown(option->mapTo(viewport, QPoint(0, 0)), option->size());
                    // Just the left and right edges are checked: the short sizes may scroll up and
                    // down, and options below the fold are allowed.
                    EXPECT_GE(shown.left(), 0);
                    EXPECT_LE(shown.right(), viewport->width() - 1) << "inside the panel";
                    EXPECT_GE(option->width(), option->fontMetrics().horizontalAdvance(text)) << "the whole title";
                    // Where the panel shows the segment, its title reads.
                    const bool whole = option->visibleRegion().boundingRect().size() == option->size();
                    // Ink can be measured only where it is on screen, so options that are partly
                    // scrolled away skip this step, as does the readout.
                    if (!whole || !button)
                        continue;
                    // The highlight options draw a dot beside the title, so they are measured by
                    // the function that leaves it out.
                    if (controls->highlightButton(0) == button || controls->highlightButton(1) == button) {
                        EXPECT_GE(highlightTitleInk(const_cast<QAbstractButton*>(button)).contrast(), 4.5);
                    } else {
                        EXPECT_GE(testsupport::drawnInk(option, 2).contrast(), 4.5);
                    }
                }
            }
        }
    }
}

TEST_F(ScriptReaderViewsTest, TheReadersPopoversAreNamedDialogsAndTheirOptionsReadAndShowTheChoice)
{
    RecordingOptions recordingOptions(defaults);
    RecordingSession recording;
    ScriptModelStore ready(defaults, QSet<ScriptModelTier>{ScriptModelTier::good, ScriptModelTier::better,
                                                           ScriptModelTier::best});
    TeleprompterModel reader(defaults, [] { return 0.0; }, &voice, &ready);
    reader.setMode(ScriptReadingMode::voice);
    reader.setScript(QStringLiteral("One two three. Four five."));
    // Starts from a known choice, so that the later click on white is a real change.
    reader.setHighlight(ScriptHighlight::green);
    TeleprompterReadingView::Actions actions;
    // The panel refers to the options and the recording session declared above, which outlive the
    // view. The new widget is handed its parent, which deletes it.
    actions.makePrivacyView = [&](QWidget* parent) -> QWidget* {
        return new ScriptPrivacyView(recordingOptions, recording, appearance, [] {}, parent);
    };
    TeleprompterReadingView view(reader, ready, appearance, actions);
    view.resize(432, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto expectDialog = [](QWidget* popover, const QString& name) {
        // An assertion in here ends just this lambda, which is why the callers check the popover
        // for null again before using it.
        ASSERT_NE(popover, nullptr);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(popover);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::Dialog);
        EXPECT_EQ(element->text(QAccessible::Name), name);
    };

    // Reading options: both highlight titles read, and the chosen one is
    // marked on screen and to screen readers.
    clickShown(named<QAbstractButton>(view, QStringLiteral("Reading options")));
    QWidget* options = openedPopover();
    expectDialog(options, QStringLiteral("Reading options"));
    ASSERT_NE(options, nullptr);
    QAbstractButton* green = named<QAbstractButton>(*options, QStringLiteral("Soft green highlight"));
    QAbstractButton* white = named<QAbstractButton>(*options, QStringLiteral("White highlight"));
    ASSERT_NE(green, nullptr);
    ASSERT_NE(white, nullptr);
    for (QAbstractButton* option : {green, white})
        EXPECT_GE(highlightTitleInk(option).contrast(), 4.5) << option->text().toStdString();
    const auto ground = [](QAbstractButton* option) {
        return testsupport::relativeLuminance(highlightTitleInk(option).background);
    };
    const auto selected = [](QAbstractButton* option) {
        return QAccessible::queryAccessibleInterface(option)->state().selected;
    };
    // The chosen option is compared with the other one, not with a fixed colour, and the
    // comparison must turn round after the click.
    EXPECT_GT(ground(green), ground(white)) << "the chosen option is brighter";
    EXPECT_TRUE(selected(green));
    EXPECT_FALSE(selected(white));
    clickShown(white);
    // The popover is still open after the choice, so the same two buttons can be measured again in
    // their new states.
    EXPECT_EQ(reader.highlight(), ScriptHighlight::white);
    EXPECT_GT(ground(white), ground(green));
    EXPECT_TRUE(selected(white));
    EXPECT_FALSE(selected(green));
    for (int i = 0; i < 2; ++i) {
        auto* mode = named<QAbstractButton>(*options, i == 0 ? QStringLiteral("Follow voice") : QStringLiteral("Timed"));
        ASSERT_NE(mode, nullptr);
        EXPECT_GE(testsupport::drawnInk(mode, 2).contrast(), 4.5) << mode->text().toStdString();
    }
    // Must be closed before the next one is opened, or openedPopover could return this one again.
    options->close();

    // The privacy panel: its button to hide every overlay reads.
    clickShown(named<QAbstractButton>(view, QStringLiteral("Sharing privacy")));
    QWidget* privacy = openedPopover();
    expectDialog(privacy, QStringLiteral("Read privately"));
    ASSERT_NE(privacy, nullptr);
    QAbstractButton* hide = named<QAbstractButton>(*privacy, QStringLiteral("Hide all PierLane overlays now"));
    ASSERT_NE(hide, nullptr);
    EXPECT_GE(testsupport::drawnInk(hide, 2).contrast(), 4.5);
    privacy->close();

    // The voice failure.
    reader.start();
    voice.send(ScriptVoiceEvent::state(ScriptVoiceState::failed(QStringLiteral("No microphone."))));
    QLabel* status = nullptr;
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Needs attention"))
            status = label;
    ASSERT_NE(status, nullptr);
    clickShown(status);
    QWidget* failure = openedPopover();
    expectDialog(failure, QStringLiteral("Voice needs attention"));
    if (failure)
        failure->close();
}

// The preview's sample wraps at the card's width, however large the text:
// at the panel's width every line of both sentences lies inside the card's
// padding and the card is tall enough for all of them.
TEST_F(ScriptReaderViewsTest, ThePreviewsSampleWrapsInsideTheCardAtEveryTextSize)
{
    const double padding = 16;
    for (const double size : {16.0, 22.0, 30.0, 36.0}) {
        SCOPED_TRACE(size);
        model.setFontSize(size);
        // Made after the text size is set, with a new editor for each size, so the card is laid
        // out for that size from the beginning.
        TeleprompterEditorView editor(model, models, appearance, false, [] {}, [] {});
        editor.resize(880, 740);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        auto* preview = editor.findChild<ScriptAppearancePreview*>();
        ASSERT_NE(preview, nullptr);
        // The width left for text once the padding is taken off both sides; the sample is laid out
        // for this width and must end within it.
        const double inner = preview->width() - 2 * padding;
        const QList<QList<QRectF>> lines = preview->sampleLines(inner);
        ASSERT_EQ(lines.size(), 2);
        double bottom = 0;
        for (const QList<QRectF>& sentence : lines) {
            ASSERT_FALSE(sentence.isEmpty());
            for (const QRectF& line : sentence) {
                // Half a point of slack for fractional text widths.
                EXPECT_LE(line.right(), inner + 0.5) << "the line ends inside the card";
                // The lowest edge over both sentences, which decides how tall the card must be.
                bottom = std::max(bottom, line.bottom());
            }
        }
        // The header (24), the card's padding and the capsule with its space
        // (16 + 4 + 10) above the sample, the padding below it.
        EXPECT_GE(preview->height(), 24 + 16 + 14 + bottom + 16) << "no line is cut off below";
    }
    model.setFontSize(36);
    auto* preview = new ScriptAppearancePreview(model);
    // The preview has no parent, so this pointer is what deletes it.
    std::unique_ptr<QWidget> owner(preview);
    // Proves that the sample really wraps at a narrow width; otherwise the loop above could pass
    // with sentences that fit on one line.
    EXPECT_GT(preview->sampleLines(196).at(0).size(), 1) << "at the largest size the first sentence takes two lines";
}
