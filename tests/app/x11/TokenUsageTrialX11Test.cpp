// Token usage tried the way a new user meets it, in the running application
// on a real X server with openbox: a fresh home holding one Codex rollout
// and one Claude Code transcript, and a dock with the token usage widget.
// The widget names both agents with their totals; lines an agent appends
// show within one 5-second pass; a click opens the pane, whose source menu
// and file dialog (the path typed as a user types it) replace the discovery
// with one chosen log, and "Disconnect" stops the reading of it. While no
// usage is shown nothing is read; a FIFO posing as a log (found in an
// agent's folder, or chosen as the source) and a folder the user may not
// read leave the application answering and reading.
#include "app/x11/ShellOnXServer.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const QString claudeProject = QStringLiteral(".claude/projects/-home-trial-work");
const QString codexDay = QStringLiteral(".codex/sessions/2026/12/19");

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QByteArray codexMeta(const QString& session)
{
    return QStringLiteral(R"({"timestamp":"%1","type":"session_meta","payload":{"id":"%2","cwd":"/home/trial/work","originator":"codex_cli_rs"}})")
               .arg(now(), session)
               .toUtf8();
}

// A token count event carrying the session's cumulative totals.
QByteArray codexTotals(qint64 input, qint64 output)
{
    return QStringLiteral(R"({"timestamp":"%1","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":%2,"cached_input_tokens":0,"output_tokens":%3,"reasoning_output_tokens":0,"total_tokens":%4}}}})")
        .arg(now())
        .arg(input)
        .arg(output)
        .arg(input + output)
        .toUtf8();
}

// One content block of a Claude Code response with its usage.
QByteArray claudeBlock(const QString& session, const QString& message, qint64 input, qint64 cacheRead,
                       qint64 cacheWrite, qint64 output)
{
    return QStringLiteral(R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":"/home/trial/work","sessionId":"%1","message":{"id":"%2","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":"Done."}],"usage":{"input_tokens":%3,"cache_read_input_tokens":%4,"cache_creation_input_tokens":%5,"output_tokens":%6}},"requestId":"req_%2","type":"assistant","timestamp":"%7"})")
        .arg(session, message)
        .arg(input)
        .arg(cacheRead)
        .arg(cacheWrite)
        .arg(output)
        .arg(now())
        .toUtf8();
}

bool writeLog(const QString& path, const QList<QByteArray>& lines)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray& line : lines)
        file.write(line + '\n');
    return true;
}

// Appends one line with printf, as an agent's writer (or a user trying it
// in a shell) does.
bool printfAppend(const QString& path, const QByteArray& line)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$1\" >> \"$2\""),
                                            QStringLiteral("sh"), QString::fromUtf8(line), path});
    return shell.waitForFinished(10000) && shell.exitCode() == 0;
}

// Lines of tool output without usage, `bytes` of them, appended at once.
bool appendToolOutput(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    const QByteArray line = R"({"type":"user","message":{"role":"user","content":")" + QByteArray(8000, 'x') + "\"}}\n";
    for (qint64 written = 0; written < bytes; written += line.size())
        file.write(line);
    return true;
}

// What the process has read so far, through any call (`rchar`).
std::optional<qint64> bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}

struct Times {
    qint64 accessed = 0;
    qint64 modified = 0;
};

Times timesOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_atim.tv_sec) * 1'000'000'000 + info.st_atim.tv_nsec,
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// What the X server shows of `window` now, as another client sees it.
QImage shotOf(const XServer& server, uint32_t window, const QString& folder)
{
    const QString file = folder + QStringLiteral("/shot.png");
    QFile::remove(file);
    QProcess import;
    import.setProcessEnvironment(server.environment());
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(window), file});
    if (!import.waitForFinished(15000) || import.exitCode() != 0)
        return {};
    return QImage(file);
}

