// What a caption-bar paint costs next to what it replaces or could not beat:
//   a hover change in the classic path (two cover rectangles buffered and blitted) against the
//   system's own full WM_NCPAINT of the same window; goal: at most half of it;
//   a full composited repaint of a maximised 1280 × 800 window against clearing and copying
//   the same number of bytes; goal: at most three times it.
#include "KivoToolbar.h"

#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/sim.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class TBenchToolbar : public TKivoToolbar {
public:
    using TKivoToolbar::PaintCaptionBar;
    using TKivoToolbar::TKivoToolbar;
};

std::unique_ptr<TBitmap> Solid(TColor AColor) {
    auto bitmap = std::make_unique<TBitmap>(24, 16);
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(AColor);
    bitmap->Canvas()->FillRect(TRect(0, 0, 24, 16));
    return bitmap;
}

// A shown form with a three-button toolbar, on a desktop with or without composition.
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
        Toolbar = new TBenchToolbar(Form);
        Toolbar->SetOffsetX(40);
        Toolbar->SetShowCaption(kscpAfterButtons);
        const TColor colors[] = {clRed, clLime, clBlue};
        for (TColor color : colors) {
            TKivoButton* button = Toolbar->Buttons()->Add();
            auto picture = Solid(color);
            button->Picture()->SetGraphic(picture.get());
            auto hovered = Solid(clYellow);
            button->PictureHovered()->SetGraphic(hovered.get());
        }
        Toolbar->SetVisible(true);
        sim::PumpMessages();
    }
    ~Scene() {
        Application->DestroyForms();
        sim::ResetDesktop();
    }

    TForm* Form = nullptr;
    TBenchToolbar* Toolbar = nullptr;
};

void BM_ClassicHoverChange(benchmark::State& AState) {
    Scene scene(false, false);
    int i = 0;
    for (auto _ : AState) {
        scene.Toolbar->SetHovered(scene.Toolbar->Buttons()->Items(i));
        i = (i + 1) % 3;
    }
}
BENCHMARK(BM_ClassicHoverChange);

void BM_ClassicSystemFrame(benchmark::State& AState) {
    Scene scene(false, false);
    const HWND window = scene.Form->Handle();
    for (auto _ : AState)
        DefWindowProcW(window, WM_NCPAINT, 1, 0);
}
BENCHMARK(BM_ClassicSystemFrame);

void BM_GlassMaximizedRepaint(benchmark::State& AState) {
    Scene scene(true, true);
    RECT r{};
    GetWindowRect(scene.Form->Handle(), &r);
    AState.counters["width"] = r.right - r.left;
    AState.counters["height"] = r.bottom - r.top;
    for (auto _ : AState)
        scene.Toolbar->PaintCaptionBar(nullptr, false);
}
BENCHMARK(BM_GlassMaximizedRepaint);

// The floor for a buffer that is cleared and then copied to the window: the same bytes.
void BM_MemsetMemcpy1280x800(benchmark::State& AState) {
    const std::size_t bytes = std::size_t(1280) * 800 * 4;
    std::vector<unsigned char> buffer(bytes), window(bytes);
    for (auto _ : AState) {
        std::memset(buffer.data(), 0, bytes);
        std::memcpy(window.data(), buffer.data(), bytes);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetMemcpy1280x800);

} // namespace

BENCHMARK_MAIN();
