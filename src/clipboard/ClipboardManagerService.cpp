#include "clipboard/ClipboardManagerService.h"

namespace pierlane {

ClipboardManagerService& ClipboardManagerService::shared()
{
    static ClipboardManagerService* instance = new ClipboardManagerService; // lives for the process
    return *instance;
}

ClipboardManagerService::ClipboardManagerService(QObject* parent)
    : QObject(parent)
{
}

ClipboardManagerService::ClipboardManagerService(const QList<ClipboardManagerItem>& previewItems, QObject* parent)
    : QObject(parent)
    , m_preview(true)
    , m_enabled(true)
{
    m_history.restore(previewItems);
    m_items = m_history.items;
}

void ClipboardManagerService::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void ClipboardManagerService::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}

void ClipboardManagerService::disableHistory(std::optional<int> baseline)
{
    Q_UNUSED(baseline);
    setEnabled(false);
}

} // namespace pierlane
