/*
 * Runs the script reader: holds the script, its settings and the reading position, and announces
 * changes by signals. start() either sets the ticker going, whose tick() advances the timeline, or
 * opens a voice session whose events reach receive() and move the spoken word count. Changes that
 * would make the position meaningless go through reset(), which pauses first. The document, the
 * alignment and the word count must stay in step, so code that moves the count by itself moves the
 * alignment too. Settings pass through store(), which gathers writes until checkSave() runs.
 */
#include "tools/script/TeleprompterModel.h"

#include "tools/script/ScriptTextLimit.h"
#include "foundation/MonotonicClock.h"
#include "platform/UserDefaults.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptVoiceProviding.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Settings already stored are looked up under these exact strings; a renamed key would no longer
// find them.
const QString TeleprompterModel::scriptKey = QStringLiteral("pierLane.teleprompter.script.v1");
const QString TeleprompterModel::fontKey = QStringLiteral("pierLane.teleprompter.font.v1");
const QString TeleprompterModel::speedKey = QStringLiteral("pierLane.teleprompter.speed.v1");
const QString TeleprompterModel::modeKey = QStringLiteral("scriptReadingMode");
const QString TeleprompterModel::visibleLinesKey = QStringLiteral("scriptVisibleLines");
const QString TeleprompterModel::highlightKey = QStringLiteral("scriptHighlight");

// These strings are also the stored form that the constructor compares with, so changing one makes
// an earlier stored choice fall back to the default.
QString rawValue(ScriptReadingMode mode)
{
    return mode == ScriptReadingMode::timed ? QStringLiteral("Timed") : QStringLiteral("Follow voice");
}

template <> const std::vector<ScriptReadingMode>& allCases<ScriptReadingMode>()
{
    static const std::vector<ScriptReadingMode> cases{ScriptReadingMode::voice, ScriptReadingMode::timed};
    return cases;
}

template <> std::optional<ScriptReadingMode> fromRawValue<ScriptReadingMode>(const QString& raw)
{
    return caseWithRawValue<ScriptReadingMode>(raw);
}

QString rawValue(ScriptHighlight highlight)
{
    return highlight == ScriptHighlight::white ? QStringLiteral("White") : QStringLiteral("Soft green");
}

template <> const std::vector<ScriptHighlight>& allCases<ScriptHighlight>()
{
    static const std::vector<ScriptHighlight> cases{ScriptHighlight::green, ScriptHighlight::white};
    return cases;
}

template <> std::optional<ScriptHighlight> fromRawValue<ScriptHighlight>(const QString& raw)
{
    return caseWithRawValue<ScriptHighlight>(raw);
}

namespace {

double clampedFontSize(double size)
{
    // A NaN would pass through std::clamp unchanged, as its comparisons are false, so it is caught
    // here, and infinities with it.
    if (!std::isfinite(size))
        return TeleprompterModel::defaultFontSize;
    return std::clamp(size, TeleprompterModel::minimumFontSize, TeleprompterModel::maximumFontSize);
}

} // namespace

