// The history detail pane: which elements each clip shows, the text cut at
// 6,000 characters with its note, the copied form and what ends it, the
// buttons' calls into the service, and a column whose texts take its full
// width and show whole.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/views/ClipboardManagerDetail.h"
#include "clipboard/views/ClipboardLabelFit.h"
#include "clipboard/views/ClipboardManagerPreviewControls.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace detail_test {

// One detail pane over a live service, ready to be pressed and read. The closing callback holds
// this Pane's own address, so a Pane has to stay where it was built.
struct Pane {
    // The clip under test goes in front of the others, so both are in the history before the pane
    // exists.
    explicit Pane(const ClipboardManagerItem& clip, const QList<ClipboardManagerItem>& others = {})
        : harness(QList<ClipboardManagerItem>{clip} + others)
    {
        // The pane shows the clip it is given, saved or not.
        item = clip;
        // The callback only counts. The pane therefore survives a press on its close button, and a
        // test can go on to press its other buttons.
        detail = std::make_unique<ClipboardManagerDetail>(item, *harness.service, decoder, [this] { ++closes; });
        // 290 is the width the pane gets in the window's side panel, so the texts wrap here as
        // they do there.
        detail->resize(290, 580);
    }

    ClipboardViewsHarness harness;
    ClipboardManagerThumbnailDecoder decoder;
    ClipboardManagerItem item;
    int closes = 0;
    // Declared last because it is built from the members above. Members are destroyed in reverse
    // order, so the pane goes first, while the service and the decoder are still alive.
    std::unique_ptr<ClipboardManagerDetail> detail;
};

// Takes a string rather than a character, so that a piece of two code units can count as one: the
// combined accent 6,001 times gives 12,002 units. Zero times gives an empty text.
QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace detail_test

using namespace detail_test;

// Each row names everything a clip must show. A missing element is a null pointer, which the
// checks below turn into an empty string so that one comparison serves both cases.
TEST(ClipboardManagerDetail, EachClipShowsTheElementsItCarries)
{
    struct Row {
        const char* name;
        ClipboardManagerItem clip;
        const char* kindLabel;
        const char* symbol;
        bool picture;
        const char* title;
        QStringList paths;
        const char* host; // empty: none
        const char* text; // empty: no text block
        bool preview;
    };
    // The spaces around the words tell title and text block apart: the title is trimmed to "hello
    // world", while the block keeps the text exactly as copied.
    ClipboardManagerItem textWithPicture = textClip(QStringLiteral("  hello world  "));
    textWithPicture.thumbnailPNG = encodedImage(30, 20);
    // A picture and a text together must not change the kind: this clip stays an IMAGE titled
    // "Copied image", just as the text with a thumbnail above stays a TEXT.
    ClipboardManagerItem imageWithText = imageClip(40, 30);
    imageWithText.originalText = QStringLiteral("caption");
    const Row rows[] = {
        {"text", textClip(QStringLiteral("  hello world  ")), "TEXT", "text.alignleft", false, "hello world", {}, "",
         "  hello world  ", false},
        {"text with a picture", textWithPicture, "TEXT", "text.alignleft", true, "hello world", {}, "",
         "  hello world  ", false},
        {"image", imageClip(40, 30), "IMAGE", "photo", true, "Copied image", {}, "", "", false},
        {"image with text", imageWithText, "IMAGE", "photo", true, "Copied image", {}, "", "caption", false},
        {"link", linkClip(QStringLiteral("https://example.com/a/page")), "LINK", "link", false, "example.com", {},
         "example.com", "https://example.com/a/page", true},
        {"two files", fileClip({QStringLiteral("file:///tmp/a%20b.txt"), QStringLiteral("file:///srv/c.pdf")}), "FILE",
         "doc", false, "a b.txt + 1 more", {QStringLiteral("/tmp/a b.txt"), QStringLiteral("/srv/c.pdf")}, "", "",
         false},
    };
    for (const Row& row : rows) {
        ASSERT_FALSE(row.clip.id.isNull()) << row.name;
        Pane pane(row.clip);
        ClipboardManagerDetail& detail = *pane.detail;
        EXPECT_EQ(ClipboardManagerDetail::kindLabel(row.clip.kind), QString::fromLatin1(row.kindLabel)) << row.name;
        EXPECT_EQ(ClipboardManagerDetail::kindSymbol(row.clip.kind), QString::fromLatin1(row.symbol)) << row.name;
        EXPECT_EQ(detail.picture() != nullptr, row.picture) << row.name;
        ASSERT_NE(detail.titleLine(), nullptr);
        EXPECT_EQ(detail.titleLine()->text(), QString::fromUtf8(row.title)) << row.name;
        // With its default format a QLabel guesses whether its text is markup, and a copied text
        // holding tags would be rendered instead of shown as it is.
        EXPECT_EQ(detail.titleLine()->textFormat(), Qt::PlainText) << row.name;
        QStringList paths;
        for (const QLabel* line : detail.pathLines())
            paths.append(line->text());
        EXPECT_EQ(paths, row.paths) << row.name;
        EXPECT_EQ(detail.hostLine() ? detail.hostLine()->text() : QString(), QString::fromLatin1(row.host)) << row.name;
        EXPECT_EQ(detail.textBlock() ? detail.textBlock()->text() : QString(), QString::fromLatin1(row.text))
            << row.name;
        // Every text in these rows is far below the 6,000 character limit, so a note here would be
        // a false alarm.
        EXPECT_EQ(detail.shortenedNote(), nullptr) << row.name;
        EXPECT_EQ(detail.previewControls() != nullptr, row.preview) << row.name;
        ASSERT_NE(detail.dateLine(), nullptr);
        EXPECT_FALSE(detail.dateLine()->text().isEmpty()) << row.name;
    }
}

