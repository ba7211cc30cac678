/*
 * Drives PropertyList in both directions: toBinary turns a QVariant into binary bytes, and parse
 * turns binary or XML bytes back into a QVariant. Small builders assemble raw lists object by
 * object, so the reader can be given shapes that no QVariant tree has, such as an array holding
 * itself. Round trips check values, types and dates; refusals check that no value comes back, that
 * an error text is set and, for the crafted lists, which ParseFailure is reported. The last tests
 * pin the written bytes, which have to be the same on each call.
 */
#include "platform/PropertyList.h"

#include "support/PropertyListBytes.h"

#include <QDateTime>
#include <QPoint>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Failure = PropertyList::ParseFailure;

namespace {

// `depth` arrays, each holding the next, around an integer.
QByteArray nestedPlistArrays(int depth)
{
    // Objects refer to each other by their index in this list, and the outermost array is object
    // 0. With depth 2, object 0 names 1, object 1 names 2, and object 2 is the integer.
    QList<QByteArray> objects;
    for (int i = 0; i < depth; ++i)
        objects.append(plistArray({quint16(i + 1)}));
    // The integer lands at index `depth`, which is the reference the last array already holds.
    // Appending anything before it would break the chain.
    objects.append(plistInteger(1));
    return binaryPropertyList(objects);
}

// `levels` arrays, each holding the next twice: 2^levels integers when
// every reference is read as a copy.
QByteArray doublingPlistArrays(int levels)
{
    // The list stays tiny while its expansion explodes: 20 levels are 21 objects in the file but
    // 2^20 = 1,048,576 integers once each reference is followed. 12 levels give 4,096.
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(plistArray({quint16(i + 1), quint16(i + 1)}));
    objects.append(plistInteger(1));
    return binaryPropertyList(objects);
}

// The XML counterpart of nestedPlistArrays: `depth` opening tags, one value, and the same number
// of closing tags, so the text is well formed and the depth alone decides whether it is read.
QByteArray nestedXmlPlistArrays(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth)
        + "<true/>" + QByteArray("</array>").repeated(depth) + "</plist>";
}

} // namespace

TEST(PropertyList, BinaryRoundTripKeepsEveryKind)
{
    // `expected` is separate from `value` because integers do not keep their width: an int 42 goes
    // in and a qlonglong 42 comes back, also inside lists and dictionaries.
    struct Case {
        const char* name;
        QVariant value;
        QVariant expected; // what reading gives back
    };
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc());
    // Binary property lists count dates from the start of 2001, so a date in 1990 is stored as a
    // negative number and takes the other sign through the conversion.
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
        // QVariant compares numbers by value across types, so an int 42 would equal a qlonglong
        // 42. The type is checked on its own to catch a changed width, or a boolean that came back
        // as a number.
        EXPECT_EQ(back->typeId(), c.expected.typeId());
        EXPECT_EQ(*back, c.expected) << back->toString().toStdString();
    }
}

TEST(PropertyList, ReadsXml)
{
    // A document with the XML declaration and the DOCTYPE in place, holding a boolean, a real and
    // an integer, so each has to arrive as its own type.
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
    // toMap() gives an empty map when the root is not a dictionary, so this comparison also fails
    // on a wrong root type.
    EXPECT_EQ(value->toMap(), expected);
}

