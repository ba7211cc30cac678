/*
 * Checks the rules that decide which voice model files are offered and accepted: entry fields,
 * manifest parsing, files on disk and the folders above them. A manifest, built from generated
 * bytes or taken from the build, goes with a host name into a ScriptModelSecurity, which sorts out
 * the usable tiers. The file tests install a tier through a ModelFolder, spoil one thing, then ask
 * for presence, which does not notice changed bytes, and for verification, which does. Checks that
 * return an optional failure report success as std::nullopt.
 */
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptModelTestFiles.h"

#include "foundation/TaskCancellation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

// The two verdicts differ in kind. In the FileChecks table a missing file or a symbolic link gives
// unsafe, while something that is there under the name but has the wrong type, mode, link count,
// size or bytes gives damaged.
const ScriptModelFailure unsafe = ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile);
const ScriptModelFailure damaged = ScriptModelFailure::of(ScriptModelSecurityError::integrity);

// An entry that passes every rule, so that a case which changes one field shows the effect of that
// field. The last component of the address equals the name, and the digest has exactly 64 hex
// digits; a change to the name alone therefore also breaks its match with the address.
ScriptModelAsset validAsset()
{
    return ScriptModelAsset{QStringLiteral("mdef"), QUrl(QStringLiteral("https://models.example.test/a/b/mdef")), 42,
                            QString(64, QLatin1Char('a')), {}};
}

TEST(ScriptModelSecurity, EntryRules)
{
    // The manifest is empty on purpose: validAsset judges an entry by its own fields and the host
    // given here, not by whether a manifest lists it.
    const ScriptModelSecurity security({}, host);
    struct Case {
        const char* name;
        std::function<void(ScriptModelAsset&)> change;
        bool valid;
    };
    auto url = [](const char* text) {
        return [text](ScriptModelAsset& a) {
            a.writtenUrl = QString::fromLatin1(text);
            a.url = QUrl(a.writtenUrl);
        };
    };
    // Sizes run from 1 to 200,000,000 inclusive, with 0 and 200,000,001 just outside. The "." case
    // changes the address too, so that name and address still end alike. The last two digests keep
    // the right length of 63 + 1 characters, so a length check alone would let them through;
    // U+0663 counts as a digit in Unicode, so the hex test has to be limited to ASCII.
    const Case cases[] = {
        {"as it is", [](ScriptModelAsset&) {}, true},
        {"name .", [](ScriptModelAsset& a) { a.name = QStringLiteral("."); a.url = QUrl(QStringLiteral("https://models.example.test/.")); }, false},
        {"name ..", [](ScriptModelAsset& a) { a.name = QStringLiteral(".."); }, false},
        {"empty name", [](ScriptModelAsset& a) { a.name.clear(); }, false},
        {"name with a slash", [](ScriptModelAsset& a) { a.name = QStringLiteral("a/mdef"); }, false},
        {"name with a backslash", [](ScriptModelAsset& a) { a.name = QStringLiteral("a\\mdef"); }, false},
        {"http", url("http://models.example.test/mdef"), false},
        {"scheme in capitals", url("HTTPS://models.example.test/mdef"), false},
        {"another host", url("https://other.example.test/mdef"), false},
        {"an explicit port", url("https://models.example.test:8443/mdef"), false},
        {"the default port written", url("https://models.example.test:443/mdef"), false},
        {"a query", url("https://models.example.test/mdef?x=1"), false},
        {"a fragment", url("https://models.example.test/mdef#x"), false},
        {"user information", url("https://user:pw@models.example.test/mdef"), false},
        {"a user alone", url("https://user@models.example.test/mdef"), false},
        {"last component differs", url("https://models.example.test/mdef2"), false},
        {"size 1", [](ScriptModelAsset& a) { a.size = 1; }, true},
        {"size 200,000,000", [](ScriptModelAsset& a) { a.size = 200'000'000; }, true},
        {"size 0", [](ScriptModelAsset& a) { a.size = 0; }, false},
        {"size 200,000,001", [](ScriptModelAsset& a) { a.size = 200'000'001; }, false},
        {"negative size", [](ScriptModelAsset& a) { a.size = -5; }, false},
        {"upper-case digest", [](ScriptModelAsset& a) { a.sha256 = QString(64, QLatin1Char('A')); }, true},
        {"63 digits", [](ScriptModelAsset& a) { a.sha256 = QString(63, QLatin1Char('a')); }, false},
        {"65 digits", [](ScriptModelAsset& a) { a.sha256 = QString(65, QLatin1Char('a')); }, false},
        {"a non-hex digit", [](ScriptModelAsset& a) { a.sha256 = QString(63, QLatin1Char('a')) + QLatin1Char('g'); }, false},
        {"a non-ASCII digit", [](ScriptModelAsset& a) { a.sha256 = QString(63, QLatin1Char('a')) + QChar(0x0663); }, false},
    };
    for (const Case& c : cases) {
        // A new entry for each case keeps one change from carrying over into the next.
        ScriptModelAsset asset = validAsset();
        c.change(asset);
        EXPECT_EQ(security.validAsset(asset), c.valid) << c.name;
    }
}

