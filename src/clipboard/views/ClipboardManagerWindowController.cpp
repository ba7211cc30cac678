#include "clipboard/views/ClipboardManagerWindowController.h"

namespace pierlane {

ClipboardManagerWindowController::ClipboardManagerWindowController(QObject* parent)
    : QObject(parent)
{
}

void ClipboardManagerWindowController::show()
{
    ++m_showCount;
}

} // namespace pierlane
