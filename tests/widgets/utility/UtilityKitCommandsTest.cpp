// The kit's capture, front-folder, port, brew, ping and QR commands. Every
// program is a small script in the test's own folder, every capture goes to a
// temporary folder, and nothing reaches a real host.
#include "widgets/utility/UtilityKit.h"

#include "platform/memory/MemoryScreenCapture.h"
#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A kit whose every program is a script that fails and that looks for brew
// nowhere, so no test reaches a real system program by accident.
std::unique_ptr<UtilityKit> makeCommandKit(const QString& folder)
{
    auto kit = std::make_unique<UtilityKit>();
    const QString fail = writeFakeProgram(folder, QStringLiteral("fail"), QStringLiteral("exit 1"));
    UtilityPrograms& p = kit->programs;
    for (QString* program : {&p.ping, &p.terminal, &p.brew})
        *program = fail;
    kit->brewLocations.clear();
    kit->urlOpener = [](const QUrl&) { return true; };
    return kit;
}

void putClipboardText(const QString& text, const QString& markerType = {})
{
    auto* data = new QMimeData;
    data->setText(text);
    if (!markerType.isEmpty())
        data->setData(markerType, QByteArrayLiteral("1"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A screen that grabs as one solid picture, or fails.
class SolidScreen : public MemoryScreenCapture {
public:
    explicit SolidScreen(QImage picture) : m_picture(std::move(picture)) {}
    QImage grabScreen(ScreenCaptureError* error) override
    {
        if (m_picture.isNull() && error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        return m_picture;
    }

private:
    QImage m_picture;
};

QImage solidPicture(QColor colour)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

const QByteArray kTcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

QByteArray tcpLine(const char* local, const char* state, const char* inode)
{
    return QByteArray("   0: ") + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000  1000        0 "
        + inode + " 1 0000000000000000 100 0 0 10 0\n";
}

} // namespace

TEST(UtilityKitCommandsTest, pingTakesOnlyAHostOrAddressOfAtMostSeventyNineCharacters)
{
    struct Case {
        QString text;
        std::optional<QString> host;
    };
    const QString seventyNine = QString(QLatin1Char('a')).repeated(40) + QLatin1Char('.') + QString(QLatin1Char('b')).repeated(38);
    const QString eighty = seventyNine + QLatin1Char('b');
    ASSERT_EQ(seventyNine.size(), 79);
    const std::vector<Case> cases = {
        {QStringLiteral("10.0.0.255"), QStringLiteral("10.0.0.255")},
        {QStringLiteral("fe80::1"), QStringLiteral("fe80::1")},
        {QStringLiteral("[2001:db8::1]"), QStringLiteral("2001:db8::1")},
        {QStringLiteral("https://[2001:db8::1]:8080/x"), QStringLiteral("2001:db8::1")},
        {QStringLiteral("m\u00fcnchen.example"), QStringLiteral("xn--mnchen-3ya.example")},
        {QStringLiteral("https://m\u00fcnchen.example/a b"), std::nullopt},
        {QStringLiteral("https://Example.COM/path?q=a b"), std::nullopt},
        {QStringLiteral("https://example.com/path"), QStringLiteral("example.com")},
        {QStringLiteral("\t  example.org  \n"), QStringLiteral("example.org")},
        {seventyNine, seventyNine},
        {eighty, std::nullopt},
        {QStringLiteral("-W 9 example.com"), std::nullopt},
        {QStringLiteral("--help"), std::nullopt},
        {QStringLiteral("-1.2.3.4"), std::nullopt},
        {QStringLiteral("exa mple.com"), std::nullopt},
        {QStringLiteral("example.com\nexample.org"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
        {QStringLiteral("256.1.1.1"), std::nullopt},
        {QStringLiteral("::g"), std::nullopt},
        {QStringLiteral("user@example.com"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UtilityKit::pingHost(c.text), c.host);
    }
}

TEST(UtilityKitCommandsTest, privateOrMissingClipsAreNeverPingedAndNeverShown)
{
    struct Case {
        const char* name;
        QString text;
        QString marker;
    };
    const std::vector<Case> cases = {
        {"concealed", QStringLiteral("secret.example"), QStringLiteral("application/x-kde-passwordManagerHint")},
        {"transient", QStringLiteral("10.1.2.3"), QStringLiteral("org.nspasteboard.TransientType")},
        {"concealed type", QStringLiteral("pass.example"), QStringLiteral("org.nspasteboard.ConcealedType")},
        // Valid as a host name, but a key: never handed to the resolver.
        {"api key", QStringLiteral("sk-proj-abcdefghij0123456789"), QString()},
        {"long token", QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8"), QString()},
        // An empty clip falls back to the host peek, whose first text is no host.
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto kit = makeCommandKit(dir.path());
        const QString runs = dir.filePath(QStringLiteral("runs"));
        kit->programs.ping = writeFakeProgram(dir.path(), QStringLiteral("ping"), QStringLiteral("echo \"$*\" >> '%1'").arg(runs));
        putClipboardText(c.text, c.marker);
        kit->pingClipboardHost();
        EXPECT_EQ(kit->pingStatus(), QStringLiteral("Copy a host"));
        EXPECT_FALSE(kit->commands().isRunning(QStringLiteral("ping")));
        EXPECT_FALSE(kit->commands().isWaiting(QStringLiteral("ping")));
        spinFor(20);
        EXPECT_FALSE(QFileInfo::exists(runs));
        if (!c.text.isEmpty()) {
            EXPECT_FALSE(kit->latestClip().contains(c.text));
        }
    }
}

TEST(UtilityKitCommandsTest, pingOfTheLoopbackAddressRunsWithTheTimeOutFlag)
{
    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    const QString runs = dir.filePath(QStringLiteral("runs"));
    kit->programs.ping = writeFakeProgram(dir.path(), QStringLiteral("ping"),
                                          QStringLiteral("echo \"$*\" >> '%1'\necho 'reply from 127.0.0.1: time<1 ms'").arg(runs));
    putClipboardText(QStringLiteral(" 127.0.0.1 "));
    kit->pingClipboardHost();
    EXPECT_EQ(kit->pingStatus(), QStringLiteral("Pinging\u2026"));
    ASSERT_TRUE(waitUntil([&] { return kit->pingStatus() == QStringLiteral("<1 ms"); }));
    EXPECT_EQ(readText(runs), QStringLiteral("-c 1 -W 2 -- 127.0.0.1\n"));
}

TEST(UtilityKitCommandsTest, listeningPortsAreReadFromTheKernelTables)
{
    const QByteArray tcp = kTcpHeader + tcpLine("0100007F:0BB8", "0A", "1001") // 127.0.0.1:3000, listening
        + tcpLine("00000000:1388", "0A", "1002")                               // *:5000
        + tcpLine("0100007F:0050", "01", "1003")                               // established: skipped
        + tcpLine("0100007F:0BB8", "0A", "1001")                               // the same socket again
        + tcpLine("zz00007F:0BB8", "0A", "1004")                               // malformed address
        + "   9: short line 0A\n";
    const QByteArray tcp6 = kTcpHeader
        + tcpLine("00000000000000000000000001000000:1F90", "0A", "2001") // [::1]:8080
        + tcpLine("00000000000000000000000000000000:1388", "0A", "2002"); // *:5000 again, another owner
    const QHash<QString, QString> owners = {
        {QStringLiteral("1001"), QStringLiteral("node")},
        {QStringLiteral("1002"), QStringLiteral("python3")},
        {QStringLiteral("2001"), QStringLiteral("caddy")},
    };
    EXPECT_EQ(UtilityKit::listeningPortEntries({tcp, tcp6}, owners),
              QStringList({QStringLiteral("node \u00B7 127.0.0.1:3000"), QStringLiteral("python3 \u00B7 *:5000"),
                           QStringLiteral("caddy \u00B7 [::1]:8080"), QStringLiteral("*:5000")}));

    EXPECT_TRUE(UtilityKit::listeningPortEntries({kTcpHeader}, {}).isEmpty());
    EXPECT_TRUE(UtilityKit::listeningPortEntries({QByteArray()}, {}).isEmpty());

    QByteArray many = kTcpHeader;
    for (int port = 1; port <= 10; ++port)
        many += tcpLine(QByteArray("0100007F:" + QByteArray::number(4000 + port, 16).toUpper().rightJustified(4, '0')).constData(),
                        "0A", QByteArray::number(3000 + port).constData());
    const QStringList capped = UtilityKit::listeningPortEntries({many}, {});
    ASSERT_EQ(capped.size(), 8);
    EXPECT_EQ(capped.front(), QStringLiteral("127.0.0.1:4001"));
    EXPECT_EQ(capped.back(), QStringLiteral("127.0.0.1:4008"));
}

TEST(UtilityKitCommandsTest, portsReadingFindsAListenerOfThisProcessAndSaysHowMany)
{
    // A real listener of this process, on the loopback address only.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString command = readText(QStringLiteral("/proc/self/comm")).trimmed();
    const QString ours = command + QStringLiteral(" \u00B7 127.0.0.1:") + QString::number(server.serverPort());
    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    kit->refreshPorts();
    ASSERT_TRUE(waitUntil([&] { return kit->portsStatus() != QStringLiteral("Scan listening ports"); }));
    const QStringList ports = kit->listeningPorts();
    EXPECT_LE(ports.size(), 8);
    if (ports.size() < 8) {
        EXPECT_TRUE(ports.contains(ours)) << ports.join(QLatin1Char('|')).toStdString();
    }
    if (ports.isEmpty()) {
        EXPECT_EQ(kit->portsStatus(), QStringLiteral("No local listeners"));
    } else {
        EXPECT_EQ(kit->portsStatus(), QStringLiteral("%1 listening").arg(ports.size()));
    }

    UtilityKit preview(true);
    const QString before = preview.portsStatus();
    preview.refreshPorts();
    spinFor(50);
    EXPECT_EQ(preview.portsStatus(), before);
}

TEST(UtilityKitCommandsTest, shotNamesCarryTheUtcTimeWithoutColons)
{
    const QDateTime utc(QDate(2026, 12, 15), QTime(5, 57, 46), Qt::UTC);
    EXPECT_EQ(UtilityKit::shotFileName(utc), QStringLiteral("PierLane-2026-12-15T05-57-46Z.png"));
    const QDateTime plusTwo(QDate(2026, 12, 15), QTime(7, 57, 46), Qt::OffsetFromUTC, 7200);
    EXPECT_EQ(UtilityKit::shotFileName(plusTwo), QStringLiteral("PierLane-2026-12-15T05-57-46Z.png"));
}

TEST(UtilityKitCommandsTest, aShotNeverReplacesAFileOfTheSameName)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("PierLane-2026-12-15T05-57-46Z.png");
    const QString first = dir.filePath(name);
    {
        QFile earlier(first);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier shot");
    }
    // A link under the second name must not be followed into its target.
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("PierLane-2026-12-15T05-57-46Z (2).png"))));

    const QImage picture = solidPicture(Qt::red);
    EXPECT_EQ(UtilityKit::writeShot(dir.path(), name, picture), QStringLiteral("PierLane-2026-12-15T05-57-46Z (3).png"));
    EXPECT_EQ(UtilityKit::writeShot(dir.path(), name, picture), QStringLiteral("PierLane-2026-12-15T05-57-46Z (4).png"));
    EXPECT_EQ(fileBytes(first), QByteArray("an earlier shot"));
    EXPECT_EQ(fileBytes(target), QByteArray("keep me"));
    const QImage written(dir.filePath(QStringLiteral("PierLane-2026-12-15T05-57-46Z (3).png")));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), picture.size());
    EXPECT_EQ(written.pixelColor(3, 3), QColor(Qt::red));

    EXPECT_EQ(UtilityKit::writeShot(dir.path(), name, QImage()), std::nullopt);
    EXPECT_EQ(UtilityKit::writeShot(dir.filePath(QStringLiteral("missing")), name, picture), std::nullopt);
    EXPECT_EQ(UtilityKit::writeShot(dir.path(), QStringLiteral("../escape.png"), picture), std::nullopt);
}

TEST(UtilityKitCommandsTest, captureWritesTheScreenToTheShotsFolder)
{
    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    const QString shots = dir.filePath(QStringLiteral("Desktop"));
    ASSERT_TRUE(QDir().mkpath(shots));
    kit->shotsFolderReader = [shots] { return shots; };

    // No screen to grab: the action says so and writes nothing.
    kit->captureScreen();
    EXPECT_EQ(kit->lastShot(), QStringLiteral("Not available on this system"));

    kit->screenCapture = std::make_shared<SolidScreen>(solidPicture(Qt::blue));
    kit->captureScreen();
    EXPECT_EQ(kit->lastShot(), QStringLiteral("Capturing\u2026"));
    ASSERT_TRUE(waitUntil([&] { return kit->lastShot().endsWith(QLatin1String(".png")); }));
    EXPECT_TRUE(kit->lastShot().startsWith(QLatin1String("PierLane-")));
    const QImage written(QDir(shots).filePath(kit->lastShot()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::blue));

    kit->screenCapture = std::make_shared<SolidScreen>(QImage());
    kit->captureScreen();
    ASSERT_TRUE(waitUntil([&] { return kit->lastShot() == QStringLiteral("Capture failed"); }));
    EXPECT_EQ(QDir(shots).entryList(QDir::Files).size(), 1);

    QUrl opened;
    kit->urlOpener = [&opened](const QUrl& url) {
        opened = url;
        return true;
    };
    kit->openShotsFolder();
    EXPECT_EQ(opened, QUrl::fromLocalFile(shots));
    EXPECT_EQ(kit->shotsStatus(), QStringLiteral("Desktop"));
}

TEST(UtilityKitCommandsTest, fileUriOfAnAbsolutePathOnly)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/Users/Shared/My Files/"), QStringLiteral("file:///Users/Shared/My%20Files/")},
        {QStringLiteral("  /tmp/a#b?c\n"), QStringLiteral("file:///tmp/a%23b%3Fc")},
        {QStringLiteral("/tmp/caf\u00e9"), QStringLiteral("file:///tmp/caf%C3%A9")},
        {QStringLiteral("No file manager window"), QStringLiteral("No file manager window")},
        {QStringLiteral("relative/path"), QStringLiteral("No file manager window")},
        {QString(), QStringLiteral("No file manager window")},
    };
    for (const auto& [text, uri] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(UtilityKit::fileURI(text), uri);
    }
}

