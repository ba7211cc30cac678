// Clips dragged out of the clipboard history window, as a user would do it:
// the clip's card is pressed and the pointer moves in steps onto another
// program's window and is released there.
// - A file clip (xclip copies a file of a scratch folder as a text/uri-list)
//   dropped on a pcmanfm window showing a second scratch folder: the file is
//   copied into that folder, the original stays where it was (the drag
//   offers copying only, so the file manager cannot move it), and the drag
//   puts nothing on the clipboard. pcmanfm runs with a home, XDG folders and
//   a session bus of its own under the test's folder.
// - A text clip dropped on a window that, like most programs, asks for the
//   data only once the drop has come: it receives the clip's bytes.

#include "app/dbus/PrivateSessionBus.h"
#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/x11/ProbeDriver.h"
#include "clipboard/x11/XclipClipboard.h"
#include "clipboard/x11/XdndDropTarget.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// Wide enough for the history window and the file manager side by side.
const QString screen = QStringLiteral("1600x900x24");
const QString dropFolderName = QStringLiteral("drop-here");

class ClipboardDragOutX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "the session bus did not start";
        ASSERT_TRUE(home.isValid());
        for (const QString& folder : {sourceFolder(), dropFolder(), fileManagerHome() + QStringLiteral("/runtime")})
            ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(fileManagerHome() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(home.path() + QStringLiteral("/config/PierLane"));
        QSettings defaults(home.path() + QStringLiteral("/config/PierLane/defaults.ini"), QSettings::IniFormat);
        defaults.setValue(QStringLiteral("clipboardManager.enabled"), true);
        defaults.sync();
    }

    void TearDown() override { stopGently(fileManager); }

    QString sourceFolder() const { return home.path() + QStringLiteral("/files"); }
    QString dropFolder() const { return home.path() + QLatin1Char('/') + dropFolderName; }
    QString fileManagerHome() const { return home.path() + QStringLiteral("/file-manager"); }

    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(program, arguments);
        const bool ok = process.waitForFinished(20000) && process.exitCode() == 0;
        if (output)
            *output = process.readAllStandardOutput();
        return ok;
    }

    // The frame of the top-level window whose title is `title`, as wmctrl
    // lists it: identifier, desktop, x, y, width, height, host, title.
    std::optional<QRect> windowFrame(const QString& title)
    {
        QByteArray listing;
        if (!run(QStringLiteral("wmctrl"), {QStringLiteral("-lG")}, &listing))
            return std::nullopt;
        for (const QByteArray& line : listing.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 8 && QString::fromUtf8(fields.mid(7).join(' ')) == title)
                return QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt());
        }
        return std::nullopt;
    }

    // pcmanfm on the drop folder, with everything it keeps under the test's folder.
    bool startFileManager()
    {
        QProcessEnvironment environment = server.environment();
        const QString own = fileManagerHome();
        environment.insert(QStringLiteral("HOME"), own);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), own + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), own + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), own + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), own + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        fileManager.setProcessEnvironment(environment);
        fileManager.setWorkingDirectory(own);
        fileManager.setStandardOutputFile(own + QStringLiteral("/output.txt"));
        fileManager.setStandardErrorFile(own + QStringLiteral("/output.txt"));
        fileManager.start(QStringLiteral("pcmanfm"), {QStringLiteral("--no-desktop"), dropFolder()});
        return fileManager.waitForStarted(10000)
            && waitUntil([&] { return windowFrame(dropFolderName).has_value(); }, 30000);
    }

    // The history window at the left edge, the window titled `title` to its
    // right: the drop must land there, not on the window it left.
    bool placeSideBySide(const QString& title)
    {
        if (!run(QStringLiteral("wmctrl"), {QStringLiteral("-r"), QStringLiteral("Clipboard"), QStringLiteral("-e"),
                                            QStringLiteral("0,0,40,-1,-1")})
            || !run(QStringLiteral("wmctrl"), {QStringLiteral("-r"), title, QStringLiteral("-e"),
                                               QStringLiteral("0,1120,40,460,600")}))
            return false;
        return waitUntil([&] {
            const std::optional<QRect> history = windowFrame(QStringLiteral("Clipboard"));
            const std::optional<QRect> other = windowFrame(title);
            return history && other && other->left() >= 1100 && history->right() < other->left();
        }, 10000);
    }

    std::optional<QPoint> whereIs(const QByteArray& identifier)
    {
        QByteArray where;
        if (!waitUntil([&] { return (where = trial.ask("where " + identifier)) != "none"; }, 10000))
            return std::nullopt;
        const QList<QByteArray> point = where.split(' ');
        return QPoint(point.value(0).toInt(), point.value(1).toInt());
    }

    bool cardsBecome(int count)
    {
        QByteArray cards;
        if (waitUntil([&] { return (cards = trial.ask("cards")) == QByteArray::number(count); }, 40000))
            return true;
        ADD_FAILURE() << "cards " << cards.constData() << ", clips " << trial.ask("count").constData() << "\n"
                      << readBytes(home.path() + QStringLiteral("/trial-errors.txt")).right(3000).constData();
        return false;
    }

    // Presses at `from`, moves in steps to `to` and lingers there (the drop
    // target answers each position before the release), then releases.
    bool dragWithPointer(QPoint from, QPoint to)
    {
        return run(QStringLiteral("xdotool"), testsupport::dragWithPointer(from, to));
    }

    std::string situation()
    {
        QByteArray listing;
        run(QStringLiteral("wmctrl"), {QStringLiteral("-lG")}, &listing);
        return "windows:\n" + listing.toStdString() + "file manager said:\n"
            + readBytes(fileManagerHome() + QStringLiteral("/output.txt")).right(3000).toStdString()
            + "\nthe trial said:\n"
            + readBytes(home.path() + QStringLiteral("/trial-errors.txt")).right(3000).toStdString();
    }

    XServer server{XServer::WindowManager::openbox, {screen}};
    PrivateSessionBus bus;
    QTemporaryDir home;
    ProbeDriver trial;
    XclipClipboard clipboard{server, home.path()};
    QProcess fileManager;
};

