#pragma once

// System symbol names ("plus", "music.note") drawn on this desktop: a name in
// PierLaneGlyph's set is stroked from that glyph, a few more are drawn here,
// and the rest map to a freedesktop symbolic icon of the installed theme, as
// do the system's named template images a control may ask for
// ("BluetoothTemplate").
// Symbols are drawn in one ink colour, like template images. This is the one
// drawing path for symbols; PierLaneIcon draws through it too.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace pierlane::SymbolCatalog {

// The freedesktop icon name (symbolic variant) for the symbol; empty when the
// symbol is drawn by an own glyph or is unknown.
QString themeIconName(const QString& symbol);
// Whether the symbol is mapped to anything.
bool isKnown(const QString& symbol);
// Every mapped symbol name.
QStringList knownSymbols();

// The stroke of the line glyphs for a symbol of `size` points: width
// size / 12, round caps and joins, miter limit 10.
QPen glyphPen(double size, const QColor& ink);

// Draws the symbol in `ink` in a `size` x `size` frame centred in `rect`; an
// unknown symbol, or a theme icon that is not installed, draws nothing.
void paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& ink);

// The symbol in `ink`, `size` device-independent pixels square. An unknown
// symbol, or a theme icon that is not installed, gives a null pixmap.
QPixmap pixmap(const QString& symbol, int size, const QColor& ink, qreal devicePixelRatio = 1.0);
// The symbol as an icon in `ink` (normal) and `ink` at half opacity (disabled).
QIcon icon(const QString& symbol, const QColor& ink, int size = 16);

// The symbol as a menu item's icon, inked as the menu draws its own text:
// the text colour of `palette` for a resting item, its highlighted text
// colour for the item under the pointer, its disabled text colour for a
// disabled item. A light menu gets dark symbols, a dark menu light ones.
QIcon menuIcon(const QString& symbol, const QPalette& palette, int size = 16);

// A button's label: an optional symbol of `symbolSize` followed by a title in
// `font`, `labelSpacing` apart. Its natural size:
inline constexpr int labelSpacing = 5;
QSize labelSize(const QFont& font, const QString& symbol, int symbolSize, const QString& text);
// ... and the label drawn in `ink`, centred horizontally in `rect` and
// vertically centred.
void paintLabel(QPainter& painter, const QRectF& rect, const QFont& font, const QString& symbol, int symbolSize,
                const QString& text, const QColor& ink);

} // namespace pierlane::SymbolCatalog
