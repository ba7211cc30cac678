#pragma once

// The pieces the inspector tabs and their layer lists share: a card (an
// inset rounded well, 8 points round, with or without a hairline border,
// that holds a row's controls), the borderless text button of the rows, the
// tabs' columns, and the way rows made from the model are replaced.

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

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

// A vertical stack without margins, laying out `owner` when one is given.
QVBoxLayout* inspectorColumn(int spacing, QWidget* owner = nullptr);

// Takes rows off screen at once and deletes them once the event under way
// is over: a row may be replaced from inside a click of its own button.
void retireRows(const std::vector<QWidget*>& rows);

} // namespace pierlane