// The window whose title is exactly `title`, once it is mapped.
std::optional<QString> windowTitled(const XServer& server, const QString& title)
{
    std::optional<QString> id;
    waitUntil([&] {
        const std::optional<QString> found = runXTool(
            server, QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
        if (found && !found->isEmpty())
            id = found->split(QLatin1Char('\n')).first();
        return id.has_value();
    }, 15000);
    return id;
}

// The popover of the usage widget: 360 points of pane and 16 of padding on
// each side. A screen reader does not list popups (Qt leaves them out of the
// application's windows), so the test finds it as the window manager's
// tools see it.
constexpr int popoverWidth = 392;

std::optional<QRect> popoverFrame(const XServer& server)
{
    const std::optional<QString> tree = runXTool(server, QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!tree)
        return std::nullopt;
    for (const QString& line : tree->split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        for (const QString& field : fields) {
            // "392x550+300+286"
            const QStringList size = field.split(QLatin1Char('x'));
            if (size.size() != 2 || size[0].toInt() != popoverWidth)
                continue;
            const QStringList rest = size[1].split(QLatin1Char('+'));
            if (rest.size() == 3) {
                const QString id = fields.first();
                const std::optional<QString> state = runXTool(server, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
                if (state && state->contains(QStringLiteral("IsViewable")))
                    return QRect(rest[1].toInt(), rest[2].toInt(), popoverWidth, rest[0].toInt());
            }
        }
    }
    return std::nullopt;
}

// The application's mapped windows, as xdotool counts them.
int mappedWindows(const XServer& server)
{
    const std::optional<QString> found = runXTool(
        server, QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("pierlane")});
    return found ? int(found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : 0;
}

// Opens the pane's source menu with the pointer: its button sits at the left
// of the controls row, above the open-in-notch button and the footer. The
// row's height follows the fonts, so a few heights are tried from the
// bottom up until a menu window appears.
bool openSourceMenu(const ScreenReadShell& shell, const QRect& popover)
{
    const int before = mappedWindows(shell.server);
    for (const int fromBottom : {85, 80, 90, 75, 95, 100, 105}) {
        if (!shell.clickAt(QPoint(popover.left() + 16 + 30, popover.bottom() - fromBottom)))
            return false;
        if (waitUntil([&] { return mappedWindows(shell.server) > before; }, 1500))
            return true;
    }
    return false;
}

// The centre of the application's small status button window (a screen
// reader lists several objects named "PierLane"; the window manager's tools
// tell the button by its size).
std::optional<QPoint> statusButtonCentre(const XServer& server)
{
    const std::optional<QString> found = runXTool(
        server, QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("pierlane")});
    if (!found)
        return std::nullopt;
    for (const QString& id : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const std::optional<QString> geometry =
            runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        if (!geometry)
            continue;
        QHash<QString, int> values;
        for (const QString& line : geometry->split(QLatin1Char('\n')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        if (values.value(QStringLiteral("WIDTH")) <= 40 && values.value(QStringLiteral("HEIGHT")) <= 40
            && values.value(QStringLiteral("WIDTH")) >= 16)
            return QPoint(values.value(QStringLiteral("X")) + values.value(QStringLiteral("WIDTH")) / 2,
                          values.value(QStringLiteral("Y")) + values.value(QStringLiteral("HEIGHT")) / 2);
    }
    return std::nullopt;
}

bool keys(const XServer& server, const QStringList& names)
{
    for (const QString& name : names) {
        if (!runXTool(server, QStringLiteral("xdotool"), {QStringLiteral("key"), name}))
            return false;
        spinFor(150);
    }
    return true;
}

// One poll interval of the service, and the wait after which one pass has
// surely run: the interval, the discovery and the screen reader's own look.
constexpr int passMs = 5000;
constexpr int withinAPassMs = passMs + 7000;

class TokenUsageTrialX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_shell.missing(), "");
        m_codexLog = m_shell.homePath(codexDay + QStringLiteral("/rollout-2026-12-19T09-00-00-trial.jsonl"));
        m_claudeLog = m_shell.homePath(claudeProject + QStringLiteral("/0b7e3f52-trial.jsonl"));
        ASSERT_TRUE(writeLog(m_codexLog, {codexMeta(QStringLiteral("codex-trial")), codexTotals(1000, 500)}));
        // Two content blocks of one response repeat its usage: counted once.
        ASSERT_TRUE(writeLog(m_claudeLog, {claudeBlock(QStringLiteral("claude-trial"), QStringLiteral("msg_1"), 10, 200, 50, 5),
                                           claudeBlock(QStringLiteral("claude-trial"), QStringLiteral("msg_1"), 10, 200, 50, 5)}));
    }

    void TearDown() override { stopGently(m_shell.app); }

    ScreenReadShell m_shell;
    QString m_codexLog;
    QString m_claudeLog;
};

} // namespace

