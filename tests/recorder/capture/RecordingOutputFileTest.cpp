/*
 * Drives a recording output through its whole life in real temporary folders. Constructing it
 * makes a hidden staging folder beside the chosen file, the test writes the take at
 * temporaryPath(), publish() gives those bytes a free final name, and destruction removes the
 * staging folder unless keepStagedTake() has kept it. The link call and the cancel check can be
 * passed in, which lets a test force errno values and count the names tried. Most tests end by
 * listing the folder after the output has gone out of scope, so anything left behind shows up. The
 * last tests cover the numbering of names and the free-space floor.
 */
#include "recorder/capture/RecordingOutputFile.h"

#include "recorder/capture/RecordingFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// The volumes the staging is tried on: the temporary folder (ext4 here) and,
// where there is one, the shared-memory tmpfs.
std::vector<QString> volumeTemplates()
{
    // QTemporaryDir replaces the six X characters with its own, so repeated use of one template
    // gives separate folders.
    std::vector<QString> templates{QDir::tempPath() + QStringLiteral("/capture-output-XXXXXX")};
    // Without a writable /dev/shm the list has one entry, and the tests that loop over it run on
    // the temporary folder alone.
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        templates.push_back(QStringLiteral("/dev/shm/capture-output-XXXXXX"));
    return templates;
}

// The ASSERT macros return from this helper alone, so a caller goes on after a failed write with
// the failure recorded. The file is closed when the helper returns, so its bytes can be seen
// through other handles from then on. Empty bytes give an existing file of length zero.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The marker keeps a file that can't be opened distinct from one that is empty, so a missing file
// can't pass for empty content in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A file that has vanished hashes the marker from readFile(), so a deleted file shows up as a
// changed digest.
QByteArray sha256(const QString& path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// Hidden is needed to see the staging folders, whose names begin with a dot. System is needed for
// dangling links and FIFOs, which QDir otherwise leaves out. The result is sorted by name, so
// expected lists have to be in that order.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList stagingFolders(const QString& folder)
{
    QStringList found;
    for (const QString& name : entries(folder)) {
        if (name.startsWith(QStringLiteral(".pierlane-recording-")))
            found.append(name);
    }
    return found;
}

// When the step throws nothing, the failure is recorded and `writer` is returned. The callers
// expect `save`, so their comparison fails as well. An exception of another type passes through to
// gtest.
RecordingError::Kind thrownKind(const std::function<void()>& step)
{
    try {
        step();
    } catch (const RecordingException& exception) {
        return exception.error().kind;
    }
    ADD_FAILURE() << "no RecordingException";
    return RecordingError::Kind::writer;
}

TEST(RecordingOutputFileTest, TheChosenNameIsStagedAsAnMp4InAPrivateHiddenFolderBesideIt)
{
    struct Case {
        const char* chosen;
        const char* preferred;
    };
    // Just the last suffix gives way to .mp4: "Screen take.2026.mov" keeps ".2026". A leading dot
    // doesn't start a suffix, so ".hidden" gains one and isn't reduced to ".mp4".
    const Case cases[] = {
        {"Demo", "Demo.mp4"},
        {"Take.mov", "Take.mp4"},
        {"Take.mp4", "Take.mp4"},
        {"Screen take.2026.mov", "Screen take.2026.mp4"},
        {".hidden", ".hidden.mp4"},
    };
    for (const QString& volume : volumeTemplates()) {
        QTemporaryDir folder(volume);
        ASSERT_TRUE(folder.isValid());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << volume.toStdString() << " " << c.chosen);
            // Declared outside the block so the path can still be checked after the output is
            // destroyed.
            QString directory;
            {
                RecordingOutputFile output(QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.chosen))));
                EXPECT_EQ(output.preferred().toLocalFile(), folder.filePath(QString::fromUtf8(c.preferred)));
                EXPECT_EQ(output.scope().toLocalFile(), QFileInfo(folder.path()).absoluteFilePath());
                directory = output.directory().toLocalFile();
                const QFileInfo staging(directory);
                EXPECT_EQ(staging.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
                EXPECT_TRUE(staging.fileName().startsWith(QStringLiteral(".pierlane-recording-")));
                // The prefix has 20 characters and six more make the name unique, 26 in total.
                EXPECT_EQ(staging.fileName().size(), qsizetype(std::strlen(".pierlane-recording-") + 6));
                struct stat info {};
                // lstat doesn't follow links, so a link to a folder at this path would fail the
                // S_ISDIR check below.
                ASSERT_EQ(::lstat(QFile::encodeName(directory).constData(), &info), 0);
                EXPECT_TRUE(S_ISDIR(info.st_mode));
                // The mask leaves the permission bits. 0700 shuts out group and others while the
                // take is being written.
                EXPECT_EQ(info.st_mode & 0777, 0700u);
                EXPECT_EQ(output.temporaryPath(), directory + QStringLiteral("/video.mp4"));
                // The writer creates the staged file.
                EXPECT_FALSE(QFileInfo::exists(output.temporaryPath()));
                EXPECT_FALSE(output.kept());
            }
            // The take was neither published nor kept, so leaving the block has to take the
            // staging folder away.
            EXPECT_FALSE(QFileInfo::exists(directory));
        }
        EXPECT_EQ(entries(folder.path()), QStringList());
    }
}

