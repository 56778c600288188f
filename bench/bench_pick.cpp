// One magnifier refresh per pointer move while picking on X11 (the pixels
// around the hotspot read from the root window, enlarged, painted and shown
// beside it), against reading the same pixels alone. Each refresh waits for
// the X server to have done it, so the time is the whole of it.

#include "pick/magnifier.h"
#include "pick/x11magnifier.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t *screenOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

// The server has handled everything asked before.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A pointer moving over the screen one pixel at a time, along a long path.
QPoint pointerAt(int64_t step)
{
    return QPoint(100 + int(step % 600), 100 + int(step / 600 % 400));
}

void BM_MagnifierRefresh(benchmark::State &state)
{
    xcb_connection_t *c = connection();
    X11Magnifier magnifier(c, screenOf(c), 1.0);
    int64_t step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(magnifier.showAt(pointerAt(step++)));
        sync(c);
    }
}
BENCHMARK(BM_MagnifierRefresh)->Unit(benchmark::kMicrosecond);

void BM_ReadPixelsAlone(benchmark::State &state)
{
    xcb_connection_t *c = connection();
    X11Magnifier magnifier(c, screenOf(c), 1.0);
    int64_t step = 0;
    for (auto _ : state) {
        const QRect area = magnifier::readArea(pointerAt(step++)) & magnifier.screenRect();
        benchmark::DoNotOptimize(magnifier.read(area));
    }
}
BENCHMARK(BM_ReadPixelsAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (!connection()) {
        std::fprintf(stderr, "bench_pick needs the X11 platform\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
