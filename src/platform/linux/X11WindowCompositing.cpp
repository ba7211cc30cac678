/*
 * Opens its own connection to the X server, both to answer questions about the compositor,
 * visuals, blur and shapes and to hear through XFixes when the compositor selection changes hands.
 * Waiting for a reply can draw events into xcb's queue, so the public queries schedule
 * processEvents() to empty it; that method compares the last notice with m_lastRunning and emits
 * on a difference. Writes to a window first pass through waitForToolkit(), since the window may
 * come from another connection. Without a working connection or a matching screen, queries return
 * false or nothing and writes do nothing.
 */
#include "platform/linux/X11WindowCompositing.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace pierlane {

namespace {

// xcb hands out replies allocated with malloc, so they are released with free. A null reply,
// meaning an error or a lost connection, is held as null and tested by the callers.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* value)
{
    return Reply<T>(value, &std::free);
}

constexpr const char* blurAtomName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

} // namespace

X11WindowCompositing::X11WindowCompositing(const QString& displayName, QObject* parent)
    : WindowCompositing(parent)
{
    const QByteArray name = displayName.toLocal8Bit();
    // xcb_connect() returns an object even on failure, so success is read from its error state. It
    // also stores the screen number from the display name: ":0.1" gives 1.
    m_xcb = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), &m_screen);
    if (xcb_connection_has_error(m_xcb))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    // The setup lists screens in order without an index, so the wanted one is reached by stepping:
    // screen 1 takes one step. If the list ends first, rem is 0 and no screen data is kept.
    for (int i = 0; i < m_screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_screenData = screens.rem > 0 ? screens.data : nullptr;
    if (!m_screenData)
        return;
    // Both extensions' answers in one round trip rather than one each.
    xcb_prefetch_extension_data(m_xcb, &xcb_shape_id);
    xcb_prefetch_extension_data(m_xcb, &xcb_xfixes_id);
    // Extension data belongs to the connection and must not be freed, hence a plain pointer
    // instead of Reply.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_xcb, &xcb_shape_id);
    m_shapeExtension = shape && shape->present;
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(m_screen);
    // Screen 0 gives "_NET_WM_CM_S0". The atom is created if missing, so the selection can be
    // watched before any compositor has started.
    m_compositorSelection = atom(selection.constData(), false);
    followCompositor();
}

X11WindowCompositing::~X11WindowCompositing()
{
    if (m_notifier) {
        // The owner may delete this object inside a receiver of the notice.
        m_notifier->setEnabled(false);
        // Deletion is left to the event loop, so the notifier outlives this object. It is disabled
        // first because xcb_disconnect() closes the descriptor it watches.
        m_notifier.release()->deleteLater();
    }
    if (m_xcb)
        xcb_disconnect(m_xcb);
}

void X11WindowCompositing::followCompositor()
{
    if (m_compositorSelection == XCB_ATOM_NONE)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_xcb, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // The server answers XFixes requests only after the version handshake.
    auto version = reply(xcb_xfixes_query_version_reply(
        m_xcb, xcb_xfixes_query_version(m_xcb, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version)
        return;
    // The server assigns event numbers to extensions at run time, so the base is kept for
    // recognising notices in processEvents().
    m_xfixesFirstEvent = xfixes->first_event;
    // Asked before the owner is read: a change after the reading always
    // comes as a notice.
    xcb_xfixes_select_selection_input(m_xcb, m_screenData->root, m_compositorSelection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(m_xcb);
    m_lastRunning = readCompositorRunning();
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_xcb), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11WindowCompositing::processEvents);
    // The reading above waited for a reply and may have queued a notice that arrived before the
    // notifier existed.
    scheduleProcessing();
}

// Events that a round trip has already moved from the socket into xcb's queue no longer wake the
// notifier, so a queued call collects them. The flag folds several queries in one turn of the
// event loop into a single call.
void X11WindowCompositing::scheduleProcessing()
{
    if (!m_notifier || m_processingScheduled)
        return;
    m_processingScheduled = true;
    QMetaObject::invokeMethod(this, &X11WindowCompositing::processEvents, Qt::QueuedConnection);
}

void X11WindowCompositing::processEvents()
{
    // Cleared before anything is emitted, so a receiver that queries this object can schedule
    // another pass.
    m_processingScheduled = false;
    if (!m_notifier)
        return;
    bool running = m_lastRunning;
    // A null event means either an empty queue or a broken connection; the error check after the
    // loop tells them apart.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
        // The top bit marks an event sent by another client and is masked off: 0xD7 and 0x57 both
        // compare as 0x57. Errors from unchecked requests arrive here too, with type 0, and are
        // just freed.
        if ((event->response_type & ~0x80) == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            // A destroyed owner window or a closed owner client leaves the
            // selection without an owner, whatever the notice names.
            if (notice->selection == m_compositorSelection)
                running = notice->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
                          && notice->owner != XCB_WINDOW_NONE;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_xcb)) {
        // The server went away: stop listening rather than spin on a socket
        // that stays readable.
        m_notifier->setEnabled(false);
        return;
    }
    // Notices are in the server's order; the last one holds. A compositor
    // that replaced another, or came and went in between, changed nothing.
    if (running == m_lastRunning)
        return;
    // Stored before the signal, and no member is touched after it, because a receiver may query or
    // delete this object.
    m_lastRunning = running;
    emit compositorRunningChanged(running);
}

