// LRC text: whatever a lyrics service or an imported file holds, parsing
// never crashes, and the lines it gives are sorted, numbered in order and
// never before the start of the track.

#include "FuzzSupport.h"

#include "music/LRCParser.h"

#include <cmath>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::inputBytes(data, size));
    const QList<LyricsLine> lines = parseLRC(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        PIERLANE_FUZZ_CHECK(lines[i].id == i);
        PIERLANE_FUZZ_CHECK(std::isfinite(lines[i].time) && lines[i].time >= 0);
        if (i > 0)
            PIERLANE_FUZZ_CHECK(lines[i - 1].time <= lines[i].time);
        PIERLANE_FUZZ_CHECK(!lines[i].text.contains(u'\n') && !lines[i].text.contains(u'\r'));
    }
    return 0;
}
