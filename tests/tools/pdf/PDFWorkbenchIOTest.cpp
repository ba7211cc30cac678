/*
 * Runs PDFWorkbenchIO::read and publish against real files in a temporary folder, and
 * PDFWorkbenchDrop::urls against lists of URLs. An outcome holds a result, an error or a
 * cancellation; failureOf turns it into an optional error, so one comparison covers both success
 * and refusal. The publish tests look at the disk as well as the outcome: the destination, what
 * was there before, and any hidden staging file left beside it. Tables of cases carry a text that
 * is printed with a failure, since the loops go on after one.
 */
#include "tools/pdf/PDFWorkbenchIO.h"

#include "support/KilledSaves.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// Each test gets a fresh folder, removed with everything in it when the fixture goes, so names
// such as "out.pdf" can be used again from test to test.
class PDFWorkbenchIOTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // Returns void because the ASSERT macros need that. A failure in here leaves only this helper,
    // and the calling test goes on. The file is flushed and closed as it goes out of scope, so the
    // bytes are on disk when the caller continues.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as empty, just like an empty file. Compare with bytes
    // that are not empty, and check for absence with QFile::exists.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The leading dot hides these names from a plain listing, hence QDir::Hidden.
    QStringList hiddenTemporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".pierlane-pdf-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
};

TEST_F(PDFWorkbenchIOTest, ReadTakesOnlyRegularLocalFilesWithinTheLimit)
{
    // Exactly ten bytes, eight for "%PDF-1.7" and two line ends, to go with the limits of 10 and 9
    // below.
    const QByteArray tenBytes("%PDF-1.7\n\n");
    write(QStringLiteral("ten.pdf"), tenBytes);
    write(QStringLiteral("empty.pdf"), {});
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("ten.pdf"))).constData(),
                        QFile::encodeName(path(QStringLiteral("link.pdf"))).constData()),
              0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.pdf")));
    // An ordinary blocking open of a FIFO for reading waits until a writer comes. None does here,
    // so a read that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.pdf"))).constData(), 0600), 0);

    // No error means the read has to succeed. The limit is inclusive: ten bytes pass at 10 and
    // give byteLimit at 9. The link's target is a good file well under the limit, so only the link
    // can cause that refusal.
    struct Case {
        const char* what;
        QUrl url;
        qint64 limit;
        std::optional<PDFWorkbenchError> error;
    } cases[] = {
        {"a file of exactly the limit", url(QStringLiteral("ten.pdf")), 10, std::nullopt},
        {"a file one byte over the limit", url(QStringLiteral("ten.pdf")), 9, PDFWorkbenchError::byteLimit},
        {"a symbolic link to a file", url(QStringLiteral("link.pdf")), 100, PDFWorkbenchError::readFailed},
        {"a folder", url(QStringLiteral("folder.pdf")), 100, PDFWorkbenchError::localFile},
        {"a FIFO without a writer", url(QStringLiteral("pipe.pdf")), 100, PDFWorkbenchError::localFile},
        {"an empty file", url(QStringLiteral("empty.pdf")), 100, PDFWorkbenchError::malformed},
        {"a missing file", url(QStringLiteral("missing.pdf")), 100, PDFWorkbenchError::readFailed},
        {"a web address", QUrl(QStringLiteral("https://example.com/a.pdf")), 100, PDFWorkbenchError::localFile},
    };
    for (const Case& c : cases) {
        const auto outcome = PDFWorkbenchIO::read(c.url, c.limit);
        EXPECT_EQ(failureOf(outcome), c.error) << c.what;
        if (!c.error) {
            EXPECT_EQ(std::get<QByteArray>(outcome), tenBytes) << c.what;
        }
    }
}

// Each entry in /proc/self/fd is one open descriptor. Pipes and sockets show there as links to
// targets that don't exist, which QDir leaves out without QDir::System. Listing the folder opens a
// descriptor too, but does so in both counts, so it cancels out in the comparison.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

