// Pixels and PNG files for tests on the real system: GetDIBits reads a bitmap as 32-bit rows,
// a window's or the screen's DC is copied into a DIB first, and the files go through the
// component library's PNG codec (libpng is not packaged for the cross compiler).
#include "image_compare.h"

#include "vcl/PngImage.h"
#include "winutil/Dib32.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kivo::test {

Image ReadImage(HBITMAP ABitmap) {
    BITMAP info{};
    // GetObjectW returns the number of bytes it filled in, so a handle that is dead or of another
    // kind is caught here, before the size is used.
    if (ABitmap == nullptr || GetObjectW(ABitmap, sizeof info, &info) != int(sizeof info) ||
        info.bmWidth <= 0 || info.bmHeight <= 0)
        return {};
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight; // rows top-down, as Image keeps them
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    Image image;
    image.Width = info.bmWidth;
    image.Height = info.bmHeight;
    image.Pixels.resize(std::size_t(image.Width) * image.Height);
    // The screen DC only serves the call; at 32 bits a pixel no palette comes into play.
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, ABitmap, 0, UINT(image.Height), image.Pixels.data(), &header,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer rows than asked for count as a failure, so a partly filled picture is never returned.
    return rows == image.Height ? image : Image{};
}

Image ReadImage(HDC ADC) {
    if (ADC == nullptr)
        return {};
    // A memory DC already has a bitmap selected, so that one is read whole, without a copy.
    if (GetObjectType(ADC) == OBJ_MEMDC)
        return ReadImage(static_cast<HBITMAP>(GetCurrentObject(ADC, OBJ_BITMAP)));
    // A window's DC (the whole window) or the screen's: what it shows, copied out.
    RECT bounds{};
    // The rectangle is in screen coordinates and only its extent is used: a window from 100 to 420
    // gives a width of 320. A DC without a window is taken as the screen's.
    if (HWND window = WindowFromDC(ADC))
        GetWindowRect(window, &bounds);
    else
        bounds = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    winutil::Dib32DC copy(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (!copy.Valid() || !BitBlt(copy.DC(), 0, 0, copy.Width(), copy.Height(), ADC, 0, 0, SRCCOPY))
        return {};
    Image image;
    image.Width = copy.Width();
    image.Height = copy.Height();
    // The pixels are copied out because the DIB goes away with the local copy object.
    image.Pixels.assign(copy.Bits(), copy.Bits() + std::size_t(image.Width) * image.Height);
    return image;
}

// The encoder is given bytes in the order R, G, B, A, so each pixel is taken apart: 0x80112233
// becomes 11 22 33 80.
bool WritePng(const Image& AImage, const std::string& APath) {
    if (AImage.Empty())
        return false;
    std::vector<std::uint8_t> rgba(AImage.Pixels.size() * 4);
    for (std::size_t i = 0; i < AImage.Pixels.size(); ++i) {
        const std::uint32_t p = AImage.Pixels[i];
        rgba[i * 4] = std::uint8_t(p >> 16);
        rgba[i * 4 + 1] = std::uint8_t(p >> 8);
        rgba[i * 4 + 2] = std::uint8_t(p);
        rgba[i * 4 + 3] = std::uint8_t(p >> 24);
    }
    // A folder that could not be created shows up below, as a stream that did not open.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(APath).parent_path(), ignored);
    try {
        const std::vector<std::uint8_t> file = EncodePng(AImage.Width, AImage.Height, rgba.data());
        std::ofstream out(APath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // A stream that failed to open is false here too, so one result covers both the opening
        // and the writing.
        return bool(out);
    } catch (const EInvalidGraphic&) {
        return false;
    }
}

Image ReadPng(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    if (!in)
        return {};
    // The decoder works on memory, so the whole file is loaded first.
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    Image image;
    std::vector<std::uint8_t> rgba;
    // A broken file ends as an empty image, the same answer as for a missing one; a size already
    // filled in is dropped with the local image.
    try {
        DecodePng(file.data(), file.size(), image.Width, image.Height, rgba);
    } catch (const EInvalidGraphic&) {
        return {};
    }
    // The reverse of the packing in WritePng. The casts come before the shifts because an alpha of
    // 0x80 or more, moved up 24 bits, would not fit a signed int.
    image.Pixels.resize(std::size_t(image.Width) * image.Height);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = (std::uint32_t(rgba[i * 4 + 3]) << 24) |
                          (std::uint32_t(rgba[i * 4]) << 16) |
                          (std::uint32_t(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
    return image;
}

} // namespace kivo::test
