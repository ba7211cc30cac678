/*
 * Each call to show() only adds one to a counter.
 */
#include "recorder/RecorderWindowController.h"

namespace pierlane {

RecorderWindowController::RecorderWindowController(QObject* parent)
    : QObject(parent)
{
}

void RecorderWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
