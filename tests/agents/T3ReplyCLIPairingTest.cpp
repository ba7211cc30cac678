// The agent host's pairing tool: what is read from its output (pure, table
// of outputs), and real runs of fake tools in a temporary home folder: what
// the tool is given, and that every way it misbehaves ends the run, leaves
// no process behind and fails the pairing.
#include "agents/T3ReplyCLIPairing.h"
#include "agents/T3ReplyPairingOutput.h"
#include "platform/UtilityProcess.h"

#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The prefix includes its one trailing blank. The case that adds another blank before the URL must
// fail, so the URL has to begin directly after these bytes.
const QByteArray line = "Pairing URL: ";

// The texts passed in are plain ASCII, for which Latin-1 decoding gives the same characters.
T3ReplyEndpoint endpoint(const char* text)
{
    return T3ReplyEndpoint(QString::fromLatin1(text));
}

// The token, or the failure reading the output threw.
struct Parsed {
    std::optional<QString> token;
    std::optional<T3ReplyError> error;
};

// Turns the thrown failure into a value, so one table can hold good and bad outputs. One of the
// two fields is set: the token on return, the error on a T3ReplyException.
Parsed parsed(const QByteArray& output, const T3ReplyEndpoint& chosen)
{
    try {
        return {T3ReplyPairingOutput::token(output, chosen), std::nullopt};
    } catch (const T3ReplyException& failure) {
        return {std::nullopt, failure.error()};
    }
}

// Whether a process is gone for good: no entry, or a zombie its new parent
// has not collected yet.
bool processGone(qint64 pid)
{
    // Relies on the Linux proc file system, where the entry vanishes once the process has ended
    // and been collected by its parent.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself contain blanks or a closing
    // parenthesis, so the last one is searched for. The state letter follows after one blank: in
    // "812 (t3) Z 1" the parenthesis is at 7 and the letter at 9.
    const qsizetype close = text.lastIndexOf(')');
    // Text without a parenthesis, such as an empty read from a process that ended after the open,
    // counts as gone as well.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// A home folder of the test's own, with the tool's folder made.
struct FakeHome {
    // The folder is deleted with this object. Tests create it before the pairing, so the pairing
    // is destroyed first and its tool does not lose the folder while running.
    QTemporaryDir dir;
    FakeHome() { QDir(dir.path()).mkpath(QStringLiteral(".t3/bin")); }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString writeTool(const QString& body) const
    {
        // The folder and the name together have to give the path that T3ReplyCLIPairing::toolPath
        // builds from the home folder; otherwise the pairing would find no tool.
        return writeFakeProgram(dir.filePath(QStringLiteral(".t3/bin")), QStringLiteral("t3"), body);
    }
};

// Short limits, because the hanging tools below run until these expire and the table would
// otherwise take long. Tests whose tool has to stay alive for a while raise the deadline
// themselves.
T3ReplyCLIPairing::Options quickOptions(const QString& home)
{
    T3ReplyCLIPairing::Options options;
    options.homeFolder = home;
    options.deadline = 0.5;
    options.terminationGraceMilliseconds = 300;
    return options;
}

// Pairs through the asynchronous call and waits for its one answer.
T3ReplyPairingOutcome pairOnce(T3ReplyCLIPairing& pairing, const T3ReplyEndpoint& chosen, int* answers = nullptr)
{
    std::optional<T3ReplyPairingOutcome> outcome;
    int count = 0;
    pairing.credential(chosen, [&](T3ReplyPairingOutcome given) {
        ++count;
        outcome = std::move(given);
    });
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 20000));
    // Keeps the event loop running a little after the first answer, so that a wrong second one
    // would be counted, and while the captured locals still exist.
    spinFor(50);
    if (answers)
        *answers = count;
    // When no answer came, the expectation above has already failed; the default outcome merely
    // lets the caller go on without reading an empty optional.
    return outcome.value_or(T3ReplyPairingOutcome{});
}

} // namespace

