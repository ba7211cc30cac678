// Replies to the local agent host tried the way a new user meets them, in
// the running application on a real X server with openbox, a session bus of
// the test's own with an unlocked keyring on it, and a fresh home holding
// one Codex log, the host's database (made with sqlite3), the host's pairing
// tool (a shell script) and, on loopback, the host itself (python3: its
// environment document, token exchange, session check and WebSocket).
//
// The host's thread is listed beside the log's session in the Connections
// page; the composer's setup form pairs with the host through the tool; a
// reply typed there reaches the host, which records the command, and the
// verdict is read out; after a restart the pairing comes back from the
// keyring. A database another program holds locked leaves the page
// answering, a tool that ignores the request to end is ended within
// seconds, and a listener of another user on the port gets no token.
#include "app/x11/ShellOnXServer.h"
#include "support/AgentHostSchema.h"
#include "support/KeyringDaemon.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The host on loopback: every request appended to requests.jsonl and every
// command taken over the WebSocket to commands.jsonl, in the folder named
// first; the port to listen on second (0: any). Prints its port once it
// listens. The handshake and the frames are the websockets library's; the
// HTTP around them is http.server's, as the host serves both on one port.
constexpr const char* hostScript = R"PY(
import json, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from websockets.server import ServerConnection
from websockets.frames import Opcode

folder = sys.argv[1]
PAIRING, ACCESS = "pair-trial-token", "access-trial-token"
DESCRIPTOR = {"environmentId": "env-trial", "orchestrationProtocolVersion": 2,
              "capabilities": {"serverResolvedCommandContext": True}}
SESSION = {"authenticated": True, "scopes": ["orchestration:read", "orchestration:operate"],
           "sessionMethod": "bearer-access-token"}

def record(name, entry):
    with open(folder + "/" + name, "a") as log:
        log.write(json.dumps(entry) + "\n")

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def answer(self, status, body):
        payload = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode()
        record("requests.jsonl", {"method": "POST", "path": self.path, "body": body})
        form = dict(p.split("=", 1) for p in body.split("&") if "=" in p)
        if self.path == "/oauth/token" and form.get("subject_token") == PAIRING:
            return self.answer(200, {"access_token": ACCESS, "token_type": "Bearer", "expires_in": 86400,
                                     "issued_token_type": "urn:ietf:params:oauth:token-type:access_token",
                                     "scope": "orchestration:read orchestration:operate"})
        self.answer(401, {})
    def do_GET(self):
        auth = self.headers.get("Authorization", "")
        record("requests.jsonl", {"method": "GET", "path": self.path, "authorization": auth})
        if self.path == "/.well-known/t3/environment":
            return self.answer(200, DESCRIPTOR)
        if self.path == "/api/auth/session":
            return self.answer(200, SESSION) if auth == "Bearer " + ACCESS else self.answer(401, {})
        if self.path.startswith("/ws") and auth == "Bearer " + ACCESS:
            return self.websocket()
        self.answer(404, {})
    def websocket(self):
        # http.server has read the request; the library's handshake is
        # given it again as it came.
        raw = self.requestline + "\r\n" + "".join(k + ": " + v + "\r\n" for k, v in self.headers.items()) + "\r\n"
        connection = ServerConnection(max_size=None)
        connection.receive_data(raw.encode())
        request = connection.events_received()[0]
        connection.send_response(connection.accept(request))
        sock = self.connection
        sock.sendall(b"".join(connection.data_to_send()))
        sock.settimeout(20)
        while True:
            data = sock.recv(65536)
            if data:
                connection.receive_data(data)
            else:
                connection.receive_eof()
            for frame in connection.events_received():
                if frame.opcode == Opcode.TEXT:
                    command = json.loads(frame.data.decode())
                    record("commands.jsonl", command)
                    connection.send_text(json.dumps({"_tag": "Exit", "requestId": command.get("id"),
                                                     "exit": {"_tag": "Success", "value": {"sequence": 1}}}).encode())
            for chunk in connection.data_to_send():
                if chunk:
                    sock.sendall(chunk)
            if not data or connection.close_code is not None:
                break
        self.close_connection = True

