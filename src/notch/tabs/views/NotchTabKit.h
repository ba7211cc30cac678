#pragma once

// The small pieces the notch's tab views are built from: a line of text in
// the notch's type, a control in the notch's press style (optionally on a
// filled capsule or rounded rectangle), and the coalesced rebuild of a tab
// whose layout follows its services.

#include "widgets/kit/CompanionControlStyle.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;
class QVariantAnimation;

namespace pierlane {

class SystemAppearance;

// The fixed instant previews and still renders are drawn at: 26 September
// 2026, 10:00 UTC.
QDateTime notchSampleDate();

// A line of text: system font of `size` points and `weight`, in `color`,
// on one line unless `lines` allows more (then wrapped).
QLabel* notchText(const QString& text, double size, QFont::Weight weight, const QColor& color,
                  QWidget* parent = nullptr, int lines = 1);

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

// notchText's line with digits of one width.
NotchDigitsLabel* notchDigits(const QString& text, double size, QFont::Weight weight, const QColor& color,
                              QWidget* parent = nullptr);

// A control in the notch's press style, the one button every tab and the
// shelf draw their controls with. The label's ink is `ink`; a fill (capsule
// or rounded rectangle of `radius`) is drawn under it when given.
class NotchPressButton : public CompanionButton {
    Q_OBJECT
public:
    NotchPressButton(SystemAppearance& appearance, const QString& text, const QString& symbol = {},
                     QWidget* parent = nullptr);
    // Without the system's appearance (`appearance` null, as in a view built
    // without a store): every accessibility setting off.
    static NotchPressButton* make(SystemAppearance* appearance, const QString& text, const QString& symbol = {},
                                  QWidget* parent = nullptr);
    void setInk(const QColor& ink);
    // `radius` absent: a capsule.
    void setFill(const QColor& fill, std::optional<double> radius = std::nullopt);
    void setFontSize(double size, QFont::Weight weight = QFont::Medium);

protected:
    void paintBackground(QPainter& painter, const QRectF& bounds) override;

private:
    NotchPressButton(const QString& text, const QString& symbol, QWidget* parent);
    void setLabel(const QString& text, const QString& symbol);

    std::optional<QColor> m_fill;
    std::optional<double> m_radius;
};

// Runs `build` on the next turn of the event loop, once however many times
// it was asked for; the old content is replaced then. A tab asks for it from
// its services' change signals, which may come from inside a control's own
// click.
class NotchRebuild : public QObject {
    Q_OBJECT
public:
    NotchRebuild(QWidget* host, std::function<QWidget*()> build);
    void request();
    // Builds now (the first layout, and tests).
    void now();
    QWidget* content() const { return m_content; }

private:
    QWidget* m_host;
    std::function<QWidget*()> m_build;
    QPointer<QWidget> m_content;
    bool m_pending = false;
};

} // namespace pierlane
