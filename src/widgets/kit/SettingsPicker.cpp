#include "widgets/kit/SettingsPicker.h"

#include "widgets/kit/HitTarget.h"
#include "widgets/kit/SettingsStyle.h"

#include <QColor>
#include <QComboBox>
#include <QString>

namespace pierlane::SettingsPicker {

namespace {

QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

void apply(QComboBox* picker)
{
    if (!picker)
        return;
    picker->setPalette(SettingsStyle::palette());
    picker->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
                       "padding: 2px 10px; min-height: %6px; }"
                       "QComboBox:hover { background: %4; }"
                       "QComboBox:disabled { color: %5; }"
                       "QComboBox QAbstractItemView { background: rgb(28,28,28); color: %2; border: 1px solid %3; "
                       "selection-background-color: %4; selection-color: %2; outline: none; }")
            .arg(rgba(SettingsStyle::raised()), rgba(SettingsStyle::primary()), rgba(SettingsStyle::border()),
                 rgba(DeskToolStyle::hover()), rgba(SettingsStyle::muted()))
            .arg(HitTarget::minimumHeight - 6));
}

} // namespace pierlane::SettingsPicker
