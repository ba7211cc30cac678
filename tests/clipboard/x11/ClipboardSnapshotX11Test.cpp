// The snapshot child for real: the pierlane executable reads a private X
// server's CLIPBOARD, owned by xclip or by a small Qt writer, under the
// history's own runner; its property list is decoded as the history would.

#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerProcess.h"
#include "clipboard/ClipboardTestSupport.h"
#include "clipboard/x11/XclipClipboard.h"
#include "platform/PropertyList.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Helper = ClipboardManagerCaptureHelper;
namespace Policy = ClipboardManagerPasteboardPolicy;

// Puts known content on a private X server's clipboard, has the executable read it as a child
// process, and checks what comes back. The clipboard must have its owner, through own() or
// writerOwns(), before runChild() starts the child. capture() adds the decoding, while the refusal
// tests look at the raw bytes, because a refusal is empty output and not a missing result. The
// child finds its settings in the fixture's temporary home, so setHistoryEnabled() steers it
// through a file. This number is handed to the child and expected back in the snapshot.
constexpr qint64 count = 7;

class ClipboardSnapshotX11 : public ::testing::Test {
protected:
    // The history is switched on for every test, since the child prints nothing while it is off.
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
        setHistoryEnabled(true);
    }

    void TearDown() override
    {
    }

    // Writes the switch under the same config folder that runChild() names in XDG_CONFIG_HOME. It
    // may be called repeatedly: mkpath() accepts an existing folder and the value is overwritten.
    void setHistoryEnabled(bool enabled)
    {
        const QString defaults = home.path() + QStringLiteral("/config/PierLane/defaults.ini");
        QDir().mkpath(home.path() + QStringLiteral("/config/PierLane"));
        QSettings file(defaults, QSettings::IniFormat);
        file.setValue(QStringLiteral("clipboardManager.enabled"), enabled);
        // Another process reads this file, so the value must be on disk before the child starts.
        file.sync();
    }

    // Opening with WriteOnly truncates, so a name used again holds only the new bytes. The file is
    // closed on return, before another process is given the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The test's writer owning the clipboard; `arguments` say what it writes.
    bool writerOwns(const QStringList& arguments, const QString& offered)
    {
        // The writer runs in the process that the clipboard helper provides. QProcess refuses
        // start() while it is running, so the process has to be idle at this point.
        QProcess* writer = &clipboard.owner();
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        writer->setProcessEnvironment(environment);
        writer->setStandardErrorFile(QProcess::nullDevice());
        writer->start(buildPath("pierlane_clipboard_writer"), arguments);
        if (!writer->waitForStarted(10000))
            return false;
        // Waiting also ends when the writer exits, so a failed start does not use up the whole
        // timeout; the line comparison then returns false.
        const bool ready = waitUntil([&] {
            return writer->canReadLine() || writer->state() == QProcess::NotRunning;
        }, 15000) && writer->readLine() == "ready\n";
        // The writer's own word is not enough: the wanted type must also be seen on the clipboard
        // before a test goes on.
        return ready && clipboard.offers(offered);
    }

    // Runs the snapshot child under the history's runner with `arguments`
    // after the program; its raw output, or nothing.
    std::optional<QByteArray> runChild(const QStringList& arguments)
    {
        // The runner is given no environment, so the variables are set in the test process, where
        // the child inherits them. These objects must live until read() has returned.
        ScopedEnvironment display("DISPLAY", server.display().toUtf8());
        ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        ScopedEnvironment homeFolder("HOME", home.path().toUtf8());
        UtilityProcessCancellation token;
        // Generous here: a loaded test machine starts Qt slowly.
        return ClipboardManagerProcess::read(buildPath("pierlane"), arguments, Helper::encodedLimit, 20.0, token);
    }

    // Gives nothing when the runner gives nothing, and otherwise whatever decode() makes of the
    // output. Tests that must tell a refusal from a failed run call runChild() instead.
    std::optional<ClipboardManagerSnapshot> capture()
    {
        const std::optional<QByteArray> output =
            runChild({Helper::snapshotFlag, QString::number(count)});
        if (!output)
            return std::nullopt;
        return Helper::decode(*output, count);
    }

    // The order of these members matters: clipboard is built from server and home, and is
    // destroyed before them.
    XServer server{XServer::WindowManager::none};
    QTemporaryDir home;
    XclipClipboard clipboard{server, home.path()};
};

