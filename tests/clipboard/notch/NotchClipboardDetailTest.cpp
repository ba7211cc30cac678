// The notch clipboard detail: the header word and symbol per kind, the body
// rules (text before link, the 6000-character cut and its note, file paths,
// the image note), the title line, the copy button's copied state and key,
// and the remove button.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/notch/NotchClipboardDetail.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ClipboardViewsHarness;
using pierlane::testsupport::fileClip;
using pierlane::testsupport::imageClip;
using pierlane::testsupport::linkClip;
using pierlane::testsupport::textClip;

namespace notch_detail_test {

// Holds one detail view together with all it depends on, so a test can build it from a single clip
// and read the results. Members are constructed in declaration order and destroyed in reverse, so
// view has to stay last: it is given the decoder and the harness's service, and its callbacks
// write to the two counters.
struct Detail {
    // The history behind the service holds just this one clip. Both callbacks capture this, so a
    // Detail must stay where it was built; a copy or move would leave the view counting into the
    // old object.
    explicit Detail(const ClipboardManagerItem& item, bool copied = false)
        : harness(QList<ClipboardManagerItem>{item})
        , view(item, *harness.service, copied, [this] { ++copies; }, [this] { ++removals; }, decoder)
    {
    }
    ClipboardManagerThumbnailDecoder decoder;
    ClipboardViewsHarness harness;
    int copies = 0;
    int removals = 0;
    NotchClipboardDetail view;
};

} // namespace notch_detail_test

using namespace notch_detail_test;

TEST(NotchClipboardDetail, TheHeaderNamesTheKindInCapitals)
{
    struct Row {
        ClipboardManagerKind kind;
        const char* symbol;
        const char* word;
    };
    // Symbol and word come from static functions, so these rows need no view. The clip built after
    // the loop ties the table to a real header.
    for (const Row& row : {Row{ClipboardManagerKind::text, "text.alignleft", "TEXT"},
                           Row{ClipboardManagerKind::image, "photo", "IMAGE"},
                           Row{ClipboardManagerKind::link, "link", "LINK"},
                           Row{ClipboardManagerKind::file, "doc", "FILE"}}) {
        EXPECT_EQ(NotchClipboardDetail::kindSymbol(row.kind), QString::fromLatin1(row.symbol));
        EXPECT_EQ(NotchClipboardDetail::kindWord(row.kind), QString::fromLatin1(row.word));
    }
    Detail file(fileClip({QStringLiteral("file:///tmp/notes.txt")}));
    EXPECT_EQ(file.view.headerWord(), QStringLiteral("FILE"));
    // The wording of the time is left open; the test asks only that there is some.
    EXPECT_FALSE(file.view.headerTime().isEmpty());
    EXPECT_EQ(file.view.objectName(), QStringLiteral("PierLane.Notch.Clipboard.Detail"));
}

TEST(NotchClipboardDetail, TheBodyIsCutAtSixThousandCharacters)
{
    struct Row {
        int length;
        int shown;
        bool note;
    };
    // The rows sit on both sides of the limit: 6000 characters appear whole with no note, while
    // 6001 lose one character and gain the note. The 12-character row covers ordinary short text.
    for (const Row& row : {Row{6000, 6000, false}, Row{6001, 6000, true}, Row{12, 12, false}}) {
        // Letters, so that nothing is trimmed from the ends.
        Detail detail(textClip(QString(row.length, QLatin1Char('x'))));
        // A fatal check, because the next lines dereference the pointer; on failure the test
        // function returns here.
        ASSERT_TRUE(detail.view.bodyText());
        EXPECT_EQ(detail.view.bodyText()->text().size(), row.shown) << row.length;
        EXPECT_EQ(detail.view.bodyText()->textFormat(), Qt::PlainText);
        // The note is a pointer that stays null when nothing was cut, so its presence is compared
        // as a bool.
        EXPECT_EQ(bool(detail.view.note()), row.note) << row.length;
        if (row.note) {
            EXPECT_EQ(detail.view.note()->text(), QStringLiteral("Preview shortened. Copy keeps the complete text."));
        }
        // A text clip has no title line.
        EXPECT_FALSE(detail.view.titleLine());
    }
}

