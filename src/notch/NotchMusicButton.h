#pragma once

// The buttons of the notch's music tab. Transport and skip buttons take the
// music button style: a faint rounded highlight while the pointer rests on an
// interactive button, a small grow on hover and a small shrink on press, each
// easing out briefly; nothing at all while the button is disabled or not
// live, and no motion under Reduce Motion. The tab's other controls take the
// notch press style. The label is a symbol, a title, or a symbol followed by
// a title, drawn in the button's ink.

#include "foundation/Animation.h"
#include "notch/tabs/views/NotchPressStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace pierlane {

// The feedback of one music button at one moment.
struct NotchMusicButtonFeedback {
    static constexpr double cornerRadius = 9;
    static constexpr double highlightFill = 0.1;
    static constexpr double pressedScale = 0.96;
    static constexpr double hoveredScale = 1.04;
    static constexpr double hoverDuration = 0.15;
    static constexpr double pressDuration = 0.1;
    static constexpr double symbolFadeDuration = 0.15;

    bool pressed = false;
    // The host is live and the button enabled.
    bool interactive = false;
    bool reduceMotion = false;
    bool hovered = false;

    // Opacity of the white highlight behind the label.
    double highlightOpacity() const { return interactive && hovered ? highlightFill : 0.0; }
    // Scale of the whole button about its centre; pressing wins over hovering.
    double scale() const
    {
        if (!interactive || reduceMotion)
            return 1.0;
        if (pressed)
            return pressedScale;
        return hovered ? hoveredScale : 1.0;
    }
    // The curve of a change of `hovered` or of `pressed`; none (at once)
    // while not interactive or under Reduce Motion.
    std::optional<EaseOut> hoverAnimation() const { return animation(hoverDuration); }
    std::optional<EaseOut> pressAnimation() const { return animation(pressDuration); }

    friend bool operator==(const NotchMusicButtonFeedback&, const NotchMusicButtonFeedback&) = default;

private:
    std::optional<EaseOut> animation(double duration) const
    {
        if (!interactive || reduceMotion)
            return std::nullopt;
        return EaseOut{duration};
    }
};

// Builds the feedback of a button from the host's live flag, the button's
// enabled flag and Reduce Motion; both flags must hold for any feedback.
struct NotchMusicButtonStyle {
    static NotchMusicButtonFeedback makeBody(bool pressed, bool live, bool enabled, bool reduceMotion, bool hovered)
    {
        return NotchMusicButtonFeedback{pressed, live && enabled, reduceMotion, hovered};
    }
};

class NotchMusicButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { music, press };

    explicit NotchMusicButton(Style style, QWidget* parent = nullptr);

    Style buttonStyle() const { return m_style; }

    // The label: an optional symbol of `size` points, shifted right by
    // `offset`, and the button's text in `font`; everything in `ink`. With
    // `crossFade` a new symbol fades in over the old one.
    void setSymbol(const QString& symbol, double size, double offset = 0, bool crossFade = false);
    QString symbol() const { return m_symbol; }
    double symbolOffset() const { return m_symbolOffset; }
    void setLabelFont(const QFont& font);
    void setInk(const QColor& ink);
    QColor ink() const { return m_ink; }
    // A fixed frame, the whole of which takes clicks; without one the button
    // takes its label's size.
    void setFrame(QSize size);

    // The host's environment.
    void setLive(bool live);
    bool live() const { return m_live; }
    void setReduceMotion(bool reduceMotion);
    // Increase Contrast, for a button in the press style: the stronger
    // hover surface, the border, no dimming while pressed.
    void setIncreasedContrast(bool increasedContrast);
    bool increasedContrast() const { return m_increasedContrast; }

    // What assistive technologies read as the button's value.
    void setAccessibleValue(const QString& value);
    QString accessibleValue() const { return m_accessibleValue; }

    bool hovered() const { return m_hovered; }
    // The feedback the button is moving to, and what it draws now.
    NotchMusicButtonFeedback feedback() const;
    double currentScale() const { return m_scale.value(); }
    double currentHighlight() const { return m_highlight.value(); }
    double currentOpacity() const { return m_opacity.value(); }
    // What the press style's hover adds to each colour channel now.
    double currentBrightness() const { return m_brightness.value(); }
    // The press style's content opacity for the present state.
    double targetOpacity() const;
    // The press style's contrast border as drawn now; none for a music
    // button and without Increase Contrast.
    std::optional<double> currentBorderOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Cause { hover, press, other };
    void follow(Cause cause);
    void setHovered(bool hovered);
    bool interactive() const { return m_live && isEnabled(); }

    Style m_style;
    QString m_symbol;
    double m_symbolSize = 12;
    double m_symbolOffset = 0;
    // The symbol being faded out, and the fade's progress (1: done).
    QString m_previousSymbol;
    double m_previousOffset = 0;
    Animator m_symbolFade{1};
    QFont m_font;
    QColor m_ink = Qt::white;
    std::optional<QSize> m_frame;
    bool m_live = true;
    bool m_reduceMotion = false;
    bool m_increasedContrast = false;
    bool m_hovered = false;
    bool m_wasInteractive = false;
    QString m_accessibleValue;
    Animator m_scale{1};
    Animator m_highlight{0};
    Animator m_opacity{1.0};
    Animator m_brightness{0};
};

} // namespace pierlane
