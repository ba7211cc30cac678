/*
 * Runs the checksum and save of LocalUtilityFileIO against real files, links and pipes in a
 * temporary folder, and compares the outcome: text, message and warning flag, or the kind of
 * failure. Checksums go either through the real SHA-256 digests or through a recorder that shows
 * how the bytes were handed over. The volume type can be supplied by a small reader function, so
 * refusing a network volume needs no such mount. Some calls break two rules at once, which pins
 * the order of the checks.
 */
#include "foundation/TaskCancellation.h"
#include "platform/QtMessageDigests.h"
#include "tools/desk/LocalUtilityFileIO.h"
#include "tools/desk/LocalUtilityService.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pierlane;

namespace {

// SHA-256 of zero bytes. It also serves as a well-formed digest that does not match a file holding
// "abc".
const QString kEmptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString kAbcDigest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

// Each test gets its own fixture object and so its own empty folder, which is why names such as
// "abc" can be reused and whole folder listings compared.
class LocalUtilityFileIOTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        return testsupport::writeTestFile(folder, name, bytes);
    }
    QString sparse(const QString& name, qint64 size) { return testsupport::sparseTestFile(folder, name, size); }
    // Hidden and system entries are included so that a leftover temporary file would show up.
    // QDir::System is also what makes a dangling symbolic link appear in the list.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }

    QTemporaryDir folder;
};

// An empty expected digest means there is nothing to compare with, so the message reports the byte
// count instead of a match. The default limit is the largest one that checksum accepts.
LocalUtilityOutcome hash(const QString& path, const QString& expected = {}, qint64 limit = LocalUtilityLimits::fileBytes)
{
    QtMessageDigests digests;
    return LocalUtilityFileIO::checksum(QUrl::fromLocalFile(path), expected, limit, digests);
}

// Digests that keep what they are fed and answer `answer`, or fail as told.
class RecordingDigests : public MessageDigests {
public:
    // The two ways a digest can let its caller down: noDigest makes createSha256 return null,
    // noResult makes the finished digest return an empty array.
    enum class Failure { none, noDigest, noResult };
    explicit RecordingDigests(Failure failure = Failure::none)
        : m_failure(failure)
    {
    }
    std::unique_ptr<MessageDigest> createSha256() override
    {
        // Counted before the failure check, so a refused request for a digest is counted as well.
        ++made;
        if (m_failure == Failure::noDigest)
            return nullptr;
        return std::make_unique<Digest>(*this);
    }
    // The record lives here and not in the digest, because checksum owns the digest it asked for
    // and the test looks at the bytes after that digest may be gone.
    QByteArray fed;
    int made = 0;
    int pieces = 0;
    qsizetype largestPiece = 0;

private:
    // Writes through a reference to its maker, so the RecordingDigests must outlive the digests it
    // hands out.
    class Digest : public MessageDigest {
    public:
        explicit Digest(RecordingDigests& owner)
            : m_owner(owner)
        {
        }
        void addData(const char* data, qsizetype size) override
        {
            m_owner.fed.append(data, size);
            ++m_owner.pieces;
            m_owner.largestPiece = std::max(m_owner.largestPiece, size);
        }
        QByteArray result() override
        {
            if (m_owner.m_failure == Failure::noResult)
                return {};
            // A fixed 32-byte answer, the length of a real SHA-256. Its hex form is "ab" 32 times,
            // which shows that the text comes from the digest object handed in.
            return QByteArray(32, char(0xAB));
        }

    private:
        RecordingDigests& m_owner;
    };
    Failure m_failure;
};

} // namespace

