/*
 * Builds the permissions page as one scrolling column of cards and runs a guide sheet over the
 * settings window. The constructor creates the cards once, as children of the scrolled content,
 * and hands them the services they use. showGuide makes a fresh sheet for each opening, and one
 * handler on the dialog's finished signal resets the sheet, guide and button pointers together.
 * closeGuide merely rejects the dialog, so it ends in that same handler.
 */
#include "settings/PermissionsSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include "permissions/ScreenCaptureConnection.h"
#include "dock/model/DockStore.h"
#include "music/views/BrowserMusicSettings.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockPermissionGuide.h"
#include "permissions/PermissionGuide.h"
#include "permissions/PermissionIdentitySection.h"
#include "dock/model/PermissionMonitor.h"
#include "permissions/PermissionOverview.h"
#include "permissions/PermissionViewParts.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/live/views/WeatherConnection.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

// The services for permissions, permission handoff, notifications and appearance are dereferenced
// without a check and must be set; weather may be null. m_services keeps what showGuide later
// passes on to the guide.
PermissionsSettings::PermissionsSettings(DockStore& store, QWidget* parent, WidgetServices services)
    : QScrollArea(parent)
    , m_store(&store)
    , m_services{services.calendar,          services.weather,       services.permissions,
                 services.permissionHandoff, services.notifications, services.appearance,
                 services.defaults}
{
    setObjectName(QStringLiteral("PermissionsSettings"));
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("PermissionsSettings.content"));
    // The scroll indicator stays in view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The cards are parented to the widget that carries the layout, so that they scroll with it,
    // not to the page itself.
    QWidget* content = stack->parentWidget();
    const bool preview = store.isPreview();
    PermissionMonitor* monitor = services.permissions;

    auto* header = new QHBoxLayout;
    QLabel* lead = new QLabel(QStringLiteral("See how to connect each feature"), content);
    PermissionViewParts::setTextColour(lead, SettingsStyle::muted());
    header->addWidget(lead, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_showGuide =
        new SettingsPressButton(*services.appearance, QStringLiteral("Show guide"), SettingsPressStyle{true}, content);
    m_showGuide->setObjectName(QStringLiteral("permissions.show-guide"));
    m_showGuide->setAccessibleName(QStringLiteral("Show guide"));
    m_showGuide->setPadding(10, 4);
    m_showGuide->setCapsule(SettingsStyle::raised());
    header->addWidget(m_showGuide, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_overview = new PermissionOverview(*services.permissionHandoff, monitor, services.calendar, *services.notifications,
                                        preview, content);
    stack->addWidget(m_overview);
    m_screenRecording = new ScreenCaptureConnection(monitor->screenCapture(), preview, content);
    stack->addWidget(m_screenRecording);
    m_optional = new PermissionGuide(*services.permissionHandoff, preview, monitor->provider(), *services.notifications,
                                     content);
    stack->addWidget(m_optional);
    // Without a weather service (a page drawn apart from the session) there
    // is no location to connect.
    if (services.weather) {
        // m_weather stays null when this branch is skipped, so users of weather() have to check
        // it.
        m_weather = new WeatherConnection(services.weather, content, services.defaults);
        stack->addWidget(m_weather);
    }
    m_browserMusic = new BrowserMusicSettings(*services.permissionHandoff, services.nowPlaying, *services.notifications,
                                              preview, content);
    stack->addWidget(m_browserMusic);
    m_identity = new PermissionIdentitySection(monitor, preview, services.fileReveal, content);
    stack->addWidget(m_identity);
    // Takes up spare height, which keeps the cards together at the top of a tall window.
    stack->addStretch(1);

    connect(m_showGuide, &QAbstractButton::clicked, this, &PermissionsSettings::showGuide);
}

PermissionsSettings::~PermissionsSettings()
{
    // The sheet's parent is the window, not this page, so it would outlive the page if it were not
    // deleted here. With no sheet open the pointer is null and the delete does nothing.
    delete m_sheet;
}

DockStore* PermissionsSettings::store() const
{
    return m_store;
}

void PermissionsSettings::showGuide()
{
    // One sheet at a time: a second request while one is open is ignored. The guide takes the
    // store by reference, so it must still exist.
    if (m_sheet || !m_store)
        return;
    // A sheet over the settings window: modal to that window only.
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("permissions.guide-sheet"));
    sheet->setAccessibleName(QStringLiteral("Permission guide"));
    sheet->setWindowModality(Qt::WindowModal);
    SettingsStyle::apply(sheet);
    sheet->setFixedWidth(guideSheetWidth);

    auto* stack = new QVBoxLayout(sheet);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* doneRow = new QHBoxLayout;
    doneRow->setContentsMargins(0, 12, 12, 0);
    doneRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), sheet);
    m_done->setObjectName(QStringLiteral("permissions.guide-done"));
    // Return then presses "Done".
    m_done->setDefault(true);
    doneRow->addWidget(m_done);
    stack->addLayout(doneRow);
    m_guide = new DockPermissionGuide(*m_store, false, {}, sheet, m_services);
    stack->addWidget(m_guide, 1);

    connect(m_done, &QPushButton::clicked, sheet, &QDialog::accept);
    // "Done" or any other dismissal closes the sheet.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet != sheet)
            return;
        // Cleared before the signal below, so that its receivers already see guideShown() as false
        // and could open a new sheet.
        m_sheet = nullptr;
        m_guide = nullptr;
        m_done = nullptr;
        sheet->hide();
        // Deferred because this runs inside a signal of the dialog itself.
        sheet->deleteLater();
        emit guideShownChanged(false);
    });
    m_sheet = sheet;
    // open() returns at once, unlike exec(), so the signal after it goes out while the sheet is
    // showing.
    sheet->open();
    emit guideShownChanged(true);
}

// Does nothing while no sheet is open.
void PermissionsSettings::closeGuide()
{
    if (m_sheet)
        m_sheet->reject();
}

void PermissionsSettings::registerPage(SettingsPageRegistry& pages)
{
    pages.add(SettingsPage::permissions, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new PermissionsSettings(request.store, parent, request.services);
    });
}

} // namespace pierlane
