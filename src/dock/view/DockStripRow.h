#pragma once

// The row of the dock strip: the pinned application rail, the widget cells,
// a flexible gap, the running application rail, the profiles button and the
// trash slot, in that order. Where each item sits is a pure plan of the
// composition and the panel configuration; the row places its children by
// that plan and updates them in place when the strip is drawn again.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "widgets/WidgetAmbientWash.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/WidgetServices.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppRailView;
class DockMotionTrace;
class DockProfilesButton;
class DockStore;
class DockTrashButton;
class NinePatchShadowCache;
class RunningAppsService;
class WidgetView;

class DockStripRow : public QWidget {
    Q_OBJECT
public:
    // One child of the row and where it sits, in points from the row's
    // leading edge (the strip's content inset is outside the row).
    struct Item {
        enum class Kind { pinnedRail, widget, musicSlot, flexibleSpace, runningRail, profilesButton, trash };
        Kind kind = Kind::widget;
        QUuid widget; // widget and music slot items
        double x = 0;
        double width = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // The row's items for a composition, the configuration the strip draws
    // and the row's width: each rail followed by the composition's gap, the
    // widgets at their layout widths (their own width when the layout has
    // none) spaced by max(spacing, 3) with that spacing after the last one, a
    // flexible space that pushes the rest to the trailing end unless the
    // strip sizes itself, the profiles button and the trash after its gap.
    static QList<Item> plan(const DockComposition& composition, const DockConfiguration& configuration,
                            double rowWidth);
    // The spacing between widgets: max(spacing, 3).
    static double widgetSpacing(const DockConfiguration& configuration);

    // How the widget cells move to their new places: an ease-out of 0.16 s
    // when the visible widgets changed, else an ease-in-out of 0.22 s when the
    // layout context changed; no animation under Reduce Motion or otherwise.
    struct Motion {
        double duration = 0; // seconds; 0: the cells jump
        bool easeOut = true; // false: ease-in-out
        friend bool operator==(const Motion&, const Motion&) = default;
    };
    static Motion widgetMotion(const QList<QUuid>& previousVisible, const QList<QUuid>& visible,
                               const DockLayoutContext& previousContext, const DockLayoutContext& context,
                               bool reduceMotion);

    // What the row draws.
    struct Inputs {
        DockComposition composition;
        DockConfiguration configuration;   // the panel configuration
        double width = 0;                  // the row: the strip's width less its two content insets
        double height = 0;                 // the strip's height
        WidgetEnvironment environment;     // handed to every widget (widgetLive as the row sees it)
        DockContentTarget contentTarget = DockContentTarget::unsaved();
        DockLayoutContext layoutContext;   // a change of it moves the widgets with an ease-in-out
        // The tint of a widget, by identity; absent: untinted.
        std::function<std::optional<WidgetAmbientTint>(const DockWidget&, double width)> tint;
    };

    // `motionTrace`: where the icons trace their presses (none: not traced);
    // `shadowCache`: what every widget's shadow is painted from (none: each
    // widget's own); `services`: what the widgets' faces draw from.
    DockStripRow(DockStore& store, RunningAppsService& running, QWidget* parent = nullptr,
                 const DockMotionTrace* motionTrace = nullptr,
                 std::shared_ptr<NinePatchShadowCache> shadowCache = nullptr, WidgetServices services = {});
    ~DockStripRow() override;

    void setInputs(const Inputs& inputs);
    // Hands every widget cell its tint again (the album colours moved).
    void refreshTints();
    const QList<Item>& items() const { return m_items; }

    AppRailView* pinnedRail() const { return m_pinnedRail; }
    AppRailView* runningRail() const { return m_runningRail; }
    DockProfilesButton* profilesButton() const { return m_profiles; }
    DockTrashButton* trashButton() const { return m_trash; }
    // The cell of a visible widget: its WidgetView, or the empty slot of a
    // music widget.
    QWidget* cell(const QUuid& widget) const { return m_cells.value(widget); }
    QList<WidgetView*> widgetViews() const;

private:
    struct Cell {
        QWidget* view = nullptr;
        DockWidget widget;
        double width = 0;
    };
    void placeRail(AppRailView*& rail, bool pinned);
    void syncCells();
    void moveCell(QWidget* cell, const QPoint& to, const Motion& motion);

    DockStore& m_store;
    RunningAppsService& m_running;
    const DockMotionTrace* m_motionTrace;
    std::shared_ptr<NinePatchShadowCache> m_shadowCache;
    WidgetServices m_services;
    Inputs m_inputs;
    QList<Item> m_items;
    AppRailView* m_pinnedRail = nullptr;
    AppRailView* m_runningRail = nullptr;
    DockProfilesButton* m_profiles = nullptr;
    DockTrashButton* m_trash = nullptr;
    double m_trashIconSize = -1;
    QHash<QUuid, QWidget*> m_cells;
    QHash<QUuid, Cell> m_cellState;
    bool m_placed = false;
};

} // namespace pierlane
