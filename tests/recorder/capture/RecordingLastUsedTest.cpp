/*
 * Checks how the last recording source and folder are stored as text in the user defaults and read
 * back. The first test covers the text form of a source in both directions, the second what
 * remember() writes under the two keys. The last one fills the same keys by hand, usable or not,
 * and asks folder() and canQuickStart() what they make of them. A quick start needs both a source
 * that decodes and a folder that exists and can be written to.
 */
#include "recorder/capture/RecordingLastUsed.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pierlane;
using SourceKind = RecordingSource::Kind;

TEST(RecordingLastUsed, EncodesAndDecodesTheSourceKind)
{
    EXPECT_EQ(RecordingLastUsed::encode(SourceKind::window(4711)), QStringLiteral("window:4711"));
    EXPECT_EQ(RecordingLastUsed::encode(SourceKind::display(1)), QStringLiteral("display:1"));
    // The largest unsigned 32-bit id has to come out as it is; passed through a signed int it
    // would turn into -1.
    EXPECT_EQ(RecordingLastUsed::encode(SourceKind::display(4294967295u)), QStringLiteral("display:4294967295"));
    EXPECT_EQ(RecordingLastUsed::encode(SourceKind::window(0)), QStringLiteral("window:0"));

    struct Case {
        const char* text;
        std::optional<SourceKind> kind;
    };
    // Decoding is looser than encoding: a plus sign and leading zeros are accepted, so
    // "display:007" gives display 7 although encode would write "display:7". The kind is
    // case-sensitive, spaces are refused, and 4294967296, one past the 32-bit range, is refused
    // rather than wrapped to 0.
    const Case cases[] = {
        {"window:4711", SourceKind::window(4711)},
        {"display:1", SourceKind::display(1)},
        {"display:+7", SourceKind::display(7)},
        {"display:007", SourceKind::display(7)},
        {"window:4294967295", SourceKind::window(4294967295u)},
        {"display", std::nullopt},
        {"display:", std::nullopt},
        {":5", std::nullopt},
        {"screen:5", std::nullopt},
        {"Display:5", std::nullopt},
        {"display:-3", std::nullopt},
        {"display:4294967296", std::nullopt},
        {"display:12a", std::nullopt},
        {"display: 5", std::nullopt},
        {"display:+", std::nullopt},
        {"window:5:6", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(RecordingLastUsed::decode(QString::fromUtf8(test.text)), test.kind);
    }
}

TEST(RecordingLastUsed, RemembersTheSourceAndTheChosenFilesFolder)
{
    MemoryUserDefaults defaults;
    RecordingLastUsed lastUsed(defaults);
    lastUsed.remember(SourceKind::window(4711), QUrl::fromLocalFile(QStringLiteral("/Users/me/Movies/Take.mp4")));
    EXPECT_EQ(defaults.value(QStringLiteral("recording.lastSource")).toString(), QStringLiteral("window:4711"));
    EXPECT_EQ(defaults.value(QStringLiteral("recording.lastFolder")).toString(), QStringLiteral("/Users/me/Movies"));
    // The second call replaces both values. A file directly under the root must leave "/" as its
    // folder, not an empty text.
    lastUsed.remember(SourceKind::display(3), QUrl::fromLocalFile(QStringLiteral("/Take.mp4")));
    EXPECT_EQ(defaults.value(QStringLiteral("recording.lastSource")).toString(), QStringLiteral("display:3"));
    EXPECT_EQ(defaults.value(QStringLiteral("recording.lastFolder")).toString(), QStringLiteral("/"));
}

TEST(RecordingLastUsed, QuickStartsOnlyWithADecodableSourceAndAWritableFolder)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Movies"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString deleted = scratch.filePath(QStringLiteral("Deleted"));
    const QString file = scratch.filePath(QStringLiteral("file"));
    {
        // Leaving the block closes the file. What remains is a path that exists but is no
        // directory, so a check for mere existence would wrongly accept it.
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // A folder this user cannot write into: for root, whom mode bits do not
    // stop, one the kernel refuses writes to.
    QString readOnly = scratch.filePath(QStringLiteral("ReadOnly"));
    if (geteuid() == 0) {
        readOnly = QStringLiteral("/proc/sys");
    } else {
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The read-only case means something only if writing is really refused here, so the test stops
    // if the system would allow it.
    ASSERT_NE(::access(QFile::encodeName(readOnly).constData(), W_OK), 0);

    struct Case {
        const char* name;
        // For both texts nullopt leaves the key unset, which is a different case from storing an
        // empty string.
        std::optional<QString> source;
        std::optional<QString> folder;
        // Kept apart from quickStart because a good folder is still reported when the source is
        // missing or does not decode.
        bool folderPresent;
        bool quickStart;
    };
    const Case cases[] = {
        {"both usable", QStringLiteral("display:1"), folder, true, true},
        {"window source", QStringLiteral("window:4711"), folder, true, true},
        {"folder deleted", QStringLiteral("display:1"), deleted, false, false},
        {"folder now a file", QStringLiteral("display:1"), file, false, false},
        {"folder read-only", QStringLiteral("display:1"), readOnly, false, false},
        {"no folder stored", QStringLiteral("display:1"), std::nullopt, false, false},
        {"empty folder text", QStringLiteral("display:1"), QString(), false, false},
        {"source missing", std::nullopt, folder, true, false},
        {"source does not decode", QStringLiteral("screen:1"), folder, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Fresh defaults for each case, so a key left unset here cannot still hold the value of
        // the case before.
        MemoryUserDefaults defaults;
        if (test.source)
            defaults.setValue(QStringLiteral("recording.lastSource"), *test.source);
        if (test.folder)
            defaults.setValue(QStringLiteral("recording.lastFolder"), *test.folder);
        const RecordingLastUsed lastUsed(defaults);
        EXPECT_EQ(lastUsed.folder().has_value(), test.folderPresent);
        // The folder is stored without a trailing slash but comes back as a URL with one, which
        // marks it as a directory.
        if (test.folderPresent) {
            EXPECT_EQ(lastUsed.folder(), QUrl::fromLocalFile(*test.folder + QLatin1Char('/')));
        }
        EXPECT_EQ(lastUsed.canQuickStart(), test.quickStart);
    }
    // Gives the owner write access back before the temporary directory is removed. As root the
    // path is /proc/sys, whose mode must not be touched.
    if (geteuid() != 0)
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
