// The region selector's panels and its endings, offscreen, with the grabs
// and the keyboard hand-off recorded instead of asked of an X server.
#include "platform/memory/MemoryWindowKeyboardFocus.h"
#include "support/TestEnvironment.h"
#include "tools/ocr/OCRScreenCapture.h"
#include "tools/ocr/views/OCRRegionSelector.h"
#include "tools/ocr/views/OCRSelectionView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace region_selector_test {

// Two displays side by side: left id 1 (0,0) 1000×800, right id 2
// (1000,0) 800×600.
const OCRDisplayTarget left{1, QRectF(0, 0, 1000, 800), QStringLiteral("Left"), 1};
const OCRDisplayTarget right{2, QRectF(1000, 0, 800, 600), QStringLiteral("Right"), 1};

class StillDisplays : public OCRCaptureSource {
public:
    QList<OCRDisplayTarget> displays{left, right};
    QList<quint32> grabbed;

    QList<OCRDisplayTarget> currentDisplays() override { return displays; }
    OCROutcome<QSet<quint32>> availableDisplayIDs() override { return QSet<quint32>{1, 2}; }
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF&, OCRPixelSize output,
                            const QList<quint32>&) override
    {
        grabbed.append(display.id);
        QImage image(int(output.width), int(output.height), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

struct Answers {
    std::vector<OCROutcome<OCRScreenSelection>> outcomes;
    OCRRegionSelector::Chosen chosen()
    {
        return [this](OCROutcome<OCRScreenSelection> outcome) { outcomes.push_back(std::move(outcome)); };
    }
};

class Harness {
public:
    // Before the selector: a selection still running when the harness goes
    // is answered from the selector's destructor.
    Answers answers;
    StillDisplays displays;
    MemoryWindowKeyboardFocus focus;
    bool grantGrab = true;
    QList<QWidget*> grabs;
    QList<QWidget*> releases;
    OCRRegionSelector selector{displays, focus, [] { return false; },
                               [this](QWidget& panel) {
                                   grabs.append(&panel);
                                   return grantGrab;
                               },
                               [this](QWidget& panel) { releases.append(&panel); }};
};

void mouse(QWidget* panel, QEvent::Type type, Qt::MouseButton button, QPointF global)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, panel->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &event);
}

void press(QWidget* panel, QPointF global, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(panel, QEvent::MouseButtonPress, button, global);
}

void dragTo(QWidget* panel, QPointF global)
{
    QMouseEvent event(QEvent::MouseMove, panel->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &event);
}

void release(QWidget* panel, QPointF global)
{
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, global);
}

void key(QWidget* panel, int k)
{
    QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &event);
}

enum class Ending { selected, cancelled, failed };

void expectEnding(const OCROutcome<OCRScreenSelection>& outcome, Ending ending, const QRectF& rect = {})
{
    switch (ending) {
    case Ending::selected: {
        const OCRScreenSelection* chosen = std::get_if<OCRScreenSelection>(&outcome);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->rect, rect);
        EXPECT_EQ(chosen->displays, (QList<OCRDisplayTarget>{left, right}));
        break;
    }
    case Ending::cancelled:
        EXPECT_TRUE(std::holds_alternative<OCRCancelled>(outcome));
        break;
    case Ending::failed:
        ASSERT_TRUE(std::holds_alternative<OCRError>(outcome));
        EXPECT_EQ(std::get<OCRError>(outcome), OCRError::captureFailed);
        break;
    }
}

TEST(OCRRegionSelector, EveryDisplayGetsAPanelOverItsFrameAndThePanelUnderThePointerGrabs)
{
    QCursor::setPos(1500, 300);
    Harness h;
    int presented = 0;
    QObject::connect(&h.selector, &OCRRegionSelector::presented, [&] { ++presented; });
    h.selector.select(nullptr, h.answers.chosen());
    ASSERT_TRUE(h.selector.isSelecting());
    EXPECT_EQ(presented, 1);
    const QList<OCRSelectionView*> panels = h.selector.panels();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(panels[1]->geometry(), QRect(1000, 0, 800, 600));
    for (OCRSelectionView* panel : panels) {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("PierLane OCR Selection"));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(panel->cursor().shape(), Qt::CrossCursor);
    }
    // Without a compositor each panel shows its display's picture.
    EXPECT_EQ(h.displays.grabbed, (QList<quint32>{1, 2}));
    EXPECT_EQ(h.grabs, (QList<QWidget*>{panels[1]}));
    EXPECT_EQ(h.selector.grabbingPanel(), panels[1]);
    ASSERT_EQ(h.focus.takes().size(), 1);
    EXPECT_EQ(h.focus.takes()[0].window, panels[1]->windowHandle());
    EXPECT_TRUE(h.answers.outcomes.empty());
    h.selector.cancel();
}