server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

QString hostNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

bool runHostSqlite(const QString& database, const QString& script)
{
    QDir().mkpath(QFileInfo(database).path());
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    if (!shell.waitForStarted(10000))
        return false;
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    return shell.waitForFinished(20000) && shell.exitCode() == 0;
}

// One running thread of project "trial-web" with its Codex session.
bool makeHostDatabase(const QString& database)
{
    const QString now = hostNow();
    return runHostSqlite(database, QLatin1String(agentHostSchema)
                                   + QStringLiteral(
                                       "INSERT INTO projection_projects VALUES('p1', 'trial-web');\n"
                                       "INSERT INTO projection_threads VALUES('thread-a', 'p1', 'turn-a', 0, 0, NULL, "
                                       "NULL, '%1');\n"
                                       "INSERT INTO projection_thread_sessions VALUES('thread-a', 'codex', "
                                       "'hostsession-a', 'running', '%1');\n"
                                       "INSERT INTO projection_turns VALUES('thread-a', 'turn-a', 'running', '%1', "
                                       "NULL);\n"
                                       "INSERT INTO provider_session_runtime VALUES('thread-a', '%1');\n")
                                         .arg(now));
}

// A Codex session of project "logged-api" in the middle of a turn.
bool writeCodexLog(const QString& home)
{
    const QString day = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy/MM/dd"));
    const QString path = home + QStringLiteral("/.codex/sessions/") + day + QStringLiteral("/rollout-trial-0199bb22.jsonl");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray now = hostNow().toUtf8();
    file.write(R"({"timestamp":")" + now
               + R"(","type":"session_meta","payload":{"id":"0199bb22","cwd":"/home/trial/logged-api"}})" "\n");
    file.write(R"({"timestamp":")" + now + R"(","type":"event_msg","payload":{"type":"task_started","turn_id":"A"}})"
                                           "\n");
    return true;
}

// The host's pairing tool at "<home>/.t3/bin/t3": notes each run and prints
// a pairing URL for `port`. With `ignoreTerm`, it ignores the request to end
// and never finishes.
bool writePairingTool(const QString& home, const QString& notes, int port, bool ignoreTerm = false)
{
    const QString path = home + QStringLiteral("/.t3/bin/t3");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString script = QStringLiteral("#!/bin/sh\necho \"$* T3CODE_HOME=$T3CODE_HOME\" >> '%1'\n").arg(notes);
    if (ignoreTerm)
        script += QStringLiteral("trap '' TERM\necho $$ >> '%1.pids'\nwhile :; do sleep 1; done\n").arg(notes);
    else
        script += QStringLiteral("echo \"Pairing URL: http://127.0.0.1:%1/pair#token=pair-trial-token\"\n").arg(port);
    file.write(script.toUtf8());
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                               | QFileDevice::ExeOther);
}

QList<QJsonObject> hostLines(const QString& path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    return lines;
}

// A sqlite3 shell holding the database's exclusive lock until it goes, as
// another program of the user's might.
class LockedDatabase {
public:
    explicit LockedDatabase(const QString& database)
    {
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
        if (!m_shell.waitForStarted(10000))
            return;
        m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QByteArray out;
        while (!out.contains("held") && m_shell.waitForReadyRead(30000))
            out += m_shell.readAllStandardOutput();
        m_held = out.contains("held");
    }
    ~LockedDatabase() { release(); }
    void release()
    {
        if (m_shell.state() == QProcess::NotRunning)
            return;
        m_shell.write("ROLLBACK;\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(30000)) {
            m_shell.kill();
            m_shell.waitForFinished(5000);
        }
    }
    bool held() const { return m_held; }

private:
    QProcess m_shell;
    bool m_held = false;
};

