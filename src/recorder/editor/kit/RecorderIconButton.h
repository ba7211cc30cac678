#pragma once

// A square symbol button of the editor (the tab rail, the canvas and
// transport controls): a 36 x 36 click target with its symbol centred at 15
// points, on a rounded background (radius 8) that shows the selection blue
// at 0.12 while selected and a faint primary fill under the pointer
// otherwise. The title is its tooltip and accessible name, never drawn; a
// selected button carries the accessible "selected" state. Changes show at
// once, without animation.

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace pierlane {

class SystemAppearance;

class RecorderIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 36;
    static constexpr double symbolSize = 15;
    static constexpr double cornerRadius = 8;

    // `appearance` gives the light or dark look; it outlives the button.
    // `action` runs on every click.
    RecorderIconButton(SystemAppearance& appearance, const QString& title, const QString& symbol, bool selected,
                       std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool hovered() const { return m_hovered; }

    // What is drawn now: the background and the symbol's colour.
    QColor background() const;
    QColor symbolColor() const;

    QSize sizeHint() const override { return QSize(side, side); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SystemAppearance& m_appearance;
    QString m_title;
    QString m_symbol;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace pierlane