TEST(OCRRegionSelector, EachEndingThroughThePanelsAnswersOnceAndLeavesNothingBehind)
{
    using Step = std::function<void(QWidget* grabbing, QWidget* other)>;
    struct Case {
        const char* name;
        Step steps;
        Ending ending;
        QRectF rect;
    };
    const std::vector<Case> cases{
        {"a drag from the left display onto the right one",
         [](QWidget* g, QWidget*) {
             press(g, QPointF(900, 100));
             dragTo(g, QPointF(1050, 250));
             release(g, QPointF(1200, 400));
         },
         Ending::selected, QRectF(900, 100, 300, 300)},
        {"Escape", [](QWidget* g, QWidget*) { key(g, Qt::Key_Escape); }, Ending::cancelled, {}},
        {"letters, then Escape while dragging",
         [](QWidget* g, QWidget*) {
             key(g, Qt::Key_A);
             press(g, QPointF(10, 10));
             dragTo(g, QPointF(200, 200));
             key(g, Qt::Key_Escape);
         },
         Ending::cancelled, {}},
        {"a right click", [](QWidget* g, QWidget*) { press(g, QPointF(300, 300), Qt::RightButton); },
         Ending::cancelled, {}},
        {"a plain click",
         [](QWidget* g, QWidget*) {
             press(g, QPointF(300, 300));
             release(g, QPointF(300, 300));
         },
         Ending::cancelled, {}},
        {"a drag of one point",
         [](QWidget* g, QWidget*) {
             press(g, QPointF(300, 300));
             release(g, QPointF(301, 400));
         },
         Ending::cancelled, {}},
        {"an area off every display",
         [](QWidget* g, QWidget*) {
             press(g, QPointF(1100, 650));
             release(g, QPointF(1300, 780));
         },
         Ending::failed, {}},
        {"a display was added", [](QWidget*, QWidget*) { emit qGuiApp->screenAdded(QGuiApplication::primaryScreen()); },
         Ending::cancelled, {}},
        {"a display moved while dragging",
         [](QWidget* g, QWidget*) {
             press(g, QPointF(10, 10));
             emit QGuiApplication::primaryScreen()->geometryChanged(QRect(0, 0, 640, 480));
         },
         Ending::cancelled, {}},
        {"events reaching the other panel count the same",
         [](QWidget* g, QWidget* o) {
             press(o, QPointF(1500, 500));
             release(g, QPointF(1400, 450));
         },
         Ending::selected, QRectF(1400, 450, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCursor::setPos(100, 100);
        Harness h;
        int finished = 0;
        QObject::connect(&h.selector, &OCRRegionSelector::finished, [&] {
            ++finished;
            // The panels are withdrawn before the caller hears of it.
            EXPECT_TRUE(h.answers.outcomes.empty());
        });
        h.selector.select(nullptr, h.answers.chosen());
        const QList<OCRSelectionView*> panels = h.selector.panels();
        ASSERT_EQ(panels.size(), 2);
        QList<QPointer<OCRSelectionView>> watched{panels[0], panels[1]};
        c.steps(panels[0], panels[1]);
        // Given back at once, withdrawn at once, answered from the loop.
        EXPECT_EQ(h.releases, (QList<QWidget*>{panels[0]}));
        EXPECT_EQ(h.focus.givenBack(), 1);
        EXPECT_FALSE(watched[0]->isVisible());
        EXPECT_FALSE(watched[1]->isVisible());
        EXPECT_TRUE(h.answers.outcomes.empty());

        ASSERT_TRUE(waitUntil([&] { return !h.answers.outcomes.empty(); }, 5000));
        ASSERT_EQ(h.answers.outcomes.size(), 1u);
        expectEnding(h.answers.outcomes[0], c.ending, c.rect);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(h.selector.isSelecting());
        EXPECT_EQ(h.releases.size(), 1);
        EXPECT_TRUE(watched[0].isNull());
        EXPECT_TRUE(watched[1].isNull());
        spinFor(50);
        EXPECT_EQ(h.answers.outcomes.size(), 1u);
    }
}

TEST(OCRRegionSelector, TheCallersCancellationFromAnotherThreadEndsIt)
{
    Harness h;
    auto cancellation = std::make_shared<TaskCancellation>();
    h.selector.select(cancellation, h.answers.chosen());
    ASSERT_TRUE(h.selector.isSelecting());
    std::thread([cancellation] { cancellation->cancel(); }).join();
    ASSERT_TRUE(waitUntil([&] { return !h.answers.outcomes.empty(); }, 5000));
    ASSERT_EQ(h.answers.outcomes.size(), 1u);
    expectEnding(h.answers.outcomes[0], Ending::cancelled);
    EXPECT_FALSE(h.selector.isSelecting());
    EXPECT_EQ(h.releases.size(), 1);
    EXPECT_EQ(h.focus.givenBack(), 1);
}

TEST(OCRRegionSelector, WhatEndsItBeforeTheUserCanDragIsAnsweredFromTheEventLoop)
{
    struct Case {
        const char* name;
        bool noDisplays;
        bool refuseGrab;
        bool cancelledBefore;
        Ending ending;
        int grabbed; // grab attempts
    };
    const std::vector<Case> cases{
        {"no displays", true, false, false, Ending::failed, 0},
        {"another client holds the pointer or the keyboard", false, true, false, Ending::failed, 1},
        {"the caller had given up already", false, false, true, Ending::cancelled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.noDisplays)
            h.displays.displays.clear();
        h.grantGrab = !c.refuseGrab;
        auto cancellation = std::make_shared<TaskCancellation>();
        if (c.cancelledBefore)
            cancellation->cancel();
        QList<QPointer<QWidget>> shown;
        QObject::connect(&h.selector, &OCRRegionSelector::finished, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<OCRSelectionView*>(w) && w->isVisible())
                    shown.append(w);
            }
        });
        h.selector.select(cancellation, h.answers.chosen());
        EXPECT_FALSE(h.selector.isSelecting());
        EXPECT_TRUE(h.answers.outcomes.empty());
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(h.grabs.size(), c.grabbed);
        // Nothing was grabbed, so nothing is given back.
        EXPECT_TRUE(h.releases.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !h.answers.outcomes.empty(); }, 5000));
        ASSERT_EQ(h.answers.outcomes.size(), 1u);
        expectEnding(h.answers.outcomes[0], c.ending);
    }
}

