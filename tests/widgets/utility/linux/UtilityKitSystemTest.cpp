// The kit's system commands: which host may be pinged and how, the terminal's
// working directory, the microphone toggle that only ever publishes the real
// state, the keyed DNS flush and hidden-files jobs. Every program is a small
// script in the test's own folder.
#include "widgets/utility/UtilityKit.h"

#include "platform/linux/LinuxSystemControls.h"
#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Sets the ordinary clipboard and not the X11 selection. It belongs to the whole process, so a
// test has to set its own text before each use.
void setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// A kit whose every program is a script that fails, so no test reaches a real
// system program by accident.
std::unique_ptr<UtilityKit> makeKit(const QString& folder)
{
    // The failing script lives in `folder`, so the caller's temporary folder must outlive the kit;
    // the tests declare it first.
    auto kit = std::make_unique<UtilityKit>();
    const QString fail = writeFakeProgram(folder, QStringLiteral("fail"), QStringLiteral("exit 1"));
    UtilityPrograms& p = kit->programs;
    for (QString* program : {&p.ping, &p.terminal, &p.brew})
        *program = fail;
    LinuxSystemControls::Programs system;
    for (QString* program : {&system.nmcli, &system.rfkill, &system.gsettings, &system.pactl, &system.resolvectl,
                             &system.loginctl, &system.systemctl})
        *program = fail;
    // The kit takes its programs from two places, its own `programs` and the system controls, and
    // both have to be replaced.
    kit->setSystemControls(std::make_shared<LinuxSystemControls>(system));
    return kit;
}

// The system's switches with one program replaced by a test script.
void useSystemProgram(UtilityKit& kit, QString LinuxSystemControls::Programs::*program, const QString& path)
{
    // Swaps the whole set of controls. Entries other than `program` get the defaults of `Programs`
    // and not the failing script from `makeKit`, and a second call drops the program set by the
    // first.
    LinuxSystemControls::Programs system;
    system.*program = path;
    kit.setSystemControls(std::make_shared<LinuxSystemControls>(system));
}

// Shell text that writes each argument on its own line into `file`.
QString logArguments(const QString& file)
{
    // One line per argument shows where each argument ends, even if it contains spaces. The log is
    // appended to, so a second run shows up as extra lines. `file` stands in single quotes and
    // must not contain one.
    return QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n").arg(file);
}

} // namespace

TEST(UtilityKitSystemTest, onlyAHostNameOrAddressIsPinged)
{
    struct Case {
        QString text;
        std::optional<QString> host;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("  example.com\n"), QStringLiteral("example.com")},
        {QStringLiteral("http://example.com/x"), QStringLiteral("example.com")},
        {QStringLiteral("https://user@Sub.Example.org:8443/path?q=1"), QStringLiteral("sub.example.org")},
        {QStringLiteral("[::1]"), QStringLiteral("::1")},
        {QStringLiteral("::1"), QStringLiteral("::1")},
        {QStringLiteral("http://[::1]:80/"), QStringLiteral("::1")},
        {QStringLiteral("b\u00fccher.example"), QStringLiteral("xn--bcher-kva.example")},
        {QStringLiteral("-oProxyCommand=x"), std::nullopt},
        {QStringLiteral("-c"), std::nullopt},
        {QStringLiteral("a b"), std::nullopt},
        {QStringLiteral("$(id)"), std::nullopt},
        {QStringLiteral("`id`"), std::nullopt},
        {QStringLiteral("host;id"), std::nullopt},
        {QStringLiteral("host|id"), std::nullopt},
        {QStringLiteral("example.com -c 9"), std::nullopt},
        {QStringLiteral("ftp://example.com/"), std::nullopt},
        {QStringLiteral("http://-x.example/"), std::nullopt},
        {QStringLiteral("999.1.1.1"), std::nullopt},
        {QStringLiteral("a..b"), std::nullopt},
        {QStringLiteral("[::1]; id"), std::nullopt},
        {QString(QStringLiteral("a").repeated(64) + QStringLiteral(".example")), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UtilityKit::pingHost(c.text), c.host);
    }
}

