// The dock's message line over a real store: the store's message shows above
// the dock while the dock is up, and goes when it has been shown long
// enough, when it is clicked or when the store's message goes.

#include "dock/model/ProfileTestSupport.h"
#include "dock/view/DockMessageLine.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::StoreHarness;
using pierlane::testsupport::waitUntil;

namespace {

const QString imageFailure = QStringLiteral("This file could not be opened as an image.");

struct MessageLineHarness {
    explicit MessageLineHarness(int displayMilliseconds = 60000)
    {
        store = &harness.make();
        dock.setGeometry(200, 600, 640, 80);
        dock.show();
        line = std::make_unique<DockMessageLine>(*store, dock, displayMilliseconds);
    }

    StoreHarness harness;
    DockStore* store = nullptr;
    QWidget dock{nullptr, Qt::Window | Qt::FramelessWindowHint};
    std::unique_ptr<DockMessageLine> line;
};

TEST(DockMessageLineTest, ShowsTheStoresMessageAboveTheDock)
{
    MessageLineHarness h;
    EXPECT_FALSE(h.line->isVisible());
    EXPECT_TRUE(h.line->text().isEmpty());

    h.store->setMessage(imageFailure);
    EXPECT_TRUE(h.line->isVisible());
    EXPECT_EQ(h.line->text(), imageFailure);
    EXPECT_EQ(h.line->accessibleName(), imageFailure);
    // Above the dock, clear of it, and centred on it.
    const QRect line = h.line->frameGeometry();
    EXPECT_LE(line.bottom(), 600 - 1);
    EXPECT_GE(line.bottom(), 600 - 20);
    EXPECT_NEAR(line.center().x(), 200 + 640 / 2, 2);
    EXPECT_LE(line.width(), 640);
    // The system font at 11 points, that is 11 device-independent pixels:
    // the short sentence takes one line, 8 points of padding around it.
    EXPECT_EQ(h.line->font().pixelSize(), 11);
    EXPECT_EQ(h.line->height(), QFontMetrics(h.line->font()).height() + 2 * 8);

    // A new sentence replaces the old one.
    const QString moved = QStringLiteral("Notes was moved or removed. Choose it again in App shortcuts.");
    h.store->setMessage(moved);
    EXPECT_EQ(h.line->text(), moved);
    EXPECT_TRUE(h.line->isVisible());

    // The store's message gone, the line goes.
    h.store->setMessage(std::nullopt);
    EXPECT_FALSE(h.line->isVisible());
    EXPECT_TRUE(h.line->text().isEmpty());
}

TEST(DockMessageLineTest, ShowsOnlyWhileTheDockIsUp)
{
    MessageLineHarness h;
    h.dock.hide();
    h.store->setMessage(imageFailure);
    EXPECT_FALSE(h.line->isVisible());
    // The message waits for the dock.
    h.dock.show();
    EXPECT_TRUE(h.line->isVisible());
    EXPECT_EQ(h.line->text(), imageFailure);
    h.dock.hide();
    EXPECT_FALSE(h.line->isVisible());
    EXPECT_EQ(h.store->message(), std::optional<QString>(imageFailure));
}

TEST(DockMessageLineTest, AClickPutsTheMessageAway)
{
    MessageLineHarness h;
    h.store->setMessage(imageFailure);
    ASSERT_TRUE(h.line->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), h.line->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.line.get(), &press);
    EXPECT_EQ(h.store->message(), std::nullopt);
    EXPECT_FALSE(h.line->isVisible());
}

TEST(DockMessageLineTest, TheMessageGoesAfterItsDisplayTime)
{
    EXPECT_EQ(DockMessageLine::defaultDisplayMilliseconds, 8000);

    MessageLineHarness h(150);
    h.store->setMessage(imageFailure);
    ASSERT_TRUE(h.line->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !h.store->message().has_value(); }, 5000));
    EXPECT_FALSE(h.line->isVisible());

    // A later message gets its own full time.
    h.store->setMessage(QStringLiteral("Could not save settings: disk full"));
    EXPECT_TRUE(h.line->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !h.store->message().has_value(); }, 5000));
}

TEST(DockMessageLineTest, TheTimeCountsOnlyWhileTheLineCanBeRead)
{
    MessageLineHarness h(150);
    h.dock.hide();
    h.store->setMessage(imageFailure);
    // Hidden for longer than the display time: the message is still there.
    EXPECT_FALSE(waitUntil([&] { return !h.store->message().has_value(); }, 600));
    h.dock.show();
    EXPECT_TRUE(waitUntil([&] { return !h.store->message().has_value(); }, 5000));
}

} // namespace