TEST(RecordingOutputFileTest, AnOutputThatCannotBeStagedFailsWithTheSaveError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Gives the last case a parent that exists but is a file, a different failure from the missing
    // parent in the case before it.
    writeFile(folder.filePath(QStringLiteral("plain-file")), "x");
    const QUrl cases[] = {
        QUrl(QStringLiteral("https://example.com/Demo.mp4")),
        QUrl(),
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing/Demo.mp4"))),
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("plain-file/Demo.mp4"))),
    };
    for (const QUrl& chosen : cases) {
        SCOPED_TRACE(chosen.toString().toStdString());
        EXPECT_EQ(thrownKind([&] { RecordingOutputFile output(chosen); }), RecordingError::Kind::save);
    }
    // A constructor that throws runs no destructor, so it must leave nothing itself. This also
    // shows that the absent parent "missing" isn't created on the way.
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("plain-file")});
}

TEST(RecordingOutputFileTest, PublishingTakesTheFirstFreeNumberedNameAndLeavesTakenNamesAsTheyAre)
{
    // A dangling link is the subtle case: an existence check that follows links calls the name
    // free, though a directory entry already holds it.
    enum class Existing { file, danglingLink, folder };
    struct Taken {
        const char* name;
        Existing kind;
    };
    struct Case {
        const char* name;
        std::vector<Taken> taken;
        const char* published;
    };
    // Names are tried from number 0 upwards. With Demo.mp4 and Demo.1.mp4 taken, the third try
    // gives Demo.2.mp4. A taken Demo.1.mp4 alone doesn't matter, because number 0, the plain name,
    // is free.
    const Case cases[] = {
        {"a free name", {}, "Demo.mp4"},
        {"the name taken", {{"Demo.mp4", Existing::file}}, "Demo.1.mp4"},
        {"the name and the first number taken", {{"Demo.mp4", Existing::file}, {"Demo.1.mp4", Existing::file}},
         "Demo.2.mp4"},
        {"only a number taken", {{"Demo.1.mp4", Existing::file}}, "Demo.mp4"},
        {"a link pointing nowhere at the name", {{"Demo.mp4", Existing::danglingLink}}, "Demo.1.mp4"},
        {"a folder at the name", {{"Demo.mp4", Existing::folder}}, "Demo.1.mp4"},
    };
    // 16 bytes repeated 4096 times make 65,536 bytes, so a cut-off take would differ in the
    // comparison.
    const QByteArray take = QByteArray("ftyp-take-bytes-").repeated(4096);
    for (const QString& volume : volumeTemplates()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << volume.toStdString() << " " << c.name);
            QTemporaryDir folder(volume);
            ASSERT_TRUE(folder.isValid());
            // Holds digests of regular files alone. Links and folders are checked through the
            // final listing.
            QHash<QString, QByteArray> digests;
            QStringList expected;
            for (const Taken& taken : c.taken) {
                const QString path = folder.filePath(QString::fromUtf8(taken.name));
                expected.append(QString::fromUtf8(taken.name));
                switch (taken.kind) {
                case Existing::file:
                    // The name is part of the content, so two taken files differ and a swap
                    // between them would change both digests.
                    writeFile(path, QByteArray("the user's own ") + taken.name);
                    digests.insert(path, sha256(path));
                    break;
                case Existing::danglingLink:
                    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nowhere")), path));
                    break;
                case Existing::folder:
                    ASSERT_TRUE(QDir().mkdir(path));
                    break;
                }
            }
            {
                // Chosen as .mov, yet the expected names end in .mp4: the numbering starts from
                // the preferred name and not from the chosen one.
                RecordingOutputFile output(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mov"))));
                writeFile(output.temporaryPath(), take);
                const QUrl published = output.publish();
                EXPECT_EQ(published.toLocalFile(), folder.filePath(QString::fromUtf8(c.published)));
                EXPECT_EQ(readFile(published.toLocalFile()), take);
                expected.append(QString::fromUtf8(c.published));
            }
            for (auto it = digests.cbegin(); it != digests.cend(); ++it)
                EXPECT_EQ(sha256(it.key()), it.value()) << it.key().toStdString();
            // Had publishing written through the dangling link, the link's target would exist now.
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nowhere"))));
            expected.sort();
            // The output went out of scope above, so the staging folder must be gone and the list
            // holds the taken names plus the published one.
            EXPECT_EQ(entries(folder.path()), expected);
        }
    }
}