TEST_F(TokenUsageTrialX11Test, ANewUserSeesBothAgentsAppendedUsageAndAChosenLogUntilDisconnecting)
{
    m_shell.plantDock({WidgetKind::tokens});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();

    // Codex 1000 + 500; Claude Code 10 + 200 + 50 in, 5 out.
    const QString both = QStringLiteral("Codex, 1500 tokens; Claude Code, 265 tokens");
    ASSERT_TRUE(m_shell.hears(both, 20000)) << m_shell.heard();

    ASSERT_TRUE(printfAppend(m_codexLog, codexTotals(1800, 700)));
    ASSERT_TRUE(printfAppend(m_claudeLog, claudeBlock(QStringLiteral("claude-trial"), QStringLiteral("msg_2"), 3, 400, 0, 32)));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Codex, 2500 tokens; Claude Code, 700 tokens"), withinAPassMs))
        << m_shell.heard();

    // The pane, beside the widget.
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Codex, 2500 tokens; Claude Code, 700 tokens"))) << m_shell.heard();
    std::optional<QRect> popover;
    ASSERT_TRUE(waitUntil([&] { return (popover = popoverFrame(m_shell.server)).has_value(); }, 10000))
        << "no popover opened";

    // A log of its own, outside both agents' folders, chosen in the dialog:
    // in the menu, the second entry is the Codex submenu, whose first entry
    // chooses a file.
    const QString picked = m_shell.homePath(QStringLiteral("Downloads/rollout-from-a-colleague.jsonl"));
    ASSERT_TRUE(writeLog(picked, {codexMeta(QStringLiteral("codex-picked")), codexTotals(5000, 2000)}));
    ASSERT_TRUE(openSourceMenu(m_shell, *popover));
    ASSERT_TRUE(keys(m_shell.server, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
                                      QStringLiteral("Return")}));
    const std::optional<QString> dialog = windowTitled(m_shell.server, QStringLiteral("Choose a session JSONL log"));
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(runXTool(m_shell.server, QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *dialog}));
    ASSERT_TRUE(runXTool(m_shell.server, QStringLiteral("xdotool"),
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), picked}));
    ASSERT_TRUE(keys(m_shell.server, {QStringLiteral("Return")}));
    // Only the chosen log counts now: the discovered ones are left.
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Codex, 7000 tokens"), withinAPassMs)) << m_shell.heard();

    // The chosen log is followed: a line appended shows, and the read of it
    // leaves its access time at or after its change.
    ASSERT_TRUE(printfAppend(picked, codexTotals(5100, 2100)));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Codex, 7200 tokens"), withinAPassMs)) << m_shell.heard();
    const Times followed = timesOf(picked);
    EXPECT_GE(followed.accessed, followed.modified);

    // Disconnect, the menu's last entry in manual mode: the widget lists no
    // agent, and the log is not read again.
    if (!popoverFrame(m_shell.server)) {
        ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Codex, 7200 tokens"))) << m_shell.heard();
    }
    ASSERT_TRUE(waitUntil([&] { return (popover = popoverFrame(m_shell.server)).has_value(); }, 10000));
    ASSERT_TRUE(openSourceMenu(m_shell, *popover));
    ASSERT_TRUE(keys(m_shell.server, {QStringLiteral("Up"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitUntil([&] { return !m_shell.reader.hears(QStringLiteral("Codex, 7200 tokens")); }, withinAPassMs))
        << m_shell.heard();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a later change time than any read so far
    ASSERT_TRUE(printfAppend(picked, codexTotals(6000, 3000)));
    const Times appended = timesOf(picked);
    spinFor(2 * passMs + 1000);
    const Times later = timesOf(picked);
    EXPECT_EQ(later.accessed, appended.accessed) << "the disconnected log was read again";
    EXPECT_LT(later.accessed, later.modified);
    EXPECT_FALSE(m_shell.reader.hears(QStringLiteral("Codex, 9000 tokens")));
}

TEST_F(TokenUsageTrialX11Test, NothingIsReadWhileNoUsageIsShown)
{
    // A dock without the usage widget, and no pane open.
    m_shell.plantDock({WidgetKind::emoji});
    // On a session bus, as a desktop session has one: without it the media
    // helper would start again every second, and what each start reads is
    // counted to the application that waits for it.
    finishWelcomeIn(m_shell.homePath());
    QProcessEnvironment environment = shellEnvironment(m_shell.server, m_shell.homePath());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_shell.bus.address());
    ASSERT_TRUE(startQuietly(m_shell.app, buildPath("pierlane"), environment));
    ASSERT_TRUE(waitUntil([&] { return markedPanel(m_shell.server.display()).has_value(); }, 30000));
    spinFor(3000); // the start's own reading (fonts, icons, settings) is over
    const std::optional<qint64> before = bytesRead(m_shell.app.processId());
    ASSERT_TRUE(before.has_value());
    // Two megabytes the agents wrote meanwhile: a running reader would take
    // each log's new bytes within a pass.
    ASSERT_TRUE(appendToolOutput(m_codexLog, 1 << 20));
    ASSERT_TRUE(appendToolOutput(m_claudeLog, 1 << 20));
    spinFor(2 * passMs + 1000);
    const std::optional<qint64> after = bytesRead(m_shell.app.processId());
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(*after - *before, 64 * 1024) << "read " << (*after - *before) << " bytes while no usage was shown";
}

TEST_F(TokenUsageTrialX11Test, AFifoNamedLikeALogLeavesTheReadingGoing)
{
    // The newest entry of the Claude Code folder is a FIFO that no one
    // writes: opening it for reading the ordinary way would wait for ever.
    const QString fifo = m_shell.homePath(claudeProject + QStringLiteral("/x.jsonl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    m_shell.plantDock({WidgetKind::tokens});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Codex, 1500 tokens; Claude Code, 265 tokens"), 20000)) << m_shell.heard();
    spinFor(2 * passMs);
    ASSERT_TRUE(printfAppend(m_claudeLog, claudeBlock(QStringLiteral("claude-trial"), QStringLiteral("msg_2"), 3, 400, 0, 32)));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Codex, 1500 tokens; Claude Code, 700 tokens"), withinAPassMs))
        << m_shell.heard();
    EXPECT_EQ(m_shell.app.state(), QProcess::Running);
}

