// Imported lyrics: record names, import checks, lookups and removal, all in
// fresh temporary folders.

#include "music/LocalLyrics.h"
#include "music/LyricsService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

using ImportError = LocalLyrics::ImportError;

// The recording that most tests import for. Two calls with the same arguments build equal keys and
// so name the same record. Tests vary the duration or the album to reach another record or another
// check.
LyricsQuery localKey(std::optional<double> duration = 200.0, const QString& album = QString())
{
    return LyricsQuery{QStringLiteral("Morning Light"), QStringLiteral("The Harbour"), album, duration};
}

// Its title and artist tags agree with localKey(), and its last line at 5.5 seconds lies well
// within the 200 seconds, so this text passes the import checks. It has no album tag.
const char* const kLocalLrc = "[ti:Morning Light]\n[ar:The Harbour]\n[00:01.00]Wake up to the morning\n"
                              "[00:05.50]Light across the water\n";

// The encoder writes no byte order mark unless asked to, so the mark is put in front by hand. It
// is two bytes long, which the case without a mark relies on when it cuts it off with mid(2).
QByteArray utf16WithMark(const QString& text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QByteArray mark = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return mark + QByteArray(encoder.encode(text));
}

class LocalLyricsFixture : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a folder that
    // couldn't be made.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    // Gives the path without creating the folder; FolderAppearsOnlyWithTheFirstImport depends on
    // that.
    QString folder() const { return temp.filePath(QStringLiteral("PierLane/Lyrics")); }

    // A file for import, outside the lyrics folder.
    QString source(const QString& name, const QByteArray& bytes)
    {
        // An existing file of the same name is overwritten. The file is closed when the function
        // ends, so all its bytes are written out before the caller passes the path on. The open is
        // checked with EXPECT because ASSERT can't be used in a function that returns a value.
        const QString path = temp.filePath(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so each has its own folder, which is
    // deleted along with the object.
    QTemporaryDir temp;
};

// The record's file name is a hash of these bytes. Any change to the key order, the escaping or
// the number format gives other names, and records stored earlier would no longer be found.
TEST(LocalLyricsNames, CanonicalJsonAndFileName)
{
    const LyricsQuery key{QStringLiteral("AC/DC \"Live\""), QStringLiteral("Beyoncé"), QStringLiteral("A\\B"), 215.0};
    // Members stand in alphabetical order without blanks. The slash, the quote and the backslash
    // are escaped, é stays as its two UTF-8 bytes, and 215.0 is written as 215.
    const QByteArray expected = QByteArray("{\"album\":\"A\\\\B\",\"artist\":\"Beyonc") + QByteArray("\xC3\xA9")
        + "\",\"duration\":215,\"title\":\"AC\\/DC \\\"Live\\\"\"}";
    EXPECT_EQ(LocalLyrics::canonicalJson(key), expected);

    const LyricsQuery noDuration{QStringLiteral("T"), QStringLiteral("A"), QString(), std::nullopt};
    // A missing duration drops its member altogether, whereas an empty album stays as an empty
    // string.
    EXPECT_EQ(LocalLyrics::canonicalJson(noDuration), QByteArray("{\"album\":\"\",\"artist\":\"A\",\"title\":\"T\"}"));

    // The folder needn't exist, because file() just works out a path.
    const LocalLyrics store(QStringLiteral("/nowhere/Lyrics"));
    const QString name = QFileInfo(store.file(key)).fileName();
    EXPECT_EQ(name, QString::fromLatin1(QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex())
                        + QStringLiteral(".json"));
    // SHA-256 has 32 bytes, so 64 hex digits, and ".json" adds 5.
    EXPECT_EQ(name.size(), 64 + 5);
    EXPECT_EQ(QFileInfo(store.file(key)).path(), QStringLiteral("/nowhere/Lyrics"));
    EXPECT_EQ(store.file(key), LocalLyrics(QStringLiteral("/nowhere/Lyrics")).file(key));

    // Any differing field, or the presence of a duration, gives another name.
    std::vector<LyricsQuery> variants = {key, key, key, key, key};
    variants[1].title += QLatin1Char('!');
    // Accents count: the name without é is another artist and gets another record.
    variants[2].artist = QStringLiteral("Beyonce");
    variants[3].album.clear();
    variants[4].duration.reset();
    QSet<QString> names;
    for (const LyricsQuery& variant : variants)
        names.insert(store.file(variant));
    // Two equal names would collapse in the set and make it smaller than the list of variants.
    EXPECT_EQ(names.size(), qsizetype(variants.size()));
}

// These sentences reach the user through importFile(), so they are compared word for word,
// including the curly apostrophe in the last one. The 512 KB named here goes with the limit of
// 512,000 bytes tested in ImportSizeLimitIsExact.
TEST(LocalLyricsMessages, SentencesAsShown)
{
    EXPECT_EQ(LocalLyrics::message(ImportError::unsupported), QStringLiteral("Choose an LRC or TXT file."));
    EXPECT_EQ(LocalLyrics::message(ImportError::tooLarge), QStringLiteral("Choose a lyrics file smaller than 512 KB."));
    EXPECT_EQ(LocalLyrics::message(ImportError::unreadable),
              QStringLiteral("The lyrics file must contain UTF-8 or UTF-16 text."));
    EXPECT_EQ(LocalLyrics::message(ImportError::empty),
              QStringLiteral("No usable lyrics were found. LRC files need valid timestamps."));
    EXPECT_EQ(LocalLyrics::message(ImportError::mismatch),
              QStringLiteral("The file\u2019s metadata or timestamps do not match this recording."));
}

TEST_F(LocalLyricsFixture, ImportChecksTable)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        LyricsQuery key;
        std::optional<ImportError> error; // none: imported
        QString source;                   // on success
        QString firstText;                // on success
    };
    const QByteArray lrc(kLocalLrc);
    const QString lrcText = QString::fromUtf8(lrc);
    // The tag [03:20.00] is 3 * 60 + 20 = 200 seconds, equal to the duration and still accepted;
    // 200.01 is refused. Without a duration even 59 minutes pass. The album tag counts only when
    // the key names an album, and a title or artist tag that is absent is no mismatch. The case
    // with a NUL passes the length 14, as the byte array would otherwise end at the zero byte. In
    // the invalid UTF-8 case, C3 needs a continuation byte and 28 isn't one.
    const std::vector<Case> cases = {
        {"lrc", "a.lrc", lrc, localKey(), {}, "Local LRC", "Wake up to the morning"},
        {"capital extension", "a.LRC", lrc, localKey(), {}, "Local LRC", "Wake up to the morning"},
        {"plain text", "a.txt", "First line\n\nSecond line\n", localKey(), {}, "Local TXT", "First line"},
        {"other extension", "a.srt", lrc, localKey(), ImportError::unsupported, {}, {}},
        {"markdown", "a.md", "Words\n", localKey(), ImportError::unsupported, {}, {}},
        {"utf-16le mark", "a.lrc", utf16WithMark(lrcText, true), localKey(), {}, "Local LRC", "Wake up to the morning"},
        {"utf-16be mark", "a.lrc", utf16WithMark(lrcText, false), localKey(), {}, "Local LRC", "Wake up to the morning"},
        {"utf-8 mark", "a.lrc", QByteArray("\xEF\xBB\xBF") + lrc, localKey(), {}, "Local LRC", "Wake up to the morning"},
        {"utf-8 mark txt", "a.txt", QByteArray("\xEF\xBB\xBFHello there\n"), localKey(), {}, "Local TXT", "Hello there"},
        {"utf-16 without mark", "a.lrc", utf16WithMark(lrcText, true).mid(2), localKey(), ImportError::unreadable, {}, {}},
        {"invalid utf-8", "a.lrc", QByteArray("[00:01.00]Bad \xC3\x28 bytes\n"), localKey(), ImportError::unreadable, {}, {}},
        {"nul inside", "a.lrc", lrc + QByteArray("[00:09.00]x\0y\n", 14), localKey(), ImportError::unreadable, {}, {}},
        {"only tags", "a.lrc", "[ti:Morning Light]\n[ar:The Harbour]\n", localKey(), ImportError::empty, {}, {}},
        {"empty timed lines", "a.lrc", "[00:01.00]\n[00:02.00]   \n", localKey(), ImportError::empty, {}, {}},
        {"blank txt", "a.txt", "\n\n   \n", localKey(), ImportError::empty, {}, {}},
        {"other title", "a.lrc", "[ti:Evening Rain]\n[00:01.00]Wake up\n", localKey(), ImportError::mismatch, {}, {}},
        {"same file without title", "a.lrc", "[00:01.00]Wake up\n", localKey(), {}, "Local LRC", "Wake up"},
        {"other artist", "a.lrc", "[AR:Somebody Else]\n[00:01.00]Wake up\n", localKey(), ImportError::mismatch, {}, {}},
        {"album ignored without key album", "a.lrc", "[al:Anything]\n[00:01.00]Wake up\n", localKey(), {}, "Local LRC",
         "Wake up"},
        {"album compared with key album", "a.lrc", "[al:Anything]\n[00:01.00]Wake up\n",
         localKey(200.0, QStringLiteral("Tides")), ImportError::mismatch, {}, {}},
        {"line at the duration", "a.lrc", "[03:20.00]Last line\n", localKey(200.0), {}, "Local LRC", "Last line"},
        {"line past the duration", "a.lrc", "[03:20.01]Last line\n", localKey(200.0), ImportError::mismatch, {}, {}},
        {"no duration compared", "a.lrc", "[59:00.00]Late line\n", localKey(std::nullopt), {}, "Local LRC", "Late line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalLyrics store(folder());
        const QString path = source(c.file, c.bytes);
        const LocalLyrics::Outcome<LyricsLookupResult> outcome = store.importChecked(path, c.key);
        // A refusal must look the same through both entry points, importChecked() with its error
        // code and importFile() with the sentence for it, and neither may leave a record behind.
        if (c.error) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.failure.error, c.error);
            EXPECT_EQ(store.importFile(path, c.key).error, LocalLyrics::message(*c.error));
            EXPECT_FALSE(QFileInfo::exists(store.file(c.key)));
            EXPECT_FALSE(store.load(c.key));
            continue;
        }
        ASSERT_TRUE(outcome.ok()) << outcome.failure.description().toStdString();
        EXPECT_EQ(outcome.value->source, c.source);
        EXPECT_FALSE(outcome.value->url);
        const LyricsState& state = outcome.value->state;
        // Timed lyrics hold lines and untimed ones hold texts, so the kind decides where to look.
        // value(0) gives an empty entry for an empty list, so the comparison below fails instead
        // of reading past the end.
        const QString first = state.kind() == LyricsState::Case::synced ? state.lines().value(0).text : state.texts().value(0);
        EXPECT_EQ(first, c.firstText);
        // A later lookup, by another store over the same folder, finds the same lyrics.
        EXPECT_EQ(LocalLyrics(folder()).load(c.key), outcome.value);
        // Most cases share one key and one folder. Were the record left in place, a later refused
        // case would find it and fail its checks that no record exists.
        ASSERT_TRUE(store.remove(c.key) == std::nullopt);
    }
}

