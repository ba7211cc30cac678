#pragma once

// Publishes a notice whenever the output volume, the mute state or the
// default output changes, and whatever the media keys and Bluetooth
// connections produce (through the key service it owns). A burst of output
// changes within 35 ms gives one re-read and at most one notice; the change
// the media keys caused themselves, which follows their own notice, is not
// shown twice. Switching on shows nothing: the output as it is then counts
// as known. Every assignment of the event publishes, even an equal one, so a
// repeated notice is shown again. Main thread only.

#include "music/NotchAudioFeedback.h"
#include "music/NotchHardware.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AudioDevices;
class NotchHardwareFeedbackService;

class NotchAudioFeedbackService : public QObject {
    Q_OBJECT
public:
    static constexpr int coalescingMs = 35;

    explicit NotchAudioFeedbackService(NotchHardwareEnvironment environment, QObject* parent = nullptr);
    ~NotchAudioFeedbackService() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The last notice; none at first and after switching off.
    const std::optional<NotchAudioFeedback>& event() const { return m_event; }
    // Whether the notch can show a notice now; set by the owner.
    std::function<bool()> canPresent = [] { return false; };

    NotchHardwareFeedbackService& hardware() const { return *m_hardware; }
    const NotchAudioState& previous() const { return m_previous; }
    bool rereadScheduled() const { return m_scheduled.isActive(); }
    bool listening() const { return static_cast<bool>(m_listener); }

    // An output change was heard.
    void changed();
    // The scheduled re-read, run at once (tests drive the 35 ms window).
    void reread();

signals:
    // Every assignment of the event, an absent one included.
    void eventChanged();

private:
    void setEvent(const std::optional<NotchAudioFeedback>& event);
    void installListeners();
    void removeListeners();

    AudioDevices* audio() const;

    std::unique_ptr<NotchHardwareFeedbackService> m_hardware;
    bool m_active = false;
    NotchAudioState m_previous;
    // Switched on before the sound server had answered: its first answer
    // is the known state, not a change.
    bool m_awaitsFirstAnswer = false;
    std::optional<NotchAudioFeedback> m_event;
    QTimer m_scheduled;
    QMetaObject::Connection m_listener;
};

} // namespace pierlane
