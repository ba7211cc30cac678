/*
 * Exercises the clipboard history as a list with the newest entry first, and the items it holds.
 * The first tests follow entries through insert, restore, enrich and remove, where a count cap, a
 * byte budget and the merging of equal fingerprints decide what stays. The later ones look at
 * single items: their titles, their search matches, and their way into a property list and back.
 * Most items pass through the pasteboard policy, while withKind builds bare ones for states that
 * need particular fields missing or malformed.
 */
#include "clipboard/ClipboardManagerHistory.h"

#include "clipboard/ClipboardTestSupport.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// A fixed instant, so that ordering depends on the minute offsets the tests choose and not on the
// clock.
const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

ClipboardManagerItem textItem(const QString& text, int minute = 0)
{
    // The policy returns an optional that is dereferenced unchecked here, so the text must be one
    // the policy accepts; it refuses some, such as a password line.
    ClipboardManagerItem item = *Policy::item(textSnapshot(text));
    // Overwrites the capture time after the item is built, which lets a test place items in any
    // order, including ties.
    item.added = start.addSecs(60 * minute);
    return item;
}

// A text item whose byte cost is exactly `cost`.
ClipboardManagerItem costlyItem(const QString& text, qint64 cost)
{
    ClipboardManagerItem item = textItem(text);
    // Pads with HTML bytes up to the wanted cost. For "big 0" the item already costs 1024 + 5 + 5
    // = 1034, so a target of 7000000 adds 6998966 bytes. The target must not be below what the
    // text itself costs.
    const qint64 rest = cost - item.byteCost();
    item.representations.insert(Policy::htmlType, QByteArray(rest, 'h'));
    // Guards the helper itself: if HTML bytes stopped counting one for one, the budget tests would
    // run on wrong sizes.
    EXPECT_EQ(item.byteCost(), cost);
    return item;
}

// Reduces the history to its texts in list order. An entry without text becomes an empty string,
// so the positions and the count still match the items.
QStringList texts(const ClipboardManagerHistory& history)
{
    QStringList out;
    for (const ClipboardManagerItem& item : history.items)
        out.append(item.originalText.value_or(QString()));
    return out;
}

TEST(ClipboardManagerHistory, ByteCostCountsContentAndAFixedShare)
{
    ClipboardManagerItem item = textItem(QStringLiteral("héllo")); // 6 bytes of UTF-8
    item.thumbnailPNG = QByteArray(10, 't');
    item.originalURL = QStringLiteral("https://a.b");
    item.originalFileURLs = QStringList{QStringLiteral("ab"), QStringLiteral("c")};
    item.pageTitle = QStringLiteral("not counted");
    // The sum is 1060. The text counts twice, once as a representation and once as originalText,
    // and by UTF-8 bytes: "héllo" has five letters but costs six. The page title adds nothing.
    EXPECT_EQ(item.byteCost(), 1024 + 6 /* representation */ + 10 + 6 /* text */ + 11 + 3);
}

TEST(ClipboardManagerHistory, ASameFingerprintMovesToTheFrontUnderTheOldId)
{
    ClipboardManagerHistory history;
    for (const char* text : {"one", "two", "three", "four"})
        history.insert(textItem(QString::fromLatin1(text)));
    // Each insert goes to the front, so the list is now four, three, two, one and index 2 holds
    // "two".
    ClipboardManagerItem& third = history.items[2]; // "two"
    third.pageTitle = QStringLiteral("Kept title");
    third.thumbnailPNG = QByteArray("thumb");
    // Copied out before the next insert, because the reference into the list must not be used once
    // entries have moved.
    const QUuid oldId = third.id;

    // The same text copied five minutes later. The old entry is meant to keep its id, title and
    // thumbnail, since the new copy brings no title or thumbnail of its own, and to take over only
    // the new time.
    ClipboardManagerItem again = textItem(QStringLiteral("two"), 5);
    history.insert(again);
    EXPECT_EQ(texts(history), (QStringList{"two", "four", "three", "one"}));
    EXPECT_EQ(history.items.first().id, oldId);
    EXPECT_EQ(history.items.first().pageTitle, QStringLiteral("Kept title"));
    EXPECT_EQ(history.items.first().thumbnailPNG, QByteArray("thumb"));
    EXPECT_EQ(history.items.first().added, again.added);

    // A new item's own thumbnail wins over the old one's.
    ClipboardManagerItem withThumb = textItem(QStringLiteral("two"), 6);
    withThumb.thumbnailPNG = QByteArray("newer");
    history.insert(withThumb);
    EXPECT_EQ(history.items.first().thumbnailPNG, QByteArray("newer"));
    // Two repeats have been inserted since the first four clips, and neither may leave a second
    // entry behind.
    EXPECT_EQ(history.items.size(), 4);
}

