/*
 * Draws a named symbol in one ink colour, taking it from the first of three sources that knows the
 * name: a PierLaneGlyph path, a line glyph from the table here, or a theme icon file found on disk
 * and recoloured. Both paint and pixmap go through draw, and icon is built from several pixmap
 * results. When draw reports false, paint leaves the target untouched, pixmap returns a null
 * pixmap and icon returns an empty icon. The name tables are built on first use and kept, as are
 * the file lookups.
 */
#include "widgets/SymbolCatalog.h"

#include "app/PierLaneGlyph.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <cmath>
#include <functional>

namespace pierlane::SymbolCatalog {

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// Line glyphs for symbols PierLaneGlyph does not draw, in the given box.
const QHash<QString, Glyph>& glyphs()
{
    // Each glyph is called with the glyphPen already set and no brush, so it strokes outlines by
    // default. A glyph may leave pen and brush changed, because draw's callers either restore the
    // painter or throw it away.
    static const QHash<QString, Glyph> table{
        {QStringLiteral("plus"),
         [](QPainter& p, const QRectF& r) {
             p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.2),
                        QPointF(r.center().x(), r.bottom() - r.height() * 0.2));
             p.drawLine(QPointF(r.left() + r.width() * 0.2, r.center().y()),
                        QPointF(r.right() - r.width() * 0.2, r.center().y()));
         }},
        {QStringLiteral("ellipsis"),
         [](QPainter& p, const QRectF& r) {
             // For a 16 unit symbol the box is 14.08 wide after draw's inset, so dot is 1.83 and
             // each radius 1.32. The added 0.4 keeps the dots visible at small sizes.
             const double dot = r.width() * 0.13;
             // The colour must be read before the pen is switched off, since setPen(Qt::NoPen)
             // replaces the pen with a black one.
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             for (double fx : {0.22, 0.5, 0.78})
                 p.drawEllipse(QPointF(r.left() + r.width() * fx, r.center().y()), dot / 2 + 0.4, dot / 2 + 0.4);
         }},
        {QStringLiteral("rectangle.topthird.inset.filled"),
         [](QPainter& p, const QRectF& r) {
             // In a 100 by 100 box the frame spans 8 to 92 across and 20 to 80 down. The filled
             // bar is then 60.48 wide and 15.6 high, starting at 19.76, 29.6; margins of 0.14 on
             // both sides centre it across the frame.
             const QRectF frame = r.adjusted(r.width() * 0.08, r.height() * 0.2, -r.width() * 0.08, -r.height() * 0.2);
             p.drawRoundedRect(frame, frame.height() * 0.18, frame.height() * 0.18);
             const QRectF inset(frame.left() + frame.width() * 0.14, frame.top() + frame.height() * 0.16,
                                frame.width() * 0.72, frame.height() * 0.26);
             // As with the ellipsis, the brush takes the ink from the pen before the pen goes.
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             p.drawRoundedRect(inset, inset.height() * 0.3, inset.height() * 0.3);
         }},
        {QStringLiteral("rectangle.3.group"),
         [](QPainter& p, const QRectF& r) {
             // In a 100 by 100 box the two upper boxes cover 10 to 46 and 54 to 90 across, 16 to
             // 46 down, and the wide one 10 to 90 across, 54 to 84 down. That leaves the same gap
             // of 8 both ways. The corner radii are fixed and do not grow with the box.
             const double w = r.width() * 0.36, h = r.height() * 0.3;
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.16, w, h), 1.5, 1.5);
             p.drawRoundedRect(QRectF(r.right() - r.width() * 0.1 - w, r.top() + r.height() * 0.16, w, h), 1.5, 1.5);
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.16 - h,
                                      r.width() * 0.8, h), 1.5, 1.5);
         }},
        {QStringLiteral("display.2"),
         [](QPainter& p, const QRectF& r) {
             // Nothing is filled here, so both outlines stay visible where the screens overlap, at
             // 44 to 56 across and 38 to 62 down in a 100 by 100 box.
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.06, r.top() + r.height() * 0.24,
                                      r.width() * 0.5, r.height() * 0.38), 1.2, 1.2);
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.38,
                                      r.width() * 0.5, r.height() * 0.38), 1.2, 1.2);
         }},
        {QStringLiteral("sparkles"),
         [](QPainter& p, const QRectF& r) {
             // A four-pointed star: the tips lie `s` from the centre, and each side is a curve
             // with the centre as its control point, which bends it inward.
             auto star = [&](QPointF c, double s) {
                 QPainterPath path;
                 path.moveTo(c.x(), c.y() - s);
                 path.quadTo(c, QPointF(c.x() + s, c.y()));
                 path.quadTo(c, QPointF(c.x(), c.y() + s));
                 path.quadTo(c, QPointF(c.x() - s, c.y()));
                 path.quadTo(c, QPointF(c.x(), c.y() - s));
                 p.drawPath(path);
             };
             // The pen stays on, so each star is filled and also stroked, and reaches a little
             // past `s`.
             p.setBrush(p.pen().color());
             star(QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.56), r.width() * 0.32);
             star(QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.24), r.width() * 0.15);
         }},
    };
    return table;
}