// Only the key "good" is written, which leaves the other tiers without entries.
QByteArray manifestWithGood(const QJsonArray& entries)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("good"), entries}}).toJson();
}

// Makes count entries named file0, file1 and so on, each with the size and digest of its own
// generated bytes. With repeatName the second entry is called file0 as well but still describes
// fileBytes(1), so entries(8, true) has eight entries and only seven different names.
QJsonArray entries(int count, bool repeatName = false)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        const QString name = repeatName && i == 1 ? QStringLiteral("file0") : QStringLiteral("file%1").arg(i);
        out.append(assetFor(QStringLiteral("good"), name, fileBytes(i)).toJson());
    }
    return out;
}

// A tier is all or nothing: one entry too few, too many, repeated or invalid takes the whole tier
// away, not just that entry.
TEST(ScriptModelSecurity, ATierHasExactlyEightDifferentValidEntries)
{
    struct Case {
        const char* name;
        QByteArray manifest;
        bool usable;
    };
    QJsonArray oneInvalid = entries(8);
    // toObject returns a copy, so the changed object has to be stored back at index 7 below. Its
    // size of 0 is under the lower limit of 1, while the count stays at eight and the names stay
    // different.
    QJsonObject bad = oneInvalid[7].toObject();
    bad.insert(QStringLiteral("size"), 0);
    oneInvalid[7] = bad;
    const Case cases[] = {
        {"eight", manifestWithGood(entries(8)), true},
        {"seven", manifestWithGood(entries(7)), false},
        {"nine", manifestWithGood(entries(9)), false},
        {"a repeated name", manifestWithGood(entries(8, true)), false},
        {"one invalid entry", manifestWithGood(oneInvalid), false},
        {"not JSON", "{\"good\": [", false},
    };
    for (const Case& c : cases) {
        // Text that cannot be parsed does not make construction fail; it shows up as a tier
        // without assets.
        const ScriptModelSecurity security(c.manifest, host);
        EXPECT_EQ(security.assets(ScriptModelTier::good).has_value(), c.usable) << c.name;
        // None of these manifests has a "better" key, and a usable good tier must not stand in for
        // it.
        EXPECT_FALSE(security.assets(ScriptModelTier::better).has_value()) << c.name;
    }
}

