// The entrance drawing of the notch clipboard tab's parts: a part drawn at a
// scale stays anchored at its top centre, and at an opacity lets what lies
// behind show through.

#include "widgets/kit/NotchEntranceEffect.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace pierlane;

namespace {

// A part filled in one colour, on a parent of another.
class Filled : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 40, 40));
    }
};

TEST(NotchEntranceEffect, APartGrowsFromItsTopCentreAndFades)
{
    struct Row {
        const char* name;
        double scale;
        double opacity;
        QPoint point;    // in the part, which is 100 x 60
        QColor expected; // on a white parent
    };
    const QColor part(200, 40, 40);
    const QColor back(255, 255, 255);
    const Row rows[] = {
        {"at rest, a bottom corner is drawn", 1, 1, QPoint(2, 57), part},
        {"at half size, the top centre is drawn", 0.5, 1, QPoint(50, 2), part},
        {"at half size, the top corners are not", 0.5, 1, QPoint(3, 2), back},
        {"at half size, the bottom is not", 0.5, 1, QPoint(50, 50), back},
        {"at 97 %, a point just inside the top edge is drawn", 0.97, 1, QPoint(50, 1), part},
        {"at 97 %, the bottom row is not", 0.97, 1, QPoint(50, 59), back},
        {"half faded, halfway to the back", 1, 0.5, QPoint(50, 30), QColor(227, 147, 147)},
        {"faded out, only the back", 1, 0, QPoint(50, 30), back},
    };
    for (const Row& row : rows) {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, back);
        parent.setPalette(palette);
        parent.resize(100, 60);
        auto* child = new Filled(&parent);
        child->setGeometry(0, 0, 100, 60);
        auto* effect = new NotchEntranceEffect(child);
        effect->setScale(row.scale);
        effect->setOpacity(row.opacity);
        child->setGraphicsEffect(effect);
        const QImage image = parent.grab().toImage();
        const QColor seen = image.pixelColor(row.point);
        EXPECT_NEAR(seen.red(), row.expected.red(), 3) << row.name;
        EXPECT_NEAR(seen.green(), row.expected.green(), 3) << row.name;
        EXPECT_NEAR(seen.blue(), row.expected.blue(), 3) << row.name;
    }
}

TEST(NotchEntranceEffect, OpacityStaysBetweenNoneAndFull)
{
    struct Row {
        double given;
        double kept;
    };
    for (const Row& row : {Row{-0.2, 0}, Row{0.4, 0.4}, Row{1.03, 1}}) {
        NotchEntranceEffect effect;
        effect.setOpacity(row.given);
        EXPECT_DOUBLE_EQ(effect.opacity(), row.kept) << row.given;
    }
}

} // namespace
