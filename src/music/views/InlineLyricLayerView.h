#pragma once

// One line of lyrics with a karaoke fill: the line in dim white, and a
// second copy in the highlight colour shown from the left edge up to a
// fraction of the line's width. Both copies are rendered once into pixmaps
// and only redrawn when the text, its size, its colour or the screen's scale
// change; the fill moves by animating the width of the clip that reveals the
// highlight. The view never takes mouse events: clicks and the context menu
// reach whatever lies behind it.

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace pierlane {

class InlineLyricLayerView : public QWidget {
    Q_OBJECT
public:
    explicit InlineLyricLayerView(QWidget* parent = nullptr);
    ~InlineLyricLayerView() override;

    // Opacities of the white line and of the highlight.
    static constexpr double activeBaseOpacity = 0.42;
    static constexpr double inactiveBaseOpacity = 0.28;
    static constexpr double activeHighlightOpacity = 0.95;
    // The smallest size a line measures.
    static constexpr double minimumTextHeight = 22;
    static constexpr double minimumTextWidth = 1;

    using QWidget::update;
    // Shows `text` filled to `fill` (0...1 on the active line, none on an
    // inactive one). A change of the fill on a line that stays active moves
    // over `fillDuration` seconds (held to 0.05...0.3) when `animate` is on;
    // otherwise it jumps. Calls with unchanged values change nothing.
    void update(const QString& text, double fill, bool active, bool animate, double fontSize,
                const QColor& highlightColor, double fillDuration);

    // The fill an update asks for: `fill` held to 0...1 on an active line
    // when it is a number, else 0.
    static double targetFill(double fill, bool active);
    // The length of a fill animation in seconds: 0.05...0.3, NaN as 0.05.
    static double fillAnimationSeconds(double fillDuration);
    // The size a line measures at `fontSize`, rounded up, at least 1 wide and
    // 22 high: what `textSize` becomes after an update with that text.
    static QSizeF measure(const QString& text, double fontSize);

    const QString& text() const { return m_text; }
    QSizeF textSize() const { return m_textSize; }
    double fraction() const { return m_fraction; }
    bool isActive() const { return m_active; }
    double scale() const { return m_scale; }
    double fontSize() const { return m_fontSize; }
    QColor highlightColor() const { return m_highlightColor; }
    double baseOpacity() const;
    double highlightOpacity() const;

    // The width of the revealed highlight as it is on screen now (moving
    // while the fill animates), and where the mask ends.
    double maskWidth() const;
    double maskTargetWidth() const { return m_maskWidth; }
    double maskHeight() const { return m_maskHeight; }
    // The running fill animation, if any (its current time may be set to
    // look at a moment of the motion).
    QVariantAnimation* fillAnimation() const { return m_fillAnimation; }
    bool isFillAnimating() const;
    // How many times the text pixmaps were rendered.
    int textRenderCount() const { return m_renderCount; }

    // Re-reads the scale of the screen the view is on (2 without a window)
    // and renders the text again when it changed.
    void backingPropertiesChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void renderText();
    void stopFillAnimation();

    QPixmap m_base;
    QPixmap m_highlight;
    QString m_text;
    QSizeF m_textSize{minimumTextWidth, minimumTextHeight};
    double m_fraction = 0;
    bool m_active = false;
    double m_scale = 2;
    double m_fontSize = 17;
    QColor m_highlightColor = Qt::white;
    double m_maskWidth = 0;
    double m_maskHeight = 0;
    QSize m_laidOutSize;
    // The running fill, if any, and the one animation every fill runs on
    // (a fill restarts on every clock tick while a line is sung).
    QVariantAnimation* m_fillAnimation = nullptr;
    QVariantAnimation* m_fillAnimator = nullptr;
    int m_renderCount = 0;
};

} // namespace pierlane