TEST(UtilityKitCommandsTest, withoutAFrontFolderNothingIsCopiedRevealedOrOpened)
{
    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    const QString started = dir.filePath(QStringLiteral("started"));
    kit->programs.terminal = writeFakeProgram(dir.path(), QStringLiteral("terminal"), QStringLiteral("touch '%1'").arg(started));
    QStringList revealed;
    kit->folderRevealer = [&revealed](const QString& path) { revealed.append(path); };
    kit->frontFolderReader = [] { return QStringLiteral("  \n"); };
    putClipboardText(QStringLiteral("untouched"));

    kit->copyFinderPath();
    EXPECT_EQ(kit->finderPath(), QStringLiteral("No file manager window"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    kit->copyFileURI();
    EXPECT_EQ(kit->fileURIStatus(), QStringLiteral("No file manager window"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    kit->revealFinderFolder();
    EXPECT_EQ(kit->revealStatus(), QStringLiteral("No file manager window"));
    EXPECT_TRUE(revealed.isEmpty());
    kit->openTerminalHere();
    EXPECT_EQ(kit->terminalStatus(), QStringLiteral("No file manager window"));
    spinFor(20);
    EXPECT_FALSE(QFileInfo::exists(started));
}

TEST(UtilityKitCommandsTest, theFrontFolderIsCopiedAsPathAndUriAndRevealed)
{
    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    const QString folder = dir.filePath(QStringLiteral("My Files"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList revealed;
    kit->folderRevealer = [&revealed](const QString& path) { revealed.append(path); };
    kit->frontFolderReader = [folder] { return folder + QLatin1Char('\n'); };

    kit->copyFinderPath();
    EXPECT_EQ(kit->finderPath(), folder);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    kit->copyFileURI();
    const QString uri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(uri.endsWith(QLatin1String("My%20Files")));
    EXPECT_EQ(kit->fileURIStatus(), uri);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), uri);
    kit->revealFinderFolder();
    EXPECT_EQ(revealed, QStringList{folder});
    EXPECT_EQ(kit->revealStatus(), folder);

    kit->frontFolderReader = [] { return QString(); };
    kit->refreshFinderPath();
    ASSERT_TRUE(waitUntil([&] { return kit->finderPath() == QStringLiteral("No file manager window"); }));
}

TEST(UtilityKitCommandsTest, brewCountsOutdatedPackagesWithoutUpdatingOrReporting)
{
    struct Case {
        const char* name;
        QString body;
        QString status;
    };
    const std::vector<Case> cases = {
        {"three outdated", QStringLiteral("printf 'git\\nnode\\n\\nwget\\n'"), QStringLiteral("3 outdated")},
        {"none", QStringLiteral("true"), QStringLiteral("Up to date")},
        {"failing", QStringLiteral("echo oops; exit 2"), QStringLiteral("brew failed")},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto kit = makeCommandKit(dir.path());
        const QString seen = dir.filePath(QStringLiteral("seen"));
        const QString brew = writeFakeProgram(
            dir.path(), QStringLiteral("brew%1").arg(index++),
            QStringLiteral("echo \"$* $HOMEBREW_NO_AUTO_UPDATE $HOMEBREW_NO_ANALYTICS\" > '%1'\n%2").arg(seen, c.body));
        // The first location that holds an executable wins over the others.
        kit->brewLocations = {dir.filePath(QStringLiteral("missing/brew")), brew, kit->programs.brew};
        kit->refreshBrewOutdated();
        EXPECT_EQ(kit->brewStatus(), QStringLiteral("Checking brew\u2026"));
        ASSERT_TRUE(waitUntil([&] { return kit->brewStatus() == c.status; }));
        EXPECT_EQ(readText(seen), QStringLiteral("outdated --quiet 1 1\n"));
    }

    QTemporaryDir dir;
    auto kit = makeCommandKit(dir.path());
    kit->programs.brew.clear();
    kit->brewLocations = {dir.filePath(QStringLiteral("none"))};
    kit->refreshBrewOutdated();
    EXPECT_EQ(kit->brewStatus(), QStringLiteral("brew missing"));

    EXPECT_EQ(UtilityKit::brewOutdatedText({UtilityProcessOutcome::timedOut, 0, {}}), QStringLiteral("brew timed out"));
    EXPECT_EQ(UtilityKit::brewOutdatedText({UtilityProcessOutcome::outputLimit, 0, {}}), QStringLiteral("brew failed"));
}

TEST(UtilityKitCommandsTest, qrOfBlankOrOverlongClipsLeavesTheClipboardAlone)
{
    struct Case {
        const char* name;
        QString text;
        QString status;
    };
    const std::vector<Case> cases = {
        {"blank", QStringLiteral(" \n\t "), QStringLiteral("Clipboard empty")},
        {"too long for any QR code", QString(QLatin1Char('x')).repeated(8000), QStringLiteral("Could not build QR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        putClipboardText(c.text);
        kit.makeQR();
        EXPECT_EQ(kit.qrStatus(), c.status);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
        EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    }
}

TEST(UtilityKitCommandsTest, qrCopiesAnImageInPlaceOfTheText)
{
    UtilityKit kit;
    const QString caption = kit.latestClip();
    putClipboardText(QStringLiteral("  https://example.com/\u00e9t\u00e9  "));
    kit.makeQR();
    EXPECT_EQ(kit.qrStatus(), QStringLiteral("QR copied"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasImage());
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(kit.latestClip(), caption);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_FALSE(image.isNull());
    // Square, whole 8-pixel modules, with a white quiet zone round it.
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % 8, 0);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4 * 8, 4 * 8), QColor(Qt::black)); // the finder pattern's corner

    // A private item's code goes out with its marker.
    putClipboardText(QStringLiteral("hunter2"), QStringLiteral("org.nspasteboard.ConcealedType"));
    kit.makeQR();
    EXPECT_EQ(kit.qrStatus(), QStringLiteral("QR copied"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("org.nspasteboard.ConcealedType")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST(UtilityKitCommandsTest, qrImageReadsBackAsTheSameText)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const std::vector<QString> texts = {
        QStringLiteral("https://example.com/path?q=1"),
        QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln \u2014 \u65e5\u672c"),
        QStringLiteral("line one\nline two"),
    };
    int index = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code%1.png").arg(index++));
        ASSERT_TRUE(UtilityKit::qrImage(text).save(path));
        QProcess reader;
        reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
        ASSERT_TRUE(reader.waitForFinished(20000));
        EXPECT_EQ(reader.exitCode(), 0);
        QByteArray decoded = reader.readAllStandardOutput();
        if (decoded.endsWith('\n') && !text.endsWith(QLatin1Char('\n')))
            decoded.chop(1);
        EXPECT_EQ(QString::fromUtf8(decoded), text);
    }
}

TEST(UtilityKitCommandsTest, secretLookingTextIsRecognised)
{
    struct Case {
        QString text;
        bool secret;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nabc"), true},
        {QStringLiteral("password = hunter2"), true},
        {QStringLiteral("API_KEY: 1234"), true},
        {QStringLiteral("Authorization: Bearer abcdefghijklmnop"), true},
        {QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig"), true},
        {QStringLiteral("sk-proj-abcdefghij0123456789"), true},
        {QStringLiteral("ghp_abcdefghijklmnopqrstuvwxyz012345"), true},
        {QStringLiteral("AKIAABCDEFGHIJKLMNOP"), true},
        {QStringLiteral("xoxb-1234567890-abcdef"), true},
        {QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8"), true},
        {QStringLiteral("example.com"), false},
        {QStringLiteral("https://example.com/path?q=1"), false},
        {QStringLiteral("192.168.1.10"), false},
        {QStringLiteral("d1234abcd.cloudfront.net"), false},
        {QStringLiteral("my password manager is great"), false},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghij"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UtilityKit::looksSecret(c.text), c.secret);
    }
}
