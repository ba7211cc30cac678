// The take's save panel as the Qt file dialog shows it (offscreen): what it
// says and proposes, that it blocks nothing, and what each way out answers.
#include "recorder/views/RecordingFileDialogSavePanel.h"

#include "support/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// Drives the take's save panel through its own Qt widgets and records what comes back. A test
// presents a request that proposes a name in a temporary folder, then finds the name field and the
// buttons by object name and types or clicks as a user would. The callback writes into an Answers
// object by reference, where the count matters as much as the value: a cancelled panel and one
// that never answered both leave the last answer empty.
struct Answers {
    int count = 0;
    std::optional<QUrl> last;
};

RecordingSavePanelRequest takeRequest(const QString& folder)
{
    // The trailing slash makes the URL stand for the folder itself; without it the last part of
    // the path would read as a file name.
    return RecordingSavePanelRequest::forTake(QStringLiteral("PierLane-Recording-2025-03-01T09-15-30Z.mp4"),
                                              QUrl::fromLocalFile(folder + QLatin1Char('/')));
}

// Presents a take's request proposing a name in `folder`; its answers go
// to `answers`.
void presentTake(RecordingFileDialogSavePanel& panel, const QString& folder, Answers& answers)
{
    panel.present(takeRequest(folder), [&answers](std::optional<QUrl> chosen) {
        ++answers.count;
        answers.last = chosen;
    });
}

} // namespace

TEST(RecordingFileDialogSavePanel, ShowsTheTakesRequestInAFreeStandingDialog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingFileDialogSavePanel panel;
    Answers answers;
    presentTake(panel, folder.path(), answers);
    QFileDialog* dialog = panel.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save original recording"));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    // The lookups by object name below depend on this option: a native dialog would have no Qt
    // line edit or button box to find.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // With ReadOnly set the dialog would not let the user create a folder for the take.
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    // A taken name gets the next number, so nothing is asked about replacing.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Start countdown"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("MPEG-4 movie (*.mp4)")});
    EXPECT_EQ(dialog->directory().absolutePath(), folder.path());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("PierLane-Recording-2025-03-01T09-15-30Z.mp4"));
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("recordingSavePanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("The full source is preserved. Follow mouse and Auto zoom are applied in "
                                              "the editor when enabled."));
    EXPECT_TRUE(message->isVisible());
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
    // The label is read from the button itself as well as through labelText, so it is known to
    // reach what the user clicks.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("Start countdown"));
    EXPECT_EQ(answers.count, 0);
    panel.close();
}

TEST(RecordingFileDialogSavePanel, AnswersTheChosenFileWithItsSuffixOrNothing)
{
    struct Case {
        const char* name;
        const char* typed; // typed into the name field; null: cancelled
        const char* expected;
    };
    // The suffix is compared without regard to case, so Demo.MP4 stays as typed. Another suffix is
    // not replaced but counts as part of the name: Demo.mov becomes Demo.mov.mp4.
    const Case cases[] = {
        {"the proposed name", "PierLane-Recording-2025-03-01T09-15-30Z.mp4",
         "PierLane-Recording-2025-03-01T09-15-30Z.mp4"},
        {"a name without a suffix", "Demo", "Demo.mp4"},
        {"a name with a capital suffix", "Demo.MP4", "Demo.MP4"},
        {"a name with another suffix", "Demo.mov", "Demo.mov.mp4"},
        {"cancelled", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        RecordingFileDialogSavePanel panel;
        Answers answers;
        presentTake(panel, folder.path(), answers);
        // A QPointer turns null when the dialog is destroyed, which the wait at the end of the
        // loop relies on; a plain pointer would dangle.
        QPointer<QFileDialog> dialog = panel.dialog();
        ASSERT_TRUE(dialog);
        if (c.typed) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(c.typed));
            // The confirm button, as a click on it.
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
        } else {
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        }
        // Checked with no turn of the event loop after the click, so this panel answers inside it,
        // and exactly once.
        ASSERT_EQ(answers.count, 1);
        if (c.expected) {
            EXPECT_EQ(answers.last, QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.expected))));
        } else {
            EXPECT_EQ(answers.last, std::nullopt);
        }
        // The dialog goes with its answer.
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
        EXPECT_EQ(panel.dialog(), nullptr);
    }
}

TEST(RecordingFileDialogSavePanel, ClosingTakesThePanelAwayWithoutAnAnswer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordingFileDialogSavePanel panel;
    Answers answers;
    presentTake(panel, folder.path(), answers);
    QPointer<QFileDialog> first = panel.dialog();
    ASSERT_TRUE(first);
    // A second request replaces the first panel, which does not answer.
    presentTake(panel, folder.path(), answers);
    QPointer<QFileDialog> second = panel.dialog();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    panel.close();
    EXPECT_EQ(panel.dialog(), nullptr);
    // Both dialogs may outlive the calls that closed them; the wait gives their deletion time to
    // happen.
    EXPECT_TRUE(waitUntil([&] { return first.isNull() && second.isNull(); }));
    // Leaves room for a late answer; a count of zero read straight away could pass before one
    // arrived.
    spinFor(20);
    EXPECT_EQ(answers.count, 0);
    // Closing with nothing open does nothing.
    panel.close();
    EXPECT_EQ(answers.count, 0);
}
