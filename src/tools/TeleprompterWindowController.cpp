#include "tools/TeleprompterWindowController.h"

namespace pierlane {

TeleprompterWindowController::TeleprompterWindowController(QObject* parent)
    : QObject(parent)
{
}

void TeleprompterWindowController::show(bool models)
{
    ++m_showCount;
    m_lastModels = models;
}

} // namespace pierlane
