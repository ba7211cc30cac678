#pragma once

// The vocabulary between voice following and the script reader: the state
// voice following is in, what it reports while it runs, and the sentences
// of its own failures.

#include <QString>

namespace pierlane {

class ScriptVoiceState {
public:
    enum class Case { failed, idle, loading, listening };

    // Idle.
    ScriptVoiceState() = default;

    static ScriptVoiceState idle() { return ScriptVoiceState(Case::idle, {}); }
    static ScriptVoiceState loading() { return ScriptVoiceState(Case::loading, {}); }
    static ScriptVoiceState listening() { return ScriptVoiceState(Case::listening, {}); }
    // The last session ended with an error; `message` is its user-facing
    // sentence.
    static ScriptVoiceState failed(const QString& message) { return ScriptVoiceState(Case::failed, message); }

    Case kind() const { return m_case; }
    // The failure's sentence; empty for the other cases.
    QString message() const { return m_message; }
    // Voice following counts as running while loading or listening.
    bool isRunning() const { return m_case == Case::loading || m_case == Case::listening; }
    // "idle", "loading", "listening", or failed("sentence").
    QString description() const;

    friend bool operator==(const ScriptVoiceState&, const ScriptVoiceState&) = default;

private:
    ScriptVoiceState(Case c, QString message) : m_case(c), m_message(std::move(message)) {}

    Case m_case = Case::idle;
    QString m_message;
};

class ScriptVoiceEvent {
public:
    enum class Case { state, transcript, progress, level, download, boundary, overlapBoundary };

    static ScriptVoiceEvent state(const ScriptVoiceState& state);
    // The current text of the utterance being recognised.
    static ScriptVoiceEvent transcript(const QString& text);
    // Words of the session's context read since it began.
    static ScriptVoiceEvent progress(int words);
    // The input level for the meter, 0 to 1.
    static ScriptVoiceEvent level(float value);
    // A status line for the client's model download display.
    static ScriptVoiceEvent download(const QString& status);
    static ScriptVoiceEvent boundary();
    static ScriptVoiceEvent overlapBoundary();

    Case kind() const { return m_case; }
    // The state of a `state` event (idle for the others).
    ScriptVoiceState state() const { return m_state; }
    // The text of a `transcript` or `download` event.
    QString text() const { return m_text; }
    // The word count of a `progress` event.
    int words() const { return m_words; }
    // The value of a `level` event.
    float levelValue() const { return m_level; }

    friend bool operator==(const ScriptVoiceEvent&, const ScriptVoiceEvent&) = default;

private:
    explicit ScriptVoiceEvent(Case c) : m_case(c) {}

    Case m_case = Case::boundary;
    ScriptVoiceState m_state;
    QString m_text;
    int m_words = 0;
    float m_level = 0;
};

enum class ScriptVoiceError { permission, microphone, overloaded, inputChanged, modelMissing };

// The user-facing sentence of each failure.
QString message(ScriptVoiceError error);

} // namespace pierlane