TEST_F(ClipboardSnapshotX11, CapturesTextCopiedWithXclip)
{
    // Characters outside ASCII and a line break show that the bytes come through unchanged.
    const QByteArray text = "Grüße from xclip\nsecond line";
    ASSERT_TRUE(clipboard.own(text, std::nullopt));
    const std::optional<ClipboardManagerSnapshot> snapshot = capture();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->changeCount, count);
    EXPECT_EQ(snapshot->representations.value(Policy::plainTextType), text);
    // Compares the list with a sorted copy of itself, which checks the order of the types without
    // fixing which ones xclip offers.
    QStringList sorted = snapshot->advertisedTypes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(snapshot->advertisedTypes, sorted);
    const std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(*snapshot);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, ClipboardManagerKind::text);
    EXPECT_EQ(item->originalText, QString::fromUtf8(text));
}

TEST_F(ClipboardSnapshotX11, CapturesAPNGWithItsThumbnail)
{
    const QByteArray png = encodedImage(1200, 300);
    ASSERT_TRUE(clipboard.own(png, Policy::pngType));
    const std::optional<ClipboardManagerSnapshot> snapshot = capture();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->representations.value(Policy::pngType), png);
    const std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(*snapshot);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, ClipboardManagerKind::image);
    ASSERT_TRUE(item->thumbnailPNG.has_value());
    // The thumbnail keeps the 4:1 shape: 1200 is scaled down to 640, and 300 × 640 / 1200 gives
    // 160.
    EXPECT_EQ(QImage::fromData(*item->thumbnailPNG, "png").size(), QSize(640, 160));
}

TEST_F(ClipboardSnapshotX11, CapturesAFileListAsOneItemPerFile)
{
    const QStringList urls{QStringLiteral("file:///srv/shared/report.pdf"),
                           QStringLiteral("file:///srv/shared/Notes%20May.txt")};
    // A URI list ends each line with CRLF, the last one included.
    ASSERT_TRUE(clipboard.own(urls.join(QStringLiteral("\r\n")).toUtf8() + "\r\n", Policy::fileURLType));
    const std::optional<ClipboardManagerSnapshot> snapshot = capture();
    ASSERT_TRUE(snapshot.has_value());
    // The URLs stay percent-encoded, as the %20 in the second one shows.
    EXPECT_EQ(snapshot->originalFileURLs, urls);
    EXPECT_TRUE(snapshot->representations.isEmpty());
    const std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(*snapshot);
    ASSERT_TRUE(item.has_value());
    // The title is the first file's name plus the number of the others, so two files give "+ 1
    // more".
    EXPECT_EQ(item->title(), QStringLiteral("report.pdf + 1 more"));
}

TEST_F(ClipboardSnapshotX11, NamesTheOwnerAndRefusesPasswordManagers)
{
    const QString text = writeFile(QStringLiteral("text"), "from an editor");
    // Both halves of this test offer the same bytes under the same type and differ only in the
    // application name. The first half shows that the text can be captured, so the refusal below
    // comes from the name.
    ASSERT_TRUE(writerOwns({QStringLiteral("--application"), QStringLiteral("gedit"), QStringLiteral("--raw"),
                            Policy::plainTextType, text},
                           Policy::plainTextType));
    const std::optional<ClipboardManagerSnapshot> snapshot = capture();
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(snapshot->sourceBundleIdentifier.has_value());
    EXPECT_EQ(snapshot->sourceBundleIdentifier->toLower(), QStringLiteral("gedit"));

    ASSERT_TRUE(writerOwns({QStringLiteral("--application"), QStringLiteral("keepassxc"), QStringLiteral("--raw"),
                            Policy::plainTextType, text},
                           Policy::plainTextType));
    // A present but empty result is demanded: std::nullopt would not equal QByteArray(), so a run
    // that gave no result cannot pass for a refusal.
    EXPECT_EQ(runChild({Helper::snapshotFlag, QString::number(count)}), QByteArray());
}

TEST_F(ClipboardSnapshotX11, RefusesConcealedCopiesAndOwnCopiesBack)
{
    const QString text = writeFile(QStringLiteral("text"), "hunter2");
    const QString hint = writeFile(QStringLiteral("hint"), "secret");
    // The text is offered beside the hint, so there is something to capture and the hint alone
    // must prevent it. The wait is for the hint's type, as that is what the child has to see.
    ASSERT_TRUE(writerOwns({QStringLiteral("--raw"), Policy::plainTextType, text, QStringLiteral("--raw"),
                            QStringLiteral("x-kde-passwordManagerHint"), hint},
                           QStringLiteral("x-kde-passwordManagerHint")));
    EXPECT_EQ(runChild({Helper::snapshotFlag, QString::number(count)}), QByteArray());
}

TEST_F(ClipboardSnapshotX11, RefusesAnOwnerChangeDuringTheRead)
{
    const QString text = writeFile(QStringLiteral("text"), "soon replaced");
    ASSERT_TRUE(writerOwns({QStringLiteral("--take-over"), QStringLiteral("--raw"), Policy::plainTextType, text},
                           Policy::plainTextType));
    // Nothing at all may come out, not even the text that was offered at first.
    EXPECT_EQ(runChild({Helper::snapshotFlag, QString::number(count)}), QByteArray());
}

