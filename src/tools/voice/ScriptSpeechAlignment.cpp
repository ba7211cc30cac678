#include "tools/voice/ScriptSpeechAlignment.h"

#include <QSet>

#include <algorithm>

namespace pierlane {

namespace {

// At most this many of the last spoken words are walked against the script.
constexpr int recentWords = 48;
// Candidate starts reach this far back and forward of the position.
constexpr int reachBack = 60;
constexpr int reachForward = 40;
// A mismatch may skip at most this many script words.
constexpr int lookAhead = 3;
// The recovery phrase's lengths and how far before the position it is
// searched.
constexpr int shortestPhrase = 4;
constexpr int longestPhrase = 12;
constexpr int phraseReachBack = 12;

} // namespace

ScriptSpeechAlignment::ScriptSpeechAlignment(ScriptDocument document) : document(std::move(document)) {}

int ScriptSpeechAlignment::consume(const QString& transcript)
{
    const ScriptDocument said(transcript);
    QStringList spoken;
    spoken.reserve(qsizetype(said.words.size()));
    for (const ScriptWord& word : said.words)
        spoken.append(word.normalized);

    if (spoken == hypothesis)
        return position;
    if (spoken.isEmpty())
        return position;

    const QStringList recent = spoken.mid(std::max<qsizetype>(0, spoken.size() - recentWords));
    const int n = int(recent.size());
    const int wordCount = int(document.words.size());
    const int upper = std::min(position + reachForward, wordCount);
    const int lower = std::max(position - reachBack, utteranceStart);

    int bestEnd = position;
    int bestScore = 0;
    for (int s = lower; s < upper; ++s) {
        int d = s;
        int matched = 0;
        int skipped = 0;
        int run = 0;
        int longest = 0;
        // The spoken words the walk looked at before it stopped.
        int walked = 0;
        for (const QString& w : recent) {
            if (d >= upper)
                break;
            ++walked;
            if (w == document.words[size_t(d)].normalized) {
                ++matched;
                ++run;
                longest = std::max(longest, run);
                ++d;
                continue;
            }
            bool found = false;
            for (int k = 1; k <= lookAhead && d + k < upper; ++k) {
                if (w == document.words[size_t(d + k)].normalized) {
                    ++matched;
                    skipped += k;
                    d += k + 1;
                    run = 1;
                    found = true;
                    break;
                }
            }
            if (!found)
                run = 0;
        }

        const bool ahead = s > position;
        // Words said after the script's last word ("thank you", a cough)
        // have nothing left to match: they neither count against a walk
        // that reached the end, nor may a start ask for more matches than
        // there are words left to read. Elsewhere every recent word counts.
        const bool reachedEnd = d >= wordCount;
        const int heard = reachedEnd ? walked : n;
        const int required = ahead ? 3 : std::min({heard, 2, reachedEnd ? wordCount - s : 2});
        bool covered;
        if (!ahead && s == utteranceStart)
            covered = true;
        else if (!ahead || s <= position + 2)
            covered = 2 * matched >= heard;
        else
            covered = longest >= 4 && 4 * matched >= 3 * heard;
        const int score = 4 * matched - 2 * skipped - (ahead ? s - position : 0);
        if (matched >= required && covered && 2 * skipped < matched && score > bestScore) {
            bestEnd = std::max(d, position);
            bestScore = score;
        }
    }

    if (bestEnd != position) {
        position = bestEnd;
        hypothesis = spoken;
        return position;
    }
    if (const std::optional<int> recovered = recoverRecentPhrase(spoken, upper))
        position = *recovered;
    hypothesis = spoken;
    return position;
}

std::optional<int> ScriptSpeechAlignment::recoverRecentPhrase(const QStringList& spoken, int upper) const
{
    if (spoken.size() < shortestPhrase)
        return std::nullopt;
    const int searchStart = std::max(0, position - phraseReachBack);
    for (int length = int(std::min<qsizetype>(longestPhrase, spoken.size())); length >= shortestPhrase; --length) {
        const QStringList phrase = spoken.mid(spoken.size() - length);
        if (QSet<QString>(phrase.cbegin(), phrase.cend()).size() < 3)
            continue;
        if (std::count_if(phrase.cbegin(), phrase.cend(), [](const QString& w) { return w.size() > 3; }) < 2)
            continue;
        if (upper - length < searchStart)
            continue;
        int hits = 0;
        int hit = 0;
        for (int p = searchStart; p <= upper - length; ++p) {
            bool same = true;
            for (int i = 0; i < length && same; ++i)
                same = document.words[size_t(p + i)].normalized == phrase[i];
            if (same) {
                ++hits;
                hit = p;
            }
        }
        if (hits == 1 && hit + length > position)
            return hit + length;
    }
    return std::nullopt;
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

} // namespace pierlane
