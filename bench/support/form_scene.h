#pragma once
// The scene of a caption-bar benchmark: a shown 640 × 400 form captioned "Benchmark", normal or
// maximised, on a fresh desktop in the look asked for; the benchmark's label names the look,
// its counters "width" and "height" the window's size. A benchmark adds its component to
// Form() and then calls kivo::bench::PumpMessages(). When the platform cannot give the look,
// the benchmark is skipped with the reason, and Ready() is false.

#include "bench_desktop.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kivo::bench {

class FormScene {
public:
    FormScene(benchmark::State& AState, Look ALook, bool AMaximized);
    ~FormScene();
    FormScene(const FormScene&) = delete;
    FormScene& operator=(const FormScene&) = delete;

    bool Ready() const { return FForm != nullptr; }
    TForm* Form() const { return FForm; }

private:
    TForm* FForm = nullptr;
};

// A benchmark of a scene in either look the maximised repaint is measured in: classic (the
// look of the Wine prefix) and composited. The look is its argument.
void ClassicAndComposited(benchmark::internal::Benchmark* ABenchmark);
Look LookArgument(const benchmark::State& AState);

// A picture of one colour, for a button: the menu button's is 32 × 20, the toolbar's 24 × 16.
std::unique_ptr<TBitmap> SolidPicture(TColor AColor, int AWidth, int AHeight);

// The floor a maximised repaint is set against: clearing a 1280 × 800 screen's bytes and
// copying them, the least any repaint of that much could cost.
void ClearAndCopyScreenBytes(benchmark::State& AState);

} // namespace kivo::bench
