#pragma once

// The pieces the layer lists of the inspectors share: a card (an inset
// rounded well, 8 points round, with or without a hairline border, that
// holds a row's controls) and the borderless text button of the rows.

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <optional>

namespace pierlane {

class SystemAppearance;

class RecorderInspectorCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 8;

    enum class Border { none, hairline };
    // `appearance` gives the well's light or dark colour; it outlives the card.
    RecorderInspectorCard(SystemAppearance& appearance, Border border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemAppearance& m_appearance;
    Border m_border;
};

// A flat text button, in `tint` when one is given.
QPushButton* borderlessButton(const QString& text, std::optional<QColor> tint = std::nullopt,
                              QWidget* parent = nullptr);

} // namespace pierlane