TEST_F(ClipboardDragOutX11, AFileClipDraggedIntoTheFileManagerIsCopiedThereAndTheOriginalStays)
{
    const QByteArray contents("Quarterly plan, draft 3\nfigures to follow\n");
    const QString original = sourceFolder() + QStringLiteral("/quarterly plan.txt");
    {
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(contents), contents.size());
    }
    ASSERT_TRUE(trial.start("pierlane_clipboard_window_trial", server, home.path(),
                            home.path() + QStringLiteral("/trial-errors.txt")));
    ASSERT_TRUE(clipboard.own(QUrl::fromLocalFile(original).toEncoded() + "\r\n", Policy::fileURLType));
    ASSERT_TRUE(cardsBecome(1));
    // A later copy is on the clipboard while the file clip is dragged: the
    // drag must leave it there.
    const QByteArray later("a later copy of some text");
    ASSERT_TRUE(clipboard.own(later, QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(cardsBecome(2));
    const QByteArray fileCard = trial.ask("card 1");
    ASSERT_TRUE(fileCard.startsWith("clipboard.card.copy.")) << fileCard.constData();

    ASSERT_TRUE(startFileManager()) << situation();
    ASSERT_TRUE(placeSideBySide(dropFolderName)) << situation();
    const std::optional<QPoint> card = whereIs(fileCard);
    ASSERT_TRUE(card);
    const std::optional<QRect> files = windowFrame(dropFolderName);
    ASSERT_TRUE(files);
    // The folder view fills the right of the window, past its side pane.
    const QPoint drop(files->right() - 110, files->center().y());
    ASSERT_TRUE(dragWithPointer(*card, drop));

    const QString copy = dropFolder() + QStringLiteral("/quarterly plan.txt");
    EXPECT_TRUE(waitUntil([&] { return readBytes(copy) == contents; }, 20000))
        << "the drop folder holds: " << QDir(dropFolder()).entryList(QDir::Files).join(", ").toStdString() << "\n"
        << situation();
    EXPECT_EQ(QDir(dropFolder()).entryList(QDir::Files), QStringList{QStringLiteral("quarterly plan.txt")});
    EXPECT_EQ(readBytes(original), contents);
    EXPECT_EQ(QDir(sourceFolder()).entryList(QDir::Files), QStringList{QStringLiteral("quarterly plan.txt")});
    EXPECT_TRUE(clipboard.read(QStringLiteral("UTF8_STRING")) == later);
    EXPECT_EQ(trial.ask("count"), "2");
}

TEST_F(ClipboardDragOutX11, ATextClipDroppedOnAnotherProgramGivesItTheClipsBytesAfterTheDrop)
{
    ASSERT_TRUE(trial.start("pierlane_clipboard_window_trial", server, home.path(),
                            home.path() + QStringLiteral("/trial-errors.txt")));
    const QByteArray text("Meeting moved to Thursday 10:30, room Zoë");
    ASSERT_TRUE(clipboard.own(text, QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(cardsBecome(1));
    const QByteArray textCard = trial.ask("card 0");
    ASSERT_TRUE(textCard.startsWith("clipboard.card.copy.")) << textCard.constData();

    const QString title = QStringLiteral("drop target");
    XdndDropTarget target(server.display(), QRect(1120, 40, 460, 600), title.toUtf8());
    ASSERT_TRUE(waitUntil([&] { return windowFrame(title).has_value(); }, 10000)) << situation();
    ASSERT_TRUE(placeSideBySide(title)) << situation();
    const std::optional<QPoint> card = whereIs(textCard);
    ASSERT_TRUE(card);
    std::optional<QPoint> drop;
    ASSERT_TRUE(waitUntil([&] { return (drop = target.centre()) && drop->x() > 1120; }, 10000));
    ASSERT_TRUE(dragWithPointer(*card, *drop));

    ASSERT_TRUE(waitUntil([&] { return target.dropped(); }, 10000))
        << "entered " << target.entered() << "\n" << situation();
    EXPECT_TRUE(target.offered().contains("UTF8_STRING")) << target.offered().join(' ').toStdString();
    ASSERT_TRUE(waitUntil([&] { return target.received().has_value(); }, 10000)) << situation();
    EXPECT_EQ(*target.received(), text);
    // The drag left the clipboard and the history as they were.
    EXPECT_TRUE(clipboard.read(QStringLiteral("UTF8_STRING")) == text);
    EXPECT_EQ(trial.ask("count"), "1");
}

} // namespace
