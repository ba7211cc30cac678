// The tour's pure parts: the card's geometry on a screen, the choice of
// screen, the keys with their repeats, the canvas's scale, the mock desktop's
// lines and tiles, and the four scenes at the edge times their timelines
// name. The painted card is checked for what a viewer would see.

#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "onboarding/OnboardingSceneDock.h"
#include "onboarding/OnboardingSceneNotch.h"
#include "onboarding/OnboardingSceneRecorder.h"
#include "onboarding/OnboardingSceneTools.h"
#include "onboarding/OnboardingStageGeometry.h"
#include "onboarding/OnboardingTourControls.h"
#include "onboarding/OnboardingTourView.h"
#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAnimationDriver>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace pierlane;

TEST(OnboardingStageGeometryTest, TheCardIsCentredAndScaledOnTheVisibleFrame)
{
    const struct {
        QRectF visible;
        double scale;
        QSizeF glass;
        QRectF panel;
        QSizeF collapsed;
    } cases[] = {
        {QRectF(0, 25, 1512, 920), 1, QSizeF(760, 480), QRectF(340, 209, 832, 552), QSizeF(200.0 / 760, 32.0 / 480)},
        {QRectF(0, 0, 800, 600), 0.92 * 800 / 760, QSizeF(736, 465), QRectF(-4, 32, 808, 537),
         QSizeF(200.0 / 736, 32.0 / 465)},
        {QRectF(0, 0, 0, 600), 0, QSizeF(0, 0), QRectF(-36, 264, 72, 72), QSizeF(0.2, 0.05)},
    };
    for (const auto& c : cases) {
        const OnboardingStageLayout layout = OnboardingStageLayout::make(c.visible);
        EXPECT_NEAR(layout.scale, c.scale, 1e-9) << c.visible.width();
        EXPECT_EQ(layout.glass, c.glass);
        EXPECT_EQ(layout.panel, c.panel);
        EXPECT_NEAR(layout.collapsed.width(), c.collapsed.width(), 1e-12);
        EXPECT_NEAR(layout.collapsed.height(), c.collapsed.height(), 1e-12);
    }
}

TEST(OnboardingStageGeometryTest, TheAnchorIsTheScreensTopCentreInTheWindow)
{
    // A panel centred 209 below the screen's top: the anchor lies above it.
    const QPointF anchor = OnboardingStageGeometry::emergenceAnchor(QRectF(340, 209, 832, 552), QRectF(0, 0, 1512, 982));
    EXPECT_DOUBLE_EQ(anchor.x(), 0.5);
    EXPECT_DOUBLE_EQ(anchor.y(), -209.0 / 552);
    const QPointF off = OnboardingStageGeometry::emergenceAnchor(QRectF(0, 100, 400, 200), QRectF(0, 0, 1200, 800));
    EXPECT_DOUBLE_EQ(off.x(), 1.5);
    EXPECT_DOUBLE_EQ(off.y(), -0.5);
    EXPECT_EQ(OnboardingStageGeometry::emergenceAnchor(QRectF(0, 0, 0, 10), QRectF(0, 0, 10, 10)), QPointF(0.5, 0));
}

TEST(OnboardingStageGeometryTest, TheScreenWithANotchThenTheMainThenTheFirst)
{
    using C = OnboardingStageDisplay::Candidate;
    EXPECT_EQ(OnboardingStageDisplay::index({C{false, true}, C{true, false}}), 1);
    EXPECT_EQ(OnboardingStageDisplay::index({C{false, false}, C{false, true}}), 1);
    EXPECT_EQ(OnboardingStageDisplay::index({C{false, false}, C{false, false}}), 0);
    EXPECT_FALSE(OnboardingStageDisplay::index({}));
}

TEST(OnboardingStageGeometryTest, KeysAndTheirRepeats)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        std::optional<OnboardingStageKey> command;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, false, OnboardingStageKey::togglePause},
        {Qt::Key_Space, Qt::NoModifier, true, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, false, OnboardingStageKey::next},
        {Qt::Key_Return, Qt::NoModifier, true, OnboardingStageKey::next},
        {Qt::Key_Enter, Qt::KeypadModifier, false, OnboardingStageKey::next},
        {Qt::Key_Enter, Qt::NoModifier, false, std::nullopt},
        {Qt::Key_Right, Qt::NoModifier, true, OnboardingStageKey::next},
        {Qt::Key_Left, Qt::NoModifier, true, OnboardingStageKey::back},
        {Qt::Key_Escape, Qt::NoModifier, false, OnboardingStageKey::skip},
        {Qt::Key_A, Qt::NoModifier, false, std::nullopt},
        {Qt::Key_Tab, Qt::NoModifier, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onboardingStageKeyPress(c.key, c.modifiers, c.repeat), c.command) << c.key << " " << c.repeat;
}