struct CapCase {
    int cap;
    int expected;
};

TEST(ClipboardManagerHistory, TheCapIsClampedAndKeepsTheNewest)
{
    // The cap is held between 1 and 100: 500 acts as 100, while 0 and -3 act as 1, so a bad
    // setting never empties the history.
    const std::vector<CapCase> cases{{500, 100}, {0, 1}, {-3, 1}, {25, 25}, {100, 100}};
    for (const CapCase& c : cases) {
        ClipboardManagerHistory history;
        history.cap = c.cap;
        // One insert more than the highest possible cap, so that even a cap of 100 has to drop an
        // entry.
        for (int i = 0; i < 101; ++i)
            history.insert(textItem(QStringLiteral("item %1").arg(i)));
        ASSERT_EQ(history.items.size(), c.expected) << c.cap;
        EXPECT_EQ(history.items.first().originalText, QStringLiteral("item 100")) << c.cap;
        // With a cap of 25 the entries run from "item 100" down to "item 76", and 101 - 25 = 76.
        EXPECT_EQ(history.items.last().originalText, QStringLiteral("item %1").arg(101 - c.expected)) << c.cap;
    }
}

TEST(ClipboardManagerHistory, TheByteBudgetDropsTheOldest)
{
    ClipboardManagerHistory history;
    for (int i = 0; i < 5; ++i)
        history.insert(costlyItem(QStringLiteral("big %1").arg(i), 7000000));
    // Four items make 28000000 bytes and still fit, a fifth would make 35000000 and does not, so
    // "big 0" goes.
    EXPECT_EQ(texts(history), (QStringList{"big 4", "big 3", "big 2", "big 1"}));

    // Exactly the budget fits; one item over it cannot stay, not even alone.
    history.insert(costlyItem(QStringLiteral("full"), ClipboardManagerHistory::byteBudget));
    // The new item uses up the whole budget by itself, which pushes out the four older ones.
    EXPECT_EQ(texts(history), QStringList{"full"});
    history.insert(costlyItem(QStringLiteral("huge"), ClipboardManagerHistory::byteBudget + 1));
    // Trimming does not spare the newest entry. An item of budget plus one byte leaves the list
    // empty, and "full" is lost with it.
    EXPECT_TRUE(history.items.isEmpty());
}

TEST(ClipboardManagerHistory, RestoreOrdersByDateAndMergesDuplicates)
{
    ClipboardManagerItem a = textItem(QStringLiteral("a"), 3);
    ClipboardManagerItem b = textItem(QStringLiteral("b"), 1);
    ClipboardManagerItem c = textItem(QStringLiteral("c"), 2);
    ClipboardManagerItem tieFirst = textItem(QStringLiteral("tie first"), 4);
    ClipboardManagerItem tieLater = textItem(QStringLiteral("tie later"), 4);
    ClipboardManagerItem oldCopy = textItem(QStringLiteral("dup"), 0);
    ClipboardManagerItem newCopy = textItem(QStringLiteral("dup"), 5);
    ClipboardManagerHistory history;
    // Already in the history before the restore; its absence from the result shows that restore
    // replaces the contents instead of adding to them.
    history.insert(textItem(QStringLiteral("gone")));
    // Passed out of order on purpose. By minutes the result is dup 5, the two ties 4, a 3, c 2, b
    // 1. Between equal times, the item later in the passed list ends up in front.
    history.restore({a, tieFirst, b, newCopy, tieLater, c, oldCopy});
    EXPECT_EQ(texts(history), (QStringList{"dup", "tie later", "tie first", "a", "c", "b"}));
    // Merged copies follow the rule of insert: the id comes from the older copy and the date from
    // the newer one, even though the newer one stands first in the passed list.
    EXPECT_EQ(history.items.first().id, oldCopy.id);
    EXPECT_EQ(history.items.first().added, newCopy.added);
}

