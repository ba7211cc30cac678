#include "tools/voice/ScriptSpeechAlignment.h"

#include <algorithm>

namespace pierlane {

ScriptSpeechAlignment::ScriptSpeechAlignment(ScriptDocument document) : document(std::move(document)) {}

// Not available yet: recognised text does not move the position.
int ScriptSpeechAlignment::consume(const QString&)
{
    return position;
}

void ScriptSpeechAlignment::beginUtterance()
{
    hypothesis.clear();
    utteranceStart = std::max(0, position);
}

void ScriptSpeechAlignment::beginOverlappingUtterance()
{
    hypothesis.clear();
    utteranceStart = std::max(0, position - 8);
}

void ScriptSpeechAlignment::moveTo(int wordIndex)
{
    position = std::clamp(wordIndex, 0, int(document.words.size()));
    hypothesis.clear();
    utteranceStart = position;
}

std::optional<int> ScriptSpeechAlignment::recoverRecentPhrase(const QStringList&, int) const
{
    return std::nullopt;
}

} // namespace pierlane
