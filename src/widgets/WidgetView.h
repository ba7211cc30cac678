#pragma once

// The common frame of one dock widget: its height, the metrics handed to the
// face, the corner radius, the glass backing, hover and press feedback, the
// whole-widget tap of display-only faces, the context menu, the accessibility
// element and the dock's interaction hold while its details are open. Faces
// not drawn yet show the kind's symbol and title.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "widgets/WidgetAmbientWash.h"
#include "widgets/WidgetWashLayer.h"
#include "widgets/kit/WidgetBackingSurface.h"
#include "widgets/WidgetContent.h"
#include "widgets/WidgetKindRegistry.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"
#include "widgets/kit/WidgetFaceFrames.h"
#include "dock/model/WidgetMetrics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

class QPainter;

namespace pierlane {

class AlbumAmbientView;
class DockStore;
class NinePatchShadowCache;
class UserDefaults;
class WidgetShadowView;

class WidgetView : public QWidget, public WidgetFaceFramesHost {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
public:
    // `width` is the width the face is laid out at; `previewHeight`, when
    // given, the widget's height outside the dock (else it follows the dock's
    // configuration).
    WidgetView(DockStore& store, const DockWidget& widget, double width,
               std::optional<double> previewHeight = std::nullopt, std::optional<WidgetAmbientTint> ambientTint = std::nullopt,
               QWidget* parent = nullptr);
    // With the other areas' services its face draws from (the application
    // root's); the constructor above hands none, so a face that needs one
    // shows the stand-in.
    WidgetView(DockStore& store, const WidgetServices& services, const DockWidget& widget, double width,
               std::optional<double> previewHeight = std::nullopt, std::optional<WidgetAmbientTint> ambientTint = std::nullopt,
               QWidget* parent = nullptr);
    ~WidgetView() override;

    const DockWidget& widget() const { return m_widget; }
    // The album-colour tint over the backing (the dock computes it per
    // widget while music plays).
    const std::optional<WidgetAmbientTint>& ambientTint() const { return m_ambientTint; }
    void setAmbientTint(const std::optional<WidgetAmbientTint>& tint);
    // Whether the tint is painted: a dark dock, a tint, and a kind that takes it.
    bool showsAmbientWash() const;
    double widgetWidth() const { return m_width; }
    // Lays the face out at a new width (the dock's music player grows from
    // its slot); faces with a view of their own keep the width they were made at.
    void setWidgetWidth(double width);
    std::optional<double> previewHeight() const { return m_previewHeight; }

    // The configuration drawn from and the profile edited, in place of the
    // store's displayed ones (previews of another profile).
    void setContentConfiguration(const std::optional<DockConfiguration>& configuration);
    void setContentTarget(const std::optional<DockContentTarget>& target);
    // Until a host hands one in, the environment's appearance and
    // accessibility fields follow the system's.
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);
    void setLive(bool live);
    bool live() const { return m_environment.widgetLive; }
    // Where the album-colour preference is kept (default: the store's defaults).
    void setDefaults(UserDefaults* defaults);
    // The album glow behind a music widget's face; none for other kinds.
    AlbumAmbientView* albumGlow() const { return m_albumGlow; }
    // The glow's intensity: stronger while the dock is in music mode.
    static double albumGlowIntensity(bool musicMode);

    DockConfiguration configuration() const;
    DockContentTarget editTarget() const;
    // The widget's height in points.
    double widgetHeight() const;
    WidgetMetrics metrics() const;
    double cornerRadius() const;
    // Whether the glass backing is drawn.
    bool drawsSurface() const;
    bool hovering() const { return m_hovering; }
    bool pressed() const { return m_pressed; }
    double currentScale() const;

    // The face this frame draws and what it is handed.
    WidgetContent::Face face() const;
    // The face's own view, for faces drawn by a view of their own (absent:
    // painted by the frame).
    QWidget* faceView() const { return m_faceView; }
    // Where the face is laid out: the frame less the face's horizontal padding.
    QRectF faceArea() const;
    // What the frame paints in the face area for a kind whose own face is not
    // drawn yet: the kind's symbol over its title.
    static void paintStandInFace(QPainter& painter, const QRectF& area, WidgetKind kind);
    // The stand-in's title font: `base` at 9 points (device-independent pixels).
    static QFont standInTitleFont(const QFont& base);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The popover with the details panel while `expanded` and shown.
    QWidget* detailsPopover() const { return m_details; }