// The loopback host, run by `runAs` (empty: this user) as setpriv does.
class LoopbackHost {
public:
    explicit LoopbackHost(const QStringList& runAs = {})
    {
        m_folder.setAutoRemove(true);
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0777);
        QFile script(m_folder.filePath(QStringLiteral("host.py")));
        script.open(QIODevice::WriteOnly);
        script.write(hostScript);
        script.close();
        QStringList arguments = runAs;
        // The distribution's python, for which its websockets module is installed.
        arguments << QStringLiteral("/usr/bin/python3") << script.fileName() << m_folder.path() << QStringLiteral("0");
        const QString program = arguments.takeFirst();
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~LoopbackHost()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QList<QJsonObject> requests() const { return hostLines(m_folder.filePath(QStringLiteral("requests.jsonl"))); }
    QList<QJsonObject> commands() const { return hostLines(m_folder.filePath(QStringLiteral("commands.jsonl"))); }
    // Whether any request carried a bearer token.
    bool sawAToken() const
    {
        for (const QJsonObject& request : requests())
            if (request.value(QStringLiteral("authorization")).toString().startsWith(QStringLiteral("Bearer"))
                || request.value(QStringLiteral("path")).toString() == QStringLiteral("/oauth/token"))
                return true;
        return false;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// The accessible name of the first object heard whose name starts with `prefix`.
std::optional<QString> nameStartingWith(const ScreenReadShell& shell, const QString& prefix)
{
    for (const QString& line : shell.reader.heard()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields[1].startsWith(prefix))
            return fields[1];
    }
    return std::nullopt;
}

std::optional<QString> waitForNameStartingWith(const ScreenReadShell& shell, const QString& prefix, int timeout)
{
    std::optional<QString> found;
    waitUntil([&] { return (found = nameStartingWith(shell, prefix)).has_value(); }, timeout);
    return found;
}

bool pressKeys(const XServer& server, const QStringList& names)
{
    for (const QString& name : names) {
        if (!runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("key"), name}))
            return false;
        spinFor(150);
    }
    return true;
}

bool typeText(const XServer& server, const QString& text)
{
    return runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                         QStringLiteral("15"), text})
        .has_value();
}

