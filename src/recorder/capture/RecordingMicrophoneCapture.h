#pragma once

// The microphone of one take, captured beside the screen: a sound stream of
// its own from the chosen microphone (a source that is not a monitor), whose
// buffers are handed to the writer's queue, in order, for the writer's
// microphone track. The screen capture makes one for each take that records
// the microphone and stops it when the take ends.

#include "platform/CaptureDevices.h"
#include "platform/SoundInput.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class RecordingMicrophoneCapture {
public:
    // The format the microphone is read in; the writer converts it.
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 1;

    // A microphone the user can choose, as the device listing gives it
    // (RecordingAVDevices::microphones). The first listed is the default.
    using Microphone = CaptureDevice;
    // Runs a job on the writer's serial queue, in the order given.
    using Queue = std::function<void(std::function<void()>)>;
    // One buffer of microphone sound, on the writer's queue; `buffer` is
    // valid during the call only, `time` is its first frame's boot-clock
    // time.
    using Sink = std::function<void(const MediaAudioBuffer& buffer, double time)>;

    // `microphones` lists the connected microphones (any thread).
    RecordingMicrophoneCapture(SoundInput& input, std::function<QList<Microphone>()> microphones);
    ~RecordingMicrophoneCapture();

    RecordingMicrophoneCapture(const RecordingMicrophoneCapture&) = delete;
    RecordingMicrophoneCapture& operator=(const RecordingMicrophoneCapture&) = delete;

    // Records `deviceID` (none, or a microphone that is no longer
    // connected: the default microphone), handing every buffer to `sink`
    // through `queue`. Throws RecordingException when there is no
    // microphone, CaptureInputError when it cannot be opened (in the
    // system's words).
    void start(const std::optional<QString>& deviceID, Queue queue, Sink sink);
    // When the chosen microphone was not connected and the default one
    // records instead, the sentence that says so; none otherwise.
    std::optional<QString> replacementNotice() const;

    // Stops the microphone; no buffer reaches the sink afterwards, not even
    // one already queued. Calling it again does nothing.
    void stop();
    bool running() const;

private:
    SoundInput& m_input;
    std::function<QList<Microphone>()> m_microphones;
    std::unique_ptr<SoundInputStream> m_stream;
    // Cleared by stop(): queued buffers check it before they are delivered.
    std::shared_ptr<std::atomic<bool>> m_delivering;
    std::optional<QString> m_replacementNotice;
};

} // namespace pierlane
