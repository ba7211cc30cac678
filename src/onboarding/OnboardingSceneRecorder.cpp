/*
 * Computes the state of the recording scene for a time t and paints it. Both paint and changes
 * start from frame, which keeps no state between calls, so times may be asked for in any order.
 * The bounds helpers sit between them: changes reports the bounds of what differs, and paint tests
 * the same bounds against the parts it is given. A position or size changed in one place must
 * therefore change in the other, or a partial repaint misses pixels.
 */
#include "onboarding/OnboardingSceneRecorder.h"

#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Fields are filled in dependency order: pill needs open and close, the window and clip fields
// need clip, the notch size needs pill, and counter needs seconds.
OnboardingRecordScene::Frame OnboardingRecordScene::frame(double t)
{
    Frame f;
    f.windowFade = clamp01(2 * (t - 0.2));
    f.open = settle(t - 0.6, 0.46);
    f.close = settle(t - 3.3, 0.46);
    // Opening and closing are two separate curves; their difference gives the pill's width, and
    // the floor at 0 stops the notch from shrinking below its resting size.
    f.pill = std::max(f.open - f.close, 0.0);
    f.pillFade = clamp01((t - 1.0) / 0.3) * (1 - f.close);
    // Whole seconds, never rounded up.
    f.seconds = int(std::floor(std::max(t - 1.2, 0.0) * 1.5));
    // The sine is first mapped to 0..1, so the dot's opacity swings between 0.55 and 1 and the dot
    // stays visible throughout.
    f.pulse = 0.55 + 0.45 * (0.5 + 0.5 * std::sin(6 * t));
    f.clip = settle(t - 3.45, 0.5);
    f.playhead = clamp01((t - 3.9) / 1.6);
    f.zoom = 1 + 0.5 * settle(t - 4.1, 0.6);
    f.windowShown = f.clip < 0.999;
    f.windowOpacity = f.windowFade * (1 - 0.65 * f.clip);
    // At pill 1 this gives 236 x 36, the size paintPill's fixed layout is built for; at pill 0 the
    // notch is back to 132 x 24.
    f.notchWidth = 132 + 104 * f.pill;
    f.notchHeight = 24 + 12 * f.pill;
    f.clipShown = f.clip > 0.001;
    f.clipScale = 0.7 + 0.3 * f.clip;
    f.clipOpacity = std::min(2 * f.clip, 1.0);
    // At least two digits, padded with zeros: at t = 3.0, 1.8 * 1.5 = 2.7 gives 2 seconds and the
    // text "0:02".
    f.scrubberFill = 270 * f.playhead;
    // "0:%02d" built without the C library's formatting.
    f.counter = QStringLiteral("0:%1").arg(f.seconds, 2, 10, QLatin1Char('0'));
    return f;
}

namespace {

// Shared by paintClip and drawnSymbols, so the listed symbol keeps the size and colour that is
// painted.
OnboardingSymbol playSymbol()
{
    return {QStringLiteral("play.fill"), 10, whiteAt(0.85)};
}

QFont monospaced(double size, QFont::Weight weight = QFont::Normal)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(int(size));
    f.setWeight(weight);
    return f;
}

void paintPill(QPainter& painter, const OnboardingRecordScene::Frame& f)
{
    // The 236 x 36 frame: padded 30 left and right, 10 at the top.
    const double centreY = 10 + (36 - 10) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(QColor::fromRgbF(1, 0.27f, 0.27f), f.pulse));
    painter.drawEllipse(QRectF(30, centreY - 5.5, 11, 11));
    const QFont counterFont = monospaced(14, QFont::Medium);
    const QFontMetricsF metrics(counterFont);
    painter.setFont(counterFont);
    painter.setPen(Qt::white);
    // The box is one point wider than the measured text, which leaves room for rounding at the
    // last digit.
    painter.drawText(QRectF(30 + 11 + 10, centreY - metrics.height() / 2, metrics.horizontalAdvance(f.counter) + 1,
                            metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, f.counter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.85));
    painter.drawRoundedRect(QRectF(236 - 30 - 10, centreY - 5, 10, 10), 2.5, 2.5);
}

