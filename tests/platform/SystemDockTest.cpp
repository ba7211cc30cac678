/*
 * Checks the text format of the Dock preferences file, the FileSystemDock that reads and rewrites
 * such a file, and the MemorySystemDock that stands in for it. SystemDockFile::parse turns bytes
 * into a document or an error, and SystemDockFile::domain turns the document into the map that
 * readLayout is expected to return. The tests write bytes to a temporary folder, read them through
 * a dock and compare with maps built by tile. Both docks also go through the same round trip of
 * preferences, by way of the SystemDock interface.
 */
#include "platform/DataFolder.h"
#include "platform/linux/FileSystemDock.h"
#include "platform/linux/SystemDockFile.h"
#include "platform/memory/MemorySystemDock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace pierlane;

namespace {

// Builds a tile in the nested shape that a layout holds, with the url three maps deep. Without a
// type the tile-type key is left out altogether, which matters because the tests compare whole
// maps: a tile with an extra empty entry would not be equal.
QVariantMap tile(const QString& url, std::optional<QString> type = std::nullopt)
{
    QVariantMap result{{QStringLiteral("tile-data"),
                        QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), url}}}}}};
    if (type)
        result.insert(QStringLiteral("tile-type"), *type);
    return result;
}

// Replaces whatever the file held. The folder must exist already, since QFile does not create one.
void writeDockFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An unreadable file gives a marker text instead of empty bytes, so a comparison fails with a
// visible reason and cannot pass for an empty file.
QByteArray readDockFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// One file with the variations the parser has to accept: both comment signs, spaces around the
// equals sign, a line ending in CR LF, bare and quoted values, tile lines out of order and a tile
// without a type. In the last url the escapes stand for a plain quote and a plain backslash.
const QByteArray goodFile =
    "# The pinned apps and the dock's preferences\n"
    "[General]\n"
    "autohide = false\r\n"
    "autohide-delay=0.5\n"
    "tilesize=48\n"
    "orientation=\"bottom\"\n"
    "\n"
    "; tiles\n"
    "[persistent-apps]\n"
    "size=3\n"
    "2\\url=\"file:///usr/share/applications/org.gnome.Nautilus.desktop\"\n"
    "1\\url=file:///usr/share/applications/firefox-esr.desktop\n"
    "1\\tile-type=file-tile\n"
    "3\\tile-type=\"directory-tile\"\n"
    "3\\url=\"/home/ann/a \\\"quoted\\\" \\\\ name\"\n";

// A stored value reads back as what was stored: a Boolean as a Boolean, a
// text as a text, a number as the same number (of whichever numeric type).
bool sameDockValue(const QVariant& read, const QVariant& stored)
{
    // Numbers are compared as doubles, so an int 48 that comes back as a 64-bit 48 still matches.
    // The default branch rules out Boolean and text first, because QVariant converts those too:
    // false would pass for 0 and the text "48" for 48.
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return read.typeId() == QMetaType::Bool && read.toBool() == stored.toBool();
    case QMetaType::QString:
        return read.typeId() == QMetaType::QString && read.toString() == stored.toString();
    default:
        return read.isValid() && read.typeId() != QMetaType::Bool && read.typeId() != QMetaType::QString &&
               read.toDouble() == stored.toDouble();
    }
}

