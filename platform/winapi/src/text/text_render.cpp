#include "text/text_render.h"

#include "gdi/rect_math.h"

#include <algorithm>
#include <cmath>

namespace winapi::detail {

namespace {

RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The part of AClip that lies on the surface and under ABounds.
PixmanRegion Reach(const Surface& ASurface, const PixmanRegion& AClip, const RECT& ABounds) {
    PixmanRegion reach(AClip);
    const RECT bounds{std::max<LONG>(ABounds.left, 0), std::max<LONG>(ABounds.top, 0),
                      std::min<LONG>(ABounds.right, ASurface.Width()),
                      std::min<LONG>(ABounds.bottom, ASurface.Height())};
    PixmanRegion box(bounds);
    pixman_region32_intersect(reach.get(), reach.get(), box.get());
    return reach;
}

template <class PerPixel>
void ForEachCovered(Surface& ASurface, const PixmanRegion& AClip, const CoverageMask& AMask,
                    PerPixel APixel) {
    if (AMask.Empty())
        return;
    const RECT bounds{AMask.Left, AMask.Top, AMask.Left + AMask.Width, AMask.Top + AMask.Height};
    PixmanRegion reach = Reach(ASurface, AClip, bounds);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(reach.get(), &count);
    for (int i = 0; i < count; ++i) {
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
            std::uint32_t* row = ASurface.Row(y);
            const std::uint8_t* coverage = AMask.Row(y - AMask.Top) - AMask.Left;
            for (int x = boxes[i].x1; x < boxes[i].x2; ++x)
                if (const std::uint8_t c = coverage[x])
                    row[x] = APixel(row[x], c);
        }
    }
}

inline std::uint32_t Mix(std::uint32_t src, std::uint32_t dst, std::uint32_t cov) {
    return (src * cov + dst * (255 - cov) + 127) / 255;
}

// One pass of a box filter of radius r along rows (stride 1) or columns (stride width).
void BoxPass(const std::vector<float>& in, std::vector<float>& out, int width, int height, int r,
             bool horizontal) {
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const std::size_t step = horizontal ? 1 : std::size_t(width);
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const std::size_t base = horizontal ? std::size_t(line) * width : std::size_t(line);
        float sum = 0;
        for (int i = 0; i < std::min(r, length); ++i)
            sum += in[base + i * step];
        for (int i = 0; i < length; ++i) {
            if (i + r < length)
                sum += in[base + (i + r) * step];
            if (i - r - 1 >= 0)
                sum -= in[base + (i - r - 1) * step];
            out[base + i * step] = sum * scale;
        }
    }
}

} // namespace

void CoverageMask::Allocate(const RECT& ABounds) {
    Left = ABounds.left;
    Top = ABounds.top;
    Width = std::max<LONG>(0, ABounds.right - ABounds.left);
    Height = std::max<LONG>(0, ABounds.bottom - ABounds.top);
    Data.assign(std::size_t(Width) * std::size_t(Height), 0);
}

RECT RunBounds(FontFace& AFont, const ShapedText& ARun, int x, int baseline) {
    RECT bounds{0, 0, 0, 0};
    for (const ShapedGlyph& g : ARun.Glyphs) {
        const GlyphImage& image = AFont.Glyph(g.Index);
        if (image.Width == 0 || image.Height == 0)
            continue;
        const int left = x + g.X + image.Left;
        const int top = baseline - g.Y - image.Top;
        bounds = Union(bounds, RECT{left, top, left + image.Width, top + image.Height});
    }
    return bounds;
}

void AddRun(CoverageMask& AMask, FontFace& AFont, const ShapedText& ARun, int x, int baseline) {
    for (const ShapedGlyph& g : ARun.Glyphs) {
        const GlyphImage& image = AFont.Glyph(g.Index);
        const int left = x + g.X + image.Left - AMask.Left;
        const int top = baseline - g.Y - image.Top - AMask.Top;
        for (int gy = std::max(0, -top); gy < image.Height && top + gy < AMask.Height; ++gy) {
            std::uint8_t* row = AMask.Row(top + gy);
            const std::uint8_t* src = image.Coverage.data() + std::size_t(gy) * image.Width;
            for (int gx = std::max(0, -left); gx < image.Width && left + gx < AMask.Width; ++gx)
                row[left + gx] =
                    std::max(row[left + gx], src[gx]); // overlapping glyphs do not darken
        }
    }
}