TEST(RecordingOutputFileTest, AStagedFileThatIsNotAWholeRegularFileIsNeverPublished)
{
    enum class Staged { missing, empty, link, folder, fifo };
    struct Case {
        const char* name;
        Staged staged;
    };
    const Case cases[] = {
        {"no staged file", Staged::missing},
        {"an empty staged file", Staged::empty},
        {"a link as the staged file", Staged::link},
        {"a folder as the staged file", Staged::folder},
        {"a FIFO as the staged file", Staged::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The link case points here. The file is whole and readable, so that case can be refused
        // for being a link and for no other reason.
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.mp4"));
        writeFile(elsewhere, "a whole file somewhere else");
        {
            RecordingOutputFile output(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))));
            const QByteArray staged = QFile::encodeName(output.temporaryPath());
            switch (c.staged) {
            // Nothing to do, because the output doesn't create the staged file itself.
            case Staged::missing: break;
            case Staged::empty: writeFile(output.temporaryPath(), {}); break;
            case Staged::link: ASSERT_TRUE(QFile::link(elsewhere, output.temporaryPath())); break;
            case Staged::folder: ASSERT_TRUE(QDir().mkdir(output.temporaryPath())); break;
            // A blocking open of a FIFO for reading waits for a writer. None comes here, so the
            // case also shows that publish() returns instead of hanging.
            case Staged::fifo: ASSERT_EQ(::mkfifo(staged.constData(), 0600), 0); break;
            }
            EXPECT_EQ(thrownKind([&] { output.publish(); }), RecordingError::Kind::save);
        }
        // Cleaning up has to cope with a folder, a FIFO or a link at the staged name, and must
        // remove the link without touching what it points to.
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("elsewhere.mp4")});
        EXPECT_EQ(readFile(elsewhere), QByteArray("a whole file somewhere else"));
    }
}

