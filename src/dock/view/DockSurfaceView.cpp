#include "dock/view/DockSurfaceView.h"

#include "dock/view/DockLiquidGlassPlate.h"
#include "dock/apps/DockMotionTrace.h"
#include "platform/AppNotifications.h"
#include "platform/WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "widgets/kit/UncompositedWindows.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

QString numberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// MARK: DockRootFrostView

DockRootFrostView::DockRootFrostView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dock-frost"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void DockRootFrostView::setMaterial(Material material)
{
    if (material == m_material)
        return;
    m_material = material;
    QWidget::update();
}

QColor DockRootFrostView::materialColor() const
{
    return m_material == Material::hudWindow ? hudWindowColor : underWindowBackgroundColor;
}

void DockRootFrostView::updateOutline()
{
    if (width() > 0 && height() > 0) {
        const double r = std::max(0.0, std::min(std::min(width(), height()) * 0.5, m_cornerRadius));
        if (m_appliedRadius == r)
            return;
        m_appliedRadius = r;
        const int inset = int(std::ceil(r));
        const int side = 2 * inset + 1;
        QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(QRectF(0, 0, side, side), r, r);
        }
        m_mask = mask;
        m_maskInset = inset;
        QWidget::update();
    } else {
        m_appliedRadius.reset();
    }
}

void DockRootFrostView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateOutline();
}

void DockRootFrostView::paintEvent(QPaintEvent*)
{
    if (m_mask.isNull() || width() <= 0 || height() <= 0)
        return;
    // The material's colour through the stretched mask: corners from the
    // mask's corners, edges and middle stretched from its centre lines.
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        const int inset = std::min({m_maskInset, width() / 2, height() / 2});
        const int side = m_mask.width();
        const int w = width();
        const int h = height();
        const int mid = side - 2 * m_maskInset;
        auto piece = [&](int x, int y, int pw, int ph, int sx, int sy, int sw, int sh) {
            if (pw > 0 && ph > 0)
                painter.drawImage(QRect(x, y, pw, ph), m_mask, QRect(sx, sy, sw, sh));
        };
        const int far = side - m_maskInset;
        piece(0, 0, inset, inset, 0, 0, m_maskInset, m_maskInset);
        piece(w - inset, 0, inset, inset, far, 0, m_maskInset, m_maskInset);
        piece(0, h - inset, inset, inset, 0, far, m_maskInset, m_maskInset);
        piece(w - inset, h - inset, inset, inset, far, far, m_maskInset, m_maskInset);
        piece(inset, 0, w - 2 * inset, inset, m_maskInset, 0, mid, m_maskInset);
        piece(inset, h - inset, w - 2 * inset, inset, m_maskInset, far, mid, m_maskInset);
        piece(0, inset, inset, h - 2 * inset, 0, m_maskInset, m_maskInset, mid);
        piece(w - inset, inset, inset, h - 2 * inset, far, m_maskInset, m_maskInset, mid);
        piece(inset, inset, w - 2 * inset, h - 2 * inset, m_maskInset, m_maskInset, mid, mid);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(layer.rect(), materialColor());
    }
    QPainter painter(this);
    painter.drawImage(0, 0, layer);
}

// MARK: DockSolidRootView

DockSolidRootView::DockSolidRootView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dock-solid"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void DockSolidRootView::setBackgroundColor(const QColor& color)
{
    if (color == m_background)
        return;
    m_background = color;
    QWidget::update();
}

void DockSolidRootView::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    QWidget::update();
}

QRegion DockSolidRootView::straightPart() const
{
    // Away from the four corners the rounded fill covers every pixel
    // wholly: the outline runs along the pixels' own edges there. A pixel
    // more is left to the outline on every side, for its smoothing.
    const QRect bounds = rect();
    const double radius =
        std::clamp(finiteOrZero(m_cornerRadius), 0.0, std::min(bounds.width(), bounds.height()) / 2.0);
    const int corner = int(std::ceil(radius)) + 1;
    QRegion part(bounds.adjusted(corner, 1, -corner, -1));
    part += bounds.adjusted(1, corner, -1, -corner);
    return part;
}

void DockSolidRootView::paintEvent(QPaintEvent* event)
{
    if (m_background.alpha() == 0)
        return;
    const QRectF bounds = rect();
    const double radius =
        std::clamp(finiteOrZero(m_cornerRadius), 0.0, std::min(bounds.width(), bounds.height()) / 2);
    QPainter painter(this);
    // A repaint of a few pixels inside the dock (a clock's seconds hand) is
    // a plain fill there: rasterising the whole rounded outline for it
    // gives the same pixels at many times the cost.
    const QRegion straight = straightPart();
    const QRegion inside = event->region() & straight;
    for (const QRect& area : inside)
        painter.fillRect(area, m_background);
    const QRegion rest = event->region() - straight;
    if (rest.isEmpty())
        return;
    if (!inside.isEmpty())
        painter.setClipRegion(rest);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(bounds, radius, radius);
}

