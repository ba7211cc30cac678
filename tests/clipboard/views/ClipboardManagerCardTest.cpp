// The history card: its summary, preview and meta line for each kind of clip,
// the copied form of its copy button, which control calls which action, the
// context menu and the names screen readers and scripts find.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/NativeSymbol.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace card_test {

// Builds history cards from sample clips, works their controls and compares texts, symbols,
// accessible names and callback counts with expected rows. makeCard() connects the card's three
// actions to counters in a Calls that the test owns, so a click or menu entry shows up as a raised
// count. The callbacks hold that Calls by reference, so it is declared before the card and
// outlives it. Tests that click show the card first and wait until it is exposed; the others read
// it unshown.
struct Calls {
    // The order of the fields matters: the rows fill a Calls by position as select, copy, remove,
    // so {0, 1, 0} stands for one copy and nothing else.
    int select = 0;
    int copy = 0;
    int remove = 0;
};

// The caller keeps both calls and decoder alive while the card exists; they are lent by reference,
// and the tests declare them ahead of the card.
std::unique_ptr<ClipboardManagerCard> makeCard(const ClipboardManagerItem& clip, Calls& calls,
                                               ClipboardManagerThumbnailDecoder& decoder, bool copied = false)
{
    // Filled by position, so the order here has to match that of the card's Actions.
    ClipboardManagerCard::Actions actions{[&calls] { ++calls.select; }, [&calls] { ++calls.copy; },
                                          [&calls] { ++calls.remove; }};
    auto card = std::make_unique<ClipboardManagerCard>(clip, false, actions, copied, decoder);
    // Gives the card a fixed size, so that the layout has a width to work with although no window
    // holds it.
    card->resize(600, 80);
    return card;
}

} // namespace card_test

using namespace card_test;

TEST(ClipboardManagerCard, SummaryPreviewAndMetaLineForEachKindOfClip)
{
    // Well past the 180 characters that a summary keeps, so the "long text" row sees the cut.
    const QString longText = QString(500, QLatin1Char('w'));
    ClipboardManagerItem rejectedFiles = fileClip({QStringLiteral("file:///srv/a.txt")});
    // A relative path isn't a file URL. With no valid file to name, the summary falls back to
    // "Original image", while the kind word stays "File".
    rejectedFiles.originalFileURLs = QStringList{QStringLiteral("relative/path.txt")};
    ClipboardManagerItem linkWithPicture = linkClip(QStringLiteral("https://example.com/page"));
    linkWithPicture.thumbnailPNG = encodedImage(40, 20);
    ClipboardManagerItem unreadablePicture = textClip(QStringLiteral("note"));
    // These bytes can't be decoded, yet the row expects a thumbnail view: having thumbnail bytes
    // is what decides between picture and symbol, not whether they can be read.
    unreadablePicture.thumbnailPNG = QByteArray("not a png");
    struct Row {
        const char* name;
        ClipboardManagerItem clip;
        QString summary;
        const char* kindWord;
        bool thumbnail;
        const char* symbol; // when no thumbnail
    };
    // Text keeps its spaces and tabs in the summary. Files are listed by decoded last path part,
    // joined with a comma and a space, so b%20c.pdf appears as "b c.pdf".
    const Row rows[] = {
        {"text", textClip(QStringLiteral("  hello\tthere  ")), QStringLiteral("  hello\tthere  "), "Text", false,
         "text.alignleft"},
        {"long text", textClip(longText), QString(180, QLatin1Char('w')), "Text", false, "text.alignleft"},
        {"link", linkClip(QStringLiteral("https://example.com/page")), QStringLiteral("https://example.com/page"),
         "Link", false, "link"},
        {"link with a picture", linkWithPicture, QStringLiteral("https://example.com/page"), "Link", true, ""},
        {"image", imageClip(30, 20), QStringLiteral("Original image"), "Image", true, ""},
        {"three files",
         fileClip({QStringLiteral("file:///srv/a.txt"), QStringLiteral("file:///srv/b%20c.pdf"),
                   QStringLiteral("file:///home/d.png")}),
         QStringLiteral("a.txt, b c.pdf, d.png"), "File", false, "doc"},
        {"rejected files", rejectedFiles, QStringLiteral("Original image"), "File", false, "doc"},
        {"unreadable picture", unreadablePicture, QStringLiteral("note"), "Text", true, ""},
    };
    ClipboardManagerThumbnailDecoder decoder;
    for (const Row& row : rows) {
        ASSERT_FALSE(row.clip.id.isNull()) << row.name;
        Calls calls;
        auto card = makeCard(row.clip, calls, decoder);
        EXPECT_EQ(ClipboardManagerCard::summary(row.clip), row.summary) << row.name;
        EXPECT_EQ(card->summaryLine()->text(), row.summary) << row.name;
        // Clip text comes from other programs. As plain text, a copied piece of HTML is shown as
        // typed instead of being rendered by the label.
        EXPECT_EQ(card->summaryLine()->textFormat(), Qt::PlainText) << row.name;
        EXPECT_EQ(card->titleLine()->text(), row.clip.title()) << row.name;
        // Checks just the kind word and the separator after it; the rest of the meta line is left
        // open.
        EXPECT_TRUE(card->metaLine()->text().startsWith(QString::fromLatin1(row.kindWord) + QStringLiteral("  ·  ")))
            << row.name;
        EXPECT_EQ(card->thumbnail() != nullptr, row.thumbnail) << row.name;
        if (!row.thumbnail) {
            // Stops the test before the next line would go through a null symbol.
            ASSERT_NE(card->symbol(), nullptr) << row.name;
            EXPECT_EQ(card->symbol()->name(), QString::fromLatin1(row.symbol)) << row.name;
        }
    }
}

