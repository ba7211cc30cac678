#pragma once

// Screen access driven by tests: they choose the preflight answer and whether
// the grab succeeds or with which error. Safe from any thread.

#include "platform/ScreenCapture.h"

#include <QMutex>

#include <optional>

namespace pierlane {

class MemoryScreenCapture : public ScreenCapture {
public:
    bool preflight() override;
    bool grabRootPixel(ScreenCaptureError* error = nullptr) override;

    void setPreflight(bool allowed);
    // Nothing means the grab succeeds.
    void setGrabError(std::optional<ScreenCaptureError> error);

    int preflightCount() const;
    int grabCount() const;

private:
    mutable QMutex m_mutex;
    bool m_preflight = true;
    std::optional<ScreenCaptureError> m_grabError;
    int m_preflightCount = 0;
    int m_grabCount = 0;
};

} // namespace pierlane
