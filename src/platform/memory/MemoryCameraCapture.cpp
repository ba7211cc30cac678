/*
 * Plays camera frames without a device: open() checks the request against the configured devices
 * and failures, then returns a stream whose own thread calls the sink at a steady rate. Settings
 * are copied into the stream when it opens, so later changes reach only streams opened afterwards.
 * The count of running streams is shared by reference, so the capture object must outlive its
 * streams.
 */
#include "platform/memory/MemoryCameraCapture.h"

#include "foundation/MonotonicClock.h"

#include <QColor>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace pierlane {

class MemoryCameraStream : public CameraStream {
public:
    // Playing starts before the constructor returns, so the sink must be ready to be called by
    // then. A rate of zero or less falls back to 100 frames per second.
    MemoryCameraStream(std::atomic<int>& running, QString device, CameraCapture::Request request,
                       CameraCapture::FrameSink sink, double rate, QList<QImage> clip, int framesBeforeLoss)
        : m_running(running)
        , m_device(std::move(device))
        , m_request(request)
        , m_sink(std::move(sink))
        , m_rate(rate > 0 ? rate : 100)
        , m_clip(std::move(clip))
        , m_framesBeforeLoss(framesBeforeLoss)
    {
        ++m_running;
        // Started in the body, once every member is initialised, because play() reads them at
        // once.
        m_thread = std::thread([this] { play(); });
    }

    ~MemoryCameraStream() override { stop(); }

    QString device() const override { return m_device; }
    // With a clip this is the first image's own size, although frames are delivered in the
    // requested size.
    QSize sourceSize() const override { return m_clip.isEmpty() ? m_request.size : m_clip.first().size(); }
    double sourceFrameRate() const override { return m_rate; }

    // Once the first call returns, the sink is not called again. It joins the playing thread, so
    // it must not be called from within the sink.
    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            // Set under the mutex so that the player cannot miss the wake-up between testing the
            // flag and going to sleep. The lock is dropped before the join because play() needs it
            // to see the flag.
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // A stream that ended by loss still counts as running until it is stopped.
        --m_running;
    }

    QString failure() const override
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    void play()
    {
        const auto interval = std::chrono::duration<double>(1.0 / m_rate);
        // The first frame comes one frame time after the start, as from a
        // device that has just begun streaming.
        auto next = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
        for (int index = 0;; ++index) {
            {
                std::unique_lock lock(m_mutex);
                // Returns true when stopped and false when the next frame is due, so a stop cuts
                // the wait short.
                if (m_wake.wait_until(lock, next, [&] { return m_stopped; }))
                    return;
                // With a limit of 3, frames 0, 1 and 2 go out and the loss comes one interval
                // later, at index 3.
                if (m_framesBeforeLoss > 0 && index >= m_framesBeforeLoss) {
                    m_failure = QStringLiteral("The camera “%1” was disconnected.").arg(m_device);
                    return;
                }
            }
            CameraFrame frame;
            if (m_clip.isEmpty()) {
                frame.image = QImage(m_request.size, QImage::Format_RGB32);
                // The colour follows the index: frame 300 gets red 44 and green 52 (2100 modulo
                // 256).
                frame.image.fill(QColor::fromRgb(index % 256, (index * 7) % 256, 128));
            } else {
                frame.image = m_clip.at(index % m_clip.size())
                                  .scaled(m_request.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
            }
            frame.time = bootClockSeconds();
            // Called on the playing thread without the mutex, so failure() stays usable during a
            // slow sink.
            m_sink(frame);
            // Counts on from the previous deadline rather than from now, so time spent in the sink
            // does not add up as drift; late frames follow without a pause until caught up.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
        }
    }

    std::atomic<int>& m_running;
    QString m_device;
    CameraCapture::Request m_request;
    CameraCapture::FrameSink m_sink;
    double m_rate;
    QList<QImage> m_clip;
    int m_framesBeforeLoss;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    QString m_failure;
    std::thread m_thread;
};

MemoryCameraCapture::MemoryCameraCapture() = default;
MemoryCameraCapture::~MemoryCameraCapture() = default;

void MemoryCameraCapture::setDevices(const QStringList& devices)
{
    std::lock_guard lock(m_mutex);
    m_devices = devices;
}

void MemoryCameraCapture::setOpenFailure(const QString& device, const QString& failure)
{
    std::lock_guard lock(m_mutex);
    m_openFailures.insert(device, failure);
}

void MemoryCameraCapture::setFramesPerSecond(double rate)
{
    std::lock_guard lock(m_mutex);
    m_rate = rate;
}

void MemoryCameraCapture::setClip(const QList<QImage>& clip)
{
    std::lock_guard lock(m_mutex);
    m_clip = clip;
}

void MemoryCameraCapture::setFramesBeforeLoss(int frames)
{
    std::lock_guard lock(m_mutex);
    m_framesBeforeLoss = frames;
}

std::unique_ptr<CameraStream> MemoryCameraCapture::open(const QString& device, const Request& request, FrameSink sink,
                                                        QString* failure)
{
    std::lock_guard lock(m_mutex);
    // Recorded ahead of the checks, so refused attempts show up in opens() too.
    m_opens.append({device, request});
    QString refusal;
    if (!m_devices.contains(device))
        refusal = QStringLiteral("The camera “%1” could not be opened: No such device.").arg(device);
    else if (m_openFailures.contains(device))
        refusal = m_openFailures.value(device);
    else if (!request.size.isValid() || request.size.isEmpty() || request.frameRate <= 0)
        refusal = QStringLiteral("The camera “%1” could not be set to the requested mode.").arg(device);
    if (!refusal.isEmpty()) {
        if (failure)
            *failure = refusal;
        return nullptr;
    }
    return std::make_unique<MemoryCameraStream>(m_running, device, request, std::move(sink), m_rate, m_clip,
                                                m_framesBeforeLoss);
}

QList<MemoryCameraCapture::Open> MemoryCameraCapture::opens() const
{
    std::lock_guard lock(m_mutex);
    return m_opens;
}

} // namespace pierlane