TEST(OCRRegionSelector, ANewSelectionCancelsTheRunningOneAndDestroyingTheSelectorCancelsToo)
{
    Answers first;
    Answers second;
    {
        Harness h;
        h.selector.select(nullptr, first.chosen());
        h.selector.select(nullptr, second.chosen());
        ASSERT_TRUE(waitUntil([&] { return !first.outcomes.empty(); }, 5000));
        ASSERT_EQ(first.outcomes.size(), 1u);
        expectEnding(first.outcomes[0], Ending::cancelled);
        EXPECT_TRUE(second.outcomes.empty());
        EXPECT_EQ(h.selector.panels().size(), 2);
    }
    ASSERT_EQ(second.outcomes.size(), 1u);
    expectEnding(second.outcomes[0], Ending::cancelled);
}

TEST(OCRRegionSelector, PanelsDimTheirDisplayAndLeaveTheDraggedPartClear)
{
    QCursor::setPos(100, 100);
    Harness h;
    h.selector.select(nullptr, h.answers.chosen());
    const QList<OCRSelectionView*> panels = h.selector.panels();
    ASSERT_EQ(panels.size(), 2);
    // Dimmed white: 255 × (1 − 0.28).
    const int dimmed = 184;
    const auto greyAt = [](QWidget* panel, int x, int y) { return qRed(panel->grab().toImage().pixel(x, y)); };
    EXPECT_NEAR(greyAt(panels[0], 20, 20), dimmed, 1);

    press(panels[0], QPointF(900, 100));
    dragTo(panels[0], QPointF(1200, 400));
    EXPECT_EQ(panels[0]->selection(), QRectF(900, 100, 300, 300));
    EXPECT_EQ(panels[1]->selection(), QRectF(900, 100, 300, 300));
    // Inside the hole on both displays, the picture shows undimmed.
    EXPECT_EQ(greyAt(panels[0], 950, 250), 255);
    EXPECT_EQ(greyAt(panels[1], 100, 250), 255);
    // Outside it, dimmed.
    EXPECT_NEAR(greyAt(panels[0], 850, 250), dimmed, 1);
    EXPECT_NEAR(greyAt(panels[1], 250, 250), dimmed, 1);
    EXPECT_NEAR(greyAt(panels[1], 100, 450), dimmed, 1);
    h.selector.cancel();
}

} // namespace region_selector_test