TEST(LocalUtilityFileSystemTest, LocalTypes)
{
    struct Case {
        quint32 type;
        bool local;
    };
    // The whole number has to match, not a prefix: tmpfs 0x01021994 is local while 9p 0x01021997
    // differs in the last digit and is not. A number that is not known counts as not local.
    const Case cases[] = {
        {0xEF53, true},      // ext4
        {0x01021994, true},  // tmpfs
        {0x9123683E, true},  // btrfs
        {0x794C7630, true},  // overlayfs
        {0x58465342, true},  // xfs
        {0x6969, false},     // nfs
        {0xFF534D42, false}, // cifs
        {0xFE534D42, false}, // smb2
        {0x517B, false},     // smb
        {0x65735546, false}, // fuse
        {0x01021997, false}, // 9p
        {0x12345678, false}, // unknown
    };
    // The type is held unsigned, so widening keeps it positive: 0xFF534D42 becomes 4283649346.
    // Through a signed 32-bit value it would turn negative and be a different number.
    for (const Case& c : cases)
        EXPECT_EQ(LocalUtilityFileIO::isLocalFileSystemType(qint64(c.type)), c.local) << std::hex << c.type;
}

TEST_F(LocalUtilityFileIOTest, DigestsAndComparisons)
{
    // An empty file is a valid input with a digest of its own, not an error.
    const QString empty = write(QStringLiteral("empty"), {});
    EXPECT_EQ(hash(empty).result(),
        (LocalUtilityResult{kEmptyDigest, QStringLiteral("SHA-256 calculated from 0 bytes."), false}));
    const QString abc = write(QStringLiteral("abc"), "abc");
    EXPECT_EQ(hash(abc).result(), (LocalUtilityResult{kAbcDigest, QStringLiteral("SHA-256 calculated from 3 bytes."), false}));
    // The expected digest is accepted with blanks around it and in upper case, while the result
    // text stays in lower case.
    EXPECT_EQ(hash(abc, QStringLiteral(" ") + kAbcDigest.toUpper() + QStringLiteral("\n")).result(),
        (LocalUtilityResult{kAbcDigest, QStringLiteral("Matches the expected SHA-256 digest."), false}));
    // A mismatch is still a successful outcome that carries the file's real digest. Only the
    // warning flag, true here, and the message tell it from a match.
    EXPECT_EQ(hash(abc, kEmptyDigest).result(),
        (LocalUtilityResult{kAbcDigest, QStringLiteral("Does not match the expected SHA-256 digest."), true}));
    // Spanning several read steps: 200,000 bytes.
    const QString longer = write(QStringLiteral("longer"), QByteArray(200'000, 'a'));
    // 200,000 bytes are three full steps of 65,536 and a last one of 3,392, so both full and
    // partial steps count towards the digest.
    EXPECT_EQ(hash(longer).result().text, QStringLiteral("2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be"));
}

TEST_F(LocalUtilityFileIOTest, TheFileGoesThroughTheDigestsHandedIn)
{
    // Three read steps of 64 KiB and 17 bytes more, every byte distinct
    // from its neighbours so that a skipped or repeated step shows.
    QByteArray bytes(65'536 * 3 + 17, Qt::Uninitialized);
    // Neighbours differ by 7 modulo 251: 3, 10, 17 and so on, wrapping from 248 at index 35 to 4
    // at index 36. The pattern repeats after 251 bytes, which does not divide 65,536, so the
    // second step starts with 178 rather than 3 and swapped steps would show too.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    const QString path = write(QStringLiteral("steps"), bytes);
    EXPECT_EQ(hash(path).result().text, QStringLiteral("c25a5579ff52dc38ec8432a2b51ce89f026cb77ccd038ceb048bffb1b45e7011"));

    RecordingDigests recording;
    // The limit equals the file size of 196,625 bytes, which is still allowed.
    const LocalUtilityOutcome outcome = LocalUtilityFileIO::checksum(QUrl::fromLocalFile(path), {}, bytes.size(), recording);
    EXPECT_EQ(outcome.result(),
        (LocalUtilityResult{QStringLiteral("abababababababababababababababababababababababababababababababab"),
            QStringLiteral("SHA-256 calculated from 196625 bytes."), false}));
    // One digest takes all the steps; a new one for each step would lose what came before.
    EXPECT_EQ(recording.made, 1);
    EXPECT_EQ(recording.fed, bytes);
    // Read in steps of at most 64 KiB: a huge file never sits in memory.
    EXPECT_EQ(recording.largestPiece, 65'536);
    // Three full steps and the last 17 bytes. No empty piece is fed at the end of the file.
    EXPECT_EQ(recording.pieces, 4);
}

// The file itself is readable in both cases, so the error can come only from the digest. An empty
// result must not pass as a successful checksum with empty text.
TEST_F(LocalUtilityFileIOTest, ADigestThatFailsIsAReadFailure)
{
    const QString abc = write(QStringLiteral("abc"), "abc");
    struct Case {
        const char* name;
        RecordingDigests::Failure failure;
    };
    const Case cases[] = {
        {"no digest made", RecordingDigests::Failure::noDigest},
        {"no result", RecordingDigests::Failure::noResult},
    };
    for (const Case& c : cases) {
        RecordingDigests failing(c.failure);
        EXPECT_EQ(LocalUtilityFileIO::checksum(QUrl::fromLocalFile(abc), {}, 100, failing).error(),
            LocalUtilityError::readFailed)
            << c.name;
    }
}

TEST_F(LocalUtilityFileIOTest, CheckOrderAndRefusals)
{
    const QString abc = write(QStringLiteral("abc"), "abc");
    // Never created. When a call with this path reports something other than a missing file, an
    // earlier check has answered.
    const QString missing = folder.filePath(QStringLiteral("missing"));
    // The digest is judged before the file is looked at.
    EXPECT_EQ(hash(missing, kAbcDigest.left(63)).error(), LocalUtilityError::invalidDigest);
    // 65 characters: blanks are dropped around a digest but not inside it. The next case has the
    // right length of 64 and fails on the letters.
    EXPECT_EQ(hash(abc, kAbcDigest.left(32) + QStringLiteral(" ") + kAbcDigest.mid(32)).error(), LocalUtilityError::invalidDigest);
    EXPECT_EQ(hash(abc, kAbcDigest.left(62) + QStringLiteral("zz")).error(), LocalUtilityError::invalidDigest);
    // The limit next, then the file.
    EXPECT_EQ(hash(missing, {}, 0).error(), LocalUtilityError::fileLimit);
    // The limit is checked as an argument in its own right: zero is refused, and so is one byte
    // more than the built-in maximum, although no file is there to measure.
    EXPECT_EQ(hash(missing, {}, LocalUtilityLimits::fileBytes + 1).error(), LocalUtilityError::fileLimit);
    // A file that is not there: the system's own words.
    const LocalUtilityOutcome absent = hash(missing);
    // An outcome can fail without a LocalUtilityError. Code that looks at error() alone would miss
    // this failure, so callers need ok() or the description.
    EXPECT_EQ(absent.error(), std::nullopt);
    EXPECT_EQ(absent.failureDescription(), QStringLiteral("No such file or directory"));

    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(abc).constData(), QFile::encodeName(link).constData()), 0);
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    // Opening a pipe for reading normally waits for a writer, and there is none here. The refusal
    // must therefore come without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString sentence = QStringLiteral(
        "Choose a regular file on a local volume, not a folder, symbolic link or undownloaded cloud file.");
    // The link points to a regular file that can be read, yet it is refused: the path itself must
    // be the file.
    for (const QString& path : {link, fifo, sub})
        EXPECT_EQ(hash(path).failureDescription(), sentence) << path.toStdString();
    QtMessageDigests digests;
    EXPECT_EQ(LocalUtilityFileIO::checksum(QUrl(QStringLiteral("https://example.com/a")), {}, 10, digests).error(),
        LocalUtilityError::localFileRequired);

    // Network, FUSE and unknown volumes are refused.
    for (qint64 type : {qint64(0x6969), qint64(0x65735546), qint64(0x42)}) {
        // Stands in for the lookup of the volume type. The file is an ordinary one, so the
        // reported number alone causes the refusal.
        const auto reader = [type](const QByteArray&) -> std::optional<qint64> { return type; };
        EXPECT_EQ(LocalUtilityFileIO::checksum(QUrl::fromLocalFile(abc), {}, 100, digests, nullptr, reader).error(),
            LocalUtilityError::localFileRequired);
    }
    // A type that cannot be found out is treated like a remote one, not given the benefit of the
    // doubt.
    const auto unreadable = [](const QByteArray&) -> std::optional<qint64> { return std::nullopt; };
    EXPECT_EQ(LocalUtilityFileIO::checksum(QUrl::fromLocalFile(abc), {}, 100, digests, nullptr, unreadable).error(),
        LocalUtilityError::localFileRequired);
}

TEST_F(LocalUtilityFileIOTest, SizeLimits)
{
    const QString four = write(QStringLiteral("four"), "abcd");
    // The limit is inclusive: four bytes pass a limit of 4 and fail a limit of 3.
    EXPECT_TRUE(hash(four, {}, 4).ok());
    EXPECT_EQ(hash(four, {}, 3).error(), LocalUtilityError::fileLimit);
    // One byte more than 256 MiB, which is 268,435,456. The next file has exactly that size and
    // must be read to its end.
    const QString over = sparse(QStringLiteral("over"), 268'435'457);
    EXPECT_EQ(hash(over).error(), LocalUtilityError::fileLimit);
    const QString exact = sparse(QStringLiteral("exact"), 268'435'456);
    EXPECT_EQ(hash(exact).result(),
        (LocalUtilityResult{QStringLiteral("a6d72ac7690f53be6ae46ba88506bd97302a093f7108472bd9efc3cefda06484"),
            QStringLiteral("SHA-256 calculated from 268435456 bytes."), false}));
}

TEST_F(LocalUtilityFileIOTest, AFileThatChangesWhileReadIsRefused)
{
    struct Change {
        const char* name;
        bool append;
    };
    for (const Change change : {Change{"touched", false}, Change{"appended", true}}) {
        // 64 MiB keeps the checksum busy long enough for the other thread to change the file
        // during the read. It is also well under the size limit, so fileLimit is not the expected
        // answer.
        const QString path = write(QString::fromLatin1(change.name), QByteArray(64 * 1024 * 1024, 'x'));
        std::atomic<bool> done{false};
        std::thread changer([&] {
            const QByteArray native = QFile::encodeName(path);
            const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            // Changes are repeated until the checksum has returned, since a single one could land
            // before the read began and go unnoticed.
            for (long i = 1; !done.load(); ++i) {
                if (change.append) {
                    (void)::write(fd, "y", 1);
                } else {
                    // Sets both times to i seconds after the epoch, a new value on each pass. Size
                    // and content stay the same, so the change can be seen only in the file's
                    // times.
                    const timespec times[2] = {{i, 0}, {i, 0}};
                    ::futimens(fd, times);
                }
            }
            ::close(fd);
        });
        const LocalUtilityOutcome outcome = hash(path);
        done = true;
        // The thread uses path and done by reference, so it must have ended before this pass of
        // the loop destroys them.
        changer.join();
        EXPECT_EQ(outcome.error(), LocalUtilityError::fileChanged) << change.name;
    }
}

TEST_F(LocalUtilityFileIOTest, CancellationStopsTheChecksum)
{
    const QString abc = write(QStringLiteral("abc"), "abc");
    TaskCancellation cancellation;
    cancellation.cancel();
    QtMessageDigests digests;
    // Cancelled before the call, so a small file that could be read at once must still give the
    // cancelled outcome and no digest.
    EXPECT_TRUE(LocalUtilityFileIO::checksum(QUrl::fromLocalFile(abc), {}, 100, digests, &cancellation).isCancelled());
    EXPECT_TRUE(LocalUtilityService::run(LocalUtilityChecksumRequest{QUrl::fromLocalFile(abc), {}}, digests, &cancellation)
                    .isCancelled());
    // The same request without a cancellation succeeds, which shows that nothing else stopped the
    // two calls above.
    EXPECT_EQ(LocalUtilityService::run(LocalUtilityChecksumRequest{QUrl::fromLocalFile(abc), {}}, digests).result().text,
        kAbcDigest);
}

TEST_F(LocalUtilityFileIOTest, SaveWritesANewFileOnly)
{
    const QString text = QString::fromUtf8("caf\u00e9\nline");
    const QString target = folder.filePath(QStringLiteral("checksum-result.txt"));
    // save returns nothing on success and a failed outcome otherwise, the reverse of what a test
    // for truth might suggest.
    EXPECT_EQ(LocalUtilityFileIO::save(text, QUrl::fromLocalFile(target)), std::nullopt);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The accented letter becomes the two bytes C3 A9 and the line break stays a single byte; no
    // byte order mark or final newline is added.
    EXPECT_EQ(saved.readAll(), QByteArray("caf\xc3\xa9\nline"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask removes the file-type bits. What is left is read and write for the owner, and
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("checksum-result.txt")});

    // An existing file keeps its bytes; nothing is left behind.
    const QString existing = write(QStringLiteral("existing.txt"), "keep me");
    const auto refused = LocalUtilityFileIO::save(QStringLiteral("new"), QUrl::fromLocalFile(existing));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error(), LocalUtilityError::saveFailed);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // A dangling link under the name is not written through either.
    const QString dangling = folder.filePath(QStringLiteral("dangling"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder.filePath(QStringLiteral("nowhere"))).constData(),
                  QFile::encodeName(dangling).constData()),
        0);
    EXPECT_EQ(LocalUtilityFileIO::save(QStringLiteral("x"), QUrl::fromLocalFile(dangling))->error(), LocalUtilityError::saveFailed);
    // Checking the link's target shows that the save did not create a file elsewhere by following
    // the link.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("nowhere"))));
    // In name order, as QDir sorts by default. An extra entry from a failed save would break the
    // comparison.
    QStringList expected{QStringLiteral("checksum-result.txt"), QStringLiteral("dangling"), QStringLiteral("existing.txt")};
    EXPECT_EQ(entries(), expected);
}

