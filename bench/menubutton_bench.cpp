// What a menu button paint costs next to what it replaces or could not beat:
//   a hover change in the classic path (the cover rectangle buffered and blitted) against the
//   system's own full WM_NCPAINT of the same window; goal: at most half of it;
//   a full composited repaint of a maximised 1280 × 800 window against clearing and copying
//   the same number of bytes; goal: at most three times it.
#include "KivoMenuButton.h"

#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/sim.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class TBenchMenuButton : public TKivoMenuButton {
public:
    using TKivoMenuButton::PaintCaptionBar;
    using TKivoMenuButton::SetState;
    using TKivoMenuButton::TKivoMenuButton;
};

std::unique_ptr<TBitmap> Solid(TColor AColor) {
    auto bitmap = std::make_unique<TBitmap>(32, 20);
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(AColor);
    bitmap->Canvas()->FillRect(TRect(0, 0, 32, 20));
    return bitmap;
}

// A shown form with a menu button and its caption, on a desktop with or without composition.
struct Scene {
    explicit Scene(bool AComposition, bool AMaximized) {
        sim::ResetSettings();
        sim::ResetDesktop();
        sim::GetSettings().Composition = AComposition;
        sim::GetSettings().Themes = AComposition;
        Application->Initialize();
        Form = new TForm(Application);
        Form->SetBounds(100, 100, 640, 400);
        Form->SetCaption(u"Benchmark");
        Form->Show();
        if (AMaximized)
            Form->SetWindowState(wsMaximized);
        Button = new TBenchMenuButton(Form);
        Button->SetOffsetX(4);
        Button->SetShowCaption(kscpAfterButtons);
        auto normal = Solid(clRed);
        Button->Picture()->SetGraphic(normal.get());
        auto hovered = Solid(clYellow);
        Button->PictureHovered()->SetGraphic(hovered.get());
        Button->SetVisible(true);
        sim::PumpMessages();
    }
    ~Scene() {
        Application->DestroyForms();
        sim::ResetDesktop();
    }

    TForm* Form = nullptr;
    TBenchMenuButton* Button = nullptr;
};

// kscpNone: a hover change repaints only the button's own strip.
void BM_MenuButtonClassicHoverChange(benchmark::State& AState) {
    Scene scene(false, false);
    scene.Button->SetShowCaption(kscpNone);
    std::uint8_t state = 0;
    for (auto _ : AState) {
        state = state == 0 ? 1 : 0;
        scene.Button->SetState(state);
    }
}
BENCHMARK(BM_MenuButtonClassicHoverChange);

void BM_MenuButtonClassicSystemFrame(benchmark::State& AState) {
    Scene scene(false, false);
    const HWND window = scene.Form->Handle();
    for (auto _ : AState)
        DefWindowProcW(window, WM_NCPAINT, 1, 0);
}
BENCHMARK(BM_MenuButtonClassicSystemFrame);

void BM_MenuButtonGlassMaximizedRepaint(benchmark::State& AState) {
    Scene scene(true, true);
    RECT r{};
    GetWindowRect(scene.Form->Handle(), &r);
    AState.counters["width"] = r.right - r.left;
    AState.counters["height"] = r.bottom - r.top;
    for (auto _ : AState)
        scene.Button->PaintCaptionBar(false);
}
BENCHMARK(BM_MenuButtonGlassMaximizedRepaint);

// The floor for a buffer that is cleared and then copied to the window: the same bytes.
void BM_MenuButtonMemsetMemcpy1280x800(benchmark::State& AState) {
    const std::size_t bytes = std::size_t(1280) * 800 * 4;
    std::vector<unsigned char> buffer(bytes), window(bytes);
    for (auto _ : AState) {
        std::memset(buffer.data(), 0, bytes);
        std::memcpy(window.data(), buffer.data(), bytes);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MenuButtonMemsetMemcpy1280x800);

} // namespace

BENCHMARK_MAIN();
