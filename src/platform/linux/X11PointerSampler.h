#pragma once

// The pointer sampler on X11: the position and the primary button from one
// QueryPointer round trip on the root window, and presses of button 1 from
// the input extension's raw button events (XInput 2.2), which reach every
// client that selects them on the root, whoever grabs the pointer and
// whichever window it is over, and take nothing from anyone. The events are
// read only when the count is asked, with no wake-up in between. The sampler
// keeps a connection of its own and the selection for as long as it lives:
// make one for a take and drop it after, since presses nobody reads would
// pile up in the connection.

#include "platform/PointerSampler.h"

#include <QString>

#include <memory>

namespace pierlane {

class X11PointerSampler : public PointerSampler {
public:
    // Connects to `displayName` (":0"; empty: $DISPLAY). Without a display
    // the location is unknown, the button up and no press is counted;
    // without the input extension presses are not counted.
    explicit X11PointerSampler(const QString& displayName = {});
    ~X11PointerSampler() override;

    bool hasDisplay() const { return m_connection != nullptr; }
    // Presses are being counted.
    bool countsPresses() const;

    State state() override;
    quint32 primaryButtonPresses() override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