TEST_F(LocalLyricsFixture, ImportSizeLimitIsExact)
{
    const QByteArray head("[00:01.00]Wake up to the morning\n");
    // 512,000 bytes are the most a lyrics file may hold.
    for (const qint64 size : {qint64(512'000), qint64(512'001)}) {
        SCOPED_TRACE(size);
        // Padding of blanks, which the stored record keeps as they are.
        const QByteArray bytes = head + QByteArray(size - head.size() - 1, ' ') + '\n';
        // The head is 33 bytes long, so the 512,000-byte file gets 511,966 blanks and a closing
        // line feed. The padding line has no time tag and adds no lyrics.
        ASSERT_EQ(bytes.size(), size);
        LocalLyrics store(folder());
        const auto outcome = store.importChecked(source(QStringLiteral("big.lrc"), bytes), localKey());
        // One byte separates the accepted size from the refused one, so a limit that is off by one
        // shows up in either branch.
        if (size == 512'000) {
            EXPECT_TRUE(outcome.ok()) << outcome.failure.description().toStdString();
        } else {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.failure.error, ImportError::tooLarge);
        }
    }
}

TEST_F(LocalLyricsFixture, FolderAppearsOnlyWithTheFirstImport)
{
    LocalLyrics store(folder());
    EXPECT_FALSE(store.load(localKey()));
    // nullopt means success: removing a record that doesn't exist is no error, even when the
    // folder is missing too.
    EXPECT_EQ(store.remove(localKey()), std::nullopt);
    // Neither a failed lookup, a removal nor a refused import may create the folder, which is
    // checked once all three have run.
    EXPECT_FALSE(store.importChecked(source(QStringLiteral("x.srt"), kLocalLrc), localKey()).ok());
    EXPECT_FALSE(QFileInfo::exists(folder()));

    ASSERT_TRUE(store.importChecked(source(QStringLiteral("x.lrc"), kLocalLrc), localKey()).ok());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    // Hidden files are listed as well, so a leftover whose name begins with a dot would also raise
    // the count above 1.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
}

