#pragma once

// Small building blocks the permission views share: texts in a given size
// and colour, a symbol in a fixed frame, the small buttons of the rows, the
// caption that reports a settings pane that did not open, and a row of
// buttons laid side by side when they fit and stacked when they do not.

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace pierlane::PermissionViewParts {

// The settings window is dark: the widget kit's text colours for a dark
// appearance.
QColor secondaryText();
QColor tertiaryText();

// A label in the system font at `pixelSize` with the given weight and colour.
QLabel* text(const QString& text, int pixelSize, const QColor& colour, QWidget* parent,
             QFont::Weight weight = QFont::Normal, bool wraps = false);
// Recolours a label's text.
void setTextColour(QWidget* label, const QColor& colour);
// A symbol drawn at `size` in a frame `frameWidth` wide, hidden from screen
// readers (the row's text names it).
QLabel* symbol(const QString& symbol, int size, const QColor& colour, int frameWidth, QWidget* parent);
// A push button in the small control size.
QPushButton* smallButton(const QString& title, QWidget* parent);
// The hidden caption under a settings button that shows the hand-off's
// failure sentence when the pane did not open.
QLabel* failureCaption(QWidget* parent);
// Shows or hides the failure sentence.
void showFailure(QLabel* caption, bool failed);

// Lays its widgets out side by side when their natural widths fit the width
// it gets, otherwise one under the other, left-aligned. Either way each item
// keeps its natural size.
class FittingRowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FittingRowLayout(QWidget* parent = nullptr);
    ~FittingRowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // Whether the items fit side by side in `width`.
    bool fitsSideBySide(int width) const;
    // The arrangement of the last layout pass.
    bool isStacked() const { return m_stacked; }

private:
    QList<QLayoutItem*> visibleItems() const;
    QSize rowSize() const;
    QSize stackSize() const;

    QList<QLayoutItem*> m_items;
    bool m_stacked = false;
};

} // namespace pierlane::PermissionViewParts