// What `secret-tool search` finds of the host's credential on `bus`.
QString keyringSearch(const QString& bus)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("service"),
                                               QStringLiteral("com.pierlane.t3-reply.v1"), QStringLiteral("account"),
                                               QStringLiteral("paired-loopback-host")});
    if (!tool.waitForFinished(15000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

// The whole screen as `name`.png in the folder PIERLANE_TRIAL_SHOTS names,
// for a person to look at; nothing without it.
void keepShot(const XServer& server, const QString& name)
{
    const QString folder = qEnvironmentVariable("PIERLANE_TRIAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QProcess import;
    import.setProcessEnvironment(server.environment());
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                            folder + QLatin1Char('/') + name + QStringLiteral(".png")});
    import.waitForFinished(15000);
}

class AgentHostRepliesTrialX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_shell.missing(), "");
        ASSERT_TRUE(m_keyring.running()) << "gnome-keyring-daemon did not start";
        ASSERT_TRUE(writeCodexLog(m_shell.homePath()));
        ASSERT_TRUE(makeHostDatabase(database()));
        m_shell.plantDock({WidgetKind::tokens});
    }
    void TearDown() override { stopGently(m_shell.app); }

    QString database() const { return m_shell.homePath(QStringLiteral(".t3/userdata/state.sqlite")); }
    QString toolNotes() const { return m_shell.homePath(QStringLiteral("t3-runs.txt")); }

    // The Connections page of the settings window, from the status button's
    // menu ("Customize PierLane…" is its second entry).
    bool openConnections()
    {
        // The page list takes a click; a screen reader's action only marks
        // the entry.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!m_shell.reader.where(QStringLiteral("Connections")) && !openSettingsFromStatusButton()) {
                spinFor(1000);
                continue;
            }
            if (m_shell.clickOn(QStringLiteral("Connections"))
                && m_shell.hears(QStringLiteral("Recent local sessions, grouped by app"), 10000)) {
                scrollToTheEnd();
                return true;
            }
        }
        return false;
    }

    // The page's local AI usage, its last section, scrolled into view with
    // the wheel over the page (below its subtitle: "Connections" names the
    // sidebar's row and the toolbar's path as well).
    void scrollToTheEnd()
    {
        const std::optional<QRect> subtitle =
            m_shell.reader.where(QStringLiteral("Connect accounts and widget data sources."));
        if (!subtitle)
            return;
        movePointerLikeAMouse(m_shell.server, subtitle->center().x(), subtitle->bottom() + 200);
        // Forty turns of the wheel from one xdotool, each its own press and
        // release, instead of forty xdotools started one after another.
        runXTool(m_shell.server, QStringLiteral("xdotool"),
                 {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"),
                  QStringLiteral("15"), QStringLiteral("5")});
        spinFor(500);
    }

    bool openSettingsFromStatusButton()
    {
        const std::optional<QString> found =
            runXTool(m_shell.server, QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                      QStringLiteral("pierlane")});
        if (!found)
            return false;
        for (const QString& id : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const std::optional<QString> geometry = runXTool(
                m_shell.server, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            if (!geometry)
                continue;
            QHash<QString, int> v;
            for (const QString& line : geometry->split(QLatin1Char('\n')))
                v.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
            const int w = v.value(QStringLiteral("WIDTH")), h = v.value(QStringLiteral("HEIGHT"));
            if (w >= 16 && w <= 40 && h <= 40) {
                if (!m_shell.clickAt(QPoint(v.value(QStringLiteral("X")) + w / 2, v.value(QStringLiteral("Y")) + h / 2)))
                    return false;
                spinFor(1000);
                return pressKeys(m_shell.server, {QStringLiteral("Down"), QStringLiteral("Return")});
            }
        }
        return false;
    }

    // Selects the host's thread in the page's session list; its row's name.
    std::optional<QString> selectHostThread()
    {
        const std::optional<QString> row = waitForNameStartingWith(m_shell, QStringLiteral("Codex, trial-web"), 30000);
        if (!row || !m_shell.reader.press(*row))
            return std::nullopt;
        return row;
    }

    // Types `address` into the composer's open setup form and connects.
    bool connectTo(const QString& address)
    {
        if (!m_shell.clickOn(QStringLiteral("Local T3 server URL")))
            return false;
        if (!pressKeys(m_shell.server, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}))
            return false;
        if (!typeText(m_shell.server, address))
            return false;
        keepShot(m_shell.server, QStringLiteral("setup-form"));
        // The form's Connect button follows the field (the page has other
        // buttons of that name: GitHub's, the calendar's).
        return pressKeys(m_shell.server, {QStringLiteral("Tab"), QStringLiteral("space")});
    }

    // Launches, selects the host's thread and opens the composer's form.
    bool openSetupForm()
    {
        return m_shell.launch() && openConnections() && selectHostThread()
            && m_shell.reader.press(QStringLiteral("Connect T3 for replies"))
            && m_shell.hears(QStringLiteral("Connect T3 Code"));
    }

    ScreenReadShell m_shell;
    KeyringDaemon m_keyring{m_shell.bus.address(), "trial"};
};

} // namespace

