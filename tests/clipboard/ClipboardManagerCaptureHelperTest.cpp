#include "clipboard/ClipboardManagerCaptureHelper.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardTestSupport.h"
#include "platform/PropertyList.h"
#include "platform/memory/MemoryPasteboard.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Helper = ClipboardManagerCaptureHelper;
namespace Policy = ClipboardManagerPasteboardPolicy;

const QString program = QStringLiteral("/usr/bin/pierlane");

// Runs the snapshot mode over `pasteboard`, whose count is made `count`.
QByteArray runMode(const QStringList& tail, MemoryPasteboard& pasteboard, bool enabled = true,
                   bool* opened = nullptr)
{
    return Helper::snapshotMode(QStringList{program} + tail, [enabled] { return enabled; },
                                [&](qint64) -> Pasteboard* {
                                    if (opened)
                                        *opened = true;
                                    return &pasteboard;
                                });
}

struct CountCase {
    const char* text;
    std::optional<qint64> value;
};

TEST(ClipboardManagerCaptureHelper, ParsesChangeCountsStrictly)
{
    const std::vector<CountCase> cases{
        {"12", 12},
        {"+12", 12},
        {"-3", -3},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"+", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(Helper::parseCount(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ClipboardManagerCaptureHelper, PrintsOneSnapshotOnlyForAWellFormedRequest)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::plainTextType, "copied words"}}}, QStringLiteral("Gedit"));
    const QString count = QString::number(pasteboard.changeCount());

    const QByteArray output = runMode({Helper::snapshotFlag, QStringLiteral("+") + count}, pasteboard);
    const std::optional<ClipboardManagerSnapshot> decoded = Helper::decode(output, pasteboard.changeCount());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->representations.value(Policy::plainTextType), QByteArray("copied words"));
    EXPECT_EQ(decoded->sourceBundleIdentifier, QStringLiteral("Gedit"));
    // The wire form is a binary property list.
    EXPECT_TRUE(output.startsWith("bplist00"));

    struct Refusal {
        const char* name;
        QStringList tail;
        bool enabled;
    };
    const std::vector<Refusal> refusals{
        {"no count", {Helper::snapshotFlag}, true},
        {"one more argument", {Helper::snapshotFlag, count, QStringLiteral("8")}, true},
        {"malformed count", {Helper::snapshotFlag, count + QStringLiteral("a")}, true},
        {"history off", {Helper::snapshotFlag, count}, false},
        {"another count", {Helper::snapshotFlag, QString::number(pasteboard.changeCount() + 1)}, true},
    };
    for (const Refusal& r : refusals) {
        bool opened = false;
        EXPECT_TRUE(runMode(r.tail, pasteboard, r.enabled, &opened).isEmpty()) << r.name;
        if (QLatin1String(r.name) != QLatin1String("another count")) {
            EXPECT_FALSE(opened) << r.name << ": the pasteboard is not even opened";
        }
    }
}

TEST(ClipboardManagerCaptureHelper, RefusesContentThatChangesWhileItIsRead)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::plainTextType, "first"}}});
    const qint64 count = pasteboard.changeCount();
    bool changed = false;
    pasteboard.setReadHook([&](int, const QString&) {
        if (!changed) {
            changed = true;
            pasteboard.setContent({{{Policy::plainTextType, "second"}}});
        }
    });
    EXPECT_FALSE(Helper::capture(pasteboard, count).has_value());
    EXPECT_TRUE(changed);

    // Without the change the same read gives the snapshot.
    pasteboard.setReadHook({});
    EXPECT_TRUE(Helper::capture(pasteboard, pasteboard.changeCount()).has_value());
}

