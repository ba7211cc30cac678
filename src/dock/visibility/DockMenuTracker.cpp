#include "dock/visibility/DockMenuTracker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace pierlane {

DockMenuTracker::DockMenuTracker(std::function<void()> began, std::function<void()> ended, QObject* parent)
    : QObject(parent)
    , m_began(std::move(began))
    , m_ended(std::move(ended))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

DockMenuTracker::~DockMenuTracker()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool DockMenuTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    if (!qobject_cast<QMenu*>(watched))
        return false;
    if (type == QEvent::Show) {
        if (m_open.contains(watched))
            return false;
        m_open.insert(watched);
        // A menu destroyed while open ends its tracking too.
        connect(watched, &QObject::destroyed, this, &DockMenuTracker::closed, Qt::UniqueConnection);
        if (m_began)
            m_began();
    } else {
        closed(watched);
    }
    return false;
}

void DockMenuTracker::closed(QObject* menu)
{
    if (!m_open.remove(menu))
        return;
    if (m_ended)
        m_ended();
}

} // namespace pierlane
