#pragma once

// The one state object of the script reader: the script, the reading
// settings, the reading position of both reading modes and the state of the
// voice session. Every reader surface (the editor window, the notch's script
// tab, the reading options) works on the one instance the application root
// owns and writes only through its operations; the notch pauses it when it
// collapses or changes tab, presentation mode and the voice model store
// pause it too.
//
// Timed reading scrolls the laid-out text at a set speed through a
// TeleprompterTimeline advanced by a 33 ms ticker; voice reading hands the
// rest of the script to a voice source and moves the word position from its
// events. Main thread only.

#include "tools/script/TeleprompterTimeline.h"
#include "foundation/RawValue.h"
#include "tools/voice/ScriptDocument.h"
#include "tools/voice/ScriptSpeechAlignment.h"
#include "tools/voice/ScriptVoiceEvent.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <vector>

namespace pierlane {

class ScriptModelStore;
class ScriptVoiceProviding;
class UserDefaults;

enum class ScriptReadingMode { voice, timed };
QString rawValue(ScriptReadingMode mode);
template <> std::optional<ScriptReadingMode> fromRawValue<ScriptReadingMode>(const QString& raw);
template <> const std::vector<ScriptReadingMode>& allCases<ScriptReadingMode>();

enum class ScriptHighlight { green, white };
QString rawValue(ScriptHighlight highlight);
template <> std::optional<ScriptHighlight> fromRawValue<ScriptHighlight>(const QString& raw);
template <> const std::vector<ScriptHighlight>& allCases<ScriptHighlight>();

class TeleprompterModel : public QObject {
    Q_OBJECT

public:
    static constexpr double minimumFontSize = 16;
    static constexpr double maximumFontSize = 36;
    static constexpr double defaultFontSize = 22;
    static constexpr int minimumVisibleLines = 2;
    static constexpr int maximumVisibleLines = 6;
    static constexpr int defaultVisibleLines = 3;
    // The timed ticker's period.
    static constexpr int tickMilliseconds = 33;
    // How long the stored settings gather before they are written and the
    // write is checked.
    static constexpr int saveCheckMilliseconds = 400;

    // Stored keys.
    static const QString scriptKey;
    static const QString fontKey;
    static const QString speedKey;
    static const QString modeKey;
    static const QString visibleLinesKey;
    static const QString highlightKey;

    // Built from the settings in `defaults` (outliving the model). `now` is
    // the clock in seconds (default: the monotonic clock). `voice` is the
    // voice source and `models` the store whose selected tier voice reading
    // uses; both outlive the model and may be set later with setVoice().
    explicit TeleprompterModel(UserDefaults& defaults, std::function<double()> now = {},
                               ScriptVoiceProviding* voice = nullptr, const ScriptModelStore* models = nullptr,
                               QObject* parent = nullptr);
    ~TeleprompterModel() override;

    void setVoice(ScriptVoiceProviding* voice, const ScriptModelStore* models);

    // Published values.
    const QString& script() const { return m_script; }
    double fontSize() const { return m_fontSize; }
    const TeleprompterTimeline& timeline() const { return m_timeline; }
    ScriptReadingMode mode() const { return m_mode; }
    ScriptHighlight highlight() const { return m_highlight; }
    int visibleLines() const { return m_visibleLines; }
    const ScriptVoiceState& voiceState() const { return m_voiceState; }
    int spokenWords() const { return m_spokenWords; }
    // The microphone's input level while voice reading listens, 0 to 1; 0
    // otherwise.
    float microphoneLevel() const { return m_microphoneLevel; }
    // The last check of the stored settings found they could not be written.
    bool saveFailed() const { return m_saveFailed; }
    // User-perceived characters the last edit could not add (limitEdit).
    int droppedCharacters() const { return m_droppedCharacters; }
    // Combining marks past ScriptTextLimit::marksInARow on one letter that
    // the last script or edit taken in carried and that were left out.
    int droppedMarks() const { return m_droppedMarks; }

    const ScriptDocument& document() const { return m_document; }
    const ScriptSpeechAlignment& alignment() const { return m_alignment; }

    // Derived values.
    bool hasScript() const;
    bool isRunning() const;
    bool hasReachedEnd() const;
    bool canStart() const;
    double progress() const;
    int sentenceIndex() const;
    double requestedReadingHeight() const;
    bool tickerActive() const { return m_ticker.isActive(); }

    // Keeps the first 50,000 characters; an unchanged script changes
    // nothing; otherwise resets, takes the text and stores it.
    void setScript(const QString& text);
    // An edit of the editor: the inserted part beyond the limit is left out
    // (and counted in droppedCharacters) instead of the end of the script.
    void applyEdit(const QString& edited, qsizetype insertedAt, qsizetype insertedLength);
    void pause();
    void reset();
    void setMode(ScriptReadingMode mode);
    void setVisibleLines(int lines);
    void setFontSize(double size);
    void setHighlight(ScriptHighlight highlight);
    void setSpeed(double speed);
    void setMaximumOffset(double height);
    void start();
    void moveSentence(int step);

    // How many times the reader was paused since it was created.
    int pauseCount() const { return m_pauseCount; }

signals:
    void scriptChanged();
    void settingsChanged();
    void timelineChanged();
    void spokenWordsChanged();
    void microphoneLevelChanged();
    void saveFailedChanged();
    void droppedCharactersChanged();
    void droppedMarksChanged();
    // The voice state changed, or whether the reader runs or has reached
    // its end (what keeps the notch open on the script tab).
    void voiceStateChanged();
    void paused();

private:
    void receive(const ScriptVoiceEvent& event, int startWords);
    void tick();
    void startVoice();
    void setSpokenWords(int words);
    void setVoiceState(const ScriptVoiceState& state);
    void setMicrophoneLevel(float level);
    void publishTimeline();
    // Announces a change of isRunning or hasReachedEnd since the last call.
    void publishReadingState();
    void store(const QString& key, const QVariant& value);
    void checkSave();
    void takeScript(const QString& text);
    void setDroppedMarks(int marks);
    int wordCount() const { return int(m_document.words.size()); }

    UserDefaults& m_defaults;
    std::function<double()> m_now;
    ScriptVoiceProviding* m_voice = nullptr;
    const ScriptModelStore* m_models = nullptr;

    QString m_script;
    double m_fontSize = defaultFontSize;
    TeleprompterTimeline m_timeline;
    ScriptReadingMode m_mode = ScriptReadingMode::voice;
    ScriptHighlight m_highlight = ScriptHighlight::green;
    int m_visibleLines = defaultVisibleLines;
    ScriptVoiceState m_voiceState;
    int m_spokenWords = 0;
    float m_microphoneLevel = 0;
    bool m_saveFailed = false;
    int m_droppedCharacters = 0;
    int m_droppedMarks = 0;

    ScriptDocument m_document;
    ScriptSpeechAlignment m_alignment;
    QUuid m_voiceGeneration;
    QTimer m_ticker;
    QTimer m_saveCheck;
    int m_pauseCount = 0;
    bool m_lastRunning = false;
    bool m_lastReachedEnd = false;
};

} // namespace pierlane
