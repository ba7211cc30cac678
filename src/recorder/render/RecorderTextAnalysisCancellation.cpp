/*
 * Latches a stop for a text scan and passes it on to the frame generator and recognition request
 * at work. Stop and installation take the same mutex, so an object is either stored before the
 * stop and cancelled by it, or arrives afterwards and is cancelled on arrival. check() turns the
 * latched flags into an exception for its caller.
 */
#include "recorder/render/RecorderTextAnalysisCancellation.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTextAnalysisError.h"

namespace pierlane {

void RecorderTextAnalysisCancellation::cancel(bool timedOut)
{
    // These copies keep both objects alive during the calls below, even if clearRequest() empties
    // the field meanwhile.
    std::shared_ptr<RecorderTextFrameGenerator> generator;
    std::shared_ptr<TextRecognitionRequest> request;
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        // Once true it stays true: cancel(true) followed by cancel(false) still counts as the time
        // limit.
        m_expired = m_expired || timedOut;
        generator = m_generator;
        request = m_request;
    }
    if (generator)
        generator->cancelAllRequests();
    if (request)
        request->cancel();
}

template <typename Object>
void RecorderTextAnalysisCancellation::keep(std::shared_ptr<Object>& field, std::shared_ptr<Object> object,
                                            void (*stop)(Object&))
{
    {
        std::lock_guard lock(m_lock);
        if (!m_cancelled) {
            field = std::move(object);
            return;
        }
    }
    // The stop has already run and missed this object. m_cancelled never returns to false, so
    // check() below throws.
    if (object)
        stop(*object);
    check();
}

void RecorderTextAnalysisCancellation::install(std::shared_ptr<RecorderTextFrameGenerator> generator)
{
    keep<RecorderTextFrameGenerator>(m_generator, std::move(generator),
                                     [](RecorderTextFrameGenerator& g) { g.cancelAllRequests(); });
}

void RecorderTextAnalysisCancellation::install(std::shared_ptr<TextRecognitionRequest> request)
{
    keep<TextRecognitionRequest>(m_request, std::move(request), [](TextRecognitionRequest& r) { r.cancel(); });
}

void RecorderTextAnalysisCancellation::clearRequest()
{
    std::lock_guard lock(m_lock);
    m_request.reset();
}

void RecorderTextAnalysisCancellation::check() const
{
    bool expired = false;
    bool cancelled = false;
    {
        std::lock_guard lock(m_lock);
        expired = m_expired;
        cancelled = m_cancelled;
    }
    // Tested first, because an expiry sets both flags.
    if (expired)
        throw RecorderTextAnalysisException(RecorderTextAnalysisError::timeLimit);
    if (cancelled)
        throw RecordingCancelledException();
}

bool RecorderTextAnalysisCancellation::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

bool RecorderTextAnalysisCancellation::isExpired() const
{
    std::lock_guard lock(m_lock);
    return m_expired;
}

} // namespace pierlane