TEST(OnboardingStageKeysTest, AHeldKeyIsOnePressHoweverItsRepeatsArrive)
{
    // Each step is a press (true) or release (false) of Space at a server
    // time, with Qt's own repeat mark; `repeat` is what the press counts as.
    struct Step {
        bool press;
        bool qtRepeat;
        quint64 time;
        bool repeat;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"Qt saw each repeated press queued behind its release",
         {{true, false, 100, false}, {false, true, 600, false}, {true, true, 600, true}, {false, false, 700, false}}},
        {"a loaded machine: the repeat's release and press come apart, with one time",
         {{true, false, 100, false},
          {false, false, 600, false},
          {true, false, 600, true},
          {false, false, 633, false},
          {true, false, 633, true},
          {false, false, 900, false}}},
        {"repeats without releases (detectable repeat)",
         {{true, false, 100, false}, {true, false, 600, true}, {true, false, 633, true}, {false, false, 700, false}}},
        {"two real taps", {{true, false, 100, false}, {false, false, 180, false}, {true, false, 400, false}}},
    };
    for (const auto& c : cases) {
        HeldKeyRepeats repeats;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.press)
                EXPECT_EQ(repeats.pressIsRepeat(Qt::Key_Space, step.qtRepeat, step.time), step.repeat)
                    << c.name << ", step " << i;
            else
                repeats.released(Qt::Key_Space, step.qtRepeat, step.time);
        }
    }

    // A release never read (the focus went elsewhere): once forgotten, the
    // next press counts again.
    HeldKeyRepeats lost;
    EXPECT_FALSE(lost.pressIsRepeat(Qt::Key_Space, false, 100));
    lost.forget();
    EXPECT_FALSE(lost.pressIsRepeat(Qt::Key_Space, false, 5000));
}

TEST(OnboardingCanvasTest, TheStageScalesToFitKeepingItsProportions)
{
    EXPECT_EQ(OnboardingCanvas::scale(QSizeF(0, 330)), 0);
    EXPECT_EQ(OnboardingCanvas::scale(QSizeF(680, 0)), 0);
    EXPECT_DOUBLE_EQ(OnboardingCanvas::scale(QSizeF(680, 326)), 326.0 / 330);
    EXPECT_DOUBLE_EQ(OnboardingCanvas::scale(QSizeF(1360, 660)), 2);
    EXPECT_DOUBLE_EQ(OnboardingCanvas::scale(QSizeF(1360, 1000)), 2);
    EXPECT_EQ(OnboardingNotchBody::shadowOpacity(0), 0);
    EXPECT_DOUBLE_EQ(OnboardingNotchBody::shadowOpacity(1), 0.35);
}

TEST(OnboardingCanvasTest, TheCurvesRiseWithoutOvershoot)
{
    EXPECT_EQ(settle(0, 0.46), 0);
    EXPECT_EQ(settle(-1, 0.46), 0);
    double previous = 0;
    for (double x = 0.01; x < 5; x += 0.01) {
        const double v = settle(x, 0.46);
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1);
        previous = v;
    }
    EXPECT_NEAR(settle(1.0, 0.4), 1, 3e-6);
    EXPECT_EQ(clamp01(-0.5), 0);
    EXPECT_EQ(clamp01(1.5), 1);
    EXPECT_EQ(clamp01(0.25), 0.25);
}

TEST(OnboardingDesktopTest, MockWindowLinesAndRestingDock)
{
    const QVector<double> lines = OnboardingMockWindow::lineWidths(420, 6);
    const double expected[] = {169.2, 270.72, 195.52, 345.92, 270.72, 195.52};
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(lines[i], expected[i], 1e-9) << i;
        EXPECT_LE(lines[i] + 16, 420);
    }
    EXPECT_TRUE(OnboardingMockWindow::lineWidths(420, 0).isEmpty());
    EXPECT_TRUE(OnboardingMockWindow::lineWidths(420, -2).isEmpty());

    EXPECT_EQ(OnboardingRestingDock::frame(QRectF(0, 0, 680, 330)), QRectF(196, 272, 288, 46));
    EXPECT_EQ(OnboardingRestingDock::frame(QRectF(0, 0, 1000, 330)).center().x(), 500);
    for (int i = 0; i < OnboardingRestingDock::tiles; ++i)
        EXPECT_EQ(OnboardingRestingDock::tileOpacity(i), i == 3 ? 0.16 : 0.1) << i;
    // A neutral mark, and the desktop's own words.
    EXPECT_EQ(OnboardingMenuBar::texts(), (QStringList{"File Manager", "File", "Edit", "View", "Go", "Mon 9:41"}));
}

