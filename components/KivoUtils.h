#pragma once
// Drawing with per-pixel alpha for the caption bar. On glass every pixel drawn there must carry
// a true alpha, so images go through AlphaBlend and text through the composited themed text.
// Images without an alpha channel of their own get one from a colour key: they are drawn onto
// a work bitmap filled with KeyPixel, and whatever is still exactly KeyPixel afterwards is
// transparent, everything else opaque.
//
// The programs that show the plain toolbar and the menu button carry the older routines: with
// KIVO_DIRECT_32BIT_IMAGES 0 there is no direct path for 32-bit images, so a cd32Bit image list or
// a pf32bit bitmap goes through the colour key too and loses its soft edges.

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "winutil/Win32.h"

#include <bit>
#include <cstdint>

// The colour key: blue, green, red and alpha all zero. It is also what a transparent pixel
// becomes, so a keyed image is valid premultiplied alpha.
inline constexpr RGBQUAD KeyPixel{0, 0, 0, 0};

// Per-pixel premultiplied alpha, no extra constant opacity ($01FF0000 as one 32-bit value).
inline constexpr BLENDFUNCTION BlendFunc{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

inline void ClearPixel(RGBQUAD& APixel) {
    APixel = RGBQUAD{0, 0, 0, 0};
}

// All four bytes in one compare: black with any alpha is not the key.
inline bool IsKeyPixel(const RGBQUAD& APixel) {
    return std::bit_cast<std::uint32_t>(APixel) == std::bit_cast<std::uint32_t>(KeyPixel);
}

// Image AIndex of AImageList at (AX, AY) as the list draws it in a window at ADpi (its size
// there, from the images made for that scale); nothing for an index outside the list.
// AImageList must not be nil.
void AlphaDrawImageListImage(TCustomImageList* AImageList, TCanvas* ACanvas, int AX, int AY,
                             int AIndex, bool AEnabled, UINT ADpi = USER_DEFAULT_SCREEN_DPI);

// AGraphic at (AX, AY), natural size; nothing for nil.
void AlphaDrawGraphic(TGraphic* AGraphic, TCanvas* ACanvas, int AX, int AY);

// AText into ARect of ADC as composited themed text (written with alpha) in AColor, with a glow
// when AGlowSize is positive. With DT_CALCRECT in AFormat nothing is drawn and ARect receives
// the rectangle the text needs. Answers the themed drawing's HRESULT, or 0 when an empty
// rectangle left nothing to do.
HRESULT DrawCompositedText(HDC ADC, const String& AText, TRect& ARect, UINT AFormat, TColor AColor,
                           int AGlowSize);

// Glowing text onto any canvas, also one whose pixels carry alpha: the text is composed on a
// transparent work bitmap and blended. The glow may reach AGlowSize pixels beyond ARect on
// every side; ADoubleGlow lays a wider white glow under it. Only ACanvas's font and handle are
// used, and nothing of ACanvas but its pixels changes.
void DrawGlowText(TCanvas* ACanvas, const String& AText, const TRect& ARect, UINT AFormat,
                  TColor AColor, int AGlowSize, bool ADoubleGlow);

// 255 up to and including 128, else 0.
std::uint8_t ContrastChannel(std::uint8_t AValue);

// Each channel of AColor (system colours resolved) pushed to the far end: 0 or 255.
TColor ContrastColor(TColor AColor);
