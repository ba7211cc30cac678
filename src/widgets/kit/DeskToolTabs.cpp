/*
 * Builds a row of tab buttons and keeps one index that decides which of them looks selected. A
 * click goes to the row, which reapplies its current index to the tabs and then emits the clicked
 * position; the look moves only when setCurrentIndex is given another index. Each tab turns its
 * own selected flag into font, colours, checked state and underline.
 */
#include "widgets/kit/DeskToolTabs.h"

#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

CompanionControlStyle tabStyle()
{
    return CompanionControlStyle{true, DeskToolStyle::primaryLabel(), 0, std::nullopt};
}

} // namespace

DeskToolTab::DeskToolTab(SystemAppearance& appearance, const QString& title, QWidget* parent)
    : CompanionButton(appearance, tabStyle(), parent)
{
    build(title);
}

DeskToolTab::DeskToolTab(const QString& title, QWidget* parent)
    : CompanionButton(tabStyle(), parent)
{
    build(title);
}

void DeskToolTab::build(const QString& title)
{
    exposeSelectionToAccessibility(
        QString::fromLatin1(staticMetaObject.className()),
        AccessibleSelection{QAccessible::PageTab,
                            [](const QWidget* widget) { return static_cast<const DeskToolTab*>(widget)->isSelected(); },
                            true});
    setText(title);
    setAccessibleName(title);
    setLabelPadding(10);
    setFixedHeight(32);
    // The flag is already false, so this only applies the unselected font, colours and checked
    // state; no selection change is announced while the tab is being built.
    setSelected(false);
}

void DeskToolTab::setSelected(bool selected)
{
    // Compared before the flag is overwritten, so reapplying the same state restores the look
    // without a second announcement to screen readers.
    const bool changed = m_selected != selected;
    m_selected = selected;
    setFont(NativeTypography::systemFont(12, selected ? QFont::Medium : QFont::Normal));
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, selected ? DeskToolStyle::primaryLabel() : DeskToolStyle::secondaryLabel());
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    setPalette(palette);
    // The selected tab alone carries the selected trait.
    setCheckable(true);
    setChecked(selected);
    // The two font weights can give the text different widths, so the layout has to ask for the
    // size again.
    updateGeometry();
    update();
    if (changed)
        announceSelectionChange(this);
}

void DeskToolTab::paintEvent(QPaintEvent* event)
{
    CompanionButton::paintEvent(event);
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tab 80 wide and 32 high gets a bar at x 10, y 30, 60 wide and 2 high.
    const QRectF bar(underlineInset, height() - underlineHeight, width() - 2 * underlineInset, underlineHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, underlineHeight / 2, underlineHeight / 2);
    painter.fillPath(capsule, DeskToolStyle::accent());
}

DeskToolTabs::DeskToolTabs(SystemAppearance& appearance, const QStringList& titles, QWidget* parent)
    : QWidget(parent)
{
    build(titles, &appearance);
}

DeskToolTabs::DeskToolTabs(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
{
    build(titles, nullptr);
}

void DeskToolTabs::build(const QStringList& titles, SystemAppearance* appearance)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < titles.size(); ++i) {
        auto* tab = appearance ? new DeskToolTab(*appearance, titles[i], this) : new DeskToolTab(titles[i], this);
        // A click reports the tab; the selection is the owner's to set, so a
        // click never toggles the look on its own.
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            // The tabs are checkable, so Qt has already flipped the clicked one's checked state by
            // now. Reapplying the current index undoes that before the owner hears of the click.
            setCurrentIndex(m_current);
            emit tabClicked(i);
        });
        row->addWidget(tab);
        m_tabs.append(tab);
    }
}

void DeskToolTabs::setCurrentIndex(int index)
{
    // Stored as given, even out of range: 7 with three tabs deselects them all, and currentIndex()
    // then returns 7.
    m_current = index;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setSelected(i == index);
}

DeskToolTab* DeskToolTabs::tab(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr;
}

} // namespace pierlane
