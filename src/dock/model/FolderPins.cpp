#include "dock/model/FolderPins.h"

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
    if (!chooser || !update)
        return;
    if (const std::optional<Choice> choice = chooser(widgetID))
        update(choice->bookmark, choice->name);
}

} // namespace pierlane
