// The utility kit's readouts of this computer: power, addresses, traffic,
// load, processes, free space and the link host on the clipboard. Each
// reading runs on the snapshot worker under its own key and minimum
// interval; only a changed text is published.

#include "widgets/utility/UtilityKit.h"

#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityFileSnapshot.h"
#include "widgets/utility/UtilityReadouts.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSysInfo>

#include <ctime>

namespace pierlane {

namespace {

constexpr double kReadoutMinimumInterval = 1.0;

QString readoutProcText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // procfs files report no size: read as the text comes, not into a
    // megabyte's buffer for each reading of a few hundred bytes.
    return QString::fromLatin1(file.readAll());
}

// One reading of a text readout through the snapshot worker; `publish` runs
// on the main thread with the text.
template <typename Publish>
void requestTextReadout(UtilitySnapshotWorker& worker, UtilitySnapshotWorker::Key key,
                        const std::function<QString()>& source, Publish publish)
{
    if (source)
        worker.request(key, kReadoutMinimumInterval, source, std::move(publish));
}

} // namespace

UtilityKit::ReadoutSources UtilityKit::systemReadoutSources()
{
    ReadoutSources sources;
    sources.power = [] {
        return utilityReadouts::powerSnapshot(utilityReadouts::readPowerSupplies(QStringLiteral("/sys/class/power_supply")));
    };
    sources.localIP = [] {
        const QString primary = utilityReadouts::defaultRouteInterface(readoutProcText(QStringLiteral("/proc/net/route")));
        return utilityReadouts::localIPv4(utilityReadouts::readInterfaceAddresses(), primary);
    };
    sources.netPulse = [] {
        return utilityReadouts::netPulseText(utilityReadouts::parseNetDev(readoutProcText(QStringLiteral("/proc/net/dev"))));
    };
    sources.loadAverage = [] { return utilityReadouts::loadAverageText(readoutProcText(QStringLiteral("/proc/loadavg"))); };
    sources.processCount = [] {
        return utilityReadouts::processCountText(QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    };
    sources.diskFree = [] { return utilityFileSnapshot::diskFreeText(); };
    sources.disks = [] { return utilityFileSnapshot::disks(); };
    return sources;
}

void UtilityKit::refreshLocalIP()
{
    if (m_preview)
        return;
    requestTextReadout(*m_snapshots, UtilitySnapshotWorker::Key::localIP, readoutSources.localIP,
                       [self = QPointer(this)](const QString& text) {
                           if (self)
                               self->setText(self->m_localAddress, text);
                       });
}

void UtilityKit::refreshNetPulse()
{
    if (m_preview)
        return;
    requestTextReadout(*m_snapshots, UtilitySnapshotWorker::Key::netPulse, readoutSources.netPulse,
                       [self = QPointer(this)](const QString& text) {
                           if (self)
                               self->setText(self->m_netPulse, text);
                       });
}

void UtilityKit::refreshLoadAverage()
{
    if (m_preview)
        return;
    requestTextReadout(*m_snapshots, UtilitySnapshotWorker::Key::loadAverage, readoutSources.loadAverage,
                       [self = QPointer(this)](const QString& text) {
                           if (self)
                               self->setText(self->m_loadAverage, text);
                       });
}

void UtilityKit::refreshProcessCount()
{
    if (m_preview)
        return;
    requestTextReadout(*m_snapshots, UtilitySnapshotWorker::Key::processCount, readoutSources.processCount,
                       [self = QPointer(this)](const QString& text) {
                           if (self)
                               self->setText(self->m_processCount, text);
                       });
}

void UtilityKit::refreshDiskFree()
{
    if (m_preview)
        return;
    requestTextReadout(*m_snapshots, UtilitySnapshotWorker::Key::diskFree, readoutSources.diskFree,
                       [self = QPointer(this)](const QString& text) {
                           if (self)
                               self->setText(self->m_diskFree, text);
                       });
}

void UtilityKit::refreshPower()
{
    if (m_preview || !readoutSources.power)
        return;
    QPointer<UtilityKit> self(this);
    m_snapshots->request(UtilitySnapshotWorker::Key::power, kReadoutMinimumInterval, readoutSources.power,
                         [self](const std::pair<QString, QString>& power) {
                             if (!self)
                                 return;
                             self->setText(self->m_powerLabel, power.first);
                             self->setText(self->m_powerDetail, power.second);
                         });
}

QString UtilityKit::hostFrom(const QString& text)
{
    return utilityReadouts::hostFrom(text);
}

QString UtilityKit::byteLabel(quint64 bytes)
{
    return utilityReadouts::byteLabel(bytes);
}

QString UtilityKit::uptimeText(const QDateTime& now)
{
    // The boot time on the wall clock: now less the time since boot (the
    // boot-time clock keeps counting while the system sleeps).
    timespec sinceBoot {};
    const qint64 bootedAt = ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) == 0
        ? QDateTime::currentSecsSinceEpoch() - qint64(sinceBoot.tv_sec)
        : 0;
    return utilityReadouts::uptimeText(now.toSecsSinceEpoch() - bootedAt);
}

void UtilityKit::refreshHostPeek()
{
    if (m_preview)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_clipboardWatched) {
        m_clipboardWatched = true;
        connect(clipboard, &QClipboard::dataChanged, this, [this] { ++m_clipboardChanges; });
    }
    // The types decide first: a private item (or no text at all) is never read.
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    const QStringList types = data ? data->formats() : QStringList();
    if (!utilityReadouts::hostPeekAllows(types)) {
        m_hostPeek = QStringLiteral("Copy a public link");
        emit textsChanged();
        return;
    }
    const QString text = data->text();
    const quint64 noted = m_clipboardChanges;
    QPointer<UtilityKit> self(this);
    m_snapshots->request(
        UtilitySnapshotWorker::Key::clipboard, 0,
        [text] {
            if (text.isEmpty())
                return std::optional<QString>();
            return std::optional<QString>(utilityReadouts::looksSensitive(text) ? QStringLiteral("Copy a public link")
                                                                                 : utilityReadouts::hostFrom(text));
        },
        [self, noted](const std::optional<QString>& peek) {
            // A clipboard that changed meanwhile is read again at the next peek.
            if (!self || !peek || self->m_clipboardChanges != noted)
                return;
            self->m_hostPeek = *peek;
            emit self->textsChanged();
        });
}

} // namespace pierlane
