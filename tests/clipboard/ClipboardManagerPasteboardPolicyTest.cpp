#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include "clipboard/ClipboardTestSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

struct AllowsCase {
    const char* name;
    QStringList types;
    std::optional<QString> source;
    bool allowed;
};

TEST(ClipboardManagerPasteboardPolicy, AllowsOnlyKeptTypesFromOrdinarySources)
{
    const QString text = Policy::plainTextType;
    const std::vector<AllowsCase> cases{
        {"plain text", {text}, std::nullopt, true},
        {"types compared lower-cased", {QStringLiteral("TEXT/PLAIN")}, std::nullopt, true},
        {"marker in capitals beside text", {text, QStringLiteral("ORG.PIERLANE.CLIPBOARD-HISTORY")}, std::nullopt,
         false},
        {"concealed in capitals", {text, QStringLiteral("application/x-CONCEALED-type")}, std::nullopt, false},
        {"KDE password-manager hint", {text, QStringLiteral("x-kde-passwordManagerHint")}, std::nullopt, false},
        {"transient", {text, QStringLiteral("org.nspasteboard.TransientType")}, std::nullopt, false},
        {"only a JPEG", {QStringLiteral("image/jpeg")}, std::nullopt, false},
        {"no types", {}, std::nullopt, false},
        {"X11 bookkeeping targets only", {QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP")}, std::nullopt,
         false},
        {"file list", {Policy::fileURLType}, std::nullopt, true},
        {"blocked source", {text}, QStringLiteral("com.1password"), false},
        {"blocked source with a period", {text}, QStringLiteral("com.1password.mac"), false},
        {"blocked source continued without a period", {text}, QStringLiteral("com.1passwordx"), true},
        {"password manager's window class", {text}, QStringLiteral("KeePassXC"), false},
        {"another window class", {text}, QStringLiteral("XTerm"), true},
    };
    for (const AllowsCase& c : cases)
        EXPECT_EQ(Policy::allows(c.types, c.source), c.allowed) << c.name;
}

struct SensitiveCase {
    const char* name;
    QString text;
    bool sensitive;
};

TEST(ClipboardManagerPasteboardPolicy, FindsSecretLookingText)
{
    const QString token16 = QStringLiteral("abcdEFGH12345678");
    const std::vector<SensitiveCase> cases{
        {"ordinary sentence", QStringLiteral("Meet at noon by the station."), false},
        {"PEM private key", QStringLiteral("x\n-----BEGIN PRIVATE KEY-----\nMII"), true},
        {"PEM RSA key in lower case", QStringLiteral("-----begin rsa private key-----"), true},
        {"PEM public key", QStringLiteral("-----BEGIN PUBLIC KEY-----"), false},
        {"password assignment in a note", QStringLiteral("Wifi notes: password = hunter2 (ask Sam)"), true},
        {"the word password alone", QStringLiteral("I forgot my password again"), false},
        {"api_key with colon", QStringLiteral("API_KEY: 1234"), true},
        {"client-secret", QStringLiteral("client-secret=xyz"), true},
        {"inside a word", QStringLiteral("mypasswd:abc"), true},
        {"GitHub token", QStringLiteral("use ghp_") + token16, true},
        {"GitHub token too short", QStringLiteral("ghp_abc123"), false},
        {"fine-grained GitHub token", QStringLiteral("github_pat_") + token16, true},
        {"OpenAI project key", QStringLiteral("sk-proj-") + token16, true},
        {"Slack token", QStringLiteral("xoxb-") + token16, true},
        {"JSON Web Token", QStringLiteral("eyJhbGciOiJI.eyJzdWIiOiIx.SflKxwRJSMeK"), true},
        {"JSON Web Token with a short part", QStringLiteral("eyJhbGciOiJI.eyJzdWI.SflKxwRJSMeK"), false},
        {"bearer with 11 characters", QStringLiteral("Bearer abcdefghijk"), false},
        {"bearer with 12 characters", QStringLiteral("Bearer abcdefghijkl"), true},
    };
    for (const SensitiveCase& c : cases)
        EXPECT_EQ(Policy::looksSensitive(c.text), c.sensitive) << c.name;
}

struct FileURLCase {
    const char* name;
    QStringList strings;
    bool accepted;
};

TEST(ClipboardManagerPasteboardPolicy, ValidatesFileURLLists)
{
    QStringList many;
    for (int i = 0; i < 33; ++i)
        many.append(QStringLiteral("file:///tmp/f%1").arg(i));
    const QString good = QStringLiteral("file:///home/a/Report.pdf");
    const std::vector<FileURLCase> cases{
        {"one file", {good}, true},
        {"localhost host in capitals", {QStringLiteral("file://LOCALHOST/tmp/a")}, true},
        {"encoded space", {QStringLiteral("file:///tmp/a%20b")}, true},
        {"empty list", {}, false},
        {"33 strings", many, false},
        {"32 strings", many.mid(0, 32), true},
        {"query", {QStringLiteral("file:///tmp/a?x=1")}, false},
        {"fragment", {QStringLiteral("file:///tmp/a#top")}, false},
        {"port", {QStringLiteral("file://localhost:8/tmp/a")}, false},
        {"user", {QStringLiteral("file://me@localhost/tmp/a")}, false},
        {"other host", {QStringLiteral("file://server/tmp/a")}, false},
        {"web address", {QStringLiteral("https://example.com/a")}, false},
        {"relative path", {QStringLiteral("file:tmp/a")}, false},
        {"encoded line feed", {QStringLiteral("file:///tmp/a%0Ab")}, false},
        {"broken percent sequence", {QStringLiteral("file:///tmp/a%zz")}, false},
        {"secret-looking path", {QStringLiteral("file:///tmp/password=abc")}, false},
        {"one bad string of three", {good, QStringLiteral("file:///tmp/a?q"), good}, false},
        {"too long", {QStringLiteral("file:///") + QString(16384, QLatin1Char('a'))}, false},
    };
    for (const FileURLCase& c : cases)
        EXPECT_EQ(Policy::validatedFileURLs(c.strings).has_value(), c.accepted) << c.name;
    const std::optional<QList<QUrl>> three = Policy::validatedFileURLs({good, good, good});
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(three->size(), 3);
    EXPECT_EQ(three->first().path(), QStringLiteral("/home/a/Report.pdf"));
}

TEST(ClipboardManagerPasteboardPolicy, RepresentationsAreValidUpToTheirTypeLimit)
{
    struct LimitCase {
        QString type;
        qint64 limit;
    };
    const std::vector<LimitCase> cases{
        {QStringLiteral("text/plain"), 262144},  {QStringLiteral("text/x-uri"), 262144},
        {QStringLiteral("text/html"), 524288},   {QStringLiteral("text/rtf"), 524288},
        {QStringLiteral("image/png"), 4194304},  {QStringLiteral("image/tiff"), 4194304},
    };
    for (const LimitCase& c : cases) {
        EXPECT_EQ(Policy::limit(c.type), c.limit) << c.type.toStdString();
        // A PNG needs no text beside it: any kept type makes a valid snapshot.
        EXPECT_TRUE(Policy::valid(clipSnapshot({{c.type, QByteArray(c.limit, 'a')}}))) << c.type.toStdString();
        EXPECT_FALSE(Policy::valid(clipSnapshot({{c.type, QByteArray(c.limit + 1, 'a')}}))) << c.type.toStdString();
    }
    EXPECT_EQ(Policy::limit(QStringLiteral("application/x-anything")), 262144);
    EXPECT_EQ(Policy::limit(QStringLiteral("text/uri-list")), 16384);
}

TEST(ClipboardManagerPasteboardPolicy, AllRepresentationsTogetherStayWithinSixMebibytes)
{
    // 4,194,304 + 2,097,152 = 6,291,456 bytes: exactly the whole budget.
    const QByteArray png(4194304, 'p');
    EXPECT_TRUE(Policy::valid(clipSnapshot({{Policy::pngType, png}, {Policy::tiffType, QByteArray(2097152, 't')}})));
    EXPECT_FALSE(Policy::valid(clipSnapshot({{Policy::pngType, png}, {Policy::tiffType, QByteArray(2097153, 't')}})));
}

TEST(ClipboardManagerPasteboardPolicy, RefusesInconsistentSnapshots)
{
    ClipboardManagerSnapshot unadvertised = textSnapshot(QStringLiteral("hello"));
    unadvertised.advertisedTypes = {Policy::htmlType};
    EXPECT_FALSE(Policy::valid(unadvertised));

    ClipboardManagerSnapshot empty = textSnapshot(QString());
    EXPECT_FALSE(Policy::valid(empty));

    ClipboardManagerSnapshot foreign = clipSnapshot({{QStringLiteral("image/jpeg"), "x"}}, {Policy::plainTextType});
    EXPECT_FALSE(Policy::valid(foreign));

    ClipboardManagerSnapshot strayFiles = textSnapshot(QStringLiteral("hello"));
    strayFiles.originalFileURLs = QStringList{QStringLiteral("file:///tmp/a")};
    EXPECT_FALSE(Policy::valid(strayFiles));

    // Both images together pass the per-type limits but not the total.
    const QByteArray four(4194304, 'p');
    EXPECT_FALSE(Policy::valid(clipSnapshot({{Policy::pngType, four}, {Policy::tiffType, four}})));

    ClipboardManagerSnapshot files = fileSnapshot({QStringLiteral("file:///tmp/a")});
    EXPECT_TRUE(Policy::valid(files));
    files.representations.insert(Policy::fileURLType, "file:///tmp/other");
    EXPECT_FALSE(Policy::valid(files)) << "the file URL data must equal the first string";
    files.representations.insert(Policy::fileURLType, "file:///tmp/a");
    EXPECT_TRUE(Policy::valid(files));
}

struct ItemCase {
    const char* name;
    ClipboardManagerSnapshot snapshot;
    std::optional<ClipboardManagerKind> kind; // nothing: refused
    std::optional<QString> originalText;
    std::optional<QString> originalURL;
};

TEST(ClipboardManagerPasteboardPolicy, DerivesTheItemOfASnapshot)
{
    const QString spaced = QStringLiteral(" https://example.com/a ");
    const QByteArray png = encodedImage(4, 4);
    const std::vector<ItemCase> cases{
        {"plain text", textSnapshot(QStringLiteral("hello\n")), ClipboardManagerKind::text, QStringLiteral("hello\n"),
         std::nullopt},
        {"only white space", textSnapshot(QStringLiteral("  \n\t ")), std::nullopt, std::nullopt, std::nullopt},
        {"link text is trimmed", textSnapshot(spaced), ClipboardManagerKind::link, spaced,
         QStringLiteral("https://example.com/a")},
        {"link type keeps its spaces", clipSnapshot({{Policy::linkType, spaced.toUtf8()}}), ClipboardManagerKind::link,
         std::nullopt, spaced},
        {"word and address are text", textSnapshot(QStringLiteral("see https://example.com")),
         ClipboardManagerKind::text, QStringLiteral("see https://example.com"), std::nullopt},
        {"ftp address is text", textSnapshot(QStringLiteral("ftp://example.com/f")), ClipboardManagerKind::text,
         QStringLiteral("ftp://example.com/f"), std::nullopt},
        {"credentials in a link", textSnapshot(QStringLiteral("https://me:pw@example.com/")), std::nullopt,
         std::nullopt, std::nullopt},
        {"secret text", textSnapshot(QStringLiteral("token: ghp_abcdEFGH12345678xyz")), std::nullopt, std::nullopt,
         std::nullopt},
        {"secret in HTML beside harmless text",
         clipSnapshot({{Policy::plainTextType, "hi"}, {Policy::htmlType, "<p>password=abc</p>"}}), std::nullopt,
         std::nullopt, std::nullopt},
        {"image with text", clipSnapshot({{Policy::pngType, png}, {Policy::plainTextType, "caption"}}),
         ClipboardManagerKind::image, QStringLiteral("caption"), std::nullopt},
        {"TIFF image", clipSnapshot({{Policy::tiffType, "tiff-bytes"}}), ClipboardManagerKind::image, std::nullopt,
         std::nullopt},
        {"link with an image", clipSnapshot({{Policy::pngType, png}, {Policy::plainTextType, "https://a.example"}}),
         ClipboardManagerKind::link, QStringLiteral("https://a.example"), QStringLiteral("https://a.example")},
        {"files", fileSnapshot({QStringLiteral("file:///tmp/a"), QStringLiteral("file:///tmp/b")}),
         ClipboardManagerKind::file, std::nullopt, std::nullopt},
        {"HTML only", clipSnapshot({{Policy::htmlType, "<b>x</b>"}}), std::nullopt, std::nullopt, std::nullopt},
        // U+0000 cannot be stored as text: such a copy has no text.
        {"text holding a NUL", clipSnapshot({{Policy::plainTextType, QByteArray("has\0nul", 7)}}), std::nullopt,
         std::nullopt, std::nullopt},
        {"link type holding a NUL", clipSnapshot({{Policy::linkType, QByteArray("https://a.example/\0", 19)}}),
         std::nullopt, std::nullopt, std::nullopt},
        {"image with a text holding a NUL",
         clipSnapshot({{Policy::pngType, png}, {Policy::plainTextType, QByteArray("cap\0tion", 8)}}),
         ClipboardManagerKind::image, std::nullopt, std::nullopt},
        {"HTML holding a NUL beside plain text",
         clipSnapshot({{Policy::plainTextType, "plain"}, {Policy::htmlType, QByteArray("<b>\0</b>", 8)}}),
         ClipboardManagerKind::text, QStringLiteral("plain"), std::nullopt},
    };
    for (const ItemCase& c : cases) {
        const std::optional<ClipboardManagerItem> item = Policy::item(c.snapshot);
        ASSERT_EQ(item.has_value(), c.kind.has_value()) << c.name;
        if (!item)
            continue;
        EXPECT_EQ(item->kind, *c.kind) << c.name;
        EXPECT_EQ(item->originalText, c.originalText) << c.name;
        EXPECT_EQ(item->originalURL, c.originalURL) << c.name;
        EXPECT_FALSE(item->id.isNull()) << c.name;
        EXPECT_FALSE(item->thumbnailPNG.has_value()) << c.name;
        EXPECT_EQ(item->fingerprint, Policy::fingerprint(*item)) << c.name;
    }
}

TEST(ClipboardManagerPasteboardPolicy, FileItemsKeepTheirStringsAndTheFirstAsData)
{
    const QStringList urls{QStringLiteral("file:///tmp/a"), QStringLiteral("file:///tmp/b")};
    const std::optional<ClipboardManagerItem> item = Policy::item(fileSnapshot(urls));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->originalFileURLs, urls);
    EXPECT_EQ(item->representations, (QMap<QString, QByteArray>{{Policy::fileURLType, "file:///tmp/a"}}));
}

