/*
 * Computes and paints three cards that drop from the notch one after another, each with a small
 * looping or one-way demonstration. The card index 0 to 2 ties everything together: it picks the
 * symbol, the label, the drop time, the branch in paintDetail and the comparison in changes. Both
 * paint and changes derive their data from frame and place cards through cardPlace, so a card is
 * tested for repainting where it is drawn. Reordering the cards means reordering all of these
 * together.
 */
#include "onboarding/OnboardingSceneTools.h"

#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <functional>

namespace pierlane {

QStringList OnboardingToolsScene::symbols()
{
    return {QStringLiteral("doc.viewfinder"), QStringLiteral("note.text"), QStringLiteral("text.alignleft")};
}

// Runs parallel to symbols: entry n of both lists belongs to card n.
QStringList OnboardingToolsScene::labels()
{
    return {QStringLiteral("Capture text"), QStringLiteral("Quick note"), QStringLiteral("Script reader")};
}

OnboardingToolsScene::Frame OnboardingToolsScene::frame(double t)
{
    Frame f;
    f.glow = settle(t - 0.2, 0.46);
    f.dockFade = clamp01(2 * (t - 0.2));
    f.notchWidth = 132 + 40 * f.glow;
    for (int n = 0; n < 3; ++n) {
        Card card;
        // Drops start at 0.7, 0.92 and 1.14; each card's own clock, local, starts 0.2 later and
        // stays at 0 until then, which holds its demonstration at the start.
        card.drop = settle(t - (0.7 + 0.22 * n), 0.5);
        card.local = std::max(t - (0.9 + 0.22 * n), 0.0);
        // The card starts 60 above its resting place at 0.6 of its size, and is fully opaque
        // halfway through the drop.
        card.offsetY = -60 * (1 - card.drop);
        card.scale = 0.6 + 0.4 * card.drop;
        card.opacity = std::min(2 * card.drop, 1.0);
        f.cards.append(card);
    }
    const double capture = f.cards[0].local;
    // Keeps only the fraction, so the scan restarts every 1.25 seconds. With capture at 2, 1.6
    // becomes 0.6 and the line sits 8 below the centre; the range runs from -40 up to just under
    // 40.
    const double phase = 0.8 * capture - std::floor(0.8 * capture);
    f.scanOffset = (phase - 0.5) * 80;
    const double note = f.cards[1].local;
    for (int i = 0; i < 3; ++i) {
        // Each line takes 0.7 to type and starts when the one before it is full. With note at
        // 1.05, c is 1.5, 0.5 and -0.5, so the widths are 108, 54 and 0.
        const double c = (note - 0.7 * i) / 0.7;
        f.noteWidths.append(c >= 0 ? 108 * std::min(c, 1.0) : 0);
    }
    // A square blink taken from the sign of the sine, about 0.79 seconds per cycle. Before the
    // card's clock starts the sine is 0, so the caret is dim.
    f.caretOpacity = std::sin(8 * note) > 0 ? 1 : 0.15;
    // Scrolls once from 10 below to 8 above over three seconds, then holds.
    f.scriptOffset = 10 - 18 * clamp01(f.cards[2].local / 3);
    return f;
}

namespace {

constexpr double cardWidth = 182;
constexpr double areaWidth = 156;
constexpr double areaHeight = 104;

OnboardingSymbol viewfinderSymbol()
{
    return {QStringLiteral("viewfinder"), 84, faded(DeskToolStyle::accent(), 0.6)};
}

OnboardingSymbol labelSymbol(int n)
{
    // n must be 0 to 2, as it indexes the list directly.
    return {OnboardingToolsScene::symbols()[n], 13, whiteAt(0.9)};
}

// Each branch centres its column in the area by computing the column's full height first. Painting
// relies on the caller's clip to the area and on the pen being off, so the shapes have no outline.
void paintDetail(QPainter& painter, OnboardingSymbolPictures& symbols, int n, const OnboardingToolsScene::Frame& f, const QRectF& area)
{
    const QPointF centre = area.center();
    painter.setPen(Qt::NoPen);
    if (n == 0) {
        painter.setBrush(whiteAt(0.25));
        // Four bars of 6 with gaps of 9 make 51; the step of 15 below is one bar plus one gap.
        // Widths alternate between 108 and 80.
        const double columnHeight = 4 * 6 + 3 * 9;
        for (int i = 0; i < 4; ++i) {
            const double width = 108 - 28 * (i % 2);
            painter.drawRoundedRect(QRectF(centre.x() - 54, centre.y() - columnHeight / 2 + i * 15, width, 6), 3, 3);
        }
        painter.fillRect(QRectF(centre.x() - 64, centre.y() - 1 + f.scanOffset, 128, 2),
                         faded(DeskToolStyle::accent(), 0.7));
        paintSymbol(painter, symbols, QRectF(centre.x() - 42, centre.y() - 42, 84, 84), viewfinderSymbol());
    } else if (n == 1) {
        // Three line rows of 15 and the caret's 15 make 60.
        const double columnHeight = 3 * 6 + 3 * 9 + 15;
        const double left = centre.x() - 60;
        double y = centre.y() - columnHeight / 2;
        painter.setBrush(whiteAt(0.6));
        for (double width : f.noteWidths) {
            if (width > 0)
                painter.drawRoundedRect(QRectF(left, y, width, 6), 3, 3);
            // Advances for lines of zero width too, so the caret keeps its place below the third
            // row while the lines fill.
            y += 6 + 9;
        }
        painter.fillRect(QRectF(left, y, 2, 15), faded(DeskToolStyle::accent(), f.caretOpacity));
    } else {
        const double columnHeight = 5 * 6 + 4 * 10;
        // The column is 70 tall, so at offset 0 the lit third line lies exactly on the centre.
        // Offsets from 10 to -8 keep all five lines inside the 104 point area.
        double y = centre.y() - columnHeight / 2 + f.scriptOffset;
        for (int i = 0; i < 5; ++i) {
            const double width = 112 - 18 * (i % 3);
            painter.setBrush(whiteAt(i == 2 ? 0.9 : 0.25));
            painter.drawRoundedRect(QRectF(centre.x() - width / 2, y, width, 6), 3, 3);
            y += 6 + 10;
        }
    }
}

// `wanted` tells whether a part of the card (in its own points) is drawn.
void paintCard(QPainter& painter, OnboardingSymbolPictures& symbols, int n, const OnboardingToolsScene::Frame& f, double cardHeight,
               const std::function<bool(const QRectF&)>& wanted)
{
    const QRectF card(0, 0, cardWidth, cardHeight);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    // Shadow, fill and border are drawn whenever the card is painted at all; only the area and the
    // caption are checked separately.
    paintSoftShadow(painter, card, 16, 0.25, 14, QPointF(0, 8));
    painter.fillPath(shape, whiteAt(0.09));
    painter.setPen(QPen(whiteAt(0.14), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), 15.75, 15.75);

    const QRectF area((cardWidth - areaWidth) / 2, 12, areaWidth, areaHeight);
    // The extra point on each side takes in softened edges. The changes method reports the same
    // enlarged rectangle for a card at rest, so the two must be kept equal.
    if (wanted(area.adjusted(-1, -1, 1, 1))) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blackAt(0.35));
        painter.drawRoundedRect(area, 11, 11);
        paintDetail(painter, symbols, n, f, area);
        painter.restore();
    }

    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString label = OnboardingToolsScene::labels()[n];
    const double labelWidth = 13 + 6 + metrics.horizontalAdvance(label);
    // This is 12 + 104 + 12 = 128. The caption's test rectangle starts at 126, below the enlarged
    // area's end at 117, so a moving demonstration alone does not redraw the text.
    const double captionY = area.bottom() + 12;
    // Returning here is possible because the caption is the last thing drawn; anything added below
    // would be skipped with it.
    if (!wanted(QRectF(0, captionY - 2, cardWidth, metrics.height() + 4)))
        return;
    // Centres symbol, gap and text as one group, not the text alone.
    double x = cardWidth / 2 - labelWidth / 2;
    const QColor ink = whiteAt(0.9);
    paintSymbol(painter, symbols, QRectF(x, captionY + (metrics.height() - 13) / 2, 13, 13), labelSymbol(n));
    x += 13 + 6;
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, captionY, labelWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace

// Built from the same helpers that paintDetail and paintCard use, so sizes and colours match what
// is drawn.
QVector<OnboardingSymbol> OnboardingToolsScene::drawnSymbols()
{
    QVector<OnboardingSymbol> drawn{viewfinderSymbol()};
    for (int n = 0; n < 3; ++n)
        drawn.append(labelSymbol(n));
    return drawn;
}

namespace {

// Padding, area, gap, caption and padding. The font size must match the caption's in paintCard,
// and paint adds up the same sum, or bounds and drawing disagree.
double heightOfCards()
{
    QFont font;
    font.setPixelSize(13);
    return 12 + areaHeight + 12 + QFontMetricsF(font).height() + 12;
}

// Card n's place on the canvas: hung from the top of its column, scaled
// about its top centre.
QTransform cardPlace(int n, const OnboardingToolsScene::Card& card)
{
    // Three cards of 182 and two gaps of 18 make 582. Columns are 200 apart, which puts the middle
    // of card 1 on the canvas centre line.
    constexpr double rowWidth = 3 * cardWidth + 2 * 18;
    const double left = OnboardingCanvas::designWidth / 2 - rowWidth / 2 + n * (cardWidth + 18);
    QTransform place;
    place.translate(left + cardWidth / 2, 66 + card.offsetY);
    place.scale(card.scale, card.scale);
    place.translate(-cardWidth / 2, 0);
    return place;
}

// All a card may touch, in its own points: its shadow spreads 7 around it,
// 8 lower.
QRectF cardBounds(double height)
{
    return QRectF(-8, -8, cardWidth + 16, height + 8 + 16);
}

QRectF notchBounds(const OnboardingToolsScene::Frame& f)
{
    return OnboardingNotchBody::bounds(QPointF(OnboardingCanvas::designWidth / 2, 0), f.notchWidth, 24);
}

} // namespace

QVector<QRectF> OnboardingToolsScene::changes(double from, double to)
{
    constexpr double W = OnboardingCanvas::designWidth;
    const Frame a = frame(from);
    const Frame b = frame(to);
    QVector<QRectF> changed;
    // The dock only changes in opacity, so a single rectangle is enough.
    if (a.dockFade != b.dockFade)
        changed << OnboardingRestingDock::bounds(QRectF(0, 0, W, OnboardingCanvas::designHeight));
    if (a.notchWidth != b.notchWidth || a.glow != b.glow)
        changed << notchBounds(a) << notchBounds(b);
    const double height = heightOfCards();
    // Indexed by card: scan line, note lines with caret, script column.
    const bool details[] = {a.scanOffset != b.scanOffset,
                            a.noteWidths != b.noteWidths || a.caretOpacity != b.caretOpacity,
                            a.scriptOffset != b.scriptOffset};
    for (int n = 0; n < 3; ++n) {
        const Card& was = a.cards[n];
        const Card& is = b.cards[n];
        // A card that moves, scales or fades is reported whole at both places, which already
        // covers its demonstration; hence the else below.
        if (was.offsetY != is.offsetY || was.scale != is.scale || was.opacity != is.opacity) {
            changed << cardPlace(n, was).mapRect(cardBounds(height)) << cardPlace(n, is).mapRect(cardBounds(height));
        } else if (details[n]) {
            // The card holds still: only its demonstration moves, inside its
            // area.
            changed << cardPlace(n, is).mapRect(
                QRectF((cardWidth - areaWidth) / 2, 12, areaWidth, areaHeight).adjusted(-1, -1, 1, 1));
        }
    }
    return changed;
}

// Draws dock, notch and then cards, so cards still high up in their drop pass over the notch.
void OnboardingToolsScene::paint(QPainter& painter, OnboardingSymbolPictures& symbols, double t,
                                 const OnboardingCanvasParts& parts)
{
    const Frame f = frame(t);
    constexpr double W = OnboardingCanvas::designWidth;
    const QRectF whole(0, 0, W, OnboardingCanvas::designHeight);
    if (isWanted(parts, OnboardingRestingDock::bounds(whole)))
        withOpacity(painter, f.dockFade, [&] { OnboardingRestingDock::paint(painter, whole); });
    if (isWanted(parts, notchBounds(f))) {
        OnboardingNotchBody::paint(painter, QPointF(W / 2, 0), f.notchWidth, 24, 0, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(faded(DeskToolStyle::accent(), f.glow));
            // A dot 7 across, centred in the notch's current width and its fixed height of 24.
            p.drawEllipse(QRectF(f.notchWidth / 2 - 3.5, 12 - 3.5, 7, 7));
        });
    }
    QFont font;
    font.setPixelSize(13);
    const double cardHeight = 12 + areaHeight + 12 + QFontMetricsF(font).height() + 12;
    constexpr double rowWidth = 3 * cardWidth + 2 * 18;
    for (int n = 0; n < 3; ++n) {
        const Card& card = f.cards[n];
        const QTransform place = cardPlace(n, card);
        if (!isWanted(parts, place.mapRect(cardBounds(cardHeight))))
            continue;
        // Turns a piece from card points into canvas points before testing it, since parts is in
        // canvas points.
        const auto wanted = [&](const QRectF& piece) { return isWanted(parts, place.mapRect(piece)); };
        withOpacity(painter, card.opacity, [&] {
            const double left = W / 2 - rowWidth / 2 + n * (cardWidth + 18);
            // Repeats the steps of cardPlace on the painter; both must stay the same for the tests
            // above to hold.
            painter.translate(left + cardWidth / 2, 66 + card.offsetY);
            painter.scale(card.scale, card.scale);
            painter.translate(-cardWidth / 2, 0);
            paintCard(painter, symbols, n, f, cardHeight, wanted);
        });
    }
}

} // namespace pierlane
