#include "recorder/render/RecorderRenderFrame.h"

#include "recorder/capture/RecorderDrawnCursor.h"
#include "recorder/project/RecorderClickEffect.h"
#include "recorder/render/RecorderBackgroundMedia.h"
#include "recorder/render/RecorderBlur.h"
#include "recorder/render/RecorderCameraBlur.h"
#include "recorder/render/RecorderFrameCache.h"
#include "recorder/render/RecorderPictureFill.h"
#include "recorder/render/RecorderPixelSpace.h"
#include "recorder/render/RecorderRenderLook.h"
#include "recorder/render/VideoEditService.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pierlane::RecorderRenderFrame {

namespace {

// The most pixels one text box may cover.
constexpr double largestTextBox = 16777216;
// The largest click ring, in pixels a side.
constexpr int largestRing = 2048;
// The most overlapping caption boxes through which anything still shows.
constexpr size_t captionsSeenThrough = 6;
// Text boxes keep this inset on every side.
constexpr double textInset = 8;
// Points are pixels: the frame is marked 72 dots an inch.
constexpr int dotsPerMeterAt72 = 2835;

// Runs one piece of the frame; a piece that fails is left out.
template <typename Piece> void drawPiece(Piece&& piece)
{
    try {
        piece();
    } catch (...) {
    }
}

QRectF imageRect(const QRectF& lowerLeft, double height)
{
    return RecorderPixelSpace::toImage(lowerLeft, height);
}

// `text` laid out from the top-left of `box` (image rows), wrapping at its
// width; a line that does not fit whole below the lines before it, and all
// after it, is not drawn.
void drawText(QPainter& painter, const QString& text, const QRectF& box, const QFont& font, const QColor& color)
{
    QTextLayout layout(text, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    int fitting = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (y + line.height() > box.height())
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++fitting;
    }
    layout.endLayout();
    painter.setPen(color);
    for (int i = 0; i < fitting; ++i)
        layout.lineAt(i).draw(&painter, box.topLeft());
}

// A text box of `pixels` (whole pixels) with its lower-left corner at
// `origin` (lower-left pixels): the box clipped, optionally filled, the text
// in its inset.
void drawTextBox(QPainter& painter, double frameHeight, QPointF origin, QSize pixels, const QString& text,
                 const QFont& font, const QColor& textColor, const std::optional<QColor>& fill)
{
    const QRectF box = imageRect(QRectF(origin, QSizeF(pixels)), frameHeight);
    if (!box.intersects(QRectF(0, 0, painter.device()->width(), painter.device()->height())))
        return;
    painter.save();
    painter.setClipRect(box);
    if (fill)
        painter.fillRect(box, *fill);
    const QRectF inset(box.x() + textInset, box.y() + textInset, std::max(pixels.width() - 2 * textInset, 1.0),
                       std::max(pixels.height() - 2 * textInset, 1.0));
    drawText(painter, text, inset, font, textColor);
    painter.restore();
}

QFont textFont(double pixels)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(pixels);
    return font;
}

// The highlight under the pointer and the rings of its recent clicks, drawn
// by `painter` in the pixels of a recording frame of `frame` size.
void drawPointerEffects(QPainter& painter, QSizeF frame, const std::vector<RecorderCursorSample>& samples, double t,
                        const RecorderCursorSettings& cursor)
{
    const double ew = frame.width();
    const double eh = frame.height();
    const double r = std::max(ew * 0.012 * cursor.size, 5.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (cursor.highlight) {
        const std::optional<RecorderCursorSample> p = lastSample(samples, t);
        if (p && p->visible) {
            const QRectF disc = imageRect(QRectF(ew * p->x - r, eh * p->y - r, 2 * r, 2 * r), eh);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1.0f, 0.8f, 0.2f, static_cast<float>(std::clamp(cursor.opacity * 0.5, 0.0, 1.0))));
            painter.drawEllipse(disc);
        }
    }
    if (cursor.clickEmphasis) {
        const double w0 = 0.28 * r;
        painter.setBrush(Qt::NoBrush);
        for (const RecorderClickEffect::Ring& ring : RecorderClickEffect::rings(samples, t)) {
            const double g = std::isfinite(ring.progress) ? std::clamp(ring.progress, 0.0, 1.0) : 1.0;
            const double alpha = std::clamp((1 - g) * (1 - g) * 0.7 * cursor.opacity, 0.0, 1.0);
            if (!(alpha > 0.01))
                continue;
            const double lw = std::max((1 - 0.6 * g) * w0, 1.5);
            const double rr = (0.35 + 2.4 * (1 - std::pow(1 - g, 3))) * r;
            const double n = std::ceil(2 * (lw + 2 + rr));
            if (!(n >= 3 && n <= largestRing))
                continue;
            QPen pen(QColor::fromRgbF(0.3f, 0.6f, 1.0f, static_cast<float>(alpha)));
            pen.setWidthF(lw);
            painter.setPen(pen);
            const QPointF centre = RecorderPixelSpace::toImage(QPointF(ew * ring.x, eh * ring.y), eh);
            painter.drawEllipse(centre, rr, rr);
        }
    }
    painter.restore();
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

