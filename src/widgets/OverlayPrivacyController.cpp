/*
 * Keeps weak lists of windows and derives from them, together with two stored settings, the
 * sharing type written on each window and its child windows. Registering a window or writing a
 * setting leads to applySharing, which walks down from an outermost registered window;
 * presentation mode walks down in a similar way in withdraw and hides what it finds. Parent and
 * child links are not stored but looked up from Qt at each walk. Transient parents can form a
 * loop, so the walks carry a list of windows to stop at.
 */
#include "widgets/OverlayPrivacyController.h"

#include "platform/UserDefaults.h"
#include "tools/script/TeleprompterModel.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace pierlane {

namespace {

QString sharingTypeText(WindowSharingType type)
{
    return type == WindowSharingType::none ? QStringLiteral("none") : QStringLiteral("readOnly");
}

// An entry whose window was freed has turned null and is skipped, so a new window at the same
// address is not taken for the old one.
bool contains(const QList<QPointer<QWidget>>& table, const QWidget* window)
{
    for (const auto& entry : table)
        if (entry && entry.data() == window)
            return true;
    return false;
}

} // namespace

OverlayPrivacyController::OverlayPrivacyController(UserDefaults& defaults, TeleprompterModel* teleprompter,
                                                   QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_teleprompter(teleprompter)
    , m_hideNotchFromCapture(defaults.boolValue(notchCaptureExclusionKey).value_or(false))
    , m_preferCaptureExclusion(defaults.boolValue(overlayCaptureExclusionKey).value_or(false))
{
}

void OverlayPrivacyController::setPresentationMode(bool on)
{
    if (m_presentationMode == on)
        return;
    // Set before anything is hidden, so a window registered by code that runs during the hiding,
    // and thus absent from the copy below, is withdrawn by registerWindow.
    m_presentationMode = on;
    emit presentationModeChanged(on);
    if (!on)
        return;
    if (m_teleprompter)
        m_teleprompter->pause();
    // A window freed by an earlier withdrawal (hide may run owners' code)
    // drops out of the copy through its QPointer.
    const QList<QPointer<QWidget>> windows = m_windows;
    for (const auto& window : windows) {
        if (!window)
            continue;
        QList<const QWidget*> ancestors;
        withdraw(window, ancestors);
    }
}

void OverlayPrivacyController::setHideNotchFromCapture(bool on)
{
    m_defaults.setValue(notchCaptureExclusionKey, on);
    const bool changed = m_hideNotchFromCapture != on;
    m_hideNotchFromCapture = on;
    // The signal goes out before the types are rewritten, so a directly connected slot still finds
    // the previous ones on the windows.
    if (changed)
        emit hideNotchFromCaptureChanged(on);
    applySharingToAll();
}

void OverlayPrivacyController::setPreferCaptureExclusion(bool on)
{
    m_defaults.setValue(overlayCaptureExclusionKey, on);
    const bool changed = m_preferCaptureExclusion != on;
    m_preferCaptureExclusion = on;
    if (changed)
        emit preferCaptureExclusionChanged(on);
    applySharingToAll();
}

void OverlayPrivacyController::registerWindow(QWidget* window, bool notch)
{
    if (!window)
        return;
    prune();
    if (!contains(m_windows, window))
        m_windows.append(window);
    if (notch && !contains(m_notchWindows, window))
        m_notchWindows.append(window);
    QList<const QWidget*> ancestors;
    // Starts at the root and not at the window itself, so an exclusion that comes from a
    // registered ancestor reaches the new window.
    applySharing(sharingRoot(window), false, ancestors);
    if (m_presentationMode) {
        ancestors.clear();
        withdraw(window, ancestors);
    }
}

void OverlayPrivacyController::registerExcludedWindow(QWidget* window)
{
    // The window must be listed before registerWindow runs, because that applies the sharing rule
    // at once and would otherwise record it by the settings alone.
    if (window && !contains(m_excludedWindows, window))
        m_excludedWindows.append(window);
    registerWindow(window);
}

bool OverlayPrivacyController::isRegistered(const QWidget* window) const
{
    return window && contains(m_windows, window);
}

bool OverlayPrivacyController::isNotchWindow(const QWidget* window) const
{
    return window && contains(m_notchWindows, window);
}

QList<QWidget*> OverlayPrivacyController::windows() const
{
    QList<QWidget*> alive;
    for (const auto& window : m_windows)
        if (window)
            alive.append(window);
    return alive;
}

QList<quint32> OverlayPrivacyController::sharingNoneNativeWindows() const
{
    return nativeWindows([](const QWidget* window) { return sharingType(window) == WindowSharingType::none; });
}

QList<quint32> OverlayPrivacyController::registeredNativeWindows() const
{
    return nativeWindows([](const QWidget*) { return true; });
}

// Walks breadth first from the registered windows. A window that is both registered and a child of
// another is reported once, and the children of a window that `wanted` refuses are still looked
// at.
QList<quint32> OverlayPrivacyController::nativeWindows(bool (*wanted)(const QWidget*)) const
{
    QList<quint32> ids;
    QList<const QWidget*> seen;
    QList<QWidget*> pending = windows();
    while (!pending.isEmpty()) {
        QWidget* window = pending.takeFirst();
        // A transient-parent loop leads back to a window already looked at.
        if (seen.contains(window))
            continue;
        seen.append(window);
        // internalWinId gives 0 for a widget without a native window, whereas winId would create
        // one.
        if (wanted(window) && window->internalWinId() != 0)
            ids.append(quint32(window->internalWinId()));
        pending.append(childWindows(window));
    }
    return ids;
}

int OverlayPrivacyController::registeredWindowCount() const
{
    // Counts through windows(), since m_windows can hold entries of freed windows until the next
    // registration prunes them.
    return int(windows().size());
}

WindowSharingType OverlayPrivacyController::sharingType(const QWidget* window)
{
    // A missing property or another text reads as readOnly.
    if (window && window->property(sharingTypeProperty).toString() == sharingTypeText(WindowSharingType::none))
        return WindowSharingType::none;
    return WindowSharingType::readOnly;
}

QWidget* OverlayPrivacyController::parentWindow(const QWidget* window)
{
    if (!window || !window->isWindow())
        return nullptr;
    // The parent may be a widget nested inside a window, so its window() is taken. A parent widget
    // settles the answer, and the transient parent is consulted just for windows without one.
    if (QWidget* parent = window->parentWidget())
        return parent->window();
    const QWindow* handle = window->windowHandle();
    const QWindow* transientParent = handle ? handle->transientParent() : nullptr;
    if (!transientParent)
        return nullptr;
    // The transient parent is a QWindow, so its widget is found by comparing native handles across
    // the top-level widgets.
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate != window && candidate->windowHandle() == transientParent)
            return candidate;
    return nullptr;
}