// Fills the members directly instead of through the setters, so building the model emits no signal
// and stores nothing back.
TeleprompterModel::TeleprompterModel(UserDefaults& defaults, std::function<double()> now,
                                     ScriptVoiceProviding* voice, const ScriptModelStore* models, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_now(now ? std::move(now) : std::function<double()>(monotonicSeconds))
    , m_voice(voice)
    , m_models(models)
    , m_voiceGeneration(QUuid::createUuid())
{
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(tickMilliseconds);
    connect(&m_ticker, &QTimer::timeout, this, &TeleprompterModel::tick);
    m_saveCheck.setSingleShot(true);
    m_saveCheck.setInterval(saveCheckMilliseconds);
    connect(&m_saveCheck, &QTimer::timeout, this, &TeleprompterModel::checkSave);

    // The stored script is bounded again, in the same order as in setScript(), because applyEdit()
    // relies on the held script being stream-safe.
    m_script = ScriptTextLimit::prefix(
        ScriptTextLimit::streamSafe(m_defaults.stringValue(scriptKey).value_or(QString())).text);
    // The alignment is built from the document, so the document comes first.
    m_document = ScriptDocument(m_script);
    m_alignment = ScriptSpeechAlignment(m_document);

    // A missing or unknown value gives voice reading; only the exact timed string selects the
    // other mode.
    m_mode = m_defaults.stringValue(modeKey) == rawValue(ScriptReadingMode::timed) ? ScriptReadingMode::timed
                                                                                    : ScriptReadingMode::voice;
    m_highlight = m_defaults.stringValue(highlightKey) == rawValue(ScriptHighlight::white) ? ScriptHighlight::white
                                                                                          : ScriptHighlight::green;
    // Clamped as a 64-bit value before it is narrowed, so a huge stored number gives 6 lines and
    // can't wrap round.
    m_visibleLines = int(std::clamp<qint64>(m_defaults.integerValue(visibleLinesKey).value_or(defaultVisibleLines),
                                            minimumVisibleLines, maximumVisibleLines));
    m_fontSize = clampedFontSize(m_defaults.doubleValue(fontKey).value_or(defaultFontSize));
    m_timeline.setSpeed(m_defaults.doubleValue(speedKey).value_or(TeleprompterTimeline::defaultSpeed), m_now());
    // The starting point for publishReadingState(), which announces only differences from these
    // two values.
    m_lastRunning = isRunning();
    m_lastReachedEnd = hasReachedEnd();
}

TeleprompterModel::~TeleprompterModel()
{
    m_ticker.stop();
    // A write still waiting for the timer is made now, or the last settings could be lost.
    if (m_saveCheck.isActive())
        checkSave();
}

void TeleprompterModel::setVoice(ScriptVoiceProviding* voice, const ScriptModelStore* models)
{
    // Ends the session of the old source while m_voice still points to it.
    pause();
    m_voice = voice;
    m_models = models;
}

// ---- derived values ----

bool TeleprompterModel::hasScript() const
{
    return !m_script.trimmed().isEmpty();
}

bool TeleprompterModel::isRunning() const
{
    if (m_mode == ScriptReadingMode::timed)
        return m_timeline.isRunning;
    return m_voiceState.isRunning();
}

bool TeleprompterModel::hasReachedEnd() const
{
    if (!hasScript())
        return false;
    if (m_mode == ScriptReadingMode::voice)
        return m_spokenWords >= wordCount();
    // Before a layout has set a height, both values can be 0; without the first test the reader
    // would count as finished at once.
    return m_timeline.maximumOffset > 0 && m_timeline.offset >= m_timeline.maximumOffset;
}

bool TeleprompterModel::canStart() const
{
    if (m_document.words.empty())
        return false;
    if (m_mode == ScriptReadingMode::timed)
        return m_timeline.maximumOffset > m_timeline.offset;
    return m_spokenWords < wordCount();
}

double TeleprompterModel::progress() const
{
    if (m_mode == ScriptReadingMode::timed)
        return m_timeline.maximumOffset > 0 ? m_timeline.offset / m_timeline.maximumOffset : 0;
    // The divisor is at least 1, so a script without words gives 0 and no division by zero.
    return double(m_spokenWords) / double(std::max(wordCount(), 1));
}

// sentenceEnds holds the word count at which each sentence ends. With ends 4, 9 and 12, 4 spoken
// words give index 1, as that sentence is finished, and 12 stay on the last index, 2.
int TeleprompterModel::sentenceIndex() const
{
    const std::vector<int>& ends = m_document.sentenceEnds;
    if (ends.empty())
        return 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] > m_spokenWords)
            return int(i);
    }
    return int(ends.size()) - 1;
}

double TeleprompterModel::requestedReadingHeight() const
{
    // At size 22 with 3 lines this is 30 * 3 + 130 = 220.
    return (m_fontSize + 8) * m_visibleLines + 130;
}

// ---- operations ----

void TeleprompterModel::takeScript(const QString& kept)
{
    if (kept == m_script)
        return;
    // Stops reading and clears the position before the text changes, since word counts and offsets
    // belong to the old script. The unchanged case above returns first, so it doesn't interrupt
    // reading.
    reset();
    m_script = kept;
    m_document = ScriptDocument(m_script);
    m_alignment = ScriptSpeechAlignment(m_document);
    store(scriptKey, m_script);
    emit scriptChanged();
    publishReadingState();
}

void TeleprompterModel::setScript(const QString& text)
{
    // Marks are cut before characters are counted, so the limit applies to the text that is kept.
    ScriptTextLimit::StreamSafe safe = ScriptTextLimit::streamSafe(text);
    setDroppedMarks(safe.droppedMarks);
    takeScript(ScriptTextLimit::prefix(safe.text));
}

void TeleprompterModel::setDroppedMarks(int marks)
{
    if (marks == m_droppedMarks)
        return;
    m_droppedMarks = marks;
    emit droppedMarksChanged();
}

void TeleprompterModel::applyEdit(const QString& edited, qsizetype insertedAt, qsizetype insertedLength)
{
    // The script held is stream-safe already: marks left out come with the
    // insertion, which is that much shorter.
    const ScriptTextLimit::StreamSafe safe = ScriptTextLimit::streamSafe(edited);
    setDroppedMarks(safe.droppedMarks);
    const qsizetype removed = edited.size() - safe.text.size();
    // If 40 units were inserted and 10 marks dropped, the inserted range shrinks to 30. The lower
    // bound of 0 covers an edit that loses more than it inserted.
    const ScriptTextLimit::LimitedEdit limited =
        ScriptTextLimit::limit({safe.text, insertedAt, std::max<qsizetype>(0, insertedLength - removed)});
    if (limited.dropped != m_droppedCharacters) {
        m_droppedCharacters = limited.dropped;
        emit droppedCharactersChanged();
    }
    takeScript(limited.text);
}

