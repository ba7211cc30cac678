/*
 * Adds one to a counter for each show request; nothing here resets it.
 */
#include "tools/PDFWorkbenchWindowController.h"

namespace pierlane {

PDFWorkbenchWindowController::PDFWorkbenchWindowController(QObject* parent)
    : QObject(parent)
{
}

void PDFWorkbenchWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
