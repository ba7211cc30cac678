/*
 * Gives a combo box its settings look by setting a palette and then a style sheet filled in from
 * the shared colours.
 */
#include "widgets/kit/SettingsPicker.h"

#include "widgets/kit/HitTarget.h"
#include "widgets/kit/SettingsStyle.h"

#include <QColor>
#include <QComboBox>
#include <QString>

namespace pierlane::SettingsPicker {

void apply(QComboBox* picker)
{
    // A null picker is ignored.
    if (!picker)
        return;
    const auto css = &SettingsStyle::styleSheetColour;
    picker->setPalette(SettingsStyle::palette());
    // In a style sheet min-height covers the content only. The 2px padding and 1px border, above
    // and below, add 6px, so 6 is taken off to make the whole box at least
    // HitTarget::minimumHeight tall.
    picker->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
                       "padding: 2px 10px; min-height: %6px; }"
                       "QComboBox:hover { background: %4; }"
                       "QComboBox:disabled { color: %5; }"
                       "QComboBox QAbstractItemView { background: rgb(28,28,28); color: %2; border: 1px solid %3; "
                       "selection-background-color: %4; selection-color: %2; outline: none; }")
            .arg(css(SettingsStyle::raised()), css(SettingsStyle::primary()), css(SettingsStyle::border()),
                 css(DeskToolStyle::hover()), css(SettingsStyle::muted()))
            .arg(HitTarget::minimumHeight - 6));
}

} // namespace pierlane::SettingsPicker