// Can be called when nothing runs: it still counts the pause and emits paused(), but
// timelineChanged() only if the timeline changed.
void TeleprompterModel::pause()
{
    ++m_pauseCount;
    // Renewed before the session ends, so events that the source still delivers while or after
    // ending no longer match and are ignored.
    m_voiceGeneration = QUuid::createUuid();
    if (m_voice)
        m_voice->endSession(false);
    setVoiceState(ScriptVoiceState::idle());
    // setVoiceState() returns early when the state was idle already, so the level is cleared here
    // as well.
    setMicrophoneLevel(0);
    m_ticker.stop();
    const TeleprompterTimeline before = m_timeline;
    m_timeline.pause(m_now());
    if (m_timeline != before)
        publishTimeline();
    publishReadingState();
    emit paused();
}

void TeleprompterModel::reset()
{
    pause();
    const TeleprompterTimeline before = m_timeline;
    m_timeline.reset();
    if (m_timeline != before)
        publishTimeline();
    setSpokenWords(0);
    m_alignment.moveTo(0);
    publishReadingState();
}

void TeleprompterModel::setMode(ScriptReadingMode mode)
{
    if (mode == m_mode)
        return;
    // Both positions go back to the start, so the new mode never takes up an old one.
    reset();
    m_mode = mode;
    store(modeKey, rawValue(mode));
    emit settingsChanged();
    // isRunning() and hasReachedEnd() now read the other mode's values, so their answers may
    // differ from those published during the reset.
    publishReadingState();
}

void TeleprompterModel::setVisibleLines(int lines)
{
    m_visibleLines = std::clamp(lines, minimumVisibleLines, maximumVisibleLines);
    store(visibleLinesKey, m_visibleLines);
    emit settingsChanged();
}

void TeleprompterModel::setFontSize(double size)
{
    // Compared after clamping: at size 36 a request for 50 is no change and reading goes on.
    const double clamped = clampedFontSize(size);
    if (clamped == m_fontSize)
        return;
    // Another size wraps the text differently, so the old scroll offset would point at other
    // words.
    reset();
    m_fontSize = clamped;
    store(fontKey, m_fontSize);
    emit settingsChanged();
}

void TeleprompterModel::setHighlight(ScriptHighlight highlight)
{
    m_highlight = highlight;
    store(highlightKey, rawValue(highlight));
    emit settingsChanged();
}

void TeleprompterModel::setSpeed(double speed)
{
    m_timeline.setSpeed(speed, m_now());
    // Stores the speed that the timeline holds after the call, not the argument.
    store(speedKey, m_timeline.speed);
    if (!isRunning())
        m_ticker.stop();
    publishTimeline();
    emit settingsChanged();
    publishReadingState();
}

void TeleprompterModel::setMaximumOffset(double height)
{
    const TeleprompterTimeline before = m_timeline;
    m_timeline.setMaximumOffset(height, m_now());
    // A new height can leave the reader stopped, and then the ticker has nothing to advance.
    if (!isRunning())
        m_ticker.stop();
    if (m_timeline != before)
        publishTimeline();
    publishReadingState();
}

void TeleprompterModel::start()
{
    if (!canStart() || isRunning())
        return;
    if (m_mode == ScriptReadingMode::timed) {
        m_timeline.start(m_now());
        publishTimeline();
        publishReadingState();
        // Code connected to the signals above may have paused the reader already; starting the
        // ticker then would leave it firing with nothing running.
        if (!isRunning())
            return;
        m_ticker.start();
        return;
    }
    startVoice();
}

void TeleprompterModel::tick()
{
    // The timeline gets the clock's value, not a fixed step, so a late tick doesn't depend on the
    // ticker's period.
    m_timeline.advance(m_now());
    publishTimeline();
    if (!isRunning())
        m_ticker.stop();
    publishReadingState();
}