TEST(OnboardingDockSceneTest, EdgeTimes)
{
    const OnboardingDockScene::Frame start = OnboardingDockScene::frame(0);
    EXPECT_EQ(start.windowFade, 0);
    EXPECT_EQ(start.dockOpacity, 0);
    EXPECT_EQ(start.pointerOpacity, 0);
    EXPECT_FALSE(start.widgetShown);
    for (double s : start.iconScale)
        EXPECT_EQ(s, 0);
    const OnboardingDockScene::Frame before = OnboardingDockScene::frame(-3);
    EXPECT_EQ(before.dockOffset, start.dockOffset);
    EXPECT_EQ(before.iconScale, start.iconScale);

    const OnboardingDockScene::Frame two = OnboardingDockScene::frame(2.0);
    EXPECT_EQ(two.pointerOpacity, 0) << "the pointer shows only once the sweep has begun";
    EXPECT_EQ(two.ramp, 0);
    EXPECT_EQ(two.pointerX, -190);

    EXPECT_FALSE(OnboardingDockScene::frame(3.5).widgetShown);
    EXPECT_FALSE(OnboardingDockScene::frame(3.505).widgetShown);
    const OnboardingDockScene::Frame widget = OnboardingDockScene::frame(3.52);
    EXPECT_TRUE(widget.widgetShown);
    EXPECT_NEAR(widget.widgetWidth, 140 * widget.widget, 1e-12);

    const OnboardingDockScene::Frame end = OnboardingDockScene::frame(4.5);
    EXPECT_EQ(end.pointerX, 190);
    EXPECT_NEAR(end.widgetWidth, 140, 140 * 3e-6);
    EXPECT_EQ(end.dockOpacity, 1);
    EXPECT_EQ(end.windowFade, 1);
    const OnboardingDockScene::Frame late = OnboardingDockScene::frame(40);
    EXPECT_EQ(late.pointerX, 190);
    EXPECT_LE(late.widget, 1);
    for (double s : late.iconScale)
        EXPECT_LE(s, 1.55);
}

TEST(OnboardingDockSceneTest, TheIconUnderThePointerSwellsMost)
{
    // At 2.8 s the pointer is at 0: between icons 2 and 3 (centres -28 and 28).
    const OnboardingDockScene::Frame f = OnboardingDockScene::frame(2.8);
    EXPECT_NEAR(f.pointerX, 0, 1e-9);
    const double d = 28.0 / 48;
    EXPECT_NEAR(f.iconScale[2], 1 + 0.55 * std::exp(-d * d), 1e-6);
    EXPECT_NEAR(f.iconScale[2], f.iconScale[3], 1e-9);
    EXPECT_LT(f.iconScale[0], f.iconScale[1]);
    // The pointer over icon 0's centre (-140) at t = 2 + 1.6 * 50 / 380.
    const OnboardingDockScene::Frame over = OnboardingDockScene::frame(2.0 + 1.6 * 50 / 380);
    EXPECT_NEAR(over.iconScale[0], 1.55, 1e-6);
    EXPECT_EQ(OnboardingDockScene::apps().size(), 6);
}

