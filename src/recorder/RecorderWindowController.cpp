#include "recorder/RecorderWindowController.h"

namespace pierlane {

RecorderWindowController& RecorderWindowController::shared()
{
    static RecorderWindowController* instance = new RecorderWindowController; // lives for the process
    return *instance;
}

RecorderWindowController::RecorderWindowController(QObject* parent)
    : QObject(parent)
{
}

void RecorderWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
