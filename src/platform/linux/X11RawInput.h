#pragma once

// The input extension (XInput 2) as the monitors and the pointer sampler use
// it: announced at version 2.2, so that raw events selected on the root
// window keep arriving while another client grabs a device (a window
// manager's move, an open menu), and events selected for the master devices,
// which each slave device's events reach once (the test devices' included).

#include <QtGlobal>

#include <xcb/xcb.h>

#include <optional>

namespace pierlane {

// Announces the version and selects the events of `eventMask`
// (XCB_INPUT_XI_EVENT_MASK_…) of the master devices on `window`, in one
// exchange with the server. The extension's major opcode, which its events
// carry; none when the server lacks it, offers less than version 2 or refuses
// the selection.
std::optional<quint8> selectMasterRawInput(xcb_connection_t* connection, xcb_window_t window, quint32 eventMask);

} // namespace pierlane
