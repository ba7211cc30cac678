#pragma once

// The screen-access part of the text-recognition sidebar: a folded section
// whose title says whether screen capture is allowed, with the reason access
// matters, a button that verifies it, one that opens the settings, and the
// permission's last detail sentence (selectable, so it can be copied). It
// reads the permission object and calls it; nothing else. Each time it is
// shown, and each time the application becomes active again, it refreshes
// the permission, so a change made in the settings shows at once.

#include <QWidget>

class QLabel;

namespace pierlane {

class CompanionButton;
class DisclosureGroup;
class ScreenCapturePermission;

class OCRPermissionDetails : public QWidget {
    Q_OBJECT

public:
    // `permission` outlives the details.
    explicit OCRPermissionDetails(ScreenCapturePermission& permission, QWidget* parent = nullptr);

    // Turns both buttons off (the model is busy).
    void setDisabledActions(bool disabled);
    bool disabledActions() const { return m_disabled; }

    DisclosureGroup* group() const { return m_group; }
    CompanionButton* verifyButton() const { return m_verify; }
    CompanionButton* settingsButton() const { return m_settings; }
    QLabel* detailLabel() const { return m_detail; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshState();

    ScreenCapturePermission& m_permission;
    bool m_disabled = false;
    DisclosureGroup* m_group = nullptr;
    CompanionButton* m_verify = nullptr;
    CompanionButton* m_settings = nullptr;
    QLabel* m_detail = nullptr;
};

} // namespace pierlane