// Symbols drawn from the icon theme.
const QHash<QString, QString>& themeNames()
{
    // Consulted last by draw, so a name that one of the glyph sources also has would never be
    // drawn from here. Several symbols may share an icon, as the two refresh arrows do.
    static const QHash<QString, QString> table{
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic-symbolic")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("face.smiling"), QStringLiteral("face-smile-symbolic")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("view-paged-symbolic")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen-symbolic")},
        {QStringLiteral("cloud.sun"), QStringLiteral("weather-few-clouds-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scanner-symbolic")},
        {QStringLiteral("rectangle.inset.filled.and.person.filled"), QStringLiteral("camera-web-symbolic")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("applications-engineering-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-presentation-symbolic")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-check-spelling-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows-symbolic")},
        {QStringLiteral("minus.rectangle"), QStringLiteral("window-minimize-symbolic")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("window-restore-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
    };
    return table;
}

// The installed file of a symbolic theme icon closest to `size`, searched in
// the XDG data folders' icon themes (Adwaita first, then hicolor).
QString themeFile(const QString& iconName, int size)
{
    // Keyed by name and pixel size, such as "folder-symbolic@32". A miss is stored too, as an
    // empty string, so the folders are not walked again on every repaint; an icon installed while
    // the program runs is therefore not noticed for a key already looked up.
    static QHash<QString, QString> cache;
    const QString key = iconName + QLatin1Char('@') + QString::number(size);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                  QStandardPaths::LocateDirectory);
    // May repeat a folder already in the list, which costs only a second search when nothing was
    // found before.
    roots.append(QStringLiteral("/usr/share/icons"));
    static const int sizes[] = {16, 24, 32, 48, 64, 96};
    // SVG support comes from an image plugin, so it is asked for at run time, once. Without it the
    // scalable folders are skipped and only PNG files are considered.
    static const bool svgReadable = QImageReader::supportedImageFormats().contains("svg");
    QString found;
    // Starts above any distance that a normal icon size can give, so the first existing file is
    // accepted.
    int bestDistance = 1 << 20;
    for (const QString& root : roots) {
        for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
            const QDir themeDir(root + QLatin1Char('/') + theme);
            if (!themeDir.exists())
                continue;
            for (const QString& scalable : {QStringLiteral("scalable"), QStringLiteral("symbolic")}) {
                if (!svgReadable)
                    break;
                const QDir dir(themeDir.filePath(scalable));
                for (const QString& context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString svg = dir.filePath(context + QLatin1Char('/') + iconName + QStringLiteral(".svg"));
                    if (QFileInfo::exists(svg)) {
                        // An SVG scales to any size, so the first one found ends the search
                        // without comparing sizes.
                        cache.insert(key, svg);
                        return svg;
                    }
                }
            }
            for (int candidate : sizes) {
                // arg() replaces both markers, giving folder names such as "16x16".
                const QDir dir(themeDir.filePath(QStringLiteral("%1x%1").arg(candidate)));
                if (!dir.exists())
                    continue;
                for (const QString& context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    for (const QString& suffix : {QStringLiteral(".symbolic.png"), QStringLiteral(".png")}) {
                        const QString file = dir.filePath(context + QLatin1Char('/') + iconName + suffix);
                        // The 1000 makes a file that must be enlarged lose to one that can be
                        // shrunk. For size 40, the 48 folder scores 8 and the 96 folder 56, but
                        // the 32 folder scores 1008 and is used only when nothing larger exists.
                        const int distance = std::abs(candidate - size) + (candidate < size ? 1000 : 0);
                        // The strict comparison keeps the first file of equal distance, so
                        // ".symbolic.png" beats ".png" in the same folder. Testing the distance
                        // first also spares the disk check for files that could not win.
                        if (distance < bestDistance && QFileInfo::exists(file)) {
                            bestDistance = distance;
                            found = file;
                        }
                    }
                }
            }
            // A match in this theme ends the search even if its size is far off: a 16 pixel
            // Adwaita file is taken before hicolor is tried.
            if (!found.isEmpty())
                break;
        }
        // The root folder counts before the theme, so hicolor in an earlier root beats Adwaita in
        // a later one.
        if (!found.isEmpty())
            break;
    }
    cache.insert(key, found);
    return found;
}

