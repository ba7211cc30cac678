#include "notch/tabs/NotchDocumentExport.h"

namespace pierlane {

NotchDocumentExport::NotchDocumentExport(QObject* parent)
    : QObject(parent)
{
}

void NotchDocumentExport::cancel()
{
    m_panelOpen = false;
    m_taskRunning = false;
    ++m_cancelCount;
}

} // namespace pierlane
