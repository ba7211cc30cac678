/*
 * Reads pixels, window frames and monitors from the X server, with a new short connection for each
 * operation; only preflight keeps one between calls. The screen and window grabs all end in
 * grabWindowArea, the screen being grabbed as the root window, and a null area stands for the
 * whole window on that path. Failures come back as an empty result plus a code in the optional
 * error: one code for a display that does not answer, another for a grab that was refused. Windows
 * can vanish between two requests, so a missing reply is handled as an ordinary case.
 */
#include "platform/linux/X11ScreenCapture.h"

#include "platform/DockWindowRole.h"
#include "platform/linux/X11Monitors.h"
#include "platform/linux/X11ShortConnection.h"
#include "platform/linux/X11WindowFacts.h"

#include <QRegion>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace pierlane {

namespace {


// Asks with only-if-exists set, so the lookup never creates the atom. None means that no client
// has interned the name, or that the request failed.
xcb_atom_t captureInternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The first CARDINAL of a property, if the window has one.
std::optional<quint32> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // None is what captureInternAtom gives for an unknown name; the server would only answer it
    // with an error.
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<quint32> value;
    // A property of another type comes back with that type and no value, so type, format and
    // length are checked before four bytes are read.
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// Children in stacking order, bottom-most first.
QList<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
    QList<xcb_window_t> list;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return list;
    const xcb_window_t* ids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        list.append(ids[i]);
    std::free(tree);
    return list;
}

// The geometry's own x and y are relative to the parent, which may be a window manager's frame, so
// the window's corner is translated to the root instead. A borderless client at (4, 28) in a
// borderless frame at (100, 200) gives (104, 228). Nothing is returned if either reply is missing.
std::optional<QRect> frameOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    std::optional<QRect> frame;
    if (geometry && origin)
        frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return frame;
}

// The marked windows in `window` and up to `depth` levels below it, front
// first.
void collectMarked(xcb_connection_t* connection, xcb_window_t window, int depth, xcb_atom_t marker,
                   QList<xcb_window_t>& found)
{
    // A marked window ends the descent, so marked windows inside it are not listed separately. A
    // window without the property gives an empty optional, which equals no value.
    if (cardinal(connection, window, marker) == DockWindowRole::panelMarkerValue) {
        found.append(window);
        return;
    }
    if (depth == 0)
        return;
    const QList<xcb_window_t> below = children(connection, window);
    // Children come bottom-most first; walking them backwards puts the front one first.
    for (auto it = below.crbegin(); it != below.crend(); ++it)
        collectMarked(connection, *it, depth - 1, marker, found);
}

// Whether the display accepted the connection; when not, says so in `error`.
bool answers(const X11ShortConnection& display, ScreenCaptureError* error)
{
    if (display.isOpen())
        return true;
    if (error)
        *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
    return false;
}

// Whether `window` is mapped and viewable and draws pixels (an input-only
// window covers nothing).
bool showsPixels(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // An input-only window can be viewable as well, so the map state alone would not do.
    const bool shows = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
        && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    std::free(attributes);
    return shows;
}

} // namespace

X11ScreenCapture::X11ScreenCapture(const QString& displayName)
    : m_displayName(displayName)
{
}

X11ScreenCapture::~X11ScreenCapture() = default;

bool X11ScreenCapture::preflight()
{
    // Guards m_check, which concurrent calls would otherwise replace under each other.
    const std::lock_guard lock(m_checkLock);
    if (m_check && m_check->stillConnected())
        return true;
    m_check = std::make_unique<X11ShortConnection>(m_displayName);
    return m_check->isOpen();
}

bool X11ScreenCapture::grabRootPixel(ScreenCaptureError* error)
{
    const X11ShortConnection display(m_displayName);
    if (!answers(display, error))
        return false;
    // One real pixel is requested, with all planes, because only an actual grab shows whether the
    // server hands out the image.
    const xcb_get_image_cookie_t cookie = xcb_get_image(display.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, display.root(),
                                                        0, 0, 1, 1, ~0u);
    xcb_generic_error_t* failure = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(display.xcb(), cookie, &failure);
    const bool grabbed = reply && !failure && xcb_get_image_data_length(reply) > 0;
    std::free(reply);
    std::free(failure);
    if (!grabbed && error)
        *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    return grabbed;
}