QList<QWidget*> OverlayPrivacyController::childWindows(const QWidget* window)
{
    QList<QWidget*> children;
    if (!window)
        return children;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate != window && parentWindow(candidate) == window)
            children.append(candidate);
    return children;
}

// Exclusion is handed down: if a notch window is excluded, a menu it owns is too, though the menu
// is in no list. `ancestors` holds the path from the starting window to this one, with each call
// removing what it added.
void OverlayPrivacyController::applySharing(QWidget* window, bool inheritedExclusion, QList<const QWidget*>& ancestors)
{
    if (ancestors.contains(window))
        return; // a transient-parent loop: every window in it is already done
    // Read the settings only as far as needed, in this order.
    const bool excluded = inheritedExclusion || contains(m_excludedWindows, window) || m_preferCaptureExclusion
        || (m_hideNotchFromCapture && isNotchWindow(window));
    window->setProperty(sharingTypeProperty,
                        sharingTypeText(excluded ? WindowSharingType::none : WindowSharingType::readOnly));
    ancestors.append(window);
    for (QWidget* child : childWindows(window))
        applySharing(child, excluded, ancestors);
    ancestors.removeLast();
}

// Climbs past the first registered ancestor to find the outermost. If registered A owns
// unregistered B, which owns registered C, the root of C is A.
QWidget* OverlayPrivacyController::sharingRoot(QWidget* window) const
{
    QWidget* root = window;
    QList<const QWidget*> seen{window};
    for (QWidget* ancestor = parentWindow(window); ancestor && !seen.contains(ancestor);
         ancestor = parentWindow(ancestor)) {
        seen.append(ancestor);
        if (isRegistered(ancestor))
            root = ancestor;
    }
    return root;
}

void OverlayPrivacyController::applySharingToAll()
{
    for (QWidget* window : windows()) {
        if (sharingRoot(window) != window)
            continue; // reached through its registered ancestor
        QList<const QWidget*> ancestors;
        applySharing(window, false, ancestors);
    }
}

// Hides child windows before the window they belong to, whether or not they are registered
// themselves.
void OverlayPrivacyController::withdraw(QWidget* window, QList<const QWidget*>& ancestors)
{
    if (ancestors.contains(window))
        return;
    ancestors.append(window);
    for (QWidget* child : childWindows(window))
        withdraw(child, ancestors);
    ancestors.removeLast();
    window->hide();
}

void OverlayPrivacyController::prune()
{
    // A QPointer whose window was freed equals a null one, so this drops the dead entries and
    // keeps the others in registration order.
    m_windows.removeAll(QPointer<QWidget>());
    m_notchWindows.removeAll(QPointer<QWidget>());
    m_excludedWindows.removeAll(QPointer<QWidget>());
}

} // namespace pierlane
