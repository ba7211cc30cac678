// Artwork addresses are outside input: which are read, the byte cap, the
// dimension check before decoding, the scaled thumbnail, and the network
// rules (time-out, no redirection, no cookies), against files in a private
// temporary folder and a loopback server.
#include "music/ArtworkLoader.h"
#include "platform/linux/QtHttpTransport.h"

#include "support/TestEnvironment.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::LoopbackHttpServer;

namespace {
// The real network, for the loopback servers.
QtHttpTransport artworkNetwork;
} // namespace

namespace {

// Encodes the picture in memory: the buffer writes straight into the byte array, so the tests can
// serve, cut short or patch a real PNG without touching a file.
QByteArray artworkPngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paints the rows above height / 2 red and the rest grey, so the palette test knows which colours
// to expect. The division rounds down: 300 rows give 150 of each, while a picture one row high has
// no red row and comes out all grey.
QImage artworkRedOverGrey(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, y < height / 2 ? QColor(Qt::red) : QColor(128, 128, 128));
    return image;
}

// The CRC-32 that PNG puts after each chunk, worked out bit by bit. Subtracting the low bit from
// zero gives a mask of all ones or all zeros, so the polynomial is mixed in only when the bit
// shifted out was set.
quint32 artworkCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits of the checksum as well.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims `width` x `height` (with a correct
// checksum), though its pixel data is that of a 1 x 1 picture: only a reader
// that trusts the header before decoding sees the claimed size.
QByteArray artworkPngClaiming(quint32 width, quint32 height)
{
    // Starting from a valid file leaves the header as the only part that lies; every other chunk
    // stays as the encoder wrote it.
    QByteArray png = artworkPngBytes(artworkRedOverGrey(1, 1));
    // Signature (8), length (4), "IHDR" (4), width (4), height (4), ...
    const auto put32 = [&png](int at, quint32 value) {
        // PNG numbers are big-endian, highest byte first: 100000 is 0x000186A0 and is stored as 00
        // 01 86 A0.
        png[at] = char(value >> 24);
        png[at + 1] = char(value >> 16);
        png[at + 2] = char(value >> 8);
        png[at + 3] = char(value);
    };
    put32(16, width);
    put32(20, height);
    // The checksum goes in last because it covers the two sizes just written. It runs over the
    // chunk type and the 13 header bytes, 17 bytes from offset 12 to 28, and is stored right
    // behind them at 29. With a stale checksum a reader could refuse the file as damaged and never
    // get to the size check.
    put32(29, artworkCrc32(png.mid(12, 17)));
    return png;
}

// Turns a local path into a file address. The loader refuses a bare path as an unsupported
// address, so a test that wants a file read has to go through here.
QString artworkFileAddress(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Gives each test its own temporary folder, which is removed with everything in it when the
// fixture is destroyed. Names therefore need to be unique only within one test.
class ArtworkLoaderFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was never created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Creates a new file and returns its full path. NewOnly makes the open fail if the name is
    // taken, so a test can't overwrite its own earlier file unnoticed. The file object closes on
    // return, which flushes the bytes before the caller hands the path to the loader.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write(bytes);
        return path;
    }
    // Only builds the path and creates nothing, which is why it also serves for the missing file
    // and for the names of pipes and links.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ArtworkLoaderFiles, ReadsOnlyRegularFilesAndWebAddresses)
{
    const QString cover = write(QStringLiteral("cover.png"), artworkPngBytes(artworkRedOverGrey(64, 64)));
    // 5000 bytes, above the cap of 4000 set further down, and not a picture either: the expected
    // tooManyBytes shows that the cap is applied before the content is judged.
    write(QStringLiteral("big.bin"), QByteArray(5000, 'x'));
    write(QStringLiteral("words.txt"), QByteArray("not a picture"));
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    // Nobody ever writes to this pipe. A plain blocking open for reading would wait for a writer
    // and hang the test, so the loader has to find out the file type without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    // Reading this device never reaches an end. The expected answer is notRegularFile and not
    // tooManyBytes, so the refusal has to come from the type of the link's target and not from the
    // byte cap.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero-link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe")), path(QStringLiteral("pipe-link"))));
    // The counterpart to the two links above: a link as such is no reason to refuse, only what it
    // leads to counts.
    ASSERT_TRUE(QFile::link(cover, path(QStringLiteral("cover-link.png"))));

    struct AddressCase {
        std::string name;
        QString address;
        ArtworkFailure expected;
    };
    // A file address may leave the host empty or name localhost; with another host it is refused
    // even though its path exists here. Addresses of an unsupported form end in
    // unsupportedAddress, while a supported address that leads to something unusable gets a more
    // exact reason.
    const std::vector<AddressCase> cases = {
        {"regular file", artworkFileAddress(cover), ArtworkFailure::none},
        {"link to a regular file", artworkFileAddress(path(QStringLiteral("cover-link.png"))), ArtworkFailure::none},
        {"localhost file", QStringLiteral("file://localhost") + cover, ArtworkFailure::none},
        {"directory", artworkFileAddress(path(QStringLiteral("folder"))), ArtworkFailure::notRegularFile},
        {"missing file", artworkFileAddress(path(QStringLiteral("missing.png"))), ArtworkFailure::notRegularFile},
        {"FIFO", artworkFileAddress(path(QStringLiteral("pipe"))), ArtworkFailure::notRegularFile},
        {"link to a FIFO", artworkFileAddress(path(QStringLiteral("pipe-link"))), ArtworkFailure::notRegularFile},
        {"link to /dev/zero", artworkFileAddress(path(QStringLiteral("zero-link"))), ArtworkFailure::notRegularFile},
        {"device", QStringLiteral("file:///dev/zero"), ArtworkFailure::notRegularFile},
        {"over the byte cap", artworkFileAddress(path(QStringLiteral("big.bin"))), ArtworkFailure::tooManyBytes},
        {"not a picture", artworkFileAddress(path(QStringLiteral("words.txt"))), ArtworkFailure::notAnImage},
        {"file on another host", QStringLiteral("file://example.org") + cover, ArtworkFailure::unsupportedAddress},
        {"plain http", QStringLiteral("http://example.org/cover.png"), ArtworkFailure::unsupportedAddress},
        {"data address", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(artworkPngBytes(artworkRedOverGrey(2, 2)).toBase64()),
         ArtworkFailure::unsupportedAddress},
        {"ftp", QStringLiteral("ftp://example.org/cover.png"), ArtworkFailure::unsupportedAddress},
        {"bare path", cover, ArtworkFailure::unsupportedAddress},
        {"relative", QStringLiteral("cover.png"), ArtworkFailure::unsupportedAddress},
        {"empty", QString(), ArtworkFailure::unsupportedAddress},
        {"https without a host", QStringLiteral("https:///cover.png"), ArtworkFailure::unsupportedAddress},
    };
    // Only the byte cap is lowered; the other limits keep their defaults, so a case can't fail
    // here because of a changed size or time limit.
    ArtworkLimits limits;
    limits.maxBytes = 4000;
    const QUuid generation = QUuid::createUuid();
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ArtworkResult result = ArtworkLoader::loadNow(&artworkNetwork, c.address, generation, limits, ArtworkSchemePolicy{});
        EXPECT_EQ(result.failure, c.expected);
        // The generation and the address come back unchanged on failures too, so a caller can tell
        // which request a refusal belongs to.
        EXPECT_EQ(result.generation, generation);
        EXPECT_EQ(result.address, c.address);
        // Thumbnail and palette are present together on success and both absent on failure; no
        // case leaves a half-filled result.
        EXPECT_EQ(result.thumbnail.isNull(), c.expected != ArtworkFailure::none);
        EXPECT_EQ(result.palette.has_value(), c.expected == ArtworkFailure::none);
    }
}

