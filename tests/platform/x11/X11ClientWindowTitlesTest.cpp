// Runs against a real X server: Xvfb with openbox, started by the test. The
// test's own X client makes windows named the ways applications name them;
// the reader must list each with its process, class and title.
#include "platform/linux/X11ClientWindowTitles.h"
#include "platform/x11/X11AppClient.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using namespace std::chrono_literals;
using pierlane::testsupport::X11AppClient;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

// The test's windows in what a read gave, in its order.
QList<ClientWindowTitle> ownWindows(const std::optional<QList<ClientWindowTitle>>& read,
                                    const QList<xcb_window_t>& own)
{
    // A read that failed counts as an empty list here, so callers that compare sizes see 0 windows
    // both for no answer and for none of their own. A test that must tell the two apart compares
    // the read itself with std::nullopt.
    QList<ClientWindowTitle> result;
    for (const ClientWindowTitle& window : read.value_or(QList<ClientWindowTitle>())) {
        if (own.contains(window.id))
            result.append(window);
    }
    return result;
}

} // namespace

TEST(X11ClientWindowTitles, ReadsEveryClientsProcessClassAndTitle)
{
    // Declared first so that it is destroyed last, after the clients and the reader that use its
    // display.
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11AppClient app(server.display());
    ASSERT_TRUE(app.ready());
    // Wakes openbox while the test waits for it.
    X11TestClient pager(server.display());
    ASSERT_TRUE(pager.ready());

    // The id in `expected` stays 0 in the table, because a window's id is known only once it has
    // been created.
    struct Case {
        X11AppClient::Spec spec;
        ClientWindowTitle expected;
    };
    const QString player = QStringLiteral(u"Caf\u00E9 \u2013 Artist - YouTube Music - Google Chrome");
    // In order: a Unicode title wins over the old name; an old name alone is read as Latin-1, so
    // byte 0xE9 becomes U+00E9; a window from "otherhost" keeps its title but loses its process
    // id, 4244; one that names no host keeps its id, and its missing class gives empty strings;
    // one with no title at all is still listed, with an empty title.
    const QList<Case> cases = {
        {{4242, player, QByteArray("old name"), "thishost", false, "google-chrome", "Google-chrome"},
         {0, 4242, QStringLiteral("google-chrome"), QStringLiteral("Google-chrome"), player}},
        {{4243, std::nullopt, QByteArray("caf\xe9"), "thishost", false, "xterm", "XTerm"},
         {0, 4243, QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral(u"caf\u00E9")}},
        {{4244, QStringLiteral("Remote"), std::nullopt, "otherhost", false, "xterm", "XTerm"},
         {0, std::nullopt, QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("Remote")}},
        {{4245, QStringLiteral("No host"), std::nullopt, nullptr, false, nullptr, nullptr},
         {0, 4245, QString(), QString(), QStringLiteral("No host")}},
        {{4246, std::nullopt, std::nullopt, "thishost", false, "untitled", "Untitled"},
         {0, 4246, QStringLiteral("untitled"), QStringLiteral("Untitled"), QString()}},
    };
    // `created` runs in creation order and `expected` in reverse: with five cases, created[0] is
    // the window of expected[4].
    QList<xcb_window_t> created;
    QList<ClientWindowTitle> expected;
    for (const Case& c : cases) {
        created.append(app.createWindow(c.spec));
        ClientWindowTitle window = c.expected;
        window.id = created.last();
        expected.prepend(window); // each new window is mapped above the ones before
    }

    // The host name given here equals the one in the specs, which makes their process ids count as
    // local.
    X11ClientWindowTitles titles(server.display(), QStringLiteral("thishost"));
    // The window manager lists new windows in its own time, so early reads may hold fewer than
    // five.
    ASSERT_TRUE(pager.waitUntilHandled(
        [&] { return ownWindows(titles.read(1000ms), created).size() == expected.size(); }))
        << "listed " << ownWindows(titles.read(1000ms), created).size() << " of " << expected.size();
    const QList<ClientWindowTitle> read = ownWindows(titles.read(1000ms), created);
    // Equal sizes keep read[i] in range below.
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read[i].id, expected[i].id) << "topmost first, position " << i;
        // Looked up by id, so a wrong stacking order fails only the position check and the
        // contents are still compared with the right window.
        const auto match = std::find_if(read.begin(), read.end(),
                                        [&](const ClientWindowTitle& w) { return w.id == expected[i].id; });
        ASSERT_NE(match, read.end());
        EXPECT_EQ(*match, expected[i]) << expected[i].title.toStdString();
    }

    // A title change shows in the next read.
    app.setTitle(created[1], QStringLiteral("Renamed"));
    EXPECT_TRUE(pager.waitUntilHandled([&] {
        const QList<ClientWindowTitle> now = ownWindows(titles.read(1000ms), created);
        return std::any_of(now.begin(), now.end(), [&](const ClientWindowTitle& w) {
            return w.id == created[1] && w.title == QLatin1String("Renamed");
        });
    }));

    // As the browser check uses it: read on a worker thread.
    std::optional<QList<ClientWindowTitle>> fromWorker;
    QThreadPool pool;
    pool.start([&] { fromWorker = X11ClientWindowTitles(server.display(), QStringLiteral("thishost")).read(1000ms); });
    // The task writes to a local by reference, so it must end before that local is read.
    pool.waitForDone();
    EXPECT_EQ(ownWindows(fromWorker, created).size(), expected.size());
}

TEST(X11ClientWindowTitles, NeedsAWindowManagerThatListsItsClients)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11AppClient app(server.display());
    ASSERT_TRUE(app.ready());
    // Made before any manager runs: the manager started below has to pick up a window that already
    // exists.
    const xcb_window_t window = app.createWindow(4242, "google-chrome", "Google-chrome", QStringLiteral("Song"),
                                                 "thishost");

    X11ClientWindowTitles titles(server.display(), QStringLiteral("thishost"));
    EXPECT_EQ(titles.read(500ms), std::nullopt) << "no manager, no list";

    ASSERT_TRUE(server.startWindowManager());
    X11TestClient pager(server.display());
    ASSERT_TRUE(pager.ready());
    // The same reader is asked again, so its earlier empty answer must not stick.
    EXPECT_TRUE(pager.waitUntilHandled([&] { return ownWindows(titles.read(1000ms), {window}).size() == 1; }));

    X11ClientWindowTitles nowhere(QStringLiteral(":999"), QStringLiteral("thishost"));
    EXPECT_EQ(nowhere.read(500ms), std::nullopt) << "no display";
}