TEST(PropertyList, RefusesWhatIsNotAPropertyList)
{
    // In turn: no bytes at all, plain text, a binary header with three bytes where objects and
    // trailer belong, and XML that stops inside an open dictionary.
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
    // Three characters with U+0000 in the middle. QString carries its length, so the text is not
    // cut at the NUL and reaches the writer whole.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // Each kind of refused value appears at the top and again inside a container: an invalid
    // QVariant alone and in a list in a dictionary, the NUL text alone, as a key, and as a value
    // in a dictionary in a list. A check of the root alone would let the inner ones through.
    for (const QVariant& value : {QVariant(), QVariant(QPoint(1, 2)),
                                  QVariant(QVariantMap{{QStringLiteral("inner"), QVariantList{QVariant()}}}),
                                  QVariant(nul), QVariant(QVariantMap{{nul, 1}}),
                                  QVariant(QVariantList{QVariantMap{{QStringLiteral("k"), nul}}})}) {
        QString error;
        EXPECT_FALSE(PropertyList::toBinary(value, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, DatesComeBackToTheMillisecond)
{
    // 2001-01-01T00:00:00Z, the property lists' reference date.
    constexpr qint64 reference = 978307200000;
    struct Case {
        const char* name;
        qint64 ms;
    };
    // The format stores seconds as a double, and a fraction such as 0.001 has no exact double, so
    // a conversion that truncates could lose a millisecond. Times before the reference are
    // negative: reference - 1001 is stored as -1.001 seconds, where rounding toward zero and
    // rounding down part ways.
    const std::vector<Case> cases = {
        {"a quarter second", 1700000000250},
        {"one millisecond after a second", 1700000000001},
        {"one millisecond before a second", 1700000000999},
        {"the reference date", reference},
        {"one millisecond after the reference", reference + 1},
        {"one millisecond before the reference", reference - 1},
        {"half a second before the reference", reference - 500},
        {"just under a second before the reference", reference - 999},
        {"a second and a bit before the reference", reference - 1001},
        {"long before the reference", 123456789},
        {"before 1970", -1000000000001},
        {"far ahead", 3000000000777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(c.ms, QTimeZone::utc());
        QString error;
        // The date travels inside a list, so it is converted as an element and not as the root.
        const std::optional<QByteArray> bytes = PropertyList::toBinary(QVariantList{date}, &error);
        ASSERT_TRUE(bytes.has_value()) << error.toStdString();
        const std::optional<QVariant> back = PropertyList::parse(*bytes, &error);
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        // Has to hold before first() below, which must not be called on an empty list.
        ASSERT_EQ(back->toList().size(), 1);
        EXPECT_EQ(back->toList().first().toDateTime().toMSecsSinceEpoch(), c.ms);
    }
}

// The expected failure separates three outcomes: `damaged` for lists with NUL texts, too much
// nesting or too much expansion, `notAPropertyList` for broken structure or syntax, and
// `unsupportedValue` for a well-formed object of a kind that is not read.
TEST(PropertyList, RefusesHostileListsBeforeTheLibraryReadsThem)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Failure failure;
    };
    const QString nulKey = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // In the dictionaries, the first list holds the references to the keys and the second those to
    // the values, so {1}, {2} pairs object 1 with object 2. Byte arrays with a NUL inside are
    // given an explicit length, because without one the literal would end at the NUL and the case
    // would test a shorter text.
    const std::vector<Case> cases = {
        {"a UTF-16 key holding U+0000",
         binaryPropertyList({plistDictionary({1}, {2}), plistUtf16Text(nulKey), plistInteger(1)}), Failure::damaged},
        {"a recovery file with such a key", recoveryFileWithNulKey(), Failure::damaged},
        {"an ASCII key holding NUL",
         binaryPropertyList({plistDictionary({1}, {2}), plistAsciiText(QByteArray("a\0b", 3)), plistInteger(1)}),
         Failure::damaged},
        {"a UTF-16 text holding U+0000",
         binaryPropertyList({plistDictionary({1}, {2}), plistAsciiText("k"), plistUtf16Text(nulKey)}),
         Failure::damaged},
        {"a long text holding U+0000 at its end",
         binaryPropertyList({plistArray({1}), plistUtf16Text(QString(300, QLatin1Char('x')) + QChar(0))}),
         Failure::damaged},
        {"arrays nested 65 deep", nestedPlistArrays(65), Failure::damaged},
        {"a set nested 65 deep inside arrays",
         [] {
             // 64 arrays take indexes 0 to 63, and the last of them names index 64, the empty set.
             // The set is therefore level 65, which shows that sets count toward the depth as
             // arrays do.
             QList<QByteArray> objects;
             for (int i = 0; i < 64; ++i)
                 objects.append(plistArray({quint16(i + 1)}));
             objects.append(plistArray({}, 0xC));
             return binaryPropertyList(objects);
         }(),
         Failure::damaged},
        {"one object shared a million times over", doublingPlistArrays(20), Failure::damaged},
        {"XML nested 65 deep", nestedXmlPlistArrays(65), Failure::damaged},
        {"an array holding itself", binaryPropertyList({plistArray({0})}), Failure::notAPropertyList},
        {"a reference past the last object", binaryPropertyList({plistArray({1})}), Failure::notAPropertyList},
        {"a key that is a number",
         binaryPropertyList({plistDictionary({1}, {1}), plistInteger(1)}), Failure::notAPropertyList},
        {"a text running into the offset table", binaryPropertyList({QByteArray("\x5e", 1) + "abc"}),
         Failure::notAPropertyList},
        {"an offset table past the end",
         [] {
             QByteArray bytes = binaryPropertyList({plistInteger(1)});
             // The trailer ends with the position of the offset table as a big-endian number, so
             // the last byte is its lowest. Changing it moves the table to a place beyond the data
             // and leaves all else intact.
             bytes[bytes.size() - 1] = char(0x7F);
             return bytes;
         }(),
         Failure::notAPropertyList},
        {"a UID", binaryPropertyList({plistArray({1}), QByteArray("\x80\x01", 2)}), Failure::unsupportedValue},
        {"another binary version", QByteArray("bplist01") + binaryPropertyList({plistInteger(1)}).mid(8),
         Failure::notAPropertyList},
        {"XML holding a NUL byte",
         QByteArray("<plist version=\"1.0\"><dict><key>a\0b</key><true/></dict></plist>", 63),
         Failure::notAPropertyList},
        {"XML with a character reference to U+0000",
         "<plist version=\"1.0\"><dict><key>a&#0;b</key><true/></dict></plist>", Failure::notAPropertyList},
        {"XML text holding NUL in CDATA",
         QByteArray("<plist version=\"1.0\"><array><string><![CDATA[a\0b]]></string></array></plist>", 76),
         Failure::notAPropertyList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Starts with a value other than the expected one. If parse returned without setting the
        // failure, the comparison below would fail instead of passing by luck.
        Failure failure = Failure::unsupportedValue == c.failure ? Failure::damaged : Failure::unsupportedValue;
        EXPECT_FALSE(PropertyList::parse(c.bytes, &error, &failure).has_value());
        EXPECT_EQ(failure, c.failure) << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, ReadsListsJustInsideTheLimits)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The partners of the refused cases: 64 levels are read where 65 are not, in binary and in
    // XML, and 4,096 expanded references are read where about a million are not. A limit made
    // stricter by one level shows up here.
    const std::vector<Case> cases = {
        {"arrays nested 64 deep", nestedPlistArrays(64)},
        {"XML nested 64 deep", nestedXmlPlistArrays(64)},
        {"one object shared by 2^12 references", doublingPlistArrays(12)},
        {"a UTF-16 key beyond Latin-1",
         binaryPropertyList({plistDictionary({1}, {2}), plistUtf16Text(QStringLiteral("Apple’s Dock")), plistInteger(3)})},
        {"a long ASCII text", binaryPropertyList({plistArray({1}), plistAsciiText(QByteArray(300, 'x'))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(PropertyList::parse(c.bytes, &error).has_value()) << error.toStdString();
    }
    // Index 3 is the case with the UTF-16 key. A case inserted before it shifts the index, so new
    // ones belong after it. The key holds a character above U+00FF, so the comparison shows that
    // both bytes of each unit are used.
    const std::optional<QVariant> keyed = PropertyList::parse(cases[3].bytes);
    ASSERT_TRUE(keyed.has_value());
    EXPECT_EQ(keyed->toMap(), (QVariantMap{{QStringLiteral("Apple’s Dock"), qlonglong(3)}}));
}

TEST(PropertyList, WhatItReadsWritesBackTheSameEveryTime)
{
    // A list whose text and date values once came back written in other
    // bytes on some of many round trips in one process.
    const QByteArray bytes(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xac\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0f\x09\x08\x13"
        "\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x01\x13\xfb\x00\x00\x00\x00\x22\x3e\x80\x00\x00\x6c\x00"
        "\x41\x00\x70\x00\x70\x00\x6c\x00\x65\x20\x19\x00\x73\x00\x20\x00\x44\x00\x6f\x00\x63\x00\x6b\x50"
        "\x43\x00\x01\xff\x33\x41\xc5\x82\x14\x40\x20\x00\x00\x33\xbf\x50\x62\x4d\xd2\xf1\xaa\x00\xa1\x0c"
        "\xd1\x0d\x0e\x51\x6b\xa0\xd0\x08\x15\x16\x17\x30\x30\x30\x30\x30\x30\x30\x30\x30\x30\x30\x30\x30"
        "\x30\x30\x30\x30\x30\x30\x32\x30\x33\x31\x32\x36\x38\x30\x38\x37\x20\x29\x2e\x47\x48\x4c\x55\x5e"
        "\x60\x7a\x63\x65\x66\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x67",
        181);
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    ASSERT_TRUE(value.has_value());
    // The reference for the loop is the writer's own output, not the bytes above: what must hold
    // is that writing is stable, not that it repeats a foreign layout.
    const std::optional<QByteArray> first = PropertyList::toBinary(*value);
    ASSERT_TRUE(first.has_value());
    // Each round writes two things: a value freshly parsed, whose texts and dates sit in new
    // allocations, and the same old value again. Many rounds are needed because a difference may
    // appear on only a few of them.
    for (int round = 0; round < 3000; ++round) {
        const std::optional<QVariant> again = PropertyList::parse(*first);
        ASSERT_TRUE(again.has_value()) << round;
        ASSERT_EQ(PropertyList::toBinary(*again), first) << round;
        ASSERT_EQ(PropertyList::toBinary(*value), first) << round;
    }
}

TEST(PropertyList, EqualValuesShareOneObjectAndTheBytesNeverChange)
{
    // Two equal data values are one object that both references name: the
    // bytes are the same on every call, however the values were allocated.
    const QVariantList twice{QByteArray("ab"), QByteArray("ab")};
    // The sizes add up to 48: 8 for the header, 3 for the array, 3 for the data, 2 offsets and a
    // 32-byte trailer. The array thus begins at 8, the data at 11 (0x0B) and the offset table at
    // 14 (0x0E). "\x42" and "ab" are separate literals because a and b are hex digits and would be
    // read into the escape.
    const QByteArray expected("bplist00"
                              "\xA2\x01\x01" // an array of two references to object 1
                              "\x42" "ab"    // the data
                              "\x08\x0B"     // where the two objects begin
                              "\0\0\0\0\0\0\x01\x01"
                              "\0\0\0\0\0\0\0\x02"
                              "\0\0\0\0\0\0\0\0"
                              "\0\0\0\0\0\0\0\x0E",
                              48);
    EXPECT_EQ(PropertyList::toBinary(twice), expected);

    QVariantList many;
    // Only three distinct values arise, "a", "bb" and "ccc", repeated in that order over 500
    // entries, each in its own allocation. This gives sharing many chances to go by address
    // instead of content.
    for (int i = 0; i < 500; ++i)
        many.append(QByteArray(1 + i % 3, char('a' + i % 3)));
    const std::optional<QByteArray> first = PropertyList::toBinary(many);
    ASSERT_TRUE(first.has_value());
    // Checks the values as well as the bytes, so a stable but wrong sharing, such as "bb" read
    // where "a" belongs, would not pass.
    for (int round = 0; round < 20; ++round) {
        const std::optional<QVariant> again = PropertyList::parse(*first);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, QVariant(many));
        ASSERT_EQ(PropertyList::toBinary(*again), first) << round;
    }
}
