// Our translucent windows with and without a compositor, over in-memory
// compositing and the offscreen platform: which pixels count as drawn, the
// windows cut to them, the windows that shape themselves, and the opaque mark.

#include "widgets/kit/UncompositedWindows.h"

#include "platform/memory/MemoryWindowCompositing.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A translucent window of 120 x 80 that draws one opaque block and, below
// it, a faint band (a soft shadow's pixels).
class BlockWindow : public QWidget {
public:
    BlockWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(120, 80);
    }

    QRect block{20, 10, 60, 30};
    QRect faint{20, 70, 60, 4};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(block, QColor(0x33, 0xcc, 0x66));
        painter.fillRect(faint, QColor(0, 0, 0, 40));
    }
};

bool sameRegion(const std::optional<QRegion>& shape, const QRegion& expected)
{
    return shape && shape->xored(expected).isEmpty();
}

} // namespace

TEST(UncompositedWindows, APixelIsDrawnWhenAtLeastHalfCovered)
{
    QImage image(10, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixel(1, 0, qRgba(0, 0, 0, 127));
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));
    image.setPixel(3, 0, qRgba(0, 0, 0, 128));
    for (int y = 1; y < 4; ++y) {
        for (int x = 5; x < 9; ++x)
            image.setPixel(x, y, qRgba(200, 200, 200, 255));
    }
    struct Case {
        const char* name;
        QRect bounds;
        QRegion drawn;
    };
    const std::vector<Case> cases{
        {"the whole image", image.rect(), QRegion(2, 0, 2, 1) + QRegion(5, 1, 4, 3)},
        {"a part", QRect(3, 0, 4, 2), QRegion(3, 0, 1, 1) + QRegion(5, 1, 2, 1)},
        {"bounds beyond the image", QRect(4, 2, 40, 40), QRegion(5, 2, 4, 2)},
        {"nothing drawn there", QRect(0, 1, 5, 3), QRegion()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(UncompositedWindows::drawnRegion(image, c.bounds).xored(c.drawn).isEmpty());
    }
    // An image without an alpha channel is drawn everywhere.
    QImage opaque(10, 4, QImage::Format_RGB32);
    opaque.fill(Qt::black);
    EXPECT_TRUE(UncompositedWindows::drawnRegion(opaque, QRect(0, 0, 6, 6)).xored(QRegion(0, 0, 6, 4)).isEmpty());
}

TEST(UncompositedWindows, CutsATranslucentWindowToItsDrawingWhileNoCompositorRuns)
{
    MemoryWindowCompositing compositing;
    compositing.setRunning(false);
    UncompositedWindows windows(compositing);
    BlockWindow window;
    window.show();
    const WId id = window.winId();
    ASSERT_TRUE(waitUntil([&] { return sameRegion(compositing.shape(id), window.block); }));
    EXPECT_TRUE(UncompositedWindows::drawsOpaque(window));

    // The drawing moves: the shape follows after the repaint.
    window.block = QRect(0, 40, 120, 40);
    window.update();
    EXPECT_TRUE(waitUntil([&] { return sameRegion(compositing.shape(id), QRect(0, 40, 120, 40)); }));

    // A compositor starts: cut to every pixel drawn at all, the faint band
    // too (its shadow follows the drawing, not the rectangle), and no opaque
    // mark.
    compositing.setRunning(true);
    EXPECT_TRUE(sameRegion(compositing.shape(id), QRegion(0, 40, 120, 40) + window.faint));
    EXPECT_FALSE(UncompositedWindows::drawsOpaque(window));

    // It stops again: cut and marked again.
    compositing.setRunning(false);
    EXPECT_TRUE(waitUntil([&] { return sameRegion(compositing.shape(id), QRect(0, 40, 120, 40)); }));
    EXPECT_TRUE(UncompositedWindows::drawsOpaque(window));
}

TEST(UncompositedWindows, LeavesWindowsThatShapeThemselvesAndOpaqueOnesUncut)
{
    MemoryWindowCompositing compositing;
    compositing.setRunning(false);
    UncompositedWindows windows(compositing);
    BlockWindow shapesItself;
    shapesItself.setProperty(UncompositedWindows::shapesItselfProperty, true);
    BlockWindow opaque;
    opaque.setAttribute(Qt::WA_TranslucentBackground, false);
    BlockWindow cut;
    for (QWidget* window : {static_cast<QWidget*>(&shapesItself), static_cast<QWidget*>(&opaque),
                            static_cast<QWidget*>(&cut)})
        window->show();
    ASSERT_TRUE(waitUntil([&] { return compositing.shape(cut.winId()).has_value(); }));
    spinFor(100);
    EXPECT_FALSE(compositing.shape(shapesItself.winId()).has_value());
    EXPECT_FALSE(compositing.shape(opaque.winId()).has_value());
    // A window that shapes itself still draws its opaque form; an opaque
    // window has no other.
    EXPECT_TRUE(UncompositedWindows::drawsOpaque(shapesItself));
    EXPECT_FALSE(UncompositedWindows::drawsOpaque(opaque));
}

TEST(UncompositedWindows, UnderACompositorCutsAWindowToEveryPixelItDraws)
{
    MemoryWindowCompositing compositing;
    compositing.setRunning(true);
    UncompositedWindows windows(compositing);
    BlockWindow window;
    window.show();
    const WId id = window.winId();
    // Not its whole rectangle, from which a compositor would cast a square
    // shadow; the faint band blends, so it stays.
    ASSERT_TRUE(waitUntil([&] { return sameRegion(compositing.shape(id), QRegion(window.block) + window.faint); }));
    EXPECT_FALSE(UncompositedWindows::drawsOpaque(window));

    window.faint = QRect(20, 60, 60, 2);
    window.update();
    EXPECT_TRUE(waitUntil([&] { return sameRegion(compositing.shape(id), QRegion(window.block) + window.faint); }));
}
