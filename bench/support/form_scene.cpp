// The scene of a caption-bar benchmark, the same on either platform (form_scene.h).
#include "form_scene.h"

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

} // namespace kivo::bench