bool X11WindowCompositing::connected() const
{
    return m_xcb && !xcb_connection_has_error(m_xcb) && m_screenData;
}

xcb_atom_t X11WindowCompositing::atom(const char* name, bool onlyIfExists)
{
    auto answer = reply(xcb_intern_atom_reply(
        m_xcb, xcb_intern_atom(m_xcb, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11WindowCompositing::readCompositorRunning()
{
    if (!connected() || m_compositorSelection == XCB_ATOM_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(
        m_xcb, xcb_get_selection_owner(m_xcb, m_compositorSelection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11WindowCompositing::compositorRunning()
{
    scheduleProcessing();
    // Reads the owner afresh and leaves m_lastRunning alone. The answer can therefore run ahead of
    // the signal, which still follows once the notice is processed.
    return readCompositorRunning();
}

bool X11WindowCompositing::hasAlphaVisual(WId window)
{
    scheduleProcessing();
    if (!connected())
        return false;
    auto attributes = reply(xcb_get_window_attributes_reply(
        m_xcb, xcb_get_window_attributes(m_xcb, xcb_window_t(window)), nullptr));
    if (!attributes)
        return false;
    // A window reports its visual but the screen groups visuals by depth, so the depth is found by
    // searching for the visual's number. A visual listed under depth 24 gives false, as does one
    // the screen does not list.
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(m_screenData); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == attributes->visual)
                return depths.data->depth == 32;
        }
    }
    return false;
}

bool X11WindowCompositing::blurOffered()
{
    scheduleProcessing();
    if (!connected())
        return false;
    // Looked up without creating it: if no client has ever interned the name, nobody can have
    // announced blur and the other round trips are skipped.
    const xcb_atom_t blur = atom(blurAtomName, true);
    if (blur == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = m_screenData->root;
    // Announced as a property of the root window ...
    auto own = reply(xcb_get_property_reply(m_xcb, xcb_get_property(m_xcb, 0, root, blur, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                            nullptr));
    if (own && own->type != XCB_ATOM_NONE)
        return true;
    // ... or among the supported hints.
    const xcb_atom_t supported = atom("_NET_SUPPORTED", true);
    if (supported == XCB_ATOM_NONE)
        return false;
    auto list = reply(xcb_get_property_reply(
        m_xcb, xcb_get_property(m_xcb, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!list || list->type != XCB_ATOM_ATOM || list->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    // The value length is in bytes: 40 bytes are 10 atoms.
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == blur)
            return true;
    }
    return false;
}

void X11WindowCompositing::setToolkitConnection(xcb_connection_t* connection)
{
    m_toolkit = connection;
    // Lets a null connection count as a choice: waitForToolkit() then skips the wait instead of
    // looking up Qt's connection. Windows settled against the previous connection are forgotten.
    m_toolkitChosen = true;
    m_settledWindows.clear();
}

// The server keeps order within one connection but not between two, so a request sent here could
// arrive before the toolkit's request that creates the window and fail. One round trip per window
// on the toolkit's connection prevents that.
void X11WindowCompositing::waitForToolkit(xcb_window_t window)
{
    if (m_settledWindows.contains(window))
        return;
    if (!m_toolkitChosen) {
        m_toolkit = qtXcbConnection();
        m_toolkitChosen = true;
    }
    if (m_toolkit && !xcb_connection_has_error(m_toolkit))
        std::free(xcb_get_input_focus_reply(m_toolkit, xcb_get_input_focus(m_toolkit), nullptr));
    // Window numbers come back only after the client's range runs out; a
    // bound keeps a long-running program's list small all the same.
    if (m_settledWindows.size() >= 1024)
        m_settledWindows.clear();
    m_settledWindows.insert(window);
}

void X11WindowCompositing::setBlurBehind(WId window, bool enabled)
{
    scheduleProcessing();
    if (!connected())
        return;
    const xcb_atom_t blur = atom(blurAtomName, false);
    if (blur == XCB_ATOM_NONE)
        return;
    waitForToolkit(xcb_window_t(window));
    // The property is written with no values; its mere presence is what blurBehind() reads back as
    // enabled.
    if (enabled)
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, xcb_window_t(window), blur, XCB_ATOM_CARDINAL, 32, 0,
                            nullptr);
    else
        xcb_delete_property(m_xcb, xcb_window_t(window), blur);
    xcb_flush(m_xcb);
}

bool X11WindowCompositing::blurBehind(WId window)
{
    scheduleProcessing();
    if (!connected())
        return false;
    const xcb_atom_t blur = atom(blurAtomName, true);
    if (blur == XCB_ATOM_NONE)
        return false;
    auto value = reply(xcb_get_property_reply(
        m_xcb, xcb_get_property(m_xcb, 0, xcb_window_t(window), blur, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return value && value->type != XCB_ATOM_NONE;
}

// No region removes the shape and restores the default, while an empty region sets a shape that
// covers nothing. Both shape kinds share this path.
void X11WindowCompositing::writeShape(WId window, uint8_t kind, const std::optional<QRegion>& region)
{
    scheduleProcessing();
    if (!connected() || !m_shapeExtension)
        return;
    const auto id = xcb_window_t(window);
    waitForToolkit(id);
    if (!region) {
        xcb_shape_mask(m_xcb, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_PIXMAP_NONE);
    } else {
        std::vector<xcb_rectangle_t> rectangles;
        for (const QRect& rect : *region)
            rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                  uint16_t(rect.height())});
        // An empty list is a valid shape: the window takes no input at all.
        xcb_shape_rectangles(m_xcb, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.data());
    }
    // No reply is waited for here, so without the flush the request could stay in xcb's output
    // buffer.
    xcb_flush(m_xcb);
}

// Returns nothing when no answer came, and an empty region when the shape has no rectangles.
// Callers check the connection and the extension first.
std::optional<QRegion> X11WindowCompositing::readShapeRectangles(WId window, uint8_t kind)
{
    auto list = reply(xcb_shape_get_rectangles_reply(m_xcb, xcb_shape_get_rectangles(m_xcb, xcb_window_t(window), kind),
                                                     nullptr));
    if (!list)
        return std::nullopt;
    QRegion region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(list.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(list.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

void X11WindowCompositing::setShape(WId window, const std::optional<QRegion>& region)
{
    writeShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

std::optional<QRegion> X11WindowCompositing::shape(WId window)
{
    scheduleProcessing();
    if (!connected() || !m_shapeExtension)
        return std::nullopt;
    const auto id = xcb_window_t(window);
    auto extents = reply(xcb_shape_query_extents_reply(m_xcb, xcb_shape_query_extents(m_xcb, id), nullptr));
    // An unshaped window also reports a rectangle, its own, so the flag is needed to tell it from
    // a shaped one.
    if (!extents || !extents->bounding_shaped)
        return std::nullopt;
    return readShapeRectangles(window, XCB_SHAPE_SK_BOUNDING);
}

void X11WindowCompositing::setInputShape(WId window, const std::optional<QRegion>& region)
{
    writeShape(window, XCB_SHAPE_SK_INPUT, region);
}

std::optional<QRegion> X11WindowCompositing::inputShape(WId window)
{
    scheduleProcessing();
    if (!connected() || !m_shapeExtension)
        return std::nullopt;
    const auto id = xcb_window_t(window);
    // The server has no flag for an input-shaped window: an input region that
    // is exactly the window's rectangle counts as unshaped.
    auto geometry = reply(xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, id), nullptr));
    if (!geometry)
        return std::nullopt;
    std::optional<QRegion> region = readShapeRectangles(window, XCB_SHAPE_SK_INPUT);
    // For a 200 by 100 window, the region (0, 0, 200, 100) returns nothing, even if it was set
    // explicitly. An empty region differs from it and is returned as it is.
    if (region && *region == QRegion(0, 0, geometry->width, geometry->height))
        return std::nullopt;
    return region;
}

} // namespace pierlane
