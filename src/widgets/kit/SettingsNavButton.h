#pragma once

// The sidebar row that stands for one settings page: the page's symbol and
// title on a 32-point row across the sidebar. The selected row is drawn in
// the primary ink on a 7 % fill with a faint border (a clear one under
// increased contrast); an unselected row shows a hover fill while the pointer
// is over it and it is enabled, eased in and out over 0.12 s (at once under
// Reduce Motion). Pressed, the row dims as every settings button does; it
// never scales. Screen readers hear the title and whether it is selected.

#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SettingsPressStyle.h"

#include <QColor>
#include <QFont>

namespace pierlane {

class SettingsNavButton : public SettingsPressButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;
    static constexpr int horizontalPadding = 10;
    static constexpr int spacing = 10;
    static constexpr int symbolSize = 13;
    static constexpr int symbolFrameWidth = 16;
    static constexpr double cornerRadius = 5;
    static constexpr double hoverDuration = 0.12;

    // How a row is drawn in one state.
    struct Look {
        QColor fill;
        QColor border;
        QColor titleInk;
        QColor symbolInk;
        QFont::Weight titleWeight = QFont::Normal;

        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look look(bool selected, bool hovered, bool enabled, bool increasedContrast);

    // `appearance` gives Reduce Motion and the contrast; it outlives the row.
    // The row's clicks are its action.
    SettingsNavButton(SystemAppearance& appearance, SettingsPage page, bool selected, QWidget* parent = nullptr);
    ~SettingsNavButton() override;

    SettingsPage page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    // The look the row is drawn in now (the hover fill as far as it has eased).
    Look currentLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void paintRow(QPainter& painter, const QRectF& rect) const;

    SystemAppearance& m_appearance;
    SettingsPage m_page;
    bool m_selected = false;
    bool m_hovered = false;
    Animator* m_hover = nullptr;
};

} // namespace pierlane