TEST_F(TokenUsageTrialX11Test, AFolderTheUserMayNotReadLeavesTheApplicationAnswering)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv is not installed (util-linux)";
    // The newest day of Codex sessions is locked, and a FIFO lies among the
    // Claude Code logs. Root reads any folder, so when the test runs as root
    // the application runs as "nobody", without a session bus.
    const QString locked = m_shell.homePath(QStringLiteral(".codex/sessions/2026/12/20"));
    ASSERT_TRUE(writeLog(locked + QStringLiteral("/rollout-2026-12-20T08-00-00-locked.jsonl"),
                         {codexMeta(QStringLiteral("codex-locked")), codexTotals(9, 9)}));
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_shell.homePath(claudeProject + QStringLiteral("/x.jsonl"))).constData(), 0644), 0);
    m_shell.plantDock({WidgetKind::tokens});
    finishWelcomeIn(m_shell.homePath());
    QProcessEnvironment environment = shellEnvironment(m_shell.server, m_shell.homePath());
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QString program = buildPath("pierlane");
    QStringList arguments;
    if (::geteuid() == 0) {
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), m_shell.homePath()});
        ASSERT_TRUE(chown.waitForFinished(10000) && chown.exitCode() == 0);
        // The build folder must let "nobody" start the application.
        arguments = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("--"), program};
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Unlocked again however the test ends, so that the temporary home can go.
    struct Unlock {
        QByteArray path;
        ~Unlock() { ::chmod(path.constData(), 0700); }
    } unlock{QFile::encodeName(locked)};
    m_shell.app.setProcessEnvironment(environment);
    m_shell.app.setStandardOutputFile(QProcess::nullDevice());
    m_shell.app.setStandardErrorFile(QProcess::nullDevice());
    ASSERT_TRUE(startInProcessGroup(m_shell.app, program, arguments));
    std::optional<PanelWindow> panel;
    ASSERT_TRUE(waitUntil([&] { return (panel = markedPanel(m_shell.server.display())).has_value(); }, 30000))
        << "no dock window; exit " << m_shell.app.exitCode();
    spinFor(2 * passMs); // two passes over the locked folder and the FIFO

    // Still answering: the main thread paints what a later pass read. The
    // Claude Code total goes from 265 to 700 tokens on the face.
    EXPECT_EQ(m_shell.app.state(), QProcess::Running);
    QTemporaryDir shots;
    const QImage before = shotOf(m_shell.server, panel->id, shots.path());
    ASSERT_FALSE(before.isNull()) << "import could not read the dock window";
    ASSERT_TRUE(printfAppend(m_claudeLog, claudeBlock(QStringLiteral("claude-trial"), QStringLiteral("msg_2"), 3, 400, 0, 32)));
    EXPECT_TRUE(waitUntil([&] { return shotOf(m_shell.server, panel->id, shots.path()) != before; }, withinAPassMs))
        << "the dock did not repaint the new total";
    // And the readers are not held: new bytes of a log are read within a
    // pass (the service reads up to 128 KiB of each log per pass).
    const std::optional<qint64> read = bytesRead(m_shell.app.processId());
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(appendToolOutput(m_claudeLog, 96 * 1024));
    EXPECT_TRUE(waitUntil([&] { return bytesRead(m_shell.app.processId()).value_or(0) - *read >= 96 * 1024; },
                          withinAPassMs));
}