TEST_F(PDFWorkbenchIOTest, NoReadOrPublishLeavesADescriptorOpen)
{
    write(QStringLiteral("a.pdf"), QByteArray(3 * PDFWorkbenchIO::chunkBytes, 'a'));
    write(QStringLiteral("taken.pdf"), "taken");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.pdf")));
    TaskCancellation cancelled;
    cancelled.cancel();
    // Counted after the files are written, so that a difference can come only from the reads and
    // publishes below. Their outcomes are ignored here: success, cancellation and refusal all have
    // to give their descriptors back.
    const int before = openDescriptors();
    PDFWorkbenchIO::read(url(QStringLiteral("a.pdf")), 1'000'000);
    PDFWorkbenchIO::read(url(QStringLiteral("a.pdf")), 1'000'000, &cancelled);
    PDFWorkbenchIO::read(url(QStringLiteral("a.pdf")), 100);
    PDFWorkbenchIO::read(url(QStringLiteral("folder.pdf")), 100);
    PDFWorkbenchIO::publish("new", url(QStringLiteral("taken.pdf")), 100);
    PDFWorkbenchIO::publish("new", url(QStringLiteral("new.pdf")), 100);
    PDFWorkbenchIO::publish("new", url(QStringLiteral("cancelled.pdf")), 100, &cancelled);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PDFWorkbenchIOTest, ReadOfAFileLargerThanOneChunkKeepsEveryByte)
{
    // The 17 extra bytes make the last chunk a short one. As 31 is odd, the pattern (0, 31, 62,
    // ...) goes through all 256 byte values before it repeats, so lost or shifted bytes show up in
    // the comparison. The limit passed below is the exact size.
    QByteArray bytes(3 * PDFWorkbenchIO::chunkBytes + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31);
    write(QStringLiteral("large.pdf"), bytes);
    const auto outcome = PDFWorkbenchIO::read(url(QStringLiteral("large.pdf")), bytes.size());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(outcome));
    EXPECT_EQ(std::get<QByteArray>(outcome), bytes);
}

TEST_F(PDFWorkbenchIOTest, CancelledReadEndsAsACancellation)
{
    // Well under the limit of 1,000,000, and cancelled before the read begins, so the outcome
    // depends on neither size nor timing.
    write(QStringLiteral("a.pdf"), QByteArray(200'000, 'x'));
    TaskCancellation cancellation;
    cancellation.cancel();
    const auto outcome = PDFWorkbenchIO::read(url(QStringLiteral("a.pdf")), 1'000'000, &cancellation);
    EXPECT_TRUE(std::holds_alternative<PDFWorkbenchCancelled>(outcome));
}

TEST_F(PDFWorkbenchIOTest, PublishedFileHoldsTheBytesForTheOwnerAloneUnderOneName)
{
    const QByteArray bytes(PDFWorkbenchIO::chunkBytes * 2 + 5, 'p');
    const auto outcome = PDFWorkbenchIO::publish(bytes, url(QStringLiteral("out.pdf")), bytes.size());
    EXPECT_EQ(failureOf(outcome), std::nullopt);
    EXPECT_EQ(contents(QStringLiteral("out.pdf")), bytes);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("out.pdf"))).constData(), &status), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A second link would mean that the file can still be reached under another name, such as that
    // of its staging file.
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_TRUE(hiddenTemporaries().isEmpty());
}

// Both ends of the size range are refused as outputLimit: no bytes at all, and five bytes against
// a limit of 4. Four bytes against 4 pass at the end of the test, so this limit is inclusive too.
TEST_F(PDFWorkbenchIOTest, PublishRefusesWithoutReplacingOrLeavingATemporary)
{
    write(QStringLiteral("taken.pdf"), "original");
    struct Case {
        const char* what;
        QByteArray data;
        QUrl destination;
        qint64 limit;
        PDFWorkbenchError error;
    } cases[] = {
        {"a taken name", "new", url(QStringLiteral("taken.pdf")), 100, PDFWorkbenchError::outputExists},
        {"no bytes", {}, url(QStringLiteral("empty.pdf")), 100, PDFWorkbenchError::outputLimit},
        {"more bytes than the limit", "12345", url(QStringLiteral("big.pdf")), 4, PDFWorkbenchError::outputLimit},
        {"a missing folder", "new", url(QStringLiteral("no/such/folder.pdf")), 100, PDFWorkbenchError::saveFailed},
        {"a web address", "new", QUrl(QStringLiteral("https://example.com/a.pdf")), 100,
         PDFWorkbenchError::localFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(PDFWorkbenchIO::publish(c.data, c.destination, c.limit)), c.error) << c.what;
        EXPECT_TRUE(hiddenTemporaries().isEmpty()) << c.what;
    }
    EXPECT_EQ(contents(QStringLiteral("taken.pdf")), QByteArray("original"));
    // Asked with exists, because contents gives the same empty array for a missing file and an
    // empty one.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("empty.pdf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("big.pdf"))));
    EXPECT_EQ(failureOf(PDFWorkbenchIO::publish("four", url(QStringLiteral("exact.pdf")), 4)), std::nullopt);
    EXPECT_EQ(contents(QStringLiteral("exact.pdf")), QByteArray("four"));
}

