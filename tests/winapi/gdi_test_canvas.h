#pragma once
// A memory DC drawing into a 32-bit DIB whose bits the test can read and write directly.

#include "winapi/windows.h"

#include <cstdint>

namespace kivo::test {

class DibCanvas {
public:
    // ABottomUp: rows stored bottom-up in memory (positive biHeight), as many image files are.
    DibCanvas(int AWidth, int AHeight, bool ABottomUp = false) : FWidth(AWidth), FHeight(AHeight) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = AWidth;
        info.bmiHeader.biHeight = ABottomUp ? AHeight : -AHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        DC = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        Bitmap = CreateDIBSection(DC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<std::uint32_t*>(bits);
        FOldBitmap = SelectObject(DC, Bitmap);
        FBottomUp = ABottomUp;
    }
    ~DibCanvas() {
        SelectObject(DC, FOldBitmap);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    // The pixel at (x, y) counted from the top of the picture.
    std::uint32_t& At(int x, int y) {
        const int row = FBottomUp ? FHeight - 1 - y : y;
        return Bits[row * FWidth + x];
    }
    void Fill(std::uint32_t APixel) {
        for (int i = 0; i < FWidth * FHeight; ++i)
            Bits[i] = APixel;
    }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    std::uint32_t* Bits = nullptr;

private:
    int FWidth, FHeight;
    bool FBottomUp = false;
    HGDIOBJ FOldBitmap = nullptr;
};

} // namespace kivo::test