struct ShadowLayerShape {
    double alpha = 0;  // 0...1
    double sigma = 0;  // pixels of blur
    double offset = 0; // pixels down
};

// One layer drawn over an area of `size` pixels: `shape` (in that area's
// pixels) filled at the layer's alpha and blurred, worked reduced and
// stretched back over the area.
void drawShadowLayer(QPainter& painter, QSize size, const QRectF& shape, double radius, const ShadowLayerShape& layer)
{
    const int f = RecorderBlur::reduction(layer.sigma);
    QImage alpha((size.width() + f - 1) / f, (size.height() + f - 1) / f, QImage::Format_Alpha8);
    if (alpha.isNull())
        return;
    alpha.fill(0);
    QPainter shapePainter(&alpha);
    shapePainter.setRenderHint(QPainter::Antialiasing);
    shapePainter.scale(1.0 / f, 1.0 / f);
    shapePainter.fillPath(roundedRect(shape, radius), QColor::fromRgbF(0, 0, 0, static_cast<float>(layer.alpha)));
    shapePainter.end();
    const QImage soft = RecorderBlur::gaussian(alpha, layer.sigma / f, RecorderBlur::Edges::transparent);
    painter.drawImage(QRectF(0, 0, soft.width() * f, soft.height() * f), soft);
}

// The square of side `side` (and `lowest` rows more) holding the layers'
// corners: each layer's rounded square of side 2 reach + 1 and corner `r`,
// `margin` in from the edges and moved down by its offset, blurred.
QImage shadowSquare(int side, int lowest, int margin, int reach, double r, const std::vector<ShadowLayerShape>& layers)
{
    QImage patch(side, side + lowest, QImage::Format_ARGB32_Premultiplied);
    if (patch.isNull())
        return patch;
    patch.fill(Qt::transparent);
    QPainter patchPainter(&patch);
    patchPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ShadowLayerShape& layer : layers) {
        drawPiece([&] {
            const QRectF shape(margin, margin + layer.offset, 2 * reach + 1, 2 * reach + 1);
            drawShadowLayer(patchPainter, patch.size(), shape, r, layer);
        });
    }
    patchPainter.end();
    return patch;
}

// The parts of `rect` outside `hole`: up to four rectangles, none empty.
std::vector<QRect> outside(const QRect& rect, const QRect& hole)
{
    const QRect inside = rect.intersected(hole);
    if (inside.isEmpty())
        return rect.isEmpty() ? std::vector<QRect>{} : std::vector<QRect>{rect};
    const std::vector<QRect> parts{
        QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right(), inside.top() - 1)),
        QRect(QPoint(rect.left(), inside.bottom() + 1), QPoint(rect.right(), rect.bottom())),
        QRect(QPoint(rect.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom())),
        QRect(QPoint(inside.right() + 1, inside.top()), QPoint(rect.right(), inside.bottom())),
    };
    std::vector<QRect> kept;
    for (const QRect& part : parts)
        if (!part.isEmpty())
            kept.push_back(part);
    return kept;
}

