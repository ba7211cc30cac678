#pragma once

// The desk tools' colours. The widget palette borrows the accent and the
// status colours from here, so the desk tools and the widgets share one mint.

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

namespace pierlane {

class SystemAppearance;

// A named colour that follows the appearance it is drawn in: the dark value
// under a dark appearance, the light one otherwise (an unknown appearance
// counts as light). The values are 24-bit sRGB numbers 0xRRGGBB; a top byte
// is ignored and the colour is always opaque.
struct DeskToolAdaptiveColor {
    QString name;
    std::uint32_t light = 0;
    std::uint32_t dark = 0;

    QColor resolve(bool darkAppearance) const;
    // As drawn under `appearance` now.
    QColor resolve(const SystemAppearance& appearance) const;

    friend bool operator==(const DeskToolAdaptiveColor&, const DeskToolAdaptiveColor&) = default;
};

} // namespace pierlane

namespace pierlane::DeskToolStyle {

// The prefix of every adaptive colour's name.
inline const QString adaptivePrefix = QStringLiteral("PierLane.Tool.");

// The colour named adaptivePrefix + `name` that resolves to `dark` under a
// dark appearance and to `light` otherwise.
DeskToolAdaptiveColor adaptive(const QString& name, std::uint32_t light, std::uint32_t dark);

// The opaque sRGB colour of 0xRRGGBB; the top byte is ignored.
QColor rgb(std::uint32_t value);

// The desk-tool accent, sRGB 0.64, 0.89, 0.79.
QColor accent();
// The desk tools' secondary text colour: white at 0.6.
QColor secondary();
// Success is shown in the accent colour itself.
QColor success();
// sRGB 1.0, 0.78, 0.42.
QColor warning();
// sRGB 1.0, 0.48, 0.49.
QColor error();

// The stop opacities of the window backdrop's black, top to bottom.
inline constexpr std::array<double, 6> backdropOpacities{1.0, 0.99, 0.97, 0.93, 0.88, 0.84};

// The tool windows are drawn for a dark surface; these are its tokens, plain
// sRGB colours that do not change with the appearance.
// Opaque backgrounds (the editor's loading badge): grey 0.055.
QColor background();
// Main text, and the text of plain action buttons: white at 0.94.
QColor primary();
// Hairlines between regions: white at 0.07.
QColor separator();
// The fill of inset fields: black at 0.2.
QColor inset();
// Side and input panes: black at 0.18.
QColor sidebar();
// A chosen row: the accent at 0.12.
QColor selection();
// A hovered row, and the hover fill of plain action buttons: white at 0.085.
QColor hover();
// The resting fill of plain action buttons: white at 0.055.
QColor raised();
// The faint fill of side panes: white at 0.018.
QColor canvas();
// The system's label colours in the tool windows' dark appearance, for
// controls the desk tools draw in the system's styles rather than their own
// tokens (the tabs, the panel toggle): white at 0.85 and at 0.55.
QColor primaryLabel();
QColor secondaryLabel();
// Titles: the system font at 20 points, medium.
QFont title();
// The body font: the regular system font at 13 points.
QFont body();
// Headings: the system font at 13 points, semibold.
QFont heading();
// Captions: the regular system font at 11 points.
QFont caption();

} // namespace pierlane::DeskToolStyle