TEST(ClipboardManagerPasteboardPolicy, FingerprintHashesKindWordAndPayload)
{
    const std::optional<ClipboardManagerItem> fromEditor =
        Policy::item(clipSnapshot({{Policy::plainTextType, "same words"}}, {}, QStringLiteral("Gedit")));
    const std::optional<ClipboardManagerItem> fromTerminal =
        Policy::item(clipSnapshot({{Policy::plainTextType, "same words"}}, {}, QStringLiteral("XTerm")));
    ASSERT_TRUE(fromEditor && fromTerminal);
    EXPECT_EQ(fromEditor->fingerprint, fromTerminal->fingerprint);
    EXPECT_NE(fromEditor->id, fromTerminal->id);
    EXPECT_EQ(fromEditor->fingerprint,
              QString::fromLatin1(QCryptographicHash::hash("textsame words", QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(fromEditor->fingerprint.size(), 64);

    // The same payload under another kind never shares the fingerprint.
    ClipboardManagerItem asImage = *fromEditor;
    asImage.kind = ClipboardManagerKind::image;
    asImage.representations = {{Policy::pngType, "same words"}};
    EXPECT_NE(Policy::fingerprint(asImage), fromEditor->fingerprint);

    ClipboardManagerItem files;
    files.kind = ClipboardManagerKind::file;
    files.originalFileURLs = QStringList{QStringLiteral("file:///a"), QStringLiteral("file:///b")};
    EXPECT_EQ(Policy::fingerprint(files),
              QString::fromLatin1(
                  QCryptographicHash::hash(QByteArray("filefile:///a\0file:///b", 23), QCryptographicHash::Sha256)
                      .toHex()));
}

} // namespace
