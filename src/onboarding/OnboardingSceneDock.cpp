/*
 * Turns a scene time into a set of numbers with frame(), then into rectangles with small geometry
 * helpers, and draws from those. paint() and changes() go through the same helpers, which is what
 * keeps the repainted parts in step with the drawing. The window lies at the back, the strip with
 * its icons and widget over it, and the pointer on top. Times may be asked for in any order, since
 * no frame depends on the one before.
 */
#include "onboarding/OnboardingSceneDock.h"

#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

constexpr double tile = 46;
// A tile of 46 and a gap of 10. stripRect() and the widget's position write that gap out
// themselves, so the three must change together.
constexpr double pitch = 56;
constexpr double widgetWidth = 140;

// The size stays 21 however far the icon swells: the painter does the scaling, so one picture
// serves every frame.
OnboardingSymbol appSymbol(int i)
{
    return {OnboardingDockScene::apps()[i].symbol, 21, whiteAt(0.92)};
}

OnboardingSymbol widgetSymbol()
{
    return {QStringLiteral("waveform"), 17, DeskToolStyle::accent()};
}

OnboardingSymbol pointerShadow()
{
    return {QStringLiteral("cursorarrow"), 20, blackAt(0.33)};
}

OnboardingSymbol pointerSymbol()
{
    return {QStringLiteral("cursorarrow"), 20, Qt::white};
}

} // namespace

QVector<OnboardingSymbol> OnboardingDockScene::drawnSymbols()
{
    QVector<OnboardingSymbol> symbols;
    for (int i = 0; i < apps().size(); ++i)
        symbols.append(appSymbol(i));
    symbols += {widgetSymbol(), pointerShadow(), pointerSymbol()};
    return symbols;
}

// Built on the first call and constant afterwards, so the reference stays valid and frames on
// several threads may read it. The order is the icons' order from left to right, and `i` indexes
// Frame::iconScale as well.
const QVector<OnboardingDockScene::App>& OnboardingDockScene::apps()
{
    static const QVector<App> list{
        {QStringLiteral("safari"), QColor::fromRgbF(0.3f, 0.62f, 0.95f)},
        {QStringLiteral("message.fill"), QColor::fromRgbF(0.35f, 0.8f, 0.5f)},
        {QStringLiteral("folder.fill"), QColor::fromRgbF(0.95f, 0.7f, 0.3f)},
        {QStringLiteral("calendar"), QColor::fromRgbF(0.95f, 0.42f, 0.42f)},
        {QStringLiteral("music.note"), WidgetStyle::purple()},
        {QStringLiteral("gearshape.fill"), QColor::fromRgbF(0.55f, 0.55f, 0.55f)},
    };
    return list;
}

// Overlapping ramps drive the scene: the window fades in from 0.1 to 0.7 s, the dock rises from
// 0.3 s, the pointer crosses between 2.0 and 3.6 s and the widget starts at 3.5 s. Before its
// start each value is clamped or settled at 0.
OnboardingDockScene::Frame OnboardingDockScene::frame(double t)
{
    Frame f;
    f.windowFade = clamp01((t - 0.1) / 0.6);
    f.rise = settle(t - 0.3, 0.46);
    f.sweep = clamp01((t - 2.0) / 1.6);
    f.pointerX = 380 * f.sweep - 190;
    f.ramp = clamp01((t - 2.0) / 0.2);
    f.widget = settle(t - 3.5, 0.4);
    // Before the rise the strip's bottom is 102 below the stage, which hides all of its 70 points;
    // at rest it is 18 above the stage's bottom edge. The opacity is already full when the rise is
    // half done.
    f.dockOffset = (1 - f.rise) * 120 - 18;
    f.dockOpacity = std::min(2 * f.rise, 1.0);
    f.pointerOpacity = f.sweep > 0 ? 1 : 0;
    f.widgetShown = f.widget > 0.01;
    f.widgetWidth = f.widgetShown ? widgetWidth * f.widget : 0;
    const int n = int(apps().size());
    for (int i = 0; i < n; ++i) {
        const double pop = settle(t - (0.7 + 0.1 * i), 0.38);
        const double centre = (i - (n - 1) / 2.0) * pitch - 78 * f.widget;
        // Distance from the pointer in units of 48 points. At t = 2.8 the pointer is at 0 and the
        // third icon's centre at -28, so d is 0.58 and the icon swells to about 1.39; `ramp` eases
        // this in over the first 0.2 s of the sweep.
        const double d = (f.pointerX - centre) / 48;
        const double magnify = 1 + 0.55 * f.ramp * std::exp(-d * d);
        f.iconScale.append(pop * magnify);
    }
    return f;
}

namespace {

constexpr double W = OnboardingCanvas::designWidth;
constexpr double H = OnboardingCanvas::designHeight;

// Centred in the room below the 36-point inset.
QRectF dockWindow()
{
    return QRectF(W / 2 - 210, 36 + (H - 36) / 2 - 105, 420, 210);
}

// The strip: six tiles, then the widget when it shows; centred.
QRectF stripRect(const OnboardingDockScene::Frame& f)
{
    // Six tiles and five gaps make 326, and 18 of padding at each end makes a strip of 362. The
    // full widget adds 10 + 140, for 512; as the strip stays centred, the icons move left while it
    // grows.
    const int n = int(OnboardingDockScene::apps().size());
    const double rowWidth = n * tile + (n - 1) * 10 + (f.widgetShown ? 10 + f.widgetWidth : 0);
    const double stripWidth = rowWidth + 36;
    const double stripHeight = tile + 24;
    const double bottom = H + f.dockOffset;
    return QRectF(W / 2 - stripWidth / 2, bottom - stripHeight, stripWidth, stripHeight);
}

QRectF pointerRect(const OnboardingDockScene::Frame& f)
{
    return QRectF(W / 2 + f.pointerX - 10, H - 34 - 20, 20, 20);
}

// All the strip may touch: an icon swells to 1.55 times its size about its
// bottom centre, 13 points above the strip at most, within its ends.
QRectF stripBounds(const OnboardingDockScene::Frame& f)
{
    return stripRect(f).adjusted(-2, -16, 2, 2);
}

// The pointer and its shadow half a point below it.
QRectF pointerBounds(const OnboardingDockScene::Frame& f)
{
    return pointerRect(f).adjusted(-2, -2, 2, 3);
}

} // namespace

