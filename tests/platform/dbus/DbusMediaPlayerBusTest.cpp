// What a media player sends, made plain before the music code reads it: the
// bus's variants opened however deep, object paths told apart from texts,
// every other value as it came.
#include "platform/linux/DbusMediaPlayerBus.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QVariant wrapped(const QVariant& value, int times)
{
    QVariant result = value;
    for (int i = 0; i < times; ++i)
        result = QVariant::fromValue(QDBusVariant(result));
    return result;
}

} // namespace

TEST(DbusMediaPlayerBus, ValuesArePlainWithoutTheBussTypes)
{
    struct Case {
        const char* name;
        QVariant sent;
        QVariant expected;
    };
    const Case cases[] = {
        {"a text", QStringLiteral("Song"), QStringLiteral("Song")},
        {"a wrapped double", wrapped(1e300, 1), QVariant(1e300)},
        {"a wrapped integer", wrapped(qlonglong(42), 1), QVariant(qlonglong(42))},
        {"a variant in a variant", wrapped(QStringLiteral("Song"), 3), QStringLiteral("Song")},
        {"an object path", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/track/7"))),
         QVariant::fromValue(MediaPlayerObjectPath{QStringLiteral("/track/7")})},
        {"a wrapped object path", wrapped(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/t"))), 1),
         QVariant::fromValue(MediaPlayerObjectPath{QStringLiteral("/t")})},
        {"a list of texts", QStringList{QStringLiteral("One"), QStringLiteral("Two")},
         QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
        // Deeper than any player nests its values: left out.
        {"variants 40 deep", wrapped(QStringLiteral("Song"), 40), QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant plain = DbusMediaPlayerBus::plain(c.sent);
        EXPECT_EQ(plain.userType(), c.expected.userType()) << c.name;
        EXPECT_EQ(plain, c.expected) << c.name;
    }
}
