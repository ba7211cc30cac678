#pragma once

// The "Screen Recording" section of the Permissions page: whether this
// running copy may record the screen, a button that verifies it with a real
// capture and one that opens the screen-recording settings, and the checker's
// last status line. It follows the given checker; a preview section is an
// inert sample with its buttons disabled.

#include "widgets/kit/SettingsSection.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace pierlane {

class ScreenCapturePermission;

class ScreenCaptureConnection : public SettingsSection {
    Q_OBJECT
public:
    ScreenCaptureConnection(ScreenCapturePermission* permission, bool preview, QWidget* parent = nullptr);

    bool isPreview() const { return m_preview; }
    ScreenCapturePermission* permission() const;

    QLabel* stateLabel() const { return m_state; }
    QPushButton* verifyButton() const { return m_verify; }
    QLabel* detailLabel() const { return m_detail; }

private:
    void updateRows();

    QPointer<ScreenCapturePermission> m_permission;
    bool m_preview = false;
    QLabel* m_state = nullptr;
    QPushButton* m_verify = nullptr;
    QLabel* m_detail = nullptr;
};

} // namespace pierlane
