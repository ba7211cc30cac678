// The history store against real files in a private folder: what a load
// makes of missing, damaged, newer, hostile and unreadable files, what a save
// writes (checked with python3's plistlib as a second reader), and that
// nothing on disk is lost by accident.

#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerCache.h"
#include "support/PropertyListBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using State = ClipboardManagerCacheLoad::State;
using Result = ClipboardManagerCacheResult;

class ClipboardManagerCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + QStringLiteral("/PierLane/ClipboardHistory");
        file = folder + QStringLiteral("/history.plist");
    }

    void makeFolder() { ASSERT_TRUE(QDir().mkpath(folder)); }

    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return 0;
        return info.st_mode & 07777;
    }

    QStringList damagedCopies() const
    {
        return QDir(folder).entryList({QStringLiteral("history.damaged-*")},
                                      QDir::Files | QDir::System | QDir::Hidden);
    }

    QTemporaryDir root;
    QString folder;
    QString file;
};

QList<ClipboardManagerItem> twoItems()
{
    return {savedTextItem(QStringLiteral("second note"), 5), savedTextItem(QStringLiteral("first note"), 50)};
}

TEST_F(ClipboardManagerCacheTest, ALoadTellsWhatItFound)
{
    const QList<ClipboardManagerItem> good = twoItems();
    ClipboardManagerItem altered = good[0];
    altered.fingerprint = QString(64, QLatin1Char('0'));
    ClipboardManagerItem secret = savedTextItem(QStringLiteral("harmless"), 9);
    QVariantMap secretRecord = secret.toPropertyList();
    secretRecord[QStringLiteral("originalText")] = QStringLiteral("password = hunter2hunter2");
    QVariantMap secretData;
    secretData.insert(QStringLiteral("text/plain"), QByteArray("password = hunter2hunter2"));
    secretRecord[QStringLiteral("representations")] = secretData;
    QVariantMap badId = good[0].toPropertyList();
    badId[QStringLiteral("id")] = QStringLiteral("not-a-uuid");
    QVariantMap wrongKind = good[0].toPropertyList();
    wrongKind[QStringLiteral("kind")] = qlonglong(3);
    QVariantList hundredAndOne;
    for (int i = 0; i < 101; ++i)
        hundredAndOne.append(savedTextItem(QStringLiteral("note %1").arg(i), i).toPropertyList());

    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> prepare;
        State state;
        QList<ClipboardManagerItem> items;
        int dropped = 0;
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& dir, const QString& path) {
            QDir().mkpath(dir);
            writeBytes(path, bytes);
        };
    };
    const std::vector<Case> cases{
        {"no folder", [](const QString&, const QString&) {}, State::missing, {}},
        {"no file", [](const QString& dir, const QString&) { QDir().mkpath(dir); }, State::missing, {}},
        {"valid", write(archiveBytes(qlonglong(1), recordsOf(good))), State::loaded, good},
        {"an altered fingerprint drops that item", write(archiveBytes(qlonglong(1), recordsOf({altered, good[1]}))),
         State::loaded, {good[1]}, 1},
        {"secret text drops that item",
         write(archiveBytes(qlonglong(1), QVariantList{secretRecord} + recordsOf({good[1]}))), State::loaded,
         {good[1]}, 1},
        {"zero bytes", write(QByteArray()), State::damaged, {}},
        {"not a property list", write(QByteArray("history, but not as we know it")), State::damaged, {}},
        {"an array at the top", write(PropertyList::toBinary(QVariantList{1, 2}).value()), State::damaged, {}},
        {"no version", write(archiveBytes(QVariant(), recordsOf(good))), State::damaged, {}},
        {"version as text", write(archiveBytes(QStringLiteral("1"), recordsOf(good))), State::damaged, {}},
        {"version 0", write(archiveBytes(qlonglong(0), recordsOf(good))), State::damaged, {}},
        {"version 2 is newer", write(archiveBytes(qlonglong(2), recordsOf(good))), State::newer, {}},
        {"version 2 with items of another shape", write(archiveBytes(qlonglong(2), QVariantList{1, 2, 3})),
         State::newer, {}},
        {"items not a list", write(PropertyList::toBinary(QVariantMap{{QStringLiteral("version"), 1},
                                                                      {QStringLiteral("items"), QStringLiteral("x")}})
                                       .value()),
         State::damaged, {}},
        {"101 items", write(archiveBytes(qlonglong(1), hundredAndOne)), State::damaged, {}},
        {"two items share an id", write(archiveBytes(qlonglong(1), recordsOf({good[0], good[0]}))), State::damaged, {}},
        {"an id that is no UUID", write(archiveBytes(qlonglong(1), QVariantList{badId})), State::damaged, {}},
        {"a kind of the wrong type", write(archiveBytes(qlonglong(1), QVariantList{wrongKind})), State::damaged, {}},
        // An array whose header claims 65,535 entries in a file of a few bytes.
        {"a hostile count", write(binaryPropertyList({plistMarker(0xA, 65535)})), State::damaged, {}},
        {"a symbolic link to a valid history",
         [&](const QString& dir, const QString& path) {
             QDir().mkpath(dir);
             const QString elsewhere = dir + QStringLiteral("/../elsewhere.plist");
             writeBytes(elsewhere, archiveBytes(qlonglong(1), recordsOf(good)));
             QFile::link(elsewhere, path);
         },
         State::damaged, {}},
        {"a folder in its place",
         [](const QString&, const QString& path) { QDir().mkpath(path); }, State::unreadable,
         {}},
        {"a pipe in its place",
         [](const QString& dir, const QString& path) {
             QDir().mkpath(dir);
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
         },
         State::unreadable, {}},
        {"the folder is a symbolic link",
         [&](const QString& dir, const QString&) {
             const QString real = root.path() + QStringLiteral("/real-folder");
             QDir().mkpath(real);
             writeBytes(real + QStringLiteral("/history.plist"), archiveBytes(qlonglong(1), recordsOf(good)));
             QDir().mkpath(QFileInfo(dir).absolutePath());
             QFile::link(real, dir);
         },
         State::unreadable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        c.prepare(folder, file);
        const bool hadFolder = QFileInfo::exists(folder);
        ClipboardManagerCache cache(folder);
        const ClipboardManagerCacheLoad load = cache.load();
        EXPECT_EQ(load.state, c.state);
        EXPECT_EQ(load.items, c.items);
        EXPECT_EQ(load.dropped, c.dropped);
        // A load never creates the folder or the file.
        EXPECT_EQ(QFileInfo::exists(folder), hadFolder);
        if (c.state == State::missing) {
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

TEST_F(ClipboardManagerCacheTest, AFileOverTheLimitIsDamagedWithoutBeingRead)
{
    makeFolder();
    QFile big(file);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over 48 MiB. Sparse: no disk space is used for the hole.
    ASSERT_TRUE(big.resize(50331649));
    big.close();
    ClipboardManagerCache cache(folder);
    EXPECT_EQ(cache.load().state, State::damaged);
}

TEST_F(ClipboardManagerCacheTest, AFileOfExactlyTheLimitIsRead)
{
    makeFolder();
    // A history with no items, padded with blanks to 48 MiB.
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>items</key>"
                   "<array/><key>version</key><integer>1</integer></dict></plist>\n");
    xml.append(QByteArray(50331648 - xml.size(), ' '));
    QFile exact(file);
    ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
    ASSERT_EQ(exact.write(xml), 50331648);
    exact.close();
    ClipboardManagerCache cache(folder);
    const ClipboardManagerCacheLoad load = cache.load();
    EXPECT_EQ(load.state, State::loaded);
    EXPECT_TRUE(load.items.isEmpty());
}

TEST_F(ClipboardManagerCacheTest, TheFirstSaveMakesAPrivateFolderAndAFileThatPlistlibReads)
{
    const ClipboardManagerItem text = savedTextItem(QStringLiteral("meeting notes"), 20);
    std::optional<ClipboardManagerItem> image = ClipboardManagerImage::prepare(
        clipSnapshot({{QStringLiteral("image/png"), encodedImage(30, 20)}}));
    ASSERT_TRUE(image);
    std::optional<ClipboardManagerItem> files = ClipboardManagerImage::prepare(
        fileSnapshot({QStringLiteral("file:///tmp/a%20b.txt"), QStringLiteral("file:///tmp/c.txt")}));
    ASSERT_TRUE(files);
    const QList<ClipboardManagerItem> items{text, *image, *files};

    ClipboardManagerCache cache(folder);
    EXPECT_EQ(cache.clear(1), Result::done); // nothing there: done, and no folder made
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_EQ(cache.save(items, 2), Result::done);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(file), mode_t(0600));

    const std::optional<QJsonObject> peer = plistlibSummary(file);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(peer->value(QStringLiteral("binary")).toBool());
    EXPECT_EQ(peer->value(QStringLiteral("version")).toInt(), 1);
    const QJsonArray records = peer->value(QStringLiteral("items")).toArray();
    ASSERT_EQ(records.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject record = records[i].toObject();
        EXPECT_EQ(record.value(QStringLiteral("id")).toString(), clipboardManagerIdText(items[i].id));
        EXPECT_EQ(record.value(QStringLiteral("kind")).toString(), rawValue(items[i].kind));
        EXPECT_EQ(record.value(QStringLiteral("types")).toVariant().toStringList(), items[i].representations.keys());
    }
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("meeting notes"));
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("thumbnail")).toInt(), image->thumbnailPNG->size());
    EXPECT_EQ(records[2].toObject().value(QStringLiteral("fileURLs")).toVariant().toStringList(),
              *files->originalFileURLs);

    // And back again, unchanged.
    ClipboardManagerCache again(folder);
    const ClipboardManagerCacheLoad load = again.load();
    EXPECT_EQ(load.state, State::loaded);
    EXPECT_EQ(load.items, items);
}