// What every system Dock domain does with the preferences the hand-off
// writes: each one set reads back from the preference and from the layout,
// a second write replaces the first, a removal takes it out of both, and a
// second removal is no error.
void expectDockPreferencesRoundTrip(SystemDock& dock)
{
    struct Case {
        QString key;
        QVariant value;
        QVariant replacement;
    };
    // Each replacement differs from the first value, so a second write that was ignored shows. The
    // time modifier also goes from a whole number to a fraction, 0 to 0.75, which a dock that kept
    // the first value's type would lose.
    const std::vector<Case> cases{
        {QStringLiteral("autohide"), true, false},
        {QStringLiteral("autohide-delay"), 0.5, 1000.25},
        {QStringLiteral("autohide-time-modifier"), 0, 0.75},
        {QStringLiteral("tilesize"), 48, 64},
        {QStringLiteral("orientation"), QStringLiteral("bottom"), QStringLiteral("left")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ASSERT_TRUE(dock.setPreference(c.key, c.value).ok());
        EXPECT_TRUE(sameDockValue(dock.preference(c.key), c.value)) << dock.preference(c.key).toString().toStdString();
        // The layout is read separately from the preference, since a dock could answer the two
        // from different places.
        const std::optional<QVariantMap> layout = dock.readLayout();
        ASSERT_TRUE(layout.has_value());
        EXPECT_TRUE(sameDockValue(layout->value(c.key), c.value));
        ASSERT_TRUE(dock.setPreference(c.key, c.replacement).ok());
        EXPECT_TRUE(sameDockValue(dock.preference(c.key), c.replacement));
    }
    // Removal starts only after every key has been set, so each key but the last is taken out
    // while others are still stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ASSERT_TRUE(dock.removePreference(c.key).ok());
        EXPECT_FALSE(dock.preference(c.key).isValid());
        const std::optional<QVariantMap> layout = dock.readLayout();
        // Passes when there is no layout at all as well as when the layout lacks the key; what a
        // dock answers once its last preference is gone is left open here.
        EXPECT_FALSE(layout && layout->contains(c.key));
        EXPECT_TRUE(dock.removePreference(c.key).ok());
    }
}

} // namespace

