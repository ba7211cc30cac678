/*
 * Chooses the display a capture concerns, decides whether a chosen area can be captured, and sets
 * its pixel density. targets() and outputScale() both run validated() first and pass on its
 * cancellation or error, so a caller may go straight to either. Nothing is stored between calls:
 * the current displays and the native scale come in as arguments.
 */
#include "tools/ocr/OCRDisplayTarget.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

bool holds(const QRectF& frame, QPointF point)
{
    const QRectF f = frame.normalized();
    return point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom();
}

// The overlap of two areas, empty when they only touch.
QRectF overlap(const QRectF& a, const QRectF& b)
{
    return a.normalized().intersected(b.normalized());
}

// Width and height must both be positive: an area ending at x = 1920 does not meet a display that
// starts there.
bool meets(const QRectF& a, const QRectF& b)
{
    const QRectF part = overlap(a, b);
    return part.width() > 0 && part.height() > 0;
}

} // namespace

std::optional<OCRDisplayTarget> OCRDisplayTarget::select(const QList<OCRDisplayTarget>& targets, QPointF pointer,
                                                         std::optional<quint32> mainID)
{
    if (targets.isEmpty())
        return std::nullopt;
    for (const OCRDisplayTarget& target : targets) {
        if (holds(target.frame, pointer))
            return target;
    }
    if (mainID) {
        for (const OCRDisplayTarget& target : targets) {
            if (target.id == *mainID)
                return target;
        }
    }
    return targets.first();
}

OCROutcome<OCRScreenSelection> OCRScreenSelection::validated() const
{
    // A NaN side would slip through the size test below, since comparing NaN with 2 is false.
    const bool finite = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
    // abs() lets a drag up or to the left count: a width of -300 is 300 points.
    if (!finite || std::abs(rect.width()) < 2 || std::abs(rect.height()) < 2)
        return OCRCancelled{};
    const bool onADisplay =
        std::any_of(displays.begin(), displays.end(), [this](const OCRDisplayTarget& d) { return meets(d.frame, rect); });
    if (!onADisplay)
        return OCRError::captureFailed;
    return *this;
}

OCROutcome<QList<OCRDisplayTarget>> OCRScreenSelection::targets(const QList<OCRDisplayTarget>& current,
                                                                const QSet<quint32>& availableIDs) const
{
    OCROutcome<OCRScreenSelection> valid = validated();
    if (auto stop = stopOf<QList<OCRDisplayTarget>>(valid))
        return *stop;
    QList<OCRDisplayTarget> kept;
    for (const OCRDisplayTarget& display : displays) {
        if (!meets(display.frame, rect))
            continue;
        // Identifier and frame have to match exactly; a new name or scale is no change. One lost
        // display fails the whole capture.
        const bool unchanged = std::any_of(current.begin(), current.end(), [&](const OCRDisplayTarget& now) {
            return now.id == display.id && now.frame == display.frame;
        });
        if (!availableIDs.contains(display.id) || !unchanged)
            return OCRError::captureFailed;
        kept.append(display);
    }
    return kept;
}

OCROutcome<double> OCRScreenSelection::outputScale(double nativeScale) const
{
    OCROutcome<OCRScreenSelection> valid = validated();
    if (auto stop = stopOf<double>(valid))
        return *stop;
    if (!std::isfinite(nativeScale) || nativeScale <= 0)
        return OCRError::captureFailed;
    // validated() has ensured at least 2 here, so the divisor is not zero. At a native scale of 2,
    // 1000 points allow 4.096 and keep 2, while 3000 points come down to about 1.365.
    const double longer = std::max(std::abs(rect.width()), std::abs(rect.height()));
    return std::min(double(maximumPixelSide) / longer, nativeScale);
}

OCRPixelSize OCRScreenSelection::pixelSize(QSizeF size, double scale)
{
    const auto side = [scale](double points) {
        // 100.2 points at 1.5 give 150.3, so 151 pixels. The clamp also holds a product that
        // rounding lifts just above 4096, which ceil() would turn into 4097.
        const double pixels = std::ceil(points * scale);
        return qint64(std::clamp(pixels, 1.0, double(maximumPixelSide)));
    };
    return {side(size.width()), side(size.height())};
}

bool OCRShortcutClipboardPolicy::shouldCopy(const QString& text, qint64 originalChangeCount,
                                            qint64 currentChangeCount)
{
    return !text.trimmed().isEmpty() && originalChangeCount == currentChangeCount;
}

} // namespace pierlane