TEST_F(ClipboardManagerCacheTest, AHistoryWrittenByPlistlibLoads)
{
    const ClipboardManagerItem item = savedTextItem(QStringLiteral("from another writer"), 3);
    makeFolder();
    // plistlib writes what our own records say, through JSON and base64.
    const QString program = QStringLiteral(R"(
import base64, datetime, plistlib, sys
record = {'id': sys.argv[2], 'kind': 'text', 'originalText': sys.argv[3],
          'representations': {'text/plain': sys.argv[3].encode()},
          'added': datetime.datetime.utcfromtimestamp(int(sys.argv[4])),
          'fingerprint': sys.argv[5]}
with open(sys.argv[1], 'wb') as f:
    plistlib.dump({'version': 1, 'items': [record]}, f, fmt=plistlib.FMT_BINARY)
)");
    ASSERT_TRUE(runPython(program, {file, clipboardManagerIdText(item.id), *item.originalText,
                                    QString::number(item.added.toSecsSinceEpoch()), item.fingerprint}));
    ClipboardManagerCache cache(folder);
    const ClipboardManagerCacheLoad load = cache.load();
    EXPECT_EQ(load.state, State::loaded);
    ASSERT_EQ(load.items.size(), 1);
    EXPECT_EQ(load.items[0].id, item.id);
    EXPECT_EQ(load.items[0].originalText, item.originalText);
    EXPECT_EQ(load.items[0].added, item.added);
}

