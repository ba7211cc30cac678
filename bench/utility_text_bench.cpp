// Speed of the utility kit's clipboard transforms on a large clipboard: one
// re-wrap of a megabyte of text, which walks every grapheme of every word.

#include "widgets/utility/UtilityText.h"

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

// About 1 MB of prose with accents, an emoji sequence and mixed line breaks.
QString megabyteOfUtilityText()
{
    const QString paragraph = QStringLiteral(
        "The quick brown fox jumps over the lazy dog; caf\u00e9 cr\u00e8me and na\u0131\u0308ve r\u00e9sum\u00e9s "
        "\U0001F468\u200D\U0001F469\u200D\U0001F467 stay whole.\r\nA second line  with  double spaces\n\n");
    QString text;
    text.reserve(1024 * 1024 / 2 + paragraph.size());
    while (text.size() * 2 < 1024 * 1024)
        text += paragraph;
    return text;
}

void BM_WrapMegabyte(benchmark::State& state)
{
    const QString text = megabyteOfUtilityText();
    for (auto _ : state)
        benchmark::DoNotOptimize(utilityText::wrapped(text, 72));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}

} // namespace

BENCHMARK(BM_WrapMegabyte)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