TEST_F(ArtworkLoaderFiles, SchemesTurnedOffAreRefused)
{
    const QString cover = write(QStringLiteral("cover.png"), artworkPngBytes(artworkRedOverGrey(8, 8)));
    // The default policy reads files, as the test above shows with the same kind of address, so
    // this one flag is what turns the answer into a refusal.
    ArtworkSchemePolicy noFiles;
    noFiles.allowFile = false;
    EXPECT_EQ(ArtworkLoader::loadNow(&artworkNetwork, artworkFileAddress(cover), {}, ArtworkLimits{}, noFiles).failure,
              ArtworkFailure::unsupportedAddress);
    // Plain http is taken only from a loopback host, even when turned on.
    ArtworkSchemePolicy loopback;
    loopback.allowLoopbackHttp = true;
    // The first host is a numeric address from a block reserved for documentation, the second a
    // name. Neither is loopback, so both are refused although the flag is on.
    EXPECT_EQ(ArtworkLoader::loadNow(&artworkNetwork, QStringLiteral("http://192.0.2.1/cover.png"), {}, ArtworkLimits{}, loopback).failure,
              ArtworkFailure::unsupportedAddress);
    EXPECT_EQ(ArtworkLoader::loadNow(&artworkNetwork, QStringLiteral("http://example.org/cover.png"), {}, ArtworkLimits{}, loopback).failure,
              ArtworkFailure::unsupportedAddress);
}

