// Pixels, fills, blits, alpha blending and gradients on a DC's surface. Every drawing call
// first turns its logical rectangle into surface coordinates (DeviceContext::ToSurface, which
// mirrors it in a DC with LAYOUT_RTL), intersects it with the DC's effective clip and then
// touches only the boxes of that region. A picture copied between a DC that mirrors pictures
// and one that does not is read right to left.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <climits>
#include <vector>

using namespace winapi::detail;

void winapi::detail::StretchSource(pixman_image_t* ASource, int ASourceWidth, int ASourceHeight,
                                   int ADestWidth, int ADestHeight) {
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale,
                                pixman_fixed_t(pixman_int_to_fixed(ASourceWidth) / ADestWidth),
                                pixman_fixed_t(pixman_int_to_fixed(ASourceHeight) / ADestHeight));
    pixman_image_set_transform(ASource, &scale);
    pixman_image_set_filter(ASource, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(ASource, PIXMAN_REPEAT_PAD);
}

namespace {

constexpr long long Far = FarCoordinate;

bool IsEmpty(const RECT& ARect) {
    return ARect.right <= ARect.left || ARect.bottom <= ARect.top;
}

// The part of a surface rectangle that ADC may draw to.
PixmanRegion DrawableRegion(const DeviceContext& ADC, const RECT& ASurfaceRect) {
    PixmanRegion region = ADC.EffectiveClip();
    if (IsEmpty(ASurfaceRect))
        return PixmanRegion();
    PixmanRegion rect(ASurfaceRect);
    pixman_region32_intersect(region.get(), region.get(), rect.get());
    return region;
}

template <class F> void ForEachBox(const PixmanRegion& ARegion, F AFunction) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(ARegion.get(), &count);
    for (int i = 0; i < count; ++i)
        AFunction(boxes[i]);
}

// Plain GDI output keeps the alpha byte 0: pixman packs the colour as it is given.
pixman_color_t FillColor(COLORREF AColor) {
    return pixman_color_t{std::uint16_t(GetRValue(AColor) * 257),
                          std::uint16_t(GetGValue(AColor) * 257),
                          std::uint16_t(GetBValue(AColor) * 257), 0};
}

void FillRegion(Surface& ATarget, const PixmanRegion& ARegion, COLORREF AColor) {
    int count = 0;
    pixman_box32_t* boxes =
        pixman_region32_rectangles(const_cast<pixman_region32_t*>(ARegion.get()), &count);
    if (count == 0)
        return;
    const pixman_color_t color = FillColor(AColor);
    pixman_image_fill_boxes(PIXMAN_OP_SRC, ATarget.Image(), &color, count, boxes);
}

// A copy of AArea of a surface (inside it), each row read right to left: the picture a copy
// across a mirroring boundary reads.
std::shared_ptr<Surface> ReversedCopy(const Surface& ASource, const RECT& AArea) {
    const int w = AArea.right - AArea.left, h = AArea.bottom - AArea.top;
    std::shared_ptr<Surface> copy = Surface::Create(w, h);
    if (!copy)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = ASource.Row(AArea.top + y) + AArea.left;
        std::reverse_copy(from, from + w, copy->Row(y));
    }
    return copy;
}

// A pixman image over a rectangle of a surface, sharing its pixels.
PixmanImage SubImage(Surface& ASurface, const RECT& ARect) {
    const int stride = ASurface.BottomUp() ? -ASurface.Stride() : ASurface.Stride();
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, ARect.right - ARect.left,
                                                ARect.bottom - ARect.top,
                                                ASurface.Row(ARect.top) + ARect.left, stride));
}

std::optional<COLORREF> BrushColor(HBRUSH ABrush, bool& AHollow) {
    AHollow = false;
    if (auto* brush = Lookup<BrushObject>(ABrush, ObjectKind::Brush)) {
        AHollow = brush->Hollow;
        return brush->Color;
    }
    // Windows code passes a system colour index + 1 where a brush is expected.
    const auto value = reinterpret_cast<std::uintptr_t>(ABrush);
    if (value >= 1 && value <= 31)
        return GetSysColor(int(value - 1));
    return std::nullopt;
}

