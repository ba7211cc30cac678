// The text-recognition window's content: what it shows in each state of the
// model, editing the text, the actions and shortcuts, the exit command, and
// the source panel beside or over the editor by the window's width.

#include "tools/ocr/views/OCRPermissionDetails.h"
#include "tools/ocr/views/OCRSourceSidebar.h"
#include "tools/ocr/views/OCRView.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/DisclosureGroup.h"
#include "widgets/kit/SymbolCatalog.h"

#include "OCRViewsFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using ocrtest::cancelledMessage;
using ocrtest::idleMessage;

// The base class is built before the view and destroyed after it, so the model, permission and
// appearance the view is given outlive it. A model moved into this struct below the view would
// break that.
struct ViewFixture : ocrviews::Fixture {
    OCRView view{*model, permission, captureAction(), appearance};

    // The window has to be active before a test sends keys or sets focus, because Qt gives focus
    // and shortcuts only to the active window. gtest's ASSERT macros cannot be used in a
    // constructor, so a window that never activates is recorded as a failure and the test still
    // runs on.
    explicit ViewFixture(QSize size = QSize(800, 560))
    {
        view.resize(size);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        ocrviews::settle();
    }

    // Asks whether the widget or a parent below the view has been hidden, not whether it is on
    // screen. A covered or minimised window therefore gives the same answer.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(&view); }
};

// What the window shows, in the words of the states it passes through.
struct Shown {
    // The rows below fill these fields by position, so their order matters. For example {true, {},
    // {}, true, ...} reads as editor enabled, no placeholder, no line, Save and Copy enabled.
    bool editorEnabled;
    std::optional<QString> placeholderTitle; // none: no placeholder
    // Compared only when a placeholder title is expected; otherwise its value is ignored.
    QString placeholderLine;
    // One flag for both Save and Copy, which are enabled and disabled together.
    bool exportable;
    QString message;
    // An empty optional means that the whole error row is hidden, not that its label is blank.
    std::optional<QString> error;
    bool progress;
    bool cancel;
};

// Uses EXPECT throughout, so one wrong field does not hide the others in the same state.
void expectShown(ViewFixture& f, const Shown& expected)
{
    OCRView& view = f.view;
    EXPECT_EQ(view.editor()->isEnabled(), expected.editorEnabled);
    EXPECT_EQ(f.shown(view.placeholder()), expected.placeholderTitle.has_value());
    // Without a placeholder the labels may still hold words from an earlier state, so their text
    // is not looked at.
    if (expected.placeholderTitle) {
        EXPECT_EQ(view.placeholderTitle()->text(), *expected.placeholderTitle);
        EXPECT_EQ(view.placeholderLine()->text(), expected.placeholderLine);
    }
    EXPECT_EQ(view.saveButton()->isEnabled(), expected.exportable);
    EXPECT_EQ(view.copyButton()->isEnabled(), expected.exportable);
    EXPECT_EQ(view.messageLabel()->text(), expected.message);
    EXPECT_EQ(f.shown(view.errorRow()), expected.error.has_value());
    if (expected.error) {
        EXPECT_EQ(view.errorLabel()->text(), *expected.error);
    }
    EXPECT_EQ(f.shown(view.progressIndicator()), expected.progress);
    EXPECT_EQ(f.shown(view.cancelButton()), expected.cancel);
}