TEST(OnboardingNotchSceneTest, EdgeTimes)
{
    const OnboardingNotchScene::Frame start = OnboardingNotchScene::frame(0);
    EXPECT_EQ(start.windowFade, 0);
    EXPECT_EQ(start.dockFade, 0);
    EXPECT_EQ(start.reveal, 0);
    EXPECT_EQ(start.notchWidth, 132);
    EXPECT_EQ(start.notchHeight, 24);
    EXPECT_EQ(start.windowDrop, 8);
    const OnboardingNotchScene::Frame hidden = OnboardingNotchScene::frame(1.3);
    for (double h : hidden.barHeights)
        EXPECT_EQ(h, 5);
    EXPECT_DOUBLE_EQ(hidden.progressFill, 63);
    const OnboardingNotchScene::Frame end = OnboardingNotchScene::frame(5.0);
    EXPECT_NEAR(end.progressFill, 100.8, 1e-9);
    const double bars[] = {25.3, 28.7, 20.5, 19.8, 28.5, 25.8};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(end.barHeights[i], bars[i], 0.06) << i;
    EXPECT_NEAR(end.notchWidth, 340, 1e-3);
    EXPECT_NEAR(end.notchHeight, 156, 1e-3);
    EXPECT_EQ(end.reveal, 1);
    EXPECT_DOUBLE_EQ(OnboardingNotchScene::frame(15.4).progressFill, 210);
    EXPECT_DOUBLE_EQ(OnboardingNotchScene::frame(60).progressFill, 210);
    for (double t = 2; t < 6; t += 0.05) {
        for (double h : OnboardingNotchScene::frame(t).barHeights) {
            EXPECT_GE(h, 13.4 - 1e-9);
            EXPECT_LE(h, 29 + 1e-9);
        }
    }
}

TEST(OnboardingRecordSceneTest, EdgeTimes)
{
    const OnboardingRecordScene::Frame start = OnboardingRecordScene::frame(0);
    EXPECT_EQ(start.windowFade, 0);
    EXPECT_EQ(start.notchWidth, 132);
    EXPECT_EQ(start.pillFade, 0);
    EXPECT_FALSE(start.clipShown);
    EXPECT_EQ(start.counter, "0:00");

    const struct {
        double t;
        const char* counter;
    } counts[] = {{1.86, "0:00"}, {1.87, "0:01"}, {2.52, "0:01"}, {2.54, "0:02"}, {3.19, "0:02"}, {3.21, "0:03"}};
    for (const auto& c : counts)
        EXPECT_EQ(OnboardingRecordScene::frame(c.t).counter, QString::fromLatin1(c.counter)) << c.t;

    EXPECT_FALSE(OnboardingRecordScene::frame(3.453).clipShown);
    EXPECT_TRUE(OnboardingRecordScene::frame(3.456).clipShown);
    EXPECT_TRUE(OnboardingRecordScene::frame(4.18).windowShown);
    EXPECT_FALSE(OnboardingRecordScene::frame(4.19).windowShown);
    EXPECT_EQ(OnboardingRecordScene::frame(3.9).scrubberFill, 0);

    const OnboardingRecordScene::Frame end = OnboardingRecordScene::frame(5.5);
    EXPECT_LT(end.pill, 3e-12);
    EXPECT_GE(end.pill, 0);
    EXPECT_EQ(end.scrubberFill, 270);
    EXPECT_NEAR(end.zoom, 1.5, 4e-6);
    EXPECT_NEAR(end.clipScale, 1, 1e-6);
    EXPECT_EQ(end.clipOpacity, 1);
    EXPECT_EQ(OnboardingRecordScene::frame(9).scrubberFill, 270);
    // Between the springs the pill is never negative.
    for (double t = 0; t < 8; t += 0.01)
        EXPECT_GE(OnboardingRecordScene::frame(t).pill, 0);
}

TEST(OnboardingToolsSceneTest, EdgeTimes)
{
    const OnboardingToolsScene::Frame start = OnboardingToolsScene::frame(0.69);
    for (const auto& card : start.cards) {
        EXPECT_EQ(card.opacity, 0);
        EXPECT_EQ(card.scale, 0.6);
        EXPECT_EQ(card.offsetY, -60);
        EXPECT_EQ(card.local, 0);
    }
    EXPECT_EQ(start.scanOffset, -40);
    EXPECT_EQ(start.noteWidths, (QVector<double>{0, 0, 0}));
    EXPECT_EQ(start.caretOpacity, 0.15);
    EXPECT_EQ(start.scriptOffset, 10);

    const OnboardingToolsScene::Frame end = OnboardingToolsScene::frame(4.5);
    EXPECT_NEAR(end.scanOffset, 30.4, 1e-9);
    EXPECT_EQ(end.noteWidths, (QVector<double>{108, 108, 108}));
    EXPECT_EQ(end.caretOpacity, 1);
    EXPECT_EQ(end.scriptOffset, -8);
    EXPECT_NEAR(end.notchWidth, 172, 1e-3);

    // The scan wraps from the bottom of its sweep to the top.
    const double wrap = 0.9 + 1.25;
    EXPECT_GT(OnboardingToolsScene::frame(wrap - 0.001).scanOffset, 39);
    EXPECT_LT(OnboardingToolsScene::frame(wrap + 0.001).scanOffset, -39);
    // A note line not yet begun is 0 wide, never negative.
    const OnboardingToolsScene::Frame typing = OnboardingToolsScene::frame(1.12 + 0.35);
    EXPECT_NEAR(typing.noteWidths[0], 54, 1e-9);
    EXPECT_EQ(typing.noteWidths[1], 0);
    EXPECT_EQ(OnboardingToolsScene::labels(), (QStringList{"Capture text", "Quick note", "Script reader"}));
}

