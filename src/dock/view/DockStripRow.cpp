/*
 * Turns one set of inputs into a placed strip of child widgets. A static planning step computes
 * where each item starts and how wide it is, without touching a widget; the input pass then
 * creates, keeps or releases the children to match, and finally walks the same plan to position
 * them. Rails and widget cells read the stored inputs, so these must be replaced before the
 * children are synchronised, and children need their final size before they are centred. Cells
 * move by animation when the layout changes, while the other children jump to their place.
 */
#include "dock/view/DockStripRow.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/apps/AppRailView.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockLayout.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/apps/DockTrashButton.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/WidgetView.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Rounds to the nearest whole pixel, halves away from zero: 7.5 becomes 8. The plan stays in
// doubles, so rounding errors do not add up along the row.
int stripRowPoints(double value) { return int(std::lround(value)); }

} // namespace

double DockStripRow::widgetSpacing(const DockConfiguration& configuration)
{
    return DockLayout::spacingStep(configuration);
}

// Walks from left to right with `x` as the start of the next item. For a pinned rail of 100, a gap
// of 8, spacing 6 and two widgets of 50, the items start at 0, 108 and 164, and `x` ends at 220.
QList<DockStripRow::Item> DockStripRow::plan(const DockComposition& composition,
                                             const DockConfiguration& configuration, double rowWidth)
{
    using Kind = Item::Kind;
    QList<Item> items;
    double x = 0;
    if (composition.pinnedWidth > 0) {
        items.append({Kind::pinnedRail, {}, x, composition.pinnedWidth});
        x += composition.pinnedWidth + composition.gap;
    }
    const DockLayout& layout = composition.widgets;
    const double spacing = widgetSpacing(configuration);
    for (const DockWidget& widget : layout.visible) {
        // The layout's width for this widget wins; the widget's own width is used when the layout
        // has no entry for it.
        const double w = layout.widths.value(widget.id, widget.width);
        items.append({widget.kind == WidgetKind::music ? Kind::musicSlot : Kind::widget, widget.id, x, w});
        x += w + spacing; // between widgets, and once after the last one
    }

    const double trashWidth = DockTrashButton::frameSize(composition.iconSize).width();
    // Sums all that follows the flexible space. It must match the widths and gaps added to `x`
    // below, or the trash would not end at the row's right edge.
    double trailing = DockProfilesButton::frameWidth + composition.trashGap + trashWidth;
    if (composition.runningWidth > 0)
        trailing += composition.runningWidth + composition.gap;
    if (!configuration.autoWidth) {
        // With a row of 600, `x` at 220 and 150 trailing, the space is 230 and the trash ends at
        // 600. With `x` at 500 the result would be -50, so it becomes 0 and the row runs 50 past
        // its width.
        const double space = std::max(rowWidth - x - trailing, 0.0);
        items.append({Kind::flexibleSpace, {}, x, space});
        x += space;
    }
    if (composition.runningWidth > 0) {
        items.append({Kind::runningRail, {}, x, composition.runningWidth});
        x += composition.runningWidth + composition.gap;
    }
    items.append({Kind::profilesButton, {}, x, double(DockProfilesButton::frameWidth)});
    x += DockProfilesButton::frameWidth + composition.trashGap;
    items.append({Kind::trash, {}, x, trashWidth});
    return items;
}

// Picks the motion by priority: reduced motion gives none, a change in the visible ids or their
// order gives 0.16 s with ease-out, and a change of context alone gives 0.22 s. When both changed,
// the ids decide.
DockStripRow::Motion DockStripRow::widgetMotion(const QList<QUuid>& previousVisible, const QList<QUuid>& visible,
                                               const DockLayoutContext& previousContext,
                                               const DockLayoutContext& context, bool reduceMotion)
{
    if (reduceMotion)
        return {};
    if (previousVisible != visible)
        return {0.16, true};
    if (!(previousContext == context))
        return {0.22, false};
    return {};
}

