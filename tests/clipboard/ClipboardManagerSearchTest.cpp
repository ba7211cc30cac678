// The history search: every word must occur, case and accents aside, in the
// clip's text, link, page title, host, kind name or file paths; each clip is
// folded once until it changes.

#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerSearch.h"
#include "clipboard/ClipboardTestSupport.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

ClipboardManagerItem prepared(const ClipboardManagerSnapshot& snapshot)
{
    return ClipboardManagerImage::prepare(snapshot).value_or(ClipboardManagerItem{});
}

TEST(ClipboardManagerSearch, EveryWordMustOccurIgnoringCaseAndAccents)
{
    ClipboardManagerItem page = prepared(textSnapshot(QStringLiteral("https://news.example.org/story?id=7")));
    page.pageTitle = QStringLiteral("Über den Wolken");
    const ClipboardManagerItem resume = prepared(textSnapshot(QStringLiteral("Mon Résumé final")));
    const ClipboardManagerItem street = prepared(textSnapshot(QStringLiteral("Hauptstraße 5")));
    const ClipboardManagerItem files =
        prepared(fileSnapshot({QStringLiteral("file:///home/ana/Reports/Q3%20plan.pdf")}));
    const ClipboardManagerItem image = prepared(clipSnapshot({{ClipPolicy::pngType, encodedImage(8, 8)}}));
    struct Row {
        const char* name;
        const ClipboardManagerItem& clip;
        const char* query;
        bool matches;
    };
    const Row rows[] = {
        {"empty query", resume, "", true},
        {"only spaces", resume, "  \t ", true},
        {"accent in the clip", resume, "resume", true},
        {"accent in the query", street, "HAUPTSTRASSE", true},
        {"sharp s folds to ss", street, "strasse", true},
        {"words in any order", resume, "final mon", true},
        {"one word missing", resume, "resume draft", false},
        {"page title", page, "uber wolken", true},
        {"host", page, "news.example", true},
        {"link text", page, "id=7", true},
        {"kind name", page, "link", true},
        {"kind name of an image", image, "IMAGE", true},
        {"kind name is not the text", resume, "image", false},
        {"file path, decoded", files, "q3 plan", true},
        {"file kind", files, "file reports", true},
        {"no such word", image, "photo", false},
    };
    ClipboardManagerSearchIndex index;
    for (const Row& row : rows) {
        ASSERT_FALSE(row.clip.id.isNull()) << row.name;
        EXPECT_EQ(index.matches(row.clip, QString::fromUtf8(row.query)), row.matches) << row.name;
    }
}

TEST(ClipboardManagerSearch, FoldsEachClipOnceUntilItChanges)
{
    ClipboardManagerItem link = prepared(textSnapshot(QStringLiteral("https://example.com/a")));
    const ClipboardManagerItem text = prepared(textSnapshot(QStringLiteral("plain words")));
    ClipboardManagerSearchIndex index;
    const auto query = ClipboardManagerSearchIndex::query(QStringLiteral("example"));
    for (int keystroke = 0; keystroke < 3; ++keystroke) {
        EXPECT_TRUE(index.matches(link, query));
        EXPECT_FALSE(index.matches(text, query));
    }
    EXPECT_EQ(index.folds(), 2u);
    // An empty query folds nothing at all.
    EXPECT_TRUE(index.matches(link, QString()));
    EXPECT_EQ(index.folds(), 2u);

    // A page title found later is searched at once.
    EXPECT_FALSE(index.matches(link, QStringLiteral("gazette")));
    link.pageTitle = QStringLiteral("The Gazette");
    EXPECT_TRUE(index.matches(link, QStringLiteral("gazette")));
    EXPECT_EQ(index.folds(), 3u);

    index.retain({text});
    EXPECT_EQ(index.size(), 1);
}

TEST(ClipboardManagerSearch, FindsAWordAtEveryPlaceOfTextsAroundTheBlockSize)
{
    // The byte search looks at sixteen places at a time; words of two to
    // nineteen bytes at every place of texts of 1 to 48 bytes, and the same
    // words with their last byte changed, which must never match.
    ClipboardManagerSearchIndex index;
    for (const QString& word : {QStringLiteral("zq"), QStringLiteral("zqx"), QStringLiteral("zyxwvutsrqponmlkjih")}) {
        QString miss = word;
        miss[miss.size() - 1] = QLatin1Char('a');
        for (int length = int(word.size()); length <= 48; ++length) {
            for (int at = 0; at + word.size() <= length; ++at) {
                ClipboardManagerItem clip;
                clip.id = QUuid::createUuid();
                clip.originalText = QString(at, QLatin1Char('m')) + word + QString(length - at - word.size(), QLatin1Char('m'));
                ASSERT_TRUE(index.matches(clip, word)) << word.toStdString() << " " << length << " " << at;
                ASSERT_FALSE(index.matches(clip, miss)) << miss.toStdString() << " " << length << " " << at;
            }
        }
    }
}

} // namespace
