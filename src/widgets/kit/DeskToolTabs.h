#pragma once

// The row of text tabs at the top of a desk tool window: one button per
// value, the selected one in medium weight with an accent underline as wide
// as its text. Clicking a tab only reports it; the owner sets the selection.
// Screen readers hear each tab by its title, and the selected one alone as
// selected. Given the system's appearance, the tabs' hover and press
// feedback follows Increase Contrast and Reduce Motion.

#include "widgets/kit/CompanionControlStyle.h"

#include <QStringList>
#include <QWidget>

namespace pierlane {

class DeskToolTab : public CompanionButton {
    Q_OBJECT
public:
    DeskToolTab(SystemAppearance& appearance, const QString& title, QWidget* parent = nullptr);
    // Without the system's appearance: every accessibility setting off.
    explicit DeskToolTab(const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The underline: 2 tall, inset 10 from each side, at the bottom edge.
    static constexpr double underlineHeight = 2;
    static constexpr double underlineInset = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(const QString& title);

    bool m_selected = false;
};

class DeskToolTabs : public QWidget {
    Q_OBJECT
public:
    // `appearance` outlives the tabs.
    DeskToolTabs(SystemAppearance& appearance, const QStringList& titles, QWidget* parent = nullptr);
    // Without the system's appearance: every accessibility setting off.
    explicit DeskToolTabs(const QStringList& titles, QWidget* parent = nullptr);

    // -1 (or any index out of range) selects no tab.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    DeskToolTab* tab(int index) const;
    int count() const { return int(m_tabs.size()); }

signals:
    void tabClicked(int index);

private:
    void build(const QStringList& titles, SystemAppearance* appearance);

    QList<DeskToolTab*> m_tabs;
    int m_current = -1;
};

} // namespace pierlane