TEST(NotchClipboardDetail, EachKindShowsItsBody)
{
    {
        Detail link(linkClip(QStringLiteral("https://example.org/a?b=1")));
        ASSERT_TRUE(link.view.titleLine());
        EXPECT_EQ(link.view.titleLine()->text(), QStringLiteral("example.org"));
        ASSERT_TRUE(link.view.bodyText());
        // A substring check pins host and path but leaves the display of the scheme and the query
        // open.
        EXPECT_TRUE(link.view.bodyText()->text().contains(QStringLiteral("example.org/a")));
        EXPECT_TRUE(link.view.previewControls());
    }
    {
        Detail image(imageClip(12, 9));
        ASSERT_TRUE(image.view.titleLine());
        EXPECT_EQ(image.view.titleLine()->text(), QStringLiteral("Copied image"));
        EXPECT_FALSE(image.view.bodyText());
        ASSERT_TRUE(image.view.note());
        EXPECT_EQ(image.view.note()->text(), QStringLiteral("Copy keeps the original image."));
        EXPECT_TRUE(image.view.thumbnail());
        EXPECT_EQ(image.view.thumbnail()->width(), 96);
        EXPECT_FALSE(image.view.previewControls());
    }
    {
        Detail files(fileClip({QStringLiteral("file:///tmp/one%20two.txt"), QStringLiteral("file:///tmp/b.pdf")}));
        // The size check is fatal because at(0) and at(1) below need two entries.
        ASSERT_EQ(files.view.fileLines().size(), 2);
        // The URL is shown as a local path with its escapes decoded, so one%20two.txt reads "one
        // two.txt". Lines keep the order of the clip's URLs.
        EXPECT_EQ(files.view.fileLines().at(0)->text(), QStringLiteral("/tmp/one two.txt"));
        EXPECT_EQ(files.view.fileLines().at(1)->text(), QStringLiteral("/tmp/b.pdf"));
        ASSERT_TRUE(files.view.note());
        EXPECT_EQ(files.view.note()->text(), QStringLiteral("Copy and drag keep the original files."));
        EXPECT_FALSE(files.view.thumbnail());
    }
}

TEST(NotchClipboardDetail, TheCopyButtonShowsTheCopiedStateAndAnswersItsKey)
{
    struct Row {
        bool copied;
        const char* text;
    };
    for (const Row& row : {Row{false, "Copy original"}, Row{true, "Copied"}}) {
        // Here the copied state arrives through the constructor; further down setCopied changes it
        // on a view that already exists.
        Detail detail(textClip(QStringLiteral("hello")), row.copied);
        QPushButton* copy = detail.view.copyButton();
        EXPECT_EQ(copy->objectName(), QStringLiteral("PierLane.Notch.Clipboard.Detail.Copy"));
        EXPECT_EQ(copy->text(), QString::fromLatin1(row.text));
        EXPECT_TRUE(copy->toolTip().isEmpty());
    }
    Detail detail(textClip(QStringLiteral("hello")));
    detail.view.setCopied(true);
    EXPECT_EQ(detail.view.copyButton()->text(), QStringLiteral("Copied"));
    detail.view.show();
    detail.view.activateWindow();
    // Keyboard shortcuts depend on the active window, so the key press has to wait until the view
    // is shown and activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&detail.view));
    QTest::keyClick(&detail.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The button already reads "Copied" at this point, so these counts also show that neither the
    // key nor the click is blocked by that state. Each adds one call to the same callback.
    EXPECT_EQ(detail.copies, 1);
    detail.view.copyButton()->click();
    EXPECT_EQ(detail.copies, 2);
}

TEST(NotchClipboardDetail, TheRemoveButtonNamesTheClip)
{
    Detail detail(textClip(QStringLiteral("grocery list")));
    QToolButton* remove = detail.view.removeButton();
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove from history"));
    // The accessible name carries the clip's text, which tells one remove button from another,
    // while the tooltip stays generic.
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove grocery list"));
    remove->click();
    EXPECT_EQ(detail.removals, 1);
    // The two callbacks have the same shape and could be swapped without a compile error; the zero
    // here would expose that.
    EXPECT_EQ(detail.copies, 0);
}