TEST(ClipboardManagerCard, TheCopyButtonShowsTheCopiedFormAndTheNamesFollowTheTitle)
{
    const ClipboardManagerItem clip = textClip(QStringLiteral("Quarterly numbers"));
    ClipboardManagerThumbnailDecoder decoder;
    struct Row {
        bool copied;
        const char* symbol;
        const char* help;
        const char* copyName;
    };
    // The copied flag changes the button's symbol, tooltip and accessible name together; the title
    // at the end of the name stays.
    for (const Row& row : {Row{false, "doc.on.doc", "Copy original", "Copy Quarterly numbers"},
                           Row{true, "checkmark", "Copied", "Copied Quarterly numbers"}}) {
        Calls calls;
        auto card = makeCard(clip, calls, decoder, row.copied);
        EXPECT_EQ(card->copyButton()->symbol(), QString::fromLatin1(row.symbol));
        EXPECT_EQ(card->copyButton()->toolTip(), QString::fromLatin1(row.help));
        EXPECT_EQ(card->copyButton()->accessibleName(), QString::fromLatin1(row.copyName));
        // The content keeps its own name whatever the copy button says.
        EXPECT_EQ(card->content()->accessibleName(), QStringLiteral("Copy Quarterly numbers"));
        EXPECT_EQ(card->content()->toolTip(), QStringLiteral("Click to copy · Drag to another app"));
        EXPECT_EQ(card->detailsButton()->accessibleName(), QStringLiteral("View details for Quarterly numbers"));
        EXPECT_EQ(card->detailsButton()->toolTip(), QStringLiteral("View details"));
        // Scripts find the card's content by this name, so the exact form counts: the clip's id
        // without braces, in upper case.
        EXPECT_EQ(card->content()->objectName(),
                  QStringLiteral("clipboard.card.copy.") + clip.id.toString(QUuid::WithoutBraces).toUpper());
    }
}

