// Wrapping a script at its 50,000-character limit into the notch's lines,
// beside a bare QTextLayout pass over the same text in the same font and
// width (the typesetting alone). The goal: the reader's wrap costs at most
// 1.5 times the bare pass.

#include "BenchApplication.h"

#include "tools/script/ScriptVisualLine.h"

#include <QStringList>
#include <QTextLayout>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

constexpr double width = 384;
constexpr double fontSize = 22;

// About 50,000 characters of prose in paragraphs of a few sentences.
const QString& script()
{
    static const QString text = [] {
        const QStringList words{QStringLiteral("reading"), QStringLiteral("camera"), QStringLiteral("a"),
                                QStringLiteral("voice"), QStringLiteral("follows"), QStringLiteral("the"),
                                QStringLiteral("script"), QStringLiteral("sentence"), QStringLiteral("notch"),
                                QStringLiteral("steadily"), QStringLiteral("and"), QStringLiteral("speaker")};
        QString built;
        int i = 0;
        while (built.size() < 50'000) {
            built += words[i % words.size()];
            ++i;
            built += i % 17 == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
            if (i % 90 == 0)
                built += QLatin1Char('\n');
        }
        return built.left(50'000);
    }();
    return text;
}

void BM_ScriptVisualLineWrap(benchmark::State& state)
{
    ensureBenchApplication("script_wrap_bench");
    const QString& text = script();
    size_t lines = 0;
    for (auto _ : state) {
        const std::vector<ScriptVisualLine> wrapped = ScriptVisualLine::wrap(text, width, fontSize);
        lines = wrapped.size();
        benchmark::DoNotOptimize(wrapped.data());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ScriptVisualLineWrap)->Unit(benchmark::kMillisecond);

// The same paragraphs laid out by QTextLayout alone, nothing kept.
void BM_BareTextLayoutPass(benchmark::State& state)
{
    ensureBenchApplication("script_wrap_bench");
    const QStringList paragraphs = script().split(QLatin1Char('\n'));
    const QFont font = ScriptVisualLine::font(fontSize);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++lines;
            }
            layout.endLayout();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BareTextLayoutPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
