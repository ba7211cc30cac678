#include "platform/linux/X11RawInput.h"

#include <xcb/xinput.h>

#include <cstdlib>

namespace pierlane {

std::optional<quint8> announceRawInput(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return std::nullopt;
    // Raw events on the root window came with version 2.0; a client that
    // announces 2.1 or later gets them even while another client grabs the
    // device.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool recent = version && version->major_version >= 2;
    std::free(version);
    if (!recent)
        return std::nullopt;
    return extension->major_opcode;
}

bool selectMasterInputEvents(xcb_connection_t* connection, xcb_window_t window, quint32 eventMask)
{
    struct {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = eventMask;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, window, 1, &mask.head));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

} // namespace pierlane