// MARK: DockSurfaceView

DockSurfaceView::Provider DockSurfaceView::chooseProvider(DockMaterial material, bool reduceTransparency,
                                                          bool glassAvailable, bool translucent)
{
    if (reduceTransparency || material == DockMaterial::solid)
        return Provider::solid;
    if (material == DockMaterial::frosted)
        return translucent ? Provider::frosted : Provider::solid;
    if (glassAvailable)
        return Provider::liquid;
    return translucent ? Provider::frosted : Provider::solid;
}

QRegion DockSurfaceView::roundedShape(QSize size, double radius)
{
    return WindowCompositing::roundedShape(size, radius);
}

QString DockSurfaceView::sizeText(QSizeF size)
{
    return QStringLiteral("(%1, %2)").arg(numberText(size.width()), numberText(size.height()));
}

DockSurfaceView::DockSurfaceView(AppNotifications& notifications, QWidget* content, WindowCompositing* compositing,
                                 QWidget* parent, const DockMotionTrace* motionTrace)
    : QWidget(parent)
    , m_centre(notifications)
    , m_ownCompositing(compositing ? nullptr : std::make_unique<MemoryWindowCompositing>())
    , m_compositing(compositing ? *compositing : *m_ownCompositing)
    , m_content(content)
{
    if (motionTrace)
        trace = [motionTrace](const QString& line) { motionTrace->record(line); };
    setObjectName(QStringLiteral("dock-surface"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (content)
        content->setParent(this);
    connect(&m_compositing, &WindowCompositing::compositorRunningChanged, this,
            &DockSurfaceView::onCompositorRunningChanged);
}

DockSurfaceView::~DockSurfaceView()
{
    // A mounted root lives in the panel; it goes with the surface.
    if (m_materialView && m_materialView->parentWidget() != this)
        delete m_materialView.data();
    if (m_content && m_content->parentWidget() == nullptr)
        delete m_content.data();
}

bool DockSurfaceView::translucent() const
{
    // Inside a window the material is drawn over the window's own pixels;
    // only as the panel's background does it need the compositor.
    if (!m_panel)
        return true;
    const WId id = m_panel->internalWinId();
    if (!m_compositing.compositorRunning())
        return false;
    return id == 0 || m_compositing.hasAlphaVisual(id);
}

void DockSurfaceView::update(const DockConfiguration& configuration, bool reduceTransparency, bool musicSurface)
{
    // While the compositor is suspended only the latest update is kept, to be
    // applied on resumption.
    if (m_compositorSuspended) {
        m_deferredUpdate = DeferredUpdate{configuration, reduceTransparency, musicSurface};
        return;
    }
    // The compositor's coming or going counts as a change.
    const bool isTranslucent = translucent();
    if (m_lastConfiguration && *m_lastConfiguration == configuration && m_lastReducedTransparency
        && *m_lastReducedTransparency == reduceTransparency && musicSurface == m_musicSurface
        && isTranslucent == m_lastTranslucent) {
        synchronizeContentBounds();
        return;
    }
    m_lastConfiguration = configuration;
    m_lastReducedTransparency = reduceTransparency;
    m_musicSurface = musicSurface;
    m_lastTranslucent = isTranslucent;
    // A look of another kind replaces the root view.
    const Provider choice = chooseProvider(configuration.material, reduceTransparency,
                                           DockLiquidGlassPlate::isAvailable(), isTranslucent);
    const bool newLook = !m_provider || *m_provider != choice;
    if (newLook)
        install(choice);
    // A light look turns solid only for want of a compositor; it keeps its
    // lightness.
    const bool lightSolid =
        choice == Provider::solid && !reduceTransparency && configuration.material != DockMaterial::solid;
    const bool lightnessChanged = lightSolid != m_lightSolid;
    m_lightSolid = lightSolid;
    // No liquid glass is drawn here. The frosted root takes its material and
    // corner from the configuration.
    if (auto* frost = qobject_cast<DockRootFrostView*>(m_materialView.data())) {
        const bool soft = configuration.glassSettings && configuration.glassSettings->clarity == GlassClarity::soft;
        frost->setMaterial(soft ? DockRootFrostView::Material::hudWindow
                                : DockRootFrostView::Material::underWindowBackground);
        if (frost->cornerRadius() != configuration.radius) {
            frost->setCornerRadius(configuration.radius);
            frost->updateOutline();
        }
    }
    // The solid root: near black (light for a light look), with the dock's
    // corner.
    if (m_provider == Provider::solid) {
        if (auto* solid = qobject_cast<DockSolidRootView*>(m_materialView.data())) {
            solid->setBackgroundColor(m_lightSolid ? lightSolidColor
                                                   : QColor::fromRgbF(0.0392156862745098f, 0.0392156862745098f,
                                                                      0.0392156862745098f, 1.0f));
            solid->setCornerRadius(configuration.radius);
        }
    }
    if (m_panel)
        mount(*m_panel);
    else
        applyWindowMaterial();
    updateGeometry();
    if (newLook || lightnessChanged)
        emit providerChanged(choice);
}

void DockSurfaceView::install(Provider provider)
{
    // The content leaves the old root before the old root goes.
    if (m_content)
        m_content->setParent(nullptr);
    if (m_materialView)
        delete m_materialView.data();

    // Liquid glass is never drawn here: it gets the plain root.
    QWidget* root = nullptr;
    if (provider == Provider::frosted)
        root = new DockRootFrostView;
    else
        root = new DockSolidRootView;
    if (m_content) {
        m_content->setParent(root);
        m_content->show();
    }
    root->setParent(m_panel ? m_panel.data() : static_cast<QWidget*>(this));
    // A new root starts with no wash or variant applied.
    m_materialView = root;
    m_provider = provider;
    m_washOverrideApplied = false;
    m_dockVariantApplied = false;
    root->setGeometry(m_panel ? m_panel->rect() : rect());
    if (m_content)
        m_content->setGeometry(root->rect());
    root->show();
    root->lower();
}

void DockSurfaceView::synchronizeContentBounds()
{
    // Nothing moves while the compositor is suspended.
    if (m_compositorSuspended || !m_materialView)
        return;
    QWidget* material = m_materialView;
    bool changed = false;
    // The root fills the panel.
    if (m_panel) {
        if (material->parentWidget() != m_panel) {
            material->setParent(m_panel);
            material->show();
            changed = true;
        }
        const QRect target = m_panel->rect();
        if (material->geometry() != target) {
            material->setGeometry(target);
            changed = true;
        }
    }
    // The content hangs in the root.
    if (m_content && m_content->parentWidget() != material) {
        m_content->setParent(material);
        changed = true;
    }
    if (material->isHidden()) {
        material->show();
        changed = true;
    }
    if (m_content && m_content->isHidden()) {
        m_content->show();
        changed = true;
    }
    if (m_content && m_content->geometry() != material->rect()) {
        m_content->setGeometry(material->rect());
        changed = true;
    }
    if (changed && m_content)
        m_content->update();
    applyWindowMaterial();
}

void DockSurfaceView::applyWindowMaterial()
{
    const QWidget* host = m_panel ? m_panel.data() : nullptr;
    const WId id = host ? host->internalWinId() : 0;
    if (!host || id == 0 || !m_provider || !m_lastConfiguration)
        return;
    // Blur behind the frosted look, where the compositor offers it.
    const bool blur = m_provider == Provider::frosted && m_compositing.blurOffered();
    if (blur != m_windowBlurApplied) {
        m_compositing.setBlurBehind(id, blur);
        m_windowBlurApplied = blur;
    }
    // The window itself is cut round. Without a compositor that shape is its
    // outline; with one it is what the compositor casts its shadow from, which
    // otherwise follows the window's rectangle and shows as a square box
    // around the rounded surface.
    // Window shapes are in device pixels.
    const QRegion shape =
        WindowCompositing::roundedShape(host->size(), m_lastConfiguration->radius, host->devicePixelRatioF());
    if (!m_windowShaped || shape != m_appliedShape) {
        m_compositing.setShape(id, shape);
        m_appliedShape = shape;
        m_windowShaped = true;
    }
}

void DockSurfaceView::mount(QWidget& panel)
{
    // While the compositor is suspended the panel is mounted on resumption.
    if (m_compositorSuspended) {
        m_deferredPanel = &panel;
        return;
    }
    const bool newPanel = m_panel != &panel;
    if (newPanel) {
        if (m_panel)
            m_panel->removeEventFilter(this);
        subscribe(panel);
        if (!parentWidget()) {
            // Owned by the panel, never drawn there.
            setParent(&panel);
            hide();
        }
    }
    m_panel = &panel;
    // The look chosen before the panel came may need a compositor this
    // panel does not have (or the other way round): choose again.
    if (newPanel && m_lastConfiguration && m_lastReducedTransparency && translucent() != m_lastTranslucent) {
        const DockConfiguration configuration = *std::exchange(m_lastConfiguration, std::nullopt);
        update(configuration, *m_lastReducedTransparency, m_musicSurface);
        return;
    }
    synchronizeContentBounds();
    // The panel's rounded shape is the surface's own.
    panel.setProperty(UncompositedWindows::shapesItselfProperty, true);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setAutoFillBackground(false);
}

void DockSurfaceView::subscribe(QWidget& panel)
{
    panel.installEventFilter(this);
    disconnect(m_notifications);
    m_notifications = connect(&m_centre, &AppNotifications::posted, this,
                              &DockSurfaceView::onNotification);
}

void DockSurfaceView::onNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    if (!m_panel || object.value<QObject*>() != m_panel.data())
        return;
    if (name == NotificationName::compositorSuspensionChanged) {
        const QVariant suspended = userInfo.value(QStringLiteral("suspended"));
        setCompositorSuspended(suspended.typeId() == QMetaType::Bool && suspended.toBool());
    } else if (name == NotificationName::surfaceRecoveryRequested) {
        const QVariant revision = userInfo.value(QStringLiteral("revision"));
        if (revision.typeId() == QMetaType::Int || revision.typeId() == QMetaType::LongLong)
            recoverBacking(revision.toInt());
    }
}

void DockSurfaceView::onCompositorRunningChanged()
{
    // An update held back by a suspension is newer than the last one and
    // chooses the look on resumption anyway.
    if (m_compositorSuspended && m_deferredUpdate)
        return;
    if (!m_lastConfiguration || !m_lastReducedTransparency)
        return;
    // The update sees the translucency change and chooses again (or, while
    // suspended, is held back as it is).
    update(DockConfiguration(*m_lastConfiguration), *m_lastReducedTransparency, m_musicSurface);
}

void DockSurfaceView::setCompositorSuspended(bool suspended)
{
    if (suspended == m_compositorSuspended)
        return;
    m_compositorSuspended = suspended;
    if (suspended)
        return;
    // Mount, then update, then recovery.
    const std::optional<DeferredUpdate> deferred = std::exchange(m_deferredUpdate, std::nullopt);
    QPointer<QWidget> panel = m_deferredPanel ? m_deferredPanel : m_panel;
    m_deferredPanel.clear();
    if (panel)
        mount(*panel);
    if (deferred)
        update(deferred->configuration, deferred->reduceTransparency, deferred->musicSurface);
    if (m_pendingRecovery)
        recoverBacking(*m_pendingRecovery);
}

void DockSurfaceView::recoverBacking(int revision)
{
    // A revision already recovered is not recovered again.
    if (m_lastRecovery >= revision)
        return;
    m_pendingRecovery = std::max(m_pendingRecovery.value_or(revision), revision);
    // Nothing is rebuilt while the compositor is suspended or before the first
    // look; the newest revision waits for then.
    if (m_compositorSuspended || !m_panel || !m_provider || !m_lastConfiguration || !m_lastReducedTransparency)
        return;
    m_lastRecovery = *m_pendingRecovery;
    m_pendingRecovery.reset();
    ++m_backingRecoveryCount;
    // The look is rebuilt from scratch with the last configuration and mounted
    // on the panel again.
    QWidget* panel = m_panel;
    const DockConfiguration configuration = *m_lastConfiguration;
    const bool reduceTransparency = *m_lastReducedTransparency;
    install(*m_provider);
    m_lastConfiguration.reset();
    update(configuration, reduceTransparency, m_musicSurface);
    mount(*panel);
    if (m_materialView) {
        m_materialView->update();
        m_materialView->repaint();
    }
    if (m_content)
        m_content->update();
    const bool attached = m_content && m_content->window() == panel;
    if (trace)
        trace(QStringLiteral("dock backing recovered revision=%1 count=%2 attached=%3 size=%4")
                                .arg(m_lastRecovery)
                                .arg(m_backingRecoveryCount)
                                .arg(attached ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(sizeText(m_content ? QSizeF(m_content->size()) : QSizeF())));
}

bool DockSurfaceView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && !m_compositorSuspended) {
        switch (event->type()) {
        case QEvent::Resize:
            synchronizeContentBounds();
            break;
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
            if (m_panel->isVisible())
                synchronizeContentBounds();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DockSurfaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_compositorSuspended || m_panel || !m_materialView)
        return;
    m_materialView->setGeometry(rect());
    if (m_content)
        m_content->setGeometry(m_materialView->rect());
}

} // namespace pierlane