// A picture is shrunk until it fits a square of 192 and is never enlarged. The second half of the
// test checks the colours taken from the result.
TEST(ArtworkLoaderDecode, ThumbnailIsScaledToFitAndKeepsItsShape)
{
    struct SizeCase {
        QSize source;
        QSize thumbnail;
    };
    // Worked sizes: 400 x 300 shrinks by 192 / 400 = 0.48, which gives 192 x 144. 1000 x 10
    // shrinks by 0.192, and the height of 1.92 rounds to 2. 50 x 600 shrinks by 0.32 to 16 x 192.
    // 100 x 50 already fits and keeps its size.
    const std::vector<SizeCase> cases = {
        {{400, 300}, {192, 144}}, {{192, 192}, {192, 192}}, {{100, 50}, {100, 50}},
        {{1000, 10}, {192, 2}},   {{50, 600}, {16, 192}},   {{1, 1}, {1, 1}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height()).toStdString());
        // decode fills in a result owned by the caller, so each case gets a fresh one and nothing
        // from the case before can make it pass.
        ArtworkResult result;
        ArtworkLoader::decode(artworkPngBytes(artworkRedOverGrey(c.source.width(), c.source.height())), ArtworkLimits{},
                              result);
        ASSERT_EQ(result.failure, ArtworkFailure::none);
        EXPECT_EQ(result.thumbnail.size(), c.thumbnail);
        // Even the single pixel of the 1 x 1 picture, which is all grey, has to yield a palette.
        ASSERT_TRUE(result.palette.has_value());
    }
    // The palette comes from the thumbnail: red leads, grey is second.
    ArtworkResult result;
    ArtworkLoader::decode(artworkPngBytes(artworkRedOverGrey(400, 300)), ArtworkLimits{}, result);
    ASSERT_TRUE(result.palette.has_value());
    // Colour parts run from 0 to 1, so the grey of 128 is expected near 0.502. The tolerance of
    // 0.02, about 5 steps of 255, leaves room for small shifts from scaling and from grouping the
    // colours.
    EXPECT_NEAR(result.palette->primary.red, 1.0, 0.02);
    EXPECT_NEAR(result.palette->primary.green, 0.0, 0.02);
    EXPECT_NEAR(result.palette->secondary.red, 128 / 255.0, 0.02);
}

// The claimed sizes have almost no pixel data behind them, so a reader that decoded first would
// meet broken data. The answer tooLarge instead of notAnImage shows that the size was judged from
// the header alone.
TEST(ArtworkLoaderDecode, OversizedDimensionsAreRefusedFromTheHeader)
{
    struct DimensionCase {
        std::string name;
        QByteArray data;
        ArtworkFailure expected;
    };
    // 9000 x 9000 makes 81 million pixels. The truncated case keeps 30 bytes: the signature, the
    // header chunk up to its sizes and settings, which end at byte 28, and a single byte of the
    // checksum. The SVG is well-formed, yet it counts as no image, so the loader takes fewer
    // formats than a general image reader might.
    const std::vector<DimensionCase> cases = {
        {"claims 100000 wide", artworkPngClaiming(100000, 1), ArtworkFailure::tooLarge},
        {"claims 1 x 100000", artworkPngClaiming(1, 100000), ArtworkFailure::tooLarge},
        // Each side under the limit, the area over it.
        {"claims 9000 x 9000", artworkPngClaiming(9000, 9000), ArtworkFailure::tooLarge},
        {"a real 20 x 20", artworkPngBytes(artworkRedOverGrey(20, 20)), ArtworkFailure::none},
        {"truncated", artworkPngBytes(artworkRedOverGrey(20, 20)).left(30), ArtworkFailure::notAnImage},
        {"empty", QByteArray(), ArtworkFailure::notAnImage},
        {"an SVG", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"),
         ArtworkFailure::notAnImage},
    };
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArtworkResult result;
        ArtworkLoader::decode(c.data, ArtworkLimits{}, result);
        EXPECT_EQ(result.failure, c.expected);
        EXPECT_EQ(result.thumbnail.isNull(), c.expected != ArtworkFailure::none);
    }
    // A limit set lower refuses a real picture above it.
    ArtworkLimits small;
    // The width of 101 is one above this limit while the height of 20 is far below it, so a single
    // side over the limit is enough for a refusal.
    small.maxSide = 100;
    ArtworkResult result;
    ArtworkLoader::decode(artworkPngBytes(artworkRedOverGrey(101, 20)), small, result);
    EXPECT_EQ(result.failure, ArtworkFailure::tooLarge);
}

