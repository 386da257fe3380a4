#pragma once
// The one bitmap layout our own drawing works in: a 32-bit BI_RGB DIB section. Written only
// in terms of the Windows calls, so it builds unchanged against the real API.

#include "winutil/Win32.h"

#include <cstdint>

namespace winutil {

// A 32-bit DIB section of AWidth × AHeight; top-down rows unless ABottomUp (positive biHeight,
// as many image files store them). ABits receives the memory, or nullptr when creation fails.
inline HBITMAP CreateDib32(int AWidth, int AHeight, std::uint32_t** ABits, bool ABottomUp = false) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = AWidth;
    info.bmiHeader.biHeight = ABottomUp ? AHeight : -AHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (ABits)
        *ABits = bitmap ? static_cast<std::uint32_t*>(bits) : nullptr;
    return bitmap;
}

// A memory DC with a fresh 32-bit DIB selected into it, both released on every path. Check
// Valid() before drawing: a size the system refuses leaves no DC.
class Dib32DC {
public:
    Dib32DC(int AWidth, int AHeight, bool ABottomUp = false)
        : FWidth(AWidth), FHeight(AHeight), FBottomUp(ABottomUp) {
        if (AWidth <= 0 || AHeight <= 0)
            return;
        FBitmap = CreateDib32(AWidth, AHeight, &FBits, ABottomUp);
        if (!FBitmap)
            return;
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC) {
            DeleteObject(FBitmap);
            FBitmap = nullptr;
            FBits = nullptr;
            return;
        }
        FOld = SelectObject(FDC, FBitmap);
    }
    ~Dib32DC() {
        if (FDC) {
            SelectObject(FDC, FOld);
            DeleteDC(FDC);
        }
        if (FBitmap)
            DeleteObject(FBitmap);
    }
    Dib32DC(const Dib32DC&) = delete;
    Dib32DC& operator=(const Dib32DC&) = delete;

    bool Valid() const { return FDC != nullptr; }
    HDC DC() const { return FDC; }
    HBITMAP Bitmap() const { return FBitmap; }
    std::uint32_t* Bits() const { return FBits; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Row AY counted from the top of the picture, whichever way the memory runs.
    std::uint32_t* Row(int AY) const {
        const int row = FBottomUp ? FHeight - 1 - AY : AY;
        return FBits + static_cast<std::size_t>(row) * static_cast<std::size_t>(FWidth);
    }

private:
    int FWidth, FHeight;
    bool FBottomUp;
    HBITMAP FBitmap = nullptr;
    std::uint32_t* FBits = nullptr;
    HDC FDC = nullptr;
    HGDIOBJ FOld = nullptr;
};

} // namespace winutil
