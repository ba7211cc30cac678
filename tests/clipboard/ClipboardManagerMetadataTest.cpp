// Page metadata: which title and image a page yields, the character
// references, the limits on hostile pages, and a comparison with the plain
// regular expressions the scanners stand for over many generated pages.
#include "clipboard/ClipboardManagerMetadata.h"

#include "clipboard/ClipboardManagerURLPolicy.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QUrl metadataPage(QStringLiteral("https://news.example.com/articles/today/story.html"));

ClipboardManagerMetadata parsePage(const QString& html)
{
    return ClipboardManagerMetadata::parse(html.toUtf8(), metadataPage);
}

std::optional<QUrl> url(const char* text)
{
    return QUrl(QString::fromLatin1(text));
}

// The same page read with the regular expressions themselves. Fine for
// small pages; on hostile ones these take quadratic time.
ClipboardManagerMetadata referenceParse(const QByteArray& data, const QUrl& pageURL)
{
    ClipboardManagerMetadata metadata;
    if (data.size() > ClipboardManagerMetadata::pageLimit)
        return metadata;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    const qsizetype headEnd = text.indexOf(QLatin1StringView("</head"), 0, Qt::CaseInsensitive);
    QString head = headEnd >= 0 ? text.left(headEnd) : text;
    static const QRegularExpression hidden(QStringLiteral(
        R"((?is)<!--.*?-->|<script\b[^>]*>.*?</script\s*>|<style\b[^>]*>.*?</style\s*>)"));
    head.remove(hidden);

    static const QRegularExpression metaTag(QStringLiteral(R"((?is)<meta\b[^>]{0,8192}>)"));
    static const QRegularExpression attribute(
        QStringLiteral(R"re((?is)([a-z_:][a-z0-9_:.-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QHash<QString, QString> meta;
    int tags = 0;
    for (auto it = metaTag.globalMatch(head); it.hasNext() && tags < 100; ++tags) {
        const QString tag = it.next().captured(0);
        QHash<QString, QString> fields;
        for (auto a = attribute.globalMatch(tag); a.hasNext();) {
            const QRegularExpressionMatch match = a.next();
            QString value = match.captured(2);
            if (match.capturedStart(3) >= 0)
                value = match.captured(3);
            if (match.capturedStart(4) >= 0)
                value = match.captured(4);
            fields.insert(match.captured(1).toLower(), ClipboardManagerMetadata::decodeEntities(value));
        }
        const QString key = fields.contains(QStringLiteral("property")) ? fields.value(QStringLiteral("property"))
                                                                         : fields.value(QStringLiteral("name"));
        if ((!fields.contains(QStringLiteral("property")) && !fields.contains(QStringLiteral("name")))
            || !fields.contains(QStringLiteral("content")))
            continue;
        if (!meta.contains(key.toLower()))
            meta.insert(key.toLower(), fields.value(QStringLiteral("content")));
    }

    std::optional<QString> title;
    static const QRegularExpression titleElement(QStringLiteral(R"((?is)<title\b[^>]*>(.{0,4096}?)</title\s*>)"));
    if (meta.contains(QStringLiteral("og:title")))
        title = meta.value(QStringLiteral("og:title"));
    else if (meta.contains(QStringLiteral("twitter:title")))
        title = meta.value(QStringLiteral("twitter:title"));
    else if (const QRegularExpressionMatch match = titleElement.match(head); match.hasMatch())
        title = ClipboardManagerMetadata::decodeEntities(match.captured(1));
    if (title) {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
        QString cleaned = *title;
        cleaned.remove(tag);
        metadata.title = cleaned.split(spaces, Qt::SkipEmptyParts).join(u' ').left(200);
    }
    for (const char* key : {"og:image:secure_url", "og:image", "og:image:url", "twitter:image", "twitter:image:src"}) {
        if (!meta.contains(QString::fromLatin1(key)))
            continue;
        const QString value = meta.value(QString::fromLatin1(key));
        const QUrl reference(value, QUrl::StrictMode);
        static const QRegularExpression uriText(QStringLiteral(R"(^[!#-;=?-\[\]_a-z~]+$)"));
        if (uriText.match(value).hasMatch() && reference.isValid())
            metadata.imageURL = ClipboardManagerURLPolicy::publicHTTPS(
                pageURL.resolved(reference).toString(QUrl::FullyEncoded));
        break;
    }
    return metadata;
}

} // namespace

TEST(ClipboardManagerMetadataTest, titleAndImageComeFromTheHead)
{
    struct Case {
        const char* name;
        QString html;
        std::optional<QString> title;
        std::optional<QUrl> image;
    };
    const std::vector<Case> cases = {
        {"a NUL in the title element separates words",
         QStringLiteral("<head><title>has") + QChar(0) + QStringLiteral("nul ") + QChar(0) + QStringLiteral("</title></head>"),
         QStringLiteral("has nul"), std::nullopt},
        {"og:title wins over the title element",
         QStringLiteral("<head><title>Element</title><meta property=\"og:title\" content=\"Open Graph\"></head>"),
         QStringLiteral("Open Graph"), std::nullopt},
        {"an empty og:title is an empty title",
         QStringLiteral("<head><title>Element</title><meta property=\"og:title\" content=\"\"></head>"), QString(),
         std::nullopt},
        {"twitter:title without og:title",
         QStringLiteral("<meta name='twitter:title' content='Bird'><title>Element</title>"), QStringLiteral("Bird"),
         std::nullopt},
        {"the first of two tags with one key",
         QStringLiteral("<meta property=og:title content=First><meta property=og:title content=Second>"),
         QStringLiteral("First"), std::nullopt},
        {"upper-case tag and attribute names",
         QStringLiteral("<META PROPERTY=\"OG:TITLE\" CONTENT=\"Shouting\">"), QStringLiteral("Shouting"), std::nullopt},
        {"property before name",
         QStringLiteral("<meta name=\"twitter:title\" property=\"og:title\" content=\"Both\">"), QStringLiteral("Both"),
         std::nullopt},
        {"a later attribute of one name replaces the first",
         QStringLiteral("<meta property=\"og:title\" content=\"One\" content=\"Two\">"), QStringLiteral("Two"),
         std::nullopt},
        {"a quote inside an unquoted value stays", QStringLiteral("<meta property=og:title content=say\"when>"),
         QStringLiteral("say\"when"), std::nullopt},
        {"a quote that never closes starts an unquoted value",
         QStringLiteral("<meta property=og:title content=\"open and more>"), QStringLiteral("\"open"), std::nullopt},
        {"a '>' inside quotes ends the tag",
         QStringLiteral("<meta property=og:title content=\"a>b\"><title>Element</title>"), QStringLiteral("\"a"),
         std::nullopt},
        {"a tag without content is skipped",
         QStringLiteral("<meta property=\"og:title\"><meta property=\"og:title\" content=\"Later\">"),
         QStringLiteral("Later"), std::nullopt},
        {"title over three lines with a tag inside",
         QStringLiteral("<title>\n  The <b>bold</b>\n   news   of\tthe day\n</title>"),
         QStringLiteral("The bold news of the day"), std::nullopt},
        {"title element with attributes and a spaced close",
         QStringLiteral("<TITLE lang=en>Mixed</TITLE  >"), QStringLiteral("Mixed"), std::nullopt},
        {"title inside a comment is ignored",
         QStringLiteral("<!-- <title>Hidden</title> --><title>Shown</title>"), QStringLiteral("Shown"), std::nullopt},
        {"title inside a script is ignored",
         QStringLiteral("<script type=x>var t = '<title>Hidden</title>';</script ><title>Shown</title>"),
         QStringLiteral("Shown"), std::nullopt},
        {"title inside a style is ignored",
         QStringLiteral("<style>/* <title>Hidden</title> */</style><title>Shown</title>"), QStringLiteral("Shown"),
         std::nullopt},
        {"an unclosed script hides nothing",
         QStringLiteral("<script>var a = 1; <title>Still</title>"), QStringLiteral("Still"), std::nullopt},
        {"a scripted tag name is not a script", QStringLiteral("<scripts><title>Seen</title></scripts>"),
         QStringLiteral("Seen"), std::nullopt},
        {"title after the head is ignored", QStringLiteral("<head></head><title>Body</title>"), std::nullopt,
         std::nullopt},
        {"without a head end the page is searched whole",
         QStringLiteral("<body><p>x</p><title>Anywhere</title></body>"), QStringLiteral("Anywhere"), std::nullopt},
        {"unclosed title", QStringLiteral("<title>Never closed"), std::nullopt, std::nullopt},
        {"unclosed meta tag", QStringLiteral("<meta property=\"og:title\" content=\"Open\""), std::nullopt,
         std::nullopt},
        {"entities in the title element", QStringLiteral("<title>Fish &amp;amp; Chips &#x1F600; &lt;b&gt;</title>"),
         QStringLiteral("Fish &amp; Chips \U0001F600"), std::nullopt},
        {"entities in a meta value", QStringLiteral("<meta property=og:title content=\"Tom &quot;T&quot; &#38; Co\">"),
         QStringLiteral("Tom \"T\" & Co"), std::nullopt},
        {"a tag made by an entity is removed",
         QStringLiteral("<meta property=og:title content=\"a &lt;i&gt;b&lt;/i&gt; c\">"), QStringLiteral("a b c"),
         std::nullopt},
        {"og:image relative to the page",
         QStringLiteral("<meta property=og:image content=\"../images/cover.png\">"), std::nullopt,
         url("https://news.example.com/articles/images/cover.png")},
        {"og:image from the root", QStringLiteral("<meta property=og:image content=\"/cover.jpg\">"), std::nullopt,
         url("https://news.example.com/cover.jpg")},
        {"og:image without a scheme", QStringLiteral("<meta property=og:image content=\"//cdn.example.net/a.png\">"),
         std::nullopt, url("https://cdn.example.net/a.png")},
        {"og:image:secure_url first",
         QStringLiteral("<meta property=og:image content=https://a.example.com/1.png>"
                        "<meta property=og:image:secure_url content=https://b.example.com/2.png>"),
         std::nullopt, url("https://b.example.com/2.png")},
        {"plain http og:image gives no image, even with a usable twitter:image",
         QStringLiteral("<meta property=og:image content=http://a.example.com/1.png>"
                        "<meta name=twitter:image content=https://b.example.com/2.png>"),
         std::nullopt, std::nullopt},
        {"twitter:image without og keys",
         QStringLiteral("<meta name=twitter:image content=https://b.example.com/2.png>"), std::nullopt,
         url("https://b.example.com/2.png")},
        {"image on a private host", QStringLiteral("<meta property=og:image content=https://router.home/a.png>"),
         std::nullopt, std::nullopt},
        {"image with a fragment", QStringLiteral("<meta property=og:image content=\"https://a.example.com/1.png#x\">"),
         std::nullopt, std::nullopt},
        {"empty image value", QStringLiteral("<meta property=og:image content=\"\">"), std::nullopt, std::nullopt},
        {"image value with a space", QStringLiteral("<meta property=og:image content=\"/a b.png\">"), std::nullopt,
         std::nullopt},
        {"no usable tags", QStringLiteral("<html><body>Nothing here</body></html>"), std::nullopt, std::nullopt},
        {"empty page", QString(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardManagerMetadata metadata = parsePage(c.html);
        EXPECT_EQ(metadata.title, c.title);
        EXPECT_EQ(metadata.imageURL, c.image);
    }
}

TEST(ClipboardManagerMetadataTest, pageBytesAreReadAsUTF8ElseLatin1)
{
    const QByteArray latin1 = QByteArrayLiteral("<title>Caf\xE9 cr\xE8me</title>");
    EXPECT_EQ(ClipboardManagerMetadata::parse(latin1, metadataPage).title, QStringLiteral("Caf\u00E9 cr\u00E8me"));
    const QByteArray utf8 = QStringLiteral("<title>Caf\u00E9 \u65E5\u672C</title>").toUtf8();
    EXPECT_EQ(ClipboardManagerMetadata::parse(utf8, metadataPage).title, QStringLiteral("Caf\u00E9 \u65E5\u672C"));
}

TEST(ClipboardManagerMetadataTest, limitsHoldAtTheirEdges)
{
    const QString tail = QStringLiteral("<title>Edge</title>");
    // The page size: 262,144 bytes are read, one more byte refuses the page.
    const QString padding = QStringLiteral("<head>");
    QString atLimit = padding + QString(262144 - padding.size() - tail.size(), u'x') + tail;
    ASSERT_EQ(atLimit.toUtf8().size(), 262144);
    EXPECT_EQ(parsePage(atLimit).title, QStringLiteral("Edge"));
    EXPECT_EQ(parsePage(u'x' + atLimit), ClipboardManagerMetadata());

    // The title element's text: 4,096 characters (a pair of surrogates
    // counting once) are read, 4,097 or 5,000 are not.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString longest = emoji + QString(4095, u'a');
    EXPECT_EQ(parsePage(QStringLiteral("<title>") + longest + QStringLiteral("</title>")).title, longest.left(201));
    EXPECT_EQ(parsePage(QStringLiteral("<title>") + longest + QStringLiteral("b</title>")).title, std::nullopt);
    EXPECT_EQ(parsePage(QStringLiteral("<title>") + QString(5000, u'a') + QStringLiteral("</title>")).title,
              std::nullopt);
    // A later short title element still counts.
    EXPECT_EQ(parsePage(QStringLiteral("<title>") + QString(5000, u'a') + QStringLiteral("<title>Short</title>")).title,
              QStringLiteral("Short"));

    // A meta tag: at most 8,192 characters between "<meta" and ">".
    const QString attributes = QStringLiteral(" property=og:title content=Meta");
    const auto metaTag = [&](qsizetype length) {
        return QStringLiteral("<meta") + attributes + QString(length - attributes.size(), u' ') + u'>';
    };
    EXPECT_EQ(parsePage(metaTag(8192)).title, QStringLiteral("Meta"));
    EXPECT_EQ(parsePage(metaTag(8193)).title, std::nullopt);

    // Only the first 100 meta tags are read.
    QString many;
    for (int i = 0; i < 99; ++i)
        many += QStringLiteral("<meta name=n%1 content=c>").arg(i);
    EXPECT_EQ(parsePage(many + QStringLiteral("<meta property=og:title content=Hundredth>")).title,
              QStringLiteral("Hundredth"));
    EXPECT_EQ(parsePage(many + QStringLiteral("<meta name=x content=y><meta property=og:title content=Later>"
                                              "<title>Element</title>"))
                  .title,
              QStringLiteral("Element"));

    // The title keeps 200 characters; a flag of two code points and an
    // accented letter made of two count as one character each.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString accent = QStringLiteral("e\u0301");
    const QString title = QString(198, u't') + flag + accent + QStringLiteral("cut");
    EXPECT_EQ(parsePage(QStringLiteral("<meta property=og:title content=\"") + title + QStringLiteral("\">")).title,
              QString(198, u't') + flag + accent);
}

TEST(ClipboardManagerMetadataTest, characterReferencesAreDecodedOnce)
{
    struct Case {
        QString text;
        QString decoded;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("&quot;&apos;&lt;&gt;&nbsp;"), QStringLiteral("\"'<> ")},
        {QStringLiteral("&#65;&#x42;&#X43;&#0000068;"), QStringLiteral("ABCD")},
        {QStringLiteral("&#x1F600;"), QStringLiteral("\U0001F600")},
        {QStringLiteral("&#128512;"), QStringLiteral("\U0001F600")},
        {QStringLiteral("&#0;"), QStringLiteral("&#0;")},
        {QStringLiteral("&#10;"), QStringLiteral("&#10;")},
        {QStringLiteral("&#127;"), QStringLiteral("&#127;")},
        {QStringLiteral("&#x200B;"), QStringLiteral("&#x200B;")},
        {QStringLiteral("&#xD800;"), QStringLiteral("&#xD800;")},
        {QStringLiteral("&#x110000;"), QStringLiteral("&#x110000;")},
        {QStringLiteral("&#1114112;"), QStringLiteral("&#1114112;")},
        {QStringLiteral("&#12345678;"), QStringLiteral("&#12345678;")},
        {QStringLiteral("&#x1234567;"), QStringLiteral("&#x1234567;")},
        {QStringLiteral("&#;&#x;"), QStringLiteral("&#;&#x;")},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
        {QStringLiteral("&#38;#65;"), QStringLiteral("&#65;")},
        {QStringLiteral("&#65; and &#65;"), QStringLiteral("A and A")},
        {QStringLiteral("&copy; stays"), QStringLiteral("&copy; stays")},
        {QString(8192, u'a') + QStringLiteral("&lt;"), QString(8192, u'a')},
        {QString(8190, u'a') + QStringLiteral("&lt;"), QString(8190, u'a') + QStringLiteral("&l")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.right(40).toStdString());
        EXPECT_EQ(ClipboardManagerMetadata::decodeEntities(c.text), c.decoded);
    }
}

TEST(ClipboardManagerMetadataTest, scannersFindWhatTheRegularExpressionsFind)
{
    // Pages pieced together from the marks the scanners look for, so that
    // unclosed, nested and interleaved tags are common.
    const QStringList pieces = {
        QStringLiteral("<head>"),       QStringLiteral("</head>"),     QStringLiteral("</HEAD"),
        QStringLiteral("<script>"),     QStringLiteral("<script a=1>"), QStringLiteral("<SCRIPT"),
        QStringLiteral("</script>"),    QStringLiteral("</script \n>"), QStringLiteral("</script"),
        QStringLiteral("<scripts>"),    QStringLiteral("<style>"),     QStringLiteral("</style>"),
        QStringLiteral("<!--"),         QStringLiteral("-->"),         QStringLiteral("--"),
        QStringLiteral("<meta"),        QStringLiteral("<META "),      QStringLiteral("<metadata "),
        QStringLiteral(" property="),   QStringLiteral(" name ="),     QStringLiteral(" content= "),
        QStringLiteral("\"og:title\""), QStringLiteral("'twitter:title'"), QStringLiteral("og:image"),
        QStringLiteral("\"https://img.example.com/a.png\""), QStringLiteral("/b.png"),
        QStringLiteral("\""),           QStringLiteral("'"),           QStringLiteral("="),
        QStringLiteral(">"),            QStringLiteral("<"),           QStringLiteral("<title>"),
        QStringLiteral("<title x=2>"),  QStringLiteral("</title>"),    QStringLiteral("</title  >"),
        QStringLiteral("<titles>"),     QStringLiteral("Hello"),       QStringLiteral("world"),
        QStringLiteral(" "),            QStringLiteral("\n"),          QStringLiteral("\t"),
        QStringLiteral("&amp;"),        QStringLiteral("&#65;"),       QStringLiteral("a_b:c.d-e"),
        QStringLiteral(" property=og:image"), QStringLiteral(" content=/b.png"),
        QStringLiteral("<meta property=\"og:image\" content=\"https://img.example.com/a.png\">"),
        QStringLiteral("<meta name=twitter:image content=../c.png>"),
        QStringLiteral("<meta property='og:title' content='Whole'>"),
    };
    QRandomGenerator random(20261217);
    int titled = 0;
    int withImage = 0;
    for (int round = 0; round < 4000; ++round) {
        QString html;
        const int count = int(random.bounded(48));
        for (int i = 0; i < count; ++i)
            html += pieces[int(random.bounded(pieces.size()))];
        const QByteArray page = html.toUtf8();
        const ClipboardManagerMetadata expected = referenceParse(page, metadataPage);
        const ClipboardManagerMetadata actual = ClipboardManagerMetadata::parse(page, metadataPage);
        ASSERT_EQ(actual.title, expected.title) << html.toStdString();
        ASSERT_EQ(actual.imageURL, expected.imageURL) << html.toStdString();
        titled += actual.title ? 1 : 0;
        withImage += actual.imageURL ? 1 : 0;
    }
    // The pages reach both outcomes often enough for the comparison to mean
    // something.
    EXPECT_GT(titled, 200);
    EXPECT_GT(withImage, 20);
}