void AddRect(CoverageMask& AMask, const RECT& ARect) {
    const int x1 = std::max<int>(ARect.left - AMask.Left, 0);
    const int x2 = std::min<int>(ARect.right - AMask.Left, AMask.Width);
    const int y1 = std::max<int>(ARect.top - AMask.Top, 0);
    const int y2 = std::min<int>(ARect.bottom - AMask.Top, AMask.Height);
    for (int y = y1; y < y2; ++y)
        std::fill(AMask.Row(y) + x1, AMask.Row(y) + std::max(x1, x2), std::uint8_t(255));
}

CoverageMask GlowMask(const CoverageMask& AMask, int ARadius) {
    CoverageMask glow;
    if (AMask.Empty() || ARadius <= 0)
        return glow;
    glow.Allocate(RECT{AMask.Left - ARadius, AMask.Top - ARadius,
                       AMask.Left + AMask.Width + ARadius, AMask.Top + AMask.Height + ARadius});
    const int w = glow.Width, h = glow.Height;
    std::vector<float> a(std::size_t(w) * h, 0.0f), b(a.size(), 0.0f);
    for (int y = 0; y < AMask.Height; ++y)
        for (int x = 0; x < AMask.Width; ++x)
            a[std::size_t(y + ARadius) * w + x + ARadius] = AMask.Row(y)[x] / 255.0f;

    // Three box passes approach a Gaussian; their radii add up to the glow size, so the
    // halo ends exactly ARadius pixels from the coverage.
    const int radii[3] = {ARadius - 2 * (ARadius / 3), ARadius / 3, ARadius / 3};
    for (bool horizontal : {true, false}) {
        for (int r : radii) {
            if (r <= 0)
                continue;
            BoxPass(a, b, w, h, r, horizontal);
            a.swap(b);
        }
    }
    // Thin strokes spread over a wide kernel grow faint; the gain lifts the halo to a
    // near-opaque light close to the glyphs while the tail stays soft.
    const float gain = 3.0f + 0.25f * float(ARadius);
    constexpr float kOpacity = 0.85f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float v = std::min(1.0f, a[i] * gain) * kOpacity;
        glow.Data[i] = std::uint8_t(std::lround(v * 255.0f));
    }
    return glow;
}

void BlendMask(Surface& ASurface, const PixmanRegion& AClip, const CoverageMask& AMask,
               COLORREF AColor, TextBlend AMode) {
    const std::uint32_t r = GetRValue(AColor), g = GetGValue(AColor), b = GetBValue(AColor);
    if (AMode == TextBlend::Gdi) {
        // GDI blends the colour by coverage and leaves the alpha byte 0, whatever was there.
        ForEachCovered(ASurface, AClip, AMask, [&](std::uint32_t dst, std::uint32_t c) {
            return (Mix(r, (dst >> 16) & 0xFF, c) << 16) | (Mix(g, (dst >> 8) & 0xFF, c) << 8) |
                   Mix(b, dst & 0xFF, c);
        });
        return;
    }
    // Premultiplied source over: the text's own alpha is its coverage.
    ForEachCovered(ASurface, AClip, AMask, [&](std::uint32_t dst, std::uint32_t c) {
        const std::uint32_t inv = 255 - c;
        auto over = [&](std::uint32_t src, std::uint32_t d) {
            return (src * c + d * inv + 127) / 255;
        };
        return (over(255, dst >> 24) << 24) | (over(r, (dst >> 16) & 0xFF) << 16) |
               (over(g, (dst >> 8) & 0xFF) << 8) | over(b, dst & 0xFF);
    });
}

