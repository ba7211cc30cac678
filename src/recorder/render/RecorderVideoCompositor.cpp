#include "recorder/render/RecorderVideoCompositor.h"

#include "recorder/project/RecorderRenderError.h"
#include "recorder/render/RecorderRenderCamera.h"
#include "recorder/render/RecorderRenderFrame.h"
#include "recorder/render/RecorderRenderInstruction.h"

#include <QPainter>

#include <exception>

namespace pierlane {

namespace {

QString unsupported()
{
    return RecorderRenderError::unsupportedComposition().errorDescription();
}

// The recording's picture turned onto its canvas over opaque black, so
// whatever it leaves uncovered is black.
QImage baseFrame(const QImage& picture, const RecorderRenderInstruction& instruction)
{
    const QSize canvas = instruction.canvas.toSize();
    if (canvas.isEmpty())
        return {};
    // An upright picture that fills its canvas exactly is its own base: no
    // copy of a whole frame.
    if (instruction.transform.isIdentity() && picture.size() == canvas && !picture.hasAlphaChannel())
        return picture;
    QImage base(canvas, QImage::Format_RGB32);
    if (base.isNull())
        return {};
    base.fill(Qt::black);
    QPainter painter(&base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(instruction.transform);
    painter.drawImage(QPointF(0, 0), picture);
    return base;
}

} // namespace

RecorderVideoCompositor::RecorderVideoCompositor()
{
    // One thread, jobs in the order accepted: frames are drawn one at a time.
    m_queue.setMaxThreadCount(1);
    m_queue.setObjectName(QStringLiteral("PierLane.recorder.render"));
}

RecorderVideoCompositor::~RecorderVideoCompositor()
{
    cancelAllPendingRequests();
    m_queue.waitForDone();
}

MediaVideoCompositorFactory RecorderVideoCompositor::factory()
{
    return [] { return std::make_unique<RecorderVideoCompositor>(); };
}

void RecorderVideoCompositor::startRequest(std::shared_ptr<MediaVideoCompositionRequest> request)
{
    const std::uint64_t generation = m_generation.load();
    m_queue.start([this, generation, request = std::move(request)] {
        if (m_generation.load() != generation) {
            request->finishCancelled();
            return;
        }
        draw(*request);
    });
}

void RecorderVideoCompositor::cancelAllPendingRequests()
{
    ++m_generation;
}

void RecorderVideoCompositor::draw(MediaVideoCompositionRequest& request) const
{
    try {
        const auto instruction =
            std::dynamic_pointer_cast<const RecorderRenderInstruction>(request.videoCompositionInstruction());
        if (!instruction) {
            request.finishWithError(unsupported());
            return;
        }
        std::optional<QImage> recording = request.sourceFrame(instruction->trackID);
        if (!recording) {
            request.finishWithError(unsupported());
            return;
        }
        QImage frame = RecorderRenderFrame::image(baseFrame(*recording, *instruction),
                                                  request.compositionTime().seconds(), *instruction);
        if (frame.isNull()) {
            request.finishWithError(unsupported());
            return;
        }
        const QRectF bounds(QPointF(0, 0), QSizeF(instruction->outputSize));
        for (const RecorderRenderCamera& camera : instruction->cameras) {
            // A webcam without a picture at this time is left out of this
            // frame only.
            if (const std::optional<QImage> picture = request.sourceFrame(camera.trackID))
                RecorderRenderCamera::overlay(frame, *picture, camera, bounds, instruction->options);
        }
        // The recording's pictures are let go before the caller wakes to
        // read the next ones.
        recording.reset();
        request.releaseSourceFrames();
        request.finish(std::move(frame));
    } catch (const std::exception&) {
        // Out of memory for a frame: this frame fails, later ones are tried.
        request.finishWithError(unsupported());
    }
}

} // namespace pierlane