    // The context menu as it would be shown now.
    std::unique_ptr<class QMenu> makeContextMenu();

    // Everything the frame's own painting reads: the picture of the last
    // paint is drawn again while it is unchanged.
    struct Look {
        QSizeF size;                              // the widget's bounds
        double scale = 1;                         // hover and press, about the centre
        double cornerRadius = 0;
        std::optional<WidgetBackingSurface> backing; // absent: no plate drawn
        std::optional<WidgetAmbientTint> wash;
        std::optional<QRectF> faceArea;           // where the kind's symbol and title go (no face view)
        WidgetKind kind = WidgetKind::clock;
        QColor ink;
        QColor quietInk;
        QFont font;
        double borderOpacity = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look look() const;
    // How opaque the body casting the shadow is: the plate's own opacity, none
    // while music clears it, whole for a widget drawn without one.
    double shadowBodyOpacity() const;
    // The frame's picture and the view of its shadow (made once the frame
    // has a parent), for tests.
    const WidgetFaceCache& faceCache() const { return m_faceCache; }
    const WidgetWashLayer& washLayer() const { return m_washLayer; }
    WidgetWashLayer& washLayer() { return m_washLayer; }
    WidgetShadowView* shadowView() const;
    // The cache the shadow is painted from: the host's, handed to every
    // widget it shows; absent: the shadow view's own.
    void setShadowCache(std::shared_ptr<NinePatchShadowCache> cache);
    const std::shared_ptr<NinePatchShadowCache>& shadowCache() const { return m_shadowCache; }

    QSize sizeHint() const override;

    // While the face redraws itself on its own, the frame paints what lies
    // beneath it from the picture kept of its last composed paint (and is
    // opaque to the window meanwhile), once that picture covers the whole
    // frame; when the face's frames end, or the frame changes, moves or
    // resizes, it is composed over the dock again.
    void faceFramesChanged(bool running) override;
    bool paintsKeptBackdrop() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildFace();
    void passEnvironment();
    void syncDetails();
    void placeFace();
    void refreshFeedback();
    void syncShadow();
    void syncAlbumGlow();
    // Copies what the window composed beneath the frame in `region` (of a
    // paint into the window's own backing store) into the kept backdrop.
    void keepBackdrop(const QRegion& region);
    bool backdropCoversFrame() const;
    // Back to being composed over the dock; `repaint`: at once.
    void composeOverDock(bool repaint);
    // `washLayer`: where the album tint may be drawn from a kept coverage
    // (none: through the clip); `beneath`: what the painter's picture holds
    // (drawn: the frame is painted over what it holds; unset: the frame
    // replaces every pixel of it).
    static void paintLook(QPainter& painter, const Look& look, WidgetWashLayer* washLayer = nullptr,
                          WidgetWashLayer::Beneath beneath = WidgetWashLayer::Beneath::drawn);
    static void paintFace(QPainter& painter, const QRectF& area, const Look& look);
    WidgetBackingSurface backingSurface() const;
    bool plateCleared() const;

    DockStore& m_store;
    WidgetServices m_services;
    DockWidget m_widget;
    double m_width;
    std::optional<double> m_previewHeight;
    std::optional<WidgetAmbientTint> m_ambientTint;
    std::optional<DockConfiguration> m_contentConfiguration;
    std::optional<DockContentTarget> m_contentTarget;
    WidgetEnvironment m_environment;
    bool m_followsSystem = true;
    // The face and the hooks that keep it current.
    WidgetFaceView m_face;
    QWidget* m_faceView = nullptr;
    AlbumAmbientView* m_albumGlow = nullptr;
    QPointer<QWidget> m_details;
    UserDefaults* m_defaults = nullptr;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_pressed = false;
    class Animator* m_scale = nullptr;
    QPointer<WidgetShadowView> m_shadow;
    std::shared_ptr<NinePatchShadowCache> m_shadowCache;
    WidgetFaceCache m_faceCache{this};
    WidgetWashLayer m_washLayer;
    std::optional<Look> m_paintedLook;
    QImage m_backdrop;
    QRegion m_backdropKept;
    QPoint m_backdropAt;       // the frame's place in the window when kept
    QSize m_backdropWindow;    // the window's size then
    bool m_faceFrames = false;
};

} // namespace pierlane
