/*
 * Checks how application usage records are cleaned, merged, limited and decoded, and how the
 * tracker loads them from stored defaults. The DefaultAppUsage constructor takes raw records by
 * path together with the current time, and what survives is read from its records map.
 * decodeRecords turns stored JSON into such raw records without applying those limits, and throws
 * when the form is wrong. The tracker joins the two steps when it is built, and starts empty if
 * the stored value is absent, too large or unreadable. Times are passed in as numbers, so no
 * result depends on the real clock.
 */
#include "dock/model/DefaultAppUsage.h"
#include "dock/model/DefaultAppUsageTracker.h"
#include "platform/memory/MemoryUserDefaults.h"

#include "foundation/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

using Record = DefaultAppUsage::Record;

// A fixed present moment, against which the ages in the tables are exact.
constexpr double now = 800000000; // seconds since 2001
constexpr double day = 86400;

} // namespace

TEST(DefaultAppUsage, KeepsOrDropsSingleRecords)
{
    const QString app = QStringLiteral("/opt/apps/editor.desktop");
    // An empty kept means the record must be dropped as a whole. Otherwise it holds the values
    // expected after cleaning.
    struct Case {
        const char* name;
        QString path;
        Record raw;
        std::optional<Record> kept;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are finite but too large are cut to a cap, and a last use in the future becomes
    // now. Negative or non-finite numbers drop the record instead. The path limit is inclusive:
    // the slash, 1015 letters and the 8 characters of .desktop make 1024 bytes and are kept, while
    // one more letter is refused.
    const std::vector<Case> cases{
        {"plain", app, {3, 60, now - day}, Record{3, 60, now - day}},
        {"extension in capitals", "/opt/apps/EDITOR.DESKTOP", {1, 1, now}, Record{1, 1, now}},
        {"no desktop extension", "/opt/apps/editor", {1, 1, now}, std::nullopt},
        {"a macOS bundle", "/Applications/Safari.app", {1, 1, now}, std::nullopt},
        {"hidden file without extension", "/opt/apps/.desktop", {1, 1, now}, std::nullopt},
        {"relative", "apps/editor.desktop", {1, 1, now}, std::nullopt},
        {"NUL inside", QString("/opt/a") + QChar(u'\0') + "b.desktop", {1, 1, now}, std::nullopt},
        {"1024 bytes", "/" + QString(1015, 'a') + ".desktop", {1, 1, now}, Record{1, 1, now}},
        {"1025 bytes", "/" + QString(1016, 'a') + ".desktop", {1, 1, now}, std::nullopt},
        {"90 days old", app, {1, 1, now - 90 * day}, Record{1, 1, now - 90 * day}},
        {"91 days old", app, {1, 1, now - 91 * day}, std::nullopt},
        {"used in the future", app, {1, 1, now + day}, Record{1, 1, now}},
        {"activations capped", app, {50000, 1, now}, Record{10000, 1, now}},
        {"foreground capped", app, {1, 3e6, now}, Record{1, 2419200, now}},
        {"negative foreground", app, {1, -1, now}, std::nullopt},
        {"negative activations", app, {-1, 1, now}, std::nullopt},
        {"infinite activations", app, {inf, 1, now}, std::nullopt},
        {"NaN last use", app, {1, 1, std::nan("")}, std::nullopt},
    };
    for (const Case& c : cases) {
        const DefaultAppUsage usage({{c.path, c.raw}}, now);
        if (!c.kept) {
            EXPECT_TRUE(usage.records.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(usage.records.size(), 1) << c.name;
        EXPECT_EQ(usage.records.first(), *c.kept) << c.name;
    }
}

TEST(DefaultAppUsage, PathsThatNameOneEntryMergeKeepingTheLaterUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real.desktop");
    // Opening for writing creates the empty file. It has to exist, because canonicalFilePath
    // returns an empty string for a missing entry.
    QFile(real).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.desktop")));
    // The expected key is resolved as well, since the temporary folder may itself lie behind a
    // symbolic link.
    const QString canonicalReal = QFileInfo(real).canonicalFilePath();

    // "link" sorts before "real": the symlink comes first in path order.
    const DefaultAppUsage laterViaLink({{dir.filePath("link.desktop"), {5, 5, now - 10}}, {real, {1, 1, now - 20}}}, now);
    ASSERT_EQ(laterViaLink.records.size(), 1);
    EXPECT_EQ(laterViaLink.records.firstKey(), canonicalReal);
    // The later record replaces the other one whole. Nothing is added up, so the result is 5 and
    // 5, not 6 and 6.
    EXPECT_EQ(laterViaLink.records.first(), (Record{5, 5, now - 10}));

    const DefaultAppUsage laterDirect({{dir.filePath("link.desktop"), {5, 5, now - 20}}, {real, {1, 1, now - 10}}}, now);
    EXPECT_EQ(laterDirect.records.first(), (Record{1, 1, now - 10}));

    // Equal times: the entry first in path order stays.
    const DefaultAppUsage tie({{dir.filePath("link.desktop"), {5, 5, now}}, {real, {1, 1, now}}}, now);
    EXPECT_EQ(tie.records.first(), (Record{5, 5, now}));

    // Dot components and a path that does not exist are standardised by form.
    const DefaultAppUsage dotted({{"/nowhere/x/../b.desktop", {1, 1, now}}}, now);
    EXPECT_EQ(dotted.records.firstKey(), QStringLiteral("/nowhere/b.desktop"));
    // A missing entry inside a linked folder resolves the folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(dir.filePath("folder"), dir.filePath("alias")));
    // The file gone.desktop does not exist, but alias links to folder, so the key becomes the real
    // path of folder followed by /gone.desktop.
    const DefaultAppUsage inLinkedFolder({{dir.filePath("alias/gone.desktop"), {1, 1, now}}}, now);
    EXPECT_EQ(inLinkedFolder.records.firstKey(),
              QFileInfo(dir.filePath("folder")).canonicalFilePath() + "/gone.desktop");
}

TEST(DefaultAppUsage, KeepsTheMostRecent128)
{
    QMap<QString, Record> raw;
    // Entry i was last used i seconds ago, so a000 is the most recent and the 128 kept are a000 to
    // a127. Padding to three digits makes the text order of the paths match the numbers, which the
    // tie check below needs.
    for (int i = 0; i < 200; ++i)
        raw.insert(QStringLiteral("/apps/a%1.desktop").arg(i, 3, 10, QLatin1Char('0')), Record{1, 1, now - i});
    const DefaultAppUsage usage(raw, now);
    ASSERT_EQ(usage.records.size(), 128);
    for (int i = 0; i < 200; ++i) {
        const QString path = QStringLiteral("/apps/a%1.desktop").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(usage.records.contains(path), i < 128) << i;
    }

    // Ties on the last use keep the paths that sort first.
    QMap<QString, Record> tied;
    for (int i = 0; i < 130; ++i)
        tied.insert(QStringLiteral("/apps/t%1.desktop").arg(i, 3, 10, QLatin1Char('0')), Record{1, 1, now});
    const DefaultAppUsage tiedUsage(tied, now);
    EXPECT_TRUE(tiedUsage.records.contains("/apps/t127.desktop"));
    EXPECT_FALSE(tiedUsage.records.contains("/apps/t128.desktop"));
}

TEST(DefaultAppUsage, TrimDropsRecordsThatAgedOut)
{
    // The first record is 89 days old and passes on construction. Trimming two days later makes it
    // 91 days old, past the limit, while the second is then just two days old.
    DefaultAppUsage usage({{"/a.desktop", {1, 1, now - 89 * day}}, {"/b.desktop", {1, 1, now}}}, now);
    ASSERT_EQ(usage.records.size(), 2);
    usage.trim(now + 2 * day);
    EXPECT_EQ(usage.records.keys(), QStringList{"/b.desktop"});
}

TEST(DefaultAppUsage, DecodesTheStoredFormStrictly)
{
    const QByteArray good = R"({"records":{"/a.desktop":{"activations":2,"foregroundSeconds":30.5,"lastUsed":7}}})";
    const auto records = DefaultAppUsage::decodeRecords(good);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.value("/a.desktop"), (Record{2, 30.5, 7}));

    // In turn: a missing field, a number given as text, an array where an object belongs, no
    // records at all, and text that is no JSON. One bad record fails the whole decode, so no
    // partial result comes back.
    const std::vector<QByteArray> bad{
        R"({"records":{"/a.desktop":{"activations":2,"foregroundSeconds":30}}})",
        R"({"records":{"/a.desktop":{"activations":"2","foregroundSeconds":30,"lastUsed":7}}})",
        R"({"records":[]})",
        R"({})",
        "not json",
    };
    for (const QByteArray& data : bad)
        EXPECT_THROW(DefaultAppUsage::decodeRecords(data), JsonDecodeError) << data.toStdString();
}

// MARK: The tracker

TEST(DefaultAppUsageTracker, LoadsTheStoredRecordsOnce)
{
    const QString key = QStringLiteral("defaultDockAppUsage.v1");
    // The adjacent literals join into one JSON text. Of its three records the first is kept with
    // its activations cut from 50000 to 10000, the second is too old and the third has a relative
    // path, so one remains.
    const QByteArray stored =
        R"({"records":{"/apps/a.desktop":{"activations":50000,"foregroundSeconds":10,"lastUsed":799999000},)"
        R"("/apps/old.desktop":{"activations":1,"foregroundSeconds":1,"lastUsed":1},)"
        R"("relative.desktop":{"activations":1,"foregroundSeconds":1,"lastUsed":799999000}}})";
    QByteArray padded = stored;
    // Trailing spaces are valid JSON whitespace, so the padded text decodes to the same records
    // and size is all that differs. It fills exactly 262144 bytes, and the oversized copy has one
    // byte more.
    padded.append(QByteArray(262144 - stored.size(), ' '));
    QByteArray oversized = padded + ' ';

    struct Case {
        const char* name;
        std::optional<QVariant> value;
        bool loads;
    };
    const std::vector<Case> cases{
        {"stored", QVariant(stored), true},
        {"exactly the size limit", QVariant(padded), true},
        {"one byte over", QVariant(oversized), false},
        {"a record without lastUsed",
         QVariant(QByteArray(R"({"records":{"/apps/a.desktop":{"activations":1,"foregroundSeconds":1}}})")), false},
        {"not data", QVariant(42), false},
        {"absent", std::nullopt, false},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        if (c.value)
            defaults.setValue(key, *c.value);
        int writes = 0;
        // Both clocks are fixed functions and the last argument counts writes, so loading can be
        // shown to cause none.
        const DefaultAppUsageTracker tracker(&defaults, [] { return 5.0; }, [] { return now; },
                                             [&](std::optional<QByteArray>) { ++writes; });
        if (c.loads) {
            ASSERT_EQ(tracker.usage().records.size(), 1) << c.name;
            EXPECT_EQ(tracker.usage().records.firstKey(), "/apps/a.desktop");
            EXPECT_EQ(tracker.usage().records.first(), (Record{10000, 10, 799999000})) << c.name;
        } else {
            EXPECT_TRUE(tracker.usage().records.isEmpty()) << c.name;
        }
        // Building the tracker only loads. It is neither running nor dirty, and its session has no
        // active application yet.
        EXPECT_FALSE(tracker.running());
        EXPECT_FALSE(tracker.dirty());
        EXPECT_FALSE(tracker.session().activePath.has_value());
        EXPECT_EQ(writes, 0);
        // Loading never writes the records back.
        EXPECT_EQ(defaults.value(key), c.value.value_or(QVariant())) << c.name;
    }

    // Without a defaults store there is nothing to read, and the tracker simply starts empty.
    const DefaultAppUsageTracker withoutStore;
    EXPECT_TRUE(withoutStore.usage().records.isEmpty());
}