QList<ScreenWindow> X11ScreenCapture::dockPanelWindows(ScreenCaptureError* error)
{
    const X11ShortConnection display(m_displayName);
    if (!answers(display, error))
        return {};
    xcb_connection_t* connection = display.xcb();
    QList<ScreenWindow> windows;
    // An atom nobody interned yet marks no window.
    const xcb_atom_t marker = captureInternAtom(connection, DockWindowRole::panelMarkerName);
    // Returns an empty list with the error untouched: no panels is not a failure.
    if (marker == XCB_ATOM_NONE)
        return windows;
    const xcb_atom_t pid = captureInternAtom(connection, "_NET_WM_PID");

    QList<xcb_window_t> marked;
    const QList<xcb_window_t> topLevels = children(connection, display.root());
    // Depth 2 covers a top-level window, its children and its grandchildren, so a panel is still
    // found when a window manager has wrapped it in a frame or two.
    for (auto it = topLevels.crbegin(); it != topLevels.crend(); ++it)
        collectMarked(connection, *it, 2, marker, marked);
    for (const xcb_window_t window : marked) {
        if (!windowIsViewable(connection, window))
            continue;
        const std::optional<QRect> frame = frameOf(connection, display.root(), window);
        // The window may have gone since the tree was read; it is left out and the others are
        // still reported.
        if (!frame)
            continue;
        // A window without a process id property is listed with 0.
        windows.append({window, qint64(cardinal(connection, window, pid).value_or(0)), *frame});
    }
    return windows;
}

QImage X11ScreenCapture::grabScreen(ScreenCaptureError* error)
{
    return grabRootArea({}, error);
}

QImage X11ScreenCapture::grabWindow(quint32 window, ScreenCaptureError* error)
{
    return grabWindowArea(window, {}, error);
}

QImage X11ScreenCapture::grabScreenArea(const QRect& area, ScreenCaptureError* error)
{
    // Has to be refused here: a null rectangle is empty too, and further down it would mean the
    // whole screen.
    if (area.isEmpty()) {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        return {};
    }
    return grabRootArea(area, error);
}

QImage X11ScreenCapture::grabRootArea(const QRect& area, ScreenCaptureError* error)
{
    quint32 root = 0;
    {
        // This connection serves only to learn the root's id and closes with the block. The id is
        // the server's, so it holds on the connection grabWindowArea opens next.
        const X11ShortConnection display(m_displayName);
        if (!answers(display, error))
            return {};
        root = display.root();
    }
    return grabWindowArea(root, area, error);
}

QList<QRect> X11ScreenCapture::visibleParts(const QList<quint32>& windows, ScreenCaptureError* error)
{
    const X11ShortConnection display(m_displayName);
    if (!answers(display, error))
        return {};
    xcb_connection_t* connection = display.xcb();
    QSet<xcb_window_t> asked;
    for (const quint32 window : windows) {
        // The stack below holds only children of the root, so each window is looked up by its
        // top-level one. Two windows under the same top level count once.
        if (const std::optional<xcb_window_t> top = topLevelWindowOf(connection, window))
            asked.insert(*top);
    }
    // Bottom-most first: each window asked for shows where none of the
    // viewable windows after it covers it.
    const QList<xcb_window_t> stack = children(connection, display.root());
    QList<QRect> frames;
    QList<bool> shown;
    for (const xcb_window_t window : stack) {
        const std::optional<QRect> frame =
            showsPixels(connection, window) ? frameOf(connection, display.root(), window) : std::nullopt;
        // Hidden windows get a placeholder, so that frames and shown keep the same indexes as
        // stack.
        frames.append(frame.value_or(QRect()));
        shown.append(frame.has_value());
    }
    QRegion visible;
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (!shown[i] || !asked.contains(stack[i]))
            continue;
        // Each higher window takes away its whole frame, asked for or not. With A at (0, 0) sized
        // 100x100 and B above it at (60, 0) of the same size, asking for A leaves 60x100; asking
        // for both gives 160x100, as B adds its own part.
        QRegion part(frames[i]);
        for (qsizetype above = i + 1; above < stack.size(); ++above) {
            if (shown[above])
                part -= frames[above];
        }
        visible += part;
    }
    // The rectangles of a QRegion do not overlap, so no point is reported twice.
    return QList<QRect>(visible.begin(), visible.end());
}