void DockStripRow::moveCell(QWidget* cell, const QPoint& to, const Motion& motion)
{
    auto* running = cell->findChild<QPropertyAnimation*>(QStringLiteral("dock-cell-move"), Qt::FindDirectChildrenOnly);
    // A move already heading to this target is left alone. Otherwise a second pass with unchanged
    // inputs, which carries no motion, would cut it short and make the cell jump.
    if (running && running->endValue().toPoint() == to)
        return;
    // The cell stays where the old move had brought it. The new animation sets no start value, so
    // it continues from that point.
    delete running;
    if (motion.duration <= 0 || cell->pos() == to) {
        cell->move(to);
        return;
    }
    auto* animation = new QPropertyAnimation(cell, "pos", cell);
    animation->setObjectName(QStringLiteral("dock-cell-move"));
    // Motion durations are in seconds, the animation wants milliseconds: 0.16 becomes 160.
    animation->setDuration(int(std::lround(motion.duration * 1000)));
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (motion.easeOut)
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    else
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Only the profiles button exists from the start; the rails, cells and trash are made by the first
// setInputs().
DockStripRow::DockStripRow(DockStore& store, RunningAppsService& running, QWidget* parent,
                           const DockMotionTrace* motionTrace, std::shared_ptr<NinePatchShadowCache> shadowCache,
                           WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_running(running)
    , m_motionTrace(motionTrace)
    , m_shadowCache(std::move(shadowCache))
    // The faces follow the session services of the store they show.
    , m_services(withSessionServices(store, services))
{
    setObjectName(QStringLiteral("dock-row"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_profiles = new DockProfilesButton(store, this);
}

DockStripRow::~DockStripRow() = default;

// Follows the order of the plan, not of the hash, and leaves out music slots. Empty until the
// first setInputs().
QList<WidgetView*> DockStripRow::widgetViews() const
{
    QList<WidgetView*> views;
    for (const Item& item : m_items) {
        if (item.kind == Item::Kind::widget) {
            if (auto* view = qobject_cast<WidgetView*>(m_cells.value(item.widget)))
                views.append(view);
        }
    }
    return views;
}

// Takes the member pointer by reference, since it may create the rail or clear it. It reads
// `m_inputs`, which must already hold the new inputs.
void DockStripRow::placeRail(AppRailView*& rail, bool pinned)
{
    const double railWidth = pinned ? m_inputs.composition.pinnedWidth : m_inputs.composition.runningWidth;
    if (!(railWidth > 0)) {
        // The change that emptied the rail may come from one of its icons'
        // menus, still open under that icon's press: the rail goes once
        // that is over (as every child a pass removes does).
        ViewRelease::release(rail);
        rail = nullptr;
        return;
    }
    if (!rail) {
        rail = new AppRailView(m_store, m_running, m_inputs.composition, pinned, m_inputs.configuration, this,
                               m_motionTrace);
        rail->show();
    } else {
        rail->setConfiguration(m_inputs.configuration);
        rail->setComposition(m_inputs.composition);
    }
    rail->setReduceMotion(m_inputs.environment.reduceMotion);
    rail->resize(rail->sizeHint());
}

// Brings the cells in line with the visible widgets: makes or replaces, then drops, then updates
// those that remain. `m_cells` and `m_cellState` must keep the same keys.
void DockStripRow::syncCells()
{
    const DockLayout& layout = m_inputs.composition.widgets;
    QSet<QUuid> shown;
    for (const DockWidget& widget : layout.visible) {
        shown.insert(widget.id);
        const double w = layout.widths.value(widget.id, widget.width);
        const auto existing = m_cellState.constFind(widget.id);
        // A cell survives only if both its widget and its width are unchanged. A width going from
        // 120 to 140 builds a new view, which then appears at its place without moving there.
        if (existing != m_cellState.constEnd() && existing->widget == widget && existing->width == w)
            continue;
        ViewRelease::release(m_cells.take(widget.id));
        QWidget* view = nullptr;
        if (widget.kind == WidgetKind::music) {
            // The music face is drawn by the music overlay, which lines up
            // with this empty, untouchable slot.
            view = new QWidget(this);
            view->setObjectName(QStringLiteral("dock-music-slot"));
            view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->setAttribute(Qt::WA_TranslucentBackground);
            hideFromAccessibility(view);
        } else {
            auto* widgetView = new WidgetView(m_store, m_services, widget, w, std::nullopt, std::nullopt, this);
            widgetView->setShadowCache(m_shadowCache);
            view = widgetView;
        }
        view->show();
        m_cells.insert(widget.id, view);
        m_cellState.insert(widget.id, Cell{view, widget, w});
    }
    for (auto it = m_cellState.begin(); it != m_cellState.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        ViewRelease::release(m_cells.take(it.key()));
        it = m_cellState.erase(it);
    }
    for (auto it = m_cellState.cbegin(); it != m_cellState.cend(); ++it) {
        // Music slots are plain widgets, so the cast yields null and they are skipped.
        if (auto* view = qobject_cast<WidgetView*>(it->view)) {
            view->setContentConfiguration(m_inputs.configuration);
            view->setContentTarget(m_inputs.contentTarget);
            view->setEnvironment(m_inputs.environment);
        }
    }
    refreshTints();
}

// Uses the stored inputs, so tints can be renewed without a layout pass. Without a tint function
// each view's tint is cleared.
void DockStripRow::refreshTints()
{
    for (auto it = m_cellState.cbegin(); it != m_cellState.cend(); ++it) {
        if (auto* view = qobject_cast<WidgetView*>(it->view))
            view->setAmbientTint(m_inputs.tint ? m_inputs.tint(it->widget, it->width) : std::nullopt);
    }
}

void DockStripRow::setInputs(const Inputs& inputs)
{
    auto ids = [](const QList<DockWidget>& widgets) {
        QList<QUuid> result;
        for (const DockWidget& widget : widgets)
            result.append(widget.id);
        return result;
    };
    // Compares old and new inputs, so it must run before `m_inputs` is overwritten. The first pass
    // has nothing to compare with and gets no motion.
    const Motion motion = m_placed ? widgetMotion(ids(m_inputs.composition.widgets.visible),
                                                  ids(inputs.composition.widgets.visible), m_inputs.layoutContext,
                                                  inputs.layoutContext, inputs.environment.reduceMotion)
                                   : Motion{};
    m_placed = true;
    m_inputs = inputs;
    const DockComposition& composition = inputs.composition;
    m_items = plan(composition, inputs.configuration, inputs.width);

    placeRail(m_pinnedRail, true);
    placeRail(m_runningRail, false);
    syncCells();
    m_profiles->setOverflow(composition.widgets.overflow);
    m_profiles->setDarkScheme(inputs.environment.darkAppearance);
    m_profiles->refreshTexts();
    // The trash is rebuilt only when the icon size changes, the same size from which plan() takes
    // its width.
    if (!m_trash || m_trashIconSize != composition.iconSize) {
        ViewRelease::release(m_trash);
        m_trash = new DockTrashButton(m_store.appearance(), m_services.utilities, composition.iconSize, this);
        m_trashIconSize = composition.iconSize;
        m_trash->show();
    }
    // The kit reads the Trash only while the slot is on a live, shown strip.
    m_trash->setLive(inputs.environment.widgetLive);
    m_trash->resize(m_trash->sizeHint());

    const double height = inputs.height;
    // Reads the child's current height, so the child must be sized first. In a row of 64, a child
    // of 50 gets y = 7.
    auto centred = [height](QWidget* child, double x) {
        child->move(stripRowPoints(x), stripRowPoints((height - child->height()) / 2));
    };
    for (const Item& item : m_items) {
        switch (item.kind) {
        case Item::Kind::pinnedRail:
            // Not null here: plan() adds a rail item under the same condition, a width above 0,
            // under which placeRail() keeps the rail. The running rail follows the same rule.
            centred(m_pinnedRail, item.x);
            break;
        case Item::Kind::runningRail:
            // Its separator stands in the gap before it, outside its own slots.
            centred(m_runningRail, item.x - m_runningRail->leadingOverhang());
            break;
        case Item::Kind::widget:
        case Item::Kind::musicSlot: {
            QWidget* view = m_cells.value(item.widget);
            // The position alone cannot tell a new cell from one properly placed at the origin,
            // such as a full-height first widget without a pinned rail; the property set below
            // does.
            const bool entering = view->pos() == QPoint(0, 0) && !view->property("dockPlaced").toBool();
            if (item.kind == Item::Kind::widget)
                view->setFixedSize(view->sizeHint());
            else
                view->setFixedSize(stripRowPoints(item.width), stripRowPoints(height));
            const QPoint to(stripRowPoints(item.x), stripRowPoints((height - view->height()) / 2));
            // A cell that just entered starts at its place; the others move there.
            moveCell(view, to, entering ? Motion{} : motion);
            view->setProperty("dockPlaced", true);
            break;
        }
        // Nothing to place: the space has already shifted the `x` of the items after it.
        case Item::Kind::flexibleSpace:
            break;
        case Item::Kind::profilesButton:
            centred(m_profiles, item.x);
            break;
        case Item::Kind::trash:
            centred(m_trash, item.x);
            break;
        }
    }
}

} // namespace pierlane
