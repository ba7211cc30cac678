#pragma once

// What each one-action utility widget shows and does: its view name, glyph,
// accent, layout, the two lines it reads from the kit and the one kit
// operation a click runs. The faces themselves hold nothing; every line is a
// pure function of the kit's published values, so a face can tell whether a
// kit change concerns it by comparing the lines it would draw.

#include "dock/model/WidgetKind.h"

#include <QIcon>
#include <QString>

class QMenu;

#include <functional>
#include <optional>
#include <vector>

namespace pierlane {

class DockStore;
class UtilityKit;

namespace UtilityFaces {

// The widget colour of a glyph.
enum class Accent { blue, cyan, green, orange, purple, primary, secondary };

enum class Layout {
    // A fixed title over the kit's status, neither line limited.
    standard,
    // The second line is at most one line, ending in an ellipsis.
    statusClipped,
    // The first line (a live value) is at most one line.
    valueClipped,
    // Glyph and lines follow a Boolean of the kit.
    twoState,
    // The kind draws a layout of its own.
    own,
};

struct Spec {
    WidgetKind kind = WidgetKind::wordCount;
    QString view;
    QString glyph;
    Accent accent = Accent::primary;
    Layout layout = Layout::standard;
    // The first line is a number or a time, in the readout font.
    bool readoutFont = false;
    std::function<QString(const UtilityKit&)> firstLine;
    std::function<QString(const UtilityKit&)> secondLine;
    // The glyph when it follows the kit (two-state faces); absent keeps
    // `glyph`.
    std::function<QString(const UtilityKit&)> liveGlyph;
    // A picture drawn in place of the glyph symbol, `pictureSide` points
    // square, for the face's current glyph (the trash face's full or empty
    // trash); absent draws the symbol.
    std::function<QIcon(const QString& glyph)> picture;
    double pictureSide = 0;
    // The accent when it follows the kit; absent keeps `accent`.
    std::function<Accent(const UtilityKit&)> liveAccent;
    // The one operation a click runs; absent for faces without a tap.
    std::function<void(UtilityKit&)> tap;
    // Runs each time the face comes on screen (a refresh of what it shows).
    std::function<void(UtilityKit&)> appear;
    // A face that is a menu: a click opens the menu these items fill.
    std::function<void(UtilityKit&, QMenu&)> menu;
    // The first line is drawn in the monospaced variant of its font.
    bool monospacedValue = false;
    // A pulsing shadow behind the glyph while `glowing` says so: the accent
    // at `glowOpacity`, `glowRadius` points, one swing every `glowPeriod`
    // seconds (there and back again).
    std::function<bool(const UtilityKit&)> glowing;
    double glowOpacity = 0;
    double glowRadius = 0;
    double glowPeriod = 0;
    // A face of the dock's own settings: its title comes from the store and
    // a click acts on the store instead of the kit.
    std::function<QString(const DockStore&)> storeTitle;
    std::function<void(DockStore&)> storeTap;
    // The face redraws from the clock this often while it is live (seconds;
    // 0 = only when the kit publishes).
    int timelineSeconds = 0;
};

// The face of a kind, or nothing for a kind that is no standard utility face.
const Spec* spec(WidgetKind kind);

// Every face, in the order of the rows below.
const std::vector<Spec>& all();

// The lines as a face draws them now.
struct Lines {
    QString glyph;
    Accent accent = Accent::primary;
    QString first;
    QString second;
    friend bool operator==(const Lines&, const Lines&) = default;
};
Lines lines(const Spec& spec, const UtilityKit& kit, const DockStore* store = nullptr);

// The rows, one group per family of faces; each lives in its own file.
std::vector<Spec> textRows();
std::vector<Spec> systemRows();
std::vector<Spec> readoutRows();
std::vector<Spec> generatorRows();
std::vector<Spec> calculatorRows();
std::vector<Spec> clockRows();
std::vector<Spec> clipRows();

} // namespace UtilityFaces
} // namespace pierlane
