// Runs against a real X server: Xvfb with openbox, started by the test, and
// real X clients (xterm) that stand in for browsers: each names its window
// class and title as a browser would and sets _NET_WM_PID to its own process.
#include "music/BrowserMusicVerifier.h"
#include "music/PlayingItem.h"
#include "platform/linux/X11ClientWindowTitles.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

// One xterm whose window poses as a browser window.
class BrowserWindowClient {
public:
    BrowserWindowClient(const XServer& server, const char* instance, const char* wmClass, const QString& title)
        : m_server(server)
    {
        // xterm reads its title as UTF-8 and publishes what is not ASCII
        // as compound text.
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xterm"),
                        {QStringLiteral("-name"), QString::fromLatin1(instance), QStringLiteral("-class"),
                         QString::fromLatin1(wmClass), QStringLiteral("-T"), title, QStringLiteral("-e"),
                         QStringLiteral("sleep"), QStringLiteral("600")});
        m_process.waitForStarted(10000);
    }

    ~BrowserWindowClient()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    qint64 pid() const { return m_process.processId(); }

    // Renames the window the way a window manager tool does.
    bool rename(const QString& title)
    {
        const QByteArray window = xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid())})
                                      .value_or(QByteArray())
                                      .trimmed();
        return !window.isEmpty() && !window.contains('\n')
            && xdotool({QStringLiteral("set_window"), QStringLiteral("--name"), title, QString::fromLatin1(window)})
                   .has_value();
    }

private:
    // The standard output of one xdotool run that succeeded.
    std::optional<QByteArray> xdotool(const QStringList& arguments) const
    {
        QProcess run;
        run.setProcessEnvironment(m_server.environment());
        run.start(QStringLiteral("xdotool"), arguments);
        if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return std::nullopt;
        return run.readAllStandardOutput();
    }

    const XServer& m_server;
    QProcess m_process;
};

PlayingItem chromeItem(qint64 pid)
{
    PlayingItem item;
    item.title = QStringLiteral(u"Caf\u00E9 Song");
    item.artist = QStringLiteral("Artist");
    item.playing = true;
    item.bundleIdentifier = QStringLiteral("google-chrome.desktop");
    item.processIdentifier = pid;
    return item;
}

} // namespace

TEST(BrowserMusicX11, ChecksTheTrackAgainstRealWindowTitles)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    BrowserWindowClient chrome(server, "google-chrome", "Google-chrome",
                               QStringLiteral(u"Caf\u00E9 Song \u2013 Artist - YouTube Music - Google Chrome"));
    BrowserWindowClient brave(server, "brave-browser", "Brave-browser",
                              QStringLiteral("Other Song - Spotify - Brave"));
    ASSERT_GT(chrome.pid(), 0);
    ASSERT_GT(brave.pid(), 0);

    X11ClientWindowTitles titles(server.display());
    const PlayingItem item = chromeItem(chrome.pid());
    ASSERT_TRUE(waitUntil([&] { return BrowserMusicVerifier::check(item, &titles) == BrowserMusicCheck::accepted; },
                          15000))
        << "the browser window's title was not read";

    // The other browser's window shows a music tab of another track.
    PlayingItem other = chromeItem(brave.pid());
    other.bundleIdentifier = QStringLiteral("brave-browser.desktop");
    ASSERT_TRUE(waitUntil([&] { return BrowserMusicVerifier::check(other, &titles) == BrowserMusicCheck::pending; },
                          15000));

    // Handed the session's titles, the service's verifier reads them on a
    // worker thread.
    const BrowserMusicVerify verify =
        BrowserMusicVerifier::verifyThrough(std::make_shared<X11ClientWindowTitles>(server.display()));
    std::optional<BrowserMusicCheck> fromWorker;
    QThreadPool pool;
    pool.start([&] { fromWorker = verify(item); });
    pool.waitForDone();
    EXPECT_EQ(fromWorker, BrowserMusicCheck::accepted);

    // The tab moves away from the music player: no music window is left.
    ASSERT_TRUE(chrome.rename(QStringLiteral("Inbox - Mail - Google Chrome")));
    EXPECT_TRUE(waitUntil([&] { return BrowserMusicVerifier::check(item, &titles) == BrowserMusicCheck::rejected; },
                          15000));
}
