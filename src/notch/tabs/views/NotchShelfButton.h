#pragma once

// A small self-drawn control of the shelf's views (card badge, detail
// actions, back, clear, cancel) in the notch's press style: a symbol, a text
// or both in white over the hover surface under the pointer, dimmer while
// pressed, dimmed when disabled. The label's own look (font, colour,
// backing) is the caller's. The tabs' buttons over the companion button
// are the tab kit's `NotchPressButton`.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace pierlane {

class NotchShelfButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit NotchShelfButton(QWidget* parent = nullptr);

    // A symbol at `size` before the text, or none.
    void setSymbol(const QString& symbol, double size);
    void setLabelFont(const QFont& font) { m_font = font; update(); }
    void setInk(const QColor& ink) { m_ink = ink; update(); }
    // A rounded fill behind the label, or none.
    void setBacking(std::optional<QColor> fill, double radius);
    void setPadding(int horizontal) { m_padding = horizontal; updateGeometry(); }

    // The content's opacity now.
    double contentOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_symbol;
    double m_symbolSize = 0;
    QFont m_font;
    QColor m_ink = Qt::white;
    std::optional<QColor> m_backing;
    double m_radius = 0;
    int m_padding = 0;
    bool m_hovered = false;
};

} // namespace pierlane
