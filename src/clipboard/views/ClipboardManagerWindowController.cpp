#include "clipboard/views/ClipboardManagerWindowController.h"

namespace pierlane {

ClipboardManagerWindowController& ClipboardManagerWindowController::shared()
{
    static ClipboardManagerWindowController* instance = new ClipboardManagerWindowController; // lives for the process
    return *instance;
}

ClipboardManagerWindowController::ClipboardManagerWindowController(QObject* parent)
    : QObject(parent)
{
}

void ClipboardManagerWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
