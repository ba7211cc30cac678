#pragma once

// The round icon button of the widget faces (media, focus, calendar,
// stopwatch, recording, search and system controls, the dock's music
// transport): a glyph on a grey or accent disc with a thin edge, hover and
// press feedback, the label as accessible name and tooltip.

#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace pierlane {

class Animator;

class CircularControl : public QAbstractButton {
    Q_OBJECT
public:
    // Below this diameter the glyph is drawn smaller.
    static constexpr double compactSize = 30;
    // Hover changes ease out over this long; press changes over pressDuration.
    static constexpr double hoverDuration = 0.12;
    static constexpr double pressDuration = 0.1;

    // What the control draws for one hover state.
    struct Look {
        QColor glyph;
        QColor fill;
        QColor edge;
        double edgeWidth = 0;

        friend bool operator==(const Look&, const Look&) = default;
    };

    // The press feedback of the control's button style: scale about the
    // centre, opacity and added brightness.
    struct Feedback {
        double scale = 1;
        double opacity = 1;
        double brightness = 0;

        friend bool operator==(const Feedback&, const Feedback&) = default;
    };

    // Every field is given; `templateImage` names an image resource drawn as a
    // template in place of the symbol when such an image exists.
    CircularControl(const QString& symbol, const QString& label, const QColor& accent, bool selected, double size,
                    bool filled, bool blendsWithArtwork, const std::optional<QString>& templateImage,
                    std::function<void()> action, QWidget* parent = nullptr);
    ~CircularControl() override;

    QString symbol() const { return m_symbol; }
    QString label() const { return m_label; }
    QColor accent() const { return m_accent; }
    bool selected() const { return m_selected; }
    // The `size` field (named so as not to hide QWidget::size()).
    double controlSize() const { return m_size; }
    bool filled() const { return m_filled; }
    bool blendsWithArtwork() const { return m_blendsWithArtwork; }
    std::optional<QString> templateImage() const { return m_templateImage; }

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // The pointer is over the control.
    bool hovering() const { return m_hovering; }
    // The control counts as hovered: the pointer is over it and it is enabled.
    bool hovered() const { return m_hovering && isEnabled(); }
    // How far the drawing has moved towards the hovered look, 0...1.
    double hoverProgress() const;

    // The glyph's point size: 13, or 11 below the compact size.
    double glyphSize() const;
    // The frame a template image is fitted into: 13 x 16, or 11 x 14.
    QSizeF templateFrame() const;
    // The template image drawn in place of the symbol; null when none is named
    // or the named image is not among the application's resources.
    QImage templateGlyph() const { return m_templateGlyph; }
    // How far the glyph is moved right ("play.fill" sits 0.5 points right to
    // look centred).
    double glyphOffset() const;

    // The look for the given hover state, from the fields and environment.
    Look look(bool hovered) const;
    // The button style's feedback. Disabled controls are dimmed and never
    // brightened; under reduce motion they do not shrink when pressed.
    static Feedback feedback(bool pressed, bool hovered, bool enabled, const WidgetEnvironment& environment);

    QSize sizeHint() const override;

    // Everything a paint of the control reads: the picture of the last paint
    // is drawn again while it is unchanged.
    struct Picture {
        QSize size;
        double hover = 0;
        double press = 0;
        bool enabled = true;
        WidgetEnvironment environment;
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    // How often the control was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A selected control is checkable only to report its state; clicks leave
    // it as it is.
    void nextCheckState() override {}

private:
    void setHovering(bool on);
    void syncMotion();
    void followHover();
    void followPress();
    void paintPicture(QPainter& painter, const Picture& picture) const;

    QString m_symbol;
    QString m_label;
    QColor m_accent;
    bool m_selected;
    double m_size;
    bool m_filled;
    bool m_blendsWithArtwork;
    std::optional<QString> m_templateImage;
    QImage m_templateGlyph;
    std::function<void()> m_action;
    WidgetEnvironment m_environment;
    bool m_hovering = false;
    Animator* m_hover = nullptr;
    Animator* m_press = nullptr;
    KeyedFaceCache<Picture> m_faceCache{this};
};

} // namespace pierlane
