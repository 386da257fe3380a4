// The caption text on every paint: themed, composited text with a glow, and plain DrawTextW.
#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/Dib32.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr char16_t kCaption[] = u"Kivo Components - Toolbar Demo (caption)"; // 40 characters
static_assert(sizeof(kCaption) / sizeof(char16_t) - 1 == 40);

// A 32-bit top-down DIB in a memory DC with the caption font selected, as DrawGlowText sets up.
class CaptionCanvas {
public:
    CaptionCanvas(int AWidth, int AHeight) : FDib(AWidth, AHeight), DC(FDib.DC()) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        FFont = CreateFontIndirectW(&ncm.lfCaptionFont);
        FOldFont = SelectObject(DC, FFont);
    }
    ~CaptionCanvas() {
        SelectObject(DC, FOldFont);
        DeleteObject(FFont);
    }

private:
    winutil::Dib32DC FDib; // first: DC below is read from it

public:
    HDC DC = nullptr;

private:
    HFONT FFont = nullptr;
    HGDIOBJ FOldFont = nullptr;
};

void BM_DrawThemeTextExGlow10(benchmark::State& AState) {
    sim::ResetSettings();
    CaptionCanvas canvas(340, 42); // the caption rectangle padded by the glow on every side
    HTHEME theme = OpenThemeData(nullptr, u"window");
    DTTOPTS options{};
    options.dwSize = 64;
    options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR | DTT_GLOWSIZE;
    options.crText = RGB(0, 0, 0);
    options.iGlowSize = 10;
    for (auto _ : AState) {
        RECT r{10, 10, 330, 32};
        benchmark::DoNotOptimize(DrawThemeTextEx(
            theme, canvas.DC, WP_CAPTION, CS_ACTIVE, kCaption, 40,
            DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX, &r, &options));
    }
    CloseThemeData(theme);
}
BENCHMARK(BM_DrawThemeTextExGlow10)->Unit(benchmark::kMicrosecond);

void BM_DrawTextW(benchmark::State& AState) {
    sim::ResetSettings();
    CaptionCanvas canvas(340, 42);
    SetBkMode(canvas.DC, TRANSPARENT);
    for (auto _ : AState) {
        RECT r{10, 10, 330, 32};
        benchmark::DoNotOptimize(
            DrawTextW(canvas.DC, kCaption, 40, &r,
                      DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX));
    }
}
BENCHMARK(BM_DrawTextW)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
