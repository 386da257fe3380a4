// The simulation's own services: object counts, event lines, pictures of surfaces, UTF
// conversion.
#include "gdi/gdi_internal.h"
#include "popups/menu_model.h"
#include "winapi/sim.h"
#include "windows/window_manager.h"

#include <png.h>

#include <algorithm>
#include <iostream>

using namespace winapi::detail;

namespace {

// Returned by reference, so SetEventSink replaces the very object that EmitEvent calls.
sim::EventSink& Sink() {
    static sim::EventSink sink;
    return sink;
}

void CopyPixels(const Surface& ASurface, sim::Pixels& APixels) {
    APixels.Width = ASurface.Width();
    APixels.Height = ASurface.Height();
    // The multiplication is done in size_t, so a large picture does not overflow int. A buffer
    // used before is resized and then overwritten in full.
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
    PngImageGuard() { Image.version = PNG_IMAGE_VERSION; }
    // Runs on success and failure alike, after the write's result has been computed.
    ~PngImageGuard() { png_image_free(&Image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

bool WriteSurfacePng(const Surface& ASurface, const std::string& APath, bool AOpaque) {
    sim::Pixels pixels;
    CopyPixels(ASurface, pixels);
    if (AOpaque)
        for (std::uint32_t& pixel : pixels.Bgra)
            pixel |= 0xFF000000u;
    PngImageGuard guard;
    guard.Image.width = static_cast<png_uint_32>(pixels.Width);
    guard.Image.height = static_cast<png_uint_32>(pixels.Height);
    // The format names the byte order in memory: blue, green, red, alpha, as a 0xAARRGGBB word
    // lies on a little-endian machine. The row stride passed below is therefore four bytes per
    // pixel.
    guard.Image.format = PNG_FORMAT_BGRA;
    // The stored alpha is written as it is, not as coverage of premultiplied colour: the
    // picture must show exactly the bytes GDI left behind.
    return png_image_write_to_file(&guard.Image, APath.c_str(), 0, pixels.Bgra.data(),
                                   pixels.Width * 4, nullptr) != 0;
}

const Surface* SurfaceOfBitmap(HBITMAP ABitmap) {
    auto* bitmap = Lookup<BitmapObject>(ABitmap, ObjectKind::Bitmap);
    return bitmap && bitmap->Pixels ? bitmap->Pixels.get() : nullptr;
}

// Null when the handle is no DC or the DC has no target to draw on. The surface still belongs to
// the DC, so use the pointer at once and do not keep it.
const Surface* SurfaceOfDC(HDC AHdc) {
    DeviceContext* dc = LookupDC(AHdc);
    return dc && dc->Target ? dc->Target.get() : nullptr;
}

} // namespace

namespace sim {

std::size_t LiveGdiObjects() {
    return ObjectTable::Instance().LiveCount();
}

// Windows and menus are counted by separate owners and added here; GDI objects are left to
// LiveGdiObjects.
std::size_t LiveUserObjects() {
    return WindowManager::Instance().WindowCount() + LiveMenuCount();
}

// Passing an empty sink sends later events back to standard output.
void SetEventSink(EventSink ASink) {
    Sink() = std::move(ASink);
}

void EmitEvent(const std::string& ALine) {
    if (Sink())
        Sink()(ALine);
    else
        std::cout << ALine << std::endl; // flushed: a script runner's reader sees it at once
}

// False means either no surface, in which case no file is touched, or a failed write.
bool WriteDCPng(HDC AHdc, const std::string& APath, bool AOpaque) {
    const Surface* surface = SurfaceOfDC(AHdc);
    return surface && WriteSurfacePng(*surface, APath, AOpaque);
}

bool WriteBitmapPng(HBITMAP ABitmap, const std::string& APath, bool AOpaque) {
    const Surface* surface = SurfaceOfBitmap(ABitmap);
    return surface && WriteSurfacePng(*surface, APath, AOpaque);
}

// The pixels are a copy with the stored alpha, so later drawing on the DC does not change them.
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

} // namespace sim
