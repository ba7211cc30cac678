#include "dock/visibility/BehaviorSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include "dock/model/DockStore.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/DockTimingSettings.h"
#include "dock/visibility/SystemDockSettings.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The widget style kit's border colour: white at 6 %.
QColor widgetBorder()
{
    return QColor::fromRgbF(1, 1, 1, 0.06f);
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, widgetBorder());
    line->setPalette(p);
    return line;
}

} // namespace

BehaviorSettings::BehaviorSettings(UserDefaults* defaults, SystemDockManager& manager, SystemAppearance& appearance,
                                   QWidget* parent)
    : QScrollArea(parent)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("BehaviorSettings.content"));
    QWidget* content = stack->parentWidget();

    auto* visibility = new SettingsSection(QStringLiteral("Visibility"), content);
    m_autoHide = new SettingsToggle(QStringLiteral("Automatically hide and reveal"), visibility);
    m_autoHide->setObjectName(autoHideKey);
    visibility->addContent(m_autoHide);
    visibility->addContent(settingsCaption(
        QStringLiteral("Move to the bottom edge to reveal. The dock slides away after the pointer leaves."), visibility));
    visibility->addContent(divider(visibility));
    visibility->addContent(settingsInfoLabel(QStringLiteral("Hides when switching desktops"),
                                             QStringLiteral("rectangle.3.group"), visibility));
    visibility->addContent(settingsInfoLabel(QStringLiteral("Fullscreen reveal waits at the edge"),
                                             QStringLiteral("arrow.up.left.and.arrow.down.right"), visibility));
    visibility->addContent(settingsInfoLabel(QStringLiteral("Reveal on another display to move the dock"),
                                             QStringLiteral("display.2"), visibility));
    stack->addWidget(visibility);

    auto* motion = new SettingsSection(QStringLiteral("Motion"), content);
    m_motionLine = new QLabel(motion);
    motion->addContent(m_motionLine);
    motion->addContent(settingsCaption(
        QStringLiteral("Sidebar highlights and disclosures use short transitions. Page changes are immediate so rapid "
                       "navigation stays responsive. PierLane follows the desktop’s Reduce animation; dock motion has its own "
                       "settings."),
        motion));
    stack->addWidget(motion);

    m_timing = new DockTimingSettings(m_defaults, content);
    stack->addWidget(m_timing);
    m_systemDock = new SystemDockSettings(&manager, m_defaults, content);
    stack->addWidget(m_systemDock);
    stack->addStretch(1);

    connect(m_autoHide, &QAbstractButton::clicked, this, [this](bool on) { m_defaults->setValue(autoHideKey, on); });
    // The status menu's auto-hide command writes the same key.
    connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == autoHideKey)
            updateAutoHide();
    });
    updateAutoHide();
    // The line reports the setting the dock's own animations obey.
    connect(&appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) { setReduceMotion(settings.reduceMotion); });
    setReduceMotion(appearance.reduceMotion());
}

bool BehaviorSettings::autoHide() const
{
    return m_defaults->boolValue(autoHideKey).value_or(false);
}

void BehaviorSettings::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    m_motionLine->setText(on ? QStringLiteral("Reduced motion is on") : QStringLiteral("Subtle transitions are on"));
}

void BehaviorSettings::updateAutoHide()
{
    m_autoHide->setChecked(autoHide());
}

void BehaviorSettings::registerPage(SettingsPageRegistry& pages, SystemDockManager& manager)
{
    pages.add(SettingsPage::behavior, [&manager](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new BehaviorSettings(request.defaults ? request.defaults : request.store.defaults(), manager,
                                    request.store.appearance(), parent);
    });
}

} // namespace pierlane