void TeleprompterModel::startVoice()
{
    m_alignment.beginUtterance();
    const QUuid generation = QUuid::createUuid();
    // Set before the source starts, so events it delivers from within start() are accepted.
    m_voiceGeneration = generation;
    const int startWords = m_spokenWords;
    qsizetype from = 0;
    if (startWords > 0 && startWords <= wordCount()) {
        // Listening goes on right after the last spoken word: if 2 words are spoken and the second
        // has the range {6,5}, the context starts at 11. With none spoken it is the whole script.
        const ScriptTextRange& range = m_document.words[size_t(startWords - 1)].range;
        from = range.location + range.length;
    }
    const QString context = m_script.mid(from);
    if (!m_voice)
        return;
    const ScriptModelTier tier = m_models ? m_models->selected() : ScriptModelTier::better;
    QPointer<TeleprompterModel> self(this);
    m_voice->start(tier, context, [self, generation, startWords](const ScriptVoiceEvent& event) {
        // Drops events of a session that has been paused or replaced, and those that arrive after
        // the model is gone.
        if (!self || self->m_voiceGeneration != generation)
            return;
        self->receive(event, startWords);
    });
}

void TeleprompterModel::receive(const ScriptVoiceEvent& event, int startWords)
{
    switch (event.kind()) {
    case ScriptVoiceEvent::Case::state:
        setVoiceState(event.state());
        break;
    case ScriptVoiceEvent::Case::transcript: {
        // The alignment decides the position from the transcript, and its answer is taken even
        // when it lies before the current one.
        const int position = m_alignment.consume(event.text());
        if (position != m_spokenWords)
            setSpokenWords(position);
        if (hasReachedEnd())
            pause();
        break;
    }
    case ScriptVoiceEvent::Case::progress: {
        // Progress counts from where the session began: from 10 words, an event of 5 gives 15, or
        // 12 in a script of 12 words. A negative count is taken as 0.
        const int target = std::min(startWords + std::max(event.words(), 0), wordCount());
        // Progress only moves forward. The alignment follows, so that the next transcript is
        // matched from the same place.
        if (m_spokenWords < target) {
            setSpokenWords(target);
            m_alignment.moveTo(target);
        }
        if (hasReachedEnd())
            pause();
        break;
    }
    case ScriptVoiceEvent::Case::boundary:
        m_alignment.beginUtterance();
        break;
    case ScriptVoiceEvent::Case::overlapBoundary:
        m_alignment.beginOverlappingUtterance();
        break;
    case ScriptVoiceEvent::Case::level:
        setMicrophoneLevel(event.levelValue());
        break;
    case ScriptVoiceEvent::Case::download:
        break;
    }
    publishReadingState();
}

// Goes to the start of a sentence. With ends 4, 9 and 12 and 6 words spoken, step 1 gives 9, step
// 0 gives 4 and step -1 gives 0.
void TeleprompterModel::moveSentence(int step)
{
    pause();
    const int n = int(m_document.sentenceEnds.size());
    // Without sentences n - 1 is -1, so s is -1 and the position becomes 0. std::clamp would not
    // do here, as its bounds would be reversed.
    const int s = std::min(std::max(sentenceIndex() + step, 0), n - 1);
    setSpokenWords(s < 1 ? 0 : m_document.sentenceEnds[size_t(s - 1)]);
    m_alignment.moveTo(m_spokenWords);
    publishReadingState();
}

// ---- publishing and storing ----

void TeleprompterModel::setSpokenWords(int words)
{
    if (words == m_spokenWords)
        return;
    m_spokenWords = words;
    emit spokenWordsChanged();
}

void TeleprompterModel::setVoiceState(const ScriptVoiceState& state)
{
    if (state == m_voiceState)
        return;
    m_voiceState = state;
    // The level falls to 0 before the state is announced, so listeners don't see a stopped session
    // with a live level.
    if (!state.isRunning())
        setMicrophoneLevel(0);
    emit voiceStateChanged();
}

void TeleprompterModel::setMicrophoneLevel(float level)
{
    // A level that is NaN or infinite counts as silence.
    const float clamped = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    if (clamped == m_microphoneLevel)
        return;
    m_microphoneLevel = clamped;
    emit microphoneLevelChanged();
}

void TeleprompterModel::publishTimeline()
{
    emit timelineChanged();
}

void TeleprompterModel::publishReadingState()
{
    const bool running = isRunning();
    const bool ended = hasReachedEnd();
    if (running == m_lastRunning && ended == m_lastReachedEnd)
        return;
    // Updated before the signal, so a listener that calls back into the model doesn't trigger the
    // same announcement again.
    m_lastRunning = running;
    m_lastReachedEnd = ended;
    emit voiceStateChanged();
}

void TeleprompterModel::store(const QString& key, const QVariant& value)
{
    m_defaults.setValue(key, value);
    // Each call restarts the timer, so a quick series of changes is written once, 400 ms after the
    // last.
    m_saveCheck.start();
}

void TeleprompterModel::checkSave()
{
    const bool failed = !m_defaults.synchronize();
    // Announced only when the outcome changes: repeated failures emit once, and the next
    // successful write clears the flag.
    if (failed == m_saveFailed)
        return;
    m_saveFailed = failed;
    emit saveFailedChanged();
}

} // namespace pierlane
