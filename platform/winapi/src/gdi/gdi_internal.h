#pragma once
// What the GDI sources share beyond the object model: selection queries and the small
// RAII guards around pixman images.

#include "gdi/gdi_objects.h"

#include <utility>

namespace winapi::detail {

// True when a brush, pen or font is the current object of some live device context. Such an
// object must outlive its selection, so DeleteObject refuses it.
bool IsSelectedInAnyDC(HGDIOBJ AHandle);

// The stock 1×1 bitmap every new memory DC starts with.
HBITMAP StockBitmap();

// Owns one reference to a pixman image.
class PixmanImage {
public:
    explicit PixmanImage(pixman_image_t* AImage = nullptr) : FImage(AImage) {}
    ~PixmanImage() {
        if (FImage)
            pixman_image_unref(FImage);
    }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    PixmanImage(PixmanImage&& AOther) noexcept : FImage(AOther.FImage) { AOther.FImage = nullptr; }
    PixmanImage& operator=(PixmanImage&& AOther) noexcept {
        std::swap(FImage, AOther.FImage);
        return *this;
    }
    pixman_image_t* get() const { return FImage; }
    explicit operator bool() const { return FImage != nullptr; }

private:
    pixman_image_t* FImage;
};

// Surface pixels carry no premultiplication meaning for plain GDI: a colour is stored with
// the alpha byte left 0, as GDI writes it.
constexpr std::uint32_t GdiPixel(COLORREF AColor) {
    return (std::uint32_t(GetRValue(AColor)) << 16) | (std::uint32_t(GetGValue(AColor)) << 8) |
           std::uint32_t(GetBValue(AColor));
}
constexpr COLORREF ColorOfPixel(std::uint32_t APixel) {
    return RGB(BYTE(APixel >> 16), BYTE(APixel >> 8), BYTE(APixel));
}

// Makes ASource (ASourceWidth × ASourceHeight) read as stretched to ADestWidth × ADestHeight:
// bilinear, the edge pixels repeated outside it instead of fading into nothing.
void StretchSource(pixman_image_t* ASource, int ASourceWidth, int ASourceHeight, int ADestWidth,
                   int ADestHeight);

} // namespace winapi::detail
