#include "widgets/WidgetView.h"

#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "music/views/AlbumAmbientView.h"
#include "foundation/Json.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WidgetBackingSurface.h"
#include "widgets/WidgetContextMenu.h"
#include "widgets/WidgetDetails.h"
#include "widgets/WidgetFrame.h"
#include "widgets/WidgetKindRegistry.h"
#include "widgets/kit/WidgetShadowView.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/WindowPlacement.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace pierlane {

namespace {

// Chosen in refreshFeedback by whether the button is down: pressing runs on pressEase, while the
// release, like entering and leaving, runs on hoverEase.
const EaseOut hoverEase{0.12};
const EaseOut pressEase{0.1};
// Room between the widget and its details popover.
constexpr int popoverGap = 8;

// The details popover: a popup window that tells its frame when the user
// closed it by clicking elsewhere.
class DetailsPopover : public QWidget {
public:
    // Has no parent, so it is a window of its own and the widget does not own it as a child. It
    // deletes itself on close, which is why WidgetView holds it through a QPointer.
    DetailsPopover(std::function<void()> onClose)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
        , m_onClose(std::move(onClose))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("widget-details"));
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // The callback is taken out before it runs, because it leads through setExpanded to
        // another close of this popover. A second hide then finds nothing to call, so one closing
        // is reported once.
        if (auto close = std::exchange(m_onClose, nullptr))
            close();
    }

private:
    std::function<void()> m_onClose;
};

// Copies the four system fields and leaves the rest of the environment, such as widgetLive and
// darkDockSurface, as it was.
void takeSystemSettings(WidgetEnvironment& environment, const AppearanceSettings& settings)
{
    environment.darkAppearance = settings.dark;
    environment.reduceMotion = settings.reduceMotion;
    environment.reduceTransparency = settings.reduceTransparency;
    environment.increaseContrast = settings.increaseContrast;
}

} // namespace

WidgetView::WidgetView(DockStore& store, const DockWidget& widget, double width, std::optional<double> previewHeight,
                       std::optional<WidgetAmbientTint> ambientTint, QWidget* parent)
    : WidgetView(store, WidgetServices(), widget, width, previewHeight, ambientTint, parent)
{
}