TEST(ClipboardManagerCard, EachControlCallsItsAction)
{
    struct Row {
        const char* name;
        std::function<void(ClipboardManagerCard&)> act;
        Calls expected;
    };
    // Clicks the drag overlay and not the content, since the overlay covers it and takes the
    // mouse. A press and release at one point stay under the drag threshold and count as a copy.
    auto clickOnContent = [](ClipboardManagerCard& card) {
        ClipboardDragSource* overlay = card.dragSource();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, overlay->height() / 2));
    };
    // Makes the row's action for one menu entry. The inner lambda copies index, because it runs
    // long after this call has returned.
    auto menuEntry = [](int index) {
        return [index](ClipboardManagerCard& card) {
            // makeContextMenu() hands the menu over to its caller, so it is held here and deleted
            // at the end of the call.
            std::unique_ptr<QMenu> menu(card.makeContextMenu());
            QList<QAction*> entries;
            // Separators are left out, so index counts real entries: 2 is "Remove from history",
            // although it is the fourth action in the menu.
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries.append(action);
            }
            // Runs the entry's action directly, without opening the menu, which would wait for
            // input.
            entries.at(index)->trigger();
        };
    };
    const Row rows[] = {
        {"click on the content", clickOnContent, {0, 1, 0}},
        {"double click copies twice and opens nothing",
         [&](ClipboardManagerCard& card) {
             // Two whole clicks in a row, with a copy expected from both and no selection.
             clickOnContent(card);
             clickOnContent(card);
         },
         {0, 2, 0}},
        {"copy button", [](ClipboardManagerCard& card) { QTest::mouseClick(card.copyButton(), Qt::LeftButton); },
         {0, 1, 0}},
        {"details button", [](ClipboardManagerCard& card) { QTest::mouseClick(card.detailsButton(), Qt::LeftButton); },
         {1, 0, 0}},
        {"menu: Copy original", menuEntry(0), {0, 1, 0}},
        {"menu: View details", menuEntry(1), {1, 0, 0}},
        {"menu: Remove from history", menuEntry(2), {0, 0, 1}},
    };
    ClipboardManagerThumbnailDecoder decoder;
    for (const Row& row : rows) {
        Calls calls;
        auto card = makeCard(textClip(QStringLiteral("acted on")), calls, decoder);
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
        // The overlay has to lie exactly over the content, or a click meant for the content could
        // land beside it.
        ASSERT_EQ(card->dragSource()->geometry(), card->content()->geometry()) << row.name;
        row.act(*card);
        EXPECT_EQ(calls.select, row.expected.select) << row.name;
        EXPECT_EQ(calls.copy, row.expected.copy) << row.name;
        EXPECT_EQ(calls.remove, row.expected.remove) << row.name;
    }

    Calls calls;
    auto card = makeCard(textClip(QStringLiteral("menu")), calls, decoder);
    std::unique_ptr<QMenu> menu(card->makeContextMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // The order checked here is what the indexes in the menu rows above rely on.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Copy original"), QStringLiteral("View details"),
                                   QStringLiteral("-"), QStringLiteral("Remove from history")}));
}

TEST(ClipboardManagerCard, ScreenReadersHearWhetherTheCardIsSelected)
{
    ClipboardManagerThumbnailDecoder decoder;
    Calls calls;
    auto card = makeCard(textClip(QStringLiteral("read aloud")), calls, decoder);
    // The interface is fetched once and its state read again after each change, so the state has
    // to follow the card and not be fixed at the first query.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(card.get());
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->state().selected);
    card->setSelected(true);
    EXPECT_TRUE(element->state().selected);
    card->setSelected(false);
    EXPECT_FALSE(element->state().selected);
}

// A single & in a menu title marks a shortcut key and isn't shown, so it is doubled. Tab, CR and
// LF become one space apiece, without merging: "three\r\nfour" ends up with two spaces.
TEST(ClipboardManagerCard, MenuTitlesKeepAmpersandsAndLoseLineBreaks)
{
    struct Row {
        const char* text;
        const char* title;
    };
    for (const Row& row : {Row{"Tom & Jerry", "Tom && Jerry"}, Row{"one\ttwo\nthree\r\nfour", "one two three  four"},
                           Row{"plain", "plain"}})
        EXPECT_EQ(ClipboardManagerCard::menuTitle(QString::fromLatin1(row.text)), QString::fromLatin1(row.title));
}