bool SurfacePoint(const DeviceContext& ADC, int AX, int AY, int& ASX, int& ASY) {
    const long long sx = ADC.SurfaceX(AX);
    const long long sy = ADC.SurfaceY(AY);
    if (!ADC.Target || sx < 0 || sy < 0 || sx >= ADC.Target->Width() || sy >= ADC.Target->Height())
        return false;
    ASX = int(sx);
    ASY = int(sy);
    const PixmanRegion clip = ADC.EffectiveClip();
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(clip.get()), ASX, ASY,
                                          nullptr) != 0;
}

// Where a scaled blend lands, unclamped: the scale must come from the true size even where
// the drawn part is cut by the surface.
struct Placement {
    long long Left, Top, Width, Height;
};

bool Overlaps(const RECT& A, const RECT& B) {
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

BYTE Lerp(std::uint32_t ASource, std::uint32_t ADest, int AShift, unsigned AAlpha) {
    const unsigned s = (ASource >> AShift) & 0xFF;
    const unsigned d = (ADest >> AShift) & 0xFF;
    return BYTE((s * AAlpha + d * (255 - AAlpha) + 127) / 255);
}

// AlphaBlend without AC_SRC_ALPHA: every channel, alpha included, moves from the destination
// towards the source by the constant alpha; the source's own alpha plays no part.
void ConstantBlend(Surface& ADest, const PixmanRegion& ARegion, const Placement& ADestRect,
                   const Surface& ASource, const RECT& ASourceRect, unsigned AAlpha) {
    const long long dw = ADestRect.Width, dh = ADestRect.Height;
    const long long sw = ASourceRect.right - ASourceRect.left;
    const long long sh = ASourceRect.bottom - ASourceRect.top;
    ForEachBox(ARegion, [&](const pixman_box32_t& box) {
        for (int y = box.y1; y < box.y2; ++y) {
            const int sy = ASourceRect.top + int((y - ADestRect.Top) * sh / dh);
            const std::uint32_t* src = ASource.Row(sy);
            std::uint32_t* dst = ADest.Row(y);
            for (int x = box.x1; x < box.x2; ++x) {
                const std::uint32_t s = src[ASourceRect.left + int((x - ADestRect.Left) * sw / dw)];
                const std::uint32_t d = dst[x];
                dst[x] = std::uint32_t(Lerp(s, d, 0, AAlpha)) |
                         (std::uint32_t(Lerp(s, d, 8, AAlpha)) << 8) |
                         (std::uint32_t(Lerp(s, d, 16, AAlpha)) << 16) |
                         (std::uint32_t(Lerp(s, d, 24, AAlpha)) << 24);
            }
        }
    });
}

// Premultiplied source over the destination, scaled by the constant alpha through a solid
// mask; pixman's OVER rounds each product as msimg32's rule states it.
void PremultipliedBlend(Surface& ADest, const PixmanRegion& ARegion, const Placement& ADestRect,
                        Surface& ASource, const RECT& ASourceRect, unsigned AAlpha) {
    PixmanImage source = SubImage(ASource, ASourceRect);
    if (!source)
        return;
    const long long dw = ADestRect.Width, dh = ADestRect.Height;
    const int sw = ASourceRect.right - ASourceRect.left, sh = ASourceRect.bottom - ASourceRect.top;
    if (dw != sw || dh != sh)
        StretchSource(source.get(), sw, sh, int(dw), int(dh));
    PixmanImage mask;
    if (AAlpha != 255) {
        const pixman_color_t alpha{0, 0, 0, std::uint16_t(AAlpha * 257)};
        mask = PixmanImage(pixman_image_create_solid_fill(&alpha));
        if (!mask)
            return;
    }
    ForEachBox(ARegion, [&](const pixman_box32_t& box) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask.get(), ADest.Image(),
                                 int(box.x1 - ADestRect.Left), int(box.y1 - ADestRect.Top), 0, 0,
                                 box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    });
}

BYTE Channel16(COLOR16 AFrom, COLOR16 ATo, long long AStep, long long ASteps) {
    const long long value = AFrom + (static_cast<long long>(ATo) - AFrom) * AStep / ASteps;
    return BYTE(value >> 8);
}

