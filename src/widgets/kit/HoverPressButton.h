#pragma once

// The common ground of the drawn button styles that ease their hover and
// press feedback: the pointer's hover and the pressed state each move a
// number from 0 to 1 along an ease-out of the style's own duration, at once
// under Reduce Motion. A disabled button counts as neither hovered nor
// pressed, so its look never depends on the pointer. The button shrinks
// about its centre while pressed (not under Reduce Motion), takes clicks
// only inside its shape and draws a label of an optional symbol and a title
// (or what a label painter draws) inside its contents margins, which are the
// caller's padding. Subclasses draw the fill and say the shape, the
// opacity and the label's colour.

#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>

#include <functional>

namespace pierlane {

class Animator;
class SystemAppearance;

class HoverPressButton : public QAbstractButton {
    Q_OBJECT
public:
    // Ease-out durations in seconds, and the scale of a fully pressed button.
    struct Feedback {
        double hoverDuration = 0.1;
        double pressDuration = 0.1;
        double pressedScale = 0.985;
    };

    // Draws the label into `rect` (inside the contents margins) in `ink`.
    using LabelPainter = std::function<void(QPainter& painter, const QRectF& rect, const QColor& ink)>;

    ~HoverPressButton() override;

    SystemAppearance& appearance() const { return m_appearance; }
    // The pointer is over the button (whether or not it is enabled).
    bool hovered() const { return m_hovered; }
    // 0 ... 1 as drawn now: hovered and enabled, pressed and enabled.
    double currentHover() const;
    double currentPress() const;
    // The scale the button is drawn at now.
    double currentScale() const;

    void setSymbol(const QString& symbol, int size = 12);
    QString symbol() const { return m_symbol; }
    // Replaces the symbol-and-title label; `labelSize` is its natural size.
    void setLabelPainter(LabelPainter painter, QSize labelSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // `appearance` supplies Reduce Motion and the light or dark look; it
    // outlives the button.
    HoverPressButton(SystemAppearance& appearance, Feedback feedback, QWidget* parent);

    // The button's shape in `bounds` (its rectangle): fill and hit area.
    virtual QPainterPath shape(const QRectF& bounds) const = 0;
    // Draws what lies behind the label, and what over it (a border).
    virtual void paintBackground(QPainter& painter, const QRectF& bounds) = 0;
    virtual void paintOverlay(QPainter&, const QRectF&) {}
    // The opacity of the whole button.
    virtual double opacity() const { return 1; }
    virtual QColor labelInk() const;
    // The label's natural size before the contents margins; the default
    // measures the symbol and the title.
    virtual QSize labelSize() const;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void follow();

    SystemAppearance& m_appearance;
    Feedback m_feedback;
    bool m_hovered = false;
    QString m_symbol;
    int m_symbolSize = 12;
    LabelPainter m_labelPainter;
    QSize m_labelSize;
    Animator* m_hover = nullptr;
    Animator* m_press = nullptr;
};

} // namespace pierlane
