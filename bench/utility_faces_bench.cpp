// The utility faces on a dock: one kit change (a clipboard transform's
// status) with every standard utility face present. Only the face that shows
// the changed status may ask to be repainted; the others only compare their
// lines. Reported: the time of the change and its delivery, and how many faces
// asked to repaint.

#include "BenchApplication.h"

#include "widgets/UtilityFaces.h"
#include "widgets/UtilityWidgetFace.h"
#include "widgets/utility/UtilityKit.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

void BM_KitChangeWithEveryUtilityFace(benchmark::State& state)
{
    ensureBenchApplication("utility_faces_bench");
    UtilityKit kit(false);
    kit.programs = UtilityPrograms{};
    QWidget dock;
    std::vector<UtilityWidgetFace*> faces;
    for (const UtilityFaces::Spec& spec : UtilityFaces::all()) {
        if (spec.layout == UtilityFaces::Layout::own)
            continue;
        faces.push_back(new UtilityWidgetFace(spec, &kit, WidgetMetrics{54, 160}, &dock));
    }
    bool odd = false;
    for (auto _ : state) {
        // Alternating texts, so that every round publishes a new status.
        QGuiApplication::clipboard()->setText(odd ? QStringLiteral("one two three") : QStringLiteral("one two"));
        odd = !odd;
        kit.countClipboardWords();
    }
    int repainting = 0;
    for (const UtilityWidgetFace* face : faces)
        repainting += face->repaintRequests() > 0;
    state.counters["faces"] = double(faces.size());
    state.counters["faces repainting"] = repainting;
    if (repainting != 1)
        state.SkipWithError("a face whose lines did not change asked to repaint");
}
BENCHMARK(BM_KitChangeWithEveryUtilityFace);

} // namespace

BENCHMARK_MAIN();
