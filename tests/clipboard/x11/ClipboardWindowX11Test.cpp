// The clipboard history window end to end on a private X server with
// openbox, as a new user: history is turned on from the welcome, a text, a
// picture and a file list copied with xclip become cards, and typing in the
// search, an arrow and Return copy a clip back: xclip then reads its bytes and
// the history gains no clip from the copy.

#include "clipboard/ClipboardHistoryFiles.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/x11/ProbeDriver.h"
#include "clipboard/x11/XclipClipboard.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

class ClipboardWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(home.isValid());
    }

    bool startWindow()
    {
        return trial.start("pierlane_clipboard_window_trial", server, home.path(),
                           home.path() + QStringLiteral("/trial-errors.txt"));
    }

    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(program, arguments);
        return process.waitForFinished(20000) && process.exitCode() == 0;
    }

    // A click in the middle of the window's control with that identifier.
    bool click(const QByteArray& identifier)
    {
        QByteArray where;
        if (!waitUntil([&] { return (where = trial.ask("where " + identifier)) != "none"; }, 10000))
            return false;
        const QList<QByteArray> point = where.split(' ');
        return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::fromLatin1(point.value(0)),
                                               QString::fromLatin1(point.value(1)), QStringLiteral("click"),
                                               QStringLiteral("1")});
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

    XServer server;
    QTemporaryDir home;
    ProbeDriver trial;
    XclipClipboard clipboard{server, home.path()};
};

TEST_F(ClipboardWindowX11, ANewUserTurnsHistoryOnCopiesShowAsCardsAndReturnCopiesOneBack)
{
    ASSERT_TRUE(startWindow());
    // History is off for a new user: the welcome turns it on.
    ASSERT_TRUE(click("clipboard.enable"));
    ASSERT_TRUE(waitUntil([&] { return trial.ask("where clipboard.search") != "none"; }, 10000));
    EXPECT_EQ(trial.ask("count"), "0");
    // The first copy comes at once: the capture child, another process,
    // already finds history on in the defaults' file.
    const QByteArray text("trial text alpha");
    ASSERT_TRUE(clipboard.own(text, QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(cardsBecome(1));
    ASSERT_TRUE(clipboard.own(encodedImage(24, 16), Policy::pngType));
    ASSERT_TRUE(cardsBecome(2));
    ASSERT_TRUE(clipboard.own("file:///srv/shared/trial-plan.txt\r\nfile:///srv/shared/other.pdf\r\n",
                          Policy::fileURLType));
    ASSERT_TRUE(cardsBecome(3));

    // Typing narrows the list to the text and the file list (newest first);
    // the first is highlighted, Down moves to the text, Return copies it.
    ASSERT_TRUE(click("clipboard.search"));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                 QStringLiteral("40"), QStringLiteral("trial")}));
    ASSERT_TRUE(waitUntil([&] { return trial.ask("query") == "trial"; }, 10000));
    ASSERT_TRUE(cardsBecome(2));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")}));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([&] { return clipboard.read(QStringLiteral("UTF8_STRING")) == text; }, 10000));

    // The copy back is the history's own: several polls later it is no new clip.
    spinFor(1500);
    EXPECT_EQ(trial.ask("count"), "3");
}

} // namespace
