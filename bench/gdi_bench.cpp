// GDI fills and blits against the plain memory operations they stand for, and the alpha
// blend of a caption-button-sized premultiplied image.
#include "winapi/windows.h"
#include "winutil/Dib32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Times three jobs on 32-bit pixels: a GDI fill followed by a blit, a memset followed by a memcpy,
// and a small alpha blend. The first two cover the same number of bytes and report throughput, so
// their rates can be compared directly. Bitmaps, vectors and the brush are made before each loop
// and stay out of the timing.
constexpr int Width = 1920, Height = 1080;

void FillRectAndBitBlt(benchmark::State& state) {
    winutil::Dib32DC source(Width, Height), dest(Width, Height);
    HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
    const RECT all{0, 0, Width, Height};
    for (auto _ : state) {
        FillRect(source.DC(), &all, brush);
        BitBlt(dest.DC(), 0, 0, Width, Height, source.DC(), 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dest.Bits()[Width * Height - 1]);
        benchmark::ClobberMemory();
    }
    DeleteObject(brush);
    // Each pass counts 1920 × 1080 × 4 = 8,294,400 bytes twice, once for the fill and once for the
    // blit.
    state.SetBytesProcessed(state.iterations() * std::int64_t(Width) * Height * 4 * 2);
}
BENCHMARK(FillRectAndBitBlt)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes written and copied by the C library.
void MemsetAndMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> source(std::size_t(Width) * Height), dest(source.size());
    for (auto _ : state) {
        std::memset(source.data(), 0x2A, source.size() * 4);
        std::memcpy(dest.data(), source.data(), source.size() * 4);
        // Nothing else reads dest, so without these two lines the optimiser could drop both
        // writes.
        benchmark::DoNotOptimize(dest.back());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(Width) * Height * 4 * 2);
}
BENCHMARK(MemsetAndMemcpy)->Unit(benchmark::kMicrosecond);

void AlphaBlendButton(benchmark::State& state) {
    winutil::Dib32DC image(116, 21), dest(200, 40);
    for (int i = 0; i < 116 * 21; ++i) {
        // The colours are fractions of the alpha, so none exceeds it, as premultiplied pixels
        // require. For i = 40, 280 wraps to alpha 24 and the colours are 12, 8 and 6.
        const std::uint32_t a = std::uint32_t(i * 7) & 0xFF;
        image.Bits()[i] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a / 4);
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) {
        AlphaBlend(dest.DC(), 40, 10, 116, 21, image.DC(), 0, 0, 116, 21, blend);
        benchmark::DoNotOptimize(dest.Bits()[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AlphaBlendButton);

} // namespace

BENCHMARK_MAIN();