TEST(UtilityKitSystemTest, pingTextReadsTheRoundTripOrTheFailure)
{
    struct Case {
        UtilityProcessOutcome outcome;
        int status;
        QString output;
        QString text;
    };
    // The outcome counts before the exit status: the timed-out and launch-failed rows both carry
    // status 0, yet neither reads as a success. A clean exit without a time in its output gives
    // "Reached", and "time<1 ms" keeps its "<".
    const std::vector<Case> cases = {
        {UtilityProcessOutcome::exited, 0, QStringLiteral("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms\n"),
         QStringLiteral("0.045 ms")},
        {UtilityProcessOutcome::exited, 0, QStringLiteral("reply time<1 ms"), QStringLiteral("<1 ms")},
        {UtilityProcessOutcome::exited, 0, QStringLiteral("1 packets transmitted"), QStringLiteral("Reached")},
        {UtilityProcessOutcome::exited, 1, QStringLiteral("1 packets transmitted, 0 received"), QStringLiteral("No reply")},
        {UtilityProcessOutcome::timedOut, 0, QString(), QStringLiteral("No reply")},
        {UtilityProcessOutcome::launchFailed, 0, QString(), QStringLiteral("Ping failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UtilityKit::pingText({c.outcome, c.status, c.output}), c.text);
    }
}

TEST(UtilityKitSystemTest, pingRunsOnceWithAnArgumentListAndPublishesTheTime)
{
    QTemporaryDir dir;
    auto kit = makeKit(dir.path());
    const QString arguments = dir.filePath(QStringLiteral("arguments"));
    kit->programs.ping = writeFakeProgram(dir.path(), QStringLiteral("ping"),
                                          logArguments(arguments)
                                              + QStringLiteral("echo '64 bytes from x: icmp_seq=1 ttl=64 time=1.5 ms'"));

    // Text that is not a host is refused before any process starts, so the status can be checked
    // at once, without waiting.
    setClipboard(QStringLiteral("$(touch pwned)"));
    kit->pingClipboardHost();
    EXPECT_EQ(kit->pingStatus(), QStringLiteral("Copy a host"));
    EXPECT_FALSE(kit->commands().isRunning(QStringLiteral("ping")));

    setClipboard(QStringLiteral("http://example.com/x"));
    kit->pingClipboardHost();
    EXPECT_EQ(kit->pingStatus(), QStringLiteral("Pinging\u2026"));
    // The script prints "time=1.5 ms", and the status changes from the pending text to just that
    // time.
    ASSERT_TRUE(waitUntil([&] { return kit->pingStatus() == QStringLiteral("1.5 ms"); }));
    // `--` ends the options, so the host after it can only be an operand. As the log is appended
    // to, the exact match also proves that ping ran once.
    EXPECT_EQ(readText(arguments), QStringLiteral("-c\n1\n-W\n2\n--\nexample.com\n"));
    // The file would exist if the first clipboard text had been run by a shell in the test's
    // working directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST(UtilityKitSystemTest, terminalStartsInTheFolderWhateverItsName)
{
    QTemporaryDir dir;
    auto kit = makeKit(dir.path());
    // The name mixes both kinds of quotes, spaces and two forms of command substitution, so it
    // would break or run something if it were pasted into a shell command line.
    const QString folder = dir.path() + QStringLiteral("/it's \"$(touch pwned)\" `id` dir");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString seen = dir.filePath(QStringLiteral("cwd"));
    // The path is written to a ".part" file and then renamed, so once `seen` exists its content is
    // complete and the wait below cannot read half a line.
    kit->programs.terminal = writeFakeProgram(dir.path(), QStringLiteral("terminal"),
                                              QStringLiteral("pwd -P > '%1.part'; mv '%1.part' '%1'").arg(seen));
    kit->frontFolderReader = [folder] { return folder; };

    kit->openTerminalHere();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(seen); }));
    // `pwd -P` resolves symbolic links, so the expected side has to be the canonical path as well;
    // the temporary folder may itself be reached through a link.
    EXPECT_EQ(readText(seen).trimmed(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(kit->terminalStatus(), folder);
    // A substitution that ran would leave its file in the working directory of whichever shell ran
    // it, so both the terminal's folder and the scripts' folder are checked.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));

    // A folder that does not exist is treated like having no file manager window, and the status
    // is there as soon as the call returns.
    kit->frontFolderReader = [&dir] { return dir.filePath(QStringLiteral("missing")); };
    kit->openTerminalHere();
    EXPECT_EQ(kit->terminalStatus(), QStringLiteral("No file manager window"));
}

TEST(UtilityKitSystemTest, micMuteOnlyEverPublishesTheStateTheSystemReports)
{
    struct Case {
        const char* name;
        int toggleExit;
        QString readBack; // shell text for get-source-mute
        bool muted;
        QString status;
    };
    // The toggle's exit code decides whether an error is shown, while the read-back decides
    // `muted`. With exit 1 and "Mute: yes" the kit reports the failure and still shows the
    // microphone as muted. When the answer cannot be read or understood, `muted` keeps the false
    // it started with.
    const std::vector<Case> cases = {
        {"toggled", 0, QStringLiteral("echo 'Mute: yes'"), true, QStringLiteral("Muted")},
        {"toggled back", 0, QStringLiteral("echo 'Mute: no'"), false, QStringLiteral("Live")},
        {"toggle failed, state readable", 1, QStringLiteral("echo 'Mute: yes'"), true,
         QStringLiteral("Could not change the microphone")},
        {"toggle failed, state unreadable", 1, QStringLiteral("exit 1"), false,
         QStringLiteral("Could not change the microphone")},
        {"toggled, answer not understood", 0, QStringLiteral("echo 'Stumm: ja'"), false,
         QStringLiteral("Microphone state unknown")},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto kit = makeKit(dir.path());
        ASSERT_FALSE(kit->micMuted());
        const QString calls = dir.filePath(QStringLiteral("calls"));
        // The script logs each call, ends with the row's exit code for `set-source-mute`, and
        // otherwise runs the row's read-back text.
        useSystemProgram(*kit, &LinuxSystemControls::Programs::pactl, writeFakeProgram(
            dir.path(), QStringLiteral("pactl%1").arg(index++),
            QStringLiteral("echo \"$*\" >> '%1'\n"
                           "if [ \"$1\" = set-source-mute ]; then exit %2; fi\n"
                           "%3")
                .arg(calls)
                .arg(c.toggleExit)
                .arg(c.readBack)));
        kit->toggleMicMute();
        // A new kit has an empty microphone status, so the first text to appear is the result of
        // this toggle.
        ASSERT_TRUE(waitUntil([&] { return !kit->micStatus().isEmpty(); }));
        EXPECT_EQ(kit->micMuted(), c.muted);
        EXPECT_EQ(kit->micStatus(), c.status);
        // The state is read back after the toggle in each row, even when the toggle itself failed.
        EXPECT_EQ(readText(calls),
                  QStringLiteral("set-source-mute @DEFAULT_SOURCE@ toggle\nget-source-mute @DEFAULT_SOURCE@\n"));
    }
}

TEST(UtilityKitSystemTest, aSecondFlushWhileOneRunsIsRefusedAndChangesNothing)
{
    QTemporaryDir dir;
    auto kit = makeKit(dir.path());
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const QString release = dir.filePath(QStringLiteral("release"));
    // The script logs its arguments and then blocks until `release` exists, which keeps the first
    // flush running for as long as the test needs.
    useSystemProgram(*kit, &LinuxSystemControls::Programs::resolvectl,
                     writeFakeProgram(dir.path(), QStringLiteral("resolvectl"), logArguments(runs) + waitForFile(release)));

    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flush cache"));
    EXPECT_TRUE(kit->flushDNS());
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));
    int changes = 0;
    // Connected after the first flush has started, so its own change to "Flushing…" is not
    // counted.
    QObject::connect(kit.get(), &UtilityKit::textsChanged, [&] { ++changes; });
    EXPECT_FALSE(kit->flushDNS());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(kit->dnsStatus(), QStringLiteral("Flushing\u2026"));

    touch(release);
    ASSERT_TRUE(waitUntil([&] { return kit->dnsStatus() == QStringLiteral("Flushed"); }));
    // A single line in the log shows that the refused flush did not start the program and was not
    // queued for later either.
    EXPECT_EQ(readText(runs), QStringLiteral("flush-caches\n"));

    useSystemProgram(*kit, &LinuxSystemControls::Programs::resolvectl,
                     writeFakeProgram(dir.path(), QStringLiteral("broken"), QStringLiteral("exit 1")));
    // Once the first flush has ended a new one is accepted, and its failure replaces "Flushed".
    EXPECT_TRUE(kit->flushDNS());
    EXPECT_TRUE(waitUntil([&] { return kit->dnsStatus() == QStringLiteral("Flush failed"); }));
}