TEST_F(ClipboardManagerCacheTest, RevisionsKeepTheNewestStateOnDisk)
{
    ClipboardManagerCache cache(folder);
    const QList<ClipboardManagerItem> newer{savedTextItem(QStringLiteral("newer"))};
    const QList<ClipboardManagerItem> older{savedTextItem(QStringLiteral("older"))};
    ASSERT_EQ(cache.save(newer, 6), Result::done);
    EXPECT_EQ(cache.save(older, 5), Result::stale);
    EXPECT_EQ(cache.clear(5), Result::stale);
    EXPECT_EQ(ClipboardManagerCache(folder).load().items, newer);
    // The same revision writes again.
    EXPECT_EQ(cache.save(older, 6), Result::done);
    EXPECT_EQ(ClipboardManagerCache(folder).load().items, older);
    EXPECT_EQ(cache.revision(), quint64(6));
    // An empty list removes the file.
    EXPECT_EQ(cache.save({}, 7), Result::done);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ClipboardManagerCacheTest, ASaveThatWouldStoreSomethingRefusedWritesNothing)
{
    ClipboardManagerItem longTitle = savedTextItem(QStringLiteral("with a title"));
    longTitle.pageTitle = QString(1025, QLatin1Char('t'));
    ClipboardManagerItem edgeTitle = savedTextItem(QStringLiteral("with a shorter title"));
    edgeTitle.pageTitle = QString(1024, QLatin1Char('t'));
    ClipboardManagerItem nulTitle = savedTextItem(QStringLiteral("with a page title holding a NUL"));
    nulTitle.pageTitle = QStringLiteral("page") + QChar(0) + QStringLiteral("title");
    // The bytes as copied, with the text the policy took from them before it kept none with a NUL.
    ClipboardManagerItem nulText = savedTextItem(QStringLiteral("has nul"));
    nulText.representations.insert(ClipboardManagerPasteboardPolicy::plainTextType, QByteArray("has\0nul", 7));
    nulText.originalText = QStringLiteral("has") + QChar(0) + QStringLiteral("nul");
    nulText.fingerprint = ClipboardManagerPasteboardPolicy::fingerprint(nulText);
    ClipboardManagerItem secret = savedTextItem(QStringLiteral("fine"));
    secret.originalText = QStringLiteral("api_key: abcdef");
    ClipboardManagerItem badThumbnail = savedTextItem(QStringLiteral("a thumbnail"));
    badThumbnail.thumbnailPNG = QByteArray("not a picture");
    // Pictures, but none the views would draw: not PNG, or larger than a thumbnail.
    ClipboardManagerItem jpegThumbnail = savedTextItem(QStringLiteral("a JPEG thumbnail"));
    jpegThumbnail.thumbnailPNG = testsupport::encodedImage(64, 48, "jpeg");
    ClipboardManagerItem wideThumbnail = savedTextItem(QStringLiteral("a wide thumbnail"));
    wideThumbnail.thumbnailPNG = testsupport::encodedImage(641, 10);
    ClipboardManagerItem edgeThumbnail = savedTextItem(QStringLiteral("a full-size thumbnail"));
    edgeThumbnail.thumbnailPNG = testsupport::encodedImage(640, 640);
    QList<ClipboardManagerItem> tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany.append(savedTextItem(QStringLiteral("item %1").arg(i), i));

    struct Case {
        const char* name;
        QList<ClipboardManagerItem> items;
        Result result;
    };
    const std::vector<Case> cases{
        {"a page title of 1,025 bytes", {longTitle}, Result::failed},
        {"a secret-looking text", {secret}, Result::failed},
        {"a page title holding a NUL", {nulTitle}, Result::failed},
        {"a text holding a NUL", {nulText}, Result::failed},
        {"a thumbnail that is no image", {badThumbnail}, Result::failed},
        {"a JPEG thumbnail", {jpegThumbnail}, Result::failed},
        {"a thumbnail 641 pixels wide", {wideThumbnail}, Result::failed},
        {"a PNG thumbnail of 640 by 640", {edgeThumbnail}, Result::done},
        {"101 items", tooMany, Result::failed},
        {"a page title of 1,024 bytes", {edgeTitle}, Result::done},
    };
    quint64 revision = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ClipboardManagerCache cache(folder);
        EXPECT_EQ(cache.save(c.items, ++revision), c.result);
        EXPECT_EQ(QFileInfo::exists(file), c.result == Result::done);
    }
}