TEST(T3ReplyCLIPairingTest, theToolAndWhatItIsGivenAreFixed)
{
    EXPECT_EQ(T3ReplyCLIPairing::toolPath(QStringLiteral("/home/ada")), QStringLiteral("/home/ada/.t3/bin/t3"));
    // Each scope needs a --scope of its own, and the label is a single argument although it
    // contains a blank. That makes nine arguments, the number the fake tool checks further down.
    EXPECT_EQ(T3ReplyCLIPairing::arguments(),
              (QStringList{QStringLiteral("pair"), QStringLiteral("--scope"), QStringLiteral("orchestration:read"),
                           QStringLiteral("--scope"), QStringLiteral("orchestration:operate"), QStringLiteral("--ttl"),
                           QStringLiteral("5m"), QStringLiteral("--label"), QStringLiteral("PierLane replies")}));
    // The override holds this one variable; the rest of the environment reaches the tool by
    // inheritance, as the test with the environment variables shows.
    EXPECT_EQ(T3ReplyCLIPairing::environmentOverrides(QStringLiteral("/home/ada")),
              (QHash<QString, QString>{{QStringLiteral("T3CODE_HOME"), QStringLiteral("/home/ada/.t3")}}));
}

TEST(T3ReplyCLIPairingTest, readsTheTokenOfTheOnePairingLineForTheChosenEndpoint)
{
    const QByteArray good = "http://127.0.0.1:3773/pair#token=abc123";
    struct Case {
        const char* name;
        QByteArray output;
        const char* chosen;
        std::optional<QString> token;
        std::optional<T3ReplyError> error;
    };
    // The letter takes two bytes in UTF-8, so 8,192 of them make 16,384 bytes. Percent-encoded,
    // that is 49,152 characters in the URL and still accepted, so the limit applies to the decoded
    // token, counted in bytes. One more letter gives 16,386 and is refused.
    const QByteArray twoByteToken = QString(8192, QChar(0x00E9)).toUtf8(); // 16,384 bytes
    // The error tells two kinds of refusal apart. Unusable output, a wrong path or a wrong token
    // item is pairingFailed; a pairing URL whose scheme, host, port or user part differs from the
    // chosen endpoint is invalidEndpoint. In the separator case the literals are split after the
    // hex escapes, since the letters c, d and e would otherwise be read as further hex digits.
    const std::vector<Case> cases = {
        {"banner, blank line, carriage returns", "T3 Code 1.2\r\r" + line + good + "\r", "http://127.0.0.1:3773",
         QStringLiteral("abc123"), std::nullopt},
        {"carriage return and line feed", "hello\r\n\r\n" + line + good + "\r\nbye\r\n", "http://127.0.0.1:3773",
         QStringLiteral("abc123"), std::nullopt},
        {"vertical tab, form feed, line and paragraph separators",
         "a\vb\f" + line + good + "\xE2\x80\xA8" "c\xE2\x80\xA9" "d\xC2\x85" "e", "http://127.0.0.1:3773",
         QStringLiteral("abc123"), std::nullopt},
        {"no line end at all", line + good, "http://127.0.0.1:3773", QStringLiteral("abc123"), std::nullopt},
        {"the IPv6 loopback chosen and printed", line + "http://[::1]:3773/pair#token=six", "http://[::1]:3773",
         QStringLiteral("six"), std::nullopt},
        {"a percent-encoded token is decoded", line + "http://127.0.0.1:3773/pair#token=a%2Bb%3D%26c",
         "http://127.0.0.1:3773", QStringLiteral("a+b=&c"), std::nullopt},
        {"a plus stays a plus", line + "http://127.0.0.1:3773/pair#token=a+b", "http://127.0.0.1:3773",
         QStringLiteral("a+b"), std::nullopt},
        {"a token of 16,384 bytes", line + "http://127.0.0.1:3773/pair#token=" + QByteArray(16384, 'k'),
         "http://127.0.0.1:3773", QString(16384, QLatin1Char('k')), std::nullopt},
        {"a token of 16,384 bytes in two-byte characters",
         line + "http://127.0.0.1:3773/pair#token=" + twoByteToken.toPercentEncoding(), "http://127.0.0.1:3773",
         QString(8192, QChar(0x00E9)), std::nullopt},
        {"a token of 16,385 bytes", line + "http://127.0.0.1:3773/pair#token=" + QByteArray(16385, 'k'),
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"a token of 16,386 bytes in two-byte characters",
         line + "http://127.0.0.1:3773/pair#token=" + (twoByteToken + "\xC3\xA9").toPercentEncoding(),
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"no output", "", "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"no pairing line", "Paired nothing\n", "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"the pairing line twice", line + good + "\n" + line + good + "\n", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"two different pairing lines", line + good + "\n" + line + "http://127.0.0.1:3773/pair#token=other\n",
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"the prefix in lower case", "pairing url: " + good, "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"the prefix not at the start of the line", "> " + line + good, "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a blank before the URL", line + " " + good, "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a blank after the URL", line + good + " ", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"not a URL", line + "http://127.0.0.1:3773/pair#token=a b", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a broken percent escape", line + "http://127.0.0.1:3773/pair#token=%zz", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::pairingFailed},
        {"another path", line + "http://127.0.0.1:3773/pairing#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"no path", line + "http://127.0.0.1:3773#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"the token in a query", line + "http://127.0.0.1:3773/pair?token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a query beside the fragment", line + "http://127.0.0.1:3773/pair?x=1#token=abc", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::pairingFailed},
        {"an empty query", line + "http://127.0.0.1:3773/pair?#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"no fragment", line + "http://127.0.0.1:3773/pair", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"an empty fragment", line + "http://127.0.0.1:3773/pair#", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"the token and one further item", line + "http://127.0.0.1:3773/pair#token=abc&scope=all",
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"the token twice", line + "http://127.0.0.1:3773/pair#token=abc&token=abc", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::pairingFailed},
        {"an item of another name", line + "http://127.0.0.1:3773/pair#code=abc", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::pairingFailed},
        {"an empty token", line + "http://127.0.0.1:3773/pair#token=", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a token without a value", line + "http://127.0.0.1:3773/pair#token", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"a control character in the token", line + "http://127.0.0.1:3773/pair#token=ab%07c",
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"a line feed in the token", line + "http://127.0.0.1:3773/pair#token=ab%0Ac", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::pairingFailed},
        {"a format character in the token", line + "http://127.0.0.1:3773/pair#token=ab%E2%80%8Bc",
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::pairingFailed},
        {"output that is not UTF-8", "\xFF\xFE" + line + good, "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::pairingFailed},
        {"the IPv6 loopback while the IPv4 one was chosen", line + "http://[::1]:3773/pair#token=abc",
         "http://127.0.0.1:3773", std::nullopt, T3ReplyError::invalidEndpoint},
        {"another port", line + "http://127.0.0.1:3774/pair#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::invalidEndpoint},
        {"https", line + "https://127.0.0.1:3773/pair#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::invalidEndpoint},
        {"a host name", line + "http://localhost:3773/pair#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::invalidEndpoint},
        {"a short way of writing the address", line + "http://127.1:3773/pair#token=abc", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::invalidEndpoint},
        {"no port", line + "http://127.0.0.1/pair#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::invalidEndpoint},
        {"a user before the host", line + "http://me@127.0.0.1:3773/pair#token=abc", "http://127.0.0.1:3773",
         std::nullopt, T3ReplyError::invalidEndpoint},
        {"no authority", line + "http:/pair#token=abc", "http://127.0.0.1:3773", std::nullopt,
         T3ReplyError::invalidEndpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result = parsed(c.output, endpoint(c.chosen));
        // Both fields are compared in every case, so a refusal that still gave a token, or a
        // success with an error, would show.
        EXPECT_EQ(result.token, c.token);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(T3ReplyCLIPairingTest, outputOfExactlyTheLimitIsReadAndOneByteMoreIsRefused)
{
    const QByteArray pairing = line + "http://127.0.0.1:3773/pair#token=abc123\n";
    const QByteArray full = QByteArray(65536 - pairing.size(), 'x') + "\n";
    // The pairing line is 53 bytes with its line feed. 65,482 filler bytes, one line feed and
    // those 53 make 65,536. The filler comes first, so the token is found only if the output is
    // read to its very end.
    const QByteArray exact = full.left(65536 - pairing.size() - 1) + "\n" + pairing;
    // Guards the arithmetic above: if the sizes did not add up, the two checks below would no
    // longer test the limit.
    ASSERT_EQ(exact.size(), 65536);
    EXPECT_EQ(parsed(exact, endpoint("http://127.0.0.1:3773")).token, std::optional<QString>(QStringLiteral("abc123")));
    // The extra byte lengthens the filler line and leaves the pairing line intact, so the size is
    // the only reason to refuse.
    const Parsed over = parsed("x" + exact, endpoint("http://127.0.0.1:3773"));
    EXPECT_EQ(over.error, std::optional<T3ReplyError>(T3ReplyError::pairingFailed));
}

TEST(T3ReplyCLIPairingTest, theToolGetsTheWholeEnvironmentItsHomeAndItsArguments)
{
    FakeHome home;
    ScopedEnvironment setting("PIERLANE_PAIR_USER_SETTING", QByteArray("kept"));
    // A variable the other helper processes never see: the user's own tool does.
    ScopedEnvironment shell("BASH_ENV", QByteArray("/nonexistent/users-bash-env"));
    // The user's environment already has this variable with another folder. The tool must see the
    // folder inside the test's home instead, so the override has to win over the inherited value.
    ScopedEnvironment replaced("T3CODE_HOME", QByteArray("/elsewhere"));
    // Every check ends the script with a status of its own, and a status other than 0 fails the
    // pairing. "$*" joins the arguments with blanks and cannot show where one ends, so "$#" and
    // "$9" prove that the label arrived whole. The read succeeds only if a line is waiting on
    // standard input, which must therefore be empty. The banner and the text on standard error
    // must not disturb the token.
    home.writeTool(QStringLiteral(
        "[ \"$*\" = 'pair --scope orchestration:read --scope orchestration:operate --ttl 5m --label PierLane replies' ] || exit 3\n"
        "[ \"$#\" = 9 ] && [ \"$9\" = 'PierLane replies' ] || exit 4\n"
        "[ \"$T3CODE_HOME\" = '%1/.t3' ] || exit 5\n"
        "[ \"$PIERLANE_PAIR_USER_SETTING\" = kept ] || exit 6\n"
        "[ \"$BASH_ENV\" = /nonexistent/users-bash-env ] || exit 7\n"
        "read anything && exit 8\n"
        "echo 'Waiting for T3 Code...'\n"
        "echo 'diagnostics' >&2\n"
        "echo 'Pairing URL: http://127.0.0.1:3773/pair#token=tok-from-the-tool'\n")
                       .arg(home.path()));
    T3ReplyCLIPairing pairing(quickOptions(home.path()));
    int answers = 0;
    const T3ReplyPairingOutcome outcome = pairOnce(pairing, endpoint("http://127.0.0.1:3773"), &answers);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.token, QStringLiteral("tok-from-the-tool"));
    EXPECT_EQ(outcome.error, std::nullopt);
    // The success must be reported once; pairOnce kept listening after the first answer to make
    // this count meaningful.
    EXPECT_EQ(answers, 1);
}

TEST(T3ReplyCLIPairingTest, everyMisbehavingToolEndsTheRunAndFailsThePairing)
{
    struct Case {
        const char* name;
        QString body; // %1: the tool's pid file, %2: its child's pid file
        bool hasChild;
        std::optional<QString> token;
        std::optional<T3ReplyError> error;
    };
    // Written before anything else, so the process id is known even for a tool that is killed
    // later. "$$" is the shell itself, and a body that uses exec keeps that id for the program
    // replacing it.
    const QString record = QStringLiteral("echo $$ > '%1'\n");
    const QString pairingLine = QStringLiteral("echo 'Pairing URL: http://127.0.0.1:3773/pair#token=tok'\n");
    // A pairing line counts only when the tool also ends in time and with status 0: printed before
    // "exit 1", or before a wait that outlasts the deadline, it is discarded. In the child cases
    // "$!" is the background subshell, which exec turns into the sleep, so the second file names
    // the process holding the pipe. An ignored TERM stays ignored across exec, so ending these
    // processes takes more than a polite request.
    const std::vector<Case> cases = {
        {"good output", record + pairingLine, false, QStringLiteral("tok"), std::nullopt},
        {"a valid line, then status 1", record + pairingLine + QStringLiteral("exit 1"), false, std::nullopt,
         T3ReplyError::pairingFailed},
        {"no pairing line", record + QStringLiteral("echo 'Paired.'"), false, std::nullopt,
         T3ReplyError::pairingFailed},
        {"a bad URL", record + QStringLiteral("echo 'Pairing URL: http://127.0.0.1:3773/pair?token=tok'"), false,
         std::nullopt, T3ReplyError::pairingFailed},
        {"no token", record + QStringLiteral("echo 'Pairing URL: http://127.0.0.1:3773/pair#code=tok'"), false,
         std::nullopt, T3ReplyError::pairingFailed},
        {"another endpoint", record + QStringLiteral("echo 'Pairing URL: http://127.0.0.1:9/pair#token=tok'"), false,
         std::nullopt, T3ReplyError::invalidEndpoint},
        {"sleeps past the deadline", record + QStringLiteral("sleep 60"), false, std::nullopt,
         T3ReplyError::pairingFailed},
        // Ignored signals are inherited: the sleep ignores the request too.
        {"ignores the request to end", record + QStringLiteral("trap '' TERM\nsleep 60"), false, std::nullopt,
         T3ReplyError::pairingFailed},
        {"a child holds the pipe while the tool waits",
         record + QStringLiteral("(trap '' TERM; exec sleep 60) &\necho $! > '%2'\n") + pairingLine
             + QStringLiteral("trap '' TERM\nwait"),
         true, std::nullopt, T3ReplyError::pairingFailed},
        // The tool's own output is complete when it ends; the child still
        // holding the pipe is killed with the group, without waiting for it.
        {"a child holds the pipe after the tool ended",
         record + QStringLiteral("(trap '' TERM; exec sleep 60) &\necho $! > '%2'\n") + pairingLine, true,
         QStringLiteral("tok"), std::nullopt},
        {"endless output", record + QStringLiteral("exec /usr/bin/yes 'Pairing URL: '"), false, std::nullopt,
         T3ReplyError::pairingFailed},
        {"endless output, ignoring the request to end",
         record + QStringLiteral("trap '' TERM\nwhile :; do echo 'Pairing URL: http://127.0.0.1:3773/pair#token=tok'; done"),
         false, std::nullopt, T3ReplyError::pairingFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        const QString pidFile = home.file(QStringLiteral("tool.pid"));
        const QString childFile = home.file(QStringLiteral("child.pid"));
        // replace leaves a body without "%2" as it is, where QString::arg would warn about a
        // missing place marker. It changes the string in place, hence the copy of the constant
        // case.
        home.writeTool(QString(c.body).replace(QStringLiteral("%1"), pidFile).replace(QStringLiteral("%2"), childFile));
        T3ReplyCLIPairing pairing(quickOptions(home.path()));
        const T3ReplyPairingOutcome outcome = pairOnce(pairing, endpoint("http://127.0.0.1:3773"));
        EXPECT_EQ(outcome.succeeded() ? std::optional<QString>(outcome.token) : std::nullopt, c.token);
        EXPECT_EQ(outcome.error, c.error);
        // The tool did start and nobody cancelled it, so its misbehaviour must appear in the error
        // field and not in either of these.
        EXPECT_TRUE(outcome.launchError.isEmpty());
        EXPECT_FALSE(outcome.cancelled);
        const qint64 tool = readText(pidFile).trimmed().toLongLong();
        // An empty file gives 0, and there is no process entry for 0, so processGone would be true
        // without having checked anything. Process 1 is the system's first process and cannot be
        // the tool.
        ASSERT_GT(tool, 1);
        // No further waiting here: the tool must have ended by the time pairOnce returns.
        EXPECT_TRUE(processGone(tool));
        if (c.hasChild) {
            const qint64 child = readText(childFile).trimmed().toLongLong();
            ASSERT_GT(child, 1);
            // The child gets extra time, because the pairing answers once it has dealt with the
            // tool and does not wait for the child to disappear.
            EXPECT_TRUE(waitUntil([&] { return processGone(child); }));
        }
    }
}

TEST(T3ReplyCLIPairingTest, aToolThatCannotBeRunFailsWithoutAProcess)
{
    struct Case {
        const char* name;
        QByteArray content; // empty: no file
        QFile::Permissions permissions;
        // Unlike the tables above, a failure may leave this empty: a tool the system refuses to
        // start is reported through the launch error text instead.
        std::optional<T3ReplyError> error;
        bool launchError;
    };
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The first two are recognised as unusable and give pairingFailed without a launch error. The
    // third has the right permissions, so the problem appears only when the system is asked to
    // start it. The script in the second leaves a file named after itself with ".ran" if it is run
    // after all.
    const std::vector<Case> cases = {
        {"no file at the tool's place", {}, {}, T3ReplyError::pairingFailed, false},
        {"not executable", "#!/bin/sh\ntouch \"$0.ran\"\n", QFile::ReadOwner | QFile::WriteOwner,
         T3ReplyError::pairingFailed, false},
        {"executable, but no program the system can start", "\x01\x02 not a program\n", executable, std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        const QString tool = T3ReplyCLIPairing::toolPath(home.path());
        if (!c.content.isEmpty()) {
            QFile file(tool);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            // Linux refuses to execute a file that is still open for writing, so it has to be
            // closed before the pairing tries it.
            file.close();
            // Set explicitly, because a newly created file has no execute permission; without this
            // the third case would be just another non-executable file.
            file.setPermissions(c.permissions);
        }
        T3ReplyCLIPairing pairing(quickOptions(home.path()));
        const T3ReplyPairingOutcome outcome = pairOnce(pairing, endpoint("http://127.0.0.1:3773"));
        EXPECT_FALSE(outcome.succeeded());
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(!outcome.launchError.isEmpty(), c.launchError);
        EXPECT_TRUE(outcome.token.isEmpty());
        // The marker file would reveal that the non-executable script was run in some other way,
        // for instance by passing it to a shell.
        EXPECT_FALSE(QFile::exists(tool + QStringLiteral(".ran")));
    }
}

TEST(T3ReplyCLIPairingTest, aCancelledRequestAnswersCancelledOnceTheToolHasEnded)
{
    FakeHome home;
    const QString release = home.file(QStringLiteral("release"));
    // The tool waits until the test creates the release file, so the test decides when it ends and
    // can look at the time between cancelling and that end.
    home.writeTool(waitForFile(release)
                   + QStringLiteral("echo 'Pairing URL: http://127.0.0.1:3773/pair#token=late'\n"));
    T3ReplyCLIPairing::Options options = quickOptions(home.path());
    // The short default deadline could end the waiting tool by itself, and the answer would then
    // no longer depend on the release file.
    options.deadline = 15;
    T3ReplyCLIPairing pairing(options);
    std::optional<T3ReplyPairingOutcome> outcome;
    int answers = 0;
    const std::shared_ptr<T3ReplyPairingRequest> request
        = pairing.credential(endpoint("http://127.0.0.1:3773"), [&](T3ReplyPairingOutcome given) {
              ++answers;
              outcome = std::move(given);
          });
    request->cancel();
    spinFor(100);
    // Cancelling does not answer at once. The tool is still waiting for its file here, so an early
    // answer would claim an end that has not happened.
    EXPECT_FALSE(outcome.has_value());
    touch(release);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 15000));
    spinFor(50);
    EXPECT_EQ(answers, 1);
    // The tool ends normally with a valid pairing line, yet the cancellation decides the outcome
    // and the token "late" is dropped.
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_TRUE(outcome->token.isEmpty());
}

TEST(T3ReplyCLIPairingTest, destroyingThePairingKillsItsToolAndAnswersNothing)
{
    FakeHome home;
    const QString pidFile = home.file(QStringLiteral("tool.pid"));
    home.writeTool(QStringLiteral("echo $$ > '%1'\nsleep 60").arg(pidFile));
    T3ReplyCLIPairing::Options options = quickOptions(home.path());
    // Far longer than the five seconds allowed below, so an end of the tool within that time comes
    // from destroying the pairing and not from the deadline.
    options.deadline = 30;
    // Lives outside the block, since a wrong late callback would write to it after the pairing is
    // gone.
    bool answered = false;
    {
        T3ReplyCLIPairing pairing(options);
        pairing.credential(endpoint("http://127.0.0.1:3773"), [&](T3ReplyPairingOutcome) { answered = true; });
        // The pairing must not be destroyed before the tool has recorded its id, or there would be
        // no process to look for. The shell creates the file before echo writes to it, so the
        // content is awaited and not just the file.
        ASSERT_TRUE(waitUntil([&] { return !readText(pidFile).trimmed().isEmpty(); }, 10000));
    }
    const qint64 tool = readText(pidFile).trimmed().toLongLong();
    ASSERT_GT(tool, 1);
    // The script would sleep for 60 on its own, so it can be gone this early only because it was
    // killed.
    EXPECT_TRUE(waitUntil([&] { return processGone(tool); }, 5000));
    // Gives an answer still queued in the event loop the chance to arrive; checking at once could
    // miss it.
    spinFor(200);
    EXPECT_FALSE(answered);
}
