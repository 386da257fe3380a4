// The simulation's own services: object counts, event lines, pictures of surfaces, UTF
// conversion.
#include "gdi_internal.h"
#include "winapi/sim.h"

#include <png.h>

#include <algorithm>
#include <iostream>

using namespace winapi::detail;

namespace {

// The function-local static is built on the first call, so an event emitted during static
// initialisation still finds a constructed sink. It starts empty, which EmitEvent takes to mean
// standard output.
sim::EventSink& Sink() {
    static sim::EventSink sink;
    return sink;
}

// The result is tightly packed with row 0 first, so pixel (x, y) lands at y * Width + x: in a
// picture 10 wide, (3, 2) is element 23. Asking the surface for each row means nothing is assumed
// about how its rows follow one another in memory.
void CopyPixels(const Surface& ASurface, sim::Pixels& APixels) {
    APixels.Width = ASurface.Width();
    APixels.Height = ASurface.Height();
    APixels.Bgra.resize(static_cast<std::size_t>(APixels.Width) * APixels.Height);
    for (int y = 0; y < APixels.Height; ++y) {
        const std::uint32_t* row = ASurface.Row(y);
        std::copy(row, row + APixels.Width,
                  APixels.Bgra.begin() + static_cast<std::ptrdiff_t>(y) * APixels.Width);
    }
}

// Releases whatever libpng's simplified writer still holds, on every path.
struct PngImageGuard {
    png_image Image{};
    // libpng wants the version set and the rest zeroed before its first call. The zeroed image
    // also makes the destructor harmless when no write was started.
    PngImageGuard() { Image.version = PNG_IMAGE_VERSION; }
    ~PngImageGuard() { png_image_free(&Image); }
    // A copy would share libpng's internal pointer, and both destructors would free it.
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

bool WriteSurfacePng(const Surface& ASurface, const std::string& APath, bool AOpaque) {
    sim::Pixels pixels;
    CopyPixels(ASurface, pixels);
    // Alpha is the top byte of each word, so 0x00336699 becomes 0xFF336699. Only the copy changes;
    // the surface keeps its own alpha.
    if (AOpaque)
        for (std::uint32_t& pixel : pixels.Bgra)
            pixel |= 0xFF000000u;
    PngImageGuard guard;
    guard.Image.width = static_cast<png_uint_32>(pixels.Width);
    guard.Image.height = static_cast<png_uint_32>(pixels.Height);
    guard.Image.format = PNG_FORMAT_BGRA;
    // The stored alpha is written as it is, not as coverage of premultiplied colour: the
    // picture must show exactly the bytes GDI left behind.
    return png_image_write_to_file(&guard.Image, APath.c_str(), 0, pixels.Bgra.data(),
                                   pixels.Width * 4, nullptr) != 0;
}

// The pointer is borrowed from the bitmap and must not outlive it. Null stands for both a failed
// lookup and a bitmap without pixels, so callers need one test.
const Surface* SurfaceOfBitmap(HBITMAP ABitmap) {
    auto* bitmap = Lookup<BitmapObject>(ABitmap, ObjectKind::Bitmap);
    return bitmap && bitmap->Pixels ? bitmap->Pixels.get() : nullptr;
}

const Surface* SurfaceOfDC(HDC AHdc) {
    DeviceContext* dc = LookupDC(AHdc);
    return dc && dc->Target ? dc->Target.get() : nullptr;
}

constexpr char32_t Replacement = 0xFFFD;

} // namespace

namespace sim {

std::size_t LiveGdiObjects() {
    return ObjectTable::Instance().LiveCount();
}

void SetEventSink(EventSink ASink) {
    Sink() = std::move(ASink);
}

void EmitEvent(const std::string& ALine) {
    if (Sink())
        Sink()(ALine);
    else
        std::cout << ALine << std::endl; // flushed: a script runner's reader sees it at once
}

bool WriteDCPng(HDC AHdc, const std::string& APath, bool AOpaque) {
    const Surface* surface = SurfaceOfDC(AHdc);
    return surface && WriteSurfacePng(*surface, APath, AOpaque);
}

bool WriteBitmapPng(HBITMAP ABitmap, const std::string& APath, bool AOpaque) {
    const Surface* surface = SurfaceOfBitmap(ABitmap);
    return surface && WriteSurfacePng(*surface, APath, AOpaque);
}

// On failure APixels is left as it was, so the caller must check the result before using it.
bool ReadDCPixels(HDC AHdc, Pixels& APixels) {
    const Surface* surface = SurfaceOfDC(AHdc);
    if (!surface)
        return false;
    CopyPixels(*surface, APixels);
    return true;
}

bool ReadBitmapPixels(HBITMAP ABitmap, Pixels& APixels) {
    const Surface* surface = SurfaceOfBitmap(ABitmap);
    if (!surface)
        return false;
    CopyPixels(*surface, APixels);
    return true;
}

std::string ToUtf8(const std::u16string& AText) {
    std::string out;
    out.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char32_t c = AText[i];
        // The length test comes before the look at the next unit, so a high surrogate ending the
        // text falls through to the replacement branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
            AText[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = Replacement; // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC, and the replacement EF
            // BF BD.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(const std::string& AText) {
    std::u16string out;
    out.reserve(AText.size());
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons below.
    const auto* s = reinterpret_cast<const unsigned char*>(AText.data());
    const std::size_t n = AText.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            // The minimum is the smallest value that needs this length. C0 80 decodes to 0, below
            // 0x80, and is refused as overlong.
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte or a lead from F8 up costs one replacement and one byte,
            // so the loop always advances.
            out += static_cast<char16_t>(Replacement);
            ++i;
            continue;
        }
        // On leaving the loop, j is the number of bytes consumed, the lead included. The byte that
        // broke the sequence is not consumed: E2 82 41 gives one replacement, then 41 is read as
        // "A".
        std::size_t j = 1;
        for (; j <= static_cast<std::size_t>(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        if (j <= static_cast<std::size_t>(extra) || c < minimum || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            // Malformed, overlong or out of range: one replacement for the bytes consumed.
            out += static_cast<char16_t>(Replacement);
            i += j;
            continue;
        }
        i += j;
        if (c >= 0x10000) {
            // The reverse of the pairing in ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace sim