// parseManifest looks at shape only, meaning keys, fields and their types. The count of eight and
// the limits on values come later, in assets, which is why a tier with a single entry is accepted
// here.
TEST(ScriptModelSecurity, ParsingTakesTheWholeManifestOrNothing)
{
    const QJsonObject entry = assetFor(QStringLiteral("good"), QStringLiteral("file0"), fileBytes(0)).toJson();
    QJsonObject extraField = entry;
    extraField.insert(QStringLiteral("comment"), QStringLiteral("ignored"));
    QJsonObject missingSize = entry;
    missingSize.remove(QStringLiteral("size"));
    QJsonObject textSize = entry;
    textSize.insert(QStringLiteral("size"), QStringLiteral("12"));
    // JSON numbers may be fractions, and 1.5 must be refused instead of being cut to 1.
    QJsonObject fractionSize = entry;
    fractionSize.insert(QStringLiteral("size"), 1.5);
    struct Case {
        const char* name;
        QJsonObject object;
        int tiers;
    };
    // The last column is the number of keys in the result. Keys need not be tier names, so "extra"
    // with an empty array counts and gives 2. Any value of the wrong shape gives 0, even when a
    // good tier stands beside it, as in the "version" and missing field cases. An unknown field
    // inside an entry does no harm.
    const Case cases[] = {
        {"one tier", {{"good", QJsonArray{entry}}}, 1},
        {"a further key holding entries", {{"good", QJsonArray{entry}}, {"extra", QJsonArray{}}}, 2},
        {"a further key of another shape", {{"good", QJsonArray{entry}}, {"version", 2}}, 0},
        {"an unknown field in an entry", {{"good", QJsonArray{extraField}}}, 1},
        {"a missing field", {{"good", QJsonArray{entry}}, {"best", QJsonArray{missingSize}}}, 0},
        {"a size as text", {{"good", QJsonArray{textSize}}}, 0},
        {"a size with a fraction", {{"good", QJsonArray{fractionSize}}}, 0},
        {"an entry that is no object", {{"good", QJsonArray{3}}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptModelSecurity::parseManifest(QJsonDocument(c.object).toJson()).size(), c.tiers) << c.name;
    // Valid JSON whose top level is an array, and no text at all, both end as an empty result.
    EXPECT_TRUE(ScriptModelSecurity::parseManifest("[1, 2]").isEmpty());
    EXPECT_TRUE(ScriptModelSecurity::parseManifest("").isEmpty());
}

// The package's files belong to the system, and only files of the user's own
// verify: an install copies them first, so the check is made on copies, as
// the install makes it, whoever runs the test.
TEST(ScriptModelSecurity, TheShippedManifestNamesThePackagesModelFiles)
{
    const ScriptModelSecurity security(ScriptModelSecurity::shippedManifest(), ScriptModelSecurity::shippedModelHost);
    const QString package = QStringLiteral("/usr/share/pocketsphinx/model/en-us/");
    QTemporaryDir copies;
    // Without a folder to copy into, each later check would fail for an unrelated reason, so the
    // test stops here.
    ASSERT_TRUE(copies.isValid());
    ::chmod(QFile::encodeName(copies.path()).constData(), 0700);
    // One model is there, the package's, and one tier offers it, at its
    // true size.
    ASSERT_EQ(security.offeredTiers(), QList<ScriptModelTier>{ScriptModelTier::better});
    for (ScriptModelTier tier : security.offeredTiers()) {
        const std::optional<QList<ScriptModelAsset>> assets = security.assets(tier);
        ASSERT_TRUE(assets.has_value()) << qPrintable(ScriptModelTiers::rawValue(tier));
        // Summed in 64 bits, the sizes are compared with a fixed total and then with
        // downloadBytes, so the figure given for the tier cannot drift from the manifest
        // unnoticed.
        std::int64_t total = 0;
        for (const ScriptModelAsset& asset : *assets)
            total += asset.size;
        EXPECT_EQ(total, 9'880'081);
        EXPECT_EQ(ScriptModelTiers::downloadBytes(tier), total);
        for (const ScriptModelAsset& asset : *assets) {
            // The dictionary lies beside the inner en-us folder, and the other model files lie in
            // it.
            const QString path = asset.name == QLatin1String("cmudict-en-us.dict") ? package + asset.name
                                                                                   : package + "en-us/" + asset.name;
            // The copies share one flat folder, and QFile::copy refuses to overwrite. The tier in
            // front of the name keeps files of the same name from different tiers apart.
            const QString copy = copies.filePath(ScriptModelTiers::rawValue(tier) + QLatin1Char('-') + asset.name);
            ASSERT_TRUE(QFile::copy(path, copy)) << qPrintable(path);
            ::chmod(QFile::encodeName(copy).constData(), 0600);
            // The copy has a different file name from the entry, so verify has to go by the path
            // it is given and by the file itself, not by asset.name.
            EXPECT_EQ(security.verify(asset, copy), std::nullopt) << qPrintable(asset.name);
        }
    }
}

// The model host is a build setting, empty unless the packager sets it; the
// shipped addresses then name the stand-in, and nothing is fetched.
TEST(ScriptModelSecurity, TheShippedModelHostIsUnsetUnlessTheBuildSetsIt)
{
    EXPECT_EQ(ScriptModelSecurity::shippedModelHost, QString());
    const ScriptModelSecurity security(ScriptModelSecurity::shippedManifest(), ScriptModelSecurity::shippedModelHost);
    EXPECT_FALSE(security.downloadsFromHost());
    const std::optional<QList<ScriptModelAsset>> assets = security.assets(ScriptModelTier::better);
    ASSERT_TRUE(assets.has_value());
    // Fixes the form of a shipped address, with language folder, tier and file name in that order,
    // and also that feat.params is the first entry.
    EXPECT_EQ(assets->first().url.toString(),
              QStringLiteral("https://speech-models.invalid/speech/en-us/better/feat.params"));
    // Each entry must name the host the object was built with. The shipped addresses do not name
    // this one, so their entries fail and no tier is left.
    EXPECT_TRUE(ScriptModelSecurity(ScriptModelSecurity::shippedManifest(), QStringLiteral("models.example.test"))
                    .offeredTiers()
                    .isEmpty());
}

// Members are built in the order they are declared. security reads files in its initializer, so
// files has to stay above it.
class ModelFiles : public ::testing::Test {
protected:
    ModelFolder folder;
    QMap<QString, QByteArray> files = tierFiles();
    ScriptModelSecurity security{manifestFor(files), host};

    QString path(const QString& name) const { return folder.tierPath(ScriptModelTier::good) + "/" + name; }
    // The expected size and digest come from the bytes in memory, not from the disk, so damage to
    // an installed file cannot slip into the expectation.
    ScriptModelAsset asset(const QString& name) const { return assetFor("good", name, files.value(name)); }
};

TEST_F(ModelFiles, InstalledFilesArePresentAndVerify)
{
    EXPECT_FALSE(security.isPresent(ScriptModelTier::good));
    // Before anything is installed the check must report a failure; an absent tier must not pass
    // as one with nothing wrong.
    EXPECT_EQ(security.verifyInstalled(ScriptModelTier::good), unsafe);
    folder.install(ScriptModelTier::good, files);
    EXPECT_TRUE(security.isPresent(ScriptModelTier::good));
    EXPECT_EQ(security.verifyInstalled(ScriptModelTier::good), std::nullopt);
    EXPECT_FALSE(security.isPresent(ScriptModelTier::better));
}

// Compares the quick presence check with full verification. Presence notices a wrong type, mode or
// size, but a second hard link and a changed byte of the same size get past it, so only
// verification can be relied on for content.
TEST_F(ModelFiles, FileChecks)
{
    struct Case {
        const char* name;
        std::function<void(const QString& target)> damage;
        bool present;
        std::optional<ScriptModelFailure> verified;
    };
    const QByteArray original = files.value("file3");
    const Case cases[] = {
        {"missing", [](const QString& t) { QFile::remove(t); }, false, unsafe},
        {"a symbolic link to a good copy",
         [&](const QString& t) {
             // The good file is moved away first, because a link cannot be made under a name that
             // is taken. Reading through the link would give the right bytes, so the refusal has
             // to come from the link itself.
             QFile::rename(t, folder.root() + "/copy");
             QFile::link(folder.root() + "/copy", t);
         },
         false, unsafe},
        {"a second hard link",
         [&](const QString& t) { ASSERT_EQ(::link(QFile::encodeName(t), QFile::encodeName(folder.root() + "/hard")), 0); },
         true, damaged},
        {"writable by the group", [](const QString& t) { ::chmod(QFile::encodeName(t), 0620); }, false, damaged},
        {"writable by others", [](const QString& t) { ::chmod(QFile::encodeName(t), 0602); }, false, damaged},
        {"one byte longer",
         [&](const QString& t) {
             // The file is flushed and closed when f goes out of scope, so the extra byte is on
             // disk before the checks run.
             QFile f(t);
             f.open(QIODevice::Append);
             f.write("x");
         },
         false, damaged},
        {"same size, another byte",
         [&](const QString& t) {
             QFile f(t);
             // ReadWrite keeps the existing content, where WriteOnly would cut the file to
             // nothing. The write replaces the first byte only, and flipping its lowest bit makes
             // sure that it differs.
             f.open(QIODevice::ReadWrite);
             f.write(QByteArray(1, char(original[0] ^ 1)));
         },
         true, damaged},
        {"a folder in its place",
         [](const QString& t) {
             QFile::remove(t);
             QDir().mkdir(t);
         },
         false, damaged},
    };
    for (const Case& c : cases) {
        // A new folder per case undoes the damage of the last one. isPresent is given only a tier,
        // so it finds these files through the ModelFolder built last, not through the one in the
        // fixture.
        ModelFolder fresh;
        fresh.install(ScriptModelTier::good, files);
        const QString target = fresh.tierPath(ScriptModelTier::good) + "/file3";
        c.damage(target);
        EXPECT_EQ(security.isPresent(ScriptModelTier::good), c.present) << c.name;
        EXPECT_EQ(security.verify(asset("file3"), target), c.verified) << c.name;
        // One spoiled file is enough to fail the whole tier. Which failure is reported is left
        // open here.
        EXPECT_NE(security.verifyInstalled(ScriptModelTier::good), std::nullopt) << c.name;
    }
}

// An entry may carry its digest in either case, but verify compares the text with a lower-case
// one. The same file passes with the unchanged entry, which shows that the letters alone make the
// difference.
TEST_F(ModelFiles, AnUpperCaseDigestNeverVerifies)
{
    folder.install(ScriptModelTier::good, files);
    ScriptModelAsset upper = asset("file0");
    upper.sha256 = upper.sha256.toUpper();
    ASSERT_TRUE(security.validAsset(upper));
    EXPECT_EQ(security.verify(upper, path("file0")), damaged);
    EXPECT_EQ(security.verify(asset("file0"), path("file0")), std::nullopt);
}

TEST_F(ModelFiles, VerificationStopsWhenCancelled)
{
    folder.install(ScriptModelTier::good, files);
    TaskCancellation cancel;
    // Cancelled before the call, so the result does not depend on timing. The file is good, and
    // without the cancellation verify would return std::nullopt.
    cancel.cancel();
    EXPECT_EQ(security.verify(asset("file0"), path("file0"), &cancel), ScriptModelFailure::cancellation());
}

// The walk judges each level of the path, not only the last one, and create adds missing levels
// but does not make an unacceptable existing one pass.
TEST_F(ModelFiles, SafeFolderWalk)
{
    const QString base = folder.root();
    struct Case {
        const char* name;
        std::function<QString()> prepare;
        bool create;
        bool safe;
    };
    // All cases work below the same base, so each uses names of its own. The modes are set with
    // chmod because those from mkpath depend on the umask. Where a link is the point, the folder
    // behind it has mode 0700, which leaves the link as the only reason to refuse.
    const Case cases[] = {
        {"missing without create", [&] { return base + "/a/b/c"; }, false, false},
        {"missing with create", [&] { return base + "/d/e/f"; }, true, true},
        {"a relative path", [] { return QStringLiteral("relative/models"); }, true, false},
        {"a link above the folder",
         [&] {
             QDir().mkpath(base + "/real/models");
             ::chmod(QFile::encodeName(base + "/real/models"), 0700);
             QFile::link(base + "/real", base + "/linked");
             return base + "/linked/models";
         },
         false, false},
        {"the last level a link",
         [&] {
             QDir().mkpath(base + "/real2");
             ::chmod(QFile::encodeName(base + "/real2"), 0700);
             QFile::link(base + "/real2", base + "/last");
             return base + "/last";
         },
         true, false},
        {"writable by the group",
         [&] {
             QDir().mkpath(base + "/shared");
             ::chmod(QFile::encodeName(base + "/shared"), 0770);
             return base + "/shared";
         },
         false, false},
        {"writable by others, with create",
         [&] {
             QDir().mkpath(base + "/open");
             ::chmod(QFile::encodeName(base + "/open"), 0707);
             return base + "/open";
         },
         true, false},
        {"a file in its place",
         [&] {
             QFile f(base + "/plain");
             f.open(QIODevice::WriteOnly);
             return base + "/plain";
         },
         true, false},
    };
    for (const Case& c : cases) {
        // prepare runs here, just before the check, and not when the table is built.
        const QString target = c.prepare();
        EXPECT_EQ(ScriptModelSecurity::safeDirectory(target, c.create) == std::nullopt, c.safe) << c.name;
    }
    // Looks at the folders made by the "missing with create" case, so it has to follow the loop.
    // The first and the last new level must both be private to the user; the mask 0777 drops the
    // file type bits from st_mode.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(base + "/d/e/f"), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(base + "/d"), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

} // namespace
