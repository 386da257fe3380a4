#pragma once
// What the graphics classes share for one drawing call: a 32-bit work bitmap, regions made
// from pixels and the premultiplied-pixel arithmetic. The guards come from winutil.

#include "winutil/Dib32.h"
#include "winutil/GdiGuards.h"
#include "winutil/Win32.h"

#include <cstdint>
#include <vector>

namespace vcl::detail {

using GdiObjectGuard = winutil::GdiObject<HGDIOBJ>;
using winutil::ClipGuard;

// A 32-bit top-down DIB section owned for the length of a drawing call, with a DC on it. An
// empty size leaves it invalid; a size the system refuses raises EInvalidGraphic.
class WorkBitmap : public winutil::Dib32DC {
public:
    WorkBitmap(int AWidth, int AHeight);
};

// The region of the pixels of an AWidth × AHeight grid where AInside is true, placed at
// (AX, AY); built from runs so a row costs one rectangle per run.
template <class F> HRGN RegionOfPixels(int AX, int AY, int AWidth, int AHeight, F AInside) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    HRGN run = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < AHeight; ++y) {
        int x = 0;
        while (x < AWidth) {
            while (x < AWidth && !AInside(x, y))
                ++x;
            const int start = x;
            while (x < AWidth && AInside(x, y))
                ++x;
            if (x > start) {
                SetRectRgn(run, AX + start, AY + y, AX + x, AY + y + 1);
                CombineRgn(region, region, run, RGN_OR);
            }
        }
    }
    DeleteObject(run);
    return region;
}

inline constexpr BLENDFUNCTION PerPixelAlpha{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
inline constexpr BLENDFUNCTION PlainCopy{AC_SRC_OVER, 0, 255, 0};

inline std::uint32_t Premultiply(std::uint32_t ABgra) {
    const std::uint32_t a = ABgra >> 24;
    if (a == 255)
        return ABgra;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((ABgra >> 16) & 0xFF) << 16) | (mul((ABgra >> 8) & 0xFF) << 8) |
           mul(ABgra & 0xFF);
}

inline std::uint32_t Unpremultiply(std::uint32_t ABgra) {
    const std::uint32_t a = ABgra >> 24;
    if (a == 255)
        return ABgra;
    if (a == 0)
        return 0;
    auto div = [a](std::uint32_t c) {
        const std::uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    return (a << 24) | (div((ABgra >> 16) & 0xFF) << 16) | (div((ABgra >> 8) & 0xFF) << 8) |
           div(ABgra & 0xFF);
}

// 8-bit RGBA rows (straight alpha) as premultiplied DIB pixels, and back.
inline std::vector<std::uint32_t> PremultipliedPixels(const std::vector<std::uint8_t>& ARgba) {
    std::vector<std::uint32_t> pixels(ARgba.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = &ARgba[i * 4];
        pixels[i] = Premultiply((std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) |
                                (std::uint32_t(p[1]) << 8) | p[2]);
    }
    return pixels;
}
inline std::vector<std::uint8_t> StraightRgba(const std::vector<std::uint32_t>& APixels) {
    std::vector<std::uint8_t> rgba(APixels.size() * 4);
    for (std::size_t i = 0; i < APixels.size(); ++i) {
        const std::uint32_t p = Unpremultiply(APixels[i]);
        rgba[i * 4 + 0] = std::uint8_t(p >> 16);
        rgba[i * 4 + 1] = std::uint8_t(p >> 8);
        rgba[i * 4 + 2] = std::uint8_t(p);
        rgba[i * 4 + 3] = std::uint8_t(p >> 24);
    }
    return rgba;
}

// A COLORREF ($00BBGGRR) as a DIB pixel (B, G, R, A in memory) with the given alpha.
inline std::uint32_t PixelOf(COLORREF AColor, std::uint32_t AAlpha = 0) {
    return (AAlpha << 24) | ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
}
inline COLORREF ColorOfPixel(std::uint32_t APixel) {
    return ((APixel >> 16) & 0xFF) | (APixel & 0xFF00) | ((APixel & 0xFF) << 16);
}

} // namespace vcl::detail