// Draws the widget into an image and reads one pixel. The point is in image pixels, which match
// the widget's own coordinates at a device pixel ratio of 1.
QColor pixel(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

// Each row drives a new window from its fresh state into one state of the model, then compares
// everything in Shown. Nothing carries over between rows, so they can be reordered or extended
// freely.
TEST(OCRView, ShowsEachStateOfTheModel)
{
    const QString invite = QStringLiteral("Turn an image into text");
    const QString inviteLine = QStringLiteral("Choose an image or capture a region to start.");
    const QString noText = QStringLiteral("No text found");
    const QString noTextLine = QStringLiteral("Try an image with clearer text.");
    struct Row {
        const char* state;
        // Leaves the fixture in the state to look at. Recognitions and writes stay pending until
        // they are answered, so a busy state holds still while it is checked.
        std::function<void(ViewFixture&)> enter;
        Shown shown;
    };
    const QList<Row> rows{
        {"fresh window", [](ViewFixture&) {}, {true, invite, inviteLine, false, idleMessage, {}, false, false}},
        {"reading an image", [](ViewFixture& f) { f.recognising(); },
         {false, invite, inviteLine, false, QStringLiteral("Reading image") + ocrviews::ellipsis, {}, true, true}},
        {"recognising the text",
         [](ViewFixture& f) {
             // Reports a stage without delivering a result, so the run stays busy and only the
             // message moves on from "Reading image".
             f.recognising().progress(OCRStage::recognizing);
             ocrviews::settle();
         },
         {false, invite, inviteLine, false, QStringLiteral("Recognizing text on this computer") + ocrviews::ellipsis, {}, true,
          true}},
        {"text found", [](ViewFixture& f) { f.recognised(QStringLiteral("Total 12.40")); },
         {true, {}, {}, true, QStringLiteral("Text is ready to review and edit."), {}, false, false}},
        {"a run without text", [](ViewFixture& f) { f.recognised(QString()); },
         {true, noText, noTextLine, false, QStringLiteral("No text found. Try a clearer image or a tighter crop."), {},
          false, false}},
        {"text of only white space", [](ViewFixture& f) { f.recognised(QStringLiteral("  \n\t ")); },
         {true, {}, {}, false, QStringLiteral("Text is ready to review and edit."), {}, false, false}},
        {"a failed run", [](ViewFixture& f) { f.failed(OCRError::malformedImage); },
         {true, invite, inviteLine, false, QStringLiteral("Text extraction did not finish."),
          message(OCRError::malformedImage), false, false}},
        {"a cancelled run",
         [](ViewFixture& f) {
             // The request is never answered: the cancel alone must bring the window back to idle,
             // with the invitation and no error.
             f.recognising();
             f.model->cancel();
         },
         {true, invite, inviteLine, false, cancelledMessage, {}, false, false}},
        {"choosing where to save",
         [](ViewFixture& f) {
             // The save panel is left open. This still counts as busy and can be cancelled, unlike
             // the write in the next row, where the progress shows but Cancel is gone.
             f.recognised(QStringLiteral("Total 12.40"));
             f.model->saveText();
         },
         {false, {}, {}, false, QStringLiteral("Choosing where to save") + ocrviews::ellipsis, {}, true, true}},
        {"saving",
         [](ViewFixture& f) {
             // The text has to be there first, since saving() answers the panel that saveText()
             // opens. The write is then held in pendingWrite.
             f.recognised(QStringLiteral("Total 12.40"));
             f.saving();
         },
         {false, {}, {}, false, QStringLiteral("Saving text") + ocrviews::ellipsis, {}, true, false}},
        {"saved",
         [](ViewFixture& f) {
             f.recognised(QStringLiteral("Total 12.40"));
             f.saving();
             // True reports a finished write. The text stays in the editor and can be exported
             // again.
             f.pendingWrite(true);
             ocrviews::settle();
         },
         {true, {}, {}, true, QStringLiteral("Text saved."), {}, false, false}},
        {"a failed save: error and message together",
         [](ViewFixture& f) {
             f.recognised(QStringLiteral("Total 12.40"));
             f.saving();
             // False reports a failed write. The error row and the message then show at once, and
             // Save stays enabled for another try.
             f.pendingWrite(false);
             ocrviews::settle();
         },
         {true, {}, {}, true, QStringLiteral("Save did not finish."), message(OCRError::saveFailed), false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // Built inside the loop, so every state starts from a new model and window.
        ViewFixture f;
        row.enter(f);
        // Lets queued updates reach the widgets before they are read; without it a row could see
        // the state before.
        ocrviews::settle();
        expectShown(f, row.shown);
    }
}

// Follows the text both ways: a result fills the editor, and typing or deleting there changes the
// model, on which the buttons and the placeholder depend.
TEST(OCRView, TheEditorShowsTheTextAndWritesEveryEditToTheModel)
{
    ViewFixture f;
    f.recognised(QStringLiteral("Invoice 2041\nTotal 12.40"));
    QTextEdit* editor = f.view.editor();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Invoice 2041\nTotal 12.40"));
    EXPECT_EQ(editor->accessibleName(), QStringLiteral("Recognized text, editable"));
    EXPECT_EQ(editor->font().pixelSize(), 15);

    editor->setFocus();
    // Typing goes in at the cursor, so it is moved to the end to turn "12.40" into "12.40 EUR".
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" EUR"));
    EXPECT_EQ(f.model->text(), QStringLiteral("Invoice 2041\nTotal 12.40 EUR"));
    EXPECT_TRUE(f.view.copyButton()->isEnabled());

    // Clearing it all by hand after a result: the no-text placeholder.
    editor->selectAll();
    // The model has already had a result, so the empty editor shows "No text found" and not the
    // invitation of a fresh window.
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(f.model->text(), QString());
    EXPECT_TRUE(f.shown(f.view.placeholder()));
    EXPECT_EQ(f.view.placeholderTitle()->text(), QStringLiteral("No text found"));
    EXPECT_EQ(f.view.placeholderLine()->text(), QStringLiteral("Try an image with clearer text."));
    EXPECT_FALSE(f.view.saveButton()->isEnabled());

    // Lines are six points apart beyond the font's own spacing.
    f.recognised(QStringLiteral("first\nsecond"));
    // Spacing is stored per text block, and each line here is its own block. Looking at the second
    // one as well catches a format applied to the first alone.
    const QTextBlock first = editor->document()->firstBlock();
    EXPECT_EQ(first.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    EXPECT_EQ(first.blockFormat().lineHeight(), 6);
    EXPECT_EQ(first.next().blockFormat().lineHeight(), 6);
}

// The steps build on each other: copying leaves the model idle so that Save can be clicked, and
// Save leaves a panel open for Cancel to close.
TEST(OCRView, CopySaveAndCancelCallTheModel)
{
    ViewFixture f;
    f.recognised(QStringLiteral("Total 12.40"));
    EXPECT_EQ(f.view.copyButton()->text(), QStringLiteral("Copy text"));
    QTest::mouseClick(f.view.copyButton(), Qt::LeftButton);
    // Stops the test here if nothing was copied, as first() must not be called on an empty list.
    ASSERT_EQ(f.pasteboard.items().size(), 1);
    EXPECT_EQ(QString::fromUtf8(f.pasteboard.items().first().value(QStringLiteral("text/plain"))),
              QStringLiteral("Total 12.40"));
    EXPECT_EQ(f.view.messageLabel()->text(), QStringLiteral("Text copied."));

    EXPECT_EQ(f.view.saveButton()->text(), QStringLiteral("Save") + ocrviews::ellipsis);
    QTest::mouseClick(f.view.saveButton(), Qt::LeftButton);
    // The panel stays unanswered, which keeps the model busy and the Cancel button on show for the
    // click below.
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(f.panels.shown[0]->proposedName, QStringLiteral("recognized-text.txt"));

    EXPECT_EQ(f.view.cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(f.view.cancelButton(), Qt::LeftButton);
    // Cancelling has to close the open panel too, or a choice could still be made in it after the
    // model had gone idle.
    EXPECT_TRUE(f.panels.shown[0]->closed);
    EXPECT_EQ(f.view.messageLabel()->text(), cancelledMessage);
    EXPECT_FALSE(f.shown(f.view.cancelButton()));
}

// One window goes through the whole sequence, so each key press starts from the state the previous
// one left. The order of the steps is part of the test.
TEST(OCRView, KeyboardShortcuts)
{
    ViewFixture f;
    // Ctrl+S saves only while Save is enabled.
    QTest::keyClick(&f.view, Qt::Key_S, Qt::ControlModifier);
    // A fresh window has no text, so Save is disabled and the shortcut must not open a panel.
    EXPECT_TRUE(f.panels.shown.isEmpty());
    f.recognised(QStringLiteral("Total 12.40"));
    QTest::keyClick(&f.view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(f.panels.shown[0]->proposedName, QStringLiteral("recognized-text.txt"));

    // Escape while busy (choosing where to save) cancels.
    QTest::keyClick(&f.view, Qt::Key_Escape);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), cancelledMessage);
    // One press of Escape does one thing: the press that cancelled the save must leave the source
    // panel open. The next press relies on this.
    ASSERT_TRUE(f.view.showsSource());
    // Escape while idle hides the source panel; again changes nothing.
    QTest::keyClick(&f.view, Qt::Key_Escape);
    EXPECT_FALSE(f.view.showsSource());
    // showsSource() changes at once, but the column is hidden only some time later, so its
    // visibility is waited for.
    EXPECT_TRUE(ocrviews::waitUntil([&] { return !f.shown(f.view.workspace()->panelColumn()); }));
    QTest::keyClick(&f.view, Qt::Key_Escape);
    EXPECT_FALSE(f.view.showsSource());
    EXPECT_EQ(f.model->message(), cancelledMessage);

    // Ctrl+Super+S shows and hides the panel.
    QTest::keyClick(&f.view, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
    // The panel was hidden by Escape, so the first press shows it and the second hides it. The
    // toggle button has to follow each time, although it was not clicked.
    EXPECT_TRUE(f.view.showsSource());
    EXPECT_TRUE(f.view.sourceToggle()->isPresented());
    QTest::keyClick(&f.view, Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(f.view.showsSource());
    EXPECT_FALSE(f.view.sourceToggle()->isPresented());
}

// A write under way counts as busy, so Escape goes to the model and does not hide the source
// panel. The model does not abandon the write, and its success is still reported afterwards.
TEST(OCRView, EscapeWhileSavingStillAsksTheModelWhichKeepsWriting)
{
    ViewFixture f;
    f.recognised(QStringLiteral("Total 12.40"));
    f.saving();
    QTest::keyClick(&f.view, Qt::Key_Escape);
    EXPECT_TRUE(f.model->isSaving());
    EXPECT_TRUE(f.view.showsSource());
    f.pendingWrite(true);
    ocrviews::settle();
    EXPECT_EQ(f.view.messageLabel()->text(), QStringLiteral("Text saved."));
}

// Checks the row at the fixture's default width of 800, which the positions below depend on.
TEST(OCRView, TheActionRow)
{
    ViewFixture f;
    EXPECT_EQ(f.view.sourceToggle()->objectName(), QStringLiteral("ocr.source"));
    EXPECT_EQ(f.view.sourceToggle()->title(), QStringLiteral("Source"));
    EXPECT_EQ(f.view.titleLabel()->text(), QStringLiteral("Recognized text"));
    EXPECT_EQ(f.view.titleLabel()->font().pixelSize(), 13);
    EXPECT_EQ(f.view.titleLabel()->font().weight(), QFont::DemiBold);
    // The row is 44 points high under the window's top edge, its controls
    // 16 points in from the sides, Save before Copy at the trailing end.
    QWidget* row = f.view.sourceToggle()->parentWidget();
    EXPECT_EQ(row->geometry(), QRect(0, 0, 800, 44));
    EXPECT_EQ(f.view.sourceToggle()->x(), 16);
    // QRect::right() is the last column inside the rectangle, one less than x plus width. A 16
    // point margin in 800 therefore ends at 783.
    EXPECT_EQ(f.view.copyButton()->geometry().right(), 800 - 16 - 1);
    EXPECT_LT(f.view.saveButton()->geometry().right(), f.view.copyButton()->x());
    EXPECT_GE(f.view.saveButton()->height(), 28);

    // Toggling the panel from the row.
    EXPECT_EQ(f.view.sourceToggle()->accessibleName(), QStringLiteral("Hide source"));
    QTest::mouseClick(f.view.sourceToggle(), Qt::LeftButton);
    EXPECT_FALSE(f.view.showsSource());
    // The view's own flag and the workspace's are both checked, since a toggle that changed only
    // one would leave the button and the panel out of step.
    EXPECT_FALSE(f.view.workspace()->panelPresented());
    EXPECT_EQ(f.view.sourceToggle()->accessibleName(), QStringLiteral("Show source"));
    QTest::mouseClick(f.view.sourceToggle(), Qt::LeftButton);
    EXPECT_TRUE(f.view.showsSource());
    EXPECT_TRUE(f.view.workspace()->panelPresented());

    // Copy is the prominent accent button: its fill beside the label.
    f.recognised(QStringLiteral("Total 12.40"));
    // There must be text first, because Copy is disabled without it and could be painted
    // differently. The point lies 4 pixels in from the left at half height, to stay clear of the
    // label.
    const QColor fill = pixel(f.view.copyButton(), QPoint(4, f.view.copyButton()->height() / 2));
    // The accent's parts come to 163, 226 and 201 out of 255. The tolerance of 8 leaves room for
    // blending and rounding.
    EXPECT_NEAR(fill.red(), int(0.64 * 255), 8);
    EXPECT_NEAR(fill.green(), int(0.89 * 255), 8);
    EXPECT_NEAR(fill.blue(), int(0.79 * 255), 8);
}

// Tries both sides of the width at which the layout changes: 625 is the narrowest window with the
// panel beside the editor, and 624 the widest with it floating.
TEST(OCRView, TheSourcePanelSitsBesideTheEditorOrFloatsOverItByWidth)
{
    struct Case {
        int width;
        bool floating;
    };
    // Beside from 224 + 400 + 1 points on.
    for (const Case c : {Case{800, false}, Case{625, false}, Case{624, true}, Case{540, true}}) {
        SCOPED_TRACE(c.width);
        ViewFixture f(QSize(c.width, 560));
        QWidget* panel = f.view.sidebar();
        QWidget* editorArea = f.view.editor()->parentWidget();
        // The panel may still be sliding when the window opens, and positions read during the
        // slide would be wrong.
        ASSERT_TRUE(ocrviews::waitUntil([&] { return !f.view.workspace()->isSliding(); }));
        // Both widgets sit inside other widgets, so their corners are mapped to the view to make
        // the two rectangles comparable.
        const QRect panelRect(panel->mapTo(&f.view, QPoint()), panel->size());
        const QRect editorRect(editorArea->mapTo(&f.view, QPoint()), editorArea->size());
        EXPECT_EQ(panelRect.left(), 0);
        EXPECT_EQ(panelRect.width(), 224);
        // Under the action row and its rule.
        EXPECT_EQ(panelRect.top(), 45);
        EXPECT_EQ(f.view.workspace()->overlays(), c.floating);
        EXPECT_EQ(f.shown(f.view.workspace()->dismissButton()), c.floating);
        if (c.floating) {
            // The editor keeps the whole width under the panel.
            EXPECT_LT(editorRect.left(), panelRect.right());
            // While the panel covers part of it the editor takes no input, even though the model
            // is idle.
            EXPECT_FALSE(f.view.editor()->isEnabled());
        } else {
            EXPECT_GE(editorRect.left(), panelRect.right());
            EXPECT_EQ(editorRect.right(), c.width - 1);
            // At 625 this is exactly met: 625 less 224 for the panel and 1 between them leaves
            // 400. At 800 the editor gets 575.
            EXPECT_GE(editorRect.width(), 400);
            EXPECT_TRUE(f.view.editor()->isEnabled());
        }
    }
}

// A width of 560 is below the 625 needed for both side by side, so the panel starts out floating.
TEST(OCRView, AFloatingPanelIsDismissedByAClickOnTheDimmedEditor)
{
    ViewFixture f(QSize(560, 560));
    ASSERT_TRUE(f.view.workspace()->overlays());
    QPushButton* dismiss = f.view.workspace()->dismissButton();
    // Clicks 10 points in from the button's right edge, well away from the panel on the left,
    // which would otherwise take the click.
    QTest::mouseClick(dismiss, Qt::LeftButton, Qt::NoModifier, QPoint(dismiss->width() - 10, dismiss->height() / 2));
    EXPECT_FALSE(f.view.showsSource());
    EXPECT_FALSE(f.view.sourceToggle()->isPresented());
    // The editor's state is read only after the slide has ended.
    ASSERT_TRUE(ocrviews::waitUntil([&] { return !f.view.workspace()->isSliding(); }));
    EXPECT_TRUE(f.view.editor()->isEnabled());
}

TEST(OCRView, StaysDarkUnderALightSystemAppearance)
{
    ViewFixture f;
    // The test proves nothing unless the system is light, so a fixture changed to dark stops it
    // here.
    ASSERT_FALSE(f.appearance.dark());
    const QImage image = f.view.grab().toImage();
    // The editor's area, the sidebar's empty lower part and the status line
    // are all near black.
    for (const QPoint at : {QPoint(600, 400), QPoint(100, 500), QPoint(700, 545)}) {
        const QColor colour = image.pixelColor(at);
        EXPECT_LT(colour.lightness(), 40) << at.x() << "," << at.y() << " " << colour.name().toStdString();
    }
    // The tool backdrop lies behind the whole view: black, thinning towards
    // the bottom, where over white it lets 16 % through.
    QImage layers(f.view.size(), QImage::Format_ARGB32_Premultiplied);
    // White stands in for whatever lies behind the view, so that a translucent backdrop shows up
    // as grey.
    layers.fill(Qt::white);
    // Draws only the child widgets and leaves out the window's own background, which would
    // otherwise cover the white and hide how much the backdrop lets through.
    f.view.render(&layers, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_LT(layers.pixelColor(QPoint(400, 0)).lightness(), 8);
    // Row 559 is the last of 560. There 16 % of white's 255 gives about 41.
    EXPECT_NEAR(layers.pixelColor(QPoint(400, 559)).red(), 41, 6);
    // The title is drawn light on it.
    QLabel* title = f.view.titleLabel();
    EXPECT_GT(title->palette().color(QPalette::WindowText).lightness(), 200);
}

// Symbols are found by name at run time, so a misspelt or missing one would build without
// complaint and show as a gap.
TEST(OCRView, EverySymbolTheWindowShowsIsDrawn)
{
    for (const char* symbol : {"sidebar.left", "square.and.arrow.down", "doc.on.doc", "text.viewfinder",
                               "exclamationmark.triangle", "photo", "folder", "viewfinder"}) {
        EXPECT_FALSE(SymbolCatalog::pixmap(QString::fromLatin1(symbol), 16, Qt::white).isNull()) << symbol;
    }
}

// Writes pictures for a person to look at and runs only when a folder is named in the environment.
// It checks that the files were saved, not what they look like.
TEST(OCRView, PicturesWhenAsked)
{
    const QString folder = qEnvironmentVariable("PIERLANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PIERLANE_SCREENSHOT_DIR not set";
    ViewFixture f;
    // Waits for the slide and for pending updates first, so that a picture does not catch the
    // panel halfway.
    const auto save = [&](const char* name) {
        ocrviews::waitUntil([&] { return !f.view.workspace()->isSliding(); });
        ocrviews::settle();
        // The folder must already exist, since saving does not create it. The name "fresh" gives
        // text-recognition-fresh.png.
        EXPECT_TRUE(f.view.grab().save(folder + QStringLiteral("/text-recognition-%1.png").arg(QLatin1String(name))));
    };
    save("fresh");
    f.recognised(QStringLiteral("Invoice 2041\nTotal 12.40 EUR\nThank you for your order."),
                 QStringLiteral("scanned-invoice-from-the-quarterly-supplier-meeting-page-3.png"));
    // Opens both folding groups so that their contents are in the picture too.
    f.view.sidebar()->permissionDetails()->group()->setExpanded(true);
    f.view.sidebar()->detailsGroup()->setExpanded(true);
    save("result");
    f.failed(OCRError::malformedImage);
    save("error");
    f.recognising();
    save("busy");
    // 580 is below the 625 needed side by side, so this picture has the panel floating, with the
    // recognition still running.
    f.view.resize(580, 560);
    save("narrow");
}

// Checks that the error and the message below it both get the height their wrapped text needs,
// without running into each other or out of the window.
TEST(OCRView, TheStatusAreaGrowsToShowItsWholeText)
{
    // In the narrowest window the longest sentence takes more than one line;
    // the area grows rather than cutting it.
    ViewFixture f(QSize(360, 440));
    f.failed(OCRError::imageTooLarge);
    ocrviews::settle();
    QLabel* error = f.view.errorLabel();
    ASSERT_TRUE(f.shown(f.view.errorRow()));
    const int lineSpacing = error->fontMetrics().lineSpacing();
    // Makes sure the sentence really wraps at this width; on a single line the checks below would
    // prove little.
    EXPECT_GE(error->height(), 2 * lineSpacing);
    // heightForWidth() is the height the wrapped text needs at the label's actual width, so
    // anything lower would cut off lines.
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    // The message still shows in full below it, inside the window.
    QLabel* message = f.view.messageLabel();
    const QRect messageRect(message->mapTo(&f.view, QPoint()), message->size());
    // The right side is the last row of the error label, so the message has to start below it.
    EXPECT_GT(messageRect.top(), error->mapTo(&f.view, QPoint()).y() + error->height() - 1);
    // bottom() is the last row inside the rectangle, so this leaves at least 8 free rows under the
    // message. In a window 440 high it may end at 431 at the latest.
    EXPECT_LE(messageRect.bottom(), f.view.height() - 9);
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
}