// Draws in the card's own 380 x 196 points with the origin at its top left; the caller has already
// placed and scaled the painter.
void paintClip(QPainter& painter, OnboardingSymbolPictures& symbols, const OnboardingRecordScene::Frame& f)
{
    const QRectF card(0, 0, 380, 196);
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    // The shadow lies outside the card, so it has to be painted before the clip is set.
    paintSoftShadow(painter, card, 14, 0.4, 20, QPointF(0, 10));
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(card, QColor::fromRgbF(0.1f, 0.1f, 0.1f));

    // The mock frame, zoomed toward a quarter across and 70 % down.
    painter.save();
    // Moving to the focus, scaling and moving back keeps the point (95, 137.2) still. At zoom 1.5
    // the corner (24, 24) of the first dot lands at (-11.5, -32.6), outside the card, where the
    // clip hides it.
    const QPointF focus(card.width() * 0.25, card.height() * 0.7);
    painter.translate(focus);
    painter.scale(f.zoom, f.zoom);
    painter.translate(-focus);
    painter.setPen(Qt::NoPen);
    double y = 24;
    painter.setBrush(whiteAt(0.25));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(24 + i * 13, y, 8, 8));
    // The rows follow from here: y is 42 for the first line, 110 after four steps of 17, and the
    // accent block ends at 152, above the scrubber's top edge at 166 while zoom is 1.
    y += 8 + 10;
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(whiteAt(i == 2 ? 0.55 : 0.16));
        painter.drawRoundedRect(QRectF(24, y, 210 - 24 * i, 7), 3.5, 3.5);
        y += 7 + 10;
    }
    painter.setBrush(faded(DeskToolStyle::accent(), 0.35));
    painter.drawRoundedRect(QRectF(24, y, 120, 42), 6, 6);
    // Ends the zoom but keeps the card's clip, so the scrubber stays at its own size and still
    // follows the rounded bottom corners.
    painter.restore();

    // The scrubber over the bottom edge.
    const QRectF bar(0, card.height() - 30, card.width(), 30);
    painter.fillRect(bar, blackAt(0.55));
    const QColor ink = whiteAt(0.85);
    paintSymbol(painter, symbols, QRectF(14, bar.center().y() - 5, 10, 10), playSymbol());
    const QFont timeFont = monospaced(11);
    const QFontMetricsF metrics(timeFont);
    const QString time = QStringLiteral("0:04");
    const double timeWidth = metrics.horizontalAdvance(time);
    painter.setFont(timeFont);
    painter.setPen(ink);
    painter.drawText(QRectF(card.width() - 14 - timeWidth, bar.top(), timeWidth + 1, bar.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, time);
    // The track takes what the play symbol and the measured time leave over, with a gap of 9 on
    // either side.
    const QRectF track(14 + 10 + 9, bar.center().y() - 2, card.width() - 14 - timeWidth - 9 - (14 + 10 + 9), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.2));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(DeskToolStyle::accent());
    painter.drawRoundedRect(QRectF(track.left(), track.top(), f.scrubberFill, 4), 2, 2);
    painter.restore();

    painter.setPen(QPen(whiteAt(0.2), 0.5));
    painter.setBrush(Qt::NoBrush);
    // With the clip gone, the border is inset by half its 0.5 pen, radius included, so its outer
    // edge falls on the card's edge.
    painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), 13.75, 13.75);
}

} // namespace

QVector<OnboardingSymbol> OnboardingRecordScene::drawnSymbols()
{
    return {playSymbol()};
}

