// Files dragged onto the running dock on a real X server: the application
// runs under Xvfb with openbox, a small drag source offers "text/uri-list"
// bodies over XDND, xdotool moves the real pointer from the source onto the
// dock panel (found by its marker property), and the shelf is read back from
// the configuration document the application saves.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace pierlane::testsupport;

namespace {


// One run of the drag source with its output so far.
struct DragSource {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    bool said(const QByteArray& line)
    {
        output += process->readAllStandardOutput();
        return output.split('\n').contains(line);
    }
    bool saidPrefix(const QByteArray& prefix)
    {
        output += process->readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }
    ~DragSource()
    {
        if (process->state() == QProcess::NotRunning)
            return;
        process->closeWriteChannel(); // the source quits when its input closes
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

QByteArray uriList(const QList<QByteArray>& lines)
{
    QByteArray body;
    for (const QByteArray& line : lines)
        body += line + "\r\n";
    return body;
}

QByteArray fileEntry(const QString& path, const QString& host = {})
{
    QUrl url = QUrl::fromLocalFile(path);
    url.setHost(host);
    return url.toEncoded();
}

class DockFileDropX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid());
        m_environment = m_server.environment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            m_environment.insert(QString::fromLatin1(name), m_home.filePath(QString::fromLatin1(name).toLower()));
        // A home of its own and, as in a session without one, no bus.
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("files"))));
    }

    void TearDown() override
    {
        m_sources.clear();
        stopGently(m_app);
    }

    void startDock()
    {
        ASSERT_TRUE(startQuietly(m_app, pierlane::testsupport::buildPath("pierlane"), m_environment));
        ASSERT_TRUE(waitUntil([&] { return markedPanel(m_server.display()).has_value(); }, 20000))
            << "no marked dock panel on screen";
    }

    // A real file in the test's folder.
    QString makeFile(const QString& name)
    {
        const QString path = m_home.filePath(QStringLiteral("files/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content of " + name.toUtf8());
        return path;
    }

    bool xdotool(const QStringList& arguments, QByteArray* output = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("xdotool"), arguments);
        const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        if (output)
            *output = process.readAllStandardOutput();
        return ok;
    }

    // Drags `body` from a new source window onto the middle of the dock and
    // releases it there once the dock has answered the hovering drag. The
    // source keeps running (the dock fetches the data after the release)
    // until the test ends. False when the drag could not be carried out.
    bool dropOnDock(const QByteArray& body)
    {
        // Right after start a drag may not reach the dock at all (seen while
        // the machine was saturated): a drag it never answered is released
        // without a drop and carried out again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (const std::optional<bool> done = attemptDrop(body, attempt == 2))
                return *done;
        }
        return false;
    }

    // True when carried out, false when it failed, nothing when the dock did
    // not answer the hovering drag (a failure too when `last`).
    std::optional<bool> attemptDrop(const QByteArray& body, bool last)
    {
        const QString title = QStringLiteral("pierlane-drag-source-%1").arg(++m_dragCount);
        const QString bodyFile = m_home.filePath(title + QStringLiteral(".urilist"));
        {
            QFile file(bodyFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
                return false;
        }
        auto source = std::make_unique<DragSource>();
        DragSource& drag = *source;
        m_sources.push_back(std::move(source));
        drag.process->setProcessEnvironment(m_environment);
        drag.process->setProcessChannelMode(QProcess::SeparateChannels);
        drag.process->setStandardErrorFile(QProcess::nullDevice());
        drag.process->start(pierlane::testsupport::buildPath("pierlane_drag_source"), {title, bodyFile});
        if (!drag.process->waitForStarted(10000))
            return false;
        if (!waitUntil([&] { return drag.said("ready"); }, 15000)) {
            ADD_FAILURE() << "the drag source did not show its window";
            return false;
        }
        // Press inside the source window (at the screen's top-left corner);
        // a press that did not reach it is released and tried again.
        bool pressed = false;
        for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")});
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            pressed = waitUntil([&] { return drag.said("pressed"); }, 3000);
            if (!pressed)
                xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
        if (!pressed) {
            ADD_FAILURE() << "the drag source never got the press";
            return false;
        }
        // Hover over the middle of the dock, nudging the pointer, until the
        // dock has answered the drag (the source reports each change of
        // answer). The panel is looked up each time: right after start it
        // may still be resized or get a new native window.
        int step = 0;
        const bool answered = waitUntil([&] {
            if (const std::optional<PanelWindow> panel = markedPanel(m_server.display())) {
                xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(panel->id),
                         QString::number(panel->frame.width() / 2 + (step++ % 5)),
                         QString::number(panel->frame.height() / 2)});
            }
            spinFor(50);
            return drag.said("action copy");
        }, 10000);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (!answered && !last)
            return std::nullopt;
        if (!answered) {
            QByteArray where;
            xdotool({QStringLiteral("getmouselocation")}, &where);
            const std::optional<PanelWindow> panel = markedPanel(m_server.display());
            ADD_FAILURE() << "the dock never took the hovering drag; source said: " << drag.output.toStdString()
                          << "; pointer: " << where.toStdString() << "; panel: "
                          << (panel ? QStringLiteral("%1 %2,%3 %4x%5").arg(panel->id).arg(panel->frame.x())
                                          .arg(panel->frame.y()).arg(panel->frame.width()).arg(panel->frame.height())
                                    : QStringLiteral("none")).toStdString();
            return false;
        }
        if (!waitUntil([&] { return drag.saidPrefix("result "); }, 15000)) {
            ADD_FAILURE() << "the drag did not end; source said: " << drag.output.toStdString();
            return false;
        }
        return true;
    }

    // The shelf as saved in the configuration document (nothing when the
    // document is missing or has no shelf yet).
    std::optional<QList<QUrl>> savedShelf() const
    {
        QFile file(m_home.filePath(QStringLiteral("xdg_data_home/PierLane/configuration.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        if (!document.value(QStringLiteral("shelf")).isArray())
            return std::nullopt;
        QList<QUrl> shelf;
        for (const QJsonValue& entry : document.value(QStringLiteral("shelf")).toArray())
            shelf.append(QUrl::fromEncoded(entry.toString().toUtf8(), QUrl::StrictMode));
        return shelf;
    }

    bool shelfBecomes(const QList<QUrl>& expected) const
    {
        return waitUntil([&] { return savedShelf() == expected; }, 15000);
    }

    XServer m_server;
    QTemporaryDir m_home{privateRoot() + QStringLiteral("/drop-home-XXXXXX")};
    QProcessEnvironment m_environment;
    QProcess m_app;
    std::vector<std::unique_ptr<DragSource>> m_sources;
    int m_dragCount = 0;
};

QList<QUrl> localFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// One application run takes the drops in order; each case says what the
// shelf holds afterwards. A refused drop leaves nothing to wait for, so it is
// followed by a drop of one marker file: once the marker is on the shelf the
// refused drop has been handled, and the shelf shows whether it changed.
TEST_F(DockFileDropX11Test, DroppedFilesReachTheShelfAndOversizedOrForeignDropsAreRefused)
{
    startDock();

    const QString single = makeFile(QStringLiteral("single.txt"));
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(makeFile(i == 5 ? QStringLiteral("report #5 été.txt") : QStringLiteral("twelve-%1.txt").arg(i)));
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen.append(makeFile(QStringLiteral("thirteen-%1.txt").arg(i)));
    const QString folder = m_home.filePath(QStringLiteral("files/a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString remote = makeFile(QStringLiteral("remote.txt"));

    QList<QByteArray> twelveLines;
    for (const QString& path : twelve)
        twelveLines.append(fileEntry(path));
    QList<QByteArray> thirteenLines;
    for (const QString& path : thirteen)
        thirteenLines.append(fileEntry(path));

    struct Case {
        const char* name;
        QByteArray body;
        std::optional<QList<QUrl>> shelfAfter; // nothing: refused, shelf unchanged
    };
    const std::vector<Case> cases = {
        {"one file, written with the localhost host and a comment line",
         uriList({"# dragged from a file manager", fileEntry(single, QStringLiteral("localhost"))}),
         localFiles({single})},
        {"twelve files, one with percent-encoded characters: the newest twelve stay",
         uriList(twelveLines), localFiles(twelve)},
        {"thirteen files", uriList(thirteenLines), std::nullopt},
        {"a folder, named without a trailing slash", uriList({fileEntry(folder)}), std::nullopt},
        // Offers a local file, so the dock takes the hovering drag; the drop
        // itself is refused whole.
        {"a local file together with a file on another host",
         uriList({fileEntry(single), fileEntry(remote, QStringLiteral("otherhost"))}), std::nullopt},
    };

    QList<QUrl> shelf;
    int markers = 0;
    for (const Case& drop : cases) {
        SCOPED_TRACE(drop.name);
        ASSERT_TRUE(dropOnDock(drop.body));
        if (drop.shelfAfter) {
            shelf = *drop.shelfAfter;
            ASSERT_TRUE(shelfBecomes(shelf)) << "shelf: "
                << QUrl::toStringList(savedShelf().value_or(QList<QUrl>{})).join(QLatin1Char(' ')).toStdString();
            continue;
        }
        const QString marker = makeFile(QStringLiteral("marker-%1.txt").arg(++markers));
        ASSERT_TRUE(dropOnDock(uriList({fileEntry(marker)})));
        shelf.prepend(QUrl::fromLocalFile(marker));
        shelf = shelf.mid(0, 12);
        ASSERT_TRUE(shelfBecomes(shelf)) << "shelf: "
            << QUrl::toStringList(savedShelf().value_or(QList<QUrl>{})).join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