TEST_F(TokenUsageTrialX11Test, AFifoChosenAsTheLogIsReportedAndTheApplicationAnswers)
{
    // A source the user chose before: a FIFO named like a log. Opened the
    // ordinary way it would hold the reader until someone writes to it.
    const QString fifo = m_shell.homePath(QStringLiteral("Downloads/x.jsonl"));
    QDir().mkpath(QFileInfo(fifo).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QByteArray source = R"({"url":")" + QUrl::fromLocalFile(fifo).toEncoded()
                            + R"(","kind":"file","provider":"claude"})";
    m_shell.plantDock({WidgetKind::tokens});
    ASSERT_TRUE(m_shell.launch({{QStringLiteral("tokenUsageSource"), source}})) << "no dock window; exit "
                                                                                 << m_shell.app.exitCode();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Claude Code, unavailable tokens"), 20000)) << m_shell.heard();
    spinFor(2 * passMs);

    // The settings pane, in a window of its own, says the log could not be
    // read (a reader held by the FIFO would leave it reading for ever).
    const std::optional<QPoint> status = statusButtonCentre(m_shell.server);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(m_shell.clickAt(*status));
    spinFor(1000);
    ASSERT_TRUE(keys(m_shell.server, {QStringLiteral("Down"), QStringLiteral("Return")})); // "Customize PierLane…"
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Connections"))) << m_shell.heard();
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Claude Code, unavailable tokens, Log access incomplete"))) << m_shell.heard();
    EXPECT_EQ(m_shell.app.state(), QProcess::Running);
}
