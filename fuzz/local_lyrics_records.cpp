// Imported lyrics records: whatever a record file in the lyrics folder holds
// (the user can put anything there), reading it never crashes, and the lyrics
// it gives belong to the key asked for, are sorted, numbered in order, within
// the track and free of blank lines. The input read as an imported file's
// bytes goes through the import's decoding and checks, and what the import
// accepts reads back from its record unchanged.

#include "LyricsChecks.h"

#include "music/LocalLyrics.h"

using namespace pierlane;

namespace {

void checkLocalLyrics(const LyricsLookupResult& result, const LyricsQuery& query)
{
    PIERLANE_FUZZ_CHECK(!result.url.has_value());
    const LyricsState::Case kind = result.state.kind();
    PIERLANE_FUZZ_CHECK(kind == LyricsState::Case::synced || kind == LyricsState::Case::plain);
    PIERLANE_FUZZ_CHECK(result.source
                        == (kind == LyricsState::Case::synced ? QStringLiteral("Local LRC") : QStringLiteral("Local TXT")));
    fuzz::checkLyricsState(result.state, query.duration);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    if (bytes.size() > LocalLyrics::recordLimit)
        return 0; // the reader refuses larger files before decoding
    const LyricsQuery queries[] = {
        {QStringLiteral("Evening Light"), QStringLiteral("The Pier"), QString(), 200.0},
        {QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"), std::nullopt},
    };
    const std::optional<QString> text = LocalLyrics::decode(bytes);
    for (const LyricsQuery& query : queries) {
        if (const std::optional<LyricsLookupResult> stored = LocalLyrics::decodeRecord(bytes, query))
            checkLocalLyrics(*stored, query);
        if (!text)
            continue;
        for (const QString& format : {QStringLiteral("lrc"), QStringLiteral("txt")}) {
            const LocalLyrics::Outcome<LyricsLookupResult> parsed = LocalLyrics::parse(*text, format, query);
            if (!parsed.ok()) {
                PIERLANE_FUZZ_CHECK(parsed.failure.error.has_value());
                continue;
            }
            checkLocalLyrics(*parsed.value, query);
            const QByteArray record = LocalLyrics::encodeRecord(query, *text, format);
            const std::optional<LyricsLookupResult> again = LocalLyrics::decodeRecord(record, query);
            PIERLANE_FUZZ_CHECK(again == parsed.value);
        }
    }
    return 0;
}
