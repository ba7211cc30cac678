#pragma once

// The view through which the user connects the optional permissions, at the
// end of the welcome (compact: the one-row step-by-step guide) and on the
// Permissions settings page (the full walkthrough). It gathers the state of
// every permission into one connection table, keeps the permission monitor
// polling while it is on screen, and carries out each connect action.

#include "permissions/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pierlane {

class DockStore;

class DockPermissionGuide : public QWidget {
    Q_OBJECT
public:
    DockPermissionGuide(DockStore& store, bool compact, std::function<void()> onFinish = {},
                        QWidget* parent = nullptr);
    ~DockPermissionGuide() override;

    bool compact() const { return m_compact; }
    // The connection table as it stands now, one entry per permission.
    PermissionGuideConnections connections() const;
    // The connect action handed to both guide views.
    void connect(OnboardingPermission permission);

private:
    QPointer<DockStore> m_store;
    bool m_compact = false;
    std::function<void()> m_onFinish;
};

} // namespace pierlane