WidgetView::WidgetView(DockStore& store, const WidgetServices& services, const DockWidget& widget, double width,
                       std::optional<double> previewHeight, std::optional<WidgetAmbientTint> ambientTint,
                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_services(services)
    , m_widget(widget)
    , m_width(width)
    , m_previewHeight(previewHeight)
    , m_ambientTint(ambientTint)
{
    setObjectName(QStringLiteral("widget-") + json::uuidText(widget.id));
    setAccessibleName(title(widget.kind));
    setToolTip(title(widget.kind));
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    m_scale = new Animator(1, this);
    connect(m_scale, &Animator::valueChanged, this, [this] {
        syncShadow();
        update();
    });
    if (m_services.notifications)
        connect(m_services.notifications, &AppNotifications::posted, this, [this](const QString& name) {
            if (name == NotificationName::spaceTransition)
                setExpanded(false);
        });
    // The settings are read before buildFace so that the face is built with the current ones.
    // Without the service the four fields keep their defaults until setEnvironment is called.
    if (SystemAppearance* system = m_services.appearance) {
        takeSystemSettings(m_environment, system->settings());
        connect(system, &SystemAppearance::settingsChanged, this, [this](const AppearanceSettings& settings) {
            if (!m_followsSystem)
                return;
            takeSystemSettings(m_environment, settings);
            passEnvironment();
            refreshFeedback();
        });
    }
    if (widgetKindRegistration(m_widget.kind).albumGlow) {
        // Made before the face so that it lies beneath it: a flat wash of the
        // album colours over the backing.
        m_albumGlow = new AlbumAmbientView(m_services.nowPlaying, *m_services.defaults, std::nullopt,
                                           albumGlowIntensity(m_store.musicMode()), 1, this);
        hideFromAccessibility(m_albumGlow);
        connect(&m_store, &DockStore::musicModeChanged, m_albumGlow,
                [this] { m_albumGlow->setIntensity(albumGlowIntensity(m_store.musicMode())); });
    }
    buildFace();
    refreshFeedback();
}

// Null returns the glow to the services' defaults. makeContextMenu makes the same choice each time
// a menu is built.
void WidgetView::setDefaults(UserDefaults* defaults)
{
    m_defaults = defaults;
    if (m_albumGlow)
        m_albumGlow->setDefaults(defaults ? *defaults : *m_services.defaults);
}

double WidgetView::albumGlowIntensity(bool musicMode) { return musicMode ? 2.1 : 1.0; }

// The mask is in the glow's own coordinates, which match the frame's because its geometry starts
// at the frame's origin. It depends on width, height and corner radius, so it is rebuilt through
// placeFace whenever one of them may have changed.
void WidgetView::syncAlbumGlow()
{
    if (!m_albumGlow)
        return;
    // The widget's bounds, clipped to its rounded shape like the backing.
    const QRectF bounds(0, 0, m_width, widgetHeight());
    m_albumGlow->setGeometry(bounds.toAlignedRect());
    m_albumGlow->setMask(QRegion(WidgetBackingSurface::shape(bounds, cornerRadius()).toFillPolygon().toPolygon()));
}

WidgetView::~WidgetView()
{
    // The QPointer is null if the shadow is already gone, and deleting null does nothing.
    delete m_shadow;
    // Closing the popover reports back through setExpanded: make that a no-op.
    m_expanded = false;
    if (m_details)
        m_details->close();
    // Releases the hold directly, since clearing m_expanded above keeps setExpanded from doing it.
    m_store.holdInteraction(m_widget.id, false);
}

// The configuration decides height, padding and corner radius, so the size hint, the face's place,
// the glow's mask, the shadow and the painting all follow it. nullopt goes back to the store's
// displayed configuration.
void WidgetView::setContentConfiguration(const std::optional<DockConfiguration>& configuration)
{
    m_contentConfiguration = configuration;
    if (m_face.setContentConfiguration)
        m_face.setContentConfiguration(configuration);
    updateGeometry();
    placeFace();
    refreshFeedback();
}

void WidgetView::setContentTarget(const std::optional<DockContentTarget>& target)
{
    m_contentTarget = target;
    if (m_face.setContentTarget)
        m_face.setContentTarget(target);
}

// Ends following the system for good: nothing sets m_followsSystem back to true, and the
// settingsChanged handler returns early from here on. setLive changes one field and does not end
// it.
void WidgetView::setEnvironment(const WidgetEnvironment& environment)
{
    m_followsSystem = false;
    m_environment = environment;
    passEnvironment();
    refreshFeedback();
}

void WidgetView::passEnvironment()
{
    if (m_face.setEnvironment)
        m_face.setEnvironment(m_environment);
}

void WidgetView::setAmbientTint(const std::optional<WidgetAmbientTint>& tint)
{
    if (m_ambientTint == tint)
        return;
    m_ambientTint = tint;
    update();
}

bool WidgetView::showsAmbientWash() const
{
    return WidgetFrame::showsAmbientWash(m_widget.kind, m_environment.darkDockSurface, m_ambientTint.has_value());
}

WidgetContent::Face WidgetView::face() const
{
    return WidgetContent::face(m_widget, m_width, widgetHeight(), m_store.isPreview());
}

// Runs once, from the constructor, after the services, environment and glow are in place. A kind
// without a build function, or one whose build gives no view, leaves m_faceView null, and look
// then asks for the symbol and title instead.
void WidgetView::buildFace()
{
    const WidgetKindRegistration& registration = widgetKindRegistration(m_widget.kind);
    if (registration.build) {
        const WidgetContent::Face current = face();
        const WidgetFaceInputs inputs{m_store,       m_services,    m_widget,      current,
                                      m_width,       widgetHeight(), metrics(),
                                      faceArea(),    m_environment, m_contentConfiguration,
                                      m_contentTarget, this};
        m_face = registration.build(inputs);
        m_faceView = m_face.view;
    }
    placeFace();
}

// The padding is worked out from the metrics height, which a compact widget caps, while the area
// itself spans the full widget height.
QRectF WidgetView::faceArea() const
{
    const QRectF bounds(0, 0, m_width, widgetHeight());
    const double inset = WidgetFrame::horizontalPadding(m_widget.kind, metrics().height);
    return bounds.adjusted(inset, 0, -inset, 0);
}

void WidgetView::placeFace()
{
    if (m_faceView)
        m_faceView->setGeometry(faceArea().toAlignedRect());
    syncAlbumGlow();
}

// Works from m_width and not from the QWidget's present size, so face, glow and shadow are right
// at once, even before a layout acts on updateGeometry and resizes the frame.
void WidgetView::setWidgetWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
    if (m_face.setWidth)
        m_face.setWidth(width);
    placeFace();
    syncShadow();
    update();
}

void WidgetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    composeOverDock(false);
    placeFace();
    if (m_shadow)
        m_shadow->follow();
}

void WidgetView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    composeOverDock(false);
    if (m_shadow)
        m_shadow->follow();
}

// The switch to the kept backdrop is made only at the start of a run of frames, and only if the
// picture covers the whole frame by then. If a move, resize or change of look ends it midway, the
// frame is composed normally until this run stops and another starts.
void WidgetView::faceFramesChanged(bool running)
{
    if (running == m_faceFrames)
        return;
    m_faceFrames = running;
    if (running && backdropCoversFrame())
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    else if (!running)
        // Whatever changed beneath meanwhile shows again.
        composeOverDock(true);
}

// Clearing the attribute makes Qt paint the parents beneath the frame again. Callers pass false
// where a repaint is not asked for here, as on a move, resize or hide; true schedules one, and it
// also refills the backdrop.
void WidgetView::composeOverDock(bool repaint)
{
    if (!paintsKeptBackdrop())
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (repaint)
        update();
}

// The picture is usable only for the same place in a window of the same size, with every point of
// the frame copied. One uncovered strip would show undefined pixels, because a new backdrop image
// is not filled.
bool WidgetView::backdropCoversFrame() const
{
    return !m_backdrop.isNull() && window() && m_backdropAt == mapTo(window(), QPoint())
        && m_backdropWindow == window()->size() && (QRegion(rect()) - m_backdropKept).isEmpty();
}

void WidgetView::keepBackdrop(const QRegion& region)
{
    // Only a paint into the window's backing store has the dock beneath in
    // it (not a picture of the frame alone, as render() and grab() draw).
    QPoint redirection;
    QPaintDevice* device = redirected(&redirection);
    QBackingStore* store = backingStore();
    // Any other target empties the kept region, so an older picture cannot pass
    // backdropCoversFrame afterwards.
    if (!device || !store || device != store->paintDevice() || device->devType() != QInternal::Image) {
        m_backdropKept = QRegion();
        return;
    }
    const QImage& composed = *static_cast<const QImage*>(device);
    // The rows below are copied as raw memory at four bytes a pixel, which holds only for 32-bit
    // formats.
    if (composed.depth() != 32) {
        m_backdropKept = QRegion();
        return;
    }
    const qreal ratio = composed.devicePixelRatio();
    const QPoint at = mapTo(window(), QPoint());
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // A change of size, format, pixel ratio, place or window size makes the old pixels useless, so
    // the image is replaced and the kept region starts empty. Partial paints then add to it until
    // the whole frame is covered.
    if (m_backdrop.size() != pixels || m_backdrop.format() != composed.format()
        || !qFuzzyCompare(m_backdrop.devicePixelRatio(), ratio) || at != m_backdropAt
        || m_backdropWindow != window()->size()) {
        m_backdrop = QImage(pixels, composed.format());
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdropKept = QRegion();
        m_backdropAt = at;
        m_backdropWindow = window()->size();
    }
    for (const QRect& area : region) {
        // Device points are the frame's less the redirection.
        const QRect source = QRectF(QPointF(area.topLeft() - redirection) * ratio, QSizeF(area.size()) * ratio)
                                 .toAlignedRect()
                                 .intersected(composed.rect());
        // Worked example: at ratio 2 with redirection (-100, -40), an area at (10, 5) of 20 by 10
        // is read from device pixel (220, 90), 40 by 20 in size. Adding the scaled redirection
        // (-200, -80) gives (20, 10), the same area in backdrop pixels.
        const QPoint target = source.topLeft() + ((QPointF(redirection) * ratio).toPoint());
        const QRect into = QRect(target, source.size()).intersected(m_backdrop.rect());
        if (into.isEmpty())
            continue;
        // Clipping to the backdrop may have moved the corner, so the source corner is derived
        // again from the clipped target. Both sides then stay within their images and row by row
        // in step.
        const QPoint from = into.topLeft() - ((QPointF(redirection) * ratio).toPoint());
        for (int row = 0; row < into.height(); ++row)
            std::memcpy(m_backdrop.scanLine(into.top() + row) + into.left() * 4,
                        composed.constScanLine(from.y() + row) + from.x() * 4, size_t(into.width()) * 4);
        m_backdropKept += area;
    }
}

void WidgetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncShadow();
}

bool WidgetView::event(QEvent* event)
{
    // The base class handles the event first. On a change of parent the shadow is then created if
    // it could not be before, or was deleted with the old parent, and otherwise brought up to
    // date.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        syncShadow();
    return handled;
}

WidgetShadowView* WidgetView::shadowView() const { return m_shadow; }

void WidgetView::setShadowCache(std::shared_ptr<NinePatchShadowCache> cache)
{
    m_shadowCache = std::move(cache);
    if (m_shadow)
        m_shadow->setCache(m_shadowCache);
}

void WidgetView::setLive(bool live)
{
    m_environment.widgetLive = live;
    passEnvironment();
}

DockConfiguration WidgetView::configuration() const
{
    return m_contentConfiguration ? *m_contentConfiguration : m_store.displayedConfiguration();
}

DockContentTarget WidgetView::editTarget() const
{
    return m_contentTarget ? *m_contentTarget : m_store.displayedContentTarget();
}

// A preview height wins outright; the dock's height, its padding and the widget's height fraction
// count only without one.
double WidgetView::widgetHeight() const
{
    if (m_previewHeight)
        return *m_previewHeight;
    const DockConfiguration current = configuration();
    return WidgetMetrics::resolvedHeight(current.height, WidgetFrame::heightPadding(current.height, current.padding),
                                         m_widget.heightFraction);
}

// Compact widgets report at most 54 to the face: a widget 70 high gives 54, one 40 high stays 40.
// The frame itself is still drawn at widgetHeight.
WidgetMetrics WidgetView::metrics() const
{
    const double height = widgetHeight();
    WidgetMetrics result;
    result.width = m_width;
    result.height = WidgetFrame::isCompact(m_widget, m_width) ? std::min(54.0, height) : height;
    return result;
}

// Capped at half the width so that narrow widgets end in a half circle: at width 40 the radius
// cannot pass 20.
double WidgetView::cornerRadius() const
{
    const DockConfiguration current = configuration();
    return std::min(WidgetStyle::radius(widgetHeight(), current.height, current.radius), m_width * 0.5);
}

bool WidgetView::drawsSurface() const
{
    const DockConfiguration current = configuration();
    return WidgetFrame::drawsSurface(m_widget.kind, m_previewHeight.has_value(), current.segmented,
                                     m_environment.darkDockSurface,
                                     WidgetFrame::hasBacking(WidgetFrame::backingOpacity(current)));
}

double WidgetView::currentScale() const { return m_scale->value(); }

// The new state is stored before anything else runs, so calls that come back from the signal or
// the closing popover with the same value stop at the check above. Listeners hear of the change
// before the popover opens or closes.
void WidgetView::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The dock stays up while the details are open.
    m_store.holdInteraction(m_widget.id, expanded);
    emit expandedChanged(expanded);
    syncDetails();
}

void WidgetView::syncDetails()
{
    if (!m_expanded || !isVisible()) {
        if (m_details)
            m_details->close();
        return;
    }
    if (m_details)
        return;
    // The popover can outlive this widget, so its callback goes through a guarded pointer that
    // turns null when the widget is destroyed.
    QPointer<WidgetView> self = this;
    auto* popover = new DetailsPopover([self] {
        if (self)
            self->setExpanded(false);
    });
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    WidgetDetailsContext context{&m_store, m_widget, m_contentTarget, m_environment.reduceTransparency, m_services};
    layout->addWidget(WidgetDetails::makePanel(context, popover));
    // The popover needs its final size before it is placed, since the placement depends on whether
    // it fits above the widget.
    popover->adjustSize();

    // Anchored to the widget's columns over the dock: above it while there
    // is room (the dock sits at the bottom of the screen), else below, and
    // all of it on the screen.
    WindowPlacement::placePopover(popover, WindowPlacement::panelBand(this), this,
                                  WindowPlacement::PopoverSide::above, popoverGap);
    m_details = popover;
    popover->show();
}

QSize WidgetView::sizeHint() const
{
    return QSize(int(std::ceil(m_width)), int(std::ceil(widgetHeight())));
}