TEST_F(AgentHostRepliesTrialX11Test, ANewUserPairsFromTheComposerRepliesToAHostThreadAndFindsThePairingAfterARestart)
{
    LoopbackHost host;
    ASSERT_NE(host.port(), 0) << "the loopback host did not start";
    ASSERT_TRUE(writePairingTool(m_shell.homePath(), toolNotes(), host.port()));
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    ASSERT_TRUE(openConnections()) << m_shell.heard();

    // The host's thread beside the logged session.
    EXPECT_TRUE(waitForNameStartingWith(m_shell, QStringLiteral("Codex, logged-api"), 30000)) << m_shell.heard();
    const std::optional<QString> row = selectHostThread();
    ASSERT_TRUE(row) << m_shell.heard();
    keepShot(m_shell.server, QStringLiteral("host-rows"));

    // Not paired yet: the composer says so and offers the form.
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Input unavailable · no authorized connection to this agent.")))
        << m_shell.heard();
    ASSERT_TRUE(m_shell.reader.press(QStringLiteral("Connect T3 for replies"))) << m_shell.heard();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Connect T3 Code"))) << m_shell.heard();
    EXPECT_TRUE(m_shell.hears(
        QStringLiteral("Uses your installed t3 pair command. Credentials are saved in the keyring.")))
        << m_shell.heard();
    ASSERT_TRUE(connectTo(host.address())) << m_shell.heard();

    // Paired through the host's own tool, with T3CODE_HOME in its home: the
    // thread takes replies now, so the composer drops its notice and the form.
    ASSERT_TRUE(waitUntil([&] {
        return !m_shell.reader.hears(QStringLiteral("Input unavailable · no authorized connection to this agent."));
    }, 30000)) << m_shell.heard();
    EXPECT_FALSE(m_shell.reader.hears(QStringLiteral("Connect T3 Code"))) << m_shell.heard();
    keepShot(m_shell.server, QStringLiteral("paired"));
    QFile notes(toolNotes());
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QString run = QString::fromUtf8(notes.readAll());
    EXPECT_TRUE(run.startsWith(QStringLiteral("pair "))) << run.toStdString();
    EXPECT_TRUE(run.contains(QStringLiteral("T3CODE_HOME=") + m_shell.homePath(QStringLiteral(".t3"))))
        << run.toStdString();
    EXPECT_TRUE(keyringSearch(m_shell.bus.address()).contains(QStringLiteral("paired-loopback-host")));

    // A reply typed in the composer reaches the thread; the verdict is read out.
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Message selected agent"))) << m_shell.heard();
    ASSERT_TRUE(typeText(m_shell.server, QStringLiteral("Please run the tests again")));
    ASSERT_TRUE(m_shell.reader.press(QStringLiteral("Send"))) << m_shell.heard();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Session accepted the message."), 30000)) << m_shell.heard();
    keepShot(m_shell.server, QStringLiteral("reply-accepted"));
    const QList<QJsonObject> commands = host.commands();
    ASSERT_EQ(commands.size(), 1);
    const QJsonObject payload = commands[0].value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(commands[0].value(QStringLiteral("tag")).toString(), QStringLiteral("orchestration.dispatchCommand"));
    EXPECT_EQ(payload.value(QStringLiteral("threadId")).toString(), QStringLiteral("thread-a"));
    EXPECT_EQ(payload.value(QStringLiteral("text")).toString(), QStringLiteral("Please run the tests again"));

    // After a restart the pairing comes back from the keyring: no form, and
    // a second reply goes through without pairing again.
    stopGently(m_shell.app);
    ASSERT_TRUE(m_shell.launch()) << "no dock window after the restart";
    ASSERT_TRUE(openConnections()) << m_shell.heard();
    ASSERT_TRUE(selectHostThread()) << m_shell.heard();
    ASSERT_TRUE(waitUntil([&] { return !m_shell.reader.hears(QStringLiteral("Connect T3 for replies")); }, 20000))
        << m_shell.heard();
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Message selected agent"))) << m_shell.heard();
    ASSERT_TRUE(typeText(m_shell.server, QStringLiteral("And once more")));
    ASSERT_TRUE(m_shell.reader.press(QStringLiteral("Send"))) << m_shell.heard();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Session accepted the message."), 30000)) << m_shell.heard();
    ASSERT_EQ(host.commands().size(), 2);
    EXPECT_EQ(host.commands()[1].value(QStringLiteral("payload")).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("And once more"));
    notes.seek(0);
    EXPECT_EQ(QString::fromUtf8(notes.readAll()).count(QStringLiteral("pair ")), 1) << "the tool ran again";
}

