#include "tools/LocalUtilityWindowController.h"

namespace pierlane {

LocalUtilityWindowController& LocalUtilityWindowController::shared()
{
    static LocalUtilityWindowController* instance = new LocalUtilityWindowController; // lives for the process
    return *instance;
}

LocalUtilityWindowController::LocalUtilityWindowController(QObject* parent)
    : QObject(parent)
{
}

void LocalUtilityWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
