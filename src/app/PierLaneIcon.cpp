/*
 * Draws a named symbol in one colour from one of two sources: a vector path when PierLaneGlyph's
 * set holds the name, else a desktop theme image tinted to match. The static paint makes that
 * choice and works on any caller's painter, while paintEvent feeds it the widget's own symbol,
 * size and palette colour. Two set-ups run once per process: the accessibility factory with the
 * first icon built, and the theme search with the first theme image looked up. A symbol found in
 * neither source leaves the area blank and reports no error.
 */
#include "app/PierLaneIcon.h"

#include "app/PierLaneGlyph.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QStandardPaths>

#include <cmath>
#include <mutex>

namespace pierlane {

namespace {

// Keeps the icon out of the accessibility tree: no role, invisible, no text.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }

    QString text(QAccessible::Text) const override { return QString(); }
};

// Qt offers the class name to the installed factories in turn, and a null answer passes the object
// on, so other widgets keep their normal accessibility. The string must equal the namespaced name
// that Q_OBJECT records, so renaming the class or its namespace means changing it here too.
QAccessibleInterface* hiddenIconAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("pierlane::PierLaneIcon") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The theme names of the symbols outside the glyph set that are drawn so far;
// the full symbol table replaces this.
const QHash<QString, QString>& themeNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
    };
    return names;
}

// Makes the desktop's icon themes reachable once: some platform themes
// (offscreen, bare window managers) name no theme and no icon folder. The
// user's theme stays first; Adwaita, which the setup installs, stands in when
// there is none and behind it otherwise.
void prepareIconThemeLookup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataIcons = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        // Found folders go behind the paths Qt already has, so earlier ones keep priority, and
        // duplicates are skipped.
        for (const QString& path : dataIcons)
            if (!paths.contains(path))
                paths.append(path);
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        // A fallback of "hicolor" counts as none here; any other fallback already set is kept.
        const QString fallback = QIcon::fallbackThemeName();
        if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    });
}

} // namespace

PierLaneIcon::PierLaneIcon(const QString& symbol, double size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(hiddenIconAccessible); });
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PierLaneIcon::setSymbol(const QString& symbol)
{
    // Setting the same name again neither repaints nor signals. A new name needs no
    // updateGeometry, because sizeHint depends on the size alone.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
    emit symbolChanged(symbol);
}

void PierLaneIcon::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    // With a fixed size policy the layout goes by sizeHint, so it must be told to ask again;
    // update alone would repaint within the old space.
    updateGeometry();
    update();
    emit sizeChanged(size);
}

bool PierLaneIcon::usesGlyph() const
{
    return PierLaneGlyph::symbols().contains(m_symbol);
}

QPen PierLaneIcon::glyphPen(double size, const QColor& color)
{
    // The stroke scales with the icon: 24 points give a width of 2, 12 points a width of 1.
    QPen pen(color, size / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

QString PierLaneIcon::themeIconName(const QString& symbol)
{
    return themeNames().value(symbol);
}

QPixmap PierLaneIcon::systemImage(const QString& symbol, double size, qreal devicePixelRatio, const QColor& color)
{
    const QString name = themeIconName(symbol);
    if (name.isEmpty())
        return {};
    prepareIconThemeLookup();
    // Theme images are requested in whole points, so 16.5 asks for 17; the device pixel ratio then
    // sets how many pixels back them.
    const int points = int(std::lround(size));
    const QSize pointSize(points, points);
    QPixmap image;
    // The symbolic variant first: it is drawn in one colour like the glyphs.
    for (const QString& candidate : {name + QStringLiteral("-symbolic"), name}) {
        const QIcon icon = QIcon::fromTheme(candidate);
        if (icon.isNull())
            continue;
        image = icon.pixmap(pointSize, devicePixelRatio);
        if (!image.isNull())
            break;
    }
    if (image.isNull())
        return {};
    // Take the foreground colour, keeping the image's shape (its alpha).
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in device-independent units because a painter on a pixmap applies that
    // pixmap's own scale.
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    painter.end();
    return image;
}

void PierLaneIcon::paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size,
                         const QColor& color)
{
    // For a 40 x 20 rect at the origin and size 16, the centre is (20, 10) and the frame starts at
    // (12, 2).
    const QRectF frame(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (PierLaneGlyph::symbols().contains(symbol)) {
        painter.setPen(glyphPen(size, color));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PierLaneGlyph{symbol}.path(frame));
    } else {
        const QPixmap image = systemImage(symbol, size, painter.device()->devicePixelRatioF(), color);
        if (!image.isNull()) {
            // A theme may hand back an image smaller than requested, so it is centred by its
            // actual size instead of being stretched to the frame.
            const QSizeF imageSize = image.deviceIndependentSize();
            painter.drawPixmap(QPointF(frame.center().x() - imageSize.width() / 2,
                                       frame.center().y() - imageSize.height() / 2),
                               image);
        }
    }
    painter.restore();
}

QSize PierLaneIcon::sizeHint() const
{
    // Rounds up so that a fractional size such as 16.2 gets 17 points and is not clipped.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void PierLaneIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_symbol, m_size, palette().color(foregroundRole()));
}

} // namespace pierlane
