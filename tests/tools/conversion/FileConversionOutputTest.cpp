/*
 * Tests the writer that gathers a converted image in a hidden temporary file and gives it its
 * final name, and the reader that loads one source file. A writer is created for a folder, filled
 * by append() or through its device, and then published; destroying it clears away the temporary
 * file. Outcomes are variants that hold a value, a cancellation or an error, and the helpers here
 * unpack them. The tests look at the real folder, file modes, link counts and open descriptors, so
 * anything left behind shows up.
 */
#include "tools/conversion/FileConversionOutput.h"

#include "foundation/TaskCancellation.h"
#include "support/KilledSaves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// Every writer and reader test works in a folder of its own, made fresh
// under the temporary folder and removed with everything in it afterwards.
class ConversionFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works with
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString folder() const { return m_folder.path(); }

    // The ASSERT macros need a function that returns void, and a failed one leaves only put(); the
    // calling test carries on and fails at its end.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Gives empty bytes for a missing file as well as for an empty one, so only a comparison with
    // non-empty bytes proves that the file is there.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden brings in the dot files, which the writer's temporary files are, and System brings in
    // pipes and dangling links, so a leftover of either kind is not overlooked.
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QStringList temporaries() const { return entries().filter(QStringLiteral(".pierlane-conversion-")); }

    // Returns null when the writer could not be made, so callers assert on the pointer before they
    // use it.
    std::unique_ptr<FileConversionOutput> writer(qint64 limit, const TaskCancellation* cancellation = nullptr) const
    {
        auto made = FileConversionOutput::create(folder(), limit, cancellation);
        if (auto* output = std::get_if<std::unique_ptr<FileConversionOutput>>(&made))
            return std::move(*output);
        return nullptr;
    }

private:
    QTemporaryDir m_folder;
};

// A cancellation gives nullopt just as a success does, so a test that expects success also has to
// check which alternative is held.
template <typename T>
std::optional<FileConversionError> errorOf(const FileConversionOutcome<T>& outcome)
{
    if (const auto* error = std::get_if<FileConversionError>(&outcome))
        return *error;
    return std::nullopt;
}

// Listing the folder opens a descriptor of its own, so the number means something only when
// compared with another call.
int openDescriptors()
{
    // Descriptors of sockets and pipes appear as links to names that do not exist, and QDir lists
    // those only with the System flag.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

TEST_F(ConversionFiles, TheTemporaryFileIsPrivateHiddenAndInTheDestinationFolder)
{
    auto output = writer(100);
    ASSERT_TRUE(output);
    const QFileInfo info(output->temporaryPath());
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral(".pierlane-conversion-")));
    EXPECT_EQ(info.fileName().size(), qsizetype(QStringLiteral(".pierlane-conversion-").size() + 6));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(output->temporaryPath()).constData(), &status), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the check
    // allows the owner to read and write and nothing else.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    output.reset();
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(ConversionFiles, WritersKilledAtAnyMomentLoseNothingAndTheNextWriterLeavesNoTemporaryFile)
{
    const QByteArray original = testsupport::noiseBytes(4 * 1024 * 1024, 11);
    put(QStringLiteral("original.png"), original);
    EXPECT_GT(testsupport::killSavesOfAnOriginal(QStringLiteral("conversion"), folder(), QStringLiteral("original.png"),
                                                 original, QStringLiteral("original-converted*.png"), 25, 200),
              0);
    // What the killed writers left is a minute old when the next one comes.
    testsupport::ageHiddenEntries(folder(), QStringLiteral(".pierlane-conversion-*"), 120);
    // Its own temporary file is gone after the reset below, so a name still found then was left by
    // a killed writer.
    auto next = writer(100);
    ASSERT_TRUE(next);
    ASSERT_TRUE(std::holds_alternative<std::monostate>(next->append("next")));
    EXPECT_TRUE(std::holds_alternative<QString>(next->publish(path(QStringLiteral("next.png")))));
    next.reset();
    // Joined into one string so that a failure prints the names that were left.
    EXPECT_EQ(temporaries().join(u' ').toStdString(), "");
    EXPECT_EQ(contents(QStringLiteral("original.png")), original);
}

