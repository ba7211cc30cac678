// Speed of reading a hostile web page for the link preview: pages of exactly
// the 262,144-byte limit built from marks that a backtracking regular
// expression would retry to the end of the page (unclosed scripts, comments,
// meta tags and title elements, attribute names that never meet "="), next
// to an ordinary page padded to the same size.

#include "clipboard/ClipboardManagerMetadata.h"

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

const QUrl benchPage(QStringLiteral("https://preview.example.com/articles/page.html"));

// `unit` repeated to exactly the page limit.
QByteArray repeatedToLimit(const QByteArray& unit)
{
    QByteArray page;
    page.reserve(ClipboardManagerMetadata::pageLimit);
    while (page.size() + unit.size() <= ClipboardManagerMetadata::pageLimit)
        page += unit;
    page += QByteArray(ClipboardManagerMetadata::pageLimit - page.size(), ' ');
    return page;
}

QByteArray attributeNamesPage()
{
    // 30 meta tags of 8,000 name characters each, then filler.
    QByteArray page;
    for (int i = 0; i < 30; ++i)
        page += "<meta " + QByteArray(8000, 'a') + ">";
    page += QByteArray(ClipboardManagerMetadata::pageLimit - page.size(), 'x');
    return page;
}

QByteArray unclosedQuotesPage()
{
    // Tags full of attributes whose quotes never close.
    QByteArray tag = "<meta";
    while (tag.size() < 8000)
        tag += " a=\"x";
    tag += ">";
    QByteArray page;
    while (page.size() + tag.size() <= ClipboardManagerMetadata::pageLimit)
        page += tag;
    page += QByteArray(ClipboardManagerMetadata::pageLimit - page.size(), ' ');
    return page;
}

QByteArray ordinaryPage()
{
    QByteArray page = "<!doctype html><html><head><meta charset=utf-8><title>An ordinary page</title>"
                      "<meta property=\"og:title\" content=\"Ordinary &amp; fine\">"
                      "<meta property=\"og:image\" content=\"/cover.png\"><script>var a = 1;</script></head><body>";
    while (page.size() < ClipboardManagerMetadata::pageLimit - 64)
        page += "<p>Some paragraph text that fills the page.</p>\n";
    page += QByteArray(ClipboardManagerMetadata::pageLimit - page.size(), ' ');
    return page;
}

void parseBench(benchmark::State& state, const QByteArray& page)
{
    if (page.size() != ClipboardManagerMetadata::pageLimit) {
        state.SkipWithError("the page is not at the limit");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardManagerMetadata::parse(page, benchPage));
    state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_MetadataOrdinaryPage(benchmark::State& state) { parseBench(state, ordinaryPage()); }
void BM_MetadataUnclosedScripts(benchmark::State& state) { parseBench(state, repeatedToLimit("<script>")); }
void BM_MetadataUnclosedComments(benchmark::State& state) { parseBench(state, repeatedToLimit("<!--")); }
void BM_MetadataUnclosedTitles(benchmark::State& state) { parseBench(state, repeatedToLimit("<title>")); }
void BM_MetadataMetaWithoutEnd(benchmark::State& state) { parseBench(state, repeatedToLimit("<meta ")); }
void BM_MetadataScriptsWithFalseCloses(benchmark::State& state)
{
    parseBench(state, repeatedToLimit("<script></script   x"));
}
void BM_MetadataAttributeNames(benchmark::State& state) { parseBench(state, attributeNamesPage()); }
void BM_MetadataUnclosedQuotes(benchmark::State& state) { parseBench(state, unclosedQuotesPage()); }

BENCHMARK(BM_MetadataOrdinaryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataUnclosedScripts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataUnclosedComments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataUnclosedTitles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataMetaWithoutEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataScriptsWithFalseCloses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataAttributeNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetadataUnclosedQuotes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
