#pragma once

// The notch's backdrop for desk tool windows: a black fade, fully opaque at
// the top and thinning towards the bottom so that what lies behind shows
// faintly through the lower part. With Reduce Transparency on, every stop is
// opaque black, and the fade follows the setting at once.
//
// NotchToolWindowSurface hosts content on the fade; content that sits on it
// carries the `nativeToolSurface` property set to true and draws no backdrop
// of its own. Content shown elsewhere puts a NotchToolBackdrop behind itself
// to get the same look.

#include <QColor>
#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

namespace pierlane {

class SystemAppearance;

// The one definition of the fade, top to bottom.
struct NotchSurfaceFade {
    NotchSurfaceFade() = delete;

    static constexpr std::array<double, 6> locations{0, 0.4, 0.66, 0.82, 0.94, 1.0};
    static constexpr std::array<double, 6> alphas{1.0, 1.0, 0.97, 0.91, 0.8, 0.55};

    // Six blacks at the opacities above, or all opaque.
    static std::array<QColor, 6> colors(bool reduceTransparency);
    // The fade from the top edge of `rect` to its bottom edge.
    static QLinearGradient gradient(const QRectF& rect, bool reduceTransparency);
};

// The property that tells content it sits on a NotchToolWindowSurface.
inline constexpr const char* nativeToolSurfaceProperty = "nativeToolSurface";
// Whether `widget` or one of its ancestors is marked as sitting on the surface.
bool isOnNativeToolSurface(const QWidget* widget);

// The fade as a view of its own: it takes no clicks and no keyboard focus.
class NotchToolBackdrop : public QWidget {
    Q_OBJECT
public:
    // `appearance`: where Reduce Transparency is read.
    NotchToolBackdrop(QWidget* parent, SystemAppearance& appearance);

    // None follows the system setting; a value overrides it.
    std::optional<bool> reduceTransparencyOverride() const { return m_override; }
    void setReduceTransparencyOverride(std::optional<bool> value);
    // The setting in effect.
    bool reducesTransparency() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<SystemAppearance> m_appearance;
    std::optional<bool> m_override;
};

// A view that paints the fade and holds the real content over it. The
// content fills the surface (on X11 the title bar belongs to the window
// manager, outside the client area) and is re-framed on every resize.
class NotchToolWindowSurface : public QWidget {
    Q_OBJECT
public:
    NotchToolWindowSurface(QWidget* content, QWidget* parent, SystemAppearance& appearance);

    QWidget* content() const { return m_content; }
    bool reducesTransparency() const { return m_reduceTransparency; }
    // Re-reads Reduce Transparency and repaints; called on every change.
    void refreshTransparency();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QPointer<QWidget> m_content;
    QPointer<SystemAppearance> m_appearance;
    bool m_reduceTransparency = false;
};

} // namespace pierlane