// Moving elements give their bounds at both times, so that the old place is cleared too; the
// window only fades, so one rectangle does. An empty result means that nothing differs, whereas
// paint() reads empty parts as the whole canvas: the caller must not pass an empty result on.
QVector<QRectF> OnboardingDockScene::changes(double from, double to)
{
    const Frame a = frame(from);
    const Frame b = frame(to);
    QVector<QRectF> changed;
    if (a.windowFade != b.windowFade)
        changed << OnboardingMockWindow::bounds(dockWindow());
    if (a.dockOffset != b.dockOffset || a.dockOpacity != b.dockOpacity || a.widget != b.widget
        || a.widgetShown != b.widgetShown || a.widgetWidth != b.widgetWidth || a.iconScale != b.iconScale)
        changed << stripBounds(a) << stripBounds(b);
    if (a.pointerX != b.pointerX || a.pointerOpacity != b.pointerOpacity)
        changed << pointerBounds(a) << pointerBounds(b);
    return changed;
}

void OnboardingDockScene::paint(QPainter& painter, OnboardingSymbolPictures& symbols, double t,
                                const OnboardingCanvasParts& parts)
{
    const Frame f = frame(t);
    if (isWanted(parts, OnboardingMockWindow::bounds(dockWindow())))
        withOpacity(painter, f.windowFade, [&] { OnboardingMockWindow::paint(painter, dockWindow(), 6); });

    const int n = int(apps().size());
    const QRectF strip = stripRect(f);
    if (f.dockOpacity > 0 && isWanted(parts, stripBounds(f))) {
        painter.save();
        // Multiplied into the current opacity, so that a fade set by the caller still holds.
        painter.setOpacity(painter.opacity() * f.dockOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.1));
        painter.drawRoundedRect(strip, 26, 26);
        painter.setPen(QPen(whiteAt(0.16), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(strip.adjusted(0.25, 0.25, -0.25, -0.25), 25.75, 25.75);
        double x = strip.left() + 18;
        const double y = strip.top() + 12;
        // `x` advances in the loop header, so an icon skipped because it has not popped in yet
        // still keeps its place.
        for (int i = 0; i < n; ++i, x += pitch) {
            const double s = f.iconScale[i];
            if (s <= 0)
                continue;
            painter.save();
            // Scaled about its bottom centre; the neighbours keep their places.
            painter.translate(x + tile / 2, y + tile);
            painter.scale(s, s);
            const QRectF box(-tile / 2, -tile, tile, tile);
            QLinearGradient soft(box.topLeft(), box.bottomLeft());
            const QColor colour = apps()[i].color;
            soft.setColorAt(0, colour.lighter(118));
            soft.setColorAt(1, colour);
            painter.setPen(Qt::NoPen);
            painter.setBrush(soft);
            painter.drawRoundedRect(box, 11, 11);
            paintSymbol(painter, symbols, box, appSymbol(i));
            painter.restore();
        }
        if (f.widgetShown) {
            painter.save();
            // After the loop `x` is one pitch past the last tile's left edge; this steps back to
            // that tile, across it and over the gap.
            const double left = x - pitch + tile + 10;
            const QRectF clip(left, strip.top(), f.widgetWidth, strip.height());
            // The widget is laid out at its full size and uncovered from the left as the clip
            // widens: at half way 70 points show. Intersecting keeps the clip the painter came
            // with, which a replaced clip would lose.
            painter.setClipRect(clip, Qt::IntersectClip);
            painter.setOpacity(painter.opacity() * f.widget);
            const double centreY = strip.center().y();
            painter.fillRect(QRectF(left, centreY - 19, 1, 38), whiteAt(0.14));
            const QRectF body(left + 10, centreY - 23, 12 + 17 + 8 + 54 + 12, 46);
            painter.setPen(Qt::NoPen);
            painter.setBrush(whiteAt(0.08));
            painter.drawRoundedRect(body, 11, 11);
            paintSymbol(painter, symbols, QRectF(body.left() + 12, centreY - 8.5, 17, 17), widgetSymbol());
            const double lineX = body.left() + 12 + 17 + 8;
            painter.setBrush(whiteAt(0.7));
            painter.drawRoundedRect(QRectF(lineX, centreY - 6.5, 54, 5), 2.5, 2.5);
            painter.setBrush(whiteAt(0.3));
            painter.drawRoundedRect(QRectF(lineX, centreY + 1.5, 38, 5), 2.5, 2.5);
            painter.restore();
        }
        painter.restore();
    }

    if (f.pointerOpacity > 0 && isWanted(parts, pointerBounds(f))) {
        const QRectF pointer = pointerRect(f);
        // The shadow goes first, so that the white pointer covers all but its lower rim.
        paintSymbol(painter, symbols, pointer.translated(0, 0.5), pointerShadow());
        paintSymbol(painter, symbols, pointer, pointerSymbol());
    }
}

} // namespace pierlane
