/*
 * Moves the keyboard focus to a window and later back to where it was. take() remembers the window
 * that was active or focused, sets the input hint, asks the window manager for activation and sets
 * the focus itself. giveBack() takes that entry out again, clears the hint and returns the focus
 * only if it is still in the window. The two are paired through m_previous, keyed by the window's
 * address, and giveBack() without an entry does nothing.
 */
#include "platform/linux/X11WindowKeyboardFocus.h"

#include "platform/linux/X11PinnedWindow.h"
#include "platform/linux/X11WindowFacts.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

constexpr uint32_t inputHintFlag = 1;    // WM_HINTS flags: the input field is set
constexpr int wmHintsLength = 9;         // CARD32 fields of WM_HINTS

xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeAtom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    // Checked before the copy: a missing or oddly typed property has no value of 32 bits to read,
    // and the result stays none.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&active, xcb_get_property_value(reply), sizeof active);
    std::free(reply);
    return active;
}

xcb_window_t inputFocus(xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

// Whether `focus` is `window` or lies inside it.
bool focusIsIn(xcb_connection_t* connection, xcb_window_t focus, xcb_window_t window)
{
    // None and pointer root are special focus values, not windows, so there is no tree to ask
    // about. The walk goes upwards from the focus and gives up after 32 levels.
    for (int depth = 0; focus != XCB_WINDOW_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 32; ++depth) {
        if (focus == window)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, focus), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        // Also ends the walk when the query failed, since both values are then none and compare
        // equal.
        if (parent == root)
            return false;
        focus = parent;
    }
    return false;
}

// Writes the input field of WM_HINTS, keeping whatever else Qt put there.
void setInputHint(xcb_connection_t* connection, xcb_window_t window, bool input)
{
    std::array<uint32_t, wmHintsLength> hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, wmHintsLength), nullptr);
    if (reply && reply->format == 32) {
        // A shorter property is copied as far as it goes: 32 bytes fill 8 fields and the ninth
        // stays zero. The limit keeps the copy inside the array.
        const int length = std::min(xcb_get_property_value_length(reply) / 4, wmHintsLength);
        std::memcpy(hints.data(), xcb_get_property_value(reply), size_t(length) * 4);
    }
    std::free(reply);
    // Adds the bit to the flags already there: flags of 2 become 3, so the other field marked
    // valid stays valid.
    hints[0] |= inputHintFlag;
    hints[1] = input ? 1 : 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        wmHintsLength, hints.data());
}

} // namespace

// Returns false, with nothing changed, when the window is not on screen or Qt has no X connection.
// True means that the requests were sent, not that the focus has arrived.
bool X11WindowKeyboardFocus::take(QWindow& window, quint32 timestamp)
{
    // The handle is tested first because winId() would create a native window for a QWindow that
    // has none.
    xcb_connection_t* connection = window.handle() ? qtXcbConnection() : nullptr;
    if (!connection || !window.isVisible())
        return false;
    const auto id = xcb_window_t(window.winId());
    // The X server refuses the focus for a window that is not viewable, and Qt's visible flag can
    // be ahead of the server.
    if (!windowIsViewable(connection, id))
        return false;
    const xcb_window_t root = rootOfWindow(connection, id);
    const xcb_atom_t activeAtom = pinnedWindowAtom(connection, "_NET_ACTIVE_WINDOW");

    xcb_window_t previous = activeAtom != XCB_ATOM_NONE ? activeWindow(connection, root, activeAtom)
                                                       : xcb_window_t(XCB_WINDOW_NONE);
    if (previous == XCB_WINDOW_NONE || previous == id) {
        // No window manager's answer: the window with the input focus.
        const xcb_window_t focus = inputFocus(connection);
        // The root, pointer root and the window itself are no place to return to, so none is
        // stored for them.
        previous = focus == root || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focusIsIn(connection, focus, id)
            ? xcb_window_t(XCB_WINDOW_NONE)
            : focus;
    }
    // Only the first take() records it. A repeated call, when the window may already be active,
    // keeps the original window to return to.
    if (!m_previous.contains(&window))
        m_previous.insert(&window, previous);

    // Sent ahead of the activation request on the same connection, so the hint is in place when
    // the window manager deals with the activation.
    setInputHint(connection, id, true);
    if (activeAtom != XCB_ATOM_NONE)
        requestWindowActivation(connection, root, activeAtom, id, timestamp, m_previous.value(&window));
    // A time older than the server's last focus change would be refused.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, timestamp ? timestamp : XCB_CURRENT_TIME);
    xcb_flush(connection);
    return true;
}

void X11WindowKeyboardFocus::giveBack(QWindow& window)
{
    if (!m_previous.contains(&window))
        return;
    // Removed before the connection is checked, so the next take() records afresh even if nothing
    // can be sent now.
    const xcb_window_t previous = m_previous.take(&window);
    xcb_connection_t* connection = window.handle() ? qtXcbConnection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    setInputHint(connection, id, false);
    // If the user has moved the focus elsewhere in the meantime, it stays there and only the hint
    // is withdrawn.
    if (focusIsIn(connection, inputFocus(connection), id)) {
        const xcb_window_t root = rootOfWindow(connection, id);
        // The remembered window may have been closed or hidden since. The focus then goes to
        // pointer root, where keys follow the pointer, instead of staying in this window.
        if (previous != XCB_WINDOW_NONE && windowIsViewable(connection, previous)) {
            const xcb_atom_t activeAtom = pinnedWindowAtom(connection, "_NET_ACTIVE_WINDOW");
            if (activeAtom != XCB_ATOM_NONE)
                requestWindowActivation(connection, root, activeAtom, previous, XCB_CURRENT_TIME, id);
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, previous, XCB_CURRENT_TIME);
        } else {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                XCB_CURRENT_TIME);
        }
    }
    // xcb buffers requests, so without the flush the hint and the focus change could wait until
    // something else is sent.
    xcb_flush(connection);
}

} // namespace pierlane