// The second constructor argument takes the place of the link call and follows its convention: -1
// with errno set. EEXIST means the name is taken and the next one is tried. The errors used here
// lead to a copy under the same name instead.
TEST(RecordingOutputFileTest, ALinkRefusedForAnotherReasonThanATakenNameBecomesAnExclusiveCopy)
{
    struct Case {
        const char* name;
        int linkError;
        bool demoTaken;
        const char* published;
    };
    const Case cases[] = {
        {"another volume", EXDEV, false, "Demo.mp4"},
        {"links not supported", EPERM, false, "Demo.mp4"},
        {"another volume, the name taken", EXDEV, true, "Demo.1.mp4"},
    };
    // 3 MiB plus 17 is 3,145,745 bytes. The odd tail means a copy made in blocks of a round size
    // must handle a short last one.
    const QByteArray take = QByteArray(3 * 1024 * 1024 + 17, 'v');
    for (const QString& volume : volumeTemplates()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << volume.toStdString() << " " << c.name);
            QTemporaryDir folder(volume);
            ASSERT_TRUE(folder.isValid());
            const QString demo = folder.filePath(QStringLiteral("Demo.mp4"));
            if (c.demoTaken)
                writeFile(demo, "keep me");
            const QByteArray before = c.demoTaken ? sha256(demo) : QByteArray();
            int attempts = 0;
            const int linkError = c.linkError;
            // errno is set last before the return, so nothing in between can overwrite it.
            auto refusing = [&attempts, linkError](const QString&, const QString&) {
                ++attempts;
                errno = linkError;
                return -1;
            };
            RecordingOutputFile output(QUrl::fromLocalFile(demo), refusing);
            writeFile(output.temporaryPath(), take);
            const QString published = output.publish().toLocalFile();
            EXPECT_EQ(published, folder.filePath(QString::fromUtf8(c.published)));
            EXPECT_EQ(readFile(published), take);
            // The link is tried again for each name. With Demo.mp4 taken, the first refusal leads
            // to a copy that finds the name in use, and the second leads to the copy at
            // Demo.1.mp4.
            EXPECT_EQ(attempts, c.demoTaken ? 2 : 1);
            // A copy: its own file, not a second name of the staged one.
            struct stat staged {};
            struct stat copy {};
            // The output is still in scope, so the staged file must exist at this point. A hard
            // link would share its inode number, while a copy has its own.
            ASSERT_EQ(::stat(QFile::encodeName(output.temporaryPath()).constData(), &staged), 0);
            ASSERT_EQ(::stat(QFile::encodeName(published).constData(), &copy), 0);
            EXPECT_NE(staged.st_ino, copy.st_ino);
            if (c.demoTaken) {
                EXPECT_EQ(sha256(demo), before);
            }
        }
    }
}

TEST(RecordingOutputFileTest, PublishingEndsWhenEveryNameIsTakenOrTheWorkIsCancelled)
{
    struct Case {
        const char* name;
        int cancelAfterChecks; // -1: never
        bool cancelled;
        int attempts;
    };
    // Numbers 0 to 9999 make 10,000 names. In the cancelled cases the attempts equal the checks
    // that let publishing go on.
    const Case cases[] = {
        {"all 10000 names taken", -1, false, 10000},
        {"cancelled before the first name", 0, true, 0},
        {"cancelled before the third name", 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        int attempts = 0;
        QStringList tried;
        // Reports each name as taken with nothing on disk, which makes using up the names cheap,
        // and records the order in which they were tried.
        auto taken = [&](const QString&, const QString& target) {
            ++attempts;
            tried.append(QFileInfo(target).fileName());
            errno = EEXIST;
            return -1;
        };
        int checks = 0;
        const int cancelAfter = c.cancelAfterChecks;
        // The old value of `checks` is compared. With 2, the checks see 0, 1 and 2, and the third
        // cancels, after two attempts. With -1 the first condition ends the test and nothing is
        // counted.
        auto cancelled = [&checks, cancelAfter] { return cancelAfter >= 0 && checks++ >= cancelAfter; };
        {
            RecordingOutputFile output(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))), taken);
            writeFile(output.temporaryPath(), "frames");
            bool sawCancel = false;
            // Starts as a kind the test doesn't expect, so a publish() that threw nothing would
            // fail the comparison below too.
            RecordingError::Kind kind = RecordingError::Kind::writer;
            try {
                output.publish(cancelled);
                ADD_FAILURE() << "published";
            } catch (const RecordingCancelledException&) {
                sawCancel = true;
            } catch (const RecordingException& exception) {
                kind = exception.error().kind;
            }
            EXPECT_EQ(sawCancel, c.cancelled);
            if (!c.cancelled) {
                EXPECT_EQ(kind, RecordingError::Kind::save);
            }
        }
        EXPECT_EQ(attempts, c.attempts);
        // `tried` is empty when cancelled before the first name, and first() needs a non-empty
        // list.
        if (c.attempts == 10000) {
            EXPECT_EQ(tried.first(), QStringLiteral("Demo.mp4"));
            EXPECT_EQ(tried.at(1), QStringLiteral("Demo.1.mp4"));
            EXPECT_EQ(tried.last(), QStringLiteral("Demo.9999.mp4"));
        }
        // A failed or cancelled publish doesn't keep the take by itself. Without keepStagedTake()
        // the staged frames go with the output.
        EXPECT_EQ(entries(folder.path()), QStringList());
    }
}

