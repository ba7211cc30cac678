#pragma once

// The pressed-state button style shared by the settings and permission pages,
// the permission guides, the welcome and the limited-access notice: a pressed
// button dims to 0.76 and, when asked, shrinks to 0.98 about its centre; a
// disabled one fades to 0.45. The changes ease out over 0.12 s, at once under
// Reduce Motion.

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace pierlane {

class Animator;
class SystemAppearance;

struct SettingsPressStyle {
    bool scalesOnPress = false;

    static constexpr double disabledOpacity = 0.45;
    static constexpr double pressedOpacity = 0.76;
    static constexpr double pressedScale = 0.98;
    static constexpr double pressDuration = 0.12;

    // The label's opacity and scale for a button state.
    double opacity(bool enabled, bool pressed) const;
    double scale(bool enabled, bool pressed, bool reduceMotion) const;

    friend bool operator==(const SettingsPressStyle&, const SettingsPressStyle&) = default;
};

// A button drawn in the settings press style. Its label is an optional symbol
// and a title in the widget's font and text colour (QPalette::ButtonText), or
// whatever a label painter draws; padding and a background are the caller's
// choice through the painter or the style sheet-free setters below.
class SettingsPressButton : public QAbstractButton {
    Q_OBJECT
public:
    // Draws the label into `rect` (the button's rectangle); the button has
    // already applied opacity and scale.
    using LabelPainter = std::function<void(QPainter& painter, const QRectF& rect)>;

    // `appearance` says whether Reduce Motion is on; it outlives the button.
    explicit SettingsPressButton(SystemAppearance& appearance, const QString& text = QString(),
                                 SettingsPressStyle style = {}, QWidget* parent = nullptr);
    ~SettingsPressButton() override;

    const SettingsPressStyle& style() const { return m_style; }
    void setSymbol(const QString& symbol, int size = 12);
    QString symbol() const { return m_symbol; }
    // Space around the label, and the capsule behind it (no capsule when
    // the colour is transparent).
    void setPadding(double horizontal, double vertical);
    void setCapsule(const QColor& fill);
    // Replaces the symbol-and-title label; `labelSize` is its natural size.
    void setLabelPainter(LabelPainter painter, QSize labelSize);

    // The label's opacity and scale as drawn now (the scale eases to its
    // target over 0.12 s unless Reduce Motion is on).
    double currentOpacity() const;
    double currentScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();

    SystemAppearance& m_appearance;
    SettingsPressStyle m_style;
    QString m_symbol;
    int m_symbolSize = 12;
    double m_paddingX = 0;
    double m_paddingY = 0;
    QColor m_capsule = Qt::transparent;
    LabelPainter m_labelPainter;
    QSize m_labelSize;
    Animator* m_scale = nullptr;
    Animator* m_opacity = nullptr;
};

} // namespace pierlane