// The caller owns the menu. Its expand action checks a guarded pointer, as the widget may be gone
// by the time the action runs.
std::unique_ptr<QMenu> WidgetView::makeContextMenu()
{
    QPointer<WidgetView> self = this;
    return WidgetContextMenu::make(
        m_store, m_widget, editTarget(),
        [self](bool on) {
            if (self)
                self->setExpanded(on);
        },
        m_defaults ? *m_defaults : *m_services.defaults);
}

// Called after each change of hover, press, environment or configuration. Shadow and repaint are
// requested here too, because those inputs can change the border, backing or shadow while the
// scale stays the same and the animator has nothing to report.
void WidgetView::refreshFeedback()
{
    const bool reduce = m_environment.reduceMotion;
    const double target = WidgetFrame::scale(reduce, m_pressed, m_hovering);
    m_scale->setReduceMotion(reduce);
    if (m_albumGlow)
        m_albumGlow->setReduceMotion(reduce);
    // With reduced motion the scale is set in one step. Otherwise an animation already heading for
    // the same target is left to run, so that repeated calls do not restart it.
    if (reduce)
        m_scale->jumpTo(target);
    else if (m_scale->target() != target)
        m_scale->animateTo(target, m_pressed ? pressEase : hoverEase);
    syncShadow();
    update();
}

// m_previewHeight is tested for presence, not value, so even a preview height of 0 counts as a
// preview. A preview gets a solid base and no light glass; the live dock gets light glass on a
// light surface unless transparency is reduced.
WidgetBackingSurface WidgetView::backingSurface() const
{
    const DockConfiguration current = configuration();
    WidgetBackingSurface backing;
    if (current.glassSettings)
        backing.settings = {current.glassSettings->widgetBacking, current.glassSettings->widgetBackingCustomized};
    else
        backing.settings.widgetBacking = WidgetBackingSurface::defaultBacking;
    backing.cornerRadius = cornerRadius();
    backing.isDark = m_environment.darkDockSurface;
    backing.lightGlass = !m_previewHeight && !m_environment.darkDockSurface && !m_environment.reduceTransparency;
    backing.solidBase = m_previewHeight || current.segmented || !m_environment.darkDockSurface;
    return backing;
}

bool WidgetView::plateCleared() const
{
    // In music mode the live dock's plates clear away over the surface.
    return !m_previewHeight && m_environment.musicSurfaceClear && !m_environment.reduceTransparency;
}

// The missing plate is checked first, so a widget drawn without one keeps a full shadow even while
// music clears the plates. The result is 0 only for a widget that would have a plate and has it
// cleared.
double WidgetView::shadowBodyOpacity() const
{
    if (!drawsSurface())
        return 1;
    if (plateCleared())
        return 0;
    const WidgetBackingSurface backing = backingSurface();
    return backing.drawsAnything() ? backing.coverage() : 1;
}

// Safe to call at any time, and repeated calls are cheap in meaning: the whole state is worked out
// again and handed over. Without a parent it does nothing, and showEvent or a later parent change
// tries again.
void WidgetView::syncShadow()
{
    if (!m_shadow) {
        if (!parentWidget())
            return; // made once there is a parent to stand in
        m_shadow = new WidgetShadowView(*this, m_shadowCache);
    }
    const DockConfiguration current = configuration();
    const WidgetFrame::Shadow shadow = WidgetFrame::shadow(
        m_widget.kind, m_hovering, m_previewHeight.has_value(), m_environment.darkDockSurface,
        m_environment.reduceTransparency, WidgetFrame::hasBacking(WidgetFrame::backingOpacity(current)));
    WidgetShadowView::Shadow next;
    next.size = QSizeF(m_width, widgetHeight());
    next.scale = m_scale->value();
    next.style = NinePatchShadow::Style{cornerRadius(), shadow.radius, shadow.color};
    next.offsetY = shadow.y;
    next.opacity = shadowBodyOpacity();
    m_shadow->setShadow(next);
    m_shadow->follow();
}

WidgetView::Look WidgetView::look() const
{
    Look result;
    result.size = QSizeF(m_width, widgetHeight());
    result.scale = m_scale->value();
    result.cornerRadius = cornerRadius();
    // The optional fields tell paintLook what to leave out. Something new that the frame paints
    // must be added to Look, or the cached picture will not be renewed when it changes.
    if (drawsSurface() && !plateCleared())
        result.backing = backingSurface();
    if (showsAmbientWash())
        result.wash = m_ambientTint;
    if (!m_faceView)
        result.faceArea = faceArea();
    result.kind = m_widget.kind;
    result.ink = WidgetStyle::primary(true);
    result.quietInk = WidgetStyle::secondary(true);
    result.font = font();
    result.borderOpacity = WidgetFrame::borderOpacity(m_hovering);
    return result;
}