namespace {

// The test server speaks plain http, which the default policy refuses, so each loopback test needs
// this. Only one flag is changed: file addresses stay allowed, and the asynchronous test relies on
// that when it loads a file under the same policy.
ArtworkSchemePolicy artworkLoopbackPolicy()
{
    ArtworkSchemePolicy policy;
    policy.allowLoopbackHttp = true;
    return policy;
}

// Builds an answer by hand without a Content-Length. The end of the body is then marked only by
// the closing connection, so the loader can't know the size beforehand. The head holds the status
// code and its phrase, such as "200 OK".
QByteArray artworkRawAnswer(const QByteArray& head, const QByteArray& body)
{
    return "HTTP/1.1 " + head + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(ArtworkLoaderNetwork, LoopbackAnswersFollowTheRules)
{
    const QByteArray cover = artworkPngBytes(artworkRedOverGrey(300, 300));
    const QByteArray bigBody(6000, 'x');
    struct NetworkCase {
        std::string name;
        QByteArray answer;
        ArtworkFailure expected;
    };
    // The 6000 bytes exceed the cap of 5000 both with and without a declared length. Both
    // redirections must be reported as redirected, whether the target is relative or absolute, and
    // a 404 is unreadable, so its body is not judged as a picture.
    const std::vector<NetworkCase> cases = {
        {"picture", LoopbackHttpServer::answer(200, cover), ArtworkFailure::none},
        {"declared over the cap", LoopbackHttpServer::answer(200, bigBody), ArtworkFailure::tooManyBytes},
        // No length declared: the cap holds while the body streams in.
        {"streamed over the cap", artworkRawAnswer("200 OK", bigBody), ArtworkFailure::tooManyBytes},
        {"streamed picture", artworkRawAnswer("200 OK", cover), ArtworkFailure::none},
        {"redirection", LoopbackHttpServer::answer(302, {}, "Location: /elsewhere.png\r\n"), ArtworkFailure::redirected},
        {"permanent redirection", LoopbackHttpServer::answer(301, {}, "Location: http://127.0.0.1:1/x.png\r\n"),
         ArtworkFailure::redirected},
        {"not found", LoopbackHttpServer::answer(404, "missing"), ArtworkFailure::unreadable},
        {"not a picture", LoopbackHttpServer::answer(200, "{\"cover\": null}"), ArtworkFailure::notAnImage},
    };
    ArtworkLimits limits;
    limits.maxBytes = 5000;
    // Guards the set-up: if the encoder ever made the cover larger than the cap, the two picture
    // cases would fail with tooManyBytes and point at the loader instead of the test data.
    ASSERT_LT(cover.size(), limits.maxBytes);
    for (const NetworkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps its list of requests limited to that case, which the
        // count below depends on.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.listening());
        server.setAnswer(c.answer);
        const QUuid generation = QUuid::createUuid();
        const ArtworkResult result = ArtworkLoader::loadNow(&artworkNetwork, server.url(QStringLiteral("/cover.png")).toString(),
                                                            generation, limits, artworkLoopbackPolicy());
        EXPECT_EQ(result.failure, c.expected);
        EXPECT_EQ(result.generation, generation);
        EXPECT_EQ(result.thumbnail.isNull(), c.expected != ArtworkFailure::none);
        // Exactly one request: a redirection is never followed.
        ASSERT_EQ(server.requests().size(), 1);
        // The fatal check above has to come first, because first() must not be called on an empty
        // list.
        EXPECT_EQ(server.requests().first().path, QByteArray("/cover.png"));
    }
}

// Both loads use the same transport object and the same address, and the cookie's path covers the
// whole host. If the first answer's cookie were stored anywhere along the way, the second request
// would carry it.
TEST(ArtworkLoaderNetwork, CookiesAreNeitherKeptNorSent)
{
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, artworkPngBytes(artworkRedOverGrey(4, 4)),
                                                "Set-Cookie: session=abc; Path=/\r\n"));
    const QString address = server.url(QStringLiteral("/a.png")).toString();
    EXPECT_EQ(ArtworkLoader::loadNow(&artworkNetwork, address, {}, ArtworkLimits{}, artworkLoopbackPolicy()).failure,
              ArtworkFailure::none);
    EXPECT_EQ(ArtworkLoader::loadNow(&artworkNetwork, address, {}, ArtworkLimits{}, artworkLoopbackPolicy()).failure,
              ArtworkFailure::none);
    // Two requests also mean that the second load went to the server and was not answered from a
    // cache; otherwise there would be no second set of headers to look at.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests().at(1).headers.contains("cookie"));
}