TEST(ClipboardManagerCaptureHelper, RefusesPasswordManagersAndConcealedCopiesBeforeReading)
{
    struct Case {
        const char* name;
        PasteboardItem item;
        std::optional<QString> owner;
    };
    const std::vector<Case> cases{
        {"password manager", {{Policy::plainTextType, "hunter2"}}, QStringLiteral("KeePassXC")},
        {"concealed copy", {{Policy::plainTextType, "hunter2"}, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}},
         std::nullopt},
        {"our own copy back", {{Policy::plainTextType, "old clip"}, {Policy::markerType, "\x01"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryPasteboard pasteboard;
        pasteboard.setContent({c.item}, c.owner);
        EXPECT_FALSE(Helper::capture(pasteboard, pasteboard.changeCount()).has_value()) << c.name;
        EXPECT_TRUE(pasteboard.reads().isEmpty()) << c.name;
    }
}

struct BuilderCase {
    const char* name;
    QList<PasteboardItem> items;
    bool captured;
};

TEST(ClipboardManagerCaptureHelper, BuildsSnapshotsWithinTheLimits)
{
    const QByteArray four(4194304, 'i');
    const QByteArray fileA = "file:///tmp/a";
    const QByteArray fileB = "file:///tmp/b";
    QList<PasteboardItem> thirtyThree;
    for (int i = 0; i < 33; ++i)
        thirtyThree.append({{Policy::fileURLType, "file:///tmp/f" + QByteArray::number(i)}});
    const std::vector<BuilderCase> cases{
        {"text at its limit", {{{Policy::plainTextType, QByteArray(262144, 't')}}}, true},
        {"text one byte over", {{{Policy::plainTextType, QByteArray(262145, 't')}}}, false},
        {"PNG and TIFF over the total", {{{Policy::pngType, four}, {Policy::tiffType, four}}}, false},
        {"two text items", {{{Policy::plainTextType, "a"}}, {{Policy::plainTextType, "b"}}}, false},
        {"two file items", {{{Policy::fileURLType, fileA}}, {{Policy::fileURLType, fileB}}}, true},
        {"a file item without its URL", {{{Policy::fileURLType, fileA}}, {{Policy::plainTextType, "b"}},
                                         {{Policy::fileURLType, fileB}}},
         false},
        {"an item of unkept types only", {{{Policy::plainTextType, "a"}}, {{QStringLiteral("image/jpeg"), "j"}}},
         false},
        {"33 file items", thirtyThree, false},
        {"empty file URL", {{{Policy::fileURLType, QByteArray()}}}, false},
        {"file URL not UTF-8", {{{Policy::fileURLType, "file:///tmp/\xff"}}}, false},
        {"nothing kept has data", {{{Policy::plainTextType, QByteArray()}}}, false},
    };
    for (const BuilderCase& c : cases) {
        MemoryPasteboard pasteboard;
        pasteboard.setContent(c.items);
        EXPECT_EQ(Helper::capture(pasteboard, pasteboard.changeCount()).has_value(), c.captured) << c.name;
    }
}

TEST(ClipboardManagerCaptureHelper, FileSnapshotsCarryTheStringsAndNoData)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::fileURLType, "file:///tmp/a"}, {Policy::plainTextType, "a"}},
                           {{Policy::fileURLType, "file:///tmp/b"}}});
    const std::optional<ClipboardManagerSnapshot> snapshot = Helper::capture(pasteboard, pasteboard.changeCount());
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(snapshot->representations.isEmpty());
    EXPECT_EQ(snapshot->originalFileURLs, (QStringList{"file:///tmp/a", "file:///tmp/b"}));
}

TEST(ClipboardManagerCaptureHelper, ReadsOnlyThePreferredTypesAndSortsTheTypes)
{
    MemoryPasteboard pasteboard;
    pasteboard.setExtraTypes({QStringLiteral("zeta/extra"), Policy::plainTextType});
    pasteboard.setContent({{{QStringLiteral("text/plain;charset=utf-8"), "u"},
                            {Policy::plainTextType, "words"},
                            {QStringLiteral("application/x-other"), "o"},
                            {Policy::htmlType, "<b>words</b>"}}});
    const std::optional<ClipboardManagerSnapshot> snapshot = Helper::capture(pasteboard, pasteboard.changeCount());
    ASSERT_TRUE(snapshot.has_value());
    QStringList expected{QStringLiteral("application/x-other"), Policy::htmlType, Policy::plainTextType,
                         QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("zeta/extra")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(snapshot->advertisedTypes, expected);
    EXPECT_EQ(snapshot->representations.keys(), (QStringList{Policy::htmlType, Policy::plainTextType}));
    for (const auto& read : pasteboard.reads())
        EXPECT_TRUE(Policy::preferredTypes().contains(read.second)) << read.second.toStdString();
}

TEST(ClipboardManagerCaptureHelper, RefusesAPasteboardWithoutItems)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::plainTextType, "a"}}});
    pasteboard.setGivesItems(false);
    EXPECT_FALSE(Helper::capture(pasteboard, pasteboard.changeCount()).has_value());
}

