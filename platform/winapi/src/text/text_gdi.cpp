// gdi32 and user32 text: fonts, measurement, TextOutW/ExtTextOutW and DrawTextW.

#include "gdi/gdi_objects.h"
#include "text/text_font.h"
#include "text/text_render.h"

#include <algorithm>
#include <string_view>

using namespace winapi::detail;

namespace {

// A counted string, or a terminated one when the count is negative (DrawTextW's -1).
std::u16string_view TextView(LPCWSTR AText, int ACount) {
    // Tested before the count, so a null pointer gives an empty view even with a count of -1.
    if (!AText)
        return {};
    if (ACount < 0)
        return std::u16string_view(AText);
    // A counted string may contain null characters; they do not end it.
    return std::u16string_view(AText, std::size_t(ACount));
}

} // namespace

// No font is looked up here: FontForDC resolves the stored LOGFONTW when text is measured or
// drawn, so an unknown face name does not fail at this point.
HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf)
        return nullptr;
    return static_cast<HFONT>(ObjectTable::Instance().Add(std::make_unique<FontObject>(*lplf)));
}

// An empty string succeeds with a width of 0 and the full cell height. Unlike DrawTextW, a
// negative count is refused.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !psizl || c < 0 || (!lpString && c > 0))
        return FALSE;
    std::shared_ptr<FontFace> font = FontForDC(*dc);
    if (!font)
        return FALSE;
    psizl->cx = font->Measure(TextView(lpString, c));
    psizl->cy = font->Metrics().Height;
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lptm)
        return FALSE;
    std::shared_ptr<FontFace> font = FontForDC(*dc);
    if (!font)
        return FALSE;
    // The structure is zeroed before it is filled, so the fields not set below read as 0.
    const FontMetrics& m = font->Metrics();
    *lptm = TEXTMETRICW{};
    lptm->tmHeight = m.Height;
    lptm->tmAscent = m.Ascent;
    lptm->tmDescent = m.Descent;
    lptm->tmInternalLeading = m.InternalLeading;
    lptm->tmExternalLeading = m.ExternalLeading;
    lptm->tmAveCharWidth = m.AveCharWidth;
    lptm->tmMaxCharWidth = m.MaxCharWidth;
    lptm->tmWeight = m.Weight;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = u' ';
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = u'?';
    lptm->tmBreakChar = u' ';
    lptm->tmItalic = m.Italic ? 1 : 0;
    lptm->tmPitchAndFamily = 0x06; // variable pitch, TrueType
    lptm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const int* lpDx) {
    DeviceContext* dc = LookupDC(hdc);
    // The count is cast to int further down, where a larger value would turn negative and make
    // TextView look for a terminator.
    if (!dc || (!lpString && c > 0) || c > 0x7FFFFFFFu)
        return FALSE;
    std::shared_ptr<FontFace> font = FontForDC(*dc);
    if (!font)
        return FALSE;
    // A DC without a surface reports success and draws nothing, but only after its font has been
    // found.
    if (!dc->Target)
        return TRUE;
    Surface& surface = *dc->Target;
    const PixmanRegion dcClip = dc->EffectiveClip();
    // This fill depends on neither the text nor BkMode, so an empty string still paints the
    // rectangle.
    if ((options & ETO_OPAQUE) && lprect)
        FillGdi(surface, dcClip, dc->ToSurface(*lprect).Clamped(), dc->BkColor);

    const std::u16string_view text = TextView(lpString, int(c));
    ShapedText run = font->Shape(text);
    if (lpDx) {
        // The caller's advances place each character; glyphs follow their character.
        std::vector<int> starts(text.size() + 1, 0);
        // Running sums, one entry per UTF-16 code unit: advances 5, 7, 6 give starts 0, 5, 12, 18.
        // A glyph from offset 2 goes to x = 12, and the run is 18 wide. lpDx must therefore hold
        // text.size() values.
        for (std::size_t i = 0; i < text.size(); ++i)
            starts[i + 1] = starts[i] + lpDx[i];
        for (ShapedGlyph& g : run.Glyphs)
            g.X = starts[std::min<std::size_t>(g.Cluster, text.size())];
        run.Width = starts.back();
    }

    // A separate region, so that ETO_CLIPPED narrows the cell background and the glyphs but not
    // the DC's own clip.
    PixmanRegion clip(dcClip);
    if ((options & ETO_CLIPPED) && lprect) {
        PixmanRegion box(dc->ToSurface(*lprect).Clamped());
        pixman_region32_intersect(clip.get(), clip.get(), box.get());
    }
    const FontMetrics& m = font->Metrics();
    // The text's cell is placed as a rectangle (mirrored in a mirrored DC); its glyphs always
    // run left to right from the cell's left edge.
    const RECT cell =
        dc->ToSurface(x, y, (long long)x + run.Width, (long long)y + m.Height).Clamped();
    const int left = cell.left;
    const int top = cell.top;
    // Has to precede the glyphs, which are blended over it.
    if (dc->BkMode == OPAQUE)
        FillGdi(surface, clip, cell, dc->BkColor);

    // Only what can reach the DC's pixels is rasterised, however long the text.
    const RECT ink = RunBounds(*font, run, left, top + m.Ascent);
    // Extents is only the bounding box of the clip. It limits how much is rasterised, while
    // BlendMask still receives the full region for its exact shape.
    const RECT reach = clip.Extents();
    const RECT bounds{std::max(ink.left, reach.left), std::max(ink.top, reach.top),
                      std::min(ink.right, reach.right), std::min(ink.bottom, reach.bottom)};
    // Text wholly outside the clip, or without ink, counts as success.
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return TRUE;
    CoverageMask mask;
    mask.Allocate(bounds);
    // Takes the same origin as RunBounds above; a different one would shift the glyphs against the
    // mask's bounds.
    AddRun(mask, *font, run, left, top + m.Ascent);
    BlendMask(surface, clip, mask, dc->TextColor, TextBlend::Gdi);
    return TRUE;
}

// Passes no rectangle and no advances, so the spacing from shaping applies. The sign is checked
// before the cast to UINT, which would turn -1 into 0xFFFFFFFF.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    if (c < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

// Returns 0 for a bad DC or a missing rectangle. A null string is accepted only with a count of 0,
// and a negative count means the text is terminated.
int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    TextPaint paint;
    paint.Color = dc->TextColor;
    paint.OpaqueBackground = dc->BkMode == OPAQUE;
    paint.BkColor = dc->BkColor;
    // DT_CALCRECT is handed over as a separate flag, and format still carries it too.
    return DrawTextCore(*dc, TextView(lpchText, cchText), *lprc, format, paint,
                        (format & DT_CALCRECT) != 0);
}
