/*
 * Styles push buttons through a style sheet built from the settings colours, either one button at
 * a time or for all the non-flat ones in a pane.
 */
#include "widgets/kit/SettingsButtonLook.h"

#include "widgets/kit/HitTarget.h"
#include "widgets/kit/SettingsStyle.h"

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace pierlane::SettingsButtonLook {

// A null button is ignored. The call replaces whatever style sheet the button had.
void apply(QPushButton* button)
{
    if (!button)
        return;
    // The sheet's pressed rule follows its hover rule because a pressed button is usually hovered
    // too, and the later of two equal rules wins. The border colour, %3, also serves as the
    // pressed background.
    const auto css = &SettingsStyle::styleSheetColour;
    // Border 1 and padding 3 on each side around the content's least height.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
                       "padding: 3px 10px; min-height: %6px; }"
                       "QPushButton:hover { background: %4; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { color: %5; }"
                       "QPushButton::menu-indicator { subcontrol-position: right center; "
                       "subcontrol-origin: padding; right: 2px; }")
            .arg(css(SettingsStyle::raised()), css(SettingsStyle::primary()), css(SettingsStyle::border()),
                 css(DeskToolStyle::hover()), css(SettingsStyle::muted()))
            .arg(HitTarget::minimumHeight - 8));
}

void applyWithin(QWidget* pane)
{
    if (!pane)
        return;
    pane->setPalette(SettingsStyle::palette());
    // The search covers nested children but only those present now; buttons added later need their
    // own apply().
    for (QPushButton* button : pane->findChildren<QPushButton*>()) {
        if (!button->isFlat())
            apply(button);
    }
}

} // namespace pierlane::SettingsButtonLook