TEST(OnboardingTourTextsTest, CaptionCounterAndLabels)
{
    OnboardingPlayback playback;
    EXPECT_EQ(onboardingSceneCounter(playback), "01 / 04");
    EXPECT_EQ(onboardingCaptionLabel(playback),
              "A little more from your notch. Music, files and quick controls, just a glance away. Scene 1 of 4.");
    playback.index = 3;
    EXPECT_EQ(onboardingCaptionLabel(playback),
              "Small tools. Fewer detours. Capture text, keep a note, or read your next script. Scene 4 of 4.");
    playback.index = 9;
    EXPECT_EQ(onboardingSceneCounter(playback), "01 / 04");
    EXPECT_EQ(OnboardingSceneTexts::of(OnboardingScene::recorder).title, "Record from the notch.");
}

TEST(OnboardingTourTextsTest, EverySymbolTheScenesDrawIsMapped)
{
    QStringList symbols{"battery.75percent", "wifi", "cursorarrow", "waveform", "music.note", "play.fill",
                        "viewfinder", "chevron.left", "pause.fill", "xmark"};
    for (const auto& app : OnboardingDockScene::apps())
        symbols.append(app.symbol);
    symbols += OnboardingToolsScene::symbols();
    for (const QString& symbol : symbols)
        EXPECT_TRUE(SymbolCatalog::isKnown(symbol)) << symbol.toStdString();
}

TEST(OnboardingSceneViewTest, NoSymbolIsMadeOffTheMainThread)
{
    // The symbol catalog belongs to the main thread: a frame drawn on
    // another thread draws only the pictures made before it, and a symbol
    // never made there is left out rather than made off it.
    const OnboardingSymbol unmade{QStringLiteral("music.note"), 26, QColor(1, 2, 3, 254)};
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage blank = image;
    OnboardingSymbolPictures symbols;
    std::thread([&] {
        QPainter painter(&image);
        paintSymbol(painter, symbols, QRectF(0, 0, 40, 40), unmade);
    }).join();
    EXPECT_EQ(image, blank);
    // Made on the main thread, the same symbol is drawn on the other.
    symbols.prepare({unmade});
    std::thread([&] {
        QPainter painter(&image);
        paintSymbol(painter, symbols, QRectF(0, 0, 40, 40), unmade);
    }).join();
    EXPECT_NE(image, blank);
}