QList<ScreenMonitor> X11ScreenCapture::monitors(ScreenCaptureError* error)
{
    const std::optional<QList<X11Monitors::Monitor>> found = X11Monitors::ofDefaultScreen(m_displayName);
    if (!found) {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
        return {};
    }
    QList<ScreenMonitor> monitors;
    for (const X11Monitors::Monitor& monitor : *found)
        monitors.append({monitor.id, monitor.frame});
    return monitors;
}

// Takes `area` in the window's own coordinates, checks it against the current size, fetches the
// pixels and copies them into a QImage. Anything but a 24- or 32-bit depth stored as little-endian
// 32-bit pixels is refused rather than converted.
QImage X11ScreenCapture::grabWindowArea(quint32 window, const QRect& area, ScreenCaptureError* error)
{
    const X11ShortConnection display(m_displayName);
    if (!answers(display, error))
        return {};
    xcb_connection_t* connection = display.xcb();
    const auto refuse = [error]() -> QImage {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        return {};
    };
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return refuse();
    const QRect whole(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    // Only a null rectangle, with width and height both 0, selects the whole window. One of 0x5 is
    // empty but not null and is refused below, as is (700, 500) sized 200x50 in an 800x600 window,
    // since it would reach x = 900.
    const QRect part = area.isNull() ? whole : area;
    // The server refuses a get_image that leaves the window.
    if (part.isEmpty() || !whole.contains(part))
        return refuse();
    const int width = part.width();
    const int height = part.height();

    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(part.x()), int16_t(part.y()),
                      uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    // The window can still be unmapped or destroyed after its geometry was read, which makes the
    // server refuse the image.
    if (!reply)
        return refuse();
    const int depth = reply->depth;
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup);
    // The reply tells only the depth; how its pixels are stored is in the setup's format list. For
    // a depth not listed both values stay 0 and the check below refuses it.
    for (; formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            bitsPerPixel = formats.data->bits_per_pixel;
            scanlinePad = formats.data->scanline_pad;
        }
    }
    // Bytes per row, rounded up to the pad. Five pixels of 32 bits make 160 bits: a 32-bit pad
    // gives 20 bytes, a 64-bit pad 24. The inner condition avoids a division by zero before a pad
    // of 0 is refused.
    const int stride = ((width * bitsPerPixel + scanlinePad - 1) / (scanlinePad ? scanlinePad : 1)) * scanlinePad / 8;
    // The rows are copied as they are, so they must already have the layout of QImage's 32-bit
    // pixels, and the reply must hold all of them or the copy would read past its end.
    const bool usable = (depth == 24 || depth == 32) && bitsPerPixel == 32 && scanlinePad > 0
        && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        && xcb_get_image_data_length(reply) >= stride * height;
    if (!usable) {
        std::free(reply);
        return refuse();
    }
    QImage image(width, height, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // Copied row by row because the server's rows may carry padding that the image's do not;
        // only width * 4 bytes are pixels.
        std::memcpy(line, data + std::size_t(y) * std::size_t(stride), std::size_t(width) * 4);
        // The unused top byte of a 24-bit pixel is whatever the server left.
        if (depth == 24) {
            // Makes the pixel opaque, as Format_RGB32 expects: 0x00336699 becomes 0xFF336699. At
            // depth 32 that byte is real alpha and is kept.
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        }
    }
    std::free(reply);
    return image;
}

} // namespace pierlane
