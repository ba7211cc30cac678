#include "widgets/utility/UtilityKit.h"

#include "foundation/SerialWorker.h"
#include "platform/ChildProcess.h"
#include "platform/FileCleanup.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace pierlane {

UtilityKit::UtilityKit(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_cleanup(std::make_unique<SerialWorker>())
    , m_commands(std::make_unique<UtilityProcessWorker>(2))
{
    urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_trashTimer = new QTimer(this);
    m_trashTimer->setInterval(trashPollIntervalMs);
    m_trashTimer->setTimerType(Qt::PreciseTimer);
    connect(m_trashTimer, &QTimer::timeout, this, &UtilityKit::refreshTrash);
    m_cleanup->begin();
    if (!m_preview)
        return;
    m_latestClip = QStringLiteral("Meeting notes");
    m_cleanedLink = QStringLiteral("https://example.com/article");
    m_wordStatus = QStringLiteral("12 words");
    m_base64Status = QStringLiteral("Ready");
    m_hashStatus = QStringLiteral("Ready");
    m_lastPass = QStringLiteral("amber-cloud-river");
    m_slugStatus = QStringLiteral("Ready");
    m_joinStatus = QStringLiteral("Ready");
    m_cacheStatus = QStringLiteral("Ready");
    m_wrapStatus = QStringLiteral("Ready");
    m_extractStatus = QStringLiteral("2 links");
    m_markdownStatus = QStringLiteral("Quoted");
    m_lineStatus = QStringLiteral("12 lines");
    m_titleStatus = QStringLiteral("Ready");
    m_sentenceStatus = QStringLiteral("Ready");
    m_invertStatus = QStringLiteral("Ready");
    applySamples();
}

UtilityKit::~UtilityKit()
{
    // Commands first: their children are killed and nothing is delivered.
    m_commands.reset();
    if (m_caffeinate)
        m_caffeinate->terminate();
}

void UtilityKit::setActive(bool active)
{
    if (m_preview)
        return;
    m_active = active;
    applyTrashGate();
}

void UtilityKit::stop()
{
    setActive(false);
    ++m_stopCount;
    m_commands->cancelAll();
    if (m_caffeinate) {
        m_caffeinate->clearTerminationHandler();
        m_caffeinate->terminate();
        m_caffeinate = nullptr;
    }
    setText(m_caffeinateStatus, QStringLiteral("15-minute hold"));
    setStayAwake(false);
}

void UtilityKit::setSurfaceVisible(bool visible)
{
    if (visible == m_surfaceVisible)
        return;
    m_surfaceVisible = visible;
    emit surfaceVisibleChanged();
    applyTrashGate();
}

void UtilityKit::setStayAwake(bool stayAwake)
{
    if (stayAwake == m_stayAwake)
        return;
    m_stayAwake = stayAwake;
    emit stayAwakeChanged();
}

void UtilityKit::setText(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    emit textsChanged();
}

void UtilityKit::setLinkInput(const QString& text)
{
    setText(m_linkInput, text);
}

// --- Clean-up -----------------------------------------------------------------

QString UtilityKit::cacheStatusText(const CleanupOutcome& outcome)
{
    switch (outcome.folder) {
    case CleanupOutcome::Folder::missing:
    case CleanupOutcome::Folder::refused:
        return QStringLiteral("No cache folder");
    case CleanupOutcome::Folder::unreadable:
        return QStringLiteral("Could not read caches");
    case CleanupOutcome::Folder::ok:
        break;
    }
    if (outcome.failed > 0)
        return QStringLiteral("Cleared %1 · %2 failed").arg(outcome.removed).arg(outcome.failed);
    if (outcome.removed == 0)
        return QStringLiteral("Already empty");
    return QStringLiteral("Cleared %1").arg(outcome.removed);
}

QString UtilityKit::trashStatusText(const CleanupOutcome& outcome)
{
    const bool partly = outcome.folder == CleanupOutcome::Folder::refused || outcome.folder == CleanupOutcome::Folder::unreadable;
    if (partly && outcome.removed == 0 && outcome.failed == 0)
        return QStringLiteral("Could not read Trash");
    if (outcome.failed > 0)
        return QStringLiteral("Emptied %1 · %2 failed").arg(outcome.removed).arg(outcome.failed);
    if (partly)
        return QStringLiteral("Emptied %1 · some locations unreadable").arg(outcome.removed);
    if (outcome.removed == 0)
        return QStringLiteral("Trash empty");
    return QStringLiteral("Emptied %1").arg(outcome.removed);
}

void UtilityKit::emptyUserCaches()
{
    // A preview kit stands in for the real one in pictures; it deletes nothing.
    if (m_preview || m_cachesRunning)
        return;
    m_cachesRunning = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString home = QDir::homePath();
    QPointer<UtilityKit> self(this);
    m_cleanup->submit(
        [folder, home] { return fileCleanup::emptyCacheFolder(folder, home); },
        [self](CleanupOutcome outcome) {
            if (!self)
                return;
            self->m_cachesRunning = false;
            self->setText(self->m_cacheStatus, cacheStatusText(outcome));
        });
}

void UtilityKit::emptyTrash()
{
    if (m_preview || m_trashRunning)
        return;
    m_trashRunning = true;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QPointer<UtilityKit> self(this);
    m_cleanup->submit(
        [dataHome, reader = trashFoldersReader, emptier = trashFolderEmptier] {
            CleanupOutcome total;
            total.folder = CleanupOutcome::Folder::missing;
            for (const QString& folder : reader(dataHome + QStringLiteral("/Trash")))
                total.merge(emptier(folder));
            return total;
        },
        [self](CleanupOutcome outcome) {
            if (!self)
                return;
            self->m_trashRunning = false;
            const bool failed = outcome.failed > 0 || outcome.folder == CleanupOutcome::Folder::refused
                || outcome.folder == CleanupOutcome::Folder::unreadable;
            if (failed != self->m_trashEmptyFailed) {
                self->m_trashEmptyFailed = failed;
                emit self->textsChanged();
            }
            self->setText(self->m_trashStatus, trashStatusText(outcome));
            // The count is read again once the emptying is done.
            self->refreshTrash();
        });
}

} // namespace pierlane
