/*
 * Shows one symbol as a fixed square widget and leaves the drawing to SymbolCatalog. The widget
 * holds only the name and size; the colour is read from the palette at each paint. The first icon
 * constructed installs an accessibility factory for the whole process, which gives icons an
 * interface without role or text.
 */
#include "widgets/kit/PierLaneIcon.h"

#include "widgets/kit/PierLaneGlyph.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <mutex>

namespace pierlane {

namespace {

// Keeps the icon out of the accessibility tree: no role, invisible, no text.
class HiddenIconAccessible : public QAccessibleWidget {
public:
    explicit HiddenIconAccessible(QWidget* widget)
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

// Qt passes the class name from the meta-object, namespace included, so this literal must follow
// any renaming of the class. Returning null for other objects lets Qt go on to its other
// factories.
QAccessibleInterface* hiddenIconAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("pierlane::PierLaneIcon") && object && object->isWidgetType())
        return new HiddenIconAccessible(static_cast<QWidget*>(object));
    return nullptr;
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
    if (m_symbol == symbol)
        return;
    // The new value is stored before the signal goes out, so a slot that reads symbol() sees it;
    // the early return keeps two-way connections from looping.
    m_symbol = symbol;
    update();
    emit symbolChanged(symbol);
}

void PierLaneIcon::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    // The size policy is fixed, so the layout takes the side from sizeHint() and has to be told to
    // ask again.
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
    return SymbolCatalog::glyphPen(size, color);
}

void PierLaneIcon::paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size,
                         const QColor& color)
{
    SymbolCatalog::paint(painter, rect, symbol, size, color);
}

QSize PierLaneIcon::sizeHint() const
{
    // Rounded up so that a fractional size is not cut: 12.5 gives a side of 13.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void PierLaneIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_symbol, m_size, palette().color(foregroundRole()));
}

} // namespace pierlane
