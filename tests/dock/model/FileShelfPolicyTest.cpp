/*
 * Checks the rules for what a file shelf may hold and how a drop changes it. `valid` judges a
 * single URL by its form alone, and `merged` combines a drop with the present shelf into a new
 * list, newest first, without duplicates and at most twelve long. A drop is taken whole or refused
 * whole, and a refusal is an empty optional. Both work on values passed in, so the tests need no
 * files on disk.
 */
#include "dock/model/FileShelfPolicy.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }

// `files(3)` gives `/tmp/f0`, `/tmp/f1` and `/tmp/f2`, in that order.
QList<QUrl> files(int count, const QString& prefix = QStringLiteral("/tmp/f"))
{
    QList<QUrl> result;
    for (int i = 0; i < count; ++i)
        result.append(file(prefix + QString::number(i)));
    return result;
}

// A file URL whose encoded form is exactly `bytes` long.
QUrl fileOfEncodedLength(qsizetype bytes)
{
    // The prefix is 8 characters, so a length of 16384 takes 16376 letters. A plain `a` is not
    // percent-encoded and counts as one byte.
    const QString prefix = QStringLiteral("file:///");
    return QUrl(prefix + QString(bytes - prefix.size(), QLatin1Char('a')));
}

} // namespace

TEST(FileShelfPolicy, ValidAcceptsOnlyLocalFilesByForm)
{
    struct Case {
        QUrl url;
        bool valid;
    };
    // A trailing slash marks a folder, and `localhost` counts as this machine where another host
    // does not. The two long URLs stand on either side of the limit: 16384 bytes pass, 16385 do
    // not.
    const std::vector<Case> cases{
        {file("/tmp/a.txt"), true},
        {QUrl("file://localhost/tmp/a.txt"), true},
        {QUrl("file:///tmp/folder/"), false},
        {QUrl("file://otherhost/tmp/a.txt"), false},
        {QUrl("https://example.com/a.txt"), false},
        {QUrl(), false},
        {fileOfEncodedLength(16384), true},
        {fileOfEncodedLength(16385), false},
        // The file system is not consulted: a missing file is fine.
        {file("/does/not/exist"), true},
        // File URLs that name no path: what a path beginning with "//"
        // becomes, and a path with an encoded NUL.
        {file("///data"), false},
        {QUrl("file://"), false},
        {QUrl("file:"), false},
        {QUrl("file:///tmp/a%00b"), false},
    };
    // Checks the helper first, because the two limit cases mean nothing unless the encoded length
    // is exact.
    ASSERT_EQ(fileOfEncodedLength(16384).toEncoded().size(), 16384);
    for (const Case& c : cases) {
        EXPECT_EQ(FileShelfPolicy::valid(c.url), c.valid) << c.url.toString().left(80).toStdString();
    }
}

TEST(FileShelfPolicy, RefusesADropWhole)
{
    // In each mixed drop `/tmp/a` would be fine alone, so a result here would mean that the good
    // part had been kept.
    const QList<QUrl> existing{file("/tmp/old")};
    const std::vector<std::pair<const char*, QList<QUrl>>> refused{
        {"empty", {}},
        {"thirteen", files(13)},
        {"with a web URL", {file("/tmp/a"), QUrl("https://example.com/b")}},
        {"with a folder", {file("/tmp/a"), QUrl("file:///tmp/dir/")}},
        {"with another host", {file("/tmp/a"), QUrl("file://server/tmp/b")}},
        {"with a URL naming no path", {file("/tmp/a"), file("///data")}},
    };
    for (const auto& [name, drop] : refused)
        EXPECT_FALSE(FileShelfPolicy::merged(drop, existing).has_value()) << name;

    // Twelve is the largest drop allowed, and its order is kept.
    const auto twelve = FileShelfPolicy::merged(files(12), {});
    ASSERT_TRUE(twelve.has_value());
    EXPECT_EQ(*twelve, files(12));
}

TEST(FileShelfPolicy, MergesNewestFirstWithoutDuplicates)
{
    const QUrl a = file("/tmp/a");
    const QUrl b = file("/tmp/b");
    auto shelf = FileShelfPolicy::merged({a}, {});
    shelf = FileShelfPolicy::merged({b}, *shelf);
    EXPECT_EQ(*shelf, (QList<QUrl>{b, a}));
    // Dropping a file that is already there moves it to the front and does not add a second entry.
    shelf = FileShelfPolicy::merged({a}, *shelf);
    EXPECT_EQ(*shelf, (QList<QUrl>{a, b}));
    // Repeats within one drop collapse too.
    EXPECT_EQ(*FileShelfPolicy::merged({a, b, a}, {}), (QList<QUrl>{a, b}));
}

TEST(FileShelfPolicy, KeepsTwelveDroppingTheOldest)
{
    const QList<QUrl> full = files(12);
    const QUrl fresh = file("/tmp/new");
    const auto shelf = FileShelfPolicy::merged({fresh}, full);
    ASSERT_TRUE(shelf.has_value());
    ASSERT_EQ(shelf->size(), 12);
    EXPECT_EQ(shelf->first(), fresh);
    // `f0` to `f10` move down one place and `f11`, the last and oldest, falls off.
    EXPECT_EQ(shelf->mid(1), full.first(11));
}

TEST(FileShelfPolicy, StoresStandardizedPathsAndDropsInvalidOldEntries)
{
    // The path is tidied as text: `.` goes and `x/..` cancels out, though no folder `x` is made
    // here.
    const auto dotted = FileShelfPolicy::merged({QUrl("file:///tmp/./x/../a.txt")}, {});
    ASSERT_TRUE(dotted.has_value());
    EXPECT_EQ(*dotted, QList<QUrl>{file("/tmp/a.txt")});

    const auto again = FileShelfPolicy::merged({file("/tmp/a.txt")}, *dotted);
    EXPECT_EQ(*again, QList<QUrl>{file("/tmp/a.txt")});
    // The `localhost` form is stored without its host, so it matches the entry already held.
    const auto local = FileShelfPolicy::merged({QUrl("file://localhost/tmp/a.txt")}, *dotted);
    EXPECT_EQ(*local, QList<QUrl>{file("/tmp/a.txt")});

    // An invalid entry already on the shelf falls away; the drop still counts.
    const auto cleaned = FileShelfPolicy::merged({file("/tmp/b")}, {QUrl("https://example.com/x"), file("/tmp/c")});
    EXPECT_EQ(*cleaned, (QList<QUrl>{file("/tmp/b"), file("/tmp/c")}));
}
