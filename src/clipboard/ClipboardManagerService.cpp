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

} // namespace pierlane
