/*
 * Turns dock geometry, pointer position and time into the stage the switcher should show, without
 * keeping state between calls. A caller derives the frame with switcherFrame, tests the pointer
 * against it with pointerInside and pointerNear, and feeds both answers to decide along with the
 * presence it returned last time. The resulting stage then selects the row's offset and opacity.
 * allowsSwitcher is a separate gate that looks at the dock panel alone.
 */
#include "dock/view/ProfileSwitcherStages.h"

#include <cmath>

namespace pierlane {

QString rawValue(ProfileSwitcherStage value)
{
    switch (value) {
    case ProfileSwitcherStage::tucked:
        return QStringLiteral("tucked");
    case ProfileSwitcherStage::peek:
        return QStringLiteral("peek");
    case ProfileSwitcherStage::expanded:
        return QStringLiteral("expanded");
    }
    return {};
}

template <> std::optional<ProfileSwitcherStage> fromRawValue<ProfileSwitcherStage>(const QString& raw)
{
    // The match is exact and case-sensitive; any other string, the empty one included, gives
    // nullopt.
    for (ProfileSwitcherStage stage : allCases<ProfileSwitcherStage>()) {
        if (rawValue(stage) == raw)
            return stage;
    }
    return std::nullopt;
}

template <> const std::vector<ProfileSwitcherStage>& allCases<ProfileSwitcherStage>()
{
    static const std::vector<ProfileSwitcherStage> all{ProfileSwitcherStage::tucked, ProfileSwitcherStage::peek,
                                                       ProfileSwitcherStage::expanded};
    return all;
}

bool ProfileSwitcherParentVisibility::valid(const QRectF& rect)
{
    // QRectF stores position and size, so testing right and bottom also catches an infinite width
    // or height.
    const bool finite = std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.right())
        && std::isfinite(rect.bottom());
    return finite && !rect.isNull() && !rect.isEmpty();
}

bool ProfileSwitcherParentVisibility::allowsSwitcher() const
{
    if (!ordered || !activeSpace || occluded || miniaturized || ignoresMouseEvents || !contentVisible)
        return false;
    // NaN fails every comparison and would slip past the threshold without the finite test. An
    // alpha of exactly 0.01 is still refused.
    if (!std::isfinite(alpha) || alpha <= ProfileSwitcherStages::minimumAlpha)
        return false;
    if (!valid(contentFrame))
        return false;
    for (const QRectF& screen : screenFrames) {
        if (!valid(screen))
            continue;
        // The overlap has to be reached on one screen; slivers on two screens are not added up.
        const QRectF overlap = screen.intersected(contentFrame);
        if (!overlap.isNull() && overlap.width() >= ProfileSwitcherStages::minimumOverlap
            && overlap.height() >= ProfileSwitcherStages::minimumOverlap)
            return true;
    }
    return false;
}

namespace ProfileSwitcherStages {

bool contains(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

// A dock with left 100, top 800 and width 400 has its centre at x 300, so the frame starts at 186,
// 769 and ends at y 799.
QRectF switcherFrame(const QRectF& dockFrame)
{
    // Converted from a bottom-left origin, where the switcher's lower edge is
    // the dock's upper edge plus 1: here y grows downwards, so the switcher's
    // bottom is the dock's top minus 1.
    return QRectF(dockFrame.center().x() - width / 2, dockFrame.top() - gapAboveDock - height, width, height);
}

bool pointerInside(const QRectF& dockFrame, const QRectF& switcher, const QPointF& pointer)
{
    // The 4 pt margin reaches 3 pt into the dock, so a pointer crossing the 1 pt gap beneath the
    // switcher stays inside.
    return contains(dockFrame, pointer)
        || contains(switcher.adjusted(-insideMargin, -insideMargin, insideMargin, insideMargin), pointer);
}

bool pointerNear(const QRectF& dockFrame, const QRectF& switcher, const QPointF& pointer)
{
    const QRectF area = dockFrame.united(switcher).adjusted(-nearMarginX, -nearMarginY, nearMarginX, nearMarginY);
    return contains(area, pointer);
}

ProfileSwitcherPresence decide(const ProfileSwitcherPresence& previous, bool inside, bool near, double now)
{
    ProfileSwitcherPresence next = previous;
    if (inside) {
        next.lingerUntil.reset();
        next.wasInside = true;
        next.stage = ProfileSwitcherStage::expanded;
    } else if (previous.wasInside) {
        // Clearing wasInside makes this branch run once per departure, so later evaluations cannot
        // push the deadline back. Leaving at 10.0 keeps the stage expanded until 10.8, whether or
        // not the pointer is near.
        next.lingerUntil = now + gracePeriod;
        next.wasInside = false;
        next.stage = ProfileSwitcherStage::expanded;
    } else if (previous.lingerUntil && now < *previous.lingerUntil) {
        next.stage = ProfileSwitcherStage::expanded;
    } else {
        next.lingerUntil.reset();
        next.stage = near ? ProfileSwitcherStage::peek : ProfileSwitcherStage::tucked;
    }
    return next;
}

double rowOffset(ProfileSwitcherStage stage)
{
    // In the 30 pt high view, 19 leaves the top 8 pt of each pill showing and 31 moves the row out
    // completely.
    switch (stage) {
    case ProfileSwitcherStage::expanded:
        return 0;
    case ProfileSwitcherStage::peek:
        return 19;
    case ProfileSwitcherStage::tucked:
        return 31;
    }
    return 31;
}

double rowOpacity(ProfileSwitcherStage stage)
{
    switch (stage) {
    case ProfileSwitcherStage::expanded:
        return 1;
    case ProfileSwitcherStage::peek:
        return 0.6;
    case ProfileSwitcherStage::tucked:
        return 0;
    }
    return 0;
}

} // namespace ProfileSwitcherStages
} // namespace pierlane
