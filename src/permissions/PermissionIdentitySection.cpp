/*
 * Builds the section from the running executable's path, read once, and afterwards keeps the
 * recheck button in step with the monitor's checking state. Both click handlers test for a preview
 * and for a missing helper themselves, so the section can be built without a monitor or a file
 * reveal and still show the path.
 */
#include "permissions/PermissionIdentitySection.h"

#include "dock/model/PermissionMonitor.h"
#include "platform/FileReveal.h"
#include "widgets/kit/SettingsStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pierlane {

PermissionIdentitySection::PermissionIdentitySection(PermissionMonitor* monitor, bool preview, FileReveal* reveal,
                                                     QWidget* parent)
    : SettingsSection(QStringLiteral("This copy of PierLane"), parent)
    , m_monitor(monitor)
    , m_preview(preview)
    , m_fileReveal(reveal)
    , m_path(QCoreApplication::applicationFilePath())
{
    m_pathLabel = settingsCaption(m_path, this);
    m_pathLabel->setObjectName(QStringLiteral("permission-identity.path"));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without this, a path with characters that look like markup could be taken as rich text and
    // shown altered.
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setAccessibleName(m_path);
    // A long path is clipped rather than widening the page; it stays
    // selectable in full.
    m_pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addContent(m_pathLabel);
    addContent(settingsCaption(QStringLiteral("Keep PierLane in Applications so updates use the same signed copy and "
                                              "permission identity."),
                               this));

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_reveal = new QPushButton(QStringLiteral("Show this app in Folder"), m_buttons);
    m_reveal->setObjectName(QStringLiteral("permission-identity.reveal"));
    m_recheck = new QPushButton(QStringLiteral("Recheck this copy"), m_buttons);
    m_recheck->setObjectName(QStringLiteral("permission-identity.recheck"));
    row->addWidget(m_reveal);
    row->addWidget(m_recheck);
    row->addStretch(1);
    addContent(m_buttons);
    // Disabling the parent disables both buttons whatever their own state, so updateButtons() can
    // enable the recheck button in a preview without making it clickable.
    m_buttons->setEnabled(!m_preview);

    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (m_preview || !m_fileReveal)
            return;
        m_fileReveal->reveal(m_path);
    });
    connect(m_recheck, &QPushButton::clicked, this, [this] {
        if (!m_preview && m_monitor)
            m_monitor->refresh(true);
    });
    if (m_monitor)
        connect(m_monitor, &PermissionMonitor::checkingChanged, this, &PermissionIdentitySection::updateButtons);
    // The signal tells of later changes only; this call catches a check that is already running
    // when the section is built.
    updateButtons();
}

void PermissionIdentitySection::updateButtons()
{
    m_recheck->setEnabled(!m_monitor || !m_monitor->checking());
}

} // namespace pierlane
