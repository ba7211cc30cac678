/*
 * Builds the values that voice following passes to its receiver and words its states and failures.
 * Each event factory sets the kind and at most the one field that kind uses, leaving the rest at
 * their defaults, so the defaulted comparison of whole events works. Transcript and download share
 * the text field, so a receiver has to check the kind before reading it.
 */
#include "tools/voice/ScriptVoiceEvent.h"

namespace pierlane {

QString ScriptVoiceState::description() const
{
    switch (m_case) {
    case Case::idle:
        return QStringLiteral("idle");
    case Case::loading:
        return QStringLiteral("loading");
    case Case::listening:
        return QStringLiteral("listening");
    case Case::failed:
        break;
    }
    // Only a failure gets here. The sentence is put between the quotes as it is, without escaping.
    return QStringLiteral("failed(\"%1\")").arg(m_message);
}

ScriptVoiceEvent ScriptVoiceEvent::state(const ScriptVoiceState& state)
{
    ScriptVoiceEvent event(Case::state);
    event.m_state = state;
    return event;
}

ScriptVoiceEvent ScriptVoiceEvent::transcript(const QString& text)
{
    ScriptVoiceEvent event(Case::transcript);
    event.m_text = text;
    return event;
}

ScriptVoiceEvent ScriptVoiceEvent::progress(int words)
{
    ScriptVoiceEvent event(Case::progress);
    event.m_words = words;
    return event;
}

// The value is stored unclamped; keeping it within 0 to 1 is up to the sender.
ScriptVoiceEvent ScriptVoiceEvent::level(float value)
{
    ScriptVoiceEvent event(Case::level);
    event.m_level = value;
    return event;
}

ScriptVoiceEvent ScriptVoiceEvent::download(const QString& status)
{
    ScriptVoiceEvent event(Case::download);
    event.m_text = status;
    return event;
}

ScriptVoiceEvent ScriptVoiceEvent::boundary()
{
    return ScriptVoiceEvent(Case::boundary);
}

ScriptVoiceEvent ScriptVoiceEvent::overlapBoundary()
{
    return ScriptVoiceEvent(Case::overlapBoundary);
}

QString message(ScriptVoiceError error)
{
    switch (error) {
    case ScriptVoiceError::permission:
        return QStringLiteral("Connect a microphone and choose it as the input in the sound settings, then try again.");
    case ScriptVoiceError::microphone:
        return QStringLiteral("No microphone is available. Connect one, or switch to timed reading.");
    case ScriptVoiceError::overloaded:
        return QStringLiteral("Voice processing fell behind. Choose a smaller voice model or close busy apps, then "
                              "resume. Your place is saved.");
    case ScriptVoiceError::inputChanged:
        return QStringLiteral("The microphone changed. Press Follow voice to reconnect. Your place is saved.");
    case ScriptVoiceError::modelMissing:
        return QStringLiteral("Choose and download a voice model in the script editor first.");
    }
    // Reached only by a value outside the enumeration, which gives an empty sentence.
    return {};
}

} // namespace pierlane