// The layers under the video rectangle `video` (image rows). Along a
// straight side a blurred rounded rectangle only varies across the side, so
// all layers are blurred once into a small square holding the four corners
// with the layers' offsets, and the square is stretched over the canvas in
// eight pieces around the video's flat middle, which the video covers: the
// cost follows the blur, not the canvas. The square is the same in every
// frame of one framing, so a render's `cache` keeps it.
void drawShadowLayers(QPainter& painter, QSize canvas, const QRectF& video, double radius,
                      const std::vector<ShadowLayerShape>& layers, RecorderFrameCache* cache)
{
    const double r = std::min(radius, std::min(video.width(), video.height()) / 2);
    // The fade beyond the edge, and how far in from it a layer is not flat.
    int margin = 0;
    int reach = 0;
    int lowest = 0;
    for (const ShadowLayerShape& layer : layers) {
        margin = std::max(margin, static_cast<int>(std::ceil(3 * layer.sigma)) + 1);
        reach = std::max(reach, static_cast<int>(std::ceil(r + 3 * layer.sigma + layer.offset)) + 1);
        lowest = std::max(lowest, static_cast<int>(std::ceil(layer.offset)));
    }
    if (video.width() < 2 * reach + 1 || video.height() < 2 * reach + 1) {
        // Too small for the pieces: each layer over the whole canvas.
        for (const ShadowLayerShape& layer : layers)
            drawPiece([&] { drawShadowLayer(painter, canvas, video.translated(0, layer.offset), r, layer); });
        return;
    }
    const int side = 2 * (margin + reach) + 1;
    const auto makeSquare = [&] { return shadowSquare(side, lowest, margin, reach, r, layers); };
    QImage patch;
    if (cache) {
        // Everything the square depends on; the same framing on the same
        // output size gives the same square in every frame.
        QByteArray key("shadow");
        const auto add = [&](auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
        add(side);
        add(lowest);
        add(margin);
        add(reach);
        add(r);
        for (const ShadowLayerShape& layer : layers) {
            add(layer.alpha);
            add(layer.sigma);
            add(layer.offset);
        }
        patch = cache->picture(key, makeSquare);
    } else {
        patch = makeSquare();
    }
    if (patch.isNull())
        return;
    // Source columns and rows: margin and corner, the one flat line, corner
    // and margin (and, at the bottom, the deepest offset). The pieces go on
    // whole pixels, so each is a plain copy or a stretch of one flat line:
    // half a pixel of a soft shadow's place cannot be seen.
    const int cut = margin + reach;
    const int sourceX[4] = {0, cut, cut + 1, side};
    const int sourceY[4] = {0, cut, cut + 1, side + lowest};
    const int left = static_cast<int>(std::lround(video.left()));
    const int top = static_cast<int>(std::lround(video.top()));
    const int right = static_cast<int>(std::lround(video.right()));
    const int bottom = static_cast<int>(std::lround(video.bottom()));
    const int targetX[4] = {left - margin, left + reach, right - reach, right + margin};
    const int targetY[4] = {top - margin, top + reach, bottom - reach, bottom + margin + lowest};
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // What falls under the video, but for its rounded corners, is not drawn:
    // each piece is cut round that hole into plain rectangles, which draw as
    // straight copies and stretches where a clip with a hole in it would
    // send every row through the slow path.
    const int hidden = static_cast<int>(std::ceil(r)) + 2;
    const QRect hole = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).adjusted(hidden, hidden, -hidden, -hidden);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // under the video
            const QRect target(QPoint(targetX[column], targetY[row]),
                               QPoint(targetX[column + 1] - 1, targetY[row + 1] - 1));
            const QRect source(QPoint(sourceX[column], sourceY[row]),
                               QPoint(sourceX[column + 1] - 1, sourceY[row + 1] - 1));
            for (const QRect& part : outside(target, hole)) {
                // Along each side a piece is either copied pixel for pixel
                // or stretched from one line of the square.
                const int x = source.width() == target.width() ? source.x() + part.x() - target.x() : source.x();
                const int y = source.height() == target.height() ? source.y() + part.y() - target.y() : source.y();
                const int w = source.width() == target.width() ? part.width() : source.width();
                const int h = source.height() == target.height() ? part.height() : source.height();
                painter.drawImage(part, patch, QRect(x, y, w, h));
            }
        }
    }
}

