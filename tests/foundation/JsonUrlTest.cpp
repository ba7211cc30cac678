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
    const QJsonObject object{{QStringLiteral("a"), QJsonValue::Null}, {QStringLiteral("b"), 2}};
    EXPECT_EQ(json::optionalUrl(object, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(json::optionalUrl(object, QStringLiteral("missing")), std::nullopt);
    EXPECT_THROW(json::optionalUrl(object, QStringLiteral("b")), JsonDecodeError);
    EXPECT_THROW(json::requiredUrl(object, QStringLiteral("a")), JsonDecodeError);

    const QUrl spaced = QUrl::fromLocalFile(QStringLiteral("/media/take one é.mp4"));
    EXPECT_EQ(json::urlText(spaced), QStringLiteral("file:///media/take%20one%20%C3%A9.mp4"));
    EXPECT_EQ(json::toUrl(json::urlText(spaced), QStringLiteral("u")), spaced);
}

} // namespace
} // namespace pierlane