TEST(ClipboardManagerCaptureHelper, DecodeChecksSizeCountAndPolicy)
{
    ClipboardManagerSnapshot snapshot = textSnapshot(QStringLiteral("hello"));
    snapshot.changeCount = 42;
    const QByteArray encoded = *Helper::encode(snapshot);
    EXPECT_EQ(Helper::decode(encoded, 42), snapshot);
    EXPECT_FALSE(Helper::decode(encoded, 41).has_value());
    EXPECT_FALSE(Helper::decode(QByteArray(), 42).has_value());
    EXPECT_FALSE(Helper::decode(QByteArray("bplist00 damaged"), 42).has_value());

    // Any property-list format is read.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                           "<key>changeCount</key><integer>42</integer>"
                           "<key>advertisedTypes</key><array><string>text/plain</string></array>"
                           "<key>representations</key><dict><key>text/plain</key><data>aGVsbG8=</data></dict>"
                           "</dict></plist>";
    EXPECT_EQ(Helper::decode(xml, 42), snapshot);

    ClipboardManagerSnapshot secret = textSnapshot(QStringLiteral("x"));
    secret.advertisedTypes.append(QStringLiteral("application/x-concealed"));
    secret.changeCount = 42;
    EXPECT_FALSE(Helper::decode(*Helper::encode(secret), 42).has_value());

    // Over the limit even before it is read.
    ClipboardManagerSnapshot big = clipSnapshot({{Policy::pngType, QByteArray(4194304, 'p')},
                                                 {Policy::tiffType, QByteArray(2097152, 't')}});
    big.changeCount = 42;
    const QByteArray bigBytes = *Helper::encode(big);
    // An encoded snapshot may hold 6,324,224 bytes (6 MiB + 32 KiB).
    EXPECT_LE(bigBytes.size(), 6324224);
    EXPECT_TRUE(Helper::decode(bigBytes, 42).has_value());
    QByteArray padded = bigBytes;
    padded.append(QByteArray(6324224 - bigBytes.size() + 1, '\0'));
    EXPECT_FALSE(Helper::decode(padded, 42).has_value());
}

} // namespace

TEST(ClipboardManagerCaptureHelper, TheWatchingChildsFramesComeApartWhateverPiecesTheyArriveIn)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::plainTextType, QByteArray("first copy")}}});
    const QByteArray first = Helper::watchFrame(pasteboard);
    pasteboard.setContent({{{Policy::plainTextType, QByteArray("second copy")}}});
    const QByteArray second = Helper::watchFrame(pasteboard);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const QByteArray stream = Helper::readyFrame() + first + second + Helper::idleFrame();

    struct Case {
        const char* name;
        qsizetype piece;
    };
    const Case cases[] = {{"all at once", stream.size()}, {"byte by byte", 1}, {"in pieces of seven", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Helper::FrameReader reader;
        QList<Helper::FrameReader::Frame> frames;
        for (qsizetype at = 0; at < stream.size(); at += c.piece) {
            reader.append(stream.mid(at, c.piece));
            while (const auto frame = reader.next())
                frames.append(*frame);
        }
        ASSERT_EQ(frames.size(), 4);
        EXPECT_EQ(frames[0].changeCount, -1);
        EXPECT_TRUE(frames[0].encoded.isEmpty());
        EXPECT_EQ(frames[3].changeCount, -2);
        QStringList texts;
        for (const auto& frame : {frames[1], frames[2]}) {
            const auto decoded = Helper::decode(frame.encoded, frame.changeCount);
            ASSERT_TRUE(decoded);
            texts.append(QString::fromUtf8(decoded->representations.value(Policy::plainTextType)));
        }
        EXPECT_EQ(texts, (QStringList{QStringLiteral("first copy"), QStringLiteral("second copy")}));
        EXPECT_FALSE(reader.broken());
    }
}

TEST(ClipboardManagerCaptureHelper, AFrameOverTheLimitEndsTheWatchingChildsStream)
{
    // A frame that says it is one byte over the limit: nothing after it is read.
    QByteArray header(12, '\0');
    const quint32 over = quint32(Helper::encodedLimit) + 1;
    for (int i = 0; i < 4; ++i)
        header[8 + i] = char((over >> (24 - 8 * i)) & 0xff);
    Helper::FrameReader reader;
    reader.append(header + Helper::idleFrame());
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.broken());
    reader.append(Helper::idleFrame());
    EXPECT_FALSE(reader.next());
}

TEST(ClipboardManagerCaptureHelper, TheWatchingChildPrintsNothingForARefusedCopy)
{
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::plainTextType, QByteArray("copied back")}, {Policy::markerType, QByteArray(1, '\x01')}}});
    EXPECT_TRUE(Helper::watchFrame(pasteboard).isEmpty());
}
