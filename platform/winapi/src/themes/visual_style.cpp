// The built-in visual style: DrawThemeBackground for the window class's caption, frame and
// caption button parts, and the caption button glyphs the classic frame shares.
//
// The look is our own: a soft vertical gradient caption edged by a dark line with softened
// corners, frame sides continuing the caption's lower colour, and raised rounded caption
// buttons; the close button is tinted red and glows red when hot.
#include "frame/frame.h"
#include "themes/theme_data.h"
#include "winapi/uxtheme.h"
#include "winutil/Dpi.h"

namespace winapi::detail {

namespace {

void Fill(HDC ADC, int ALeft, int ATop, int ARight, int ABottom, COLORREF AColor) {
    if (ARight <= ALeft || ABottom <= ATop)
        return;
    const RECT r{ALeft, ATop, ARight, ABottom};
    HBRUSH brush = CreateSolidBrush(AColor);
    FillRect(ADC, &r, brush);
    DeleteObject(brush);
}

void VerticalGradient(HDC ADC, const RECT& ARect, COLORREF ATop, COLORREF ABottom) {
    if (ARect.right <= ARect.left || ARect.bottom <= ARect.top)
        return;
    TRIVERTEX v[2] = {
        {ARect.left, ARect.top, COLOR16(GetRValue(ATop) << 8), COLOR16(GetGValue(ATop) << 8),
         COLOR16(GetBValue(ATop) << 8), 0},
        {ARect.right, ARect.bottom, COLOR16(GetRValue(ABottom) << 8),
         COLOR16(GetGValue(ABottom) << 8), COLOR16(GetBValue(ABottom) << 8), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    GradientFill(ADC, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

COLORREF Mix(COLORREF A, COLORREF B, int APercentB) {
    const auto m = [&](BYTE a, BYTE b) {
        return BYTE((a * (100 - APercentB) + b * APercentB) / 100);
    };
    return RGB(m(GetRValue(A), GetRValue(B)), m(GetGValue(A), GetGValue(B)),
               m(GetBValue(A), GetBValue(B)));
}

struct CaptionColors {
    COLORREF Top, Bottom, Border, Highlight, Inner;
};

CaptionColors CaptionPalette(bool AActive) {
    if (AActive)
        return {RGB(219, 232, 248), RGB(176, 201, 232), RGB(62, 88, 124), RGB(244, 249, 255),
                RGB(118, 140, 172)};
    return {RGB(240, 243, 247), RGB(212, 220, 231), RGB(140, 150, 164), RGB(252, 253, 255),
            RGB(172, 180, 192)};
}

struct ButtonColors {
    COLORREF Top, Bottom, Border, Glyph;
};

ButtonColors ButtonPalette(bool AClose, int AState) {
    switch (AState) {
    case CBS_HOT:
        return AClose ? ButtonColors{RGB(250, 124, 104), RGB(214, 40, 26), RGB(118, 22, 12),
                                     RGB(255, 255, 255)}
                      : ButtonColors{RGB(250, 253, 255), RGB(170, 205, 245), RGB(60, 100, 160),
                                     RGB(20, 40, 70)};
    case CBS_PUSHED:
        return AClose ? ButtonColors{RGB(176, 36, 22), RGB(212, 82, 62), RGB(96, 14, 6),
                                     RGB(255, 255, 255)}
                      : ButtonColors{RGB(140, 170, 210), RGB(182, 206, 236), RGB(50, 80, 120),
                                     RGB(10, 25, 50)};
    case CBS_INACTIVE:
        return {RGB(244, 246, 249), RGB(222, 228, 236), RGB(150, 160, 175), RGB(130, 140, 155)};
    case CBS_DISABLED:
        return {RGB(244, 246, 249), RGB(226, 231, 238), RGB(170, 178, 190), RGB(182, 188, 198)};
    default:
        return AClose ? ButtonColors{RGB(232, 182, 172), RGB(200, 110, 95), RGB(130, 60, 50),
                                     RGB(255, 255, 255)}
                      : ButtonColors{RGB(236, 242, 250), RGB(196, 214, 238), RGB(86, 110, 146),
                                     RGB(40, 54, 76)};
    }
}

void DrawCaption(HDC ADC, const RECT& R, bool AActive, bool AMaximized, UINT ADpi) {
    const CaptionColors c = CaptionPalette(AActive);
    VerticalGradient(ADC, R, c.Top, c.Bottom);
    const int frame = GetSystemMetricsForDpi(SM_CXFRAME, ADpi);
    // The line that separates the caption from the client area below it.
    Fill(ADC, R.left + frame - 1, R.bottom - 1, R.right - frame + 1, R.bottom, c.Inner);
    if (AMaximized)
        return;
    Fill(ADC, R.left, R.top, R.right, R.top + 1, c.Border);
    Fill(ADC, R.left, R.top, R.left + 1, R.bottom, c.Border);
    Fill(ADC, R.right - 1, R.top, R.right, R.bottom, c.Border);
    Fill(ADC, R.left + 1, R.top + 1, R.right - 1, R.top + 2, c.Highlight);
    // Softened corners: the outermost pixel fades, the next ones carry the edge inward.
    const COLORREF fade = Mix(c.Border, c.Top, 60);
    for (const int x : {R.left, R.right - 1}) {
        const int inward = x == R.left ? 1 : -1;
        SetPixel(ADC, x, R.top, fade);
        SetPixel(ADC, x + inward, R.top, Mix(c.Border, fade, 50));
        SetPixel(ADC, x, R.top + 1, Mix(c.Border, fade, 50));
        SetPixel(ADC, x + inward, R.top + 1, c.Border);
    }
}

void DrawFrameSide(HDC ADC, const RECT& R, int APart, bool AActive) {
    const CaptionColors c = CaptionPalette(AActive);
    Fill(ADC, R.left, R.top, R.right, R.bottom, c.Bottom);
    switch (APart) {
    case WP_FRAMELEFT:
        Fill(ADC, R.left, R.top, R.left + 1, R.bottom, c.Border);
        Fill(ADC, R.right - 1, R.top, R.right, R.bottom, c.Inner);
        break;
    case WP_FRAMERIGHT:
        Fill(ADC, R.right - 1, R.top, R.right, R.bottom, c.Border);
        Fill(ADC, R.left, R.top, R.left + 1, R.bottom, c.Inner);
        break;
    default: {
        const int inset = R.bottom - R.top;
        Fill(ADC, R.left + inset - 1, R.top, R.right - inset + 1, R.top + 1, c.Inner);
        Fill(ADC, R.left, R.bottom - 1, R.right, R.bottom, c.Border);
        Fill(ADC, R.left, R.top, R.left + 1, R.bottom, c.Border);
        Fill(ADC, R.right - 1, R.top, R.right, R.bottom, c.Border);
        break;
    }
    }
}

void DrawButton(HDC ADC, const RECT& R, int APart, int AState, UINT ADpi) {
    if (R.right - R.left < 4 || R.bottom - R.top < 4)
        return;
    const ButtonColors c = ButtonPalette(APart == WP_CLOSEBUTTON, AState);
    // The border leaves the four corner pixels alone, which rounds the button.
    Fill(ADC, R.left + 1, R.top, R.right - 1, R.top + 1, c.Border);
    Fill(ADC, R.left + 1, R.bottom - 1, R.right - 1, R.bottom, c.Border);
    Fill(ADC, R.left, R.top + 1, R.left + 1, R.bottom - 1, c.Border);
    Fill(ADC, R.right - 1, R.top + 1, R.right, R.bottom - 1, c.Border);
    const RECT inside{R.left + 1, R.top + 1, R.right - 1, R.bottom - 1};
    VerticalGradient(ADC, inside, c.Top, c.Bottom);
    // A light top edge inside the border makes the button look raised.
    Fill(ADC, inside.left, inside.top, inside.right, inside.top + 1,
         Mix(c.Top, RGB(255, 255, 255), 50));
    RECT glyph = inside;
    if (AState == CBS_PUSHED)
        OffsetRect(&glyph, 0, 1);
    DrawCaptionGlyph(ADC, APart, glyph, c.Glyph, ADpi);
}

// Narrows the clip of a DC for one drawing and puts the old clip back.
class ClipScope {
public:
    ClipScope(HDC ADC, LPCRECT AClip) : FDC(ADC) {
        if (!AClip)
            return;
        FSaved = CreateRectRgn(0, 0, 0, 0);
        FHadClip = GetClipRgn(ADC, FSaved) == 1;
        IntersectClipRect(ADC, AClip->left, AClip->top, AClip->right, AClip->bottom);
    }
    ~ClipScope() {
        if (!FSaved)
            return;
        SelectClipRgn(FDC, FHadClip ? FSaved : nullptr);
        DeleteObject(FSaved);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    HDC FDC;
    HRGN FSaved = nullptr;
    bool FHadClip = false;
};

} // namespace

void DrawCaptionGlyph(HDC ADC, int APart, const RECT& AFace, COLORREF AColor, UINT ADpi) {
    // Every glyph lies in a 10 × 9 box at 96 DPI, centred in the face; at another DPI the box
    // and each stroke scale with it, so strokes stay whole pixels.
    const auto scale = [ADpi](int AValue) { return winutil::ScaleForDpi(AValue, ADpi); };
    const int x = AFace.left + (AFace.right - AFace.left - scale(10)) / 2;
    const int y = AFace.top + (AFace.bottom - AFace.top - scale(9)) / 2;
    const auto box = [&](int l, int t, int r, int b) {
        Fill(ADC, x + scale(l), y + scale(t), x + scale(r), y + scale(b), AColor);
    };
    switch (APart) {
    case WP_MINBUTTON:
        box(1, 6, 9, 8);
        break;
    case WP_MAXBUTTON:
        box(0, 0, 10, 2);
        box(0, 2, 1, 9);
        box(9, 2, 10, 9);
        box(0, 8, 10, 9);
        break;
    case WP_RESTOREBUTTON:
        box(3, 0, 10, 2); // the window behind
        box(9, 2, 10, 6);
        box(3, 2, 4, 3);
        box(7, 5, 10, 6);
        box(0, 3, 7, 5); // the window in front
        box(0, 5, 1, 9);
        box(6, 5, 7, 9);
        box(0, 8, 7, 9);
        break;
    case WP_CLOSEBUTTON: {
        // Two strokes two pixels thick (at 96 DPI), one row at a time; the rows and the run of
        // each stroke scale.
        const int rows = scale(8), thick = scale(2), run = scale(7);
        for (int i = 0; i < rows; ++i) {
            const int step = rows > 1 ? (i * run + (rows - 1) / 2) / (rows - 1) : 0;
            const int left = scale(1) + step;
            Fill(ADC, x + left, y + i, x + left + thick, y + i + 1, AColor);
            const int right = scale(10) - step - thick;
            Fill(ADC, x + right, y + i, x + right + thick, y + i + 1, AColor);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace winapi::detail

using namespace winapi::detail;

HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect,
                            LPCRECT pClipRect) {
    if (!LookupTheme(hTheme) || !LookupDC(hdc) || !pRect)
        return E_INVALIDARG;
    switch (iPartId) {
    case WP_CAPTION:
    case WP_MAXCAPTION: {
        ClipScope clip(hdc, pClipRect);
        DrawCaption(hdc, *pRect, iStateId == CS_ACTIVE, iPartId == WP_MAXCAPTION,
                    LookupTheme(hTheme)->Dpi);
        return S_OK;
    }
    case WP_FRAMELEFT:
    case WP_FRAMERIGHT:
    case WP_FRAMEBOTTOM: {
        ClipScope clip(hdc, pClipRect);
        DrawFrameSide(hdc, *pRect, iPartId, iStateId != FS_INACTIVE);
        return S_OK;
    }
    case WP_MINBUTTON:
    case WP_MAXBUTTON:
    case WP_RESTOREBUTTON:
    case WP_CLOSEBUTTON: {
        if (iStateId < CBS_NORMAL || iStateId > CBS_INACTIVE)
            return E_INVALIDARG;
        ClipScope clip(hdc, pClipRect);
        DrawButton(hdc, *pRect, iPartId, iStateId, LookupTheme(hTheme)->Dpi);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