TEST_F(ClipboardSnapshotX11, PrintsNothingWhenOffOrAskedWrongly)
{
    // Ordinary text is on the clipboard throughout, so the empty results below come from the
    // arguments or the switch and not from an empty clipboard.
    ASSERT_TRUE(clipboard.own("plain words", std::nullopt));
    EXPECT_EQ(runChild({Helper::snapshotFlag}), QByteArray());
    EXPECT_EQ(runChild({Helper::snapshotFlag, QStringLiteral("7"), QStringLiteral("8")}), QByteArray());
    // The number must be valid as a whole; leading digits are not enough.
    EXPECT_EQ(runChild({Helper::snapshotFlag, QStringLiteral("7a")}), QByteArray());
    setHistoryEnabled(false);
    EXPECT_EQ(runChild({Helper::snapshotFlag, QStringLiteral("7")}), QByteArray());
    setHistoryEnabled(true);
    // The counter-check: with the switch back on, the same clipboard content is captured.
    EXPECT_TRUE(capture().has_value());
}

// Measures the output once with ample room and then uses that size as the limit. The limit is
// inclusive: for N bytes, N - 1 gives no result and N gives all of them.
TEST_F(ClipboardSnapshotX11, TheRunnerRefusesAChildOverItsOutputLimit)
{
    const QByteArray png = encodedImage(1200, 300);
    ASSERT_TRUE(clipboard.own(png, Policy::pngType));
    ScopedEnvironment display("DISPLAY", server.display().toUtf8());
    ScopedEnvironment config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    UtilityProcessCancellation token;
    const QStringList arguments{Helper::snapshotFlag, QString::number(count)};
    const std::optional<QByteArray> whole =
        ClipboardManagerProcess::read(buildPath("pierlane"), arguments, Helper::encodedLimit, 20.0, token);
    ASSERT_TRUE(whole.has_value());
    // Makes sure that the measured output carries the image; an empty refusal would make the
    // limits below meaningless.
    ASSERT_GT(whole->size(), png.size());
    EXPECT_FALSE(ClipboardManagerProcess::read(buildPath("pierlane"), arguments, int(whole->size()) - 1, 20.0, token)
                     .has_value());
    EXPECT_EQ(ClipboardManagerProcess::read(buildPath("pierlane"), arguments, int(whole->size()), 20.0, token), whole);
}

// One clip to copy back, the type under which it is then read, and the exact bytes expected there.
struct CopyBackCase {
    const char* name;
    ClipboardManagerSnapshot snapshot;
    QString type;
    QByteArray expected;
};

// Takes each clip along the whole way back: prepared as an item, stored as a binary property list,
// loaded by the writer from a file, and read from the clipboard by type.
TEST_F(ClipboardSnapshotX11, ACopiedBackClipGivesTheSameBytes)
{
    const QByteArray png = encodedImage(50, 40);
    const std::vector<CopyBackCase> cases{
        {"text", textSnapshot(QStringLiteral("Zoë's list:\n- milk\n")), Policy::plainTextType,
         QByteArray("Zo\xc3\xab's list:\n- milk\n")},
        {"image", clipSnapshot({{Policy::pngType, png}}), Policy::pngType, png},
        {"files", fileSnapshot({QStringLiteral("file:///srv/a.txt"), QStringLiteral("file:///srv/b%20c.txt")}),
         Policy::fileURLType, QByteArray("file:///srv/a.txt\r\nfile:///srv/b%20c.txt\r\n")},
    };
    for (const CopyBackCase& c : cases) {
        const std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(c.snapshot);
        ASSERT_TRUE(item.has_value()) << c.name;
        const std::optional<QByteArray> record = PropertyList::toBinary(item->toPropertyList());
        ASSERT_TRUE(record.has_value()) << c.name;
        const QString path = writeFile(QStringLiteral("item"), *record);
        // Waits for the marker type, which the checks below need for every kind of clip.
        ASSERT_TRUE(writerOwns({QStringLiteral("--item"), path}, Policy::markerType)) << c.name;
        EXPECT_EQ(clipboard.read(c.type), c.expected) << c.name;
        // The marker is a single byte of value 1, offered next to the content.
        EXPECT_EQ(clipboard.read(Policy::markerType), QByteArray(1, '\x01')) << c.name;
        // The history's own write is never captured again.
        EXPECT_EQ(runChild({Helper::snapshotFlag, QString::number(count)}), QByteArray()) << c.name;
    }
}

} // namespace
