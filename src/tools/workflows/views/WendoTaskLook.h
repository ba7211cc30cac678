#pragma once

// The few text styles the Ask Wendo window's sections share, over the desk
// tools' tokens: plain labels in a font and colour, the small semibold
// section titles, and the fainter greys of positions and step badges.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace pierlane::WendoTaskLook {

// A plain-text label in `font` and `colour`.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
// "FILES", "WORKFLOW", "REVIEW": the caption font, semibold, secondary.
QLabel* sectionTitle(const QString& text, QWidget* parent);
// The callout font: 12 points.
QFont callout();
// The header's title: 17 points, medium.
QFont secondTitle();
// Positions in the file list: white at 0.35.
QColor tertiary();
// The circle behind a step's number: white at 0.12.
QColor quaternary();

} // namespace pierlane::WendoTaskLook
