/*
 * Turns an entry of an image list into a 32-bit bitmap for a menu item, scaled for the given DPI,
 * and registers the Images property of menus.
 */
#include "actions/MenuImages.h"

#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "winutil/Dib32.h"

#include <cstring>

TComponent* ImageListComponent(TCustomImageList* AImages) {
    return AImages;
}

// Returns null when there is no usable image. Otherwise the caller receives the bitmap handle;
// nothing here keeps or deletes it.
HBITMAP MenuItemImage(TCustomImageList* AImages, int AIndex, UINT ADpi) {
    if (AImages == nullptr || AIndex < 0 || AIndex >= AImages->Count())
        return nullptr;
    const int width = AImages->WidthForDpi(ADpi);
    const int height = AImages->HeightForDpi(ADpi);
    std::vector<std::uint8_t> rgba = AImages->ImageRgbaForDpi(AIndex, ADpi);
    // The signs are tested before the cast to an unsigned size, where a negative width would
    // become huge.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4)
        return nullptr;

    std::uint32_t* bits = nullptr;
    HBITMAP bitmap = winutil::CreateDib32(width, height, &bits);
    if (bitmap == nullptr || bits == nullptr)
        return bitmap;
    // The menu blends the image with AlphaBlend, which takes premultiplied colour.
    auto* out = reinterpret_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        unsigned a = p[3];
        // Red and blue swap places, RGBA to BGRA. Adding 127 rounds to nearest: 200 at alpha 128
        // gives 25727 / 255, stored as 100.
        out[i * 4 + 0] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
        out[i * 4 + 1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
        out[i * 4 + 2] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return bitmap;
}

void RegisterMenuImagesProperty() {
    RegisterProperties<TMenu, TComponent>().Component("Images", &TMenu::Images, &TMenu::SetImages);
}
