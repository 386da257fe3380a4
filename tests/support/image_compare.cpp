#include "image_compare.h"

#include "winapi/sim.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kivo::test {

namespace {

Image FromSim(const sim::Pixels& APixels) {
    Image image;
    image.Width = APixels.Width;
    image.Height = APixels.Height;
    image.Pixels = APixels.Bgra;
    return image;
}

struct PngImageGuard {
    png_image Image{};
    PngImageGuard() { Image.version = PNG_IMAGE_VERSION; }
    ~PngImageGuard() { png_image_free(&Image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

int ChannelDifference(std::uint32_t A, std::uint32_t B) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
    return worst;
}

std::string ReferencePath(const std::string& AName) {
    return std::string(KIVO_TEST_REFERENCE_DIR) + "/" + AName + ".png";
}

} // namespace

Image ReadImage(HDC ADC) {
    sim::Pixels pixels;
    return sim::ReadDCPixels(ADC, pixels) ? FromSim(pixels) : Image{};
}

Image ReadImage(HBITMAP ABitmap) {
    sim::Pixels pixels;
    return sim::ReadBitmapPixels(ABitmap, pixels) ? FromSim(pixels) : Image{};
}

std::string OutputPath(const std::string& AName) {
    std::filesystem::path path = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / AName;
    std::error_code ignored; // a failure to create shows up when the file is written
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path.string();
}

bool WritePng(const Image& AImage, const std::string& APath) {
    if (AImage.Empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(APath).parent_path(), ignored);
    PngImageGuard guard;
    guard.Image.width = png_uint_32(AImage.Width);
    guard.Image.height = png_uint_32(AImage.Height);
    guard.Image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&guard.Image, APath.c_str(), 0, AImage.Pixels.data(),
                                   AImage.Width * 4, nullptr) != 0;
}

Image ReadPng(const std::string& APath) {
    PngImageGuard guard;
    if (!png_image_begin_read_from_file(&guard.Image, APath.c_str()))
        return {};
    guard.Image.format = PNG_FORMAT_BGRA;
    Image image;
    image.Width = int(guard.Image.width);
    image.Height = int(guard.Image.height);
    image.Pixels.resize(std::size_t(image.Width) * image.Height);
    if (!png_image_finish_read(&guard.Image, nullptr, image.Pixels.data(), image.Width * 4,
                               nullptr))
        return {};
    return image;
}

::testing::AssertionResult MatchesReference(const Image& AImage, const std::string& AName,
                                            Tolerance ATolerance) {
    if (AImage.Empty())
        return ::testing::AssertionFailure() << AName << ": nothing to compare (dead handle?)";
    const std::string referencePath = ReferencePath(AName);
    Image reference = ReadPng(referencePath);
    if (reference.Empty()) {
        const char* update = std::getenv("KIVO_UPDATE_REFERENCES");
        if (update && std::string(update) == "1" && !std::filesystem::exists(referencePath)) {
            if (WritePng(AImage, referencePath))
                return ::testing::AssertionSuccess() << "wrote new reference " << referencePath;
            return ::testing::AssertionFailure() << "could not write " << referencePath;
        }
        const std::string actual = OutputPath(AName + ".actual.png");
        WritePng(AImage, actual);
        return ::testing::AssertionFailure()
               << "no reference " << referencePath << " (actual written to " << actual
               << "; set KIVO_UPDATE_REFERENCES=1 to accept it)";
    }
    if (reference.Width != AImage.Width || reference.Height != AImage.Height) {
        const std::string actual = OutputPath(AName + ".actual.png");
        WritePng(AImage, actual);
        return ::testing::AssertionFailure()
               << AName << ": size " << AImage.Width << "x" << AImage.Height << ", reference "
               << reference.Width << "x" << reference.Height << " (actual written to " << actual
               << ")";
    }
    Image diff = AImage;
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < AImage.Pixels.size(); ++i) {
        const int d = ChannelDifference(AImage.Pixels[i], reference.Pixels[i]);
        worst = std::max(worst, d);
        if (d > ATolerance.Channel) {
            ++differing;
            diff.Pixels[i] = 0xFFFF0000u;
        } else {
            // Opaque and dimmed, so the red marks stand out whatever the stored alpha.
            const std::uint32_t p = reference.Pixels[i];
            diff.Pixels[i] = 0xFF000000u | ((p >> 2) & 0x3F3F3F);
        }
    }
    if (differing <= ATolerance.MaxPixels)
        return ::testing::AssertionSuccess();
    const std::string actual = OutputPath(AName + ".actual.png");
    const std::string diffPath = OutputPath(AName + ".diff.png");
    WritePng(AImage, actual);
    WritePng(diff, diffPath);
    return ::testing::AssertionFailure()
           << AName << ": " << differing << " pixels differ by more than " << ATolerance.Channel
           << " (allowed " << ATolerance.MaxPixels << ", worst " << worst << "); see " << actual
           << " and " << diffPath;
}

void ExpectMatchesReference(HDC ADC, const std::string& AName, Tolerance ATolerance) {
    EXPECT_TRUE(MatchesReference(ReadImage(ADC), AName, ATolerance));
}

void ExpectMatchesReference(HBITMAP ABitmap, const std::string& AName, Tolerance ATolerance) {
    EXPECT_TRUE(MatchesReference(ReadImage(ABitmap), AName, ATolerance));
}

} // namespace kivo::test
