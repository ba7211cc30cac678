#include "widgets/utility/DownloadsService.h"

namespace pierlane {

DownloadsService::DownloadsService(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void DownloadsService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

void DownloadsService::startWatching()
{
    m_watching = true;
    ++m_startCount;
}

void DownloadsService::chooseFolder()
{
    // The folder panel comes with the downloads widget itself.
    ++m_chooseFolderCount;
}

void DownloadsService::stopWatching()
{
    m_watching = false;
    ++m_stopCount;
}

} // namespace pierlane
