// What the contrast window computes on every slider step: the WCAG 2 ratio,
// its five checks and APCA's Lc of the text on the background.

#include "colour/contrast.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ContrastRefresh(benchmark::State &state)
{
    // The red channel steps as a slider drags it, so each pair is new.
    int red = 0;
    for (auto _ : state) {
        red = (red + 1) & 0xFF;
        // Not const: later releases of the benchmark library deprecate their
        // const overload for a value this large.
        Contrast contrast = contrastOf(RGB(red, 128, 64), RGB(250, 245, 230));
        benchmark::DoNotOptimize(contrast);
    }
}
BENCHMARK(BM_ContrastRefresh);

} // namespace

BENCHMARK_MAIN();
