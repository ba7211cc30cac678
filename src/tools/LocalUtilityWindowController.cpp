/*
 * Each show() call adds one to m_showCount and does nothing else.
 */
#include "tools/LocalUtilityWindowController.h"

namespace pierlane {

LocalUtilityWindowController::LocalUtilityWindowController(QObject* parent)
    : QObject(parent)
{
}

void LocalUtilityWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
