#include "recorder/render/RecorderTextAnalysisCancellation.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTextAnalysisError.h"

namespace pierlane {

void RecorderTextAnalysisCancellation::cancel(bool timedOut)
{
    std::shared_ptr<RecorderTextFrameGenerator> generator;
    std::shared_ptr<TextRecognitionRequest> request;
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        m_expired = m_expired || timedOut;
        generator = m_generator;
        request = m_request;
    }
    if (generator)
        generator->cancelAllRequests();
    if (request)
        request->cancel();
}

void RecorderTextAnalysisCancellation::install(std::shared_ptr<RecorderTextFrameGenerator> generator)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_cancelled) {
            m_generator = std::move(generator);
            return;
        }
    }
    if (generator)
        generator->cancelAllRequests();
    check();
}

void RecorderTextAnalysisCancellation::install(std::shared_ptr<TextRecognitionRequest> request)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_cancelled) {
            m_request = std::move(request);
            return;
        }
    }
    if (request)
        request->cancel();
    check();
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