TEST(ArtworkLoaderNetwork, SilentServerTimesOut)
{
    LoopbackHttpServer server; // no answer: holds the connection
    ArtworkLimits limits;
    // Short, so that the test waits a fifth of a second at most for the loader to give up. The
    // result has to say timedOut, which sets a silent server apart from one that answers with an
    // error.
    limits.timeoutMs = 200;
    const ArtworkResult result = ArtworkLoader::loadNow(&artworkNetwork, server.url(QStringLiteral("/slow.png")).toString(), {}, limits,
                                                        artworkLoopbackPolicy());
    EXPECT_EQ(result.failure, ArtworkFailure::timedOut);
    EXPECT_TRUE(result.thumbnail.isNull());
}

TEST(ArtworkLoaderAsync, ResultsComeBackWithTheirGeneration)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    {
        // The inner block closes the file, and so flushes it, before the loader opens the same
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write(artworkPngBytes(artworkRedOverGrey(400, 400)));
    }
    LoopbackHttpServer silent;
    ArtworkLoader loader(std::make_shared<QtHttpTransport>());
    ArtworkLimits limits;
    // This is also the head start the file has: it must be read, decoded and reported within 300
    // ms to come in ahead of the time-out, and the order checked below depends on it.
    limits.timeoutMs = 300;
    loader.setLimits(limits);
    loader.setSchemePolicy(artworkLoopbackPolicy());
    // Connected before the first load, so no result can be signalled without being recorded.
    QSignalSpy spy(&loader, &ArtworkLoader::loaded);

    // The slow request does not hold up the caller: load returns at once and
    // the file's result arrives while the server still keeps silent.
    const QUuid slow = QUuid::createUuid();
    const QUuid fast = QUuid::createUuid();
    loader.load(silent.url(QStringLiteral("/slow.png")).toString(), slow);
    loader.load(artworkFileAddress(path), fast);
    // Nothing has been signalled yet, not even for the local file: results arrive after load has
    // returned, so a caller can finish its own bookkeeping first.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return spy.count() == 2; }));

    // The first index picks the emission, the second its argument; the signal carries the whole
    // result as its first argument.
    const ArtworkResult first = spy.at(0).at(0).value<ArtworkResult>();
    const ArtworkResult second = spy.at(1).at(0).value<ArtworkResult>();
    // The file was asked for second but arrives first. Results come in the order they finish, not
    // the order of the calls, so a caller has to match them by generation.
    EXPECT_EQ(first.generation, fast);
    EXPECT_EQ(first.failure, ArtworkFailure::none);
    EXPECT_EQ(first.thumbnail.size(), QSize(192, 192));
    ASSERT_TRUE(first.palette.has_value());
    EXPECT_EQ(second.generation, slow);
    EXPECT_EQ(second.failure, ArtworkFailure::timedOut);
}
