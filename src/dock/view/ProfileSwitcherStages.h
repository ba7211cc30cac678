#pragma once

// The rules the profile switcher lives by, as pure functions: where its panel
// sits above the dock, which pointer positions count as inside or near, which
// stage follows from them (with the grace period after the pointer leaves),
// whether the dock panel's state allows the switcher at all, and how far the
// row slides and fades in each stage.
//
// Geometry is in Qt's global coordinates (origin top left, y down). The
// switcher rests 1 pt above the dock's top edge: its bottom edge lies 1 pt
// above the dock's top, centred on the dock. Rectangles contain a point on
// their top and left edges but not on their bottom and right edges, so the
// dock's first row of pixels belongs to the dock and the 1 pt gap to neither.

#include "foundation/RawValue.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace pierlane {

enum class ProfileSwitcherStage { tucked, peek, expanded };

QString rawValue(ProfileSwitcherStage value);
template <> std::optional<ProfileSwitcherStage> fromRawValue<ProfileSwitcherStage>(const QString& raw);
template <> const std::vector<ProfileSwitcherStage>& allCases<ProfileSwitcherStage>();

// The decision state carried from one evaluation to the next.
struct ProfileSwitcherPresence {
    ProfileSwitcherStage stage = ProfileSwitcherStage::tucked;
    // End of the grace period (seconds of uptime) after the pointer left the
    // inside area; none while no grace period runs.
    std::optional<double> lingerUntil;
    // The pointer was inside at the last evaluation and no grace period has
    // started since.
    bool wasInside = false;

    friend bool operator==(const ProfileSwitcherPresence&, const ProfileSwitcherPresence&) = default;
};

// What the switcher needs to know about the dock panel at one moment.
struct ProfileSwitcherParentVisibility {
    bool ordered = false;            // the dock panel is on screen
    bool activeSpace = false;        // it is on the current desktop
    bool occluded = false;           // its window is not exposed
    bool miniaturized = false;       // it is minimised
    bool ignoresMouseEvents = false; // it lets input pass through
    bool contentVisible = false;     // its content widget exists and is shown
    double alpha = 0;                // window opacity × content opacity (0 without content)
    QRectF contentFrame;             // visible part of the content, global coordinates
    QList<QRectF> screenFrames;      // every screen's frame, in the system's order

    // All of: on screen, on the current desktop, not occluded, not minimised,
    // taking input, content shown; alpha finite and above 0.01; a valid
    // content frame; and some valid screen frame overlapping it by at least
    // 1 × 1 pt.
    bool allowsSwitcher() const;
    // Not null, not empty, and every edge finite.
    static bool valid(const QRectF& rect);

    friend bool operator==(const ProfileSwitcherParentVisibility&, const ProfileSwitcherParentVisibility&) = default;
};

namespace ProfileSwitcherStages {

inline constexpr double width = 228;
inline constexpr double height = 30;
inline constexpr double gapAboveDock = 1;
inline constexpr double insideMargin = 4;
inline constexpr double nearMarginX = 32;
inline constexpr double nearMarginY = 24;
inline constexpr double minimumInterval = 1.0 / 30.0; // between two unforced evaluations
inline constexpr double gracePeriod = 0.8;
inline constexpr double tuckDelay = 0.25;
inline constexpr double minimumAlpha = 0.01;
inline constexpr double minimumOverlap = 1;

// Half-open containment: left and top edges in, right and bottom edges out.
bool contains(const QRectF& rect, const QPointF& point);

// The switcher's frame for a dock frame: centred on it, bottom edge 1 pt
// above its top edge, 228 × 30.
QRectF switcherFrame(const QRectF& dockFrame);

// Over the dock, or within 4 pt of the switcher's frame. (Open menus and
// interaction holds also count as inside; the caller adds them.)
bool pointerInside(const QRectF& dockFrame, const QRectF& switcher, const QPointF& pointer);
// Within the union of the dock and the switcher grown by 32 pt sideways and
// 24 pt above and below.
bool pointerNear(const QRectF& dockFrame, const QRectF& switcher, const QPointF& pointer);

// The next presence: inside expands and ends any grace period; leaving
// starts a 0.8 s grace period during which the switcher stays expanded;
// after it, peek when near and tucked otherwise.
ProfileSwitcherPresence decide(const ProfileSwitcherPresence& previous, bool inside, bool near, double now);

// How far the row is moved down towards the dock, and its opacity.
double rowOffset(ProfileSwitcherStage stage);
double rowOpacity(ProfileSwitcherStage stage);

} // namespace ProfileSwitcherStages
} // namespace pierlane
