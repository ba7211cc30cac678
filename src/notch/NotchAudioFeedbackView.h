#pragma once

// One volume, brightness or output-device notice drawn across the resting
// notch, either side of the camera cutout: on the left the notice's symbol,
// or a drawing of earbuds or headphones for a newly connected device; in the
// middle a clear gap as wide as the cutout plus 8 points; on the right the
// level as a number above a short bar, or a checkmark on a white disc when
// the notice has no level. White on the notch's black. Screen readers meet it
// as one element: the title, with "43 percent" or "Connected" as its value.

#include "music/NotchAudioFeedback.h"

#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace pierlane {

class NotchAccessoryIllustration;
class NotchHUDIcon;
class NotchLevelMeter;

class NotchAudioFeedbackView : public QWidget {
    Q_OBJECT

public:
    static constexpr double sidePadding = 14;
    static constexpr double slotWidth = 64;
    static constexpr double slotHeight = 28;
    static constexpr double gapAllowance = 8;
    static constexpr double accessoryWidth = 30;
    static constexpr double accessoryHeight = 27;
    static constexpr double levelSpacing = 4;
    static constexpr double numberFontSize = 10;
    static constexpr double numberOpacity = 0.86;
    static constexpr double numberDuration = 0.12;
    static constexpr double checkmarkDisc = 20;
    static constexpr double checkmarkSize = 10;

    NotchAudioFeedbackView(const NotchAudioFeedback& feedback, double cutoutWidth, QWidget* parent = nullptr);

    const NotchAudioFeedback& feedback() const { return m_feedback; }
    void setFeedback(const NotchAudioFeedback& feedback);
    double cutoutWidth() const { return m_cutoutWidth; }
    void setCutoutWidth(double width);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // ---- Derived values ----
    // The level shown: none without one, 0 when not finite, else clamped to
    // 0...1.
    static std::optional<double> shownLevel(std::optional<double> level);
    // The shown level in whole percent (halves away from zero); 0 without one.
    static int percent(std::optional<double> level);
    // "Connected" without a level, else "<percent> percent".
    static QString accessibleValue(std::optional<double> level);
    // The bar's colour: the desk tools' warning colour for brightness (a
    // symbol naming the sun), their accent otherwise.
    static QColor levelTint(const QString& symbol);
    // The clear gap over the cutout: max(cutout, 0) + 8.
    static double gapWidth(double cutoutWidth);

    std::optional<double> level() const { return shownLevel(m_feedback.level); }
    QString accessibleValue() const { return accessibleValue(m_feedback.level); }
    // The three slots in own coordinates.
    QRectF leftSlot() const;
    QRectF gapSlot() const;
    QRectF rightSlot() const;
    // What the sides show now: the symbol or the drawing on the left, the
    // number with the bar or the checkmark on the right.
    NotchHUDIcon* icon() const { return m_icon; }
    NotchAccessoryIllustration* illustration() const { return m_illustration; }
    NotchLevelMeter* meter() const { return m_meter; }
    bool showsIllustration() const;
    bool showsCheckmark() const { return !level().has_value(); }
    // The number's frame, and the number being replaced while its change
    // animates.
    QRectF numberFrame() const;
    std::optional<int> leavingPercent() const { return m_leavingPercent; }
    QVariantAnimation* numberAnimation() const { return m_numberAnimation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(bool animateNumber);
    void place();

    NotchAudioFeedback m_feedback;
    double m_cutoutWidth = 0;
    bool m_reduceMotion = false;
    NotchHUDIcon* m_icon = nullptr;
    NotchAccessoryIllustration* m_illustration = nullptr;
    NotchLevelMeter* m_meter = nullptr;
    int m_shownPercent = 0;
    std::optional<int> m_leavingPercent;
    double m_numberProgress = 1;
    QVariantAnimation* m_numberAnimation = nullptr;
};

} // namespace pierlane
