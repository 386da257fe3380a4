// The scene of a caption-bar benchmark, the same on either platform (form_scene.h).
#include "form_scene.h"

#include "winutil/Dpi.h"

#include <cstring>
#include <vector>

namespace kivo::bench {

// Sets up and tears down the window that a caption-bar benchmark paints, and supplies the argument
// lists, test pictures and memory baseline used with it. The desktop is prepared before the form
// is created, and if that fails the form pointer stays null, which Ready() reports and the
// destructor checks. Callers must therefore test Ready() before using Form().
FormScene::FormScene(benchmark::State& AState, Look ALook, bool AMaximized, UINT ADpi) {
    std::string whyNot;
    if (!PrepareDesktop(ALook, ADpi, whyNot)) {
        AState.SkipWithError(whyNot.c_str());
        return;
    }
    AState.SetLabel(LookName(ALook));
    Application->Initialize();
    FForm = new TForm(Application);
    // At 192 DPI the 640 × 400 form becomes 1280 × 800.
    const auto scaled = [ADpi](int AValue) { return winutil::ScaleForDpi(AValue, ADpi); };
    FForm->SetBounds(100, 100, scaled(640), scaled(400));
    FForm->SetCaption(u"Benchmark");
    FForm->Show();
    if (AMaximized)
        FForm->SetWindowState(wsMaximized);
    RECT r{};
    // Measured after any maximising, so the counters give the final window size.
    GetWindowRect(FForm->Handle(), &r);
    AState.counters["width"] = r.right - r.left;
    AState.counters["height"] = r.bottom - r.top;
}

FormScene::~FormScene() {
    if (!Ready())
        return;
    // The forms go first, since ClearDesktop may have to handle messages that their destruction
    // posted.
    Application->DestroyForms();
    ClearDesktop();
}

void AtScales(benchmark::internal::Benchmark* ABenchmark) {
    ABenchmark->ArgName("dpi")->Arg(96)->Arg(192);
}

void ClassicAndCompositedAtScales(benchmark::internal::Benchmark* ABenchmark) {
    // Gives four runs. The look is argument 0 and the DPI argument 1, so a benchmark using this
    // list must pass index 1 to DpiArgument.
    ABenchmark->ArgNames({"look", "dpi"})
        ->ArgsProduct(
            {{static_cast<int>(Look::Classic), static_cast<int>(Look::Composited)}, {96, 192}});
}

Look LookArgument(const benchmark::State& AState) {
    return static_cast<Look>(AState.range(0));
}

UINT DpiArgument(const benchmark::State& AState, int AIndex) {
    return static_cast<UINT>(AState.range(AIndex));
}

std::unique_ptr<TBitmap> SolidPicture(TColor AColor, int AWidth, int AHeight) {
    auto bitmap = std::make_unique<TBitmap>(AWidth, AHeight);
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(AColor);
    bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
    return bitmap;
}

void ClearAndCopyScreenBytes(benchmark::State& AState) {
    const UINT dpi = DpiArgument(AState, 0);
    // Four bytes a pixel: 4,096,000 bytes at 96 DPI and 16,384,000 at 192.
    const std::size_t bytes = std::size_t(winutil::ScaleForDpi(1280, dpi)) *
                              std::size_t(winutil::ScaleForDpi(800, dpi)) * 4;
    std::vector<unsigned char> buffer(bytes), window(bytes);
    for (auto _ : AState) {
        std::memset(buffer.data(), 0, bytes);
        std::memcpy(window.data(), buffer.data(), bytes);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}

} // namespace kivo::bench
