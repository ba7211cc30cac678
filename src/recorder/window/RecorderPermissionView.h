#pragma once

// The last row of the capture controls: whether screen access is available,
// and a "Manage" button that opens a small popover to verify access or open
// the Screen Recording settings. It follows the session's permission object
// as it changes, also while the popover is open, and shows the object's
// detail sentence unchanged. While a take is in progress (`disabled`) the
// popover still opens, but both of its actions are off.

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pierlane {

class PierLaneIcon;
class ScreenCapturePermission;
class SystemAppearance;

class RecorderPermissionView : public QWidget {
    Q_OBJECT
public:
    static inline const QString allowedText = QStringLiteral("Screen access available");
    static inline const QString requiredText = QStringLiteral("Screen access required");
    static inline const QString allowedSymbol = QStringLiteral("checkmark.shield");
    static inline const QString requiredSymbol = QStringLiteral("lock.shield");
    static inline const QString manageTitle = QStringLiteral("Manage");
    static inline const QString popoverTitle = QStringLiteral("Screen Recording permission");
    static inline const QString explanation =
        QStringLiteral("The system may ask for access when finding sources. Capture begins only after the countdown.");
    static inline const QString verifyTitle = QStringLiteral("Verify access");
    static inline const QString verifyingTitle = QStringLiteral("Verifying\u2026");
    static inline const QString settingsTitle = QStringLiteral("Open System Settings");
    static constexpr int popoverWidth = 300;
    static constexpr int popoverMargin = 20;

    // `permission` and `appearance` outlive the view.
    RecorderPermissionView(ScreenCapturePermission& permission, SystemAppearance& appearance, bool disabled,
                           QWidget* parent = nullptr);
    ~RecorderPermissionView() override;

    bool isActionsDisabled() const { return m_disabled; }
    // The host's "a take is in progress".
    void setActionsDisabled(bool disabled);

    // The popover is open.
    bool showingDetails() const;
    void setShowingDetails(bool showing);

    PierLaneIcon* statusIcon() const { return m_icon; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* manageButton() const { return m_manage; }
    // The popover and its parts.
    QFrame* popover() const { return m_popover; }
    QLabel* popoverTitleLabel() const { return m_title; }
    QLabel* explanationLabel() const { return m_explanation; }
    QPushButton* verifyButton() const { return m_verify; }
    QPushButton* settingsButton() const { return m_settings; }
    // Visible in the popover only while the permission has a detail.
    QLabel* detailLabel() const { return m_detail; }

private:
    void refresh();
    void restyle();
    void fitPopover();

    ScreenCapturePermission& m_permission;
    SystemAppearance& m_appearance;
    bool m_disabled = false;
    PierLaneIcon* m_icon = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_manage = nullptr;
    QPointer<QFrame> m_popover;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_verify = nullptr;
    QPushButton* m_settings = nullptr;
    QLabel* m_detail = nullptr;
};

} // namespace pierlane
