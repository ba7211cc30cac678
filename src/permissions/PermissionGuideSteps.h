#pragma once

// One permission's content in the step-by-step guide: why it is wanted, the
// animated picture of the settings pane, the optional demo recording (a
// collapsed "Optional screen recording" group), the current step of the
// three-step route with its instruction, the live access state, and the
// connect button and, where this desktop has one, the button that opens
// the settings program for the need. The step starts at 0 and is
// moved on only by the illustration; the buttons and the access row follow
// the connection the caller hands in.

#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"
#include "permissions/PermissionGuideRecording.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace pierlane {

class PermissionGuideMedia;
class PermissionSettingsIllustration;
class SystemAppearance;
namespace PermissionViewParts {
class FittingRowLayout;
}

class PermissionGuideSteps : public QWidget {
    Q_OBJECT
public:
    // Opens the permission's settings; false when they could not open.
    using OpenSettings = std::function<bool()>;
    using Connect = std::function<void()>;

    // The illustration and the recording follow the settings of
    // `appearance`, which outlives the steps. `rule` says what PierLane
    // checks and whether the open-settings button is shown.
    PermissionGuideSteps(SystemAppearance& appearance, OnboardingPermission permission, PermissionGuideRule rule,
                         std::optional<PermissionGuideRecording> recording, PermissionGuideConnection connection,
                         bool guideVisible, OpenSettings onOpenSettings, Connect onConnect, QWidget* parent = nullptr);
    ~PermissionGuideSteps() override;

    OnboardingPermission permission() const { return m_permission; }
    int step() const { return m_step; }
    // The instruction of the current step.
    QString instruction() const;
    bool showRecording() const { return m_showRecording; }
    void setShowRecording(bool show);
    const PermissionGuideConnection& connection() const { return m_connection; }

    void setConnection(const PermissionGuideConnection& connection);
    void setOnConnect(Connect onConnect);
    void setOnOpenSettings(OpenSettings onOpenSettings);
    void setGuideVisible(bool visible);

    PermissionSettingsIllustration* illustration() const { return m_illustration; }
    // The disclosure of the recording; absent without a recording.
    QToolButton* recordingToggle() const { return m_recordingToggle; }
    // The recording's view; exists only while the group is expanded.
    PermissionGuideMedia* media() const { return m_media; }
    QLabel* headingLabel() const { return m_heading; }
    QLabel* pathLabel() const { return m_path; }
    QLabel* instructionLabel() const { return m_instruction; }
    QWidget* accessRow() const { return m_accessRow; }
    // The state word the access row shows.
    QString accessText() const;
    QLabel* detailLabel() const { return m_detail; }
    // Absent without a connect action.
    QPushButton* connectButton() const { return m_connect; }
    // Absent when there is nothing to open on this desktop.
    QPushButton* openSettingsButton() const { return m_openSettings; }
    // Shown under the buttons when the settings did not open.
    QLabel* failureLabel() const { return m_failure; }
    PermissionViewParts::FittingRowLayout* actionsLayout() const { return m_actions; }

private:
    void setStep(int step);
    void updateStep();
    void updateConnection();
    void rebuildConnectButton();

    SystemAppearance& m_appearance;
    OnboardingPermission m_permission;
    std::optional<PermissionGuideRecording> m_recording;
    PermissionGuideConnection m_connection;
    bool m_guideVisible = false;
    OpenSettings m_onOpenSettings;
    Connect m_onConnect;
    int m_step = 0;
    bool m_showRecording = false;

    PermissionSettingsIllustration* m_illustration = nullptr;
    QToolButton* m_recordingToggle = nullptr;
    QWidget* m_recordingArea = nullptr;
    PermissionGuideMedia* m_media = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_instruction = nullptr;
    QWidget* m_accessRow = nullptr;
    QLabel* m_detail = nullptr;
    QWidget* m_actionsArea = nullptr;
    PermissionViewParts::FittingRowLayout* m_actions = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_openSettings = nullptr;
    QLabel* m_failure = nullptr;
};

} // namespace pierlane
