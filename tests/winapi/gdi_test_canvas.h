#pragma once
// A memory DC drawing into a 32-bit DIB whose bits the test can read and write directly.

#include "winapi/windows.h"
#include "winutil/Dib32.h"

#include <algorithm>
#include <cstdint>

namespace kivo::test {

class DibCanvas {
public:
    // ABottomUp: rows stored bottom-up in memory (positive biHeight), as many image files are.
    DibCanvas(int AWidth, int AHeight, bool ABottomUp = false)
        : FDib(AWidth, AHeight, ABottomUp), DC(FDib.DC()), Bitmap(FDib.Bitmap()),
          Bits(FDib.Bits()) {}

    // The pixel at (x, y) counted from the top of the picture.
    std::uint32_t& At(int x, int y) { return FDib.Row(y)[x]; }
    void Fill(std::uint32_t APixel) { std::fill_n(Bits, Width() * Height(), APixel); }
    int Width() const { return FDib.Width(); }
    int Height() const { return FDib.Height(); }

private:
    winutil::Dib32DC FDib; // first: the public handles below are read from it

public:
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    std::uint32_t* Bits = nullptr;
};

} // namespace kivo::test
