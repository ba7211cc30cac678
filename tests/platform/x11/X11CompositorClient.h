#pragma once

// A bare X client for tests of compositing: it makes windows of a given
// depth and plays a compositing manager (takes the compositor selection,
// announces blur behind windows on the root window). Destroying the client
// closes its connection, as a compositor that exits does.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pierlane::testsupport {

class X11CompositorClient {
public:
    explicit X11CompositorClient(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        m_xcb = xcb_connect(name.constData(), &m_screenNumber);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < m_screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        m_screen = screens.data;
    }
    ~X11CompositorClient() { xcb_disconnect(m_xcb); }

    bool ready() const { return m_screen != nullptr; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // The first visual of `depth`; 0 when the screen has none.
    xcb_visualid_t visualOfDepth(uint8_t depth) const
    {
        for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem > 0;
             xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
            if (visuals.rem > 0)
                return visuals.data->visual_id;
        }
        return 0;
    }

    // An unmapped 300 x 60 window of `depth` (24: the root visual).
    xcb_window_t window(uint8_t depth)
    {
        const xcb_window_t id = xcb_generate_id(m_xcb);
        if (depth == 32) {
            const xcb_colormap_t colormap = xcb_generate_id(m_xcb);
            const xcb_visualid_t visual = visualOfDepth(32);
            xcb_create_colormap(m_xcb, XCB_COLORMAP_ALLOC_NONE, colormap, m_screen->root, visual);
            const uint32_t values[] = {0, 0, colormap};
            xcb_create_window(m_xcb, 32, id, m_screen->root, 0, 0, 300, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        } else {
            xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, id, m_screen->root, 0, 0, 300, 60, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        }
        sync();
        return id;
    }

    // Takes (or gives up) the compositor selection of the screen.
    void ownCompositorSelection(bool own)
    {
        ownSelection("_NET_WM_CM_S" + QByteArray::number(m_screenNumber), own);
    }

    // Takes (or gives up) the selection `name` with this client's owner window.
    void ownSelection(const QByteArray& name, bool own)
    {
        if (own && m_owner == XCB_WINDOW_NONE)
            m_owner = window(24);
        xcb_set_selection_owner(m_xcb, own ? m_owner : xcb_window_t(XCB_WINDOW_NONE), atom(name.constData()),
                                XCB_CURRENT_TIME);
        sync();
    }

    // Destroys the owner window: the selections it held lose their owner.
    void destroyOwner()
    {
        if (m_owner == XCB_WINDOW_NONE)
            return;
        xcb_destroy_window(m_xcb, m_owner);
        m_owner = XCB_WINDOW_NONE;
        sync();
    }

    // Announces blur behind windows as a property of the root window.
    void announceBlur()
    {
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_KDE_NET_WM_BLUR_BEHIND_REGION"),
                            XCB_ATOM_CARDINAL, 32, 0, nullptr);
        sync();
    }

private:
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
    }

    xcb_connection_t* m_xcb = nullptr;
    int m_screenNumber = 0;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
};

} // namespace pierlane::testsupport
