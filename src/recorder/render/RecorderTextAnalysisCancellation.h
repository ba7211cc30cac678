#pragma once

// What a text scan, its time-limit timer and the cancellation handler of
// the waiting caller share: whether the scan is to stop and whether the time
// limit stopped it, and the frame generator and recognition request now at
// work, so that a stop cancels them at once. Its lock is held only while its
// fields are read or written; the generator and the request are cancelled
// after it is released.

#include "platform/TextRecognizer.h"
#include "recorder/render/RecorderTextFrames.h"

#include <memory>
#include <mutex>

namespace pierlane {

class RecorderTextAnalysisCancellation {
public:
    // Stops the scan for good; `timedOut` also marks the stop as the time
    // limit's. Cancels the installed generator's pending frames and the
    // installed request. Any thread, any number of times.
    void cancel(bool timedOut);

    // Keep the object to cancel it on a stop; once stopped, cancel it at
    // once and throw as check() does.
    void install(std::shared_ptr<RecorderTextFrameGenerator> generator);
    void install(std::shared_ptr<TextRecognitionRequest> request);
    // The request has ended.
    void clearRequest();

    // Throws RecorderTextAnalysisException(timeLimit) when the time limit
    // stopped the scan, else RecordingCancelledException when it was
    // stopped otherwise; returns when it goes on.
    void check() const;

    bool isCancelled() const;
    bool isExpired() const;

private:
    // Stores `object` in `field` while open; else stops it and throws.
    template <typename Object>
    void keep(std::shared_ptr<Object>& field, std::shared_ptr<Object> object, void (*stop)(Object&));

    mutable std::mutex m_lock;
    bool m_cancelled = false;
    bool m_expired = false;
    std::shared_ptr<RecorderTextFrameGenerator> m_generator;
    std::shared_ptr<TextRecognitionRequest> m_request;
};

} // namespace pierlane