TEST_F(ConversionFiles, AWriterThatCannotMakeItsFileInTheFolderFailsToSave)
{
    put(QStringLiteral("plain-file"), "x");
    struct Case {
        const char* name;
        QString directory;
    };
    const Case cases[] = {
        {"missing folder", path(QStringLiteral("missing"))},
        {"a file, not a folder", path(QStringLiteral("plain-file"))},
        {"no folder at all", QString()},
    };
    for (const Case& c : cases) {
        const auto made = FileConversionOutput::create(c.directory, 100);
        EXPECT_EQ(errorOf(made), FileConversionError::saveFailed) << c.name;
    }
    // Only the file put there by the test remains, so the failed attempts left nothing beside it.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("plain-file")});
}

TEST_F(ConversionFiles, ContentOfExactlyTheLimitPublishesAndOneByteMoreFailsToSave)
{
    struct Case {
        const char* name;
        QList<QByteArray> appends;
        bool published;
        bool exceeded;
        // A request over the limit is refused whole: 11 bytes at once leave the count at 0, and 10
        // followed by 1 leave it at 10. An empty append succeeds and adds nothing.
        qint64 count;
    };
    const Case cases[] = {
        {"exactly the limit in one request", {QByteArray(10, 'a')}, true, false, 10},
        {"exactly the limit in pieces", {QByteArray(4, 'a'), QByteArray(), QByteArray(6, 'b')}, true, false, 10},
        {"one byte more in one request", {QByteArray(11, 'a')}, false, true, 0},
        {"one byte more after the limit", {QByteArray(10, 'a'), QByteArray(1, 'b')}, false, true, 10},
    };
    for (const Case& c : cases) {
        auto output = writer(10);
        ASSERT_TRUE(output) << c.name;
        bool allAppended = true;
        for (const QByteArray& bytes : c.appends) {
            const FileConversionOutput::Done done = output->append(bytes);
            if (!std::holds_alternative<std::monostate>(done)) {
                allAppended = false;
                EXPECT_EQ(errorOf(done), FileConversionError::saveFailed) << c.name;
            }
        }
        EXPECT_EQ(allAppended, c.published) << c.name;
        EXPECT_EQ(output->exceededLimit(), c.exceeded) << c.name;
        // Going over the limit is kept apart from failed(): exceededLimit() turns true while
        // failed() stays false, so a caller can tell the two reasons for saveFailed apart.
        EXPECT_FALSE(output->failed()) << c.name;
        EXPECT_EQ(output->count(), c.count) << c.name;
        const QString preferred = path(QStringLiteral("copy.png"));
        if (allAppended) {
            const auto published = output->publish(preferred);
            ASSERT_TRUE(std::holds_alternative<QString>(published)) << c.name;
            EXPECT_EQ(std::get<QString>(published), preferred) << c.name;
        }
        output.reset();
        EXPECT_EQ(temporaries(), QStringList()) << c.name;
        EXPECT_EQ(QFileInfo::exists(preferred), c.published) << c.name;
        if (c.published) {
            EXPECT_EQ(contents(QStringLiteral("copy.png")).size(), 10) << c.name;
            // The next case expects this same name to be free; with the file still there,
            // publish() would choose a numbered name.
            QFile::remove(preferred);
        }
    }
}