// The three shadow layers under the video rectangle `video` (lower-left
// pixels), each moved down and softer than the one after it.
void drawShadow(QImage& canvas, const QRectF& video, double radius, double m, double strength,
                RecorderFrameCache* cache)
{
    std::vector<ShadowLayerShape> layers;
    for (const RecorderRenderLook::ShadowLayer& layer : RecorderRenderLook::shadowLayers) {
        const double a = std::min(layer.alpha * strength, 1.0);
        if (a > 0.005)
            layers.push_back(ShadowLayerShape{a, std::max(layer.blur * m, 0.5), layer.offset * m});
    }
    if (layers.empty())
        return;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawShadowLayers(painter, canvas.size(), imageRect(video, canvas.height()), radius, layers, cache);
}

// Calls `part(row, from, to)` for each run of bytes of a row of a picture
// of `size` and `depth` bytes a pixel that lies outside `inside`, in order:
// whole rows above and below it, the left and the right piece beside it.
template <typename Part> void forEachPartAround(QSize size, int depth, const QRect& inside, Part&& part)
{
    const qsizetype left = qsizetype(inside.left()) * depth;
    const qsizetype right = qsizetype(inside.right() + 1) * depth;
    const qsizetype line = qsizetype(size.width()) * depth;
    for (int y = 0; y < size.height(); ++y) {
        if (y < inside.top() || y > inside.bottom()) {
            part(y, qsizetype(0), line);
        } else {
            if (left > 0)
                part(y, qsizetype(0), left);
            if (right < line)
                part(y, right, line);
        }
    }
}

// The pixels of `picture` outside `hole`, row after row, packed into as few
// rows of its width as hold them: all a canvas whose middle the video covers
// needs kept, in a fraction of a frame's memory. The picture itself when
// that saves nothing.
QImage packedAround(const QImage& picture, const QRect& hole)
{
    const QRect inside = hole.intersected(picture.rect());
    const int depth = picture.depth() / 8;
    const qsizetype line = qsizetype(picture.width()) * depth;
    if (picture.isNull() || inside.isEmpty() || picture.depth() % 8 != 0 || picture.bytesPerLine() != line)
        return picture;
    const qsizetype kept = line * picture.height() - qsizetype(inside.width()) * depth * inside.height();
    const int rows = int((kept + line - 1) / line);
    if (rows >= picture.height())
        return picture;
    QImage packed(picture.width(), rows, picture.format());
    if (packed.isNull() || packed.bytesPerLine() != line)
        return picture;
    uchar* to = packed.bits();
    forEachPartAround(picture.size(), depth, inside, [&](int y, qsizetype from, qsizetype until) {
        std::memcpy(to, picture.constScanLine(y) + from, size_t(until - from));
        to += until - from;
    });
    return packed;
}

// A picture of `size` whose pixels outside `hole` are those `packedAround`
// kept (or, given a whole picture, its own) and whose pixels in `hole` are
// left as the memory came: the caller covers them whole with something
// opaque. Its memory comes from `cache`'s frames.
QImage unpackedAround(const QImage& packed, QSize size, const QRect& hole, RecorderFrameCache& cache)
{
    const QRect inside = hole.intersected(QRect(QPoint(0, 0), size));
    if (packed.isNull() || inside.isEmpty())
        return packed.size() == size ? packed.copy() : QImage();
    QImage copy = cache.framePicture(size, packed.format());
    if (copy.isNull())
        return copy;
    const int depth = packed.depth() / 8;
    if (packed.size() == size) {
        forEachPartAround(size, depth, inside, [&](int y, qsizetype from, qsizetype until) {
            std::memcpy(copy.scanLine(y) + from, packed.constScanLine(y) + from, size_t(until - from));
        });
        return copy;
    }
    const uchar* from = packed.constBits();
    forEachPartAround(size, depth, inside, [&](int y, qsizetype start, qsizetype until) {
        std::memcpy(copy.scanLine(y) + start, from, size_t(until - start));
        from += until - start;
    });
    return copy;
}

