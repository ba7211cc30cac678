/*
 * Computes the notch scene's numbers from the time with frame() and draws a window, the resting
 * dock and the unfolding notch body, in that order. The notch's content is laid out once, in a
 * fixed 340 x 156 frame, and carried to its place by a transform instead of being laid out again
 * at each size. changes() uses the same transform to find the bars and the progress row on the
 * canvas. Once the body is still, those two pieces alone go on moving.
 */
#include "onboarding/OnboardingSceneNotch.h"

#include "notch/tabs/NotchStyle.h"
#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace pierlane {

// The window fades in from 0.2 s and the dock from 0.3 s; the notch unfolds from 0.9 s and its
// content appears between 1.4 and 1.9 s. The notch grows from 132 x 24 to 340 x 156, the size of
// the content frame.
OnboardingNotchScene::Frame OnboardingNotchScene::frame(double t)
{
    Frame f;
    f.windowFade = clamp01((t - 0.2) / 0.6);
    f.windowDrop = 8 * (1 - clamp01((t - 0.2) / 0.9));
    f.dockFade = clamp01((t - 0.3) / 0.6);
    f.unfold = settle(t - 0.9, 0.46);
    f.reveal = clamp01(2 * (t - 1.4));
    f.notchWidth = 132 + 208 * f.unfold;
    f.notchHeight = 24 + 132 * f.unfold;
    f.activityScale = 0.92 + 0.08 * f.reveal;
    // Each bar runs 0.9 radians ahead of the one before it, and the absolute sine repeats about
    // every 0.6 s. Before the reveal all are 5 high; fully revealed they range from 13.4 to 29,
    // which stays within the 30 points set aside for them.
    for (int i = 0; i < 6; ++i)
        f.barHeights.append(5 + 24 * f.reveal * (0.35 + 0.65 * std::abs(std::sin(0.9 * i + 5.2 * t))));
    // Holds at 63 until 1.4 s, then grows by 10.5 a second up to 210 at 15.4 s.
    f.progressFill = 210 * std::min(0.3 + 0.05 * std::max(t - 1.4, 0.0), 1.0);
    return f;
}