TEST_F(LocalUtilityFileIOTest, SaveRefusals)
{
    const QUrl target = QUrl::fromLocalFile(folder.filePath(QStringLiteral("out.txt")));
    // One byte over 256 KiB, as each of these letters takes one byte in UTF-8.
    EXPECT_EQ(LocalUtilityFileIO::save(QString(262'145, QLatin1Char('a')), target)->error(), LocalUtilityError::saveFailed);
    EXPECT_EQ(LocalUtilityFileIO::save(QStringLiteral("a"), QUrl(QStringLiteral("https://example.com/out.txt")))->error(),
        LocalUtilityError::saveFailed);
    const auto network = [](const QByteArray&) -> std::optional<qint64> { return 0x6969; };
    EXPECT_EQ(LocalUtilityFileIO::save(QStringLiteral("a"), target, nullptr, network)->error(), LocalUtilityError::saveFailed);
    const auto missingFolder = LocalUtilityFileIO::save(
        QStringLiteral("a"), QUrl::fromLocalFile(folder.filePath(QStringLiteral("no/out.txt"))));
    ASSERT_TRUE(missingFolder);
    // A missing parent folder is not created; the system's words come back instead of the
    // saveFailed sentence.
    EXPECT_EQ(missingFolder->failureDescription(), QStringLiteral("No such file or directory"));
    TaskCancellation cancellation;
    cancellation.cancel();
    EXPECT_TRUE(LocalUtilityFileIO::save(QStringLiteral("a"), target, &cancellation)->isCancelled());
    // The refusals above share one target, and none of them may have created it or left a partial
    // file.
    EXPECT_TRUE(entries().isEmpty());
    // Exactly the limit is saved.
    EXPECT_EQ(LocalUtilityFileIO::save(QString(262'144, QLatin1Char('a')), target), std::nullopt);
}