TEST_F(ClipboardManagerCacheTest, ADamagedFileIsSetAsideBeforeTheFirstSave)
{
    makeFolder();
    const QByteArray damaged("bplist00 but then nothing sensible at all");
    ASSERT_TRUE(writeBytes(file, damaged));
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ClipboardManagerCache cache(folder);
    ASSERT_EQ(cache.load().state, State::damaged);
    EXPECT_EQ(readBytes(file), damaged); // the load itself changes nothing

    const QList<ClipboardManagerItem> items{savedTextItem(QStringLiteral("after the damage"))};
    ASSERT_EQ(cache.save(items, 1), Result::done);
    const QStringList copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1);
    const QString copy = folder + QLatin1Char('/') + copies[0];
    EXPECT_EQ(readBytes(copy), damaged);
    EXPECT_EQ(modeOf(copy), mode_t(0600));
    EXPECT_EQ(ClipboardManagerCache(folder).load().items, items);

    // A second save replaces only the history.
    ASSERT_EQ(cache.save(items, 2), Result::done);
    EXPECT_EQ(damagedCopies(), copies);
    // A clear takes the copy too: its clips are the user's history as well.
    ASSERT_EQ(cache.clear(3), Result::done);
    EXPECT_TRUE(damagedCopies().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ClipboardManagerCacheTest, ANewerHistoryIsNeverReplacedButAClearRemovesIt)
{
    makeFolder();
    const QByteArray newer = archiveBytes(qlonglong(2), QVariantList{QStringLiteral("future")});
    ASSERT_TRUE(writeBytes(file, newer));
    ClipboardManagerCache cache(folder);
    ASSERT_EQ(cache.load().state, State::newer);
    EXPECT_EQ(cache.save({savedTextItem(QStringLiteral("now"))}, 1), Result::keptNewer);
    EXPECT_EQ(readBytes(file), newer);
    // An empty list is no clear: the newer file stays as well.
    EXPECT_EQ(cache.save({}, 1), Result::keptNewer);
    EXPECT_EQ(readBytes(file), newer);
    EXPECT_TRUE(damagedCopies().isEmpty());
    EXPECT_EQ(cache.clear(2), Result::done);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(cache.save({savedTextItem(QStringLiteral("now"))}, 3), Result::done);
}

