#pragma once

// The profiles control of the dock strip: a small grid symbol that opens the
// profiles popover, with the active profile in its help text, and a context
// menu with the customizers, the widgets that did not fit, the app shortcuts
// and quitting. Whether the popover is open belongs to the strip; the button
// only asks for it to be toggled.

#include "dock/model/DockConfiguration.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

class QMenu;

namespace pierlane {

class DockStore;

class DockProfilesButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int frameWidth = 26;
    static constexpr int frameHeight = 34;
    static constexpr int symbolSize = 15;
    static inline const QString symbolName = QStringLiteral("square.grid.2x2");
    static inline const QString accessibilityHint =
        QStringLiteral("Switch docks, customize widgets, or open Companion in the notch");

    explicit DockProfilesButton(DockStore& store, QWidget* parent = nullptr);

    // The widgets that did not fit, for the menu's overflow section.
    void setOverflow(const QList<DockWidget>& overflow) { m_overflow = overflow; }
    // The strip's colour scheme: the grid is drawn in its primary ink (light
    // in the dark scheme, the start).
    void setDarkScheme(bool dark);
    bool darkScheme() const { return m_darkScheme; }
    const QList<DockWidget>& overflow() const { return m_overflow; }
    // What "Quit PierLane" runs (default: the application's quit).
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    // Help and accessibility texts for the active profile.
    void refreshTexts();

    // The context menu as it would be shown now.
    std::unique_ptr<QMenu> makeContextMenu();

    // Moves `widget` to the front of the live configuration: every widget of
    // its identity is taken out and written back, then it is inserted first
    // and written again.
    static void moveToFront(DockStore& store, const DockWidget& widget);

    QSize sizeHint() const override { return QSize(frameWidth, frameHeight); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<DockStore> m_store;
    QList<DockWidget> m_overflow;
    bool m_darkScheme = true;
    std::function<void()> m_terminate;
};

} // namespace pierlane
