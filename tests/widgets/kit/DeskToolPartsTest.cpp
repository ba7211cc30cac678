#include "widgets/kit/DeskToolParts.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace pierlane;

// Over the dark panes a scroll bar is a thin handle on nothing, whichever
// way it scrolls: the desktop style's light trough must not show.
TEST(DeskToolPartsTest, AThinScrollBarIsEightPixelsAcrossWithoutALightTroughEitherWay)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "vertical" : "horizontal");
        QScrollBar bar(orientation);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        DeskToolParts::setThinScrollBar(&bar, QColor(255, 255, 255, 64));
        const QSize hint = bar.sizeHint();
        EXPECT_EQ(orientation == Qt::Vertical ? hint.width() : hint.height(), 8);

        bar.resize(orientation == Qt::Vertical ? QSize(8, 300) : QSize(300, 8));
        QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        bar.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // The far end lies beyond the handle (the bar is at its start).
        const QPoint farEnd = orientation == Qt::Vertical ? QPoint(4, 290) : QPoint(290, 4);
        EXPECT_LT(qGray(picture.pixel(farEnd)), 40) << "the trough is drawn";
    }
}