std::uint32_t GradientPixel(const TRIVERTEX& AFrom, const TRIVERTEX& ATo, long long AStep,
                            long long ASteps) {
    return GdiPixel(RGB(Channel16(AFrom.Red, ATo.Red, AStep, ASteps),
                        Channel16(AFrom.Green, ATo.Green, AStep, ASteps),
                        Channel16(AFrom.Blue, ATo.Blue, AStep, ASteps)));
}

} // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    int sx = 0, sy = 0;
    if (!dc || !SurfacePoint(*dc, x, y, sx, sy))
        return CLR_INVALID;
    return ColorOfPixel(dc->Target->Row(sy)[sx]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    int sx = 0, sy = 0;
    if (!dc || !SurfacePoint(*dc, x, y, sx, sy))
        return CLR_INVALID;
    dc->Target->Row(sy)[sx] = GdiPixel(color);
    return color & 0x00FFFFFF;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    DeviceContext* dc = LookupDC(hDC);
    if (!dc || !dc->Target || !lprc || lprc->right < lprc->left || lprc->bottom < lprc->top)
        return 0;
    bool hollow = false;
    const std::optional<COLORREF> color = BrushColor(hbr, hollow);
    if (!color)
        return 0;
    if (hollow)
        return 1;
    FillRegion(*dc->Target, DrawableRegion(*dc, dc->ToSurface(*lprc).Clamped()), *color);
    return 1;
}

BOOL GdiFlush() {
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    DeviceContext* dst = LookupDC(hdc);
    DeviceContext* src = LookupDC(hdcSrc);
    if (!dst || !src || !dst->Target || !src->Target || rop != SRCCOPY || cx < 0 || cy < 0)
        return FALSE;
    const SurfaceBox to = dst->ToSurface(x, y, (long long)x + cx, (long long)y + cy);
    const SurfaceBox from = src->ToSurface(x1, y1, (long long)x1 + cx, (long long)y1 + cy);
    // The source pixel of destination pixel (X, Y) is (X + deltaX, Y + deltaY), or, read right
    // to left, (axis - 1 - X, Y + deltaY); all in surface coordinates.
    const bool reversed = dst->MirrorsPictures() != src->MirrorsPictures();
    const long long deltaX = from.Left - to.Left;
    const long long deltaY = from.Top - to.Top;
    const long long axis = from.Right + to.Left;
    if ((reversed ? axis < -Far || axis > Far : deltaX < -Far || deltaX > Far) || deltaY < -Far ||
        deltaY > Far)
        return TRUE; // the source lies nowhere near the destination's pixels: nothing to copy
    PixmanRegion region = DrawableRegion(*dst, to.Clamped());
    PixmanRegion source = reversed ? MirroredRegion(src->Visible, axis) : src->Visible;
    pixman_region32_translate(source.get(), reversed ? 0 : int(-deltaX), int(-deltaY));
    pixman_region32_intersect(region.get(), region.get(), source.get());
    if (region.Empty())
        return TRUE;

    pixman_image_t* image = src->Target->Image();
    int fromDX = int(deltaX), fromDY = int(deltaY);
    PixmanImage snapshot;
    std::shared_ptr<Surface> backwards;
    const RECT extents = region.Extents();
    if (reversed) {
        // The copy reads the source's pixels under the destination's extents, right to left.
        const RECT area{LONG(axis - extents.right), LONG(extents.top + deltaY),
                        LONG(axis - extents.left), LONG(extents.bottom + deltaY)};
        backwards = ReversedCopy(*src->Target, area);
        if (!backwards)
            return FALSE;
        image = backwards->Image();
        fromDX = -extents.left;
        fromDY = -extents.top;
    } else if (src->Target == dst->Target) {
        // Overlapping copies within one surface go through a copy of the source area.
        const int w = extents.right - extents.left, h = extents.bottom - extents.top;
        snapshot = PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0));
        if (!snapshot)
            return FALSE;
        pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, snapshot.get(),
                                 extents.left + fromDX, extents.top + fromDY, 0, 0, 0, 0, w, h);
        image = snapshot.get();
        fromDX = -extents.left;
        fromDY = -extents.top;
    }
    ForEachBox(region, [&](const pixman_box32_t& box) {
        pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, dst->Target->Image(),
                                 box.x1 + fromDX, box.y1 + fromDY, 0, 0, box.x1, box.y1,
                                 box.x2 - box.x1, box.y2 - box.y1);
    });
    return TRUE;
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    DeviceContext* dst = LookupDC(hdcDest);
    DeviceContext* src = LookupDC(hdcSrc);
    if (!dst || !src || !dst->Target || !src->Target || wDest < 0 || hDest < 0 || wSrc < 0 ||
        hSrc < 0 || ftn.BlendOp != AC_SRC_OVER || ftn.BlendFlags != 0 ||
        (ftn.AlphaFormat != 0 && ftn.AlphaFormat != AC_SRC_ALPHA))
        return FALSE;
    const SurfaceBox from = src->ToSurface(xoriginSrc, yoriginSrc, (long long)xoriginSrc + wSrc,
                                           (long long)yoriginSrc + hSrc);
    const RECT sourceBounds = src->Visible.Extents();
    if (from.Left < sourceBounds.left || from.Top < sourceBounds.top ||
        from.Right > sourceBounds.right || from.Bottom > sourceBounds.bottom)
        return FALSE;
    const RECT sourceRect = from.Clamped(); // inside the source's surface: nothing was clamped
    const SurfaceBox to = dst->ToSurface(xoriginDest, yoriginDest, (long long)xoriginDest + wDest,
                                         (long long)yoriginDest + hDest);
    const RECT destRect = to.Clamped();
    if (src->Target == dst->Target && Overlaps(sourceRect, destRect))
        return FALSE; // msimg32 refuses overlapping areas of one surface
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0)
        return TRUE;
    const Placement fullDest{to.Left, to.Top, wDest, hDest};
    const PixmanRegion region = DrawableRegion(*dst, destRect);
    if (region.Empty())
        return TRUE;
    Surface* source = src->Target.get();
    RECT area = sourceRect;
    std::shared_ptr<Surface> backwards;
    if (dst->MirrorsPictures() != src->MirrorsPictures()) {
        backwards = ReversedCopy(*source, sourceRect);
        if (!backwards)
            return FALSE;
        source = backwards.get();
        area = RECT{0, 0, wSrc, hSrc};
    }
    if (ftn.AlphaFormat == AC_SRC_ALPHA)
        PremultipliedBlend(*dst->Target, region, fullDest, *source, area, ftn.SourceConstantAlpha);
    else
        ConstantBlend(*dst->Target, region, fullDest, *source, area, ftn.SourceConstantAlpha);
    return TRUE;
}

