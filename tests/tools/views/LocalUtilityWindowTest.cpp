/*
 * Drives the local utilities window from outside: a controller builds the window on its first
 * show, then the tests type and click as a user would and compare the widgets with the
 * controller's model. Widgets are found by type, visible text or accessible name, so renaming a
 * label can break a lookup here. Runs do not finish at once: a test starts one, waits with
 * waitIdle, and then reads the result, the status or the error. The fixture lends an in-memory
 * appearance and pasteboard to controllers that live inside the test bodies.
 */
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tools/desk/LocalUtilityModel.h"
#include "tools/views/LocalUtilityView.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "support/InkContrast.h"
#include "support/MenuButtonUse.h"
#include "widgets/kit/DeskToolTabs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;

namespace {

// Matches the whole text exactly, so the three dots of "Choose file…" must be the single ellipsis
// character. The search includes hidden widgets and returns the first match, or null, which
// several callers dereference without a check of their own.
QAbstractButton* button(QWidget* root, const QString& text)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Tells the input from the output by accessible name: the first plain text edit not called
// "Result" is taken as the input, whether or not it is shown at the moment.
QPlainTextEdit* editor(QWidget* root)
{
    for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>())
        if (!e->isReadOnly() || e->accessibleName() != QStringLiteral("Result"))
            if (e->accessibleName() != QStringLiteral("Result"))
                return e;
    return nullptr;
}

// The counterpart of editor(): the output is whichever plain text edit carries the accessible name
// "Result".
QPlainTextEdit* resultView(QWidget* root)
{
    for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>())
        if (e->accessibleName() == QStringLiteral("Result"))
            return e;
    return nullptr;
}

// Keeps the event loop turning while it waits, so work that reports back through events can
// finish. It gives up after 5 seconds and returns false, so callers assert on it before they read
// any outcome.
bool waitIdle(LocalUtilityModel& model)
{
    return QTest::qWaitFor([&] { return !model.isWorking() && !model.isSaving(); }, 5000);
}

// A file holding "abc" in `folder`; empty when it could not be written.
QString abcFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("abc.txt"));
    QFile file(path);
    // The file is still open here. Its destructor closes and flushes it as the function returns,
    // so the three bytes are on disk by the time the caller has the path.
    return file.open(QIODevice::WriteOnly) && file.write("abc") == 3 ? path : QString();
}

// An empty string stands for several cases: no item, more than one item, or one item without plain
// text. A comparison with a non-empty text therefore also proves that there is exactly one item.
QString onlyText(MemoryPasteboard& pasteboard)
{
    if (pasteboard.items().size() != 1)
        return {};
    return QString::fromUtf8(pasteboard.items().first().value(QStringLiteral("text/plain")));
}

class LocalUtilityWindowTest : public ::testing::Test {
protected:
    // Controllers get pointers to these two. As fixture members they outlive a controller made in
    // a test body, and gtest builds a new fixture for each test, so no clipboard content carries
    // over.
    MemorySystemAppearance appearance;
    MemoryPasteboard pasteboard;
};

} // namespace

