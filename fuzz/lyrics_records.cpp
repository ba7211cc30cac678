// Lyrics service answers: whatever LRCLIB, Textyl or the plain-lyrics service
// send, reading and judging them never crashes, and the lyrics they give are
// sorted, numbered in order, within the track and free of blank lines.

#include "LyricsChecks.h"

#include "music/LyricsRecords.h"

using namespace pierlane;

using fuzz::checkLyricsState;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);
    const LyricsQuery queries[] = {
        {QStringLiteral("Song (Instrumental)"), QStringLiteral("Artist"), QString(), 200.0},
        {QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"), std::nullopt},
    };
    for (const LyricsQuery& query : queries) {
        QList<LyricsProviders::Hit> hits = LyricsProviders::decodeHits(body).value_or(QList<LyricsProviders::Hit>{});
        if (const std::optional<LyricsProviders::Hit> one = LyricsProviders::decodeHit(body))
            hits.append(*one);
        const QList<qsizetype> order = LyricsProviders::candidateOrder(hits, query);
        PIERLANE_FUZZ_CHECK(order.size() == hits.size());
        for (const LyricsProviders::Hit& hit : hits) {
            LyricsProviders::matches(hit, query);
            if (const std::optional<LyricsState> state = LyricsProviders::evaluate(hit, query))
                checkLyricsState(*state, query.duration);
        }
        if (const std::optional<QList<LyricsLine>> lines = LyricsProviders::textylLines(body, query))
            checkLyricsState(LyricsState::synced(*lines), query.duration);
        LyricsProviders::plainResponse(body);
        const QString text = QString::fromUtf8(body);
        if (const std::optional<LyricsState> state = LyricsProviders::content(text, text, query.duration))
            checkLyricsState(*state, query.duration);
    }
    return 0;
}
