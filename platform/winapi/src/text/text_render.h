#pragma once
// Putting text onto a surface. Glyphs are first gathered into a coverage mask; the mask is
// then laid on the surface either the way GDI does (colour blended by coverage, the alpha
// byte written 0) or composited (premultiplied colour and alpha over what is there). A glow
// is the blurred mask, laid under the text in white.

#include "gdi/gdi_objects.h"
#include "text/text_font.h"
#include "text/text_layout.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace winapi::detail {

// An 8-bit coverage image placed in surface coordinates.
struct CoverageMask {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Data;

    void Allocate(const RECT& ABounds);
    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint8_t* Row(int y) { return Data.data() + std::size_t(y) * std::size_t(Width); }
    const std::uint8_t* Row(int y) const {
        return Data.data() + std::size_t(y) * std::size_t(Width);
    }
};

// The pixels a run's glyphs cover with its pen starting at (x, baseline); empty when none.
RECT RunBounds(FontFace& AFont, const ShapedText& ARun, int x, int baseline);
void AddRun(CoverageMask& AMask, FontFace& AFont, const ShapedText& ARun, int x, int baseline);
void AddRect(CoverageMask& AMask, const RECT& ARect);

// A soft halo reaching ARadius pixels beyond the mask's coverage.
CoverageMask GlowMask(const CoverageMask& AMask, int ARadius);

enum class TextBlend { Gdi, Composited };
void BlendMask(Surface& ASurface, const PixmanRegion& AClip, const CoverageMask& AMask,
               COLORREF AColor, TextBlend AMode);
// A GDI fill: colour with the alpha byte 0.
void FillGdi(Surface& ASurface, const PixmanRegion& AClip, const RECT& ARect, COLORREF AColor);

struct TextPaint {
    COLORREF Color = RGB(0, 0, 0);
    TextBlend Mode = TextBlend::Gdi;
    int GlowSize = 0;
    bool OpaqueBackground = false;
    COLORREF BkColor = RGB(255, 255, 255);
};

// DrawTextW and the themed text share this. Measures only when AMeasureOnly (the rectangle
// then receives the size the text needs). Returns DrawTextW's result.
int DrawTextCore(DeviceContext& ADC, std::u16string_view AText, RECT& ARect, UINT AFormat,
                 const TextPaint& APaint, bool AMeasureOnly);

} // namespace winapi::detail
