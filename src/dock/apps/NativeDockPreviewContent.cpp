/*
 * Builds the dock strip for a given configuration: pinned apps, widgets, running apps, a customize
 * button and the trash, in one row that goes into a scroll area when the layout calls for it. The
 * layout is computed first and supplies the sizes and the widgets to show. A new configuration or
 * available size, or running apps that alter the layout, throws the row away and builds another. A
 * phase change touches only the opacity and an icon morph only the rails, so neither rebuilds
 * anything.
 */
#include "dock/apps/NativeDockPreviewContent.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/apps/AppRailView.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/apps/DockTrashButton.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace DockPreviewTransition {

// Gives the opacity and vertical offset of one of two layers that cross over. The opacities add up
// to 1 and the offsets stay `travel` apart: at phase 0.25 and travel 8 the preview layer gets
// {0.25, 6} and the other {0.75, -2}.
Effect effect(double phase, bool previewLayer, double travel)
{
    // NaN is replaced first because clamp's comparisons would let it through.
    const double p = std::clamp(std::isnan(phase) ? 0.0 : phase, 0.0, 1.0);
    // Up is negative here: "rises" moves toward smaller y.
    if (previewLayer)
        return {p, travel * (1 - p)};
    return {1 - p, -travel * p};
}

} // namespace DockPreviewTransition

namespace {

NativeDockPreviewLayout makeLayout(const DockStore& store, RunningAppsService& running,
                                   const DockConfiguration& configuration, double width, std::optional<double> height)
{
    // Only the number of these apps enters the layout, not which ones they are.
    const int count = int(running.rightApps(configuration).size());
    return NativeDockPreviewLayout(configuration, count, width, height, store.layoutContext());
}

// Rounds to whole widget units, halves away from zero: 47.5 becomes 48.
int points(double value) { return int(std::round(value)); }

} // namespace

