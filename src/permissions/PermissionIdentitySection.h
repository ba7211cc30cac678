#pragma once

// The "This copy of PierLane" section, the last of the Permissions page: it
// shows which executable is running (the path can be selected and copied),
// advises keeping one installed copy so that updates keep the same identity,
// shows that copy in the file manager and lets the user re-read the
// permission states for it. It redraws from the permission monitor; "Recheck
// this copy" is disabled while a re-read the user asked for is in flight. A
// preview section disables both buttons.

#include "widgets/kit/SettingsSection.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QWidget;

namespace pierlane {

class FileReveal;
class PermissionMonitor;

class PermissionIdentitySection : public SettingsSection {
    Q_OBJECT
public:
    // Without a file reveal the executable is not shown.
    PermissionIdentitySection(PermissionMonitor* monitor, bool preview, FileReveal* reveal = nullptr,
                              QWidget* parent = nullptr);

    bool isPreview() const { return m_preview; }
    // The running executable's path.
    QString path() const { return m_path; }

    QLabel* pathLabel() const { return m_pathLabel; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* recheckButton() const { return m_recheck; }

private:
    void updateButtons();

    QPointer<PermissionMonitor> m_monitor;
    bool m_preview = false;
    FileReveal* m_fileReveal = nullptr;
    QString m_path;
    QLabel* m_pathLabel = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_recheck = nullptr;
};

} // namespace pierlane