// The backdrop of a media or blurred background, fitted to the canvas and
// softened; none for the other backgrounds and while the media is missing.
std::optional<QImage> backdrop(const QImage& base, double t, const RecorderRenderInstruction& instruction, QSize size)
{
    using B = RecorderFrameStyle::Background;
    const RecorderFrameStyle& style = instruction.options.frameStyle;
    std::optional<QImage> media;
    switch (style.background) {
    case B::solid:
    case B::gradient: return std::nullopt;
    case B::image:
    case B::video:
        if (instruction.backgroundSource)
            media = instruction.backgroundSource->frame(t);
        break;
    case B::blurred: media = base; break;
    }
    if (!media || media->isNull())
        return std::nullopt;
    const double b = RecorderBackgroundMedia::blurRadius(style, size.height());
    if (!(b >= 0.5))
        return RecorderBackgroundMedia::aspectFill(*media, size);
    // A wide blur is worked at a reduced size and stretched by the canvas.
    const int f = RecorderBlur::reduction(b);
    const QSize reduced((size.width() + f - 1) / f, (size.height() + f - 1) / f);
    return RecorderBlur::gaussian(RecorderBackgroundMedia::aspectFill(*media, reduced), b / f,
                                  RecorderBlur::Edges::clamp);
}

} // namespace

RecorderFrameOptions defaultFraming(VideoEditStyle style)
{
    const RecorderRenderColor grey{0.075, 0.08, 0.09};
    switch (style) {
    case VideoEditStyle::original: return RecorderFrameOptions{0, 0, grey};
    case VideoEditStyle::graphite: return RecorderFrameOptions{0.055, 0.0275, grey};
    }
    return RecorderFrameOptions{0, 0, grey};
}

std::optional<RecorderCursorSample> lastSample(const std::vector<RecorderCursorSample>& samples, double time)
{
    if (samples.empty() || std::isnan(time))
        return std::nullopt;
    const auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                        [](double t, const RecorderCursorSample& s) { return t < s.time; });
    if (after == samples.begin())
        return std::nullopt;
    return *(after - 1);
}

