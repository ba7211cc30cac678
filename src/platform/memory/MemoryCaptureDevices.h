#pragma once

// Microphones and cameras set by hand, for tests. Safe from any thread.

#include "platform/CaptureDevices.h"

#include <QMutex>

namespace pierlane {

class MemoryCaptureDevices : public CaptureDevices {
public:
    QList<CaptureDevice> microphones() override;
    QList<CaptureDevice> cameras() override;

    void setMicrophones(QList<CaptureDevice> microphones);
    void setCameras(QList<CaptureDevice> cameras);

private:
    mutable QMutex m_mutex;
    QList<CaptureDevice> m_microphones;
    QList<CaptureDevice> m_cameras;
};

} // namespace pierlane
