// The drawing routines at the sizes the caption bar uses them: a button picture of 116 × 21
// and a long caption with the active window's double glow. Each call makes and frees its own
// work bitmap, so that is part of what is measured.
#include "KivoUtils.h"

#include "vcl/PngImage.h"
#include "winapi/sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kButtonWidth = 116, kButtonHeight = 21;

std::unique_ptr<TBitmap> Target(int AWidth, int AHeight) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(AWidth, AHeight);
    return bitmap;
}

// A button face: a diagonal colour ramp with soft, partly transparent edges.
void ButtonPng(TPngImage& APng) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(kButtonWidth) * kButtonHeight * 4);
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            const int edge = std::min({x, y, kButtonWidth - 1 - x, kButtonHeight - 1 - y});
            rgba.push_back(std::uint8_t(40 + x));
            rgba.push_back(std::uint8_t(90 + y * 4));
            rgba.push_back(std::uint8_t(200 - x / 2));
            rgba.push_back(std::uint8_t(edge >= 3 ? 255 : 60 + edge * 65));
        }
    APng.SetPixels(kButtonWidth, kButtonHeight, std::move(rgba));
}

void AlphaDrawGraphicPng(benchmark::State& state) {
    sim::ResetSettings();
    TPngImage png;
    ButtonPng(png);
    auto target = Target(kButtonWidth + 8, kButtonHeight + 8);
    for (auto _ : state) {
        AlphaDrawGraphic(&png, target->Canvas(), 4, 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AlphaDrawGraphicPng);

// A 24-bit bitmap has no alpha of its own: it goes through the work bitmap and the key pass,
// a third of its pixels pure black.
void AlphaDrawGraphicKeyed24Bit(benchmark::State& state) {
    sim::ResetSettings();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(kButtonWidth, kButtonHeight);
    for (int y = 0; y < kButtonHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(bitmap.ScanLine(y));
        for (int x = 0; x < kButtonWidth; ++x) {
            const bool key = (x + y) % 3 == 0;
            row[x * 3 + 0] = key ? 0 : std::uint8_t(x * 2);
            row[x * 3 + 1] = key ? 0 : std::uint8_t(y * 10);
            row[x * 3 + 2] = key ? 0 : 1;
        }
    }
    auto target = Target(kButtonWidth + 8, kButtonHeight + 8);
    for (auto _ : state) {
        AlphaDrawGraphic(&bitmap, target->Canvas(), 4, 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AlphaDrawGraphicKeyed24Bit);

void DrawGlowTextDoubleGlow(benchmark::State& state) {
    sim::ResetSettings();
    const String caption = u"Kivo Components - Toolbar Demo (glow 10)";
    static_assert(sizeof(u"Kivo Components - Toolbar Demo (glow 10)") / sizeof(char16_t) - 1 == 40);
    auto target = Target(400, 60);
    const TRect rect = Rect(20, 19, 380, 41);
    for (auto _ : state) {
        DrawGlowText(target->Canvas(), caption, rect,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, clBlack,
                     10, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawGlowTextDoubleGlow);

} // namespace

BENCHMARK_MAIN();
