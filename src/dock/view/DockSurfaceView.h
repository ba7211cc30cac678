#pragma once

// The backing surface between the dock panel and the hosted dock view. It
// chooses one of three looks from the surface configuration (see DockTheme)
// and Reduce Transparency, builds the look's root view, makes that root the
// panel's content (a child filling the panel) with the hosted content inside
// it, and keeps both sized to the panel.
//
// Looks here: liquid glass is never drawn (DockLiquidGlassPlate is not
// available on this desktop); frosted draws a translucent dark fill and asks
// the compositor for blur behind the panel where it offers it; solid draws
// the near-black (10/255) rounded plate. Frosted needs the panel's
// transparent pixels to be composited, so without a compositor (or without
// an alpha visual) the surface draws solid instead, and the panel window is
// cut to the rounded outline with a window shape.
//
// While the dock visibility controller reports the compositor as suspended
// ("PierLane.compositorSuspensionChanged" on the mounted panel) every update,
// mount and backing recovery is held back and replayed on resumption; a
// recovery request ("PierLane.surfaceRecoveryRequested", user info
// "revision") rebuilds the view tree at most once per revision.
//
// Inside the strip (NativeMaterial) the surface is never mounted: its root is
// its own child, fills the surface and is drawn over the window's own pixels,
// so frosted needs no compositor there and no window is shaped.
//
// A compositor that starts or stops while the panel is shown is followed at
// once: its notice runs the last update again, which chooses the look anew
// (held back like any update while the compositor is suspended). Whenever
// the look changes, providerChanged tells the content's owner, whose colours
// follow the plate actually drawn.

#include "dock/model/DockConfiguration.h"

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class DockMotionTrace;
class WindowCompositing;

// The frosted root: a translucent material behind the content, rounded by a
// mask image of radius min(cornerRadius, half the smaller side).
class DockRootFrostView : public QWidget {
    Q_OBJECT

public:
    enum class Material {
        hudWindow,             // the denser material, for soft glass
        underWindowBackground, // the lighter material, otherwise
    };
    static inline const QColor hudWindowColor = QColor(28, 28, 30, 214);
    static inline const QColor underWindowBackgroundColor = QColor(44, 44, 46, 168);

    explicit DockRootFrostView(QWidget* parent = nullptr);

    Material material() const { return m_material; }
    void setMaterial(Material material);
    QColor materialColor() const;

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // The radius the mask was built for; none while the view is empty.
    std::optional<double> appliedRadius() const { return m_appliedRadius; }
    // The mask: (2r + 1) x (2r + 1) points, a black rounded rectangle of
    // radius r, stretched with caps of r on every side.
    const QImage& maskImage() const { return m_mask; }
    int maskCapInset() const { return m_maskInset; }

    // Rebuilds the mask when the effective radius changed; an empty view
    // forgets its applied radius (the mask stays) so that its next real size
    // rebuilds it.
    void updateOutline();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Material m_material = Material::underWindowBackground;
    double m_cornerRadius = 0;
    std::optional<double> m_appliedRadius;
    QImage m_mask;
    int m_maskInset = 0;
};

// The plain root of the solid look: a rounded fill of one colour (clear
// until the surface gives it its colour).
class DockSolidRootView : public QWidget {
    Q_OBJECT

public:
    explicit DockSolidRootView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // Where the fill covers whole pixels and no corner is near: a repaint
    // there fills plainly.
    QRegion straightPart() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background = Qt::transparent;
    double m_cornerRadius = 0;
};

class DockSurfaceView : public QWidget {
    Q_OBJECT

public:
    enum class Provider { liquid, frosted, solid };

    // 10/255 in each channel.
    static inline const QColor solidColor = QColor(10, 10, 10);
    // The solid form of a light look, drawn where its glass cannot be
    // composited: 236/255 in each channel.
    static inline const QColor lightSolidColor = QColor(236, 236, 236);

    // The look for a surface configuration's material: Reduce Transparency
    // and the solid material give solid; frosted gives frosted; the glass
    // materials give liquid where glass can be drawn, else frosted. Frosted
    // turns solid when the window's transparency is not composited.
    static Provider chooseProvider(DockMaterial material, bool reduceTransparency, bool glassAvailable,
                                   bool translucent);
    // The window shape of a panel of `size` whose surface has `radius`:
    // the rounded outline with radius min(radius, half the smaller side).
    static QRegion roundedShape(QSize size, double radius);
    // A size written as the trace writes it: "(400.0, 64.0)".
    static QString sizeText(QSizeF size);