TEST(UtilityKitSystemTest, hiddenFilesTakeTheNewValueOnlyWhenTheSettingWasWritten)
{
    for (const bool writes : {true, false}) {
        SCOPED_TRACE(writes);
        QTemporaryDir dir;
        auto kit = makeKit(dir.path());
        const QString calls = dir.filePath(QStringLiteral("calls"));
        // `get` answers false whatever was set before, and only `set` takes the exit code under
        // test. The value expected after a successful write therefore comes from the kit and not
        // from a second read.
        useSystemProgram(*kit, &LinuxSystemControls::Programs::gsettings, writeFakeProgram(
            dir.path(), QStringLiteral("gsettings"),
            QStringLiteral("echo \"$*\" >> '%1'\n"
                           "if [ \"$1\" = get ]; then echo false; exit 0; fi\n"
                           "exit %2")
                .arg(calls)
                .arg(writes ? 0 : 1)));
        EXPECT_TRUE(kit->toggleHiddenFiles());
        // Called before the event loop runs again, so the first job is still going and the second
        // toggle is refused.
        EXPECT_FALSE(kit->toggleHiddenFiles());
        ASSERT_TRUE(waitUntil([&] { return !kit->commands().isRunning(QStringLiteral("hiddenFiles")); }));
        // Leaves the event loop a little more time, so that a value published just after the job
        // ends is seen as well.
        spinFor(20);
        EXPECT_EQ(kit->hiddenFiles(), writes);
        // The current value is read first and its opposite written: false leads to `set ... true`.
        // The calls are the same whether or not the write succeeds, and the refused toggle adds
        // none.
        EXPECT_EQ(readText(calls), QStringLiteral("get org.gtk.gtk4.Settings.FileChooser show-hidden\n"
                                                  "set org.gtk.gtk4.Settings.FileChooser show-hidden true\n"));
    }
}