TEST(SystemDockFile, ParsesTheDomainOfAGoodFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SystemDock.ini"));
    writeDockFile(path, goodFile);
    FileSystemDock dock(path);

    const std::optional<QVariantMap> layout = dock.readLayout();
    ASSERT_TRUE(layout.has_value());
    // Tiles come in the order of their index, not of their lines: goodFile lists 2 before 1, yet
    // the url of 1 is first here. The tile of index 2 has no type in the file and so has none in
    // the map.
    const QVariantMap expected{
        {QStringLiteral("autohide"), false},
        {QStringLiteral("autohide-delay"), 0.5},
        {QStringLiteral("tilesize"), qlonglong(48)},
        {QStringLiteral("orientation"), QStringLiteral("bottom")},
        {QStringLiteral("persistent-apps"),
         QVariantList{tile(QStringLiteral("file:///usr/share/applications/firefox-esr.desktop"), QStringLiteral("file-tile")),
                      tile(QStringLiteral("file:///usr/share/applications/org.gnome.Nautilus.desktop")),
                      tile(QStringLiteral("/home/ann/a \"quoted\" \\ name"), QStringLiteral("directory-tile"))}},
    };
    EXPECT_EQ(*layout, expected);
    // The map comparison above does not settle the types, because QVariant compares numbers by
    // value: false equals 0, and an int 48 equals a 64-bit 48. These checks pin the type itself.
    EXPECT_EQ(layout->value(QStringLiteral("autohide")).typeId(), QMetaType::Bool);
    EXPECT_EQ(layout->value(QStringLiteral("tilesize")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(layout->value(QStringLiteral("autohide-delay")).typeId(), QMetaType::Double);
    EXPECT_EQ(dock.preference(QStringLiteral("autohide-delay")), QVariant(0.5));
    EXPECT_FALSE(dock.preference(QStringLiteral("missing")).isValid());
}

TEST(SystemDockFile, SmallFilesGiveTheExpectedShape)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QVariantMap expected;
    };
    // A bare value is typed by its form. An optional sign and digits give a 64-bit integer, a
    // decimal point or an exponent gives a double, and what fits neither stays text: "1e" has no
    // exponent digits and "1.2.3" has two points. Quotes force text, so "48" in quotes is no
    // number. Digits outside ASCII stay text as well. An apps section of size 0 gives an empty
    // list, whereas a missing section gives no key.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"only comments", "# nothing\n; here\n", {}},
        {"no apps section", "[General]\ntilesize=64\n", {{QStringLiteral("tilesize"), qlonglong(64)}}},
        {"empty apps", "[persistent-apps]\nsize=0\n", {{QStringLiteral("persistent-apps"), QVariantList{}}}},
        {"text that looks like nothing else", "[General]\nname=two words\nversion=1.2.3\n",
         {{QStringLiteral("name"), QStringLiteral("two words")}, {QStringLiteral("version"), QStringLiteral("1.2.3")}}},
        {"numbers", "[General]\na=-12\nb=+3\nc=1e3\nd=.5\ne=\"48\"\n",
         {{QStringLiteral("a"), qlonglong(-12)},
          {QStringLiteral("b"), qlonglong(3)},
          {QStringLiteral("c"), 1000.0},
          {QStringLiteral("d"), 0.5},
          {QStringLiteral("e"), QStringLiteral("48")}}},
        {"edges of the number forms", "[General]\na=5.\nb=1.5e+3\nc=2E-1\nd=.\ne=1e\nf=-\ng=1.2.3e4\nh=\u0661\u0662\n",
         {{QStringLiteral("a"), 5.0},
          {QStringLiteral("b"), 1500.0},
          {QStringLiteral("c"), 0.2},
          {QStringLiteral("d"), QStringLiteral(".")},
          {QStringLiteral("e"), QStringLiteral("1e")},
          {QStringLiteral("f"), QStringLiteral("-")},
          {QStringLiteral("g"), QStringLiteral("1.2.3e4")},
          {QStringLiteral("h"), QString::fromUtf8("\u0661\u0662")}}},
        {"keys of every allowed character", "[General]\nA.b_c-9=1\n", {{QStringLiteral("A.b_c-9"), qlonglong(1)}}},
        {"apps before general", "[persistent-apps]\nsize=1\n1\\url=x.desktop\n[General]\ntilesize=32\n",
         {{QStringLiteral("tilesize"), qlonglong(32)},
          {QStringLiteral("persistent-apps"), QVariantList{tile(QStringLiteral("x.desktop"))}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // The error text is passed along only to explain a failed case in the output.
        const auto document = SystemDockFile::parse(c.bytes, &error);
        ASSERT_TRUE(document.has_value()) << error.toStdString();
        EXPECT_EQ(SystemDockFile::domain(*document), c.expected);
    }
}

TEST(SystemDockFile, MalformedFilesHaveNoLayout)
{
    // One fault anywhere rejects the whole file; there is no partial layout. A whole number too
    // large for 64 bits is an error and does not fall back to a double or a text. Tile indexes
    // must run from 1 to size, each with a url, and be written without sign or leading zero. The
    // row with the NUL byte passes its length, because QByteArray would otherwise end the text at
    // that byte.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"key outside a section", "tilesize=48\n"},
        {"line without equals", "[General]\ntilesize\n"},
        {"unclosed header", "[General\n"},
        {"unknown section", "[Other]\nx=1\n"},
        {"section twice", "[General]\na=1\n[General]\nb=2\n"},
        {"key twice", "[General]\na=1\na=2\n"},
        {"empty key", "[General]\n=1\n"},
        {"invalid key character", "[General]\na b=1\n"},
        {"backslash in a general key", "[General]\na\\b=1\n"},
        {"persistent-apps as a general key", "[General]\npersistent-apps=1\n"},
        {"unterminated quote", "[General]\nname=\"abc\n"},
        {"stray quote inside", "[General]\nname=\"a\"b\"\n"},
        {"unknown escape", "[General]\nname=\"a\\nb\"\n"},
        {"integer out of range", "[General]\nn=99999999999999999999\n"},
        {"apps without size", "[persistent-apps]\n1\\url=x\n"},
        {"negative size", "[persistent-apps]\nsize=-1\n"},
        {"size as text", "[persistent-apps]\nsize=two\n"},
        {"size too large", "[persistent-apps]\nsize=5000\n"},
        {"tile without url", "[persistent-apps]\nsize=2\n1\\url=x\n2\\tile-type=file-tile\n"},
        {"tile beyond size", "[persistent-apps]\nsize=1\n1\\url=x\n2\\url=y\n"},
        {"index zero", "[persistent-apps]\nsize=1\n0\\url=x\n1\\url=y\n"},
        {"leading zero index", "[persistent-apps]\nsize=1\n01\\url=x\n"},
        {"seven-digit index", "[persistent-apps]\nsize=1\n1\\url=x\n1000000\\url=y\n"},
        {"index with a sign", "[persistent-apps]\nsize=1\n+1\\url=x\n"},
        {"field in capitals", "[persistent-apps]\nsize=1\n1\\URL=x\n"},
        {"field with a suffix", "[persistent-apps]\nsize=1\n1\\url2=x\n"},
        {"non-ASCII letter in a key", "[General]\n\u00e9t\u00e9=1\n"},
        {"unknown tile field", "[persistent-apps]\nsize=1\n1\\url=x\n1\\label=y\n"},
        {"numeric url", "[persistent-apps]\nsize=1\n1\\url=42\n"},
        {"empty url", "[persistent-apps]\nsize=1\n1\\url=\"\"\n"},
        {"not UTF-8", "[General]\nname=\xff\xfe\n"},
        {"NUL byte", QByteArray("[General]\nname=a\0b\n", 20)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A refusal must come with an explanation, so the text starts empty and has to be filled
        // by the parser.
        QString error;
        EXPECT_FALSE(SystemDockFile::parse(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());

        // The same bytes again through a real file: the dock must report no layout, not an empty
        // one, so that a caller can tell a broken file from one without entries.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SystemDock.ini"));
        writeDockFile(path, bytes);
        EXPECT_FALSE(FileSystemDock(path).readLayout().has_value());
    }
}

// The system Dock file is also read while the process quits; a quit forced by
// a lost X connection runs the static destructors first. A read made after
// them, from the destructor of an object that was made before the first read,
// must still understand the file.
TEST(SystemDockFileDeathTest, ReadsTheFileAfterTheStaticDestructorsHaveRun)
{
    // The threadsafe style starts the test program again for the child and runs this test alone
    // there. The child therefore has none of the statics that earlier tests set up by parsing, and
    // the order of construction below is the real one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 0. If the alarm goes off, the child dies from a signal, which
    // ExitedWithCode(0) does not accept.
    EXPECT_EXIT(
        {
            // A read that deadlocks on a destroyed expression ends the child
            // instead of the test run.
            alarm(20);
            struct LateReader {
                // Statics are destroyed in reverse order of construction. The reader is
                // constructed before the first parse, so this destructor runs after those of any
                // function-local statics that parse created.
                ~LateReader()
                {
                    QString error;
                    const auto document =
                        SystemDockFile::parse("[General]\ntilesize=48\n[persistent-apps]\nsize=1\n1\\url=x\n", &error);
                    // Parsing, typing a value and checking a key are all exercised here, since
                    // each could rest on a static of its own.
                    const bool understood = document
                        && SystemDockFile::domain(*document).value(QStringLiteral("tilesize")) == QVariant(qlonglong(48))
                        && SystemDockFile::isPreferenceKey(QStringLiteral("autohide"));
                    // Ends the child at once with the verdict, in place of the 0 given to
                    // std::exit; without it the child would exit with 0 whatever was read. Code 3
                    // means the text was not understood.
                    std::_Exit(understood ? 0 : 3);
                }
            };
            static LateReader reader;
            QString error;
            ASSERT_TRUE(SystemDockFile::parse("[General]\nautohide=true\n", &error).has_value());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FileSystemDock, ReadsOnlySmallRegularFiles)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.ini"));
    writeDockFile(good, goodFile);

    // The link leads to a file that does parse, so a refusal can only come from its being a link.
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(good, link));
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    // An ordinary blocking open of a FIFO for reading waits until a writer appears, and none ever
    // does here; a dock that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each run of 64 '#' becomes 63 and a newline, so the length stays at 2 MiB, in 32768 comment
    // lines after the header.
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    // Well formed but over 1 MiB: comment lines only.
    writeDockFile(big, "[General]\n" + QByteArray(2 * 1024 * 1024, '#').replace(QByteArray(64, '#'), QByteArray(63, '#') + '\n'));

    // Shows that the content is fine, which leaves the kind or size of the others as the reason
    // for their refusal.
    EXPECT_TRUE(FileSystemDock(good).readLayout().has_value());
    for (const QString& path : {link, fifo, folder, big, dir.filePath(QStringLiteral("missing.ini"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(FileSystemDock(path).readLayout().has_value());
        // goodFile has a tilesize of 48, so following the link here would give a valid value.
        EXPECT_FALSE(FileSystemDock(path).preference(QStringLiteral("tilesize")).isValid());
    }
}

TEST(FileSystemDock, PreferencesRoundTripAndKeepTheApps)
{
    QTemporaryDir dir;
    // The PierLane folder does not exist yet; only the temporary folder around it does.
    const QString path = dir.filePath(QStringLiteral("PierLane/SystemDock.ini"));
    FileSystemDock dock(path);

    // No file yet: removing is a no-op, setting creates the folder and file.
    EXPECT_TRUE(dock.removePreference(QStringLiteral("autohide")).ok());
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(dock.setPreference(QStringLiteral("autohide"), true).ok());
    ASSERT_TRUE(dock.setPreference(QStringLiteral("autohide-delay"), 10000).ok());
    ASSERT_TRUE(dock.setPreference(QStringLiteral("ratio"), 2.0).ok());
    ASSERT_TRUE(dock.setPreference(QStringLiteral("label"), QStringLiteral("say \"hi\" \\ there")).ok());
    EXPECT_EQ(dock.preference(QStringLiteral("autohide")), QVariant(true));
    // Stored as an int but read back as a 64-bit integer: the text in the file carries no width.
    EXPECT_EQ(dock.preference(QStringLiteral("autohide-delay")), QVariant(qlonglong(10000)));
    // The text written for 2.0 has to keep a point or an exponent. A plain "2" would be read back
    // as an integer and the type would be lost.
    EXPECT_EQ(dock.preference(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(dock.preference(QStringLiteral("ratio")).toDouble(), 2.0);
    EXPECT_EQ(dock.preference(QStringLiteral("label")), QVariant(QStringLiteral("say \"hi\" \\ there")));

    // The apps written by someone else stay when a preference changes.
    writeDockFile(path, goodFile);
    // goodFile has autohide = false, so reading true afterwards proves that the line was replaced
    // and not added a second time, which the parser would refuse.
    ASSERT_TRUE(dock.setPreference(QStringLiteral("autohide"), true).ok());
    ASSERT_TRUE(dock.removePreference(QStringLiteral("autohide-delay")).ok());
    const std::optional<QVariantMap> layout = dock.readLayout();
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->value(QStringLiteral("autohide")), QVariant(true));
    EXPECT_FALSE(layout->contains(QStringLiteral("autohide-delay")));
    EXPECT_EQ(layout->value(QStringLiteral("tilesize")), QVariant(qlonglong(48)));
    EXPECT_EQ(layout->value(QStringLiteral("persistent-apps")).toList().size(), 3);
    // Position 2 in the list is the tile stored under index 3, the one whose url needs escapes.
    // Its type has to survive the rewriting of the file.
    EXPECT_EQ(layout->value(QStringLiteral("persistent-apps")).toList().at(2).toMap().value(QStringLiteral("tile-type")),
              QVariant(QStringLiteral("directory-tile")));

    // After the dock's writes the file is open to its owner alone. The mask 0777 leaves out the
    // file type bits that st_mode also holds.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Hidden entries are listed too, so a temporary or lock file left beside the preferences would
    // show up here.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("SystemDock.ini")});
}

TEST(FileSystemDock, RefusesWhatItCannotStoreAndNeverOverwritesAFileItCannotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SystemDock.ini"));
    FileSystemDock dock(path);

    // Each row has a single reason for refusal. The first four have a key that cannot be a
    // preference with a harmless value; the others have a good key with a value the file has no
    // form for: a list, a NaN, a text of two lines and raw bytes.
    const std::vector<std::pair<QString, QVariant>> refused = {
        {QStringLiteral("persistent-apps"), 1},
        {QStringLiteral("a\\b"), 1},
        {QStringLiteral("bad key"), 1},
        {QString(), 1},
        {QStringLiteral("list"), QVariantList{1, 2}},
        {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("multi"), QStringLiteral("two\nlines")},
        {QStringLiteral("data"), QByteArray("x")},
    };
    for (const auto& [key, value] : refused) {
        SCOPED_TRACE(key.toStdString());
        const FileStatus status = dock.setPreference(key, value);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.error.isEmpty());
    }
    // A refused write must not leave an empty file behind either.
    EXPECT_FALSE(QFileInfo::exists(path));

    // The repeated key makes the file unparsable. Both writes must then fail and leave every byte
    // in place, because rewriting from what could be understood would lose the rest of the user's
    // file.
    const QByteArray malformed = "[General]\nautohide=true\nautohide=false\n";
    writeDockFile(path, malformed);
    EXPECT_FALSE(dock.setPreference(QStringLiteral("autohide"), true).ok());
    EXPECT_FALSE(dock.removePreference(QStringLiteral("autohide")).ok());
    EXPECT_EQ(readDockFile(path), malformed);
}

TEST(FileSystemDock, DefaultFileIsInTheDataFolder)
{
    // The override is shared by the whole process, so it has to be cleared before the test ends.
    // The checks up to that point are EXPECTs, which lets the test reach clearOverride even when
    // one fails.
    DataFolder::setOverride(QStringLiteral("/srv/data/PierLane"));
    EXPECT_EQ(FileSystemDock().preferencesFilePath(), QStringLiteral("/srv/data/PierLane/SystemDock.ini"));
    // An override of nullopt means that there is no data folder, which is different from clearing
    // the override. A dock made now has no path: it reads nothing and refuses to write.
    DataFolder::setOverride(std::nullopt);
    FileSystemDock nowhere;
    EXPECT_EQ(nowhere.preferencesFilePath(), std::nullopt);
    EXPECT_FALSE(nowhere.readLayout().has_value());
    EXPECT_FALSE(nowhere.setPreference(QStringLiteral("autohide"), true).ok());
    DataFolder::clearOverride();
    // With the override cleared, the default path follows the regular application support folder
    // again.
    EXPECT_EQ(FileSystemDock().preferencesFilePath(), *DataFolder::applicationSupport() + QStringLiteral("/SystemDock.ini"));
}

TEST(FileSystemDock, StoresAndRemovesEachPreference)
{
    QTemporaryDir dir;
    // The folder in the path is missing at first, so the first preference stored also has to
    // create it.
    FileSystemDock dock(dir.filePath(QStringLiteral("PierLane/SystemDock.ini")));
    expectDockPreferencesRoundTrip(dock);
}

TEST(MemorySystemDock, StoresAndRemovesEachPreference)
{
    MemorySystemDock dock;
    expectDockPreferencesRoundTrip(dock);
}

TEST(MemorySystemDock, HoldsOneDomainForLayoutAndPreferences)
{
    MemorySystemDock dock;
    // A new in-memory dock has an empty layout, which is not the same as having none.
    EXPECT_EQ(dock.readLayout(), QVariantMap());
    const QVariantMap layout{{QStringLiteral("tilesize"), 48},
                             {QStringLiteral("persistent-apps"), QVariantList{tile(QStringLiteral("file:///a.desktop"))}}};
    // Setting a layout fills the same map that setPreference then adds to, so autohide shows up in
    // the layout and tilesize can be read as a preference.
    dock.setLayout(layout);
    EXPECT_EQ(dock.readLayout(), layout);
    ASSERT_TRUE(dock.setPreference(QStringLiteral("autohide"), true).ok());
    EXPECT_EQ(dock.readLayout()->value(QStringLiteral("autohide")), QVariant(true));
    EXPECT_EQ(dock.preference(QStringLiteral("tilesize")), QVariant(48));

    // From here the dock acts as if its layout could not be read. Layout and preferences answer
    // nothing, yet domain() still shows the stored values, so a test can look at them regardless.
    dock.setLayout(std::nullopt);
    EXPECT_FALSE(dock.readLayout().has_value());
    EXPECT_FALSE(dock.preference(QStringLiteral("autohide")).isValid());
    EXPECT_EQ(dock.domain().value(QStringLiteral("autohide")), QVariant(true));

    // The chosen error text comes back from the next write, and the key stays stored: a failed
    // removal changes nothing.
    dock.setWriteFailure(QStringLiteral("disk full"));
    const FileStatus failed = dock.removePreference(QStringLiteral("autohide"));
    EXPECT_EQ(failed.error, QStringLiteral("disk full"));
    EXPECT_TRUE(dock.domain().contains(QStringLiteral("autohide")));

    // Restarts are only counted, which lets a test check how many were asked for.
    dock.restart();
    dock.restart();
    EXPECT_EQ(dock.restartCount(), 2);
}