    // Takes ownership of `content`. The panel's compositor and recovery
    // notices are heard on `notifications`. `compositing` answers for the
    // windows the surface is drawn in (absent: an in-memory one that reports
    // a compositor, as the offscreen platform draws alpha as it is).
    // `motionTrace`: the dock's motion trace, where the recovery line goes
    // unless `trace` is replaced (none: the line goes nowhere); it must
    // outlive the surface.
    DockSurfaceView(AppNotifications& notifications, QWidget* content, WindowCompositing* compositing = nullptr,
                    QWidget* parent = nullptr, const DockMotionTrace* motionTrace = nullptr);
    ~DockSurfaceView() override;

    QWidget* content() const { return m_content; }
    std::optional<Provider> provider() const { return m_provider; }
    // The solid look stands in for a light glass or frosted one that no
    // compositor blends (not for the solid material nor Reduce
    // Transparency): it is drawn light, and what lies on it in the light
    // colour scheme.
    bool drawsLightSolid() const { return m_lightSolid; }
    // The installed look's root: a DockSolidRootView or DockRootFrostView.
    QWidget* materialView() const { return m_materialView; }
    QWidget* panel() const { return m_panel; }
    bool compositorSuspended() const { return m_compositorSuspended; }

    const std::optional<DockConfiguration>& lastConfiguration() const { return m_lastConfiguration; }
    std::optional<bool> lastReducedTransparency() const { return m_lastReducedTransparency; }
    bool musicSurface() const { return m_musicSurface; }
    std::optional<int> pendingRecovery() const { return m_pendingRecovery; }
    int lastRecovery() const { return m_lastRecovery; }
    int backingRecoveryCount() const { return m_backingRecoveryCount; }
    // Read by the glass diagnostics.
    bool dockVariantApplied() const { return m_dockVariantApplied; }
    bool windowBlurApplied() const { return m_windowBlurApplied; }
    bool washOverrideApplied() const { return m_washOverrideApplied; }
    // Whether the panel window is cut to the rounded outline now.
    bool windowShaped() const { return m_windowShaped; }

    // Where the recovery line goes; the motion trace handed in unless
    // replaced.
    std::function<void(const QString&)> trace;

    using QWidget::update;
    // Restyles the surface for the configuration the theme produced; held
    // back while the compositor is suspended.
    void update(const DockConfiguration& configuration, bool reduceTransparency, bool musicSurface);
    // Makes the look's root the panel's content and follows the panel's
    // size, exposure and the compositor notifications about it.
    void mount(QWidget& panel);
    // Re-fits the root to the panel and the content to the root, touching
    // only what differs.
    void synchronizeContentBounds();
    // Suspension: entering only sets the flag; leaving replays the latest
    // mount, then the latest update, then a pending recovery.
    void setCompositorSuspended(bool suspended);
    // Rebuilds the look's view tree once for `revision` (older and repeated
    // revisions are ignored; a request that cannot be carried out now stays
    // pending).
    void recoverBacking(int revision);

signals:
    // The installed look changed, or the solid one turned light or dark
    // (sent once an update has finished).
    void providerChanged(pierlane::DockSurfaceView::Provider provider);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DeferredUpdate {
        DockConfiguration configuration;
        bool reduceTransparency = false;
        bool musicSurface = false;
    };

    void install(Provider provider);
    bool translucent() const;
    // Blur request and window shape of the mounted panel for the look.
    void applyWindowMaterial();
    void subscribe(QWidget& panel);
    void onNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    // The compositor came or went: the last update again.
    void onCompositorRunningChanged();

    AppNotifications& m_centre;
    // Stands in when no compositing is handed in; before the reference to it.
    std::unique_ptr<WindowCompositing> m_ownCompositing;
    WindowCompositing& m_compositing;
    std::optional<Provider> m_provider;
    QPointer<QWidget> m_materialView;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_panel;
    std::optional<DockConfiguration> m_lastConfiguration;
    std::optional<bool> m_lastReducedTransparency;
    bool m_lastTranslucent = false;
    bool m_lightSolid = false;
    bool m_musicSurface = false;
    bool m_compositorSuspended = false;
    std::optional<DeferredUpdate> m_deferredUpdate;
    QPointer<QWidget> m_deferredPanel;
    std::optional<int> m_pendingRecovery;
    int m_lastRecovery = 0;
    int m_backingRecoveryCount = 0;
    bool m_dockVariantApplied = false;
    bool m_windowBlurApplied = false;
    bool m_washOverrideApplied = false;
    bool m_windowShaped = false;
    QRegion m_appliedShape;
    QMetaObject::Connection m_notifications;
};

} // namespace pierlane