TEST_F(AgentHostRepliesTrialX11Test, ADatabaseLockedByAnotherProgramLeavesTheListAnswering)
{
    LockedDatabase lock(database());
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    ASSERT_TRUE(openConnections()) << m_shell.heard();
    // The logged session is listed and can be chosen while the host's
    // database cannot be read.
    const std::optional<QString> logged = waitForNameStartingWith(m_shell, QStringLiteral("Codex, logged-api"), 30000);
    ASSERT_TRUE(logged) << m_shell.heard();
    ASSERT_TRUE(m_shell.reader.press(*logged));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Message logged-api · 0199bb"))) << m_shell.heard();
    EXPECT_FALSE(nameStartingWith(m_shell, QStringLiteral("Codex, trial-web")));
    // Once the lock goes, the host's thread joins it within a few polls.
    lock.release();
    EXPECT_TRUE(waitForNameStartingWith(m_shell, QStringLiteral("Codex, trial-web"), 30000)) << m_shell.heard();
    EXPECT_EQ(m_shell.app.state(), QProcess::Running);
}

TEST_F(AgentHostRepliesTrialX11Test, APairingToolThatIgnoresTheRequestToEndIsEndedAndThePairingFails)
{
    LoopbackHost host;
    ASSERT_NE(host.port(), 0) << "the loopback host did not start";
    ASSERT_TRUE(writePairingTool(m_shell.homePath(), toolNotes(), host.port(), true));
    ASSERT_TRUE(openSetupForm()) << m_shell.heard();
    ASSERT_TRUE(connectTo(host.address())) << m_shell.heard();
    // The tool runs at most 20 seconds, then its group is asked to end and
    // killed a moment later; the form says the pairing failed.
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Connection error: Pairing failed. Open T3 Code and check its local CLI."),
                              40000))
        << m_shell.heard();
    QFile pids(toolNotes() + QStringLiteral(".pids"));
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    const QList<QByteArray> started = pids.readAll().split('\n');
    ASSERT_FALSE(started.isEmpty());
    const pid_t tool = pid_t(started.first().trimmed().toInt());
    ASSERT_GT(tool, 0);
    EXPECT_TRUE(waitUntil([&] { return ::kill(tool, 0) != 0; }, 5000)) << "the tool still runs";
    EXPECT_FALSE(host.sawAToken());
    EXPECT_EQ(m_shell.app.state(), QProcess::Running);
}

TEST_F(AgentHostRepliesTrialX11Test, AListenerOfAnotherUserOnThePortGetsNoToken)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "running the host as another user needs root and setpriv (util-linux)";
    // Another user's program answers on the port the pairing tool names.
    LoopbackHost host({QStandardPaths::findExecutable(QStringLiteral("setpriv")), QStringLiteral("--reuid=65534"),
                       QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), QStringLiteral("--")});
    ASSERT_NE(host.port(), 0) << "the loopback host did not start";
    ASSERT_TRUE(writePairingTool(m_shell.homePath(), toolNotes(), host.port()));
    ASSERT_TRUE(openSetupForm()) << m_shell.heard();
    ASSERT_TRUE(connectTo(host.address())) << m_shell.heard();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Connection error: This T3 host does not support the reply protocol."),
                              30000))
        << m_shell.heard();
    // It was asked what it is, which carries no token, and nothing more.
    const QList<QJsonObject> requests = host.requests();
    EXPECT_FALSE(host.sawAToken());
    for (const QJsonObject& request : requests)
        EXPECT_EQ(request.value(QStringLiteral("path")).toString(), QStringLiteral("/.well-known/t3/environment"));
    EXPECT_TRUE(keyringSearch(m_shell.bus.address()).trimmed().isEmpty());
}
