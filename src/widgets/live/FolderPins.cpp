#include "widgets/live/FolderPins.h"

namespace pierlane {

FolderPins::FolderPins(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void FolderPins::sync(const QList<DockWidget>& widgets)
{
    if (m_preview)
        return;
    m_lastSync = widgets;
    ++m_syncCount;
}

void FolderPins::release(const QUuid& widgetID)
{
    m_urls.remove(widgetID);
}

void FolderPins::choose(const QUuid& widgetID, const std::function<void(QByteArray, QString)>& update)
{
    // No folder chooser is wired up yet; a cancelled choice calls nothing.
    Q_UNUSED(widgetID);
    Q_UNUSED(update);
}

} // namespace pierlane
