// The system's own WM_NCPAINT in each look, for a 651 × 456 window and a maximised one on the
// 1280 × 800 screen: the baseline the components' caption painting is measured against. The
// compositor's screen build is measured beside it.
#include "winapi/desktop.h"
#include "winapi/sim.h"
#include "winapi/windows.h"

#include <benchmark/benchmark.h>

namespace {

enum Look { Classic, Themed, Composited };

LRESULT Proc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    return DefWindowProcW(AWindow, AMsg, AWParam, ALParam);
}

// A fresh desktop with one visible, active, captioned window in the look asked for.
HWND Prepare(int ALook, bool AMaximized) {
    sim::ResetSettings();
    sim::ResetDesktop();
    sim::GetSettings().Themes = ALook != Classic;
    sim::GetSettings().Composition = ALook == Composited;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = u"KivoFrameBench";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"KivoFrameBench", u"Kivo Components - Toolbar Demo",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 651, 456, nullptr, nullptr,
                             nullptr, nullptr);
    if (AMaximized)
        ShowWindow(h, SW_MAXIMIZE);
    SetForegroundWindow(h);
    sim::PumpMessages();
    return h;
}

void NcPaint(benchmark::State& AState) {
    HWND h = Prepare(static_cast<int>(AState.range(0)), AState.range(1) != 0);
    for (auto _ : AState)
        benchmark::DoNotOptimize(SendMessageW(h, WM_NCPAINT, 1, 0));
    sim::ResetDesktop();
}

void Compose(benchmark::State& AState) {
    Prepare(static_cast<int>(AState.range(0)), AState.range(1) != 0);
    for (auto _ : AState) {
        sim::ComposeScreen();
        benchmark::DoNotOptimize(sim::ScreenPixels());
    }
    sim::ResetDesktop();
}

void Looks(benchmark::internal::Benchmark* ABench) {
    ABench->ArgNames({"look", "maximized"});
    for (int look : {Classic, Themed, Composited})
        for (int maximized : {0, 1})
            ABench->Args({look, maximized});
}

} // namespace

BENCHMARK(NcPaint)->Apply(Looks)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compose)->Apply(Looks)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