TEST(RecordingOutputFileTest, AKeptTakeOutlivesTheOutputAndAnUnusableOneIsNotKept)
{
    enum class Staged { missing, empty, written, linkToWritten };
    struct Case {
        const char* name;
        Staged staged;
        bool kept;
    };
    // Keeping asks less than publishing: a link leading to a file with content counts as a take
    // here, while publish() refuses any link.
    const Case cases[] = {
        {"no staged file", Staged::missing, false},
        {"an empty staged file", Staged::empty, false},
        {"a written staged file", Staged::written, true},
        {"a link to a written file", Staged::linkToWritten, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString other = folder.filePath(QStringLiteral("other.bin"));
        writeFile(other, "frames elsewhere");
        // Both paths are copied out because they are looked up again after the output is gone.
        QString directory;
        QString staged;
        {
            RecordingOutputFile output(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))));
            directory = output.directory().toLocalFile();
            staged = output.temporaryPath();
            if (c.staged == Staged::empty)
                writeFile(staged, {});
            if (c.staged == Staged::written)
                writeFile(staged, "frames");
            if (c.staged == Staged::linkToWritten) {
                ASSERT_TRUE(QFile::link(other, staged));
            }
            const std::optional<QUrl> kept = output.keepStagedTake();
            EXPECT_EQ(kept.has_value(), c.kept);
            EXPECT_EQ(output.kept(), c.kept);
            if (kept) {
                EXPECT_EQ(kept->toLocalFile(), staged);
            }
        }
        // Keeping turns off the removal at destruction. The unusable takes still have their
        // staging folder removed.
        EXPECT_EQ(QFileInfo::exists(directory), c.kept);
        if (c.staged == Staged::written) {
            EXPECT_EQ(readFile(staged), QByteArray("frames"));
        }
        EXPECT_EQ(readFile(other), QByteArray("frames elsewhere"));
    }
}

