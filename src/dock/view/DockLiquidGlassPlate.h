#pragma once

// The liquid glass plate: the root of the dock surface's glass look where the
// system draws liquid glass. It stacks a faint backdrop, a colour fill and the
// system glass layer under the hosted content, and turns the configuration's
// glass settings into the glass layer's style, alpha and tint, the backdrop's
// alpha and the fill's colour.
//
// No system glass exists on this desktop: `isAvailable()` answers false, so
// the surface never chooses this look. The plate and its mapping stay whole so
// that the look is one switch away if a glass renderer ever appears; until
// then only the fill is painted.

#include "dock/model/DockConfiguration.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace pierlane {

// What the plate shows for one configuration.
struct DockGlassPlateLook {
    enum class Appearance {
        inherited, // taken from the surface
        darkAqua,  // forced dark
    };
    enum class GlassStyle { clear, regular };

    Appearance appearance = Appearance::inherited;
    GlassStyle style = GlassStyle::clear;
    double glassAlpha = 1;
    double backdropAlpha = 0.05;
    // Tint colour of the glass layer; none for no tint.
    std::optional<QColor> glassTint;
    // Colour of the fill layer; none leaves it clear.
    std::optional<QColor> fill;
    // Corner radius of the backdrop, the fill and the glass.
    double radius = 0;
    // Whether the system's private clear variant is asked for.
    bool variantPath = false;

    // The look for `configuration` (its radius and stored glass settings).
    // `variantPath` says whether the system offers the private clear variant;
    // it is only taken for clear glass. Clear glass (also when no settings are
    // stored): clear style at the lens intensity's alpha (0.5 when absent),
    // no backdrop, black tint at the settings' tint (plus 0.03 on the variant
    // path, which also fills with black at the tint). Soft glass: regular
    // style at full alpha over the 0.05 backdrop, black tint at the tint,
    // white fill at the white tint (0...0.08). Tint alphas above 1 are drawn
    // as 1.
    static DockGlassPlateLook resolve(const DockConfiguration& configuration, bool variantPath);

    friend bool operator==(const DockGlassPlateLook&, const DockGlassPlateLook&) = default;
};

class DockLiquidGlassPlate : public QWidget {
    Q_OBJECT

public:
    // Whether liquid glass can be drawn here: never on this desktop.
    static constexpr bool isAvailable() { return false; }
    // Whether the system offers the private clear variant: never here.
    static constexpr bool variantAvailable() { return false; }

    // Builds the stack (backdrop, fill, glass) with `content` on top; takes
    // the content into the plate.
    explicit DockLiquidGlassPlate(QWidget* content, QWidget* parent = nullptr);

    QWidget* backdrop() const { return m_backdrop; }
    QWidget* fill() const { return m_fill; }
    QWidget* glass() const { return m_glass; }

    // The hosted content, top-most above the glass. Setting none takes the
    // previous content out of the plate (it is left without a parent, not
    // deleted); setting a view adds it on top.
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* content);

    using QWidget::update;
    // Restyles the plate for the configuration.
    void update(const DockConfiguration& configuration);

    // The look of the last update; the initial look before the first.
    const DockGlassPlateLook& look() const { return m_look; }
    // True after the last update applied the private variant.
    bool variantApplied() const { return m_variantApplied; }
    // Corner radius of the last update, 0 before the first.
    double radius() const { return m_look.radius; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLayers();

    QWidget* m_backdrop = nullptr;
    QWidget* m_fill = nullptr; // a GlassPlateFill
    QWidget* m_glass = nullptr;
    QPointer<QWidget> m_content;
    DockGlassPlateLook m_look;
    bool m_variantApplied = false;
};

} // namespace pierlane
