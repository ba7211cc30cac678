#include "platform/linux/X11WindowCompositing.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace pierlane {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* value)
{
    return Reply<T>(value, &std::free);
}

constexpr const char* blurAtomName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

} // namespace

X11WindowCompositing::X11WindowCompositing(const QString& displayName)
{
    const QByteArray name = displayName.toLocal8Bit();
    m_xcb = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), &m_screen);
    if (xcb_connection_has_error(m_xcb))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
    for (int i = 0; i < m_screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_screenData = screens.rem > 0 ? screens.data : nullptr;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_xcb, &xcb_shape_id);
    m_shapeExtension = shape && shape->present;
}

X11WindowCompositing::~X11WindowCompositing()
{
    if (m_xcb)
        xcb_disconnect(m_xcb);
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

bool X11WindowCompositing::compositorRunning()
{
    if (!connected())
        return false;
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(m_screen);
    const xcb_atom_t name = atom(selection.constData(), false);
    if (name == XCB_ATOM_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(m_xcb, xcb_get_selection_owner(m_xcb, name), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11WindowCompositing::hasAlphaVisual(WId window)
{
    if (!connected())
        return false;
    auto attributes = reply(xcb_get_window_attributes_reply(
        m_xcb, xcb_get_window_attributes(m_xcb, xcb_window_t(window)), nullptr));
    if (!attributes)
        return false;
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
    if (!connected())
        return false;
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
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == blur)
            return true;
    }
    return false;
}

void X11WindowCompositing::setBlurBehind(WId window, bool enabled)
{
    if (!connected())
        return;
    const xcb_atom_t blur = atom(blurAtomName, false);
    if (blur == XCB_ATOM_NONE)
        return;
    if (enabled)
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, xcb_window_t(window), blur, XCB_ATOM_CARDINAL, 32, 0,
                            nullptr);
    else
        xcb_delete_property(m_xcb, xcb_window_t(window), blur);
    xcb_flush(m_xcb);
}

bool X11WindowCompositing::blurBehind(WId window)
{
    if (!connected())
        return false;
    const xcb_atom_t blur = atom(blurAtomName, true);
    if (blur == XCB_ATOM_NONE)
        return false;
    auto value = reply(xcb_get_property_reply(
        m_xcb, xcb_get_property(m_xcb, 0, xcb_window_t(window), blur, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return value && value->type != XCB_ATOM_NONE;
}

void X11WindowCompositing::setShape(WId window, const std::optional<QRegion>& region)
{
    if (!connected() || !m_shapeExtension)
        return;
    const auto id = xcb_window_t(window);
    if (!region) {
        xcb_shape_mask(m_xcb, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_PIXMAP_NONE);
    } else {
        std::vector<xcb_rectangle_t> rectangles;
        for (const QRect& rect : *region)
            rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                  uint16_t(rect.height())});
        xcb_shape_rectangles(m_xcb, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.data());
    }
    xcb_flush(m_xcb);
}

std::optional<QRegion> X11WindowCompositing::shape(WId window)
{
    if (!connected() || !m_shapeExtension)
        return std::nullopt;
    const auto id = xcb_window_t(window);
    auto extents = reply(xcb_shape_query_extents_reply(m_xcb, xcb_shape_query_extents(m_xcb, id), nullptr));
    if (!extents || !extents->bounding_shaped)
        return std::nullopt;
    auto list = reply(xcb_shape_get_rectangles_reply(
        m_xcb, xcb_shape_get_rectangles(m_xcb, id, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!list)
        return std::nullopt;
    QRegion region;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(list.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(list.get());
    for (int i = 0; i < count; ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return region;
}

} // namespace pierlane
