#include "tools/PDFWorkbenchWindowController.h"

namespace pierlane {

PDFWorkbenchWindowController& PDFWorkbenchWindowController::shared()
{
    static PDFWorkbenchWindowController* instance = new PDFWorkbenchWindowController; // lives for the process
    return *instance;
}

PDFWorkbenchWindowController::PDFWorkbenchWindowController(QObject* parent)
    : QObject(parent)
{
}

void PDFWorkbenchWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
