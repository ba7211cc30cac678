/*
 * Makes requests that answer from the test's script and share the recogniser's mutex and condition
 * variable. perform() records the image, then either sleeps until cancel() or runs the script and
 * filters its lines. A request keeps a plain reference to the recogniser, which must outlive it;
 * the recogniser holds requests only weakly.
 */
#include "platform/memory/MemoryTextRecognizer.h"

#include <chrono>

namespace pierlane {

class MemoryTextRecognizer::Request : public TextRecognitionRequest {
public:
    Request(MemoryTextRecognizer& owner, TextRecognitionOptions options)
        : m_owner(owner)
        , m_options(options)
    {
    }

    TextRecognitionResult perform(QImage image) override
    {
        Script script;
        {
            std::unique_lock lock(m_owner.m_mutex);
            if (m_cancelled)
                return TextRecognitionResult::cancelledResult();
            // Recorded before the null check, so an empty image that fails is still among
            // performedImages().
            m_owner.m_images.push_back(image);
            if (m_owner.m_holds) {
                // Counted before the wake-up, since waitUntilHeld() tests this number. The wait
                // releases the mutex, which lets cancel() in; turning holds off does not end a
                // wait already begun.
                ++m_owner.m_held;
                m_owner.m_changed.notify_all();
                m_owner.m_changed.wait(lock, [this] { return m_cancelled; });
                --m_owner.m_held;
                return TextRecognitionResult::cancelledResult();
            }
            // Copied so that the script runs without the mutex: it may call the recogniser, and
            // cancel() can arrive meanwhile.
            script = m_owner.m_script;
        }
        if (image.isNull())
            return TextRecognitionResult::failure(QStringLiteral("The image is empty."));
        TextRecognitionResult result = script ? script(image) : TextRecognitionResult{};
        if (result.status != TextRecognitionResult::Status::succeeded)
            return result;
        QList<TextObservation> kept;
        for (const TextObservation& line : result.observations) {
            if (line.boundingBox.height() >= m_options.minimumTextHeight)
                kept.append(line);
        }
        result.observations = kept;
        std::lock_guard lock(m_owner.m_mutex);
        // Checked again because the request may have been cancelled while the script ran.
        return m_cancelled ? TextRecognitionResult::cancelledResult() : result;
    }

    void cancel() override
    {
        std::lock_guard lock(m_owner.m_mutex);
        // A repeated cancel() returns here, so the owner's tally counts each request once.
        if (m_cancelled)
            return;
        m_cancelled = true;
        ++m_owner.m_cancelled;
        m_owner.m_changed.notify_all();
    }

private:
    MemoryTextRecognizer& m_owner;
    TextRecognitionOptions m_options;
    // Guarded by the owner's mutex, which the held wait sleeps on.
    bool m_cancelled = false;
};

std::shared_ptr<TextRecognitionRequest> MemoryTextRecognizer::createRequest(const TextRecognitionOptions& options)
{
    std::lock_guard lock(m_mutex);
    m_options.push_back(options);
    auto request = std::make_shared<Request>(*this, options);
    m_requests.push_back(request);
    return request;
}

void MemoryTextRecognizer::cancelAll()
{
    std::vector<std::weak_ptr<TextRecognitionRequest>> requests;
    {
        std::lock_guard lock(m_mutex);
        // Copied because cancel() takes this same mutex, which is not recursive: calling it under
        // the lock would deadlock.
        requests = m_requests;
    }
    for (const auto& weak : requests) {
        if (auto request = weak.lock())
            request->cancel();
    }
}

void MemoryTextRecognizer::setScript(Script script)
{
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

void MemoryTextRecognizer::setHoldsUntilCancelled(bool holds)
{
    std::lock_guard lock(m_mutex);
    m_holds = holds;
}

bool MemoryTextRecognizer::waitUntilHeld(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_held > 0; });
}

std::vector<TextRecognitionOptions> MemoryTextRecognizer::requestedOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

std::vector<QImage> MemoryTextRecognizer::performedImages() const
{
    std::lock_guard lock(m_mutex);
    return m_images;
}

void MemoryTextRecognizer::prepare(const TextRecognitionOptions& options)
{
    std::lock_guard lock(m_mutex);
    m_prepared.push_back(options);
}

std::vector<TextRecognitionOptions> MemoryTextRecognizer::preparedOptions() const
{
    std::lock_guard lock(m_mutex);
    return m_prepared;
}

int MemoryTextRecognizer::cancelledRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace pierlane