TEST_F(LocalLyricsFixture, MissingFileIsTheFileSystemsError)
{
    LocalLyrics store(folder());
    const auto outcome = store.importChecked(temp.filePath(QStringLiteral("in/gone.lrc")), localKey());
    ASSERT_FALSE(outcome.ok());
    // The failure carries no ImportError here, just a description, so code that handles a failure
    // must check error before using it.
    EXPECT_FALSE(outcome.failure.error);
    EXPECT_FALSE(outcome.failure.description().isEmpty());
}

TEST_F(LocalLyricsFixture, FoldersAndLinksAreNotRead)
{
    LocalLyrics store(folder());
    // The name ends in .lrc so that the extension check passes and the refusal comes from its
    // being a folder.
    const QString directory = temp.filePath(QStringLiteral("in/folder.lrc"));
    ASSERT_TRUE(QDir().mkpath(directory));
    auto outcome = store.importChecked(directory, localKey());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure.error, ImportError::unreadable);

    // A link to valid lyrics is not followed.
    const QString target = source(QStringLiteral("real.lrc"), kLocalLrc);
    const QString link = temp.filePath(QStringLiteral("in/link.lrc"));
    ASSERT_TRUE(QFile::link(target, link));
    // The link has an accepted extension and its target would import, so being a link is the one
    // reason left for the refusal.
    outcome = store.importChecked(link, localKey());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure.error, ImportError::unreadable);
    EXPECT_FALSE(QFileInfo::exists(store.file(localKey())));

    // Nor is a record that is a link to a valid record.
    ASSERT_TRUE(store.importChecked(target, localKey()).ok());
    const QString record = store.file(localKey());
    const QString moved = temp.filePath(QStringLiteral("elsewhere.json"));
    // Moving the record away frees its name for the link. The content reached through that name is
    // still valid, yet load() must give nothing.
    ASSERT_TRUE(QFile::rename(record, moved));
    ASSERT_TRUE(QFile::link(moved, record));
    EXPECT_FALSE(store.load(localKey()));
}

