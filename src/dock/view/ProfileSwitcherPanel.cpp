#include "dock/view/ProfileSwitcherPanel.h"

namespace pierlane {

ProfileSwitcherPanel::ProfileSwitcherPanel(QWidget& dock, DockStore& store, QObject* parent)
    : QObject(parent)
    , m_dock(&dock)
    , m_store(store)
{
}

void ProfileSwitcherPanel::close()
{
    m_closed = true;
}

void ProfileSwitcherPanel::pointerMoved(bool force)
{
    Q_UNUSED(force);
    ++m_pointerMoveCount;
}

} // namespace pierlane
