#pragma once

// The backing surface between the dock panel and the hosted dock view: it
// becomes the panel's content, holds the hosting view inside it, keeps both
// sized to the panel and draws the material behind the strip.
//
// Only the solid look is drawn so far: a rounded rectangle of the
// configuration's radius, near-black (10/255 grey) when the surface
// configuration asks for the solid material or Reduce Transparency is on.
// The glass and frosted looks, which need a compositor's blur, are not built:
// until they are, a light grey rounded rectangle at the configured opacity
// stands in for them, so that the dock stays visible.

#include "dock/model/DockConfiguration.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pierlane {

class DockHostingView;

class DockSurfaceView : public QWidget {
    Q_OBJECT

public:
    static inline const QColor solidColor = QColor(10, 10, 10);
    static inline const QColor lightStandInColor = QColor(236, 236, 236);

    // Takes ownership of the hosting view.
    explicit DockSurfaceView(DockHostingView* content, QWidget* parent = nullptr);

    DockHostingView* content() const;
    // The material or glass plate behind the content: none is built yet.
    QWidget* materialView() const { return nullptr; }
    // Changes are never held back yet: the surface does not follow the
    // compositor's suspension.
    bool compositorSuspended() const { return false; }

    // Makes the surface the panel's content (once; a later call only re-fits
    // it) and keeps it sized to the panel from then on.
    void mount(QWidget& panel);
    QWidget* panel() const { return m_panel; }
    // Re-fits the surface to the panel and the content to the surface.
    void synchronizeContentBounds();

    using QWidget::update;
    // Restyles the surface for the configuration the theme produced.
    void update(const DockConfiguration& surfaceConfiguration, bool reduceTransparency, bool musicSurface);

    // The configuration of the last update, none before the first.
    const std::optional<DockConfiguration>& surfaceConfiguration() const { return m_configuration; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    bool musicSurface() const { return m_musicSurface; }
    // Whether the solid look is drawn (false before the first update).
    bool drawsSolid() const;
    // The fill drawn now; invalid before the first update.
    QColor fillColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DockHostingView> m_content;
    QPointer<QWidget> m_panel;
    std::optional<DockConfiguration> m_configuration;
    bool m_reduceTransparency = false;
    bool m_musicSurface = false;
};

} // namespace pierlane