TEST_F(ConversionFiles, ATakenNameBecomesTheFirstFreeNumberedNameAndNothingIsReplaced)
{
    struct Case {
        const char* name;
        // A trailing slash means the entry is made as a folder, not as a file.
        QStringList existing;
        const char* preferred;
        const char* expected;
    };
    // The number goes before the last dot, so my.photo.tiff becomes my.photo.1.tiff. Counting
    // starts at 1 and stops at the first free name: with the plain name and .2 taken, the result
    // is .1.
    const Case cases[] = {
        {"free", {}, "photo-converted.png", "photo-converted.png"},
        {"taken", {QStringLiteral("photo-converted.png")}, "photo-converted.png", "photo-converted.1.png"},
        {"taken twice", {QStringLiteral("photo-converted.png"), QStringLiteral("photo-converted.1.png")},
         "photo-converted.png", "photo-converted.2.png"},
        {"a gap is filled", {QStringLiteral("photo-converted.png"), QStringLiteral("photo-converted.2.png")},
         "photo-converted.png", "photo-converted.1.png"},
        {"a folder holds the name", {QStringLiteral("folder-named.jpg/")}, "folder-named.jpg", "folder-named.1.jpg"},
        {"two dots", {QStringLiteral("my.photo.tiff")}, "my.photo.tiff", "my.photo.1.tiff"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so names made by one case do not count as taken in the next.
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        for (const QString& name : c.existing) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(own.path()).mkdir(name.chopped(1)));
                continue;
            }
            QFile file(own.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file holds its own name, so the check after publishing notices a file that was
            // replaced or swapped with another.
            file.write("existing " + name.toUtf8());
        }
        auto made = FileConversionOutput::create(own.path(), 100);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FileConversionOutput>>(made)) << c.name;
        auto output = std::move(std::get<std::unique_ptr<FileConversionOutput>>(made));
        ASSERT_TRUE(std::holds_alternative<std::monostate>(output->append("new copy")));
        const auto published = output->publish(own.filePath(QString::fromLatin1(c.preferred)));
        ASSERT_TRUE(std::holds_alternative<QString>(published)) << c.name;
        EXPECT_EQ(std::get<QString>(published), own.filePath(QString::fromLatin1(c.expected))) << c.name;
        output.reset();
        for (const QString& name : c.existing) {
            if (name.endsWith(QLatin1Char('/')))
                continue;
            QFile file(own.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "existing " + name.toUtf8()) << c.name;
        }
        QFile copy(own.filePath(QString::fromLatin1(c.expected)));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(copy.readAll(), QByteArray("new copy")) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(copy.fileName()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << c.name;
        // A second link would mean that the published file can still be reached under another
        // name, such as its temporary one.
        EXPECT_EQ(status.st_nlink, 1u) << c.name;
        EXPECT_TRUE(QDir(own.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".pierlane-")).isEmpty())
            << c.name;
    }
}

TEST_F(ConversionFiles, WhenAllTenThousandNamesAreTakenNothingIsPublished)
{
    put(QStringLiteral("full.png"), "taken");
    // Hard links make the names without writing more data: full.png and full.1.png to
    // full.9999.png are 10,000 names for one file. The file system under the temporary folder has
    // to allow that many links to a file.
    for (int n = 1; n <= 9'999; ++n)
        ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("full.png"))).constData(),
                         QFile::encodeName(path(QStringLiteral("full.%1.png").arg(n))).constData()),
                  0);
    auto output = writer(100);
    ASSERT_TRUE(output);
    ASSERT_TRUE(std::holds_alternative<std::monostate>(output->append("new")));
    EXPECT_EQ(errorOf(output->publish(path(QStringLiteral("full.png")))), FileConversionError::saveFailed);
    output.reset();
    // Exactly the names made above: neither a name numbered 10,000 nor a temporary file was added.
    EXPECT_EQ(entries().size(), 10'000);
    EXPECT_EQ(contents(QStringLiteral("full.9999.png")), QByteArray("taken"));
}

TEST_F(ConversionFiles, AGivenUpWriterWritesNothingMoreAndPublishesNothing)
{
    // Declared before the writer, which gets a pointer to it, so it is destroyed after the writer.
    TaskCancellation cancellation;
    auto output = writer(100, &cancellation);
    ASSERT_TRUE(output);
    ASSERT_TRUE(std::holds_alternative<std::monostate>(output->append("first")));
    cancellation.cancel();
    EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(output->append("second")));
    // The five bytes of "first"; the append after the cancellation added nothing.
    EXPECT_EQ(output->count(), 5);
    // Publishing looks at the cancellation as well, so content that was complete before it still
    // gets no name.
    EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(output->publish(path(QStringLiteral("copy.png")))));
    output.reset();
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(ConversionFiles, TheEncoderDeviceWritesThroughTheSameCap)
{
    auto output = writer(8);
    ASSERT_TRUE(output);
    QIODevice* device = output->device();
    ASSERT_TRUE(device->isWritable());
    // An encoder may seek only on a device that is not sequential, and the steps below depend on
    // that.
    EXPECT_FALSE(device->isSequential());
    EXPECT_EQ(device->write("12345"), 5);
    EXPECT_EQ(device->write("678"), 3);
    EXPECT_FALSE(output->exceededLimit());
    // 8 bytes are there and one more would make 9, over the limit of 8. The write returns -1 and
    // the count stays at 8.
    EXPECT_EQ(device->write("9"), -1);
    EXPECT_TRUE(output->exceededLimit());
    EXPECT_EQ(output->count(), 8);
    // Going back to fill in what an encoder left open is no growth.
    ASSERT_TRUE(device->seek(2));
    // Overwrites the third and fourth bytes, so 12345678 becomes 12ab5678. The count follows the
    // size of the file, not the sum of the bytes written, or it would be 10 here.
    EXPECT_EQ(device->write("ab"), 2);
    EXPECT_EQ(output->count(), 8);
    ASSERT_TRUE(device->seek(0));
    EXPECT_EQ(device->read(4), QByteArray("12ab"));
    // Beyond the cap, even where it starts inside the file.
    ASSERT_TRUE(device->seek(7));
    // Two bytes from offset 7 would end at 9. The write is refused whole, so even the byte at
    // offset 7, which lies within the limit, stays 8 in the published content.
    EXPECT_EQ(device->write("xy"), -1);
    // A refused write does not block publishing here, although exceededLimit() was already true,
    // so a caller who cares has to ask for it.
    const auto published = output->publish(path(QStringLiteral("device.bin")));
    ASSERT_TRUE(std::holds_alternative<QString>(published));
    output.reset();
    EXPECT_EQ(contents(QStringLiteral("device.bin")), QByteArray("12ab5678"));
}

