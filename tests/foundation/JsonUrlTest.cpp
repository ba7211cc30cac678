/*
 * Covers how URLs pass between JSON and QUrl: json::toUrl reads a value strictly,
 * json::optionalUrl and json::requiredUrl look one up in an object, and json::urlText writes one
 * back as text. Bad input is expected to raise JsonDecodeError. The later tests feed urlText's
 * output into toUrl again and require an equal URL.
 */
#include "foundation/Json.h"

#include <QJsonValue>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

TEST(JsonUrlTest, ReadsStrictUrlStringsAndRefusesTheRest)
{
    struct Case {
        QJsonValue value;
        const char* expected; // nullptr: refused
    };
    // Strict reading refuses a raw space but takes the same name written with %20. A scheme is not
    // required, so a relative path passes, while an empty string and values of other types throw.
    const Case cases[] = {
        {QStringLiteral("file:///media/a.mp4"), "file:///media/a.mp4"},
        {QStringLiteral("file:///media/take%20one.mp4"), "file:///media/take%20one.mp4"},
        {QStringLiteral("https://example.com/a.mp4"), "https://example.com/a.mp4"},
        {QStringLiteral("relative/a.mp4"), "relative/a.mp4"},
        {QStringLiteral(""), nullptr},
        {QStringLiteral("file:///media/a b.mp4"), nullptr},
        {QJsonValue(3), nullptr},
        {QJsonValue(true), nullptr},
    };
    for (const Case& c : cases) {
        if (c.expected) {
            EXPECT_EQ(json::toUrl(c.value, QStringLiteral("u")), QUrl(QString::fromUtf8(c.expected))) << c.expected;
        } else {
            EXPECT_THROW(json::toUrl(c.value, QStringLiteral("u")), JsonDecodeError);
        }
    }
}

TEST(JsonUrlTest, OptionalUrlsTreatNullAsAbsentAndTextRoundTrips)
{
    // Null, a missing key and a wrong type are three separate situations: the first two read as
    // absent, while the number under "b" is an error even for an optional URL.
    const QJsonObject object{{QStringLiteral("a"), QJsonValue::Null}, {QStringLiteral("b"), 2}};
    EXPECT_EQ(json::optionalUrl(object, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(json::optionalUrl(object, QStringLiteral("missing")), std::nullopt);
    EXPECT_THROW(json::optionalUrl(object, QStringLiteral("b")), JsonDecodeError);
    // The same null that optionalUrl takes as absent is an error once the URL is required.
    EXPECT_THROW(json::requiredUrl(object, QStringLiteral("a")), JsonDecodeError);

    // The space and the accented letter both come out percent-encoded, the letter as its two UTF-8
    // bytes, C3 and A9.
    const QUrl spaced = QUrl::fromLocalFile(QStringLiteral("/media/take one é.mp4"));
    EXPECT_EQ(json::urlText(spaced), QStringLiteral("file:///media/take%20one%20%C3%A9.mp4"));
    EXPECT_EQ(json::toUrl(json::urlText(spaced), QStringLiteral("u")), spaced);
}

// What urlText writes reads back as an equal URL, whichever spelling the
// text had: a "#" inside a fragment, which QUrl keeps raw when it reads it,
// reads as the "%23" it is written as.
TEST(JsonUrlTest, WrittenUrlsReadBackEqualAndBothSpellingsReadAlike)
{
    struct Case {
        const char* text;
        const char* written; // urlText of what the text reads as
    };
    // In "#a#b" the first "#" opens the fragment and the second belongs to it, so the text is
    // written as "#a%23b". A second "?" inside a query stays raw, and escapes already present,
    // such as %25, are not escaped again.
    const Case cases[] = {
        {"##", "#%23"},
        {"#a#b", "#a%23b"},
        {"file:///media/a.mp4#b#c", "file:///media/a.mp4#b%23c"},
        {"file:///media/a.mp4?x#y", "file:///media/a.mp4?x#y"},
        {"file:///media/a.mp4?x?y", "file:///media/a.mp4?x?y"},
        {"file:///media/take%20one.mp4", "file:///media/take%20one.mp4"},
        {"file:///media/%C3%A9.mp4", "file:///media/%C3%A9.mp4"},
        {"file:///media/100%25.mp4", "file:///media/100%25.mp4"},
        {"https://example.com/p?q=1&r=%20#f", "https://example.com/p?q=1&r=%20#f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QUrl read = json::toUrl(QString::fromUtf8(c.text), QStringLiteral("u"));
        const QString written = json::urlText(read);
        EXPECT_EQ(written, QString::fromUtf8(c.written));
        EXPECT_EQ(json::toUrl(written, QStringLiteral("u")), read);
    }
    // Files that name a path with characters a URL escapes.
    for (const char* path : {"/media/b#c.mp4", "/media/q?.mp4", "/media/100%.mp4", "/media/%23.mp4", "/media/[x].mp4",
                             "/media/{}|^`.mp4", "/media/\\.mp4", "/media/;,=&+$!'()*@:.mp4"}) {
        SCOPED_TRACE(path);
        // fromLocalFile takes the path literally: "%23" here is three characters of a file name
        // and must not come back as "#", nor may "?" or "#" split the name into a query or
        // fragment.
        const QUrl file = QUrl::fromLocalFile(QString::fromUtf8(path));
        EXPECT_EQ(json::toUrl(json::urlText(file), QStringLiteral("u")), file);
    }
}

} // namespace
} // namespace pierlane