TEST_F(LocalLyricsFixture, ReimportReplacesAndFailedImportKeepsTheRecord)
{
    LocalLyrics store(folder());
    ASSERT_TRUE(store.importChecked(source(QStringLiteral("one.lrc"), kLocalLrc), localKey()).ok());
    // Same key, other file and other format: the second import takes the place of the first
    // record, so the lookup below must show the TXT lyrics.
    ASSERT_TRUE(store.importChecked(source(QStringLiteral("two.txt"), "Second version\n"), localKey()).ok());
    std::optional<LyricsLookupResult> loaded = store.load(localKey());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->source, QStringLiteral("Local TXT"));
    EXPECT_EQ(loaded->state.texts(), QStringList{QStringLiteral("Second version")});

    // The lambda closes the file before the next import runs. Should the open fail, it returns no
    // bytes, and the comparison with the stored record below then fails.
    const QByteArray before = [&] {
        QFile file(store.file(localKey()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A bad file is refused and the stored lyrics stay as they were.
    EXPECT_FALSE(store.importChecked(source(QStringLiteral("bad.lrc"), "[ti:Other Song]\n[00:01.00]x\n"), localKey()).ok());
    QFile after(store.file(localKey()));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The bytes are compared as well as the loaded lyrics, so rewriting the record with equal
    // content in another form would be noticed too.
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(store.load(localKey()), loaded);
}

TEST_F(LocalLyricsFixture, DamagedRecordsGiveNothingAndStay)
{
    struct Case {
        const char* name;
        QByteArray record;
    };
    // A record written by hand with the three members that load() needs: the key it belongs to,
    // the text and the format. The cases below damage one thing at a time.
    const QJsonObject good{{QStringLiteral("query"), localKey().toJson()},
                           {QStringLiteral("text"), QStringLiteral("[00:01.00]Wake up\n")},
                           {QStringLiteral("format"), QStringLiteral("lrc")}};
    // Works on a copy of the good record. An undefined value removes the member, and any other
    // value replaces it.
    auto edited = [&](const QString& key, const QJsonValue& value) {
        QJsonObject object = good;
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    // The intact record after leading blanks, `size` bytes in all.
    auto padded = [&](qsizetype size) {
        // JSON allows blanks before the object, so the padded record stays valid and its size is
        // the one thing that differs.
        const QByteArray compact = QJsonDocument(good).toJson(QJsonDocument::Compact);
        return QByteArray(size - compact.size(), ' ') + compact;
    };
    LyricsQuery otherKey = localKey();
    otherKey.title = QStringLiteral("Another Song");
    // The file name alone doesn't vouch for a record: the stored query must equal the key asked
    // for. The text is also checked again on loading, so a line at 4 * 60 = 240 seconds is refused
    // for a recording of 200.
    const std::vector<Case> cases = {
        {"not json", "{\"query\": "},
        {"not an object", "[1,2]"},
        {"other query", edited(QStringLiteral("query"), otherKey.toJson())},
        {"query without duration", edited(QStringLiteral("query"), localKey(std::nullopt).toJson())},
        {"other format", edited(QStringLiteral("format"), QStringLiteral("srt"))},
        {"format missing", edited(QStringLiteral("format"), QJsonValue::Undefined)},
        {"text not a string", edited(QStringLiteral("text"), 12)},
        {"text no longer passes", edited(QStringLiteral("text"), QStringLiteral("[04:00.00]Too late\n"))},
        // A record file may hold at most 1,024,000 bytes; this one holds one more.
        {"oversized", padded(1'024'001)},
    };
    LocalLyrics store(folder());
    // No import has run in this test, so the folder must be made by hand before records can be
    // written into it.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The intact record is found, so every refusal below is the damage's doing.
    {
        QFile file(store.file(localKey()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(good).toJson(QJsonDocument::Compact));
    }
    ASSERT_TRUE(store.load(localKey()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(store.file(localKey()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.record);
        // Closing writes the buffered bytes out; without it load() could see an incomplete record,
        // as the file object is still alive at this point.
        file.close();
        EXPECT_FALSE(store.load(localKey()));
        // load() gives nothing for a damaged record but must not delete it.
        EXPECT_TRUE(QFileInfo::exists(store.file(localKey())));
    }
    // A record of exactly 1,024,000 bytes is still read.
    QFile file(store.file(localKey()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Together with the oversized case this pins the limit to the byte: 1,024,000 is read,
    // 1,024,001 is not.
    file.write(padded(1'024'000));
    file.close();
    EXPECT_TRUE(store.load(localKey()));
}

TEST_F(LocalLyricsFixture, RemovalDeletesOnlyTheKeysRecord)
{
    LocalLyrics store(folder());
    LyricsQuery other = localKey();
    // One second of difference in the duration is enough for a separate record, so both imports
    // live side by side in the folder.
    other.duration = 201.0;
    ASSERT_TRUE(store.importChecked(source(QStringLiteral("a.lrc"), kLocalLrc), localKey()).ok());
    ASSERT_TRUE(store.importChecked(source(QStringLiteral("b.lrc"), kLocalLrc), other).ok());
    EXPECT_EQ(store.remove(localKey()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(store.file(localKey())));
    EXPECT_FALSE(store.load(localKey()));
    EXPECT_TRUE(store.load(other));
    // Removing again succeeds and changes nothing.
    EXPECT_EQ(store.remove(localKey()), std::nullopt);
    EXPECT_TRUE(store.load(other));
}

TEST_F(LocalLyricsFixture, ServicePrefersImportedLyricsOverTheNetwork)
{
    LocalLyrics store(folder());
    int fetches = 0;
    LyricsService::Options options;
    // The service gets a pointer to the store, which is declared earlier and so is destroyed after
    // it. The same holds for the counter that the fetch stub refers to.
    options.local = &store;
    // Does nothing with its callback, so no delayed retry can fire and disturb the count of
    // fetches.
    options.retryDelay = [](QObject*, std::function<void(bool)>) {};
    // Counts the request but doesn't call the completion callback, so a lookup that gets this far
    // stays unanswered.
    options.fetch = [&fetches](const LyricsQuery&, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                               std::function<void(std::optional<LyricsLookupResult>)>) { ++fetches; };
    LyricsService service(options, folder());

    PlayingItem item;
    item.title = QStringLiteral("Morning Light");
    item.artist = QStringLiteral("The Harbour");
    item.duration = 200.0;
    item.playing = true;
    const std::optional<LyricsQuery> key = LyricsQuery::from(item);
    ASSERT_TRUE(key);

    // A refused file reaches the caller with its sentence.
    EXPECT_EQ(service.importFile(source(QStringLiteral("notes.md"), "Words\n"), *key),
              std::optional<QString>(QStringLiteral("Choose an LRC or TXT file.")));

    // importFile() returns nullopt on success and the sentence to show on failure.
    ASSERT_EQ(service.importFile(source(QStringLiteral("a.lrc"), kLocalLrc), *key), std::nullopt);
    service.load(item);
    // The imported record answers the lookup, so the network stub must not have been called.
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(service.source(), std::optional<QString>(QStringLiteral("Local LRC")));
    EXPECT_EQ(service.state().kind(), LyricsState::Case::synced);

    // Without the record the next lookup goes to the network.
    EXPECT_EQ(service.removeLocal(item), std::nullopt);
    // No load() is called in between: removeLocal() itself starts the new lookup for the item.
    EXPECT_EQ(fetches, 1);
    // The state stays at loading because the stub leaves the request unanswered.
    EXPECT_EQ(service.state().kind(), LyricsState::Case::loading);
}

} // namespace

// Whatever import made of the leading marks, a later load() must return exactly the same. A mark
// dropped on one of the two paths alone would make the results differ.
TEST_F(LocalLyricsFixture, TextsAndKeysBeginningWithAByteOrderMarkReadBackAsImported)
{
    const QByteArray mark("\xEF\xBB\xBF");
    LyricsQuery markedTitle = localKey();
    // U+FEFF is the byte order mark as a character, here part of the title. The stored query is
    // compared with the key on loading, so losing the mark on the way would make the record look
    // like another song's.
    markedTitle.title.prepend(QChar(0xFEFF));
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        LyricsQuery key;
    };
    const Case cases[] = {
        {"a text with three marks", QStringLiteral("marks.txt"), mark + mark + mark + "Words after marks\n", localKey()},
        {"lyrics with two marks", QStringLiteral("marks.lrc"), mark + mark + kLocalLrc, localKey()},
        {"a title that begins with a mark", QStringLiteral("plain.txt"), "Plain words\n", markedTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalLyrics store(folder());
        // The first two cases share a key, so the second import replaces the first record; each
        // one is read back before the next begins.
        const LocalLyrics::Outcome<LyricsLookupResult> imported = store.importChecked(source(c.file, c.bytes), c.key);
        ASSERT_TRUE(imported.ok()) << imported.failure.description().toStdString();
        EXPECT_EQ(store.load(c.key), imported.value);
    }
}