void WidgetView::paintEvent(QPaintEvent* event)
{
    // The frame's picture is drawn afresh only when something it shows changed.
    Look current = look();
    // True on the first paint as well, when there is no earlier look to compare with.
    const bool lookChanged = !m_paintedLook || !(*m_paintedLook == current);
    if (lookChanged) {
        m_faceCache.invalidate();
        m_paintedLook = std::move(current);
    }
    QPainter painter(this);
    if (paintsKeptBackdrop()) {
        // Nothing beneath was drawn for this paint: the kept picture is.
        painter.save();
        // Source mode replaces the pixels, alpha included. The last frame is still in the window's
        // store here, and blending the backdrop over it would let translucent parts build up from
        // paint to paint.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const qreal ratio = m_backdrop.devicePixelRatio();
        for (const QRect& area : event->region())
            painter.drawImage(area.topLeft(), m_backdrop,
                              QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
        painter.restore();
        // A change of the frame itself is drawn over the dock again.
        if (lookChanged)
            composeOverDock(true);
    } else {
        // Must come before the frame's own picture is painted, while the store holds just what
        // lies beneath. Copied later, the backdrop would contain the frame and draw it twice.
        keepBackdrop(event->region());
    }
    const Look& shown = *m_paintedLook;
    WidgetWashLayer& wash = m_washLayer;
    // Without caching the picture is painted straight onto the window over the dock, so it counts
    // as drawn and must not be cleared. With caching, the image still holds its last content,
    // which unset stands for.
    const bool kept = m_faceCache.caching();
    // The kept picture is not cleared first: while music fades, a frame is
    // its tint alone, which writes every pixel of it anyway; paintLook clears
    // it for everything else.
    m_faceCache.paint(
        painter, QRectF(rect()),
        [&shown, &wash, kept](QPainter& face, const QRectF& area) {
            face.translate(area.topLeft());
            paintLook(face, shown, &wash, kept ? WidgetWashLayer::Beneath::unset : WidgetWashLayer::Beneath::drawn);
        },
        WidgetFaceCache::Start::asLeft);
}

namespace {

// Clears the picture `painter` paints.
void clearPicture(QPainter& painter)
{
    // Does nothing when the painter's device is not an image, so a widget's painter keeps what is
    // already there.
    QPaintDevice* device = painter.device();
    if (device && device->devType() == QInternal::Image)
        static_cast<QImage*>(device)->fill(Qt::transparent);
}

} // namespace

void WidgetView::paintLook(QPainter& painter, const Look& look, WidgetWashLayer* washLayer,
                           WidgetWashLayer::Beneath beneath)
{
    using Beneath = WidgetWashLayer::Beneath;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), look.size);
    // Scales about the centre, the last translate applying first. For a frame of 100 by 60 at
    // scale 0.9, the corner (0, 0) goes to (-50, -30), then (-45, -27), and lands at (5, 3).
    painter.translate(bounds.center());
    painter.scale(look.scale, look.scale);
    painter.translate(-bounds.center());

    const double radius = look.cornerRadius;
    const QPainterPath shape = WidgetBackingSurface::shape(bounds, radius);
    // The tint changes at every frame of a fade: where it can, it is drawn
    // through the kept coverage of the shape rather than through a clip
    // built afresh. What lies beneath and above it is clipped as before.
    const bool keepWash = look.wash && washLayer && !painter.hasClipping();
    // Only the tint through its kept coverage, drawn first, writes every
    // pixel of a picture left as it was.
    if (beneath == Beneath::unset && (!keepWash || look.backing)) {
        clearPicture(painter);
        beneath = Beneath::clear;
    }
    if (keepWash && look.backing) {
        painter.save();
        painter.setClipPath(shape);
        look.backing->paint(painter, bounds);
        painter.restore();
    }
    // Once a backing has been painted the layer is told drawn, so that it blends over the backing
    // instead of replacing it. A false result sends the tint to the clipped route below.
    const bool washed =
        keepWash && washLayer->paint(painter, bounds, radius, *look.wash, look.backing ? Beneath::drawn : beneath);
    if (beneath == Beneath::unset && !washed)
        clearPicture(painter); // the layer drew nothing
    // The backing was already painted if keepWash held, even when the layer then failed, so it is
    // tested against keepWash and not washed. Otherwise a translucent backing would be laid down
    // twice.
    const bool backingLeft = look.backing && !keepWash;
    const bool washLeft = look.wash && !washed;
    if (backingLeft || washLeft || look.faceArea) {
        painter.save();
        painter.setClipPath(shape);
        if (backingLeft)
            look.backing->paint(painter, bounds);
        if (washLeft)
            WidgetAmbientWash::paint(painter, bounds, *look.wash);
        if (look.faceArea)
            paintFace(painter, *look.faceArea, look);
        painter.restore();
    }

    // The border is stroked outside the clip. Its path is inset by half the pen's width, so the
    // line stays inside the bounds: a radius of 12 becomes 11.5, and one below 0.5 becomes 0.
    if (look.borderOpacity > 0) {
        QPen pen(QColor::fromRgbF(1, 1, 1, float(look.borderOpacity)), 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(WidgetBackingSurface::shape(bounds.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
    }
}

// Sets just the fields paintFace reads; size, scale and the other fields keep their defaults and
// have no effect here.
void WidgetView::paintStandInFace(QPainter& painter, const QRectF& area, WidgetKind kind)
{
    Look look;
    look.kind = kind;
    look.ink = WidgetStyle::primary(true);
    look.quietInk = WidgetStyle::secondary(true);
    look.font = painter.font();
    paintFace(painter, area, look);
}

QFont WidgetView::standInTitleFont(const QFont& base)
{
    return NativeTypography::sized(base, 9);
}

void WidgetView::paintFace(QPainter& painter, const QRectF& area, const Look& look)
{
    // The kind's symbol over its title, until the kind's own face is drawn.
    const double glyph = std::min(18.0, area.height() * 0.4);
    // The symbol is 40 percent of the area's height up to 18: an area 40 high gives 16, one 54
    // high gives 18 instead of 21.6.
    SymbolCatalog::paint(painter, QRectF(area.left(), area.top() + 4, area.width(), area.height() * 0.55),
                         symbol(look.kind), glyph, look.ink);
    // The font is set before the text is elided, because the painter's metrics measure with the
    // font in force.
    painter.setFont(standInTitleFont(look.font));
    painter.setPen(look.quietInk);
    painter.drawText(QRectF(area.left(), area.center().y(), area.width(), area.height() / 2),
                     Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(title(look.kind), Qt::ElideRight, int(area.width())));
}

void WidgetView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    refreshFeedback();
}

void WidgetView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    refreshFeedback();
}

