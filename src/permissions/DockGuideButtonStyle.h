#pragma once

// The capsule buttons of the permission guides. Prominent: a white label on
// a velvet capsule with a rose edge that warms when hovered. Quiet: a dimmed
// label on a faint white capsule that brightens when hovered, no edge.
// Pressed, a button darkens a little, dims to 0.88 and shrinks to 0.98 (no
// shrink under Reduce Motion); hovered and enabled, it brightens; disabled,
// it fades to 0.45. Press and hover changes ease out over 0.12 s, at once
// under Reduce Motion.

#include <QAbstractButton>
#include <QColor>

class QImage;

namespace pierlane {

class Animator;
class SystemAppearance;

struct DockGuideButtonStyle {
    bool prominent = false;

    static constexpr int fontSize = 11; // medium weight
    static constexpr double minimumHeight = 30;
    static constexpr double borderWidth = 0.75;
    static constexpr double pressedScale = 0.98;
    static constexpr double animationDuration = 0.12;

    double horizontalPadding() const { return prominent ? 12 : 9; }
    // The label: white on the prominent capsule, the dark appearance's
    // secondary text colour otherwise (the guides are drawn dark).
    QColor foreground() const;
    QColor fill(bool hovered) const;
    // The edge lying inside the capsule; fully transparent when quiet.
    QColor border(bool hovered) const;
    // Added to each colour channel of the drawn button.
    double brightness(bool pressed, bool hovered, bool enabled) const;
    double opacity(bool pressed, bool enabled) const;
    double scale(bool pressed, bool reduceMotion) const;

    // Adds `shift` (−1 ... 1) to the red, green and blue of every pixel of a
    // premultiplied image, keeping each pixel's opacity.
    static void applyBrightness(QImage& image, double shift);

    friend bool operator==(const DockGuideButtonStyle&, const DockGuideButtonStyle&) = default;
};

// A button drawn in the guide button style; its text is the label and its
// accessible name unless one is set. Only the capsule takes clicks.
class DockGuideButton : public QAbstractButton {
    Q_OBJECT
public:
    // `appearance` says whether Reduce Motion is on; it outlives the button.
    DockGuideButton(SystemAppearance& appearance, const QString& text, DockGuideButtonStyle style = {},
                    QWidget* parent = nullptr);
    ~DockGuideButton() override;

    const DockGuideButtonStyle& style() const { return m_style; }
    bool hovered() const { return m_hovered; }

    // What is drawn now (each eases to its target unless Reduce Motion is on).
    double currentOpacity() const;
    double currentScale() const;
    double currentBrightness() const;
    // 0 not hovered ... 1 hovered: mixes the fill and the edge.
    double currentHover() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void follow();

    SystemAppearance& m_appearance;
    DockGuideButtonStyle m_style;
    bool m_hovered = false;
    Animator* m_opacity = nullptr;
    Animator* m_scale = nullptr;
    Animator* m_brightness = nullptr;
    Animator* m_hover = nullptr;
};

} // namespace pierlane