TEST(ClipboardManagerHistory, EnrichStoresTitleAndImageOfOneEntry)
{
    ClipboardManagerHistory history;
    history.insert(textItem(QStringLiteral("x")));
    const QUuid id = history.items.first().id;
    // An empty title and an absent image mean there is nothing to store, so pageTitle must stay
    // unset and not become an empty string.
    history.enrich(id, QString(), std::nullopt);
    EXPECT_FALSE(history.items.first().pageTitle.has_value());

    // Holds 300 visible characters in 450 code units, since every second one is a letter plus a
    // combining accent.
    QString long300;
    for (int i = 0; i < 300; ++i)
        long300.append(i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("a")); // accents are one character each
    history.enrich(id, long300, QByteArray("img"));
    // The title is cut to 200 characters, not code units. A cut by units would keep fewer
    // characters and could part a letter from its accent.
    EXPECT_EQ(history.items.first().pageTitle, clipboardManagerPrefix(long300, 200));
    EXPECT_EQ(history.items.first().pageTitle->size(), 300) << "200 characters, 100 of them two code units";
    EXPECT_EQ(history.items.first().thumbnailPNG, QByteArray("img"));

    history.enrich(id, QString(), std::nullopt);
    // A later call without results must not wipe what an earlier one stored.
    EXPECT_EQ(history.items.first().pageTitle, clipboardManagerPrefix(long300, 200));

    // Compares the whole history, so an unknown id may neither add an entry nor touch an existing
    // one.
    const ClipboardManagerHistory before = history;
    history.enrich(QUuid::createUuid(), QStringLiteral("t"), QByteArray("i"));
    EXPECT_EQ(history, before);
}

TEST(ClipboardManagerHistory, RemoveDeletesOnlyThatEntry)
{
    ClipboardManagerHistory history;
    for (const char* text : {"one", "two", "three"})
        history.insert(textItem(QString::fromLatin1(text)));
    // The list reads three, two, one, so index 1 is "two", an entry with neighbours on both sides.
    history.remove(history.items.at(1).id);
    EXPECT_EQ(texts(history), (QStringList{"three", "one"}));
    history.remove(QUuid::createUuid());
    EXPECT_EQ(history.items.size(), 2);
}

struct TitleCase {
    const char* name;
    ClipboardManagerItem item;
    QString title;
};

// Sets the kind and leaves the content fields at their defaults, without asking the policy. This
// gives direct control over missing or malformed content, such as a file item with no files.
ClipboardManagerItem withKind(ClipboardManagerKind kind)
{
    ClipboardManagerItem item;
    item.kind = kind;
    return item;
}

