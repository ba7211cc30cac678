// The utility kit's readouts of this computer: power, addresses, traffic,
// load, processes and the link host on the clipboard.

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
void UtilityKit::refreshPower()
{
    if (m_preview)
        return;
    const auto [label, detail] = readPower();
    setText(m_powerLabel, label);
    setText(m_powerDetail, detail);
}

QString UtilityKit::hostFrom(const QString& text)
{
    const QUrl url(text.trimmed());
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("Copy a link") : host;
}

void UtilityKit::refreshHostPeek()
{
    if (m_preview)
        return;
    const ClipboardText clip = readClipboard();
    if (clip.concealed || clip.text.isEmpty()) {
        setText(m_hostPeek, QStringLiteral("Copy a public link"));
        return;
    }
    setText(m_hostPeek, hostFrom(clip.text));
}

void UtilityKit::refreshLocalIP()
{
    if (m_preview)
        return;
    command(QStringLiteral("localIP"), programs.ip,
            {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("scope"),
             QStringLiteral("global")},
            2, [](UtilityKit& kit, const UtilityProcessResult& result) {
                QString address = QStringLiteral("No address");
                if (result.succeeded()) {
                    // "2: eth0    inet 192.168.1.20/24 brd ... scope global eth0"
                    for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                        const qsizetype inet = fields.indexOf(QStringLiteral("inet"));
                        if (inet < 0 || inet + 1 >= fields.size())
                            continue;
                        const QString candidate = fields[inet + 1].section(QLatin1Char('/'), 0, 0);
                        if (!candidate.startsWith(QStringLiteral("127."))) {
                            address = candidate;
                            break;
                        }
                    }
                }
                kit.setText(kit.m_localAddress, address);
            });
}

void UtilityKit::refreshNetPulse()
{
    if (m_preview)
        return;
    QFile file(QStringLiteral("/proc/net/dev"));
    if (!file.open(QIODevice::ReadOnly)) {
        setText(m_netPulse, QStringLiteral("No counters"));
        return;
    }
    quint64 received = 0;
    quint64 sent = 0;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringList fields = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 9)
            continue;
        received += fields[0].toULongLong();
        sent += fields[8].toULongLong();
    }
    setText(m_netPulse, byteLabel(sent) + QStringLiteral(" \u2191 \u00b7 ") + byteLabel(received) + QStringLiteral(" \u2193"));
}

void UtilityKit::refreshLoadAverage()
{
    if (m_preview)
        return;
    bool ok = false;
    const double load = readSmallFile(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    setText(m_loadAverage, ok ? QString::number(load, 'f', 2) : QStringLiteral("Unavailable"));
}

void UtilityKit::refreshProcessCount()
{
    if (m_preview)
        return;
    int count = 0;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        name.toLongLong(&numeric);
        if (numeric)
            ++count;
    }
    setText(m_processCount, count > 0 ? QString::number(count) : QStringLiteral("Unavailable"));
}


QString UtilityKit::byteLabel(quint64 bytes)
{
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1e3, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1000000000)
        return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

} // namespace pierlane
