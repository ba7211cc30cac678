#include "widgets/personal/GitHubService.h"

namespace pierlane {

GitHubService::GitHubService(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void GitHubService::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void GitHubService::setActive(bool active)
{
    if (m_preview)
        return;
    m_active = active;
}

void GitHubService::stop()
{
    if (!m_preview)
        m_active = false;
    ++m_stopCount;
}

} // namespace pierlane
