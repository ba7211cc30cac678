/*
 * Lets the user hide or restore the system Dock and shows how that went. Clicks go through
 * request(), which stores the choice and asks the manager; the manager's signals come back through
 * update(), which redraws all controls from its state.
 */
#include "dock/visibility/SystemDockSettings.h"

#include "dock/visibility/SystemDockManager.h"
#include "platform/UserDefaults.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QPushButton>

namespace pierlane {

SystemDockSettings::SystemDockSettings(SystemDockManager* manager, UserDefaults* defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("Replace the system dock"), parent)
    , m_manager(manager)
    , m_defaults(defaults)
{
    // The manager must not be null either: update() reads it before the constructor ends.
    Q_ASSERT(m_defaults);
    m_switch = new SettingsToggle(QStringLiteral("Hide the system dock while PierLane runs"), this);
    addContent(m_switch);
    addContent(settingsCaption(QStringLiteral("Your original Dock settings are saved and restored when PierLane "
                                              "quits, is disabled, or crashes. The system dock restarts to apply "
                                              "each change."),
                               this));
    m_message = settingsCaption(QString(), this);
    addContent(m_message);
    m_restore = new QPushButton(QStringLiteral("Restore the system dock now"), this);
    addContent(m_restore, Qt::AlignLeft);

    // The switch shows the manager's state; a click asks for the new one.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The click has already flipped the switch; update() sets it back if the manager's state
        // did not follow.
        request(on);
        update();
    });
    connect(m_restore, &QPushButton::clicked, this, [this] { request(false); });
    connect(m_manager, &SystemDockManager::enabledChanged, this, &SystemDockSettings::update);
    connect(m_manager, &SystemDockManager::changingChanged, this, &SystemDockSettings::update);
    connect(m_manager, &SystemDockManager::messageChanged, this, &SystemDockSettings::update);
    update();
}

void SystemDockSettings::request(bool on)
{
    // Stored before the manager is asked, so the choice is kept whatever comes of the request. The
    // restore button therefore stores "off" too.
    m_defaults->setValue(replaceSystemDockKey, on);
    m_manager->setEnabled(on);
}

void SystemDockSettings::update()
{
    // setChecked() does not emit clicked(), so this cannot start another request.
    m_switch->setChecked(m_manager->enabled());
    m_switch->setEnabled(!m_manager->changing());
    const auto& message = m_manager->message();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    m_restore->setVisible(m_manager->enabled());
}

} // namespace pierlane