TEST_F(PDFWorkbenchIOTest, PublishOverASymbolicLinkLeavesTheLinkAndItsTarget)
{
    write(QStringLiteral("target.pdf"), "original");
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("target.pdf"))).constData(),
                        QFile::encodeName(path(QStringLiteral("link.pdf"))).constData()),
              0);
    // The link's own name counts as taken. Following it would have written over the target.
    EXPECT_EQ(failureOf(PDFWorkbenchIO::publish("new", url(QStringLiteral("link.pdf")), 100)),
              PDFWorkbenchError::outputExists);
    EXPECT_EQ(contents(QStringLiteral("target.pdf")), QByteArray("original"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.pdf"))).isSymLink());
}

TEST_F(PDFWorkbenchIOTest, CancelledPublishLeavesNothing)
{
    TaskCancellation cancellation;
    cancellation.cancel();
    const auto outcome = PDFWorkbenchIO::publish("bytes", url(QStringLiteral("out.pdf")), 100, &cancellation);
    EXPECT_TRUE(std::holds_alternative<PDFWorkbenchCancelled>(outcome));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
    EXPECT_TRUE(hiddenTemporaries().isEmpty());
}

TEST_F(PDFWorkbenchIOTest, SavesKilledAtAnyMomentLoseNothingAndTheNextSaveLeavesNoStagingFile)
{
    const QByteArray original = "%PDF-1.7\n" + testsupport::noiseBytes(4 * 1024 * 1024, 7);
    write(QStringLiteral("original.pdf"), original);
    EXPECT_GT(testsupport::killSavesOfAnOriginal(QStringLiteral("pdf"), m_dir.path(), QStringLiteral("original.pdf"),
                                                 original, QStringLiteral("Assembled *.pdf"), 25, 200),
              0);
    // What the killed saves left is a minute old at the next save.
    testsupport::ageHiddenEntries(m_dir.path(), QStringLiteral(".pierlane-pdf-*"), 120);
    EXPECT_EQ(failureOf(PDFWorkbenchIO::publish("next", url(QStringLiteral("Next.pdf")), 100)), std::nullopt);
    // Joined into one string so that a failure prints the names left behind; an empty list joins
    // to "".
    EXPECT_EQ(hiddenTemporaries().join(u' ').toStdString(), "");
    EXPECT_EQ(contents(QStringLiteral("original.pdf")), original);
}

// One bad item refuses the whole drop, even beside good ones, while a drop without items gives an
// empty list and no error. The test creates none of these paths, so the good ones pass on their
// URLs alone.
TEST(PDFWorkbenchDropTest, DroppedItemsMustAllBePdfFileUrls)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/drop/a.pdf"));
    const QUrl capitals = QUrl::fromLocalFile(QStringLiteral("/tmp/drop/B.PDF"));
    const QUrl c = QUrl::fromLocalFile(QStringLiteral("/tmp/drop/c.pdf"));
    const QUrl archive = QUrl::fromLocalFile(QStringLiteral("/tmp/drop/report.pdf.zip"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/drop/folder/"));
    const QUrl web(QStringLiteral("https://example.com/a.pdf"));
    // Local and ending in ".pdf", so that its length, over 16,400 characters, is the only thing
    // left to refuse it for.
    const QUrl huge = QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString(16'400, u'x') + QStringLiteral(".pdf"));

    struct Case {
        const char* what;
        QList<QUrl> items;
        std::optional<PDFWorkbenchError> error;
    } cases[] = {
        {"three PDFs in order", {a, capitals, c}, std::nullopt},
        {"no items", {}, std::nullopt},
        {"an archive whose name holds .pdf earlier", {a, archive}, PDFWorkbenchError::localFile},
        {"a folder", {folder}, PDFWorkbenchError::localFile},
        {"a web address", {web, a}, PDFWorkbenchError::localFile},
        {"a URL longer than an item may carry", {huge}, PDFWorkbenchError::localFile},
    };
    for (const Case& c : cases) {
        const auto outcome = PDFWorkbenchDrop::urls(c.items);
        EXPECT_EQ(failureOf(outcome), c.error) << c.what;
        if (!c.error) {
            // The list comes back with the same URLs in the same order, "B.PDF" with its capitals
            // kept.
            EXPECT_EQ(std::get<QList<QUrl>>(outcome), c.items) << c.what;
        }
    }
}

} // namespace
