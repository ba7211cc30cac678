// The media helper's stream: whatever bytes arrive, framing yields lines
// without line feeds, an unreadable line leaves the merged item untouched,
// and a readable one answers exactly the merged item.

#include "FuzzSupport.h"

#include "music/MediaStream.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    MediaStreamFraming framing;
    MediaStreamState state;
    // Two chunks, cut in the middle, as a pipe may deliver them.
    const qsizetype half = bytes.size() / 2;
    for (const QByteArray& chunk : {bytes.left(half), bytes.mid(half)}) {
        for (const QByteArray& line : framing.append(chunk)) {
            PIERLANE_FUZZ_CHECK(!line.contains('\n'));
            const PlayingItem before = state.state();
            const bool beforeHasNaN = !(before == before);
            const MediaObservation result = state.receiveObservation(line, now);
            if (!result.readable && !beforeHasNaN)
                PIERLANE_FUZZ_CHECK(state.state() == before);
            if (result.readable && result.item && *result.item == *result.item)
                PIERLANE_FUZZ_CHECK(*result.item == state.state());
            if (result.readable && !result.item)
                PIERLANE_FUZZ_CHECK(state.state() == PlayingItem{});
            if (result.item)
                result.item->progress(now);
        }
        PIERLANE_FUZZ_CHECK(framing.remainder().size() <= MediaStreamFraming::maximumRemainder);
    }
    // The same bytes as a one-shot reply.
    if (const std::optional<PlayingItem> item = PlayingItem::fromJson(bytes))
        item->hasTitle();
    return 0;
}
