// The utility kit's system side: radio and setting toggles, the commands it
// runs as keyed background jobs, and the small readouts of this computer.
// Where the desktop offers no equivalent of an action, the action says so in
// its status instead of pretending.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

#include "platform/ChildProcess.h"
#include "platform/FileReveal.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>

namespace pierlane {

namespace utilitysystem {

// The clock starts inside the first call, so that call returns about zero and later ones count
// from there. The values only mean something as differences between two calls in the same process.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// Only the timeout is set here; the other options keep their defaults. The token is passed on by
// reference, so it has to outlive the run.
UtilityProcessResult runCommand(const QString& program, const QStringList& arguments, double timeout,
                                UtilityProcessCancellation& token)
{
    UtilityProcess::Options options;
    options.timeout = timeout;
    return UtilityProcess::run(program, arguments, options, token);
}

QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The read is bounded, so a file that turns out large costs at most 64 KiB. A blank file gives
    // the same empty text as one that can't be opened, and callers can't tell the two apart.
    return QString::fromUtf8(file.read(65536)).trimmed();
}

bool isIPv4(const QString& host)
{
    // Splitting keeps empty parts, so "1..2.3" still yields four parts and is turned down by the
    // empty check below.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        // The length limit comes before toInt, so the number can be 999 at most and can't
        // overflow.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part) {
            // Comparing with ASCII digits turns down signs and digits of other scripts; toInt
            // alone would accept "+12".
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// An IPv6 literal in its canonical text, or nothing.
std::optional<QString> ipv6(const QString& host)
{
    // A colon is required, so plain names and dotted IPv4 addresses leave here before the URL
    // parser sees them.
    if (!host.contains(QLatin1Char(':')))
        return std::nullopt;
    for (QChar c : host) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return std::nullopt;
    }
    // QUrl does the real parsing: a bracketed host has to be a valid IPv6 address. host() then
    // returns it without brackets in short lower case, so "2001:DB8:0:0:0:0:0:1" becomes
    // "2001:db8::1".
    const QUrl url(QStringLiteral("http://[") + host + QStringLiteral("]/"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// A host name in its ASCII (IDNA) form when every label is letters, digits
// and inner hyphens; nothing otherwise.
std::optional<QString> asciiHostName(const QString& host)
{
    // The limits below apply to the ASCII form, which can be longer than what was typed:
    // "bücher.de" becomes "xn--bcher-kva.de". A name that can't be converted comes back empty.
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (ace.isEmpty() || ace.size() > 253)
        return std::nullopt;
    const QStringList labels = ace.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        // An empty label also means a doubled or trailing dot, so "a..b" and "example.com." yield
        // nothing.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return std::nullopt;
        for (QChar c : label) {
            const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
            if (!ok)
                return std::nullopt;
        }
    }
    // All-numeric names that are not valid addresses ("999.1.1.1") are no host.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(ace).hasMatch())
        return std::nullopt;
    return ace.toLower();
}

QString executable(const QString& name)
{
    // The result is an absolute path, or empty when the search path holds no such program.
    return QStandardPaths::findExecutable(name);
}

} // namespace utilitysystem

using namespace utilitysystem;

// An empty field means that the program was not found, so test the field before running it.
UtilityPrograms UtilityPrograms::standard()
{
    UtilityPrograms programs;
    programs.ping = executable(QStringLiteral("ping"));
    programs.terminal = executable(QStringLiteral("x-terminal-emulator"));
    programs.brew = executable(QStringLiteral("brew"));
    programs.gio = executable(QStringLiteral("gio"));
    programs.opener = executable(QStringLiteral("xdg-open"));
    const QString linuxbrew = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
    // A brew on the search path wins; the fixed location is tried only when there is none.
    if (programs.brew.isEmpty() && QFileInfo(linuxbrew).isExecutable())
        programs.brew = linuxbrew;
    return programs;
}

// Assigns the members directly, without setFlag or setText, so no change signal is emitted from
// here. Values that describe the same thing have to agree, such as the one listening port and "1
// local listener".
void UtilityKit::applySamples()
{
    m_hiddenFiles = true;
    m_micMuted = true;
    m_trashCount = 12;
    m_trashSnapshot = UtilityTrashSnapshot::full(12, true);
    m_listeningPorts = {QStringLiteral("127.0.0.1:3000")};
    m_userName = QStringLiteral("demo");
    m_hostName = QStringLiteral("demo-host.local");
    m_dnsStatus = QStringLiteral("Ready");
    m_pingStatus = QStringLiteral("12 ms");
    m_terminalStatus = QStringLiteral("~/Desktop");
    m_diskFree = QStringLiteral("128 GB free");
    m_randomHex = QStringLiteral("#AB12CD");
    m_qrStatus = QStringLiteral("Ready");
    m_lastShot = QStringLiteral("Desktop");
    m_portsStatus = QStringLiteral("1 local listener");
    m_netPulse = QStringLiteral("12 sent \u00b7 8 recv");
    m_loadAverage = QStringLiteral("1.24");
    m_processCount = QStringLiteral("312");
    m_finderPath = QStringLiteral("~/Desktop");
    m_revealStatus = QStringLiteral("Ready");
    m_fileURIStatus = QStringLiteral("file:///home/demo");
    m_shotsStatus = QStringLiteral("~/Desktop");
    m_brewStatus = QStringLiteral("2 outdated");
    m_ejectStatus = QStringLiteral("1 disk");
    m_downloadsStatus = QStringLiteral("3 files");
    m_caffeinateStatus = QStringLiteral("Ready");
}

// `field` refers to one of the kit's own toggles. It is changed before the signal goes out, so a
// slot that reads it sees the new value; setting the value it already has emits nothing.
void UtilityKit::setFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    emit togglesChanged();
}

void UtilityKit::copyToClipboard(const QString& text)
{
    // The text goes out unmarked and its beginning becomes the visible caption, so a secret must
    // not take this path.
    writeClipboard(text, false);
}

// The job holds its own copies of program, arguments and timeout, since the caller's references
// may be gone by the time it runs. `receive` is handed the kit as a parameter and is skipped if
// the kit was destroyed meanwhile, so it need not capture `this`. The return value is the worker's
// answer to the request.
bool UtilityKit::command(const QString& key, const QString& program, const QStringList& arguments, double timeout,
                         std::function<void(UtilityKit&, const UtilityProcessResult&)> receive)
{
    QPointer<UtilityKit> self(this);
    return m_commands->request(
        key,
        [program, arguments, timeout](UtilityProcessCancellation& token) {
            return runCommand(program, arguments, timeout, token);
        },
        [self, receive = std::move(receive)](const UtilityProcessResult& result) {
            if (self)
                receive(*self, result);
        });
}

QString UtilityKit::frontFolder() const
{
    // The home folder stands in only when no reader is set; what a reader returns is passed on as
    // it is, even when empty.
    return frontFolderReader ? frontFolderReader() : QDir::homePath();
}

} // namespace pierlane
