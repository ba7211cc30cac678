#pragma once

// The in-process notification centre: one object on which any part of the
// program posts a named notice with an optional object and user info, and
// every interested part listens to `posted` and filters by name. Posting
// delivers at once to receivers on the posting thread; receivers on another
// thread get it through their event loop. The application root owns the one
// the program uses and hands it to every poster and listener.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace pierlane {

class AppNotifications : public QObject {
    Q_OBJECT
public:
    AppNotifications() = default;
    Q_DISABLE_COPY_MOVE(AppNotifications)

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

signals:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
};

// The notification names, exactly as posted. Where the program's other code
// knows a notice under a longer constant name, that name is given as well.
namespace NotificationName {

// Handled by the notch controller.
inline const QString openNotch = QStringLiteral("PierLane.openNotch"); // user info "activity": a tab title
inline const QString revealMusic = QStringLiteral("PierLane.revealMusic"); // object: the asking DockStore
inline const QString revealConverter = QStringLiteral("PierLane.revealConverter"); // object: the asking DockStore
inline const QString collapseCompanion = QStringLiteral("PierLane.collapseCompanion"); // object: the asking DockStore
inline const QString detachMusic = QStringLiteral("PierLane.detachMusic"); // object: the asking DockStore
inline const QString ocrFeedback = QStringLiteral("PierLane.ocrFeedback"); // user info "title", "symbol"
inline const QString ocrScreenTextCopied = QStringLiteral("PierLane.ocrScreenTextCopied");
inline const QString closeScript = QStringLiteral("PierLane.closeScript");
inline const QString companionQuickActionsVisibility = QStringLiteral("PierLane.companionQuickActionsVisibility");

// The dock surface, the notch and the visibility controller.
inline const QString compositorSuspensionChanged = QStringLiteral("PierLane.compositorSuspensionChanged");
inline const QString surfaceRecoveryRequested = QStringLiteral("PierLane.surfaceRecoveryRequested");
inline const QString windowGeometryChanged = QStringLiteral("PierLane.windowGeometryChanged");
inline const QString missionControlChanged = QStringLiteral("PierLane.missionControlChanged");
inline const QString spaceTransition = QStringLiteral("PierLane.spaceTransition");
inline const QString windowServerSpaceChanged = QStringLiteral("PierLane.windowServerSpaceChanged"); // object: the code (quint32)

// Permissions.
inline const QString permissionsChanged = QStringLiteral("PierLane.permissionsChanged"); // object: the new snapshot
inline const QString permissionFocusBegan = QStringLiteral("PierLane.permissionFocusBegan");

// Others.
inline const QString batteryChargeConnectionChanged = QStringLiteral("PierLane.batteryChargeConnectionChanged");
inline const QString powerStateChanged = QStringLiteral("PierLane.powerStateChanged"); // Low Power Mode switched
inline const QString clipboardManagerBecameKey = QStringLiteral("PierLane.ClipboardManager.becameKey");

// The longer constant names.
inline const QString& pierLaneOpenNotch = openNotch;
inline const QString& pierLaneRevealMusic = revealMusic;
inline const QString& pierLaneRevealConverter = revealConverter;
inline const QString& pierLaneCollapseCompanion = collapseCompanion;
inline const QString& pierLaneDetachMusic = detachMusic;
inline const QString& pierLaneOCRFeedback = ocrFeedback;
inline const QString& pierLaneCloseScript = closeScript;
inline const QString& dockCompositorSuspensionChanged = compositorSuspensionChanged;
inline const QString& dockSurfaceRecoveryRequested = surfaceRecoveryRequested;
inline const QString& dockWindowGeometryChanged = windowGeometryChanged;
inline const QString& dockMissionControlChanged = missionControlChanged;
inline const QString& dockSpaceTransition = spaceTransition;
inline const QString& dockWindowServerSpaceChanged = windowServerSpaceChanged;
inline const QString& dockPermissionsChanged = permissionsChanged;

} // namespace NotificationName
} // namespace pierlane
