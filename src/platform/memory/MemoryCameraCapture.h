#pragma once

// Cameras for tests: devices the test names, each pipeline playing frames on
// a thread of its own at a rate the test sets, a clip of the test's images
// (looped) or generated frames whose colour counts up. It keeps what each
// open() asked for and how many pipelines still run, so a test can see that
// every take had a pipeline of its own and that none was left behind.

#include "platform/CameraCapture.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace pierlane {

class MemoryCameraCapture : public CameraCapture {
public:
    struct Open {
        QString device;
        Request request;
    };

    MemoryCameraCapture();
    ~MemoryCameraCapture() override;

    // The devices that open; any other path fails like a missing device.
    void setDevices(const QStringList& devices);
    // Opening `device` fails with `failure` (a present device that is busy).
    void setOpenFailure(const QString& device, const QString& failure);
    // Frames per second each new pipeline plays (default 100, so tests are quick).
    void setFramesPerSecond(double rate);
    // The frames each new pipeline plays, looped and scaled to the requested
    // size; empty: generated frames.
    void setClip(const QList<QImage>& clip);
    // A new pipeline stops by itself after this many frames, as a device
    // that is pulled out (its failure() then says so); 0: never.
    void setFramesBeforeLoss(int frames);

    std::unique_ptr<CameraStream> open(const QString& device, const Request& request, FrameSink sink,
                                       QString* failure) override;

    QList<Open> opens() const;
    // Pipelines opened and not yet stopped.
    int running() const { return m_running.load(); }

private:
    friend class MemoryCameraStream;

    mutable std::mutex m_mutex;
    QStringList m_devices;
    QMap<QString, QString> m_openFailures;
    double m_rate = 100;
    QList<QImage> m_clip;
    int m_framesBeforeLoss = 0;
    QList<Open> m_opens;
    std::atomic<int> m_running {0};
};

} // namespace pierlane
