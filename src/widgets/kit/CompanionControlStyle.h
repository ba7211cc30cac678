#pragma once

// The button style of the companion controls: pads the label, gives it a
// minimum height, draws a hover surface in the ink colour when asked, and
// press and disabled feedback.

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace pierlane {

struct CompanionControlStyle {
    bool showsHoverSurface = false;
    QColor surfaceInk = Qt::white;
    double horizontalPadding = 0;
    std::optional<double> minimumHeight;

    friend bool operator==(const CompanionControlStyle&, const CompanionControlStyle&) = default;
};

// A button drawn in the companion control style: an optional symbol and a
// title, in the widget's text colour. The whole padded rectangle is the hit
// area.
class CompanionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double hoverRadius = 9;
    static constexpr double hoverOpacity = 0.06;
    static constexpr double pressedOpacity = 0.88;
    static constexpr double disabledOpacity = 0.5;

    explicit CompanionButton(const CompanionControlStyle& style, QWidget* parent = nullptr);

    const CompanionControlStyle& style() const { return m_style; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // Extra padding of the label itself, inside the style's padding.
    void setLabelPadding(double horizontal);
    void setSymbolSize(int size);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    CompanionControlStyle m_style;
    QString m_symbol;
    double m_labelPadding = 0;
    int m_symbolSize = 12;
    bool m_hovered = false;
};

} // namespace pierlane
