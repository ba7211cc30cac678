#pragma once

// How far the speaker has read: recognised text of the utterance being
// spoken moves a reading position forward through a script document,
// tolerating misheard, added and skipped words. The position never moves
// backward through consume(); only the owner's own writes set it back.
// A plain value with no locking: one owner at a time.

#include "tools/voice/ScriptDocument.h"

#include <QStringList>

#include <optional>

namespace pierlane {

struct ScriptSpeechAlignment {
    ScriptSpeechAlignment() = default;
    // Position 0, an empty hypothesis and utterance start 0.
    explicit ScriptSpeechAlignment(ScriptDocument document);

    // Takes the whole current transcript of the utterance, moves the
    // position and returns it.
    int consume(const QString& transcript);

    // A new utterance begins: the hypothesis is cleared and candidate
    // starts go back no further than the position.
    void beginUtterance();
    // A new utterance begins that may repeat audio already heard: as
    // beginUtterance(), but candidate starts reach 8 words back.
    void beginOverlappingUtterance();
    // The reader jumped: the position (kept within the words) and the
    // utterance start become `wordIndex`, the hypothesis is cleared.
    void moveTo(int wordIndex);

    ScriptDocument document;
    // Words read so far: the index of the next word expected.
    int position = 0;
    // The keys of the last transcript taken in.
    QStringList hypothesis;
    // The earliest word at which the current utterance may begin.
    int utteranceStart = 0;

private:
    std::optional<int> recoverRecentPhrase(const QStringList& spoken, int upper) const;
};

} // namespace pierlane
