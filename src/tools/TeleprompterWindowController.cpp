#include "tools/TeleprompterWindowController.h"

namespace pierlane {

TeleprompterWindowController& TeleprompterWindowController::shared()
{
    static TeleprompterWindowController* instance = new TeleprompterWindowController; // lives for the process
    return *instance;
}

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
