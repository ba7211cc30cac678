#pragma once

// A text recogniser for tests: each request answers what the test scripts
// for the image it is given, keeps only the lines at least as high as its
// options ask (as a real recogniser reports no smaller text), and records the
// options and images it was given. A test can hold requests inside perform()
// until they are cancelled, to cancel work that is under way.
//
// Any thread: the script and the records are guarded.

#include "platform/TextRecognizer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace pierlane {

class MemoryTextRecognizer : public TextRecognizer {
public:
    // The answer for one image; the default answers no lines.
    using Script = std::function<TextRecognitionResult(const QImage& image)>;

    std::shared_ptr<TextRecognitionRequest> createRequest(const TextRecognitionOptions& options) override;
    // Only recorded (preparedOptions()).
    void prepare(const TextRecognitionOptions& options) override;

    void setScript(Script script);
    // On: perform() answers nothing until its request is cancelled, then
    // `cancelled`.
    void setHoldsUntilCancelled(bool holds);

    // Waits up to `milliseconds` until a request is held in perform(); true
    // when one is.
    bool waitUntilHeld(int milliseconds);
    // Cancels every request made so far that is still alive: a test's way
    // out of a hold that the code under test failed to end.
    void cancelAll();

    // The options of every request made, in order.
    std::vector<TextRecognitionOptions> requestedOptions() const;
    // The options of every prepare(), in order.
    std::vector<TextRecognitionOptions> preparedOptions() const;
    // The images performed on, in order (requests cancelled before they ran
    // are not among them).
    std::vector<QImage> performedImages() const;
    // How many requests were cancelled, whether before, during or after
    // their perform().
    int cancelledRequests() const;

private:
    class Request;
    friend class Request;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Script m_script;
    bool m_holds = false;
    int m_held = 0;
    std::vector<TextRecognitionOptions> m_options;
    std::vector<TextRecognitionOptions> m_prepared;
    std::vector<std::weak_ptr<TextRecognitionRequest>> m_requests;
    std::vector<QImage> m_images;
    int m_cancelled = 0;
};

} // namespace pierlane