TEST_F(LocalUtilityWindowTest, FirstShowMakesTheWindow)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    // Making the controller alone builds no window, so window() is null until the first show().
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Local utilities"));
    EXPECT_EQ(window->objectName(), QStringLiteral("PierLane.LocalUtilities"));
    EXPECT_EQ(window->size(), QSize(900, 620));
    EXPECT_EQ(window->minimumSize(), QSize(500, 460));
    // Lets pending resize and layout events run, since the pane widths read below depend on them.
    QApplication::processEvents();
    EXPECT_TRUE(controller.view()->isWide());
    EXPECT_EQ(controller.view()->inputPane()->width(), 350);
    auto* tabs = controller.view()->findChild<DeskToolTabs*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The order of the tabs matters beyond this test: others click tab(1) for Base64 and tab(2)
    // for Timestamp.
    EXPECT_EQ(tabs->tab(0)->text(), QStringLiteral("Checksum"));
    EXPECT_EQ(tabs->tab(1)->text(), QStringLiteral("Base64"));
    EXPECT_EQ(tabs->tab(2)->text(), QStringLiteral("Timestamp"));
    // No file: the row says so and the run button waits.
    EXPECT_NE(button(window, QString::fromUtf8("Choose file\u2026")), nullptr);
    ASSERT_NE(button(window, QStringLiteral("Calculate SHA-256")), nullptr);
    EXPECT_FALSE(button(window, QStringLiteral("Calculate SHA-256"))->isEnabled());
    EXPECT_FALSE(button(window, QStringLiteral("Copy"))->isEnabled());

    // A second show keeps the window where the user put it.
    window->move(window->pos() + QPoint(13, 7));
    const QPoint moved = window->pos();
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(LocalUtilityWindowTest, NarrowWindowsStackThePanes)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    LocalUtilityView* view = controller.view();
    controller.window()->resize(700, 620);
    QApplication::processEvents();
    // 700 is too narrow for panes side by side, while the 900 of the first show is wide enough;
    // the switch lies somewhere between the two.
    EXPECT_FALSE(view->isWide());
    const int area = view->inputPane()->parentWidget()->height();
    // The stacked input pane takes 56 percent of the area's height, held between 180 and 320. An
    // area of 500 gives 280; 300 would give 168 and is raised to 180; 600 would give 336 and is
    // cut to 320.
    const int expected = std::clamp(int(std::lround(0.56 * area)), 180, 320);
    EXPECT_EQ(view->inputPane()->height(), expected);
}

TEST_F(LocalUtilityWindowTest, Base64EndToEndWithControlReturn)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    QWidget* window = controller.window();
    LocalUtilityModel& model = controller.model();
    auto* tabs = controller.view()->findChild<DeskToolTabs*>();
    QTest::mouseClick(tabs->tab(1), Qt::LeftButton);
    EXPECT_EQ(model.tool(), LocalUtilityTool::base64);
    QPlainTextEdit* input = editor(window);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->placeholderText(), QStringLiteral("Paste Base64 text, for example SGVsbG8="));
    // The byte counter is found by its ending while it still reads "0 bytes". The pointer is kept,
    // so the later checks follow the same label as its number changes.
    auto* counter = [&]() -> QLabel* {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text().endsWith(QStringLiteral(" bytes")))
                return l;
        return nullptr;
    }();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("0 bytes"));
    EXPECT_FALSE(button(window, QStringLiteral("Decode text"))->isEnabled());
    input->setFocus();
    // One character is typed first to catch the change from empty to not empty: the counter moves
    // and the button becomes enabled even though "S" is not yet complete Base64. The unit stays
    // "bytes" for one as well.
    QTest::keyClicks(input, QStringLiteral("S"));
    EXPECT_EQ(counter->text(), QStringLiteral("1 bytes"));
    EXPECT_TRUE(button(window, QStringLiteral("Decode text"))->isEnabled());
    QTest::keyClicks(input, QStringLiteral("GVsbG8="));
    EXPECT_EQ(model.input(), QStringLiteral("SGVsbG8="));
    // Control+Return starts the run from inside the editor, without the button. "SGVsbG8=" is
    // eight characters that decode to the five bytes of "Hello".
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(resultView(window)->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(controller.view()->statusIcon(), QStringLiteral("checkmark.circle"));
    // The editor still holds the input; Return alone was not a run.
    EXPECT_EQ(input->toPlainText(), QStringLiteral("SGVsbG8="));

    // Copy replaces the clipboard's content in one write.
    pasteboard.setContent({PasteboardItem{{QStringLiteral("text/plain"), QByteArray("the user's text")}}});
    QTest::mouseClick(button(window, QStringLiteral("Copy")), Qt::LeftButton);
    EXPECT_EQ(onlyText(pasteboard), QStringLiteral("Hello"));
    EXPECT_EQ(model.status(), QStringLiteral("Result copied."));

    // A failed write keeps what the user had and says so in red.
    pasteboard.setContent({PasteboardItem{{QStringLiteral("text/plain"), QByteArray("the user's text")}}});
    pasteboard.setWritable(false);
    QTest::mouseClick(button(window, QStringLiteral("Copy")), Qt::LeftButton);
    EXPECT_EQ(onlyText(pasteboard), QStringLiteral("the user's text"));
    EXPECT_EQ(model.error(), QStringLiteral("The result could not be copied."));
    EXPECT_EQ(controller.view()->statusIcon(), QStringLiteral("exclamationmark.triangle"));
}

