// The utility kit's capture, generator, front-folder and diagnostic
// commands.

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

using namespace utilitysystem;
void UtilityKit::refreshPorts()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("ports"), [](UtilityProcessCancellation&) { return readListeningPorts(); },
        [self](const QStringList& ports) {
            if (!self)
                return;
            if (self->m_listeningPorts != ports) {
                self->m_listeningPorts = ports;
                emit self->textsChanged();
            }
            self->setText(self->m_portsStatus, ports.isEmpty() ? QStringLiteral("No local listeners")
                                                               : QStringLiteral("%1 listening").arg(ports.size()));
        });
}

void UtilityKit::refreshBrewOutdated()
{
    if (programs.brew.isEmpty()) {
        setText(m_brewStatus, QStringLiteral("brew missing"));
        return;
    }
    const bool accepted = command(
        QStringLiteral("brew"), programs.brew, {QStringLiteral("outdated"), QStringLiteral("--quiet")}, 15,
        [](UtilityKit& kit, const UtilityProcessResult& result) {
            QString text;
            if (result.outcome == UtilityProcessOutcome::timedOut) {
                text = QStringLiteral("brew timed out");
            } else if (!result.succeeded()) {
                text = QStringLiteral("brew failed");
            } else {
                const qsizetype count = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
                text = count == 0 ? QStringLiteral("Up to date") : QStringLiteral("%1 outdated").arg(count);
            }
            kit.setText(kit.m_brewStatus, text);
        });
    if (accepted)
        setText(m_brewStatus, QStringLiteral("Checking brew\u2026"));
}
// --- Capture, generators and identity ---------------------------------------------

void UtilityKit::captureScreen()
{
    setText(m_lastShot, QStringLiteral("Capture is not available on this system"));
}

static QString shotsFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void UtilityKit::openShotsFolder()
{
    const QString folder = shotsFolder();
    if (urlOpener)
        urlOpener(QUrl::fromLocalFile(folder));
    setText(m_shotsStatus, QFileInfo(folder).fileName());
}

void UtilityKit::makeQR()
{
    if (readClipboard().text.trimmed().isEmpty()) {
        setText(m_qrStatus, kClipboardEmptyText);
        return;
    }
    setText(m_qrStatus, QStringLiteral("QR codes are not available on this system"));
}

void UtilityKit::copyTimestamp()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    setText(m_lastStamp, stamp);
    copyToClipboard(stamp);
}

void UtilityKit::copyHostName()
{
    const QString name = QSysInfo::machineHostName();
    setText(m_hostName, name);
    copyToClipboard(name);
}

void UtilityKit::makeRandomHex()
{
    const quint32 value = QRandomGenerator::system()->bounded(0x1000000u);
    const QString hex = QStringLiteral("#") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
    setText(m_randomHex, hex);
    copyToClipboard(hex);
}

QString UtilityKit::shortUserName()
{
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QDir::home().dirName();
}

// --- The front folder ----------------------------------------------------------------

void UtilityKit::copyFinderPath()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    copyToClipboard(folder);
}

void UtilityKit::copyFileURI()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    setText(m_fileURIStatus, uri);
    copyToClipboard(uri);
}

void UtilityKit::revealFinderFolder()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    defaultFileReveal().reveal(folder);
    setText(m_revealStatus, folder);
}

void UtilityKit::openTerminalHere()
{
    const QString folder = frontFolder();
    setText(m_finderPath, folder);
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        setText(m_terminalStatus, QStringLiteral("No folder"));
        return;
    }
    if (programs.terminal.isEmpty()) {
        setText(m_terminalStatus, QStringLiteral("No terminal found"));
        return;
    }
    // Ended terminals are reaped by their handles; forget those.
    std::erase_if(m_launched, [this](const std::unique_ptr<ChildProcess>& child) {
        return child.get() != m_caffeinate && !child->isRunning();
    });
    // The folder is the terminal's working directory, never part of a
    // command line: no character of its name is ever interpreted.
    ChildProcess::Options options;
    options.workingDirectory = folder;
    options.discardOutput = true;
    std::unique_ptr<ChildProcess> terminal = ChildProcess::start(programs.terminal, {}, options);
    if (!terminal) {
        setText(m_terminalStatus, QStringLiteral("Could not open a terminal"));
        return;
    }
    m_launched.push_back(std::move(terminal));
    setText(m_terminalStatus, folder);
}

// --- Ping ------------------------------------------------------------------------------

std::optional<QString> UtilityKit::pingHost(const QString& text)
{
    QString host = text.trimmed();
    if (host.isEmpty() || host.size() > 255)
        return std::nullopt;
    const QUrl url(host, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        host = url.host();
    else if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        return std::nullopt;
    if (isIPv4(host))
        return host;
    if (const std::optional<QString> address = ipv6(host))
        return address;
    return asciiHostName(host);
}

QString UtilityKit::pingText(const UtilityProcessResult& result)
{
    if (result.outcome == UtilityProcessOutcome::launchFailed)
        return QStringLiteral("Ping failed");
    static const QRegularExpression time(QStringLiteral("time[=<]([0-9.]+ ?ms)"));
    const QRegularExpressionMatch match = time.match(result.output);
    if (!match.hasMatch())
        return result.succeeded() ? QStringLiteral("Reached") : QStringLiteral("No reply");
    QString text = match.captured(0);
    text.replace(QStringLiteral("time="), QString());
    text.replace(QStringLiteral("time<"), QStringLiteral("<"));
    return text;
}

void UtilityKit::pingClipboardHost()
{
    const ClipboardText clip = readClipboard();
    // A concealed item (a password) is never sent anywhere.
    const std::optional<QString> host = clip.concealed ? std::nullopt : pingHost(clip.text);
    if (!host) {
        setText(m_pingStatus, QStringLiteral("Copy a host"));
        return;
    }
    const bool accepted = command(QStringLiteral("ping"), programs.ping,
                                  {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
                                   QStringLiteral("--"), *host},
                                  3, [](UtilityKit& kit, const UtilityProcessResult& result) {
                                      kit.setText(kit.m_pingStatus, pingText(result));
                                  });
    if (accepted)
        setText(m_pingStatus, QStringLiteral("Pinging\u2026"));
}

} // namespace pierlane