TEST(UtilityKitSystemTest, smallRules)
{
    // Units step by 1000, not 1024, with no decimals for KB and one from MB upwards. The unit is
    // chosen before rounding, which is why 999999 reads "1000 KB" and not "1.0 MB".
    const std::vector<std::pair<quint64, QString>> sizes = {
        {999, QStringLiteral("999 B")},
        {1000, QStringLiteral("1 KB")},
        {999999, QStringLiteral("1000 KB")},
        {1000000, QStringLiteral("1.0 MB")},
        {1500000000, QStringLiteral("1.5 GB")},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(UtilityKit::byteLabel(bytes), text) << bytes;

    EXPECT_EQ(UtilityKit::muteState(QStringLiteral("Mute: yes\n")), true);
    EXPECT_EQ(UtilityKit::muteState(QStringLiteral("Mute: no")), false);
    // An answer other than yes or no gives no state at all, so it cannot be mistaken for unmuted.
    EXPECT_EQ(UtilityKit::muteState(QStringLiteral("Mute: maybe")), std::nullopt);
    EXPECT_EQ(UtilityKit::muteState(QString()), std::nullopt);

    EXPECT_EQ(UtilityKit::hostFrom(QStringLiteral(" https://example.com/a ")), QStringLiteral("example.com"));
    // `hostFrom` answers with a prompt to show when there is no link, unlike `pingHost`, which
    // returns nullopt. Its result is a text for display and not necessarily a host.
    EXPECT_EQ(UtilityKit::hostFrom(QStringLiteral("plain words")), QStringLiteral("Copy a link"));
}
