/*
 * Follows a Shift press from modifierChanged() to release(), with otherInput() and tick() able to
 * cancel it in between. Cancelling leaves the preview on while Shift is held and only stops the
 * press from toggling the latch. Signals are returned only when `previewing` changes, so a caller
 * gets no repeats.
 */
#include "dock/apps/DockShiftGesture.h"

namespace pierlane {

bool DockShiftGesture::allowed(const Conditions& now) const
{
    // An open menu blocks only the start of a press; during one it counts as busy() and cancels.
    return !now.otherModifierHeld && now.enabled && !(!isDown && now.menuOpen);
}

bool DockShiftGesture::busy(const Conditions& now)
{
    return now.keysHeld || now.mouseButtonDown || now.menuOpen;
}

DockShiftGesture::Actions DockShiftGesture::modifierChanged(const Conditions& now, bool shiftKey, double time)
{
    if (!isDown) {
        if (!now.shiftHeld)
            return {};
        // Judged as things were before this press began.
        const bool mayBegin = allowed(now) && shiftKey;
        isDown = true;
        pressedAt = time;
        if (mayBegin) {
            // A press that starts with a key or mouse button down still previews, but cannot
            // toggle the latch.
            cancelled = busy(now);
            previewForPress = true;
            const bool wasPreviewing = previewing;
            // Already true when latched, in which case no signal is sent.
            previewing = true;
            if (!wasPreviewing)
                return {Action{true}};
            return {};
        }
        // Followed, but shows nothing and cannot toggle the latch.
        cancelled = true;
        previewForPress = false;
        return {};
    }

    if (!allowed(now) || busy(now) || !shiftKey) {
        cancelled = true;
        if (!now.shiftHeld)
            return release();
        return {};
    }

    // The other Shift key went down or up while one is still held.
    if (now.shiftHeld)
        return {};
    // The toggle must come before release(), which copies the latch into the preview. Example:
    // down at 10.0 and up at 10.2 sets the latch, so the preview stays on without a signal; a
    // second such tap clears it and release() answers preview(false). A negative interval never
    // counts as a tap.
    if (!cancelled && previewForPress && pressedAt) {
        const double interval = time - *pressedAt;
        if (interval >= 0 && interval < quickTapLimit)
            latched = !latched;
    }
    return release();
}

void DockShiftGesture::otherInput()
{
    if (isDown)
        cancelled = true;
}

DockShiftGesture::Actions DockShiftGesture::tick(const Conditions& now)
{
    if ((now.otherModifierHeld || now.mouseButtonDown) && isDown)
        cancelled = true;
    if (now.enabled) {
        if (!now.shiftHeld)
            return release();
        return {};
    }
    // Repeated ticks while disabled send nothing more, as the first reset has already cleared
    // `previewing`.
    return reset(now.shiftHeld);
}

DockShiftGesture::Actions DockShiftGesture::release()
{
    isDown = false;
    cancelled = false;
    previewForPress = false;
    pressedAt.reset();
    const bool wasPreviewing = previewing;
    previewing = latched;
    if (previewing != wasPreviewing)
        return {Action{latched}};
    return {};
}

DockShiftGesture::Actions DockShiftGesture::reset(bool shiftHeld)
{
    const bool wasPreviewing = previewing;
    isDown = shiftHeld;
    cancelled = shiftHeld;
    previewForPress = false;
    pressedAt.reset();
    previewing = false;
    latched = false;
    if (wasPreviewing)
        return {Action{false}};
    return {};
}

DockShiftGesture::Actions DockShiftGesture::stop()
{
    const bool wasPreviewing = previewing;
    *this = DockShiftGesture{};
    if (wasPreviewing)
        return {Action{false}};
    return {};
}

} // namespace pierlane
