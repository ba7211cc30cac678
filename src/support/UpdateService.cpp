#include "support/UpdateService.h"

#include <QAction>

namespace pierlane {

UpdateService& UpdateService::shared()
{
    static UpdateService* instance = new UpdateService; // lives for the process
    return *instance;
}

UpdateService::UpdateService(QObject* parent)
    : QObject(parent)
{
}

QList<QAction*> UpdateService::makeMenuItems(QObject* owner)
{
    auto* status = new QAction(m_statusText, owner);
    status->setEnabled(false);
    connect(this, &UpdateService::statusTextChanged, status, &QAction::setText);

    auto* check = new QAction(QStringLiteral("Check for Updates…"), owner);
    connect(check, &QAction::triggered, this, &UpdateService::checkFromMenu);
    return {status, check};
}

void UpdateService::checkForUpdates()
{
    setStatusText(checkedStatus);
}

void UpdateService::checkFromMenu()
{
    checkForUpdates();
}

void UpdateService::setStatusText(const QString& text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}

} // namespace pierlane
