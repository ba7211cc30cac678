// The notch clipboard tab's inline confirmation: its texts per request, its
// two buttons calling back, no key that confirms, and a long message that
// wraps instead of being cut.

#include "clipboard/notch/NotchClipboardConfirmation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

// The panel is built with empty callbacks, which is enough because no button is pressed here.
TEST(NotchClipboardConfirmation, EachRequestSaysWhatItGuards)
{
    struct Row {
        ClipboardManagerConfirmation request;
        const char* title;
        const char* message;
        const char* confirm;
    };
    const Row rows[] = {
        {ClipboardManagerConfirmation::clear, "Clear clipboard history?",
         "All saved clips and page images will be removed from this computer.", "Clear history"},
        {ClipboardManagerConfirmation::disable, "Turn off history?",
         "Stops saving copies and removes saved history and page images.", "Turn off and clear"},
        {ClipboardManagerConfirmation::previews, "Allow page previews?",
         "Loading a preview contacts the link’s public website and image host. Images are saved on this computer.",
         "Allow previews"},
    };
    for (const Row& row : rows) {
        NotchClipboardConfirmation panel(row.request, {}, {});
        EXPECT_EQ(panel.objectName(), QStringLiteral("PierLane.Notch.Clipboard.Confirmation"));
        EXPECT_EQ(panel.titleLabel()->text(), QString::fromUtf8(row.title));
        // Read as UTF-8 because the message about previews holds a curly apostrophe, which Latin-1
        // would turn into other characters.
        EXPECT_EQ(panel.messageLabel()->text(), QString::fromUtf8(row.message));
        EXPECT_EQ(panel.confirmButton()->text(), QString::fromUtf8(row.confirm));
        EXPECT_EQ(panel.cancelButton()->text(), QStringLiteral("Cancel"));
        // As plain text the title is shown letter for letter, with no markup read into it.
        EXPECT_EQ(panel.titleLabel()->textFormat(), Qt::PlainText);
    }
}

// A destructive answer must take a deliberate click: keys sent to the panel reach neither
// callback, and each button then answers exactly once.
TEST(NotchClipboardConfirmation, TheButtonsAnswerAndNoKeyConfirms)
{
    struct Row {
        const char* name;
        bool pressConfirm;
        int confirmed;
        int cancelled;
    };
    for (const Row& row : {Row{"confirm", true, 1, 0}, Row{"cancel", false, 0, 1}}) {
        int confirmed = 0;
        int cancelled = 0;
        NotchClipboardConfirmation panel(ClipboardManagerConfirmation::clear, [&] { ++confirmed; },
                                         [&] { ++cancelled; });
        panel.show();
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(&panel, Qt::Key(key));
        // The sum covers both answers, so a key that cancelled would fail here just as one that
        // confirmed.
        EXPECT_EQ(confirmed + cancelled, 0) << row.name;
        (row.pressConfirm ? panel.confirmButton() : panel.cancelButton())->click();
        EXPECT_EQ(confirmed, row.confirmed) << row.name;
        EXPECT_EQ(cancelled, row.cancelled) << row.name;
        EXPECT_FALSE(panel.confirmButton()->isDefault());
        // Checked beside isDefault() because in a dialog Return also presses an auto-default
        // button, even if it was not made the default.
        EXPECT_FALSE(panel.confirmButton()->autoDefault());
    }
}

TEST(NotchClipboardConfirmation, ALongMessageWrapsAndPushesTheButtonsDown)
{
    NotchClipboardConfirmation panel(ClipboardManagerConfirmation::previews, {}, {});
    // Narrow enough that the message about previews, the longest of the three, cannot fit on one
    // line.
    panel.resize(220, 200);
    panel.show();
    QLabel* message = panel.messageLabel();
    EXPECT_TRUE(message->wordWrap());
    const int oneLine = message->fontMetrics().height();
    // Two line heights or more mean that the label really grew. Word wrap being on would not show
    // that, since a layout could still cut the text.
    EXPECT_GE(message->height(), 2 * oneLine);
    EXPECT_GE(panel.confirmButton()->geometry().top(), message->geometry().bottom());
}