TEST_F(ConversionFiles, TheReaderTakesOnlyOneLocalRegularFileWithinTheLimit)
{
    put(QStringLiteral("image.png"), QByteArray(100, 'p'));
    put(QStringLiteral("empty.png"), QByteArray());
    put(QStringLiteral("over.png"), QByteArray(101, 'o'));
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("folder.png")));
    // On Unix QFile::link makes a symbolic link. Its target is valid, so the readFailed expected
    // below comes from the link itself.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("image.png")), path(QStringLiteral("link.png"))));
    // A plain blocking open of this pipe would wait for a writer, so a reader that opened it that
    // way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    struct Case {
        const char* name;
        QUrl url;
        std::optional<FileConversionError> expected;
    };
    const auto local = [this](const char* name) { return QUrl::fromLocalFile(path(QString::fromLatin1(name))); };
    const Case cases[] = {
        {"exactly the limit", local("image.png"), std::nullopt},
        {"one byte over", local("over.png"), FileConversionError::inputLimit},
        {"empty", local("empty.png"), FileConversionError::malformedImage},
        {"folder", local("folder.png"), FileConversionError::localFileRequired},
        {"symbolic link to a valid file", local("link.png"), FileConversionError::readFailed},
        {"named pipe without a writer", local("pipe.png"), FileConversionError::localFileRequired},
        {"missing", local("missing.png"), FileConversionError::readFailed},
        {"not a file URL", QUrl(QStringLiteral("https://example.com/image.png")), FileConversionError::localFileRequired},
    };
    // Counted once before the loop, so a descriptor leaked by any of the cases, refused ones
    // included, shows in the comparison at the end.
    const int before = openDescriptors();
    for (const Case& c : cases) {
        const FileConversionOutcome<QByteArray> read = FileConversionIO::read(c.url, 100);
        // For the accepted case both sides are nullopt, which a cancellation would give too, so
        // the alternative held is checked next.
        EXPECT_EQ(errorOf(read), c.expected) << c.name;
        if (!c.expected) {
            ASSERT_TRUE(std::holds_alternative<QByteArray>(read)) << c.name;
            EXPECT_EQ(std::get<QByteArray>(read), QByteArray(100, 'p')) << c.name;
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ConversionFiles, AGivenUpReadEndsWithTheCancellationAndLeavesNoDescriptorOpen)
{
    // The file is half the size of the 2,000,000-byte limit, so the size cannot be what ends the
    // read.
    put(QStringLiteral("big.bin"), QByteArray(1'000'000, 'b'));
    TaskCancellation cancellation;
    // Cancelled before the read starts, so the outcome does not depend on timing.
    cancellation.cancel();
    const int before = openDescriptors();
    EXPECT_TRUE(std::holds_alternative<FileConversionCancelled>(
        FileConversionIO::read(QUrl::fromLocalFile(path(QStringLiteral("big.bin"))), 2'000'000, &cancellation)));
    EXPECT_EQ(openDescriptors(), before);
}
