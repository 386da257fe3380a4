// What a caption-bar paint costs next to what it replaces or could not beat:
//   a hover change in the classic path (two cover rectangles buffered and blitted) against the
//   system's own full WM_NCPAINT of the same window; goal: at most half of it;
//   a full repaint of a maximised window's bar on the 1280 × 800 screen against clearing and
//   copying the screen's bytes; goal, composited (the bar is then the whole window): at most
//   three times it. Classic, the bar is the caption strip alone.
// Each at 100 % and at 200 % (a 2560 × 1600 screen, the form and its pictures twice the size).
// The same source runs on the stand-in and on Windows; on Windows a look the system does not
// run in is skipped (form_scene.h).
#include "KivoToolbar.h"
#include "form_scene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TBenchToolbar : public TKivoToolbar {
public:
    using TKivoToolbar::PaintCaptionBar;
    using TKivoToolbar::TKivoToolbar;
};

using kivo::bench::FormScene;
using kivo::bench::Look;

// A three-button toolbar on the scene's form, shown and painted.
TBenchToolbar* AddToolbar(TForm* AForm) {
    auto* toolbar = new TBenchToolbar(AForm);
    toolbar->SetOffsetX(40);
    toolbar->SetShowCaption(kscpAfterButtons);
    const TColor colors[] = {clRed, clLime, clBlue};
    for (TColor color : colors) {
        TKivoButton* button = toolbar->Buttons()->Add();
        auto picture = kivo::bench::SolidPicture(color, 24, 16);
        button->Picture()->SetGraphic(picture.get());
        auto hovered = kivo::bench::SolidPicture(clYellow, 24, 16);
        button->PictureHovered()->SetGraphic(hovered.get());
    }
    toolbar->SetVisible(true);
    kivo::bench::PumpMessages();
    return toolbar;
}

void BM_ClassicHoverChange(benchmark::State& AState) {
    FormScene scene(AState, Look::Classic, false, kivo::bench::DpiArgument(AState, 0));
    if (!scene.Ready())
        return;
    TBenchToolbar* toolbar = AddToolbar(scene.Form());
    int i = 0;
    for (auto _ : AState) {
        toolbar->SetHovered(toolbar->Buttons()->Items(i));
        i = (i + 1) % 3;
    }
}
BENCHMARK(BM_ClassicHoverChange)->Apply(kivo::bench::AtScales);

void BM_ClassicSystemFrame(benchmark::State& AState) {
    FormScene scene(AState, Look::Classic, false, kivo::bench::DpiArgument(AState, 0));
    if (!scene.Ready())
        return;
    AddToolbar(scene.Form());
    const HWND window = scene.Form()->Handle();
    for (auto _ : AState)
        DefWindowProcW(window, WM_NCPAINT, 1, 0);
}
BENCHMARK(BM_ClassicSystemFrame)->Apply(kivo::bench::AtScales);

void BM_MaximizedRepaint(benchmark::State& AState) {
    FormScene scene(AState, kivo::bench::LookArgument(AState), true,
                    kivo::bench::DpiArgument(AState, 1));
    if (!scene.Ready())
        return;
    TBenchToolbar* toolbar = AddToolbar(scene.Form());
    for (auto _ : AState)
        toolbar->PaintCaptionBar(nullptr, false);
}
BENCHMARK(BM_MaximizedRepaint)->Apply(kivo::bench::ClassicAndCompositedAtScales);

// The floor for a buffer that is cleared and then copied to the window: the same bytes.
void BM_MemsetMemcpyScreen(benchmark::State& AState) {
    kivo::bench::ClearAndCopyScreenBytes(AState);
}
BENCHMARK(BM_MemsetMemcpyScreen)->Apply(kivo::bench::AtScales);

} // namespace

BENCHMARK_MAIN();