TEST_F(ClipboardManagerCacheTest, AnUnreadableFileIsKeptUntilALaterLoadReadsIt)
{
    makeFolder();
    ASSERT_TRUE(QDir().mkpath(file));
    ClipboardManagerCache cache(folder);
    ASSERT_EQ(cache.load().state, State::unreadable);
    EXPECT_EQ(cache.save({savedTextItem(QStringLiteral("meanwhile"))}, 1), Result::keptUnread);
    EXPECT_EQ(cache.save({}, 1), Result::keptUnread);
    EXPECT_TRUE(QFileInfo(file).isDir());

    // The obstacle goes; the next load reads the file there now.
    const QList<ClipboardManagerItem> saved = twoItems();
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(writeBytes(file, archiveBytes(qlonglong(1), recordsOf(saved))));
    const ClipboardManagerCacheLoad load = cache.load();
    EXPECT_EQ(load.state, State::loaded);
    EXPECT_EQ(load.items, saved);
    EXPECT_EQ(cache.save(saved.mid(0, 1), 2), Result::done);
}

TEST_F(ClipboardManagerCacheTest, ALinkedFolderIsNeverWorkedThrough)
{
    const QString real = root.path() + QStringLiteral("/real-folder");
    ASSERT_TRUE(QDir().mkpath(real));
    const QByteArray kept("whatever was there");
    ASSERT_TRUE(writeBytes(real + QStringLiteral("/history.plist"), kept));
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/PierLane")));
    ASSERT_TRUE(QFile::link(real, folder));
    ClipboardManagerCache cache(folder);
    EXPECT_EQ(cache.save({savedTextItem(QStringLiteral("through a link"))}, 1), Result::failed);
    EXPECT_EQ(cache.clear(2), Result::failed);
    EXPECT_EQ(readBytes(real + QStringLiteral("/history.plist")), kept);
}

TEST_F(ClipboardManagerCacheTest, AClearThatCannotRemoveTheFileFails)
{
    makeFolder();
    // A folder where the file should be cannot be unlinked.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
    ClipboardManagerCache cache(folder);
    EXPECT_EQ(cache.clear(1), Result::failed);
    EXPECT_TRUE(QFileInfo(file).isDir());
}

} // namespace