// Other buttons go to the base class, which passes them on to the parent. Taking the left press
// makes Qt send the matching release here even if the pointer has left the frame.
void WidgetView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    refreshFeedback();
}

void WidgetView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // The press ends wherever the button is let go, but the details toggle only if that is inside
    // the frame, so dragging off cancels the tap.
    m_pressed = false;
    refreshFeedback();
    // Faces that only display take the whole-widget tap: it opens and closes
    // the details.
    if (!WidgetFrame::interactiveContent(m_widget.kind) && rect().contains(event->position().toPoint()))
        setExpanded(!m_expanded);
}

void WidgetView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = makeContextMenu();
    // Its items can change or remove the widget, whose cell then goes: it
    // goes once the menu is back here.
    const ViewRelease::NestedLoopHold hold(this);
    // Runs a nested event loop until the menu closes; the hold above covers that whole time.
    menu->exec(event->globalPos());
}

void WidgetView::hideEvent(QHideEvent* event)
{
    composeOverDock(false);
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. It drops
    // the kept backdrop but leaves hover, details and hold alone.
    if (event->spontaneous())
        return;
    m_hovering = false;
    m_pressed = false;
    refreshFeedback();
    // Leaving the screen closes the details and always releases the hold.
    if (m_expanded) {
        // Cleared before the popover closes, so that its callback finds nothing to change and
        // expandedChanged is emitted once.
        m_expanded = false;
        emit expandedChanged(false);
    }
    if (m_details)
        m_details->close();
    m_store.holdInteraction(m_widget.id, false);
}

} // namespace pierlane
