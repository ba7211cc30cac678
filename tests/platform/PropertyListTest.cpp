#include "platform/PropertyList.h"

#include <QDateTime>
#include <QPoint>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(PropertyList, BinaryRoundTripKeepsEveryKind)
{
    struct Case {
        const char* name;
        QVariant value;
        QVariant expected; // what reading gives back
    };
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc());
    const QDateTime early = QDateTime(QDate(1990, 6, 1), QTime(12, 0), QTimeZone::utc());
    const std::vector<Case> cases = {
        {"true", true, true},
        {"false", false, false},
        {"int", 42, qlonglong(42)},
        {"zero", qlonglong(0), qlonglong(0)},
        {"negative", -5, qlonglong(-5)},
        {"large", qlonglong(1) << 40, qlonglong(1) << 40},
        {"real", 0.5, 0.5},
        {"text with typography", QStringLiteral("Apple’s Dock"), QStringLiteral("Apple’s Dock")},
        {"empty text", QString(""), QString("")},
        {"data", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3)},
        {"date after the reference", date, date},
        {"date before the reference", early, early},
        {"list", QVariantList{1, QStringLiteral("a"), true}, QVariantList{qlonglong(1), QStringLiteral("a"), true}},
        {"nested dictionary",
         QVariantMap{{QStringLiteral("autohide"), QVariantMap{{QStringLiteral("present"), true},
                                                              {QStringLiteral("value"), false}}},
                     {QStringLiteral("pid"), 1234}},
         QVariantMap{{QStringLiteral("autohide"), QVariantMap{{QStringLiteral("present"), true},
                                                              {QStringLiteral("value"), false}}},
                     {QStringLiteral("pid"), qlonglong(1234)}}},
        {"empty dictionary", QVariantMap{}, QVariantMap{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<QByteArray> bytes = PropertyList::toBinary(c.value, &error);
        ASSERT_TRUE(bytes.has_value()) << error.toStdString();
        EXPECT_TRUE(bytes->startsWith("bplist00"));
        const std::optional<QVariant> back = PropertyList::parse(*bytes, &error);
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        EXPECT_EQ(back->typeId(), c.expected.typeId());
        EXPECT_EQ(*back, c.expected) << back->toString().toStdString();
    }
}

TEST(PropertyList, ReadsXml)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\"><dict>"
                           "<key>autohide</key><true/>"
                           "<key>autohide-delay</key><real>0.25</real>"
                           "<key>tilesize</key><integer>48</integer>"
                           "</dict></plist>\n";
    const std::optional<QVariant> value = PropertyList::parse(xml);
    ASSERT_TRUE(value.has_value());
    const QVariantMap expected{{QStringLiteral("autohide"), true},
                               {QStringLiteral("autohide-delay"), 0.25},
                               {QStringLiteral("tilesize"), qlonglong(48)}};
    EXPECT_EQ(value->toMap(), expected);
}

TEST(PropertyList, RefusesWhatIsNotAPropertyList)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello, this is not a property list"),
                                    QByteArray("bplist00\x01\x02\x03"), QByteArray("<plist><dict><key>a</key>")}) {
        SCOPED_TRACE(bytes.toStdString());
        QString error;
        EXPECT_FALSE(PropertyList::parse(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, RefusesValuesItCannotHold)
{
    for (const QVariant& value : {QVariant(), QVariant(QPoint(1, 2)),
                                  QVariant(QVariantMap{{QStringLiteral("inner"), QVariantList{QVariant()}}})}) {
        QString error;
        EXPECT_FALSE(PropertyList::toBinary(value, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}
