// The scene of a caption-bar benchmark, the same on either platform (form_scene.h).
#include "form_scene.h"

#include <cstring>
#include <vector>

namespace kivo::bench {

FormScene::FormScene(benchmark::State& AState, Look ALook, bool AMaximized) {
    std::string whyNot;
    if (!PrepareDesktop(ALook, whyNot)) {
        AState.SkipWithError(whyNot.c_str());
        return;
    }
    AState.SetLabel(LookName(ALook));
    Application->Initialize();
    FForm = new TForm(Application);
    FForm->SetBounds(100, 100, 640, 400);
    FForm->SetCaption(u"Benchmark");
    FForm->Show();
    if (AMaximized)
        FForm->SetWindowState(wsMaximized);
    RECT r{};
    GetWindowRect(FForm->Handle(), &r);
    AState.counters["width"] = r.right - r.left;
    AState.counters["height"] = r.bottom - r.top;
}

FormScene::~FormScene() {
    if (!Ready())
        return;
    Application->DestroyForms();
    ClearDesktop();
}

void ClassicAndComposited(benchmark::internal::Benchmark* ABenchmark) {
    ABenchmark->ArgName("look");
    for (Look look : {Look::Classic, Look::Composited})
        ABenchmark->Arg(static_cast<int>(look));
}

Look LookArgument(const benchmark::State& AState) {
    return static_cast<Look>(AState.range(0));
}

std::unique_ptr<TBitmap> SolidPicture(TColor AColor, int AWidth, int AHeight) {
    auto bitmap = std::make_unique<TBitmap>(AWidth, AHeight);
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(AColor);
    bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
    return bitmap;
}

void ClearAndCopyScreenBytes(benchmark::State& AState) {
    const std::size_t bytes = std::size_t(1280) * 800 * 4;
    std::vector<unsigned char> buffer(bytes), window(bytes);
    for (auto _ : AState) {
        std::memset(buffer.data(), 0, bytes);
        std::memcpy(window.data(), buffer.data(), bytes);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}

} // namespace kivo::bench
