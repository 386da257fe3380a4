// The caption-bar layout runs at every paint, hover changes included: the frame's metrics read
// once (seven system measures, the window rectangle, the look and the placement), then one pass
// over the buttons.

#include "KivoToolbar.h"

#include "vcl/Forms.h"
#include "winapi/desktop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

// Counts the allocations of the whole program, so the benchmark can show the layout makes
// none (reported as the "allocations" counter, per iteration).
namespace {
std::size_t gAllocations = 0;
}

// The replaced operator new takes its memory from malloc, so free is the right release; GCC
// cannot see that pairing across the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t ASize) {
    ++gAllocations;
    if (void* p = std::malloc(ASize == 0 ? 1 : ASize))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* APointer) noexcept {
    std::free(APointer);
}
void operator delete(void* APointer, std::size_t) noexcept {
    std::free(APointer);
}
#pragma GCC diagnostic pop

namespace {

class TBenchToolbar : public TKivoToolbar {
public:
    using TKivoToolbar::TKivoToolbar;
    using TKivoToolbar::UpdateButtonRects;
};

void BM_UpdateButtonRects(benchmark::State& AState) {
    sim::ResetSettings();
    sim::ResetDesktop();
    Application->Initialize();
    auto* form = new TForm(Application);
    form->SetClientWidth(640);
    form->SetClientHeight(200);
    auto* toolbar = new TBenchToolbar(form);
    const int count = static_cast<int>(AState.range(0));
    for (int i = 0; i < count; ++i) {
        TKivoButton* button = toolbar->Buttons()->Add();
        button->SetButtonWidth(20 + i % 7);
        button->SetButtonHeight(16 + i % 5);
        button->SetVisible(i % 9 != 4);
    }
    toolbar->SetVisible(true);
    toolbar->Buttons()->Items(count / 2)->SetState(kbsDown);

    const std::size_t before = gAllocations;
    for (auto _ : AState)
        benchmark::DoNotOptimize(toolbar->UpdateButtonRects(false));
    AState.counters["allocations"] = benchmark::Counter(static_cast<double>(gAllocations - before),
                                                        benchmark::Counter::kAvgIterations);
    AState.SetItemsProcessed(AState.iterations() * count);

    delete form;
    sim::ResetDesktop();
}
BENCHMARK(BM_UpdateButtonRects)->Arg(7)->Arg(100);

} // namespace

BENCHMARK_MAIN();
