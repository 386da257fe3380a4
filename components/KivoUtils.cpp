#include "KivoUtils.h"

#include "vcl/PngImage.h"
#include "vcl/Themes.h"

#include <memory>

static_assert(std::bit_cast<std::uint32_t>(KeyPixel) == 0);
static_assert(std::bit_cast<std::uint32_t>(BlendFunc) == 0x01FF0000u);

namespace {

// DTTOPTS as the 32-bit programs lay it out; the system reads the fields up to iGlowSize
// alike in both layouts, and those are all we set.
constexpr DWORD kDttOptsSize = 64;

// The key colour as a TColor: KeyPixel's red, green and blue.
constexpr TColor kKeyColor =
    static_cast<TColor>(RGB(KeyPixel.rgbRed, KeyPixel.rgbGreen, KeyPixel.rgbBlue));

// A pf32bit bitmap whose every pixel starts as KeyPixel. The brush comes before the size
// because the platform fills a resized bitmap with its canvas brush. A negative height makes
// a top-down bitmap.
std::unique_ptr<TBitmap> NewWorkBitmap(int AWidth, int AHeight) {
    auto work = std::make_unique<TBitmap>();
    work->Canvas()->Brush()->SetColor(kKeyColor);
    work->SetPixelFormat(pf32bit);
    work->SetWidth(AWidth);
    work->SetHeight(AHeight);
    return work;
}

// Keyed pixels become transparent black, all others opaque: valid premultiplied alpha.
void ApplyColorKey(TBitmap& AWork) {
    const int width = AWork.Width();
    for (int y = AWork.Height() - 1; y >= 0; --y) {
        auto* pixel = static_cast<RGBQUAD*>(AWork.ScanLine(y));
        for (int x = 0; x < width; ++x, ++pixel) {
            if (IsKeyPixel(*pixel))
                ClearPixel(*pixel);
            else
                pixel->rgbReserved = 255;
        }
    }
}

} // namespace

void AlphaDrawImageListImage(TCustomImageList* AImageList, TCanvas* ACanvas, int AX, int AY,
                             int AIndex, bool AEnabled, UINT ADpi) {
    if (AIndex < 0 || AIndex >= AImageList->Count())
        return;
#if KIVO_DIRECT_32BIT_IMAGES
    if (AImageList->ColorDepth() == cd32Bit) {
        // The list's own 32-bit images already carry their alpha.
        AImageList->DrawForDpi(ACanvas, AX, AY, AIndex, ADpi, dsTransparent, itImage, AEnabled);
        return;
    }
#endif
    const int width = AImageList->WidthForDpi(ADpi), height = AImageList->HeightForDpi(ADpi);
    const auto work = NewWorkBitmap(width, height);
    // Through the mask, so the image's transparent area keeps the key.
    AImageList->DrawForDpi(work->Canvas(), 0, 0, AIndex, ADpi, dsTransparent, itImage, AEnabled);
    ApplyColorKey(*work);
    AlphaBlend(ACanvas->Handle(), AX, AY, width, height, work->Canvas()->Handle(), 0, 0, width,
               height, BlendFunc);
}

void AlphaDrawGraphic(TGraphic* AGraphic, TCanvas* ACanvas, int AX, int AY) {
    if (AGraphic == nullptr)
        return;
#if KIVO_DIRECT_32BIT_IMAGES
    if (auto* bitmap = dynamic_cast<TBitmap*>(AGraphic);
        bitmap && bitmap->PixelFormat() == pf32bit) {
        // The bitmap blends with its own alpha when its alpha format declares one.
        ACanvas->Draw(AX, AY, AGraphic);
        return;
    }
#endif
    if (AGraphic->is<TPngImage>()) {
        ACanvas->Draw(AX, AY, AGraphic);
        return;
    }
    const int width = AGraphic->Width(), height = AGraphic->Height();
    const auto work = NewWorkBitmap(width, height);
    // A transparent bitmap's key colour or an icon's mask leaves the key where nothing lands.
    work->Canvas()->Draw(0, 0, AGraphic);
    ApplyColorKey(*work);
    AlphaBlend(ACanvas->Handle(), AX, AY, width, height, work->Canvas()->Handle(), 0, 0, width,
               height, BlendFunc);
}

HRESULT DrawCompositedText(HDC ADC, const String& AText, TRect& ARect, UINT AFormat, TColor AColor,
                           int AGlowSize) {
    RECT rect = ARect;
    if (IsRectEmpty(&rect) && (AFormat & DT_CALCRECT) == 0)
        return 0;
    DTTOPTS options{};
    options.dwSize = kDttOptsSize;
    options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR;
    if (AGlowSize > 0) {
        options.iGlowSize = AGlowSize;
        options.dwFlags |= DTT_GLOWSIZE;
    }
    if (AFormat & DT_CALCRECT)
        options.dwFlags |= DTT_CALCRECT;
    options.crText = ColorToRGB(AColor);
    // The caption of an active window: its text metrics are the ones the caption bar uses.
    HTHEME theme = TStyleManager::ActiveStyle()->Theme(teWindow);
    const HRESULT result =
        DrawThemeTextEx(theme, ADC, WP_CAPTION, CS_ACTIVE, winutil::Wide(AText.c_str()),
                        static_cast<int>(AText.size()), AFormat, &rect, &options);
    ARect = rect;
    return result;
}

void DrawGlowText(TCanvas* ACanvas, const String& AText, const TRect& ARect, UINT AFormat,
                  TColor AColor, int AGlowSize, bool ADoubleGlow) {
    if (ARect.IsEmpty())
        return;
    TRect r = ARect.Inflate(AGlowSize, AGlowSize);
    r = r.Offset(-r.Left, -r.Top);
    // Top minus bottom: a negative height gives a top-down bitmap, first row on top, so the
    // text lands the right way up when blended.
    const auto work = NewWorkBitmap(r.Right - r.Left, r.Top - r.Bottom);
    TCanvas* canvas = work->Canvas();
    canvas->Font()->Assign(ACanvas->Font());
    canvas->Font()->SetColor(AColor);
    canvas->Brush()->SetStyle(bsClear);
    r = r.Inflate(-AGlowSize, -AGlowSize);

    HDC dc = canvas->Handle();
    if (AGlowSize > 0 && ADoubleGlow)
        DrawCompositedText(dc, AText, r, AFormat, clWhite, 2 * AGlowSize);
    DrawCompositedText(dc, AText, r, AFormat, AColor, AGlowSize);
    AlphaBlend(ACanvas->Handle(), ARect.Left - AGlowSize, ARect.Top - AGlowSize, work->Width(),
               work->Height(), dc, 0, 0, work->Width(), work->Height(), BlendFunc);
}

std::uint8_t ContrastChannel(std::uint8_t AValue) {
    return AValue <= 128 ? 255 : 0;
}

TColor ContrastColor(TColor AColor) {
    const COLORREF c = ColorToRGB(AColor);
    return static_cast<TColor>(RGB(ContrastChannel(GetRValue(c)), ContrastChannel(GetGValue(c)),
                                   ContrastChannel(GetBValue(c))));
}
