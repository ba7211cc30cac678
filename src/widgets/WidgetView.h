#pragma once

// The common frame of one dock widget: its height, the metrics handed to the
// face, the corner radius, the glass backing, hover and press feedback, the
// whole-widget tap of display-only faces, the context menu, the accessibility
// element and the dock's interaction hold while its details are open. Faces
// not drawn yet show the kind's symbol and title.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "widgets/WidgetEnvironment.h"
#include "widgets/WidgetMetrics.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QGraphicsDropShadowEffect;

namespace pierlane {

class DockStore;
class UserDefaults;

class WidgetView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
public:
    // `width` is the width the face is laid out at; `previewHeight`, when
    // given, the widget's height outside the dock (else it follows the dock's
    // configuration).
    WidgetView(DockStore& store, const DockWidget& widget, double width,
               std::optional<double> previewHeight = std::nullopt, std::optional<QColor> ambientTint = std::nullopt,
               QWidget* parent = nullptr);
    ~WidgetView() override;

    const DockWidget& widget() const { return m_widget; }
    double widgetWidth() const { return m_width; }
    std::optional<double> previewHeight() const { return m_previewHeight; }

    // The configuration drawn from and the profile edited, in place of the
    // store's displayed ones (previews of another profile).
    void setContentConfiguration(const std::optional<DockConfiguration>& configuration);
    void setContentTarget(const std::optional<DockContentTarget>& target);
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);
    void setLive(bool live);
    bool live() const { return m_environment.widgetLive; }
    // Where the album-colour preference is kept (default: standard defaults).
    void setDefaults(UserDefaults* defaults) { m_defaults = defaults; }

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

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The context menu as it would be shown now.
    std::unique_ptr<class QMenu> makeContextMenu();

    QSize sizeHint() const override;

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

private:
    void refreshFeedback();
    void paintFace(QPainter& painter, const QRectF& area);

    DockStore& m_store;
    DockWidget m_widget;
    double m_width;
    std::optional<double> m_previewHeight;
    std::optional<QColor> m_ambientTint;
    std::optional<DockConfiguration> m_contentConfiguration;
    std::optional<DockContentTarget> m_contentTarget;
    WidgetEnvironment m_environment;
    UserDefaults* m_defaults = nullptr;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_pressed = false;
    class Animator* m_scale = nullptr;
    QGraphicsDropShadowEffect* m_shadow = nullptr;
};

} // namespace pierlane