// Draws the symbol into `frame`; false when there is nothing to draw.
bool draw(QPainter& painter, const QRectF& frame, const QString& symbol, const QColor& ink)
{
    // The painter's pen, brush and render hints are left changed, so a caller that goes on using
    // the painter has to save and restore it.
    if (PierLaneGlyph::symbols().contains(symbol)) {
        painter.setPen(glyphPen(frame.width(), ink));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PierLaneGlyph{symbol}.path(frame));
        return true;
    }
    if (const auto glyph = glyphs().constFind(symbol); glyph != glyphs().constEnd()) {
        painter.setPen(glyphPen(frame.width(), ink));
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on its path and would stick out by half its width, 1/24 of the
        // frame. The inset of 0.06 covers that: a frame of 48 has a pen of 4, needing 2, and an
        // inset of 2.88.
        const double inset = frame.width() * 0.06;
        (*glyph)(painter, frame.adjusted(inset, inset, -inset, -inset));
        return true;
    }
    const QString name = themeIconName(symbol);
    if (name.isEmpty())
        return false;
    // The icon is rendered in device pixels to stay sharp: a frame of 16 on a ratio 2 device asks
    // for 32. When pixmap calls, its image still has ratio 1 and the frame is already in pixels,
    // so the ratio is not applied twice.
    const int pixels = qMax(1, qRound(frame.width() * painter.device()->devicePixelRatioF()));
    const QString file = themeFile(name, pixels);
    if (file.isEmpty())
        return false;
    const QPixmap drawn = QIcon(file).pixmap(QSize(pixels, pixels));
    if (drawn.isNull())
        return false;
    // Draw the icon's shape in the ink, like a template image.
    QImage tinted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and any leftover alpha would be coloured by the fill
    // below.
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    tint.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixmap may come back in another size than asked for, so it is stretched over the whole
    // square.
    tint.drawPixmap(QRect(0, 0, pixels, pixels), drawn);
    // SourceIn keeps the ink only as far as the icon below is opaque: its own colours vanish, and
    // a half transparent edge pixel becomes half transparent ink.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), ink);
    tint.end();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, tinted);
    return true;
}

} // namespace

QString themeIconName(const QString& symbol)
{
    return themeNames().value(symbol);
}

bool isKnown(const QString& symbol)
{
    // Looks only at the tables, so a theme symbol counts as known even when its icon is not
    // installed and pixmap gives null.
    return PierLaneGlyph::symbols().contains(symbol) || glyphs().contains(symbol) || themeNames().contains(symbol);
}

QStringList knownSymbols()
{
    QStringList names = PierLaneGlyph::symbols().values() + glyphs().keys() + themeNames().keys();
    // The hashes give their keys in no fixed order; sorting makes the list stable. Repeats are not
    // removed, so a name should be in one source only.
    names.sort();
    return names;
}

QPen glyphPen(double size, const QColor& ink)
{
    // The width follows the symbol: 24 gives a stroke of 2, 16 one of 1.33.
    QPen pen(ink, size / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& ink)
{
    // A square centred in `rect`, which may be larger or smaller than it: size 16 in a 40 by 20
    // rect at the origin starts at 12, 2.
    const QRectF frame(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, frame, symbol, ink);
    painter.restore();
}

QPixmap pixmap(const QString& symbol, int size, const QColor& ink, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    // Size 16 at ratio 1.25 gives 20 pixels. The lower bound of 1 keeps a small ratio from
    // producing an empty image.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool drawn = draw(painter, QRectF(0, 0, pixels, pixels), symbol, ink);
    painter.end();
    if (!drawn)
        return {};
    QPixmap result = QPixmap::fromImage(image);
    // Set only after drawing, because the drawing above works in raw pixels. A 32 pixel image at
    // ratio 2 then shows as 16 units.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString& symbol, const QColor& ink, int size)
{
    QIcon result;
    const QPixmap normal = pixmap(symbol, size, ink);
    if (normal.isNull())
        return result;
    QColor dimmed = ink;
    // Relative to the ink's own alpha, so an ink at 0.8 is dimmed to 0.4.
    dimmed.setAlphaF(ink.alphaF() * 0.5f);
    result.addPixmap(normal, QIcon::Normal);
    result.addPixmap(pixmap(symbol, size, dimmed), QIcon::Disabled);
    // Adds larger renderings for dense screens, so that QIcon need not enlarge the plain ones: 32
    // pixels at the default size of 16.
    for (qreal ratio : {2.0}) {
        result.addPixmap(pixmap(symbol, size, ink, ratio), QIcon::Normal);
        result.addPixmap(pixmap(symbol, size, dimmed, ratio), QIcon::Disabled);
    }
    return result;
}

} // namespace pierlane::SymbolCatalog
