/*
 * Builds the folded screen-access section and keeps it in step with the permission object. Clicks,
 * showing the widget and the application becoming active call into the permission; its change
 * signals come back to refreshState, which sets the title, button states and detail from the
 * current values. The permission's state is not copied into a field here; the one flag kept is the
 * disabled state the owner sets.
 */
#include "tools/ocr/views/OCRPermissionDetails.h"

#include "platform/ScreenCapturePermission.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DisclosureGroup.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>

namespace pierlane {

OCRPermissionDetails::OCRPermissionDetails(ScreenCapturePermission& permission, QWidget* parent)
    : QWidget(parent)
    , m_permission(permission)
{
    setFont(DeskToolStyle::caption());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    DeskToolParts::setTextColour(content, DeskToolStyle::secondary());
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    contentColumn->addWidget(DeskToolParts::wrappingLabel(
        QStringLiteral("Screen Recording access is needed for capture. Image files do not need it."), content));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_verify = DeskToolParts::plainButton(QString(), QString(), content);
    // Stays fixed while the visible text switches between Verify and Checking, so assistive tools
    // keep one name for the button.
    m_verify->setAccessibleName(QStringLiteral("Verify screen recording access"));
    connect(m_verify, &QAbstractButton::clicked, this, [this] { m_permission.verify(); });
    buttons->addWidget(m_verify, 0, Qt::AlignVCenter);
    m_settings = DeskToolParts::plainButton(QString::fromUtf8("Settings\u2026"), QString(), content);
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_permission.openSettings(); });
    buttons->addWidget(m_settings, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    contentColumn->addLayout(buttons);
    m_detail = DeskToolParts::wrappingLabel(QString(), content);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    contentColumn->addWidget(m_detail);

    // The title starts empty, like the verify button's text and the detail above, and is filled by
    // refreshState.
    m_group = new DisclosureGroup(QString(), content, 8, this);
    column->addWidget(m_group);

    connect(&m_permission, &ScreenCapturePermission::allowedChanged, this, &OCRPermissionDetails::refreshState);
    connect(&m_permission, &ScreenCapturePermission::checkingChanged, this, &OCRPermissionDetails::refreshState);
    connect(&m_permission, &ScreenCapturePermission::detailChanged, this, &OCRPermissionDetails::refreshState);
    // Back from the settings: what was changed there shows at once.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_permission.refresh();
    });
    // Has to come after the widgets are made, since refreshState uses them without a null check;
    // it supplies the first texts before a signal arrives.
    refreshState();
}

void OCRPermissionDetails::setDisabledActions(bool disabled)
{
    if (m_disabled == disabled)
        return;
    // Stored first, because refreshState reads it. Keeping the flag means a later permission
    // signal does not turn the buttons back on.
    m_disabled = disabled;
    refreshState();
}

void OCRPermissionDetails::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_permission.refresh();
}

void OCRPermissionDetails::refreshState()
{
    m_group->setTitle(m_permission.allowed() ? QStringLiteral("Screen access allowed")
                                             : QStringLiteral("Screen access required"));
    m_verify->setText(m_permission.checking() ? QString::fromUtf8("Checking\u2026") : QStringLiteral("Verify"));
    // A running check blocks a second one: while checking, Verify is off even when m_disabled is
    // false, and Settings stays usable.
    m_verify->setEnabled(!m_disabled && !m_permission.checking());
    m_settings->setEnabled(!m_disabled);
    m_detail->setText(m_permission.detail());
    // An empty detail is hidden so that it takes no room in the column.
    m_detail->setVisible(!m_permission.detail().isEmpty());
}

} // namespace pierlane
