#include "clipboard/views/ClipboardManagerCategories.h"

#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

constexpr double symbolSize = 12;
constexpr double pieceSpacing = 5;
constexpr double underlineHeight = 2;
constexpr double underlineOpacity = 0.65;
constexpr double countOpacity = 0.65;
constexpr double secondaryOpacity = 0.6;

} // namespace

ClipboardManagerCategoryButton::ClipboardManagerCategoryButton(ClipboardManagerCategory category, bool compact,
                                                               QWidget* parent)
    : QAbstractButton(parent)
    , m_category(category)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("clipboard.category.") + rawValue(category).toLower());
    // The title alone: the count beside "History" is not part of the name.
    setAccessibleName(rawValue(category));
    // Screen readers hear the chosen filter as the checked one of the row.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedHeight(compact ? 22 : 30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ClipboardManagerCategoryButton::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    setChecked(chosen);
    updateGeometry();
    update();
}

void ClipboardManagerCategoryButton::setCount(qint64 count)
{
    if (m_count == count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

bool ClipboardManagerCategoryButton::showsSymbol() const
{
    return !m_compact && !categorySymbol(m_category).isEmpty();
}

QString ClipboardManagerCategoryButton::labelText() const
{
    if (m_category != ClipboardManagerCategory::all)
        return rawValue(m_category);
    return rawValue(m_category) + QLatin1Char(' ') + QString::number(m_count);
}

QFont ClipboardManagerCategoryButton::labelFont() const
{
    return NativeTypography::systemFont(m_compact ? 10 : 12, m_chosen ? QFont::DemiBold : QFont::Normal);
}

double ClipboardManagerCategoryButton::padding() const
{
    return m_compact ? 9 : 13;
}

QSize ClipboardManagerCategoryButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    double width = metrics.horizontalAdvance(rawValue(m_category));
    if (showsSymbol())
        width += symbolSize + pieceSpacing;
    if (m_category == ClipboardManagerCategory::all) {
        // The width of the widest digits, so the row does not jump as the count changes.
        width += pieceSpacing + metrics.horizontalAdvance(QString(QString::number(m_count).size(), QLatin1Char('0')));
    }
    return QSize(int(std::ceil(width + 2 * padding())), m_compact ? 22 : 30);
}

void ClipboardManagerCategoryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor primary = palette().color(QPalette::WindowText);
    QColor ink = primary;
    if (!m_chosen)
        ink.setAlphaF(primary.alphaF() * secondaryOpacity);
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double x = padding();
    const QRectF band(0, 0, width(), height());
    if (showsSymbol()) {
        PierLaneIcon::paint(painter, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize),
                            categorySymbol(m_category), symbolSize, ink);
        x += symbolSize + pieceSpacing;
    }
    const QString title = rawValue(m_category);
    painter.setPen(ink);
    const double titleWidth = metrics.horizontalAdvance(title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, band.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += titleWidth;
    if (m_category == ClipboardManagerCategory::all) {
        x += pieceSpacing;
        QColor countInk = ink;
        countInk.setAlphaF(ink.alphaF() * countOpacity);
        painter.setPen(countInk);
        QFont digits = font;
        digits.setStyleHint(QFont::Monospace);
        painter.setFont(digits);
        painter.drawText(QRectF(x, 0, band.width() - x, band.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::number(m_count));
    }
    if (m_chosen) {
        QColor line = primary;
        line.setAlphaF(primary.alphaF() * underlineOpacity);
        const QRectF capsule(padding(), band.height() - underlineHeight, band.width() - 2 * padding(),
                             underlineHeight);
        QPainterPath path;
        path.addRoundedRect(capsule, underlineHeight / 2, underlineHeight / 2);
        painter.fillPath(path, line);
    }
}

ClipboardManagerCategories::ClipboardManagerCategories(ClipboardManagerCategory selection, qint64 count,
                                                       bool compact, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_count(count)
    , m_compact(compact)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(compact ? 4 : 8);
    for (ClipboardManagerCategory category : allCases<ClipboardManagerCategory>()) {
        auto* button = new ClipboardManagerCategoryButton(category, compact, this);
        button->setChosen(category == selection);
        button->setCount(count);
        connect(button, &QAbstractButton::clicked, this, [this, category] { emit selectionWritten(category); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    // The row keeps its ideal width: titles are never squeezed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void ClipboardManagerCategories::setSelection(ClipboardManagerCategory selection)
{
    m_selection = selection;
    for (ClipboardManagerCategoryButton* button : m_buttons)
        button->setChosen(button->category() == selection);
}

void ClipboardManagerCategories::setCount(qint64 count)
{
    m_count = count;
    for (ClipboardManagerCategoryButton* button : m_buttons)
        button->setCount(count);
}

ClipboardManagerCategoryButton* ClipboardManagerCategories::button(ClipboardManagerCategory category) const
{
    for (ClipboardManagerCategoryButton* button : m_buttons) {
        if (button->category() == category)
            return button;
    }
    return nullptr;
}

} // namespace pierlane