TEST_F(LocalUtilityWindowTest, TimestampEndToEnd)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    QWidget* window = controller.window();
    LocalUtilityModel& model = controller.model();
    QTest::mouseClick(controller.view()->findChild<DeskToolTabs*>()->tab(2), Qt::LeftButton);
    QPlainTextEdit* input = editor(window);
    EXPECT_EQ(input->placeholderText(), QStringLiteral("For example 0 or 1704067200.123"));
    // The format is changed on the model, not through the picker; the placeholder must follow the
    // model's change by itself.
    model.setTimeFormat(LocalUtilityTimeFormat::iso8601);
    EXPECT_EQ(input->placeholderText(), QStringLiteral("For example 2026-09-29T12:00:00Z"));
    // Noon at two hours east of UTC is 10:00 UTC, so the expected lines also prove that the offset
    // is applied and not dropped. The seconds and milliseconds name that same instant.
    QTest::keyClicks(input, QStringLiteral("2026-09-29T12:00:00+02:00"));
    QTest::mouseClick(button(window, QStringLiteral("Convert timestamp")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(resultView(window)->toPlainText(),
        QStringLiteral("ISO 8601 (UTC)\n2026-09-29T10:00:00.000Z\n\nUnix seconds\n1790676000.000\n\nUnix "
                       "milliseconds\n1790676000000"));
}

TEST_F(LocalUtilityWindowTest, ChecksumEndToEndAndClosing)
{
    QTemporaryDir folder;
    const QString path = abcFile(folder);
    ASSERT_FALSE(path.isEmpty());
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    QWidget* window = controller.window();
    LocalUtilityModel& model = controller.model();
    // Hands the file straight to the model, which avoids opening a file dialog that the test would
    // have to operate.
    model.selectSource(QUrl::fromLocalFile(path));
    EXPECT_NE(button(window, QString::fromUtf8("Change\u2026")), nullptr);
    bool namesFile = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        namesFile = namesFile || l->text() == QStringLiteral("abc.txt");
    EXPECT_TRUE(namesFile);
    // findChild takes the first line edit in the window, which the checks below rely on being the
    // field for the expected digest.
    auto* digest = window->findChild<QLineEdit*>();
    ASSERT_NE(digest, nullptr);
    // 64 hex digits are the full length of a SHA-256 digest, so the run goes on to compare. A
    // shorter entry such as the "0000" used further down ends in an error instead.
    QTest::keyClicks(digest, QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000"));
    QTest::mouseClick(button(window, QStringLiteral("Calculate SHA-256")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(model));
    // A mismatch is still a result: the computed digest, the well-known SHA-256 of "abc", is shown
    // along with the warning.
    EXPECT_EQ(resultView(window)->toPlainText(),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(model.status(), QStringLiteral("Does not match the expected SHA-256 digest."));
    EXPECT_EQ(controller.view()->statusIcon(), QStringLiteral("exclamationmark.triangle"));
    // The warning icon is the same one a failed copy shows, so the colour is checked as well to
    // tell a mismatch from an error.
    EXPECT_EQ(controller.view()->statusColor(), QColor(0xFF, 0x9F, 0x0A));

    // Closing cancels and clears the outcome; the inputs come back.
    window->close();
    EXPECT_EQ(model.status(), QStringLiteral("Cancelled. Inputs are unchanged."));
    EXPECT_EQ(model.result(), std::nullopt);
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(model.source(), QUrl::fromLocalFile(path));
    // The field's pointer from before the close is still good because the same window comes back.
    // Its 64 characters show that the typed digest was kept.
    EXPECT_EQ(digest->text().size(), 64);
    EXPECT_EQ(controller.view()->statusIcon(), QStringLiteral("info.circle"));
}

// After a result or an error, what is typed lands where the caret is: the
// edit that clears the outcome must not rewrite the field under the user's
// hands (the caret went to the start and the text was typed backwards).
TEST_F(LocalUtilityWindowTest, TypingAfterAnOutcomeGoesOnAtTheCaret)
{
    const struct {
        const char* name;
        QString input;
        bool fails;
    } cases[] = {
        {"result", QStringLiteral("SGVsbG8="), false},
        {"error", QStringLiteral("!!!!"), true},
    };
    for (const auto& c : cases) {
        // A controller for each case, so the second starts without the first one's input or
        // outcome.
        LocalUtilityWindowController controller(&appearance, &pasteboard);
        controller.show();
        LocalUtilityModel& model = controller.model();
        model.setTool(LocalUtilityTool::base64);
        QPlainTextEdit* input = editor(controller.window());
        ASSERT_NE(input, nullptr);
        input->setFocus();
        QTest::keyClicks(input, c.input);
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(waitIdle(model)) << c.name;
        ASSERT_EQ(model.error().has_value(), c.fails) << c.name;
        ASSERT_EQ(model.result().has_value(), !c.fails) << c.name;
        // Control+End puts the caret at the end of the document. Setting a plain text edit's whole
        // text sends its caret to the start, so typing at the end is what reveals a rewrite.
        QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(input, QStringLiteral("xyz"));
        const std::string typed = (c.input + QStringLiteral("xyz")).toStdString();
        // The model and the editor are compared separately, since a slip in passing text either
        // way could leave one right and the other wrong.
        EXPECT_EQ(model.input().toStdString(), typed) << c.name;
        EXPECT_EQ(input->toPlainText().toStdString(), typed) << c.name;
    }

    // The expected digest's field, typed into at its start after its
    // checksum ran (and refused the short digest).
    QTemporaryDir folder;
    const QString path = abcFile(folder);
    ASSERT_FALSE(path.isEmpty());
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    LocalUtilityModel& model = controller.model();
    model.selectSource(QUrl::fromLocalFile(path));
    auto* digest = controller.window()->findChild<QLineEdit*>();
    ASSERT_NE(digest, nullptr);
    QTest::keyClicks(digest, QStringLiteral("0000"));
    QTest::mouseClick(button(controller.window(), QStringLiteral("Calculate SHA-256")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.error().has_value());
    // Typing at the start is the telling case for a line edit, because setting its text moves the
    // caret to the end. A rewrite after the "a" would send the "b" there and give "a0000b" instead
    // of "ab0000".
    QTest::keyClick(digest, Qt::Key_Home);
    QTest::keyClicks(digest, QStringLiteral("ab"));
    EXPECT_EQ(model.expectedDigest().toStdString(), "ab0000");
    EXPECT_EQ(digest->text().toStdString(), "ab0000");
}

// The "Input format" picker stays legible through its use: hovered, with
// its menu open and after an entry was chosen (it stayed white on white).
TEST_F(LocalUtilityWindowTest, TheInputFormatPickerStaysLegibleThroughItsMenu)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    LocalUtilityModel& model = controller.model();
    model.setTool(LocalUtilityTool::timestamp);
    QApplication::processEvents();
    QToolButton* picker = nullptr;
    for (QToolButton* b : controller.window()->findChildren<QToolButton*>())
        if (b->accessibleName() == QStringLiteral("Input format"))
            picker = b;
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    double whileOpen = 0;
    // The callback measures the picker while its menu is open, before entry 2 is chosen. whileOpen
    // starts at 0, so the check below also fails if the callback never ran.
    ASSERT_TRUE(testsupport::chooseFromMenuButton(picker, 2, [&] { whileOpen = testsupport::drawnInk(picker).contrast(); }));
    EXPECT_EQ(model.timeFormat(), LocalUtilityTimeFormat::iso8601);
    EXPECT_EQ(picker->text(), QStringLiteral("ISO 8601"));
    EXPECT_GE(whileOpen, 4.5);
    EXPECT_GE(testsupport::drawnInk(picker).contrast(), 4.5);
    // Moves the pointer over the picker, so the last measurement is of its hovered look after the
    // choice.
    QTest::mouseMove(picker, picker->rect().center());
    EXPECT_GE(testsupport::drawnInk(picker).contrast(), 4.5);
}

// What is typed into the window's fields shows: the ink stands out from the
// field's fill as the window draws it (the window's white ink on the desktop
// style's white base did not).
TEST_F(LocalUtilityWindowTest, TypedTextStandsOutInEveryField)
{
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    QWidget* window = controller.window();
    LocalUtilityModel& model = controller.model();
    // Both fields are looked up once, before any tool is chosen. findChild also finds hidden
    // widgets, so it does not matter which tool's page is showing.
    QWidget* digest = window->findChild<QLineEdit*>();
    QWidget* input = editor(window);
    ASSERT_NE(digest, nullptr);
    ASSERT_NE(input, nullptr);
    const struct {
        LocalUtilityTool tool;
        QWidget* field;
    } cases[] = {
        {LocalUtilityTool::checksum, digest},
        {LocalUtilityTool::base64, input},
    };
    for (const auto& c : cases) {
        model.setTool(c.tool);
        // Gives the window a moment to swap pages and lay them out; a field that is still hidden
        // fails the next check.
        QTest::qWait(20);
        ASSERT_TRUE(c.field->isVisible()) << LocalUtilityTools::rawValue(c.tool).toStdString();
        QTest::keyClicks(c.field, QStringLiteral("MMMM"));
        // The field's fill as the window shows it, far right of the typed
        // characters, against the ink they are drawn in.
        const QImage shown = window->grab(QRect(c.field->mapTo(window, QPoint()), c.field->size())).toImage();
        const QColor fill = shown.pixelColor(shown.width() - 16, shown.height() / 2);
        // The difference of two grey values from 0 to 255, with the ink taken from the palette.
        // White on white gives 0 and fails; white on a fill of grey 40 gives 215 and passes.
        const int contrast = std::abs(qGray(fill.rgb()) - qGray(c.field->palette().color(QPalette::Text).rgb()));
        EXPECT_GE(contrast, 100) << LocalUtilityTools::rawValue(c.tool).toStdString();
    }
}

// Saves the window in use when PIERLANE_SCREENSHOT_DIR names a folder.
TEST_F(LocalUtilityWindowTest, PicturesWhenAsked)
{
    const QString folder = qEnvironmentVariable("PIERLANE_SCREENSHOT_DIR");
    // Skips in ordinary runs, so no files are written unless a folder is named. The folder must
    // exist already, since saving into a missing one fails the checks below.
    if (folder.isEmpty())
        GTEST_SKIP() << "PIERLANE_SCREENSHOT_DIR not set";
    LocalUtilityWindowController controller(&appearance, &pasteboard);
    controller.show();
    LocalUtilityModel& model = controller.model();
    model.setTool(LocalUtilityTool::timestamp);
    model.setInput(QStringLiteral("1704067200.123"));
    model.run();
    ASSERT_TRUE(waitIdle(model));
    QApplication::processEvents();
    EXPECT_TRUE(controller.window()->grab().save(folder + QStringLiteral("/local-utilities-timestamp.png")));
    // Narrower than the 700 at which the panes are already stacked, so the second picture shows
    // the stacked layout.
    controller.window()->resize(600, 640);
    QApplication::processEvents();
    EXPECT_TRUE(controller.window()->grab().save(folder + QStringLiteral("/local-utilities-narrow.png")));
}