namespace {

OnboardingSymbol artworkSymbol()
{
    return {QStringLiteral("music.note"), 26, blackAt(0.55)};
}

// The activity's pieces in its 340 x 156 content frame, each with room
// for its soft edges: the artwork with the track's title, the bars, the
// progress row.
const QRectF artworkPiece(26, 34, 240, 70);
// Must enclose what paintActivity() draws: the bars span 273 to 312 across and at most 55 to 84
// down. A layout that outgrows its piece would leave stale pixels when only that piece is redrawn.
const QRectF barsPiece(268, 50, 48, 40);
const QRectF progressPiece(24, 104, 292, 34);

// Where the content frame's points land on the canvas.
QTransform activityPlace(const OnboardingNotchScene::Frame& f)
{
    constexpr double W = OnboardingCanvas::designWidth;
    QTransform place;
    // The notch width cancels out, so the frame's left edge is at 170 before scaling. Vertically
    // it starts 66 above the canvas while folded and comes down to 0 as the body opens.
    place.translate(W / 2 - f.notchWidth / 2 + (f.notchWidth - 340) / 2, (f.notchHeight - 156) / 2);
    // Scales about the frame's top centre, so the content grows evenly to both sides. paint()
    // applies the same steps to the body's painter; the two must agree, or pieces would be skipped
    // or redrawn in the wrong place.
    place.translate(170, 0);
    place.scale(f.activityScale, f.activityScale);
    place.translate(-170, 0);
    return place;
}

void paintActivity(QPainter& painter, OnboardingSymbolPictures& symbols, const OnboardingNotchScene::Frame& f,
                   const OnboardingCanvasParts& parts)
{
    const QTransform place = activityPlace(f);
    // `parts` are in canvas coordinates while the painter here works in the content frame, so each
    // piece is mapped before the test.
    const auto wanted = [&](const QRectF& piece) { return isWanted(parts, place.mapRect(piece)); };
    // In the 340 x 156 frame: padded 28 left and right, 36 at the top.
    constexpr double left = 28;
    constexpr double right = 340 - 28;
    constexpr double top = 36;
    const QRectF art(left, top, 66, 66);
    if (wanted(artworkPiece)) {
        QLinearGradient artFill(art.topLeft(), art.bottomRight());
        artFill.setColorAt(0, DeskToolStyle::accent());
        artFill.setColorAt(1, WidgetStyle::purple());
        painter.setPen(Qt::NoPen);
        painter.setBrush(artFill);
        painter.drawRoundedRect(art, 12, 12);
        paintSymbol(painter, symbols, art, artworkSymbol());

        QFont title;
        title.setPixelSize(16);
        title.setWeight(QFont::DemiBold);
        QFont caption;
        caption.setPixelSize(12);
        const QFontMetricsF titleMetrics(title);
        const QFontMetricsF captionMetrics(caption);
        // The title, a gap of 3 and the caption are centred as one block on the artwork, whatever
        // heights the fonts report.
        const double textHeight = titleMetrics.height() + 3 + captionMetrics.height();
        const double textTop = art.center().y() - textHeight / 2;
        const double textLeft = art.right() + 14;
        painter.setPen(Qt::white);
        painter.setFont(title);
        // The box of 150 ends at 258, short of the bars, which begin at 273; a longer text would
        // be cut there.
        painter.drawText(QRectF(textLeft, textTop, 150, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Midnight Drive"));
        painter.setPen(NotchStyle::secondary());
        painter.setFont(caption);
        painter.drawText(QRectF(textLeft, textTop + titleMetrics.height() + 3, 150, captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Now playing"));
    }

    // Six bars, bottom-aligned in a 30-high frame at the right.
    const double barsBottom = art.center().y() + 15;
    // Six bars of 4 and five gaps of 3 take 39, so the first starts at 273 and, in steps of 7, the
    // last ends at 312.
    double x = right - (6 * 4 + 5 * 3);
    if (wanted(barsPiece)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DeskToolStyle::accent());
        for (double height : f.barHeights) {
            painter.drawRoundedRect(QRectF(x, barsBottom - height, 4, height), 2, 2);
            x += 7;
        }
    }
    // Returning is right only because the progress row comes last; a piece added after it would be
    // skipped as well.
    if (!wanted(progressPiece))
        return;

    // The progress row under it.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    const QFontMetricsF monoMetrics(mono);
    const double rowY = art.bottom() + 14 + monoMetrics.height() / 2;
    painter.setFont(mono);
    painter.setPen(NotchStyle::secondary());
    const QString start = QStringLiteral("1:12");
    const QString end = QStringLiteral("3:40");
    const double startWidth = monoMetrics.horizontalAdvance(start);
    const double endWidth = monoMetrics.horizontalAdvance(end);
    painter.drawText(QRectF(left, rowY - monoMetrics.height() / 2, startWidth + 1, monoMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, start);
    painter.drawText(QRectF(right - endWidth, rowY - monoMetrics.height() / 2, endWidth + 1, monoMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, end);
    // The track takes what the two measured times leave, with 9 to each side. If both were 27
    // wide, it would run from 64 to 276, 212 in all.
    const QRectF track(left + startWidth + 9, rowY - 2, right - endWidth - 9 - (left + startWidth + 9), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.18));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(whiteAt(0.85));
    // The fill's 210 does not depend on the font, but the track's width does, so it is capped to
    // keep from running under the end time.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), std::min(f.progressFill, track.width()), 4), 2, 2);
}

} // namespace

QVector<OnboardingSymbol> OnboardingNotchScene::drawnSymbols()
{
    return {artworkSymbol()};
}

// Returns an empty list when nothing differs, for instance between 0 and 0.1 s. paint() would take
// that as the whole canvas, so the caller has to tell the two apart.
QVector<QRectF> OnboardingNotchScene::changes(double from, double to)
{
    constexpr double W = OnboardingCanvas::designWidth;
    const Frame a = frame(from);
    const Frame b = frame(to);
    QVector<QRectF> changed;
    // Repeats the rectangle that paint() uses; the two must stay equal. The window moves while it
    // fades, so both of its places are reported.
    const auto window = [](const Frame& f) {
        return OnboardingMockWindow::bounds(QRectF(W / 2 - 190, 150 + f.windowDrop, 380, 200));
    };
    if (a.windowFade != b.windowFade || a.windowDrop != b.windowDrop)
        changed << window(a) << window(b);
    if (a.dockFade != b.dockFade)
        changed << OnboardingRestingDock::bounds(QRectF(0, 0, W, OnboardingCanvas::designHeight));
    const auto body = [](const Frame& f) {
        return OnboardingNotchBody::bounds(QPointF(W / 2, 0), f.notchWidth, f.notchHeight);
    };
    // The content is drawn inside the body, so a change in its opacity or scale calls for the
    // whole body. Otherwise both frames share one placement, and the transform of either would do.
    if (a.unfold != b.unfold || a.notchWidth != b.notchWidth || a.notchHeight != b.notchHeight || a.reveal != b.reveal
        || a.activityScale != b.activityScale) {
        changed << body(a) << body(b);
    } else if (a.barHeights != b.barHeights || a.progressFill != b.progressFill) {
        // The body holds still: only the bars and the progress row move in
        // it.
        const QTransform place = activityPlace(b);
        changed << place.mapRect(barsPiece) << place.mapRect(progressPiece);
    }
    return changed;
}

void OnboardingNotchScene::paint(QPainter& painter, OnboardingSymbolPictures& symbols, double t,
                                 const OnboardingCanvasParts& parts)
{
    const Frame f = frame(t);
    constexpr double W = OnboardingCanvas::designWidth;
    const QRectF window(W / 2 - 190, 150 + f.windowDrop, 380, 200);
    if (isWanted(parts, OnboardingMockWindow::bounds(window)))
        withOpacity(painter, f.windowFade, [&] { OnboardingMockWindow::paint(painter, window, 5); });
    const QRectF area(0, 0, W, OnboardingCanvas::designHeight);
    if (isWanted(parts, OnboardingRestingDock::bounds(area)))
        withOpacity(painter, f.dockFade, [&] { OnboardingRestingDock::paint(painter, area); });
    // The body is drawn last, so nothing else is lost by leaving here.
    if (!isWanted(parts, OnboardingNotchBody::bounds(QPointF(W / 2, 0), f.notchWidth, f.notchHeight)))
        return;
    OnboardingNotchBody::paint(painter, QPointF(W / 2, 0), f.notchWidth, f.notchHeight, f.unfold, [&](QPainter& p) {
        // Before 1.4 s the body is drawn empty.
        if (f.reveal <= 0)
            return;
        p.save();
        // The 340 x 156 content frame centred in the body, top aligned.
        p.translate((f.notchWidth - 340) / 2, (f.notchHeight - 156) / 2);
        p.setOpacity(p.opacity() * f.reveal);
        p.translate(170, 0);
        p.scale(f.activityScale, f.activityScale);
        p.translate(-170, 0);
        paintActivity(p, symbols, f, parts);
        p.restore();
    });
}

} // namespace pierlane
