// What a menu button paint costs next to what it replaces or could not beat:
//   a hover change in the classic path (the cover rectangle buffered and blitted) against the
//   system's own full WM_NCPAINT of the same window; goal: at most half of it;
//   a full repaint of a maximised window's bar on the 1280 × 800 screen against clearing and
//   copying the screen's bytes; goal, composited (the bar is then the whole window): at most
//   three times it. Classic, the bar is the caption strip alone.
// Each at 100 % and at 200 % (a 2560 × 1600 screen, the form and its pictures twice the size).
// The same source runs on the stand-in and on Windows; on Windows a look the system does not
// run in is skipped (form_scene.h).
#include "KivoMenuButton.h"
#include "form_scene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

class TBenchMenuButton : public TKivoMenuButton {
public:
    using TKivoMenuButton::PaintCaptionBar;
    using TKivoMenuButton::SetState;
    using TKivoMenuButton::TKivoMenuButton;
};

using kivo::bench::FormScene;
using kivo::bench::Look;

// A menu button and its caption on the scene's form, shown and painted.
TBenchMenuButton* AddMenuButton(TForm* AForm) {
    auto* button = new TBenchMenuButton(AForm);
    button->SetOffsetX(4);
    button->SetShowCaption(kscpAfterButtons);
    auto normal = kivo::bench::SolidPicture(clRed, 32, 20);
    button->Picture()->SetGraphic(normal.get());
    auto hovered = kivo::bench::SolidPicture(clYellow, 32, 20);
    button->PictureHovered()->SetGraphic(hovered.get());
    button->SetVisible(true);
    kivo::bench::PumpMessages();
    return button;
}

// kscpNone: a hover change repaints only the button's own strip.
void BM_MenuButtonClassicHoverChange(benchmark::State& AState) {
    FormScene scene(AState, Look::Classic, false, kivo::bench::DpiArgument(AState, 0));
    if (!scene.Ready())
        return;
    TBenchMenuButton* button = AddMenuButton(scene.Form());
    button->SetShowCaption(kscpNone);
    std::uint8_t state = 0;
    for (auto _ : AState) {
        state = state == 0 ? 1 : 0;
        button->SetState(state);
    }
}
BENCHMARK(BM_MenuButtonClassicHoverChange)->Apply(kivo::bench::AtScales);

void BM_MenuButtonClassicSystemFrame(benchmark::State& AState) {
    FormScene scene(AState, Look::Classic, false, kivo::bench::DpiArgument(AState, 0));
    if (!scene.Ready())
        return;
    AddMenuButton(scene.Form());
    const HWND window = scene.Form()->Handle();
    for (auto _ : AState)
        DefWindowProcW(window, WM_NCPAINT, 1, 0);
}
BENCHMARK(BM_MenuButtonClassicSystemFrame)->Apply(kivo::bench::AtScales);

void BM_MenuButtonMaximizedRepaint(benchmark::State& AState) {
    FormScene scene(AState, kivo::bench::LookArgument(AState), true,
                    kivo::bench::DpiArgument(AState, 1));
    if (!scene.Ready())
        return;
    TBenchMenuButton* button = AddMenuButton(scene.Form());
    for (auto _ : AState)
        button->PaintCaptionBar(false);
}
BENCHMARK(BM_MenuButtonMaximizedRepaint)->Apply(kivo::bench::ClassicAndCompositedAtScales);

// The floor for a buffer that is cleared and then copied to the window: the same bytes.
void BM_MenuButtonMemsetMemcpyScreen(benchmark::State& AState) {
    kivo::bench::ClearAndCopyScreenBytes(AState);
}
BENCHMARK(BM_MenuButtonMemsetMemcpyScreen)->Apply(kivo::bench::AtScales);

} // namespace

BENCHMARK_MAIN();
