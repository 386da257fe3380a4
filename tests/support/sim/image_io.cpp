// Pixels and PNG files for tests on the simulated desktop: the stand-in hands out its surfaces,
// libpng reads and writes the files.
#include "image_compare.h"

#include "winapi/sim.h"

#include <png.h>

#include <filesystem>

namespace kivo::test {

namespace {

// The pixels are taken over unconverted, as they already have the layout Image uses.
Image FromSim(const sim::Pixels& APixels) {
    Image image;
    image.Width = APixels.Width;
    image.Height = APixels.Height;
    image.Pixels = APixels.Bgra;
    return image;
}

// Frees what libpng holds on each way out of a function. The version has to be set before libpng
// is called, and copying is barred because two guards would free the same state.
struct PngImageGuard {
    png_image Image{};
    PngImageGuard() { Image.version = PNG_IMAGE_VERSION; }
    ~PngImageGuard() { png_image_free(&Image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

} // namespace

// A failed read gives an empty image, which MatchesReference reports as nothing to compare.
Image ReadImage(HDC ADC) {
    sim::Pixels pixels;
    return sim::ReadDCPixels(ADC, pixels) ? FromSim(pixels) : Image{};
}

Image ReadImage(HBITMAP ABitmap) {
    sim::Pixels pixels;
    return sim::ReadBitmapPixels(ABitmap, pixels) ? FromSim(pixels) : Image{};
}

std::optional<std::size_t> LiveGdiObjects() {
    return sim::LiveGdiObjects();
}

bool WritePng(const Image& AImage, const std::string& APath) {
    if (AImage.Empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(APath).parent_path(), ignored);
    PngImageGuard guard;
    guard.Image.width = png_uint_32(AImage.Width);
    guard.Image.height = png_uint_32(AImage.Height);
    // The format names the byte order in memory, which is 0xAARRGGBB as a little-endian number.
    guard.Image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&guard.Image, APath.c_str(), 0, AImage.Pixels.data(),
                                   AImage.Width * 4, nullptr) != 0;
}

Image ReadPng(const std::string& APath) {
    PngImageGuard guard;
    if (!png_image_begin_read_from_file(&guard.Image, APath.c_str()))
        return {};
    // The first call has only read the header. Choosing the format between the two calls makes
    // libpng convert whatever the file stores into four bytes a pixel.
    guard.Image.format = PNG_FORMAT_BGRA;
    Image image;
    image.Width = int(guard.Image.width);
    image.Height = int(guard.Image.height);
    image.Pixels.resize(std::size_t(image.Width) * image.Height);
    // A file that breaks off here gives an empty image, not the rows read so far.
    if (!png_image_finish_read(&guard.Image, nullptr, image.Pixels.data(), image.Width * 4,
                               nullptr))
        return {};
    return image;
}

} // namespace kivo::test
