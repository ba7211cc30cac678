/*
 * Fills a notch presentation from four geometries resolved for the same fixed screen, so its sizes
 * depend on nothing but the expanded flag.
 */
#include "devtools/stress/NativeToolsPreviewConfigure.h"

#include "notch/NotchGeometry.h"
#include "notch/NotchPresentation.h"

namespace pierlane {

namespace {

NotchGeometry synthetic(bool expanded, bool showsActivity)
{
    using namespace NativeToolsPreview;
    return NotchGeometry::resolve(syntheticScreen, syntheticSafeTop, syntheticCutoutWidth, expanded, syntheticScale,
                                  showsActivity, false, 0, 0);
}

} // namespace

void NativeToolsPreview::configure(NotchPresentation& presentation, bool expanded)
{
    // Only this geometry follows the flag; the other three are the same on each call. With
    // expanded false it equals the resting one, yet the content width and header height still come
    // from the open one.
    const NotchGeometry asked = synthetic(expanded, false);
    const NotchGeometry open = synthetic(true, false);
    const NotchGeometry resting = synthetic(false, false);
    const NotchGeometry withActivity = synthetic(false, true);
    presentation.setExpanded(expanded);
    presentation.setContentVisible(expanded);
    presentation.setSize(asked.frame.size());
    presentation.setContentWidth(open.frame.width());
    presentation.setHeaderHeight(open.headerHeight);
    presentation.setCompactHeaderHeight(resting.headerHeight);
    presentation.setCompactWidth(resting.frame.width());
    presentation.setIdleWidth(resting.frame.width());
    // Activity widens nothing but this value, since the compact and idle widths use the geometry
    // without it.
    presentation.setPlaybackWidth(withActivity.frame.width());
    presentation.setCutoutWidth(asked.cutoutWidth);
}

} // namespace pierlane