TEST(OnboardingSceneViewTest, EveryFrameDrawnOffTheMainThreadFindsItsSymbolsMade)
{
    // With the symbols a scene names made on the main thread, each of its
    // frames drawn on another thread is whole: drawing the frame on the main
    // thread (which makes any symbol it misses) adds nothing to the next one
    // drawn off it.
    const double lengths[] = {5.0, 4.5, 5.5, 4.5};
    OnboardingSymbolPictures symbols;
    for (int i = 0; i < 4; ++i) {
        const auto scene = OnboardingScene(i);
        symbols.prepare(OnboardingSceneView::drawnSymbols(scene));
        for (double t = 0; t <= lengths[i] + 0.01; t += 0.25) {
            const auto draw = [&] {
                QImage image(680, 330, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                OnboardingSceneView::paint(painter, symbols, QRectF(0, 0, 680, 330), scene, t);
                painter.end();
                return image;
            };
            const auto drawElsewhere = [&] {
                QImage image;
                std::thread([&] { image = draw(); }).join();
                return image;
            };
            const QImage before = drawElsewhere();
            (void)draw();
            ASSERT_EQ(before, drawElsewhere()) << i << " at " << t;
        }
    }
}

TEST(OnboardingSceneViewTest, EachSceneDrawsSomethingOfItsOwnAtItsEnd)
{
    // The last frame of each scene differs from the bare canvas and from the
    // other scenes' last frames.
    OnboardingSymbolPictures symbols;
    const auto draw = [&symbols](std::optional<OnboardingScene> scene, double t) {
        QImage image(680, 330, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (scene)
            OnboardingSceneView::paint(painter, symbols, QRectF(0, 0, 680, 330), *scene, t);
        else
            OnboardingCanvas::paint(painter, symbols, QRectF(0, 0, 680, 330), {});
        return image;
    };
    const QImage bare = draw(std::nullopt, 0);
    QList<QImage> ends;
    const double lengths[] = {5.0, 4.5, 5.5, 4.5};
    for (int i = 0; i < 4; ++i) {
        ends.append(draw(OnboardingScene(i), lengths[i]));
        EXPECT_NE(ends.last(), bare) << i;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(ends[i], ends[j]) << i << " " << j;
    // At time 0 the dock scene shows only the canvas.
    EXPECT_EQ(draw(OnboardingScene::dock, 0), bare);
    // A zero-sized stage draws nothing.
    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    QImage copy = empty;
    QPainter painter(&copy);
    OnboardingSceneView::paint(painter, symbols, QRectF(0, 0, 0, 10), OnboardingScene::notch, 3);
    painter.end();
    EXPECT_EQ(copy, empty);
}

namespace {

// A solid tour card, presented and grown in, at 1:1 on an 832 x 552 view.
struct SolidTourCard {
    MemorySystemAppearance appearance;
    OnboardingPlayer player{false};
    OnboardingStagePresentation presentation{player};
    std::unique_ptr<OnboardingTourView> view;

    explicit SolidTourCard(QSize size)
    {
        presentation.scale = 1;
        presentation.glass = QSizeF(760, 480);
        presentation.anchor = QPointF(0.5, -0.3);
        presentation.collapsed = QSizeF(200.0 / 760, 32.0 / 480);
        view = std::make_unique<OnboardingTourView>(presentation, appearance, std::function<void()>{}, true);
        view->resize(size);
        presentation.setPresented(true);
    }

    QImage picture(const QRegion& region = {}, QImage onto = {}) const
    {
        if (onto.isNull()) {
            onto = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
            onto.fill(Qt::magenta);
        }
        // Drawn where it stands in the view.
        const QRegion drawn = region.isEmpty() ? QRegion(view->rect()) : region;
        view->render(&onto, drawn.boundingRect().topLeft(), drawn);
        return onto;
    }

    // What a frame of the playback repaints: the scene's part of the card
    // and the progress bar filling.
    QRegion frameRegion() const
    {
        const QRectF card = view->cardRect();
        const QRectF scene = OnboardingTourView::sceneRect();
        return QRegion(QRectF(card.topLeft() + scene.topLeft(), scene.size()).toAlignedRect().adjusted(-1, -1, 1, 1))
            + view->progressBar()->geometry();
    }
};

} // namespace

TEST(OnboardingTourViewTest, AFrameDrawnOverTheLastIsTheSamePictureAsOneDrawnAfresh)
{
    // The scenes move: a frame repaints only the scene over the one before
    // it, and nothing of the earlier frame may show through.
    for (const double step : {0.4, 1.7, 3.2}) {
        SolidTourCard card(QSize(832, 552));
        card.player.advance(0.2);
        const QImage before = card.picture();
        QImage over = before;
        card.player.advance(step);
        ASSERT_EQ(card.player.playback().index, 0) << "still the first scene, no cross-fade";
        over = card.picture(card.frameRegion(), over);
        const QImage fresh = card.picture();
        EXPECT_EQ(over, fresh) << "after a step of " << step << " s";
        EXPECT_NE(fresh, before) << "the scene moved in " << step << " s";
        // Inside its rounded edge the stage is the scene at that moment,
        // drawn alone.
        const QRectF stage = QRectF(card.view->cardRect().topLeft() + OnboardingTourView::sceneRect().topLeft(),
                                    OnboardingTourView::sceneRect().size());
        QImage alone(card.view->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::magenta);
        {
            QPainter painter(&alone);
            painter.setRenderHint(QPainter::Antialiasing);
            OnboardingSymbolPictures symbols;
            const QPixmap backdrop = OnboardingCanvas::backdrop(symbols, stage.size(), 1);
            OnboardingSceneView::paint(painter, symbols, stage, card.player.playback().scene(),
                                       card.player.playback().sceneTime(), &backdrop);
        }
        const QRect inside = stage.toRect().adjusted(20, 20, -20, -20);
        EXPECT_EQ(fresh.copy(inside), alone.copy(inside)) << step;
    }
}

TEST(OnboardingTourViewTest, AResizedCardIsDrawnAsACardMadeAtThatSize)
{
    SolidTourCard resized(QSize(832, 552));
    resized.player.advance(1);
    (void)resized.picture();
    resized.view->resize(900, 600);
    SolidTourCard made(QSize(900, 600));
    made.player.advance(1);
    EXPECT_EQ(resized.picture(), made.picture());
}

namespace {

// The card on screen, and what each of its repaints covered.
struct ShownTourCard : SolidTourCard, QObject {
    QRegion repainted;
    int paints = 0;

    ShownTourCard()
        : SolidTourCard(QSize(832, 552))
    {
        view->installEventFilter(this);
        view->show();
        settle();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            repainted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }

    // Lets every pending repaint happen (and a change of scene fade out).
    static void settle(int milliseconds = 60)
    {
        (void)testsupport::waitUntil([] { return false; }, milliseconds);
    }

    // One step of the playback and the repaint it asks for, applied to
    // `screen` as the server would show it.
    void step(double seconds, QImage& screen)
    {
        repainted = QRegion();
        paints = 0;
        player.advance(seconds);
        settle(30);
        if (!repainted.isEmpty())
            screen = picture(repainted, screen);
    }

    // The stage in the view.
    QRectF stage() const
    {
        return QRectF(view->cardRect().topLeft() + OnboardingTourView::sceneRect().topLeft(),
                      OnboardingTourView::sceneRect().size());
    }
    // A rectangle of the canvas's design space in the view.
    QRectF onCanvas(const QRectF& design) const
    {
        const double k = OnboardingCanvas::scale(stage().size());
        const QPointF origin = stage().center() - QPointF(OnboardingCanvas::designWidth, OnboardingCanvas::designHeight) * k / 2;
        return QRectF(origin + design.topLeft() * k, design.size() * k);
    }
};

} // namespace

TEST(OnboardingTourViewTest, EachFrameRepaintsAllThatChangedOnScreen)
{
    // The picture on screen, built only from what each frame repainted, is
    // the picture drawn afresh: in every scene, as it moves a little or a lot.
    const struct {
        OnboardingScene scene;
        double from;
    } cases[] = {
        {OnboardingScene::notch, 0.2},    {OnboardingScene::notch, 0.95}, {OnboardingScene::notch, 3.0},
        {OnboardingScene::dock, 0.35},    {OnboardingScene::dock, 2.3},   {OnboardingScene::dock, 3.55},
        {OnboardingScene::recorder, 0.7}, {OnboardingScene::recorder, 3.4}, {OnboardingScene::tools, 0.4},
        {OnboardingScene::tools, 2.0},
    };
    for (const auto& c : cases) {
        ShownTourCard card;
        card.player.jumpTo(qint64(c.scene));
        card.player.advance(c.from);
        // A change of scene cross-fades first.
        ShownTourCard::settle(c.scene == OnboardingScene::notch ? 60 : 500);
        ASSERT_EQ(card.player.playback().scene(), c.scene);
        QImage screen = card.picture();
        for (int frame = 0; frame < 4; ++frame) {
            card.step(0.016 * (frame + 1), screen);
            ASSERT_EQ(screen, card.picture()) << int(c.scene) << " from " << c.from << " s, frame " << frame;
        }
    }
}

TEST(OnboardingTourViewTest, AFrameDrawnInPartsIsTheFrameDrawnWhole)
{
    // A card on screen draws each frame over the one before it, again only
    // where something moved: through each scene, 16 ms at a time, it shows
    // what a card drawing every frame whole shows.
    const double lengths[] = {5.0, 4.5, 5.5, 4.5};
    for (int i = 0; i < 4; ++i) {
        ShownTourCard card;
        SolidTourCard whole(QSize(832, 552));
        card.player.jumpTo(i);
        whole.player.jumpTo(i);
        // The change of scene cross-fades first.
        ShownTourCard::settle(500);
        const int frames = int(lengths[i] / 0.016);
        for (int frame = 0; frame < frames; ++frame) {
            card.player.advance(0.016);
            whole.player.advance(0.016);
            if (frame % 6 == 0 || frame == frames - 1) {
                ASSERT_EQ(card.picture(), whole.picture()) << i << " at " << card.player.playback().sceneTime();
            }
        }
    }
}

TEST(OnboardingTourViewTest, WhileOnlyTheNotchsActivityMovesOnlyTheNotchIsRepainted)
{
    // Once the notch has unfolded (340 x 156 from the top centre), only the
    // level bars and the progress inside it move.
    ShownTourCard card;
    card.player.advance(3.0);
    ShownTourCard::settle();
    QImage screen = card.picture();
    card.step(0.016, screen);
    const QRect notch = card.onCanvas(QRectF(680 / 2.0 - 170, 0, 340, 156)).toAlignedRect().adjusted(-2, -2, 2, 2);
    const QRegion onStage = card.repainted.intersected(card.stage().toAlignedRect());
    EXPECT_FALSE(onStage.isEmpty()) << "the bars move";
    EXPECT_TRUE(notch.contains(onStage.boundingRect())) << onStage.boundingRect().x() << ","
                                                                 << onStage.boundingRect().y() << " "
                                                                 << onStage.boundingRect().width() << "x"
                                                                 << onStage.boundingRect().height();
}

TEST(OnboardingTourViewTest, HoldingTheTourRepaintsNothingOfTheStage)
{
    ShownTourCard card;
    card.player.advance(3.0);
    ShownTourCard::settle();
    card.repainted = QRegion();
    card.player.togglePause();
    ShownTourCard::settle();
    EXPECT_FALSE(card.repainted.intersects(card.stage().toAlignedRect()));
    card.player.togglePause();
    card.player.setSuspended(true);
    card.repainted = QRegion();
    ShownTourCard::settle();
    EXPECT_FALSE(card.repainted.intersects(card.stage().toAlignedRect()));
}

TEST(OnboardingTourViewTest, TheStagesEdgeIsDrawnOverWhatReachesIt)
{
    // The notch hangs from the top edge and the dock rises through the
    // bottom one: along both straight edges the card shows the stage drawn
    // alone, edge over content.
    const struct {
        OnboardingScene scene;
        double at;
    } cases[] = {{OnboardingScene::notch, 0.5}, {OnboardingScene::notch, 3.0}, {OnboardingScene::dock, 0.5},
                 {OnboardingScene::recorder, 1.5}, {OnboardingScene::tools, 2.0}};
    for (const auto& c : cases) {
        SolidTourCard card(QSize(832, 552));
        card.player.jumpTo(qint64(c.scene));
        card.player.advance(c.at);
        ShownTourCard::settle(c.scene == OnboardingScene::notch ? 60 : 500);
        const QImage fresh = card.picture();
        const QRectF stage(card.view->cardRect().topLeft() + OnboardingTourView::sceneRect().topLeft(),
                           OnboardingTourView::sceneRect().size());
        QImage alone(card.view->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::magenta);
        {
            QPainter painter(&alone);
            painter.setRenderHint(QPainter::Antialiasing);
            OnboardingSymbolPictures symbols;
            const QPixmap backdrop = OnboardingCanvas::backdrop(symbols, stage.size(), 1);
            OnboardingSceneView::paint(painter, symbols, stage, c.scene, c.at, &backdrop);
        }
        const QRect s = stage.toRect();
        for (const QRect& edge : {QRect(s.left() + 20, s.top(), s.width() - 40, 3),
                                  QRect(s.left() + 20, s.bottom() - 2, s.width() - 40, 3)})
            EXPECT_EQ(fresh.copy(edge), alone.copy(edge)) << int(c.scene) << " at " << c.at;
    }
}

namespace {

// Animations move only when told: a cross-fade stands still between steps.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    qint64 elapsed() const override { return m_now; }
    void step(int milliseconds)
    {
        m_now += milliseconds;
        advance();
    }

private:
    qint64 m_now = 0;
};

} // namespace

TEST(OnboardingTourViewTest, EachFrameOfAChangeOfSceneRepaintsAllThatChangedOnScreen)
{
    // The scenes and their captions cross-fade: the picture built only from
    // what each frame repainted is the one drawn afresh, to the fade's end.
    SteppedAnimations animations;
    ShownTourCard card;
    card.player.advance(2.0);
    ShownTourCard::settle();
    QImage screen = card.picture();
    card.repainted = QRegion();
    card.player.next();
    ShownTourCard::settle(30);
    screen = card.picture(card.repainted, screen);
    for (int frame = 0; frame < 26; ++frame) {
        card.repainted = QRegion();
        animations.step(16);
        card.player.advance(0.016);
        ShownTourCard::settle(20);
        if (!card.repainted.isEmpty())
            screen = card.picture(card.repainted, screen);
        if (frame % 5 == 0 || frame == 25) {
            ASSERT_EQ(screen, card.picture()) << "frame " << frame;
        }
    }
}
