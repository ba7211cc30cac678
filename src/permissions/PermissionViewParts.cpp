#include "permissions/PermissionViewParts.h"

#include "platform/PermissionSettingsHandoff.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace pierlane::PermissionViewParts {

QColor secondaryText()
{
    return WidgetStyle::secondary(true);
}

QColor tertiaryText()
{
    return WidgetStyle::tertiary(true);
}

void setTextColour(QWidget* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    label->setPalette(p);
}

QLabel* text(const QString& text, int pixelSize, const QColor& colour, QWidget* parent, QFont::Weight weight,
             bool wraps)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(wraps);
    setTextColour(label, colour);
    return label;
}

QLabel* symbol(const QString& symbol, int size, const QColor& colour, int frameWidth, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolCatalog::pixmap(symbol, size, colour, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedWidth(frameWidth);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QString());
    return label;
}

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QLabel* failureCaption(QWidget* parent)
{
    QLabel* caption = settingsCaption(PermissionSettingsHandoff::failedText, parent);
    caption->setObjectName(QStringLiteral("settings-failed"));
    caption->setVisible(false);
    return caption;
}

void showFailure(QLabel* caption, bool failed)
{
    // Hidden labels are skipped by screen readers; a shown one is read in order.
    caption->setVisible(failed);
}

// ---- FittingRowLayout ----

namespace {
int spacingOf(const QLayout* layout)
{
    const int spacing = layout->spacing();
    return spacing >= 0 ? spacing : 6;
}
} // namespace

FittingRowLayout::FittingRowLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FittingRowLayout::~FittingRowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FittingRowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FittingRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FittingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FittingRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> FittingRowLayout::visibleItems() const
{
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

QSize FittingRowLayout::rowSize() const
{
    const QList<QLayoutItem*> items = visibleItems();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items) {
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = qMax(height, hint.height());
    }
    if (items.size() > 1)
        width += spacingOf(this) * int(items.size() - 1);
    return QSize(width, height);
}

QSize FittingRowLayout::stackSize() const
{
    const QList<QLayoutItem*> items = visibleItems();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items) {
        const QSize hint = item->sizeHint();
        width = qMax(width, hint.width());
        height += hint.height();
    }
    if (items.size() > 1)
        height += spacingOf(this) * int(items.size() - 1);
    return QSize(width, height);
}

QSize FittingRowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    return rowSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FittingRowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return stackSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

bool FittingRowLayout::fitsSideBySide(int width) const
{
    const QMargins m = contentsMargins();
    return rowSize().width() <= width - m.left() - m.right();
}

int FittingRowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QSize content = fitsSideBySide(width) ? rowSize() : stackSize();
    return content.height() + m.top() + m.bottom();
}

void FittingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    m_stacked = !fitsSideBySide(rect.width());
    const int spacing = spacingOf(this);
    const int rowHeight = rowSize().height();
    int x = area.left();
    int y = area.top();
    for (QLayoutItem* item : visibleItems()) {
        const QSize hint = item->sizeHint();
        if (m_stacked) {
            item->setGeometry(QRect(QPoint(area.left(), y), QSize(qMin(hint.width(), area.width()), hint.height())));
            y += hint.height() + spacing;
        } else {
            // Vertically centred in the row.
            item->setGeometry(QRect(QPoint(x, area.top() + (rowHeight - hint.height()) / 2), hint));
            x += hint.width() + spacing;
        }
    }
}

} // namespace pierlane::PermissionViewParts
