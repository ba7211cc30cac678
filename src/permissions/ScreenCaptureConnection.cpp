#include "permissions/ScreenCaptureConnection.h"

#include "platform/ScreenCapturePermission.h"
#include "widgets/kit/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pierlane {

ScreenCaptureConnection::ScreenCaptureConnection(ScreenCapturePermission* permission, bool preview, QWidget* parent)
    : SettingsSection(QStringLiteral("Screen Recording"), parent)
    , m_permission(permission)
    , m_preview(preview)
{
    auto* row = new QHBoxLayout;
    row->addWidget(settingsInfoLabel(QStringLiteral("Screen & system audio recording"),
                                     QStringLiteral("rectangle.dashed.badge.record"), this));
    row->addStretch(1);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("screen-recording.state"));
    QPalette p = m_state->palette();
    p.setColor(QPalette::WindowText, SettingsStyle::muted());
    m_state->setPalette(p);
    row->addWidget(m_state);
    addContent(row);

    addContent(settingsCaption(QStringLiteral("Optional access for window previews. Basic widgets and glass do not "
                                              "capture your screen. X11 lets PierLane read the screen: Verify access "
                                              "checks that a capture works."),
                               this));

    auto* buttons = new QHBoxLayout;
    m_verify = new QPushButton(this);
    m_verify->setObjectName(QStringLiteral("screen-recording.verify"));
    // There are no screen-recording settings to open here.
    buttons->addWidget(m_verify);
    buttons->addStretch(1);
    addContent(buttons);

    m_detail = settingsCaption(QString(), this);
    m_detail->setObjectName(QStringLiteral("screen-recording.detail"));
    addContent(m_detail);

    connect(m_verify, &QPushButton::clicked, this, [this] {
        if (!m_preview && m_permission)
            m_permission->verify();
    });
    if (m_permission) {
        connect(m_permission, &ScreenCapturePermission::allowedChanged, this, &ScreenCaptureConnection::updateRows);
        connect(m_permission, &ScreenCapturePermission::checkingChanged, this, &ScreenCaptureConnection::updateRows);
        connect(m_permission, &ScreenCapturePermission::detailChanged, this, &ScreenCaptureConnection::updateRows);
    }
    updateRows();
}

ScreenCapturePermission* ScreenCaptureConnection::permission() const
{
    return m_permission;
}

void ScreenCaptureConnection::updateRows()
{
    const bool allowed = m_permission && m_permission->allowed();
    const bool checking = m_permission && m_permission->checking();
    m_state->setText(allowed ? QStringLiteral("Allowed") : QStringLiteral("Not available"));
    m_verify->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Verify access"));
    m_verify->setAccessibleName(m_verify->text());
    m_verify->setEnabled(!checking && !m_preview && m_permission);
    const QString detail = m_permission ? m_permission->detail() : QString();
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

} // namespace pierlane