namespace {

// The clip card's place on the canvas: hung 52 below the top centre,
// scaled about its top centre.
QTransform clipPlace(const OnboardingRecordScene::Frame& f)
{
    QTransform place;
    place.translate(OnboardingCanvas::designWidth / 2, 52);
    place.scale(f.clipScale, f.clipScale);
    // 190 is half the card's width. Later calls act first on a point, so the top centre (190, 0)
    // lands on the canvas centre line at 52 for any scale.
    place.translate(-190, 0);
    return place;
}

// All the card may touch: its shadow spreads 10 around it, 10 lower.
QRectF clipBounds(const OnboardingRecordScene::Frame& f)
{
    return clipPlace(f).mapRect(QRectF(-12, -12, 380 + 24, 196 + 34));
}

QRectF recorderWindow()
{
    return QRectF(OnboardingCanvas::designWidth / 2 - 200, 70, 400, 210);
}

QRectF bodyBounds(const OnboardingRecordScene::Frame& f)
{
    return OnboardingNotchBody::bounds(QPointF(OnboardingCanvas::designWidth / 2, 0), f.notchWidth, f.notchHeight);
}

} // namespace

// Exact comparison is enough, since equal times give equal values. An empty result means that
// nothing differs, while paint reads an empty list as the whole canvas, so the two must not be
// joined without a check.
QVector<QRectF> OnboardingRecordScene::changes(double from, double to)
{
    const Frame a = frame(from);
    const Frame b = frame(to);
    QVector<QRectF> changed;
    // The window fades but does not move, so one rectangle covers both times.
    if (a.windowShown != b.windowShown || a.windowOpacity != b.windowOpacity)
        changed << OnboardingMockWindow::bounds(recorderWindow());
    if (a.notchWidth != b.notchWidth || a.notchHeight != b.notchHeight || a.pill != b.pill || a.pillFade != b.pillFade
        || a.counter != b.counter || a.pulse != b.pulse)
        changed << bodyBounds(a) << bodyBounds(b);
    if (a.clipShown != b.clipShown || a.clipScale != b.clipScale || a.clipOpacity != b.clipOpacity || a.zoom != b.zoom
        || a.scrubberFill != b.scrubberFill)
        changed << clipBounds(a) << clipBounds(b);
    return changed;
}

// Paints back to front: window, notch, clip card. An element that touches a wanted part is drawn
// whole, as no clip to the parts is set here.
void OnboardingRecordScene::paint(QPainter& painter, OnboardingSymbolPictures& symbols, double t,
                                  const OnboardingCanvasParts& parts)
{
    const Frame f = frame(t);
    constexpr double W = OnboardingCanvas::designWidth;
    if (f.windowShown && isWanted(parts, OnboardingMockWindow::bounds(recorderWindow())))
        withOpacity(painter, f.windowOpacity, [&] { OnboardingMockWindow::paint(painter, recorderWindow(), 6); });
    if (isWanted(parts, bodyBounds(f))) {
        OnboardingNotchBody::paint(painter, QPointF(W / 2, 0), f.notchWidth, f.notchHeight, f.pill, [&](QPainter& p) {
            if (f.pillFade <= 0)
                return;
            p.save();
            // Centres the fixed 236 x 36 layout in the current notch: at pill 0.5 the notch is 184
            // x 30 and the shift is (-26, -3).
            p.translate((f.notchWidth - 236) / 2, (f.notchHeight - 36) / 2);
            // Multiplies rather than replaces, so an opacity already set on the painter still
            // counts.
            p.setOpacity(p.opacity() * f.pillFade);
            paintPill(p, f);
            p.restore();
        });
    }
    if (f.clipShown && isWanted(parts, clipBounds(f))) {
        withOpacity(painter, f.clipOpacity, [&] {
            // The same three steps as clipPlace; if they drift apart, clipBounds describes a place
            // where the card is not drawn.
            painter.translate(W / 2, 52);
            painter.scale(f.clipScale, f.clipScale);
            painter.translate(-190, 0);
            paintClip(painter, symbols, f);
        });
    }
}

} // namespace pierlane
