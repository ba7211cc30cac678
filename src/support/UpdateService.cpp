#include "support/UpdateService.h"

#include <QAction>
#include <QMenu>

namespace pierlane {

UpdateService::UpdateService(QObject* parent)
    : QObject(parent)
{
}

void UpdateService::addMenuItems(QMenu* menu)
{
    if (!menu)
        return;
    QAction* status = menu->addAction(m_statusText);
    status->setEnabled(false);
    connect(this, &UpdateService::statusTextChanged, status, &QAction::setText);

    QAction* check = menu->addAction(QStringLiteral("Check for Updates…"));
    connect(check, &QAction::triggered, this, &UpdateService::checkFromMenu);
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