QImage image(const QImage& base, double time, const RecorderRenderInstruction& instruction)
{
    const QSize size = instruction.outputSize;
    if (size.isEmpty())
        return {};
    try {
        const RecorderRenderOptions& options = instruction.options;
        const RecorderFrameStyle& style = options.frameStyle;
        const double W = size.width();
        const double H = size.height();
        const double m = std::min(W, H);

        // The pointer is drawn later, by the painter that lays the recording
        // down, in the recording's pixels: no copy of the whole recording
        // frame to draw a few small shapes on.
        const QImage& frame = base;
        QRectF crop(QPointF(0, 0), QSizeF(base.size()));
        const std::vector<RecorderCursorSample>* pointer = nullptr;
        bool effects = false;
        bool arrow = false;
        if (instruction.motion && !base.isNull()) {
            const RecordingMotionTrack& motion = *instruction.motion;
            if (motion.pointerSamples && !motion.pointerSamples->empty()) {
                pointer = &*motion.pointerSamples;
                effects = options.cursor.enabled;
                arrow = options.cursor.drawnCursor && motion.sourceCursorHidden.value_or(false);
            }
            crop = VideoEditService::motionCrop(crop, motion.value(time));
        }
        // `painter` maps the recording's pixels to where they are shown.
        const auto drawPointer = [&](QPainter& painter) {
            if (effects)
                drawPiece([&] { drawPointerEffects(painter, QSizeF(base.size()), *pointer, time, options.cursor); });
            if (arrow)
                drawPiece([&] {
                    RecorderDrawnCursor::draw(painter, QSizeF(base.size()), *pointer, time, options.cursor);
                });
        };

        // 2. The frame crop, then 3. and 4. the layout.
        const QRectF v(crop.x() + crop.width() * style.cropX, crop.y() + crop.height() * style.cropY,
                       crop.width() * style.cropWidth, crop.height() * style.cropHeight);
        const RecorderFrameOptions framing = options.framing.value_or(defaultFraming(instruction.style));
        const double pad = m * framing.padding;
        const double s = std::min((H - 2 * pad) / v.height(), (W - 2 * pad) / v.width());
        const QRectF placed(W / 2 - v.width() * s / 2, H / 2 - v.height() * s / 2, v.width() * s, v.height() * s);
        const bool hasVideo = !frame.isNull() && v.width() > 0 && v.height() > 0 && std::isfinite(s) && s > 0 &&
                              placed.width() > 0 && placed.height() > 0;
        const double radius = framing.cornerRadius * m;

        // 7. and 8. The canvas.
        std::optional<QImage> behind;
        drawPiece([&] { behind = backdrop(base, time, instruction, size); });
        // An opaque video covers its rectangle but for the rounded corners.
        QRect covered;
        if (hasVideo && !frame.hasAlphaChannel()) {
            const double inset = std::max(radius, 0.0) + 2;
            covered = imageRect(placed, H).adjusted(inset, inset, -inset, -inset).toAlignedRect().adjusted(1, 1, -1, -1);
        }
        // 9. The drop shadow, only around a padded video.
        const double shadow = style.shadow;
        const bool shadowed = hasVideo && pad > 0 && std::isfinite(shadow) && 2 * shadow > 0 &&
                              placed.width() > 1 && placed.height() > 1;
        const double strength = shadowed ? std::min(2 * shadow, 1.0) : 0;
        const auto surround = [&] {
            QImage made = RecorderRenderLook::background(size, framing.background, style, behind, covered);
            if (made.isNull())
                return made;
            made.setDotsPerMeterX(dotsPerMeterAt72);
            made.setDotsPerMeterY(dotsPerMeterAt72);
            if (shadowed)
                drawShadow(made, placed, radius, m, strength, instruction.frameCache.get());
            return made;
        };
        QImage canvas;
        if (!behind && instruction.frameCache) {
            // Without a backdrop the canvas and the shadow are the same in
            // every frame of one look: made once, kept but for what the
            // video covers, and copied from that.
            QByteArray key("surround");
            const auto add = [&](auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
            add(size.width());
            add(size.height());
            add(style.background);
            for (const RecorderRenderColor& c : {framing.background, style.secondColor}) {
                add(c.red);
                add(c.green);
                add(c.blue);
            }
            add(covered.x());
            add(covered.y());
            add(covered.width());
            add(covered.height());
            add(shadowed);
            if (shadowed) {
                add(placed.x());
                add(placed.y());
                add(placed.width());
                add(placed.height());
                add(radius);
                add(m);
                add(strength);
            }
            canvas = unpackedAround(
                instruction.frameCache->wholeFramePicture(key, [&] { return packedAround(surround(), covered); }),
                size, covered, *instruction.frameCache);
        } else {
            canvas = surround();
        }
        if (canvas.isNull())
            return {};
        canvas.setDotsPerMeterX(dotsPerMeterAt72);
        canvas.setDotsPerMeterY(dotsPerMeterAt72);

        // 5., 6. and 10. The video through its rounded mask, blurred while
        // the camera moves.
        if (hasVideo)
            drawPiece([&] {
                const QRectF target = imageRect(placed, H);
                const QRectF source = imageRect(v, frame.height());
                QImage texture = frame;
                bool pointerDrawn = false;
                QTransform mapping = QTransform::fromTranslate(-source.x(), -source.y()) *
                                     QTransform::fromScale(s, s) * QTransform::fromTranslate(target.x(), target.y());
                if (instruction.motion) {
                    const RecorderCameraBlur blur =
                        RecorderCameraBlur::at(time, *instruction.motion, placed.size());
                    if (blur.motionRadius > 0 || blur.zoomAmount > 0) {
                        // Drawn straight at the blur's working size: the
                        // fill below stretches it to the target anyway.
                        const QSize pixels = blur.workingSize(QSize(static_cast<int>(std::ceil(target.width())),
                                                                    static_cast<int>(std::ceil(target.height()))));
                        // Whole pixels, filled to the edge, so that the blur
                        // spreads no transparent border into the video.
                        QImage video(pixels, QImage::Format_ARGB32_Premultiplied);
                        if (!video.isNull()) {
                            video.fill(Qt::black);
                            QPainter scaler(&video);
                            scaler.setRenderHint(QPainter::SmoothPixmapTransform);
                            scaler.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), frame, source);
                            // The pointer goes under the blur, as it moves
                            // with the picture.
                            scaler.setTransform(QTransform::fromTranslate(-source.x(), -source.y()) *
                                                QTransform::fromScale(pixels.width() / source.width(),
                                                                      pixels.height() / source.height()));
                            drawPointer(scaler);
                            pointerDrawn = true;
                            scaler.end();
                            texture = blur.applyAtScale(std::move(video),
                                                        pixels.width() / std::ceil(target.width()));
                            // Opaque from edge to edge: said so, the fill
                            // below copies its pixels instead of blending.
                            texture.reinterpretAsFormat(QImage::Format_RGB32);
                            mapping = QTransform::fromScale(target.width() / pixels.width(),
                                                            target.height() / pixels.height()) *
                                      QTransform::fromTranslate(target.x(), target.y());
                        }
                    }
                }
                QPainter painter(&canvas);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                const QPainterPath shown = roundedRect(target, radius);
                RecorderPictureFill::fill(painter, shown, texture, mapping, target, radius);
                if (!pointerDrawn && (effects || arrow)) {
                    painter.setClipPath(shown);
                    painter.setTransform(mapping);
                    drawPointer(painter);
                }
            });

        // 11. Annotations and 12. captions, straight into the frame.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const RecorderAnnotation& annotation : options.annotations) {
            if (!(annotation.start <= time && time < annotation.end))
                continue;
            drawPiece([&] {
                const double bw = std::max(annotation.width * W, 1.0);
                const double bh = std::max(annotation.height * H, 1.0);
                if (!std::isfinite(bw) || !std::isfinite(bh) || std::trunc(bw) * std::trunc(bh) > largestTextBox)
                    return;
                const QSize pixels(static_cast<int>(bw), static_cast<int>(bh));
                const double fontSize = std::max(H * annotation.fontSize, 12.0);
                if (!std::isfinite(fontSize) || !std::isfinite(annotation.x) || !std::isfinite(annotation.y))
                    return;
                drawTextBox(painter, H, QPointF(W * annotation.x - bw / 2, H * annotation.y - bh / 2), pixels,
                            annotation.text, textFont(fontSize), RecorderRenderLook::color(annotation.color),
                            std::nullopt);
            });
        }
        const double captionWidth = std::trunc(W * 0.86);
        const double captionHeight = std::trunc(std::max(H * 0.18, 48.0));
        if (captionWidth > 0 && captionHeight > 0 && captionWidth * captionHeight <= largestTextBox) {
            const QFont font = textFont(std::max(H * 0.035, 16.0));
            const QSize pixels(static_cast<int>(captionWidth), static_cast<int>(captionHeight));
            // A caption box lets 30 % of what lies under it through: under
            // six later boxes that is below half a step of 8-bit colour, so
            // only the last six captions showing are drawn.
            std::vector<const RecorderCaption*> showing;
            for (const RecorderCaption& caption : options.captions) {
                if (caption.start <= time && time < caption.end)
                    showing.push_back(&caption);
            }
            const size_t first = showing.size() > captionsSeenThrough ? showing.size() - captionsSeenThrough : 0;
            for (size_t k = first; k < showing.size(); ++k) {
                drawPiece([&] {
                    drawTextBox(painter, H, QPointF(W * 0.07, H * 0.04), pixels, showing[k]->text, font, Qt::white,
                                QColor::fromRgbF(0, 0, 0, 0.7f));
                });
            }
        }
        painter.end();
        // Every pixel is opaque: said so, the encoder takes the frame as it
        // is instead of converting a copy of it.
        canvas.reinterpretAsFormat(QImage::Format_RGB32);
        return canvas;
    } catch (...) {
        return {};
    }
}

} // namespace pierlane::RecorderRenderFrame
