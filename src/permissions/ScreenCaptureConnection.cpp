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
                                              "capture your screen. Permission is checked again when you return from "
                                              "System Settings."),
                               this));

    auto* buttons = new QHBoxLayout;
    m_verify = new QPushButton(this);
    m_verify->setObjectName(QStringLiteral("screen-recording.verify"));
    m_openSettings = new QPushButton(QStringLiteral("Open System Settings"), this);
    m_openSettings->setObjectName(QStringLiteral("screen-recording.open-settings"));
    m_openSettings->setAccessibleName(QStringLiteral("Screen Recording: Open System Settings"));
    buttons->addWidget(m_verify);
    buttons->addWidget(m_openSettings);
    buttons->addStretch(1);
    addContent(buttons);

    m_detail = settingsCaption(QString(), this);
    m_detail->setObjectName(QStringLiteral("screen-recording.detail"));
    addContent(m_detail);

    connect(m_verify, &QPushButton::clicked, this, [this] {
        if (!m_preview && m_permission)
            m_permission->verify();
    });
    // A pane that does not open leaves the checker's settings-failed text
    // in its status line.
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        if (!m_preview && m_permission)
            m_permission->openSettings();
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
    m_openSettings->setEnabled(!m_preview && m_permission);
    const QString detail = m_permission ? m_permission->detail() : QString();
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

} // namespace pierlane
