/*
 * Checks that two size-limited readers return the bytes of regular files and refuse links,
 * folders, FIFOs and devices without hanging on them. Two table tests build one path per case in a
 * fresh temporary folder, through a function held in the table, and compare the answers.
 * readRegularFile() gives an optional and an error text, while readBounded() gives a reason and
 * fills the caller's byte array. The last test hands readBounded() a token cancelled beforehand.
 */
#include "foundation/SafeFileRead.h"
#include "foundation/TaskCancellation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

struct ReadCase {
    const char* name;
    // Called with a folder that lives for one case, so file names need to differ only within a
    // case.
    std::function<QString(const QString& folder)> make; // returns the path to read
    qint64 limit;
    std::optional<QByteArray> expected;
};

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

TEST(SafeFileRead, ReadsOnlySmallRegularFiles)
{
    constexpr qint64 limit = SafeFileRead::oneMebibyte;
    const QByteArray small = "tilesize=48\n";
    // The limit is inclusive: this many bytes are read, and one more gives nullopt.
    const QByteArray exact(limit, 'x');

    const std::vector<ReadCase> cases = {
        {"regular file", [&](const QString& f) { return writeFile(f, QStringLiteral("a.ini"), small); }, limit, small},
        {"empty file", [&](const QString& f) { return writeFile(f, QStringLiteral("e.ini"), {}); }, limit, QByteArray()},
        {"exactly the limit", [&](const QString& f) { return writeFile(f, QStringLiteral("x.ini"), exact); }, limit, exact},
        {"one byte over the limit",
         [&](const QString& f) { return writeFile(f, QStringLiteral("o.ini"), exact + 'y'); }, limit, std::nullopt},
        {"two mebibytes",
         [&](const QString& f) { return writeFile(f, QStringLiteral("big.ini"), QByteArray(2 * limit, 'z')); }, limit,
         std::nullopt},
        {"missing", [](const QString& f) { return f + QStringLiteral("/absent.ini"); }, limit, std::nullopt},
        {"directory",
         [](const QString& f) {
             QDir(f).mkpath(QStringLiteral("folder.ini"));
             return f + QStringLiteral("/folder.ini");
         },
         limit, std::nullopt},
        {"symbolic link to a regular file",
         [&](const QString& f) {
             // The target would be read under its own name, so the refusal can come only from the
             // link.
             const QString target = writeFile(f, QStringLiteral("target.ini"), small);
             QFile::link(target, f + QStringLiteral("/link.ini"));
             return f + QStringLiteral("/link.ini");
         },
         limit, std::nullopt},
        // A FIFO without a writer would block a plain open() forever.
        {"fifo",
         [](const QString& f) {
             const QString path = f + QStringLiteral("/fifo.ini");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return path;
         },
         limit, std::nullopt},
        {"character device", [](const QString&) { return QStringLiteral("/dev/null"); }, limit, std::nullopt},
    };

    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = c.make(dir.path());
        QString error;
        const std::optional<QByteArray> result = SafeFileRead::readRegularFile(path, c.limit, &error);
        // An empty file has a value, an empty array. Only a refusal gives nullopt, so a caller can
        // tell the two apart.
        EXPECT_EQ(result.has_value(), c.expected.has_value());
        if (result && c.expected) {
            EXPECT_EQ(*result, *c.expected);
        }
        // The error text is filled exactly when the read is refused; reading an empty file leaves
        // it empty.
        EXPECT_EQ(error.isEmpty(), c.expected.has_value()) << error.toStdString();
    }
}

TEST(SafeFileRead, ABoundedReadTellsWhyItRefused)
{
    using R = SafeFileRead::BoundedRead;
    // As long as the limit passed to readBounded() below: these 100,000 bytes fit, and exact + 'x'
    // with 100,001 is too large.
    const QByteArray exact(100'000, 'b');
    struct Case {
        const char* name;
        std::function<QString(const QString& folder)> make;
        R expected;
    };
    // A link counts as unopenable, like a missing file, whereas a folder, a FIFO and a device are
    // told apart as notRegular. An empty file has an answer of its own here, though
    // readRegularFile() accepts one.
    const Case cases[] = {
        {"exactly the limit, over two chunks",
         [&](const QString& f) { return writeFile(f, QStringLiteral("exact"), exact); }, R::read},
        {"one byte over", [&](const QString& f) { return writeFile(f, QStringLiteral("over"), exact + 'x'); },
         R::tooLarge},
        {"empty", [](const QString& f) { return writeFile(f, QStringLiteral("empty"), {}); }, R::empty},
        {"missing", [](const QString& f) { return f + QStringLiteral("/absent"); }, R::unopenable},
        {"no name", [](const QString&) { return QString(); }, R::unopenable},
        {"symbolic link",
         [&](const QString& f) {
             QFile::link(writeFile(f, QStringLiteral("target"), exact), f + QStringLiteral("/link"));
             return f + QStringLiteral("/link");
         },
         R::unopenable},
        {"folder",
         [](const QString& f) {
             QDir(f).mkpath(QStringLiteral("folder"));
             return f + QStringLiteral("/folder");
         },
         R::notRegular},
        {"fifo without a writer",
         [](const QString& f) {
             const QString path = f + QStringLiteral("/fifo");
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
             return path;
         },
         R::notRegular},
        {"character device", [](const QString&) { return QStringLiteral("/dev/null"); }, R::notRegular},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Filled beforehand to show that a refusal clears the caller's bytes and a read replaces
        // them. With an empty array, a refusal that left it untouched would pass as well.
        QByteArray bytes("left over");
        EXPECT_EQ(SafeFileRead::readBounded(c.make(dir.path()), 100'000, bytes), c.expected) << c.name;
        EXPECT_EQ(bytes, c.expected == R::read ? exact : QByteArray()) << c.name;
    }
}

TEST(SafeFileRead, AGivenUpBoundedReadStopsBeforeItsFirstChunk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir.path(), QStringLiteral("file"), QByteArray(10, 'a'));
    TaskCancellation cancellation;
    // Cancelled before the read starts. The file's ten bytes are well under the limit of 100, so
    // without the token they would be read.
    cancellation.cancel();
    QByteArray bytes;
    EXPECT_EQ(SafeFileRead::readBounded(path, 100, bytes, &cancellation), SafeFileRead::BoundedRead::cancelled);
    EXPECT_TRUE(bytes.isEmpty());
}
