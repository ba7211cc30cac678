#pragma once

// The full step-by-step permission guide: a card in which the user picks one
// of the seven permissions from a menu and sees why it is wanted, an animated
// picture of the settings pane, an optional demo recording, the current step
// of the route to its switch, the live access state, and buttons to connect
// the feature or open the settings pane.

#include "permissions/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"
#include "permissions/PermissionGuideRecording.h"

#include <QWidget>

#include <functional>

namespace pierlane {

class PermissionWalkthrough : public QWidget {
    Q_OBJECT
public:
    using PermissionAction = std::function<void(OnboardingPermission)>;

    PermissionWalkthrough(OnboardingPermission permission, PermissionGuideRecordings recordings,
                          QWidget* parent = nullptr);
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
    // What "Open System Settings" does; by default the settings hand-off
    // for the permission's pane.
    void setOnOpenSettings(PermissionAction onOpenSettings);
    // Whether the guide is on screen for the user; the illustration and the
    // recording animate or play only while it is true.
    void setGuideVisible(bool visible);
    bool guideVisible() const;
};

} // namespace pierlane
