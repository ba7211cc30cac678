/*
 * Checks which media URLs a project may hold, which files count as lying in a folder, and how a
 * reference written in a document turns back into a file URL. The tests are tables of named rows,
 * and the row's name is printed when it fails. Small helpers turn the thrown refusal into a plain
 * value, false or nothing, so accepted and refused inputs can share one table. Where a refusal is
 * expected, it must be the unsafe-URL error and no other.
 */
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <gtest/gtest.h>

#include <optional>

namespace pierlane {
namespace {

// Turns validateLocal's outcome into a bool. A project error other than unsafeURL fails the test
// here even when the row expects a refusal, so a URL turned down for the wrong reason does not
// pass unnoticed.
bool accepted(const QUrl& url)
{
    try {
        RecorderProjectPaths::validateLocal(url);
        return true;
    } catch (const RecorderProjectError& e) {
        EXPECT_EQ(e, RecorderProjectError::unsafeURL());
        return false;
    }
}

// The URL a reference resolves to, or nothing when it is refused.
std::optional<QUrl> resolved(const QString& reference, const QUrl& document)
{
    // An accepted reference is returned as the decoded URL, so the table can compare the exact
    // result and not just whether decoding succeeded.
    try {
        return RecorderProjectPaths::decodedReference(reference, document);
    } catch (const RecorderProjectError& e) {
        EXPECT_EQ(e, RecorderProjectError::unsafeURL());
        return std::nullopt;
    }
}

QUrl encoded(const char* text)
{
    // The text is read as already encoded, so escapes such as %2E or %00 reach the code under test
    // as escapes. Strict mode does not repair malformed text as the tolerant mode would, which
    // keeps the input the one the row spells out.
    return QUrl::fromEncoded(QByteArray(text), QUrl::StrictMode);
}

TEST(RecorderProjectPathsTest, OnlyCleanLocalFileURLsAreAccepted)
{
    struct Case {
        const char* name;
        QUrl url;
        bool accepted;
    };
    // sizeof counts the closing NUL, so the prefix is 9 - 1 = 8 bytes and the name 4096 - 8 = 4088
    // letters. The whole URL is then exactly 4096 bytes, the longest accepted; the last row adds
    // one letter and is refused.
    const QString longName(4096 - int(sizeof("file:///") - 1), QLatin1Char('a'));
    const std::vector<Case> cases = {
        {"plain file", encoded("file:///home/u/a.mp4"), true},
        {"empty host", encoded("file:///tmp/a.mp4"), true},
        {"space encoded", encoded("file:///tmp/a%20b.mp4"), true},
        {"root", encoded("file:///"), true},
        {"doubled slash", encoded("file:///tmp//a.mp4"), true},
        {"directory path", encoded("file:///tmp/P/"), true},
        {"named host", encoded("file://localhost/tmp/a.mp4"), false},
        {"other host", encoded("file://example.com/tmp/a.mp4"), false},
        {"web URL", encoded("https://example.com/a.mp4"), false},
        {"no scheme", QUrl(QStringLiteral("/tmp/a.mp4")), false},
        {"relative", QUrl(QStringLiteral("a.mp4")), false},
        {"empty", QUrl(), false},
        {"user", encoded("file://u@/tmp/a.mp4"), false},
        {"port", encoded("file://:8080/tmp/a.mp4"), false},
        {"query", encoded("file:///tmp/a.mp4?x=1"), false},
        {"empty query", encoded("file:///tmp/a.mp4?"), false},
        {"fragment", encoded("file:///tmp/a.mp4#t=1"), false},
        {"dot piece", encoded("file:///tmp/./a.mp4"), false},
        {"dot-dot piece", encoded("file:///tmp/../etc/a.mp4"), false},
        {"encoded dot-dot piece", encoded("file:///tmp/%2E%2E/a.mp4"), false},
        {"trailing dot-dot", encoded("file:///tmp/.."), false},
        {"dots inside a name", encoded("file:///tmp/a..b/...mp4"), true},
        {"backslash", encoded("file:///tmp/a%5Cb.mp4"), false},
        {"zero-width joiner", encoded("file:///tmp/a%E2%80%8Db.mp4"), false},
        {"line feed", encoded("file:///tmp/a%0Ab.mp4"), false},
        {"nul", encoded("file:///tmp/a%00b.mp4"), false},
        {"delete", encoded("file:///tmp/a%7Fb.mp4"), false},
        {"not UTF-8", encoded("file:///tmp/a%FFb.mp4"), false},
        {"letters of other scripts", QUrl::fromLocalFile(QStringLiteral("/tmp/Überblick/映像.mp4")), true},
        {"4096 bytes", QUrl(QStringLiteral("file:///") + longName), true},
        {"4097 bytes", QUrl(QStringLiteral("file:///") + longName + QLatin1Char('b')), false},
    };
    // The printed URL is cut to 80 characters because the length rows would otherwise fill the
    // output with thousands of letters.
    for (const Case& c : cases)
        EXPECT_EQ(accepted(c.url), c.accepted) << c.name << " " << c.url.toString().left(80).toStdString();
}

TEST(RecorderProjectPathsTest, ContainsOnlyWhatLiesStrictlyBelowTheFolder)
{
    struct Case {
        const char* name;
        const char* url;
        const char* folder;
        bool contained;
    };
    // Containment goes by whole path pieces, not by text: "/home/u/Project/a.mp4" begins with
    // "/home/u/P" and is still outside. A slash at the end of the folder changes nothing, and the
    // folder does not contain itself.
    const std::vector<Case> cases = {
        {"file in the folder", "file:///home/u/P/a.mp4", "file:///home/u/P", true},
        {"file in a subfolder", "file:///home/u/P/media/a.mp4", "file:///home/u/P/", true},
        {"the folder itself", "file:///home/u/P", "file:///home/u/P", false},
        {"the folder with a slash", "file:///home/u/P/", "file:///home/u/P", false},
        {"a sibling with a longer name", "file:///home/u/Project/a.mp4", "file:///home/u/P", false},
        {"the parent", "file:///home/u", "file:///home/u/P", false},
        {"elsewhere", "file:///tmp/a.mp4", "file:///home/u/P", false},
        {"everything is below the root", "file:///a.mp4", "file:///", true},
        {"case differs", "file:///home/u/p/a.mp4", "file:///home/u/P", false},
        {"encoded space matches", "file:///home/u/My%20P/a.mp4", "file:///home/u/My%20P", true},
        {"dot-dot leaving the folder", "file:///home/u/P/../Q/a.mp4", "file:///home/u/P", false},
        // Here /tmp is a folder of its own: it and /private/tmp are two places.
        {"tmp is not private tmp", "file:///tmp/x", "file:///private/tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecorderProjectPaths::contains(encoded(c.url), encoded(c.folder)), c.contained) << c.name;
}

TEST(RecorderProjectPathsTest, NormalizedLeavesEveryPathAsItIs)
{
    // These paths start in folders that are links on some systems, such as /tmp and /var on macOS.
    // Here the result must equal the input, with no prefix added or removed.
    for (const char* text : {"file:///tmp/x", "file:///var/lib/a", "file:///etc/a", "file:///home/u/a.mp4"})
        EXPECT_EQ(RecorderProjectFiles::normalized(encoded(text)), encoded(text)) << text;
}

TEST(RecorderProjectPathsTest, RelativeReferencesResolveBelowTheDocumentsFolderOnly)
{
    // References resolve against the folder holding this document, /Users/u/P/, and not against
    // the document's own path.
    const QUrl document = encoded("file:///Users/u/P/edit.pierlaneproject");
    struct Case {
        const char* name;
        QString reference;
        std::optional<QUrl> expected;
    };
    // One-letter pieces keep the text short: 128 of them with 127 slashes make 255 characters. The
    // length limit is therefore far away, and the number of pieces alone separates the accepted
    // row from the refused one.
    QStringList pieces128(128, QStringLiteral("d"));
    QStringList pieces129(129, QStringLiteral("d"));
    const std::vector<Case> cases = {
        {"file in a subfolder", QStringLiteral("a/b.mp4"), encoded("file:///Users/u/P/a/b.mp4")},
        {"file beside the document", QStringLiteral("b.mp4"), encoded("file:///Users/u/P/b.mp4")},
        {"encoded space", QStringLiteral("my%20clip.mp4"), QUrl::fromLocalFile(QStringLiteral("/Users/u/P/my clip.mp4"))},
        {"encoded letters", QStringLiteral("%C3%9Cber.mp4"), QUrl::fromLocalFile(QStringLiteral("/Users/u/P/Über.mp4"))},
        {"128 pieces", pieces128.join(QLatin1Char('/')),
         QUrl::fromLocalFile(QStringLiteral("/Users/u/P/") + pieces128.join(QLatin1Char('/')))},
        {"129 pieces", pieces129.join(QLatin1Char('/')), std::nullopt},
        {"empty piece", QStringLiteral("a//b.mp4"), std::nullopt},
        {"trailing slash", QStringLiteral("a/"), std::nullopt},
        {"dot piece", QStringLiteral("./b.mp4"), std::nullopt},
        {"dot-dot piece", QStringLiteral("../b.mp4"), std::nullopt},
        {"absolute path", QStringLiteral("/b.mp4"), std::nullopt},
        {"encoded escape", QStringLiteral("a%2F..%2Fb"), std::nullopt},
        {"encoded leading slash", QStringLiteral("%2Fetc/passwd"), std::nullopt},
        {"query", QStringLiteral("b.mp4?x"), std::nullopt},
        {"fragment", QStringLiteral("b.mp4#x"), std::nullopt},
        {"encoded colon", QStringLiteral("a%3Ab.mp4"), std::nullopt},
        {"colon after a slash", QStringLiteral("a/b:c.mp4"), std::nullopt},
        {"backslash", QStringLiteral("a\\b.mp4"), std::nullopt},
        {"encoded backslash", QStringLiteral("a%5Cb.mp4"), std::nullopt},
        {"encoded line feed", QStringLiteral("a%0Ab.mp4"), std::nullopt},
        {"zero-width joiner", QStringLiteral("a\u200Db.mp4"), std::nullopt},
        {"broken escape", QStringLiteral("a%zzb.mp4"), std::nullopt},
        {"cut escape", QStringLiteral("a%2"), std::nullopt},
        {"not UTF-8", QStringLiteral("a%FF.mp4"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"absolute file URL", QStringLiteral("file:///Volumes/M/a%20b.mp4"),
         QUrl::fromLocalFile(QStringLiteral("/Volumes/M/a b.mp4"))},
        {"absolute file URL with a host", QStringLiteral("file://server/a.mp4"), std::nullopt},
        {"web URL", QStringLiteral("https://example.com/a.mp4"), std::nullopt},
        {"other scheme", QStringLiteral("data:text/plain,x"), std::nullopt},
        {"4097 bytes", QString(4097, QLatin1Char('a')), std::nullopt},
        {"4096 bytes", QString(4096, QLatin1Char('a')), QUrl::fromLocalFile(QStringLiteral("/Users/u/P/") + QString(4096, QLatin1Char('a')))},
    };
    // Both sides are optionals, so a row fails when a reference is wrongly refused, wrongly
    // accepted, or resolved to a different file.
    for (const Case& c : cases)
        EXPECT_EQ(resolved(c.reference, document), c.expected) << c.name;
}

} // namespace
} // namespace pierlane
