#include "platform/memory/MemoryDockWindowRole.h"

namespace pierlane {

void MemoryDockWindowRole::apply(QWindow& window)
{
    m_applications.append({&window, window.isVisible()});
}

} // namespace pierlane