BOOL GradientFill(HDC hdc, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                  ULONG ulMode) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->Target || !pVertex || !pMesh ||
        (ulMode != GRADIENT_FILL_RECT_H && ulMode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(pMesh);
    // Check every rectangle before drawing any, so bad input changes nothing.
    for (ULONG i = 0; i < nMesh; ++i)
        if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex)
            return FALSE;
    const bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
    Surface& target = *dc->Target;
    std::vector<std::uint32_t> row;
    for (ULONG i = 0; i < nMesh; ++i) {
        const TRIVERTEX& a = pVertex[rects[i].UpperLeft];
        const TRIVERTEX& b = pVertex[rects[i].LowerRight];
        // The colours belong to their vertices: the one further left (or up) starts the ramp.
        const TRIVERTEX& from = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
        const TRIVERTEX& to = &from == &a ? b : a;
        const long long left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const long long top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        if (right == left || bottom == top)
            continue;
        const SurfaceBox box = dc->ToSurface(left, top, right, bottom);
        const PixmanRegion region = DrawableRegion(*dc, box.Clamped());
        const long long steps = horizontal ? right - left : bottom - top;
        // How far a surface column lies from the logical left edge, where the ramp starts.
        const auto step = [&](int x) { return dc->Mirrored() ? box.Right - 1 - x : x - box.Left; };
        ForEachBox(region, [&](const pixman_box32_t& cell) {
            // GDI interpolates the 16-bit vertex colours per column (or row) and leaves the
            // alpha byte 0; a pixman gradient would premultiply and write alpha.
            if (horizontal) {
                row.resize(std::size_t(cell.x2 - cell.x1));
                for (int x = cell.x1; x < cell.x2; ++x)
                    row[std::size_t(x - cell.x1)] = GradientPixel(from, to, step(x), steps);
                for (int y = cell.y1; y < cell.y2; ++y)
                    std::copy(row.begin(), row.end(), target.Row(y) + cell.x1);
            } else {
                for (int y = cell.y1; y < cell.y2; ++y) {
                    const std::uint32_t pixel = GradientPixel(from, to, y - box.Top, steps);
                    std::fill(target.Row(y) + cell.x1, target.Row(y) + cell.x2, pixel);
                }
            }
        });
    }
    return TRUE;
}