TEST(RecordingOutputFileTest, APublishedTakeLeavesNoStagingFolderBehind)
{
    for (const QString& volume : volumeTemplates()) {
        SCOPED_TRACE(volume.toStdString());
        QTemporaryDir folder(volume);
        ASSERT_TRUE(folder.isValid());
        {
            // Two outputs are alive at once in the same folder. Both stage under the file name
            // video.mp4, so they depend on having separate staging folders.
            RecordingOutputFile video(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo"))));
            RecordingOutputFile webcam(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo-webcam"))));
            EXPECT_NE(video.directory(), webcam.directory());
            EXPECT_EQ(stagingFolders(folder.path()).size(), 2);
            writeFile(video.temporaryPath(), "video");
            writeFile(webcam.temporaryPath(), "webcam");
            video.publish();
            webcam.publish();
        }
        // The hyphen sorts before the dot, so Demo-webcam.mp4 comes first.
        EXPECT_EQ(entries(folder.path()), (QStringList{QStringLiteral("Demo-webcam.mp4"), QStringLiteral("Demo.mp4")}));
        EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Demo.mp4"))), QByteArray("video"));
        EXPECT_EQ(readFile(folder.filePath(QStringLiteral("Demo-webcam.mp4"))), QByteArray("webcam"));
    }
}

TEST(RecordingOutputFileTest, NumberedCandidatesKeepTheExtensionLast)
{
    struct Case {
        const char* preferred;
        int number;
        const char* candidate;
    };
    // Number 0 gives the name unchanged, and others go before the last dot. An existing number is
    // not raised: Demo.1.mp4 with 1 becomes Demo.1.1.mp4. A leading dot, as in .profile, and a dot
    // in a folder name, as in /v.d, don't count as the start of an extension.
    const Case cases[] = {
        {"/v/Demo.mp4", 0, "/v/Demo.mp4"},
        {"/v/Demo.mp4", 1, "/v/Demo.1.mp4"},
        {"/v/Demo.mp4", 9999, "/v/Demo.9999.mp4"},
        {"/v/Demo.1.mp4", 1, "/v/Demo.1.1.mp4"},
        {"/v/Demo.mp4.pierlane-motion.json", 2, "/v/Demo.mp4.pierlane-motion.2.json"},
        {"/v/notes", 3, "/v/notes.3"},
        {"/v/.profile", 1, "/v/.profile.1"},
        {"/v.d/Demo", 1, "/v.d/Demo.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate);
        EXPECT_EQ(NoReplacePublish::numberedCandidate(QString::fromUtf8(c.preferred), c.number),
                  QString::fromUtf8(c.candidate));
    }
}

TEST(RecordingDiskSpaceTest, ATakeNeedsSixHundredDecimalMegabytesWhenTheSpaceIsKnown)
{
    struct Case {
        std::optional<qint64> available;
        std::optional<qint64> refusedWith;
    };
    // The floor is inclusive, so exactly 600,000,000 bytes pass. A negative figure is reported as
    // 0, and an unknown one doesn't stop a recording.
    const Case cases[] = {
        {599'999'999, 599'999'999},
        {600'000'000, std::nullopt},
        {600'000'001, std::nullopt},
        {524'288'000, 524'288'000}, // 500 MiB is below 600 MB
        {1, 1},
        {0, 0},
        {-4096, 0},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available.value_or(-1));
        const std::optional<RecordingError> refusal = RecordingDiskSpace::check(c.available);
        // Has to be an ASSERT: the comparison below reads refusedWith, which must hold a value
        // whenever there is a refusal.
        ASSERT_EQ(refusal.has_value(), c.refusedWith.has_value());
        if (refusal) {
            EXPECT_EQ(*refusal, RecordingError::lowDiskSpace(*c.refusedWith, 600'000'000));
        }
    }
    // The message rounds to whole megabytes, so one byte below the floor is shown as 600 MB free.
    EXPECT_EQ(RecordingDiskSpace::check(599'999'999)->errorDescription(),
              QStringLiteral("Not enough free space to record: 600 MB free, at least 600 MB needed. Free up space or "
                             "pick another folder."));
}

TEST(RecordingDiskSpaceTest, TheFreeSpaceIsKnownOnlyForAFolderThatIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<qint64> here = RecordingDiskSpace::availableBytes(folder.path());
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(*here, 0);
    // The answer for a missing folder is "unknown", not the space of its nearest existing parent.
    EXPECT_EQ(RecordingDiskSpace::availableBytes(folder.filePath(QStringLiteral("missing/deeper"))), std::nullopt);
    EXPECT_EQ(RecordingDiskSpace::availableBytes(QString()), std::nullopt);
}

} // namespace
