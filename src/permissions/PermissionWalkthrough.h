#pragma once

// The full step-by-step permission guide: a card in which the user picks one
// of the seven permissions from a menu and sees why it is wanted, an animated
// picture of the settings pane, an optional demo recording, the current step
// of the route to its switch, the live access state, and buttons to connect
// the feature or open the settings pane.
//
// The menu starts on the caller's permission and follows it when the caller
// passes another; the user's own choice lasts as long as the card. Choosing
// another permission builds its content anew (step 0, recording collapsed,
// the illustration playing again).

#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"
#include "permissions/PermissionGuideRecording.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QVBoxLayout;

namespace pierlane {

class PermissionGuideSteps;
class PermissionSettingsHandoff;
class SystemAppearance;

class PermissionWalkthrough : public QWidget {
    Q_OBJECT
public:
    using PermissionAction = std::function<void(OnboardingPermission)>;

    static constexpr int minimumWidth = 320;
    static constexpr int idealWidth = 590;

    // `handoff` opens the desktop's settings when no handler is set. The
    // steps follow the settings of `appearance`, which outlives the
    // walkthrough.
    PermissionWalkthrough(PermissionSettingsHandoff& handoff, SystemAppearance& appearance,
                          OnboardingPermission permission,
                          PermissionGuideRecordings recordings, QWidget* parent = nullptr);
    ~PermissionWalkthrough() override;

    // The permission the caller wants shown; a change moves the menu to it,
    // the same value leaves the user's own choice alone.
    void setPermission(OnboardingPermission permission);
    OnboardingPermission selected() const;

    // The live state of every permission; rebuilt by the caller whenever the
    // permission picture changes.
    void setConnections(const PermissionGuideConnections& connections);
    // What the connect button does; without it there is no connect button.
    void setOnConnect(PermissionAction onConnect);
    // What the open-settings button does; by default the settings hand-off
    // for the permission's pane (which shows its failure sentence when the
    // pane does not open).
    void setOnOpenSettings(PermissionAction onOpenSettings);
    // Whether the guide is on screen for the user; the illustration and the
    // recording animate or play only while it is true.
    void setGuideVisible(bool visible);
    bool guideVisible() const;

    // The menu, and the content shown for the selected permission.
    QComboBox* selection() const { return m_selection; }
    PermissionGuideSteps* steps() const { return m_steps; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void select(OnboardingPermission permission);
    void rebuildSteps();
    bool openSettings(OnboardingPermission permission) const;

    PermissionSettingsHandoff& m_handoff;
    SystemAppearance& m_appearance;
    OnboardingPermission m_permission;
    OnboardingPermission m_selected;
    PermissionGuideRecordings m_recordings;
    PermissionGuideConnections m_connections;
    PermissionAction m_onConnect;
    PermissionAction m_onOpenSettings;
    bool m_guideVisible = false;

    QVBoxLayout* m_stack = nullptr;
    QComboBox* m_selection = nullptr;
    PermissionGuideSteps* m_steps = nullptr;
};

} // namespace pierlane