// The rows take the pane through different forms of its preview controls by varying the link's
// scheme and the service's preview and pause settings. The last row does the same check for a long
// wrapping text.
TEST(ClipboardManagerDetail, TheColumnsTextsTakeItsFullWidthAndShowWhole)
{
    struct Row {
        const char* name;
        ClipboardManagerItem clip;
        bool previews;
        bool paused;
    };
    const Row rows[] = {
        {"an http link, saved without a web preview", linkClip(QStringLiteral("http://example.com/a/page")), true,
         false},
        {"an https link while previews are off", linkClip(QStringLiteral("https://example.com/a/page")), false,
         false},
        {"an https link ready to load", linkClip(QStringLiteral("https://example.com/a/page")), true, false},
        {"an https link while history is paused", linkClip(QStringLiteral("https://example.com/a/page")), true,
         true},
        {"a text of several sentences",
         textClip(QStringLiteral("The quarterly figures are due on Friday; please send yours to Zoë before noon so "
                                 "that the summary can go out the same afternoon.")),
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pane in the history window's side panel, at the window's first size.
        ClipboardViewsHarness harness({row.clip}, row.previews, row.paused);
        // Passing the clip's id opens it at once, which is why a detail pane can be found in the
        // view without a click.
        ClipboardManagerView view(*harness.service, row.clip.id);
        view.resize(1080, 580);
        view.show();
        auto* detail = view.findChild<ClipboardManagerDetail*>();
        ASSERT_NE(detail, nullptr);
        // Asked before any width is read, so the numbers below come from a settled layout. The
        // list names the labels that do not fit, and goes into the failure message.
        const QStringList cut = labelsCutShortOnceSettled(*detail);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        // The side panel's 290 points less the pane's margins of 20 (and a
        // scroll bar, should one show).
        const int column = detail->column()->width();
        // The bound is 290 - 40 - 12 = 238. Without a scroll bar the column would be 250, and both
        // pass.
        EXPECT_GE(column, 290 - 2 * 20 - 12);
        ASSERT_NE(detail->textBlock(), nullptr);
        // Equality rather than a lower bound: a label that took only the width it asked for would
        // be narrower than the column.
        EXPECT_EQ(detail->textBlock()->width(), column);
        EXPECT_EQ(detail->titleLine()->width(), column);
        // Just the link rows have these controls; the plain text row skips this check.
        if (ClipboardManagerPreviewControls* controls = detail->previewControls()) {
            EXPECT_EQ(controls->width(), column);
        }
    }
}

// The limit counts characters as a reader sees them, not code units, and is inclusive: 6,000 pass
// untouched and 6,001 lose one and gain the note.
TEST(ClipboardManagerDetail, TextIsCutAtSixThousandCharactersWithANote)
{
    struct Row {
        const char* name;
        QString text;
        int shownCharacters;
        bool note;
    };
    // "é" written as e and a combining accent is one character of two code units.
    const QString combined = QStringLiteral("e\u0301");
    // The combined rows expose a cut made by code units: 6,000 such characters are 12,000 units,
    // so cutting at 6,000 units would show half of them and add a note.
    const Row rows[] = {
        {"exactly the limit", repeated(QStringLiteral("a"), 6000), 6000, false},
        {"one over", repeated(QStringLiteral("a"), 6001), 6000, true},
        {"combined characters at the limit", repeated(combined, 6000), 6000, false},
        {"combined characters over", repeated(combined, 6001), 6000, true},
    };
    for (const Row& row : rows) {
        Pane pane(textClip(row.text));
        ASSERT_NE(pane.detail->textBlock(), nullptr) << row.name;
        const QString shown = pane.detail->textBlock()->text();
        // Compares with as much of the original as is shown, so nothing may be changed or
        // appended, such as an ellipsis. The length is checked separately below.
        EXPECT_EQ(shown, row.text.left(shown.size())) << row.name;
        // Turns the expected characters into code units, the measure of QString::size(): 6,000 * 2
        // = 12,000 for the combined rows, 6,000 * 1 for the others.
        const qsizetype unitsPerCharacter = row.text.startsWith(combined) ? 2 : 1;
        EXPECT_EQ(shown.size(), row.shownCharacters * unitsPerCharacter) << row.name;
        EXPECT_EQ(pane.detail->shortenedNote() != nullptr, row.note) << row.name;
        if (row.note) {
            EXPECT_EQ(pane.detail->shortenedNote()->text(),
                      QStringLiteral("Preview shortened. Copy keeps the complete text."));
        }
    }
}

// The copied form depends on two things, the service's status and the identity of the clip shown.
// The test ends it once through each, copying again in between.
TEST(ClipboardManagerDetail, CopiedLastsUntilAnotherStatusOrAnotherClip)
{
    const ClipboardManagerItem second = textClip(QStringLiteral("second"), 5);
    Pane pane(textClip(QStringLiteral("first")), {second});
    ClipboardManagerDetail& detail = *pane.detail;
    ClipboardManagerService& service = *pane.harness.service;
    EXPECT_EQ(detail.copyButton()->text(), QStringLiteral("Copy original"));
    EXPECT_EQ(detail.copyButton()->objectName(), QStringLiteral("clipboard.detail.copy"));
    EXPECT_EQ(detail.copyButton()->toolTip(), QStringLiteral("Copy saved item (Ctrl+Shift+C)"));

    detail.show();
    QTest::mouseClick(detail.copyButton(), Qt::LeftButton);
    EXPECT_TRUE(detail.copied());
    EXPECT_EQ(detail.copyButton()->text(), QStringLiteral("Copied"));
    // value() gives an empty default for a missing item or type, so a copy that wrote nothing
    // fails the comparison instead of crashing.
    EXPECT_EQ(pane.harness.pasteboard.items().value(0).value(ClipboardManagerPasteboardPolicy::plainTextType),
              QByteArray("first"));

    // A second copy keeps the status as it is: the pane stays copied.
    QTest::mouseClick(detail.copyButton(), Qt::LeftButton);
    EXPECT_TRUE(detail.copied());

    // Pausing gives the service another status. The pane was not touched, so it has to follow the
    // service by itself.
    service.setPaused(true, 0);
    EXPECT_FALSE(detail.copied());
    EXPECT_EQ(detail.copyButton()->text(), QStringLiteral("Copy original"));

    QTest::mouseClick(detail.copyButton(), Qt::LeftButton);
    ASSERT_TRUE(detail.copied());
    // The same clip, changed, keeps the form; another clip ends it.
    ClipboardManagerItem changed = detail.item();
    // Only the page title differs; the id is the same. Comparing whole clips instead of ids would
    // end the copied form here.
    changed.pageTitle = QStringLiteral("Renamed");
    detail.setItem(changed);
    EXPECT_TRUE(detail.copied());
    // The status still says that something was copied, but it was not this clip, so the status
    // alone cannot decide the button's text.
    detail.setItem(service.items().value(1));
    EXPECT_FALSE(detail.copied());
}

// The copied form must come from the service's answer, not from the press itself.
TEST(ClipboardManagerDetail, ACopyThatFailsStaysUncopied)
{
    // A clip the history no longer holds cannot be copied.
    Pane pane(textClip(QStringLiteral("kept")));
    // Handed to the pane but not to the service, so the service has no clip with this id to copy.
    ClipboardManagerItem stranger = textClip(QStringLiteral("never saved"));
    pane.detail->setItem(stranger);
    pane.detail->show();
    QTest::mouseClick(pane.detail->copyButton(), Qt::LeftButton);
    EXPECT_FALSE(pane.detail->copied());
    EXPECT_EQ(pane.detail->copyButton()->text(), QStringLiteral("Copy original"));
}

TEST(ClipboardManagerDetail, TheShortcutCopiesCloseOnlyClosesAndRemovalRemoves)
{
    Pane pane(textClip(QStringLiteral("shortcut")));
    ClipboardManagerDetail& detail = *pane.detail;
    ClipboardManagerService& service = *pane.harness.service;
    detail.show();
    detail.activateWindow();
    // Shortcuts work only in the active window, so a key sent earlier would be lost and the test
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&detail));
    // Sent to the pane, not to the copy button: the shortcut must work without the button having
    // the focus.
    QTest::keyClick(&detail, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(detail.copied());
    EXPECT_EQ(service.status(), QStringLiteral("Copied"));

    // Kept to show that closing leaves the history alone.
    const qsizetype before = service.items().size();
    QTest::mouseClick(detail.closeButton(), Qt::LeftButton);
    EXPECT_EQ(pane.closes, 1);
    EXPECT_EQ(service.items().size(), before);
    EXPECT_EQ(detail.closeButton()->accessibleName(), QStringLiteral("Close details"));
    EXPECT_EQ(detail.closeButton()->toolTip(), QStringLiteral("Close details"));

    // The pane is still there because closing was only counted. Removing goes to the service and
    // does not ask for closing a second time, so the count stays at 1.
    QTest::mouseClick(detail.removeButton(), Qt::LeftButton);
    EXPECT_TRUE(service.items().isEmpty());
    EXPECT_EQ(service.status(), QStringLiteral("Clip removed"));
    EXPECT_EQ(pane.closes, 1);
}
