#include "platform/linux/X11RawInput.h"

#include <xcb/xinput.h>

#include <cstdlib>

namespace pierlane {

std::optional<quint8> selectMasterRawInput(xcb_connection_t* connection, xcb_window_t window, quint32 eventMask)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return std::nullopt;
    // Raw events on the root window came with version 2.0; a client that
    // announces 2.1 or later gets them even while another client grabs the
    // device. The server takes the requests in order, so the selection can
    // follow the announcement at once: the three requests cost one round
    // trip, the last one's answer telling that the selection's error, if
    // any, has come.
    const xcb_input_xi_query_version_cookie_t version = xcb_input_xi_query_version(connection, 2, 2);
    struct {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = eventMask;
    const xcb_void_cookie_t selection = xcb_input_xi_select_events_checked(connection, window, 1, &mask.head);
    const xcb_get_input_focus_cookie_t after = xcb_get_input_focus(connection);

    xcb_input_xi_query_version_reply_t* announced = xcb_input_xi_query_version_reply(connection, version, nullptr);
    const bool recent = announced && announced->major_version >= 2;
    std::free(announced);
    std::free(xcb_get_input_focus_reply(connection, after, nullptr));
    if (xcb_generic_error_t* error = xcb_request_check(connection, selection)) {
        std::free(error);
        return std::nullopt;
    }
    if (!recent)
        return std::nullopt;
    return extension->major_opcode;
}

} // namespace pierlane
