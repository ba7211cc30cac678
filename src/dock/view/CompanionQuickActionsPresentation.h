#pragma once

// Presents the quick-actions palette in a popup attached to a view while its
// presented flag is true, and reports each action the palette carried out.
// The popup sits below the view when the notch attached it and above it for
// the dock; the notch's palette is always dark, the dock's follows the
// system's appearance. Every change of the flag is announced as
// "PierLane.companionQuickActionsVisibility" with the store as object and the
// user info {"open", "origin"}, so that the notch stays open under its
// palette. The palette closes on a desktop switch, the start of a
// permission request, presentation mode, a click outside it and when the
// view it is attached to goes away.

#include "tools/CompanionQuickAction.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pierlane {

class CompanionQuickActionsPopover;
class DockStore;
struct DeskToolsAccess;
class OverlayPrivacyController;

class CompanionQuickActionsPresentation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)

public:
    // `privacy` (may be none) is the registry of our floating windows: the
    // popup joins it, so it is left out of captures as the settings say and
    // withdrawn in presentation mode. `selected` is called once per action
    // carried out, after the palette closed.
    // The window actions open through `deskTools` (none: they open nothing).
    CompanionQuickActionsPresentation(DockStore* store, DeskToolsAccess* deskTools, CompanionQuickActionsOrigin origin,
                                      QWidget* anchor, std::function<void(CompanionQuickAction)> selected,
                                      OverlayPrivacyController* privacy = nullptr);
    ~CompanionQuickActionsPresentation() override;

    DockStore* store() const { return m_store; }
    CompanionQuickActionsOrigin origin() const { return m_origin; }

    bool isPresented() const { return m_presented; }
    // True shows a fresh palette at the anchor; false closes it.
    void setPresented(bool presented);

    // The popup window and the palette in it while presented.
    QWidget* popup() const { return m_popup; }
    CompanionQuickActionsPopover* palette() const { return m_palette; }
    // Whether the palette is drawn dark.
    bool dark() const;

signals:
    void isPresentedChanged(bool presented);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void closePopup();
    void announce(bool open);
    void place();

    DockStore* m_store = nullptr;
    DeskToolsAccess* m_deskTools = nullptr;
    CompanionQuickActionsOrigin m_origin;
    QPointer<QWidget> m_anchor;
    std::function<void(CompanionQuickAction)> m_selected;
    QPointer<OverlayPrivacyController> m_privacy;
    bool m_presented = false;
    QWidget* m_popup = nullptr;
    CompanionQuickActionsPopover* m_palette = nullptr;
};

} // namespace pierlane
