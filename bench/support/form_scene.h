#pragma once
// The scene of a caption-bar benchmark: a shown 640 × 400 form captioned "Benchmark" (at 96 DPI;
// scaled with the DPI), normal or maximised, on a fresh desktop in the look and at the DPI asked
// for; the benchmark's label names the look, its counters "width" and "height" the window's size. A
// benchmark adds its component to Form() and then calls kivo::bench::PumpMessages(). When the
// platform cannot give the look, the benchmark is skipped with the reason, and Ready() is false.

#include "bench_desktop.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kivo::bench {

class FormScene {
public:
    FormScene(benchmark::State& AState, Look ALook, bool AMaximized,
              UINT ADpi = USER_DEFAULT_SCREEN_DPI);
    ~FormScene();
    FormScene(const FormScene&) = delete;
    FormScene& operator=(const FormScene&) = delete;

    bool Ready() const { return FForm != nullptr; }
    TForm* Form() const { return FForm; }

private:
    TForm* FForm = nullptr;
};

// The scales a paint is measured at, 100 % and 200 %: the benchmark's argument "dpi".
void AtScales(benchmark::internal::Benchmark* ABenchmark);
// A benchmark of a scene in either look the maximised repaint is measured in, classic (the look
// of the Wine prefix) and composited, at either scale: its arguments "look" and "dpi".
void ClassicAndCompositedAtScales(benchmark::internal::Benchmark* ABenchmark);
Look LookArgument(const benchmark::State& AState); // the first argument
UINT DpiArgument(const benchmark::State& AState, int AIndex);

// A picture of one colour, for a button: the menu button's is 32 × 20, the toolbar's 24 × 16.
std::unique_ptr<TBitmap> SolidPicture(TColor AColor, int AWidth, int AHeight);

// The floor a maximised repaint is set against: clearing a screen's bytes and copying them, the
// least any repaint of that much could cost; the screen of the scene at the DPI of the first
// argument (1280 × 800 at 96, 2560 × 1600 at 192).
void ClearAndCopyScreenBytes(benchmark::State& AState);

} // namespace kivo::bench
