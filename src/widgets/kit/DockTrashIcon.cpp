/*
 * Asks the icon theme for the full or empty trash first and falls back to a grey symbol only when
 * the theme's icon is null.
 */
#include "widgets/kit/DockTrashIcon.h"

#include "platform/ThemeIcon.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QPixmap>

namespace pierlane {

QIcon DockTrashIcon::image(bool full)
{
    QIcon icon = themeIcon(full ? fullName : emptyName);
    if (!icon.isNull())
        return icon;
    const QPixmap symbol = SymbolCatalog::pixmap(full ? QStringLiteral("trash.fill") : QStringLiteral("trash"), 64, Qt::gray);
    return symbol.isNull() ? QIcon() : QIcon(symbol);
}

} // namespace pierlane
