#pragma once

#include <QLabel>
#include <QString>

class QFont;
class QPainter;
class QRectF;
class QVariantAnimation;

namespace pierlane {

// A line of text whose digits keep one width: each digit is drawn centred
// in a cell as wide as the font's widest digit, so a count or a clock that
// changes keeps its place (the system font's tabular figures cannot be
// asked for in this Qt). Other characters keep their own advance. A
// counting text rolls the digits that changed to their new values: the old
// digit leaves and the new one comes in from above when counting down (from
// below when counting up), fading as they pass.
class NotchDigitsLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr double transitionDuration = 0.3;

    explicit NotchDigitsLabel(const QString& text = {}, QWidget* parent = nullptr);
    // The width `text` takes in `font` drawn this way.
    static double digitsWidth(const QFont& font, const QString& text);
    // Draws `text` this way in the painter's font and pen, placed in `box`
    // by `alignment`: for controls that paint their own numbers.
    static void paintDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);
    // Shows `text`, rolling the changed digits over transitionDuration; at
    // once under `reduceMotion`, for a text of another length and for the
    // first text.
    void setCountingText(const QString& text, bool countsDown, bool reduceMotion);
    // 0 ... 1 through the roll now; 1 when still.
    double transitionProgress() const { return m_progress; }
    // The text the roll leaves; empty when still.
    const QString& leavingText() const { return m_leaving; }
    // Whether the last roll counted down (the new digit from above).
    bool countsDown() const { return m_countsDown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* m_roll = nullptr;
    QString m_leaving;
    bool m_countsDown = true;
    double m_progress = 1;
};

} // namespace pierlane
