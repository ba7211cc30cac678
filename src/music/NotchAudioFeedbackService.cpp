#include "music/NotchAudioFeedbackService.h"

#include "music/NotchHardwareFeedbackService.h"
#include "platform/AudioDevices.h"


#include <limits>

namespace pierlane {

NotchAudioFeedbackService::NotchAudioFeedbackService(NotchHardwareEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_hardware(std::make_unique<NotchHardwareFeedbackService>(std::move(environment)))
{
    // The key service is owned here and goes first; the notices it hands
    // over are shown only while this service is on.
    m_hardware->canPresent = [this] { return m_active && canPresent && canPresent(); };
    const auto publish = [this](const NotchAudioFeedback& notice) {
        if (m_active)
            setEvent(notice);
    };
    m_hardware->received = publish;
    m_hardware->control().onBrightnessSettled = publish;
    m_scheduled.setSingleShot(true);
    m_scheduled.setTimerType(Qt::PreciseTimer);
    m_scheduled.setInterval(coalescingMs);
    connect(&m_scheduled, &QTimer::timeout, this, &NotchAudioFeedbackService::reread);
}

NotchAudioFeedbackService::~NotchAudioFeedbackService()
{
    m_scheduled.stop();
    removeListeners();
    // The key service switches itself off as it goes.
    m_hardware.reset();
}

void NotchAudioFeedbackService::setActive(bool active)
{
    if (active == m_active)
        return;
    NotchHardwareControl& control = m_hardware->control();
    if (active) {
        m_active = true;
        m_hardware->setActive(true);
        m_previous = audio() ? NotchAudioHardware::read(*audio()) : NotchAudioState{};
        m_awaitsFirstAnswer = audio() && !audio()->ready();
        installListeners();
    } else {
        m_active = false;
        m_hardware->setActive(false);
        control.echo.time = -std::numeric_limits<double>::infinity();
        m_scheduled.stop();
        removeListeners();
        setEvent(std::nullopt);
    }
}

void NotchAudioFeedbackService::installListeners()
{
    // The sound server's notices follow the default output by themselves.
    if (!m_listener && audio())
        m_listener = connect(audio(), &AudioDevices::changed, this, &NotchAudioFeedbackService::changed);
}

void NotchAudioFeedbackService::removeListeners()
{
    if (m_listener) {
        disconnect(m_listener);
        m_listener = {};
    }
}

void NotchAudioFeedbackService::changed()
{
    if (!m_active || m_scheduled.isActive())
        return;
    m_scheduled.start();
}

void NotchAudioFeedbackService::reread()
{
    m_scheduled.stop();
    if (!m_active)
        return;
    const NotchAudioState now = audio() ? NotchAudioHardware::read(*audio()) : NotchAudioState{};
    if (m_awaitsFirstAnswer) {
        if (!audio()->ready())
            return;
        // Switching on shows nothing, even when the server answers late.
        m_awaitsFirstAnswer = false;
        m_previous = now;
        return;
    }
    std::optional<NotchAudioFeedback> notice = NotchAudioState::feedback(m_previous, now);
    if (now.device == m_previous.device && m_hardware->control().echo.matches(now, m_hardware->control().now()))
        notice.reset();
    m_previous = now;
    if (notice)
        setEvent(notice);
}

AudioDevices* NotchAudioFeedbackService::audio() const
{
    return m_hardware->control().environment().audio.get();
}

void NotchAudioFeedbackService::setEvent(const std::optional<NotchAudioFeedback>& event)
{
    m_event = event;
    emit eventChanged();
}

} // namespace pierlane