void FillGdi(Surface& ASurface, const PixmanRegion& AClip, const RECT& ARect, COLORREF AColor) {
    PixmanRegion reach = Reach(ASurface, AClip, ARect);
    const std::uint32_t pixel = (std::uint32_t(GetRValue(AColor)) << 16) |
                                (std::uint32_t(GetGValue(AColor)) << 8) | GetBValue(AColor);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(reach.get(), &count);
    for (int i = 0; i < count; ++i)
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
            std::fill(ASurface.Row(y) + boxes[i].x1, ASurface.Row(y) + boxes[i].x2, pixel);
}

int DrawTextCore(DeviceContext& ADC, std::u16string_view AText, RECT& ARect, UINT AFormat,
                 const TextPaint& APaint, bool AMeasureOnly) {
    std::shared_ptr<FontFace> font = FontForDC(ADC);
    if (!font)
        return 0;
    const TextLayout layout =
        LayoutText(*font, AText, AFormat | (AMeasureOnly ? DT_CALCRECT : 0), ARect);
    const bool fromTop = !((AFormat & DT_SINGLELINE) && (AFormat & (DT_VCENTER | DT_BOTTOM)));
    const int result = fromTop ? layout.Height : layout.Top + layout.Height - ARect.top;
    if (AMeasureOnly) {
        ARect.right = ARect.left + layout.Width;
        ARect.bottom = ARect.top + layout.Height;
        return layout.Height;
    }
    if (!ADC.Target)
        return result;
    Surface& surface = *ADC.Target;
    const FontMetrics& metrics = font->Metrics();

    const PixmanRegion dcClip = ADC.EffectiveClip();
    PixmanRegion textClip(dcClip);
    if (!(AFormat & DT_NOCLIP)) {
        PixmanRegion box(ADC.ToSurface(ARect).Clamped());
        pixman_region32_intersect(textClip.get(), textClip.get(), box.get());
    }

    // Each line's cell is laid out in logical coordinates and placed on the surface as a
    // rectangle, mirrored in a mirrored DC (DT_LEFT text then sits at the right); the glyphs
    // run left to right from the cell's left edge all the same, as GDI never mirrors letters.
    // (Wine places a mirrored line one pixel further left than its mirrored rectangle.)
    struct PlacedLine {
        const LaidLine* Line;
        RECT Cell; // surface coordinates
        int Baseline;
    };
    std::vector<PlacedLine> placed;
    RECT bounds{0, 0, 0, 0};
    std::vector<RECT> underlines;
    for (const LaidLine& line : layout.Lines) {
        const RECT cell = ADC.ToSurface(line.X, line.Y, (long long)line.X + line.Run.Width,
                                        (long long)line.Y + layout.LineHeight)
                              .Clamped();
        const int baseline = cell.top + metrics.Ascent;
        placed.push_back({&line, cell, baseline});
        if (APaint.OpaqueBackground)
            FillGdi(surface, textClip, cell, APaint.BkColor);
        bounds = Union(bounds, RunBounds(*font, line.Run, cell.left, baseline));
        for (const LaidLine::Span& span : line.Underlines) {
            // The span lies at the same offset into the cell as it does into the line.
            const int top = baseline + metrics.UnderlineOffset;
            const int from = cell.left + (span.Left - line.X);
            underlines.push_back(
                RECT{from, top, from + (span.Right - span.Left), top + metrics.UnderlineThickness});
            bounds = Union(bounds, underlines.back());
        }
    }
    // Only what can reach the DC's pixels is rasterised, however long the text.
    bounds = Intersect(bounds, Inflate(dcClip.Extents(), APaint.GlowSize));
    if (Empty(bounds))
        return result;
    CoverageMask mask;
    mask.Allocate(bounds);
    for (const PlacedLine& p : placed)
        AddRun(mask, *font, p.Line->Run, p.Cell.left, p.Baseline);
    for (const RECT& underline : underlines)
        AddRect(mask, underline);

    if (APaint.GlowSize > 0) {
        // The halo belongs around the glyphs, so the rectangle does not cut it; only the DC does.
        const CoverageMask glow = GlowMask(mask, APaint.GlowSize);
        BlendMask(surface, dcClip, glow, RGB(255, 255, 255), APaint.Mode);
    }
    BlendMask(surface, textClip, mask, APaint.Color, APaint.Mode);
    return result;
}

} // namespace winapi::detail