NativeDockPreviewContent::NativeDockPreviewContent(DockStore& store, RunningAppsService& running,
                                                   const DockConfiguration& configuration, double availableWidth,
                                                   std::optional<double> availableHeight, double phase,
                                                   QWidget* parent, const DockMotionTrace* motionTrace,
                                                   std::shared_ptr<NinePatchShadowCache> shadowCache,
                                                   WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_running(running)
    , m_motionTrace(motionTrace)
    , m_shadowCache(std::move(shadowCache))
    // The faces follow the session services of the store they show.
    , m_services(withSessionServices(store, services))
    , m_configuration(configuration)
    , m_availableWidth(availableWidth)
    , m_availableHeight(availableHeight)
    , m_phase(phase)
    , m_layout(makeLayout(store, running, configuration, availableWidth, availableHeight))
{
    setObjectName(QStringLiteral("dock-held-preview"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Must exist before setPhase(), which uses it without a check.
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    connect(&running, &RunningAppsService::snapshotChanged, this, [this] {
        const NativeDockPreviewLayout next =
            makeLayout(m_store, m_running, m_configuration, m_availableWidth, m_availableHeight);
        // A rebuild replaces the whole row, so a snapshot that leaves the layout equal is passed
        // over.
        if (!(next == m_layout))
            rebuild();
    });
    rebuild();
    setPhase(phase);
}

void NativeDockPreviewContent::setConfiguration(const DockConfiguration& configuration)
{
    m_configuration = configuration;
    // Rebuilds without comparing, so an equal configuration costs a full rebuild too.
    rebuild();
}

void NativeDockPreviewContent::setAvailableSize(double width, std::optional<double> height)
{
    m_availableWidth = width;
    m_availableHeight = height;
    rebuild();
}

void NativeDockPreviewContent::setPhase(double phase)
{
    m_phase = phase;
    // Only the opacity is used here, so the travel is given as 0.
    m_opacity->setOpacity(DockPreviewTransition::effect(phase, true, 0).opacity);
}

void NativeDockPreviewContent::setIconMorph(const std::optional<DockIconMorphContext>& morph)
{
    if (morph == m_morph)
        return;
    m_morph = morph;
    // Either rail can be null, as it is made only when its width is above 0. Rails built later
    // take the morph from m_morph.
    for (AppRailView* rail : {m_pinnedRail, m_runningRail}) {
        if (rail)
            rail->setIconMorph(m_morph);
    }
}

double NativeDockPreviewContent::opacity() const { return m_opacity->opacity(); }

bool NativeDockPreviewContent::widgetsLive() const
{
    return m_store.dockVisible() && m_store.nativeDockPreview().has_value();
}

bool NativeDockPreviewContent::scrolling() const { return m_layout.scrolls(); }

QSize NativeDockPreviewContent::sizeHint() const
{
    return QSize(points(m_layout.width), points(m_layout.configuration.height));
}

void NativeDockPreviewContent::rebuild()
{
    m_layout = makeLayout(m_store, m_running, m_configuration, m_availableWidth, m_availableHeight);
    // The views are built from the layout's own configuration, not m_configuration, so they agree
    // with the sizes the layout worked out.
    const DockConfiguration& configuration = m_layout.configuration;
    const DockComposition& composition = m_layout.composition;

    m_environment.configuration = configuration;
    m_environment.target.reset();
    // The first preset with the standard starter becomes the target; without one the target stays
    // empty.
    for (const SavedPreset& preset : m_store.presets()) {
        if (preset.starter == StarterProfile::standard) {
            m_environment.target = DockContentTarget::preset(preset.id);
            break;
        }
    }

    // This also deletes the row and the views inside it. Pointers kept to them are stale from here
    // on: the list is cleared at once, and the rails, the button and m_body are set again below.
    delete m_body;
    m_widgetViews.clear();
    const double padding = NativeDockPreviewLayout::dockPadding(configuration);
    const double gap = NativeDockPreviewLayout::widgetGap(configuration);

    // The strip's row, at the width the strip needs.
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    // The padding comes off both ends: a composition 600 wide with a padding of 10 gives a row of
    // 580.
    row->setFixedSize(points(composition.width - 2 * padding), points(configuration.height));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    m_pinnedRail = nullptr;
    m_runningRail = nullptr;
    // Appends the rail and a gap to the row at once, so the place of the call decides where the
    // rail stands.
    auto rail = [&](bool pinned) {
        auto* view = new AppRailView(m_store, m_running, composition, pinned, configuration, nullptr, m_motionTrace);
        view->setPreviewLayer(true);
        view->setIconMorph(m_morph);
        view->setFixedSize(view->sizeHint());
        rowLayout->addWidget(view, 0, Qt::AlignVCenter);
        rowLayout->addSpacing(points(composition.gap));
        return view;
    };
    if (composition.pinnedWidth > 0)
        m_pinnedRail = rail(true);

    auto* widgets = new QWidget;
    widgets->setAttribute(Qt::WA_TranslucentBackground);
    auto* widgetsLayout = new QHBoxLayout(widgets);
    widgetsLayout->setContentsMargins(0, 0, 0, 0);
    widgetsLayout->setSpacing(points(gap));
    for (const DockWidget& widget : composition.widgets.visible) {
        // The width worked out by the composition wins; a widget without an entry there keeps its
        // own.
        const double width = composition.widgets.widths.value(widget.id, widget.width);
        auto* view = new WidgetView(m_store, m_services, widget, width);
        view->setShadowCache(m_shadowCache);
        view->setContentConfiguration(configuration);
        view->setContentTarget(m_environment.target);
        view->setLive(widgetsLive());
        // Asked for after the configuration and target are set, so the hint can take them into
        // account.
        view->setFixedSize(view->sizeHint());
        widgetsLayout->addWidget(view, 0, Qt::AlignVCenter);
        m_widgetViews.append(view);
    }
    rowLayout->addWidget(widgets, 0, Qt::AlignVCenter);
    // With no widgets the gap is left out, since there is nothing for it to set apart.
    if (!composition.widgets.visible.isEmpty())
        rowLayout->addSpacing(points(gap));
    // Without automatic width the row can have room to spare. The stretch takes it up here, which
    // pushes the running apps, the button and the trash to the right end.
    if (!configuration.autoWidth)
        rowLayout->addStretch(1);
    if (composition.runningWidth > 0)
        m_runningRail = rail(false);

    m_customize = new QToolButton;
    m_customize->setAutoRaise(true);
    m_customize->setFixedSize(26, 34);
    m_customize->setIconSize(QSize(14, 14));
    m_customize->setIcon(SymbolCatalog::icon(QStringLiteral("plus"), WidgetStyle::secondary(true), 14));
    m_customize->setToolTip(QStringLiteral("Customize PierLane"));
    m_customize->setAccessibleName(QStringLiteral("Customize PierLane"));
    m_customize->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_customize, &QToolButton::clicked, this, [this] {
        // The editor callback is optional; without one a click does nothing.
        if (m_store.showContentEditor)
            m_store.showContentEditor(m_store.displayedContentTarget(), SettingsPage::widgets);
    });
    rowLayout->addWidget(m_customize, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(points(composition.gap));
    auto* trash = new DockTrashButton(m_store.appearance(), m_services.utilities, composition.iconSize);
    // Live like the preview's widgets: it counts as a visible trash surface
    // only while the preview is shown on a shown dock (a preview store's kit
    // never polls either way).
    trash->setLive(widgetsLive());
    trash->setFixedSize(trash->sizeHint());
    rowLayout->addWidget(trash, 0, Qt::AlignVCenter);

    // The row was made without a parent. Placing it in this body's layout or scroll area hands it
    // over, so that deleting the body at the next rebuild frees it.
    m_body = new QWidget(this);
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    auto* bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    if (m_layout.scrolls()) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // Hiding the bars does not stop the scrolling: the wheel or a touchpad still moves the
        // row.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area is not told to resize its widget, so the row keeps its fixed width and
        // scrolls instead of being squeezed.
        scroll->setWidget(row);
        scroll->viewport()->setAutoFillBackground(false);
        bodyLayout->addWidget(scroll);
    } else {
        bodyLayout->addWidget(row, 0, Qt::AlignCenter);
    }
    const QSize size = sizeHint();
    setFixedSize(size);
    m_body->setGeometry(0, 0, size.width(), size.height());
    // A child added to a parent that is already visible stays hidden until it is shown, which
    // matters for rebuilds after the first.
    m_body->show();
}

} // namespace pierlane
