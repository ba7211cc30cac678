/*
 * Tallies requests to the controller and tracks one capturing flag, whose signal is sent on real
 * changes only.
 */
#include "tools/OCRWindowController.h"

namespace pierlane {

void OCRModel::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    m_capturing = capturing;
    emit isCapturingChanged(capturing);
}

// A cancel with no capture in progress is still counted, but emits nothing because the flag does
// not change.
void OCRModel::cancel()
{
    ++m_cancelCount;
    setCapturing(false);
}

OCRWindowController::OCRWindowController(QObject* parent)
    : QObject(parent)
{
}

void OCRWindowController::show()
{
    ++m_showCount;
}

void OCRWindowController::captureFullScreen()
{
    ++m_fullScreenCaptures;
}

void OCRWindowController::captureSelectedArea()
{
    ++m_selectedAreaCaptures;
}

} // namespace pierlane
