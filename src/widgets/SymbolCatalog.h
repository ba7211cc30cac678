#pragma once

// System symbol names ("plus", "music.note") drawn on this desktop: each name
// maps to a freedesktop symbolic icon of the installed theme, or to one of
// the product's own line glyphs where no theme icon fits. Symbols are drawn
// in one ink colour, like template images.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace pierlane::SymbolCatalog {

// The freedesktop icon name (symbolic variant) for the symbol; empty when the
// symbol is drawn by an own glyph or is unknown.
QString themeIconName(const QString& symbol);
// Whether the symbol is mapped to anything.
bool isKnown(const QString& symbol);
// Every mapped symbol name.
QStringList knownSymbols();

// The symbol in `ink`, `size` device-independent pixels square. An unknown
// symbol, or a theme icon that is not installed, gives a null pixmap.
QPixmap pixmap(const QString& symbol, int size, const QColor& ink, qreal devicePixelRatio = 1.0);
// The symbol as an icon in `ink` (normal) and `ink` at half opacity (disabled).
QIcon icon(const QString& symbol, const QColor& ink, int size = 16);

} // namespace pierlane::SymbolCatalog
