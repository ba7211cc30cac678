#pragma once

// The symbol of a notice in the notch, 24 x 24 points, drawn white at the
// 16-point symbol size. The volume symbol "speaker.wave.3.fill" shows the
// level in its waves: each of its three waves lights up once the level
// passes its third (all three without a level), the rest stay faint. A new
// symbol replaces the old one with a short shrink-and-grow crossfade, or at
// once with reduce motion. Hidden from accessibility: the notice reads out.

#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QVariantAnimation;

namespace pierlane {

class NotchHUDIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr double frameSide = 24;
    static constexpr double symbolSize = 16;
    static constexpr double replaceDuration = 0.2;
    // A wave the level has not reached: white at this opacity.
    static constexpr double unlitWaveOpacity = 0.3;
    static constexpr int waveCount = 3;

    NotchHUDIcon(const QString& symbol, std::optional<double> level, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    std::optional<double> level() const { return m_level; }
    void setSymbol(const QString& symbol);
    void setLevel(std::optional<double> level);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // Whether the symbol is drawn with its waves following the level.
    static bool showsLevel(const QString& symbol);
    // How many of the three waves are lit at `value` (no value: all): a wave
    // lights once the value is above the wave's lower third.
    static int litWaves(std::optional<double> value);

    // The symbol being replaced while the crossfade runs; empty otherwise.
    QString leavingSymbol() const { return m_leaving; }
    QVariantAnimation* replaceAnimation() const { return m_animation; }

    // Draws `symbol` in white in a `symbolSize` frame centred in `rect`.
    static void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol,
                            std::optional<double> level, double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<double> m_level;
    bool m_reduceMotion = false;
    QString m_leaving;
    double m_progress = 1;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace pierlane