TEST(ClipboardManagerHistory, TitlesFollowTheKind)
{
    ClipboardManagerItem titled = textItem(QStringLiteral("body"));
    titled.pageTitle = QStringLiteral("Page");
    ClipboardManagerItem emptyTitle = textItem(QStringLiteral("body"));
    // Set but empty, which differs from an unset title; both must fall through to the title
    // derived from the kind.
    emptyTitle.pageTitle = QString();
    ClipboardManagerItem threeFiles = withKind(ClipboardManagerKind::file);
    // Only the first name is shown and the others are counted: three files give "report.pdf" and 3
    // - 1 = 2 more.
    threeFiles.originalFileURLs = QStringList{QStringLiteral("file:///d/report.pdf"), QStringLiteral("file:///d/b"),
                                              QStringLiteral("file:///d/c")};
    ClipboardManagerItem oneFile = withKind(ClipboardManagerKind::file);
    // The name is percent-decoded, so %20 shows as a space.
    oneFile.originalFileURLs = QStringList{QStringLiteral("file:///d/Notes%20May.txt")};
    ClipboardManagerItem badFiles = withKind(ClipboardManagerKind::file);
    // The query part makes this unusable as a file address, so the title falls back to the general
    // wording.
    badFiles.originalFileURLs = QStringList{QStringLiteral("file:///d/a?q")};
    ClipboardManagerItem link = withKind(ClipboardManagerKind::link);
    link.originalURL = QStringLiteral("https://www.example.org/page");
    ClipboardManagerItem badLink = withKind(ClipboardManagerKind::link);
    badLink.originalURL = QStringLiteral("not a url at all");
    ClipboardManagerItem longText = withKind(ClipboardManagerKind::text);
    // The order of steps shows here: trimming before the cut gives 100 x, while cutting first
    // would leave only 98.
    longText.originalText = QStringLiteral("  ") + QString(150, QLatin1Char('x'));
    ClipboardManagerItem blank = withKind(ClipboardManagerKind::text);
    blank.originalText = QStringLiteral(" \n \n");

    const std::vector<TitleCase> cases{
        {"page title first", titled, QStringLiteral("Page")},
        {"empty page title ignored", emptyTitle, QStringLiteral("body")},
        {"image", withKind(ClipboardManagerKind::image), QStringLiteral("Copied image")},
        {"three files", threeFiles, QStringLiteral("report.pdf + 2 more")},
        {"one file", oneFile, QStringLiteral("Notes May.txt")},
        {"invalid files", badFiles, QStringLiteral("Copied files")},
        {"no files", withKind(ClipboardManagerKind::file), QStringLiteral("Copied files")},
        {"link host", link, QStringLiteral("www.example.org")},
        {"unparsable link", badLink, QStringLiteral("Copied link")},
        {"absent link", withKind(ClipboardManagerKind::link), QStringLiteral("Copied link")},
        {"long text cut", longText, QString(100, QLatin1Char('x'))},
        {"blank text", blank, QString()},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(c.item.title(), c.title) << c.name;
}

struct MatchCase {
    const char* name;
    ClipboardManagerItem item;
    QString query;
    bool matches;
};

// The query is split at spaces and every word must be found somewhere in the item, in any order
// and without regard to case or accents. A query without words therefore matches everything.
TEST(ClipboardManagerHistory, SearchMatchesEveryWordAnywhere)
{
    ClipboardManagerItem file = withKind(ClipboardManagerKind::file);
    file.originalFileURLs = QStringList{QStringLiteral("file:///Users/a/Report.pdf")};
    ClipboardManagerItem badFile = withKind(ClipboardManagerKind::file);
    // Differs from the item above only by the query part, so a failed search for "report" shows
    // that an invalid path is not searched.
    badFile.originalFileURLs = QStringList{QStringLiteral("file:///Users/a/Report.pdf?x")};
    ClipboardManagerItem link = withKind(ClipboardManagerKind::link);
    link.originalURL = QStringLiteral("https://news.example.com/story");
    ClipboardManagerItem badLink = withKind(ClipboardManagerKind::link);
    // No host can be read from this, yet both the kind word and the raw text of the address must
    // still be found.
    badLink.originalURL = QStringLiteral("::nohost");
    ClipboardManagerItem text = textItem(QStringLiteral("Café résumé for Zoë"));
    ClipboardManagerItem blank = withKind(ClipboardManagerKind::text);
    blank.originalText = QStringLiteral("  \n");

    const std::vector<MatchCase> cases{
        {"kind word", link, QStringLiteral("link"), true},
        {"words in any order across pieces", file, QStringLiteral("pdf REPORT"), true},
        {"file path left out when invalid", badFile, QStringLiteral("report"), false},
        {"host", link, QStringLiteral("news.example"), true},
        {"accents ignored", text, QStringLiteral("cafe RESUME zoe"), true},
        {"one word missing", text, QStringLiteral("cafe tea"), false},
        {"spaces only", blank, QStringLiteral("   "), true},
        {"empty query", file, QString(), true},
        {"no host for an unparsable link", badLink, QStringLiteral("Link ::nohost"), true},
        {"kind word of text", text, QStringLiteral("Text"), true},
        {"image kind word not on text", text, QStringLiteral("image"), false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(c.item.matches(c.query), c.matches) << c.name;
}

TEST(ClipboardManagerHistory, RecordsRoundTripThroughABinaryPropertyList)
{
    ClipboardManagerItem item = textItem(QStringLiteral("saved"));
    item.thumbnailPNG = QByteArray("png");
    item.pageTitle = QStringLiteral("Title");
    // The second record shape: it carries a list of file addresses, which the text item leaves
    // out.
    ClipboardManagerItem files = *Policy::item(fileSnapshot({QStringLiteral("file:///tmp/a")}));
    files.added = start;
    for (const ClipboardManagerItem& original : {item, files}) {
        // Goes through real bytes, not just the map, so a value type that the binary format cannot
        // carry would show up here.
        const std::optional<QByteArray> bytes = PropertyList::toBinary(original.toPropertyList());
        ASSERT_TRUE(bytes.has_value());
        const std::optional<QVariant> parsed = PropertyList::parse(*bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(ClipboardManagerItem::fromPropertyList(*parsed), original);
    }
    const QVariantMap record = item.toPropertyList();
    // The id is stored in upper case without braces, whereas QUuid writes lower case by itself.
    EXPECT_EQ(record.value(QStringLiteral("id")).toString(), item.id.toString(QUuid::WithoutBraces).toUpper());
    // Unset optional fields are left out of the record entirely, as a property list has no null
    // value to stand for them.
    EXPECT_FALSE(record.contains(QStringLiteral("originalURL")));
    EXPECT_FALSE(record.contains(QStringLiteral("originalFileURLs")));
}

TEST(ClipboardManagerHistory, DecodingRefusesMissingOrMistypedKeys)
{
    const QVariantMap good = textItem(QStringLiteral("x")).toPropertyList();
    QVariantMap noTitle = good;
    noTitle.remove(QStringLiteral("pageTitle"));
    // Also serves as the baseline: the unchanged rest of the record decodes, so each refusal below
    // comes from its one change.
    ASSERT_TRUE(ClipboardManagerItem::fromPropertyList(noTitle).has_value());
    EXPECT_FALSE(ClipboardManagerItem::fromPropertyList(noTitle)->pageTitle.has_value());

    struct Change {
        const char* name;
        const char* key;
        QVariant value; // invalid: removed
    };
    // A single bad key refuses the whole record. That holds for optional fields too: a thumbnail
    // may be absent, but if present it must be data, not text.
    const std::vector<Change> changes{
        {"unknown kind", "kind", QStringLiteral("video")},
        {"missing id", "id", QVariant()},
        {"id not a UUID", "id", QStringLiteral("1234")},
        {"missing representations", "representations", QVariant()},
        {"text where data belongs", "thumbnailPNG", QStringLiteral("png")},
        {"number as fingerprint", "fingerprint", 12},
        {"date as text", "added", QStringLiteral("2026-03-01")},
        {"file list of numbers", "originalFileURLs", QVariantList{1, 2}},
    };
    for (const Change& change : changes) {
        // A fresh copy each time, so that the changes do not add up from case to case.
        QVariantMap record = good;
        if (change.value.isValid())
            record.insert(QString::fromLatin1(change.key), change.value);
        else
            record.remove(QString::fromLatin1(change.key));
        EXPECT_FALSE(ClipboardManagerItem::fromPropertyList(record).has_value()) << change.name;
    }
}

} // namespace
