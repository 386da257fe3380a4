/*
 * Compares a picture pixel by pixel with a stored PNG and turns the outcome into a test assertion.
 * MatchesReference goes through its checks in order: an empty picture, a missing reference, the
 * size and last the pixels, since each check relies on the ones before it. ExpectMatchesReference
 * reads the pixels of a DC or bitmap first and hands them to it.
 */
#include "image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kivo::test {

namespace {

// The bytes are widened to int before subtracting, so a smaller A gives a negative number and not
// a wrapped one. 0xFF102030 against 0xFF122030 gives 2.
int ChannelDifference(std::uint32_t A, std::uint32_t B) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
    return worst;
}

// AName may hold folders but no extension: "toolbar/classic" leads to toolbar/classic.png.
std::string ReferencePath(const std::string& AName) {
    return std::string(KIVO_TEST_REFERENCE_DIR) + "/" + AName + ".png";
}

} // namespace

// Unlike ReferencePath this adds no extension, so callers pass the full file name.
std::string OutputPath(const std::string& AName) {
    std::filesystem::path path = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / AName;
    std::error_code ignored; // a failure to create shows up when the file is written
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path.string();
}

::testing::AssertionResult MatchesReference(const Image& AImage, const std::string& AName,
                                            Tolerance ATolerance) {
    if (AImage.Empty())
        return ::testing::AssertionFailure() << AName << ": nothing to compare (dead handle?)";
    const std::string referencePath = ReferencePath(AName);
    Image reference = ReadPng(referencePath);
    if (reference.Empty()) {
        const char* update = std::getenv("KIVO_UPDATE_REFERENCES");
        // ReadPng also gives an empty image for a broken file, so the test for existence keeps
        // such a file from being overwritten.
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
    // The loop below uses one index for both pixel arrays, so unequal sizes must end here.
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
        // The limit itself still passes: with Channel 2, a difference of 2 is accepted and 3 is
        // counted.
        if (d > ATolerance.Channel) {
            ++differing;
            diff.Pixels[i] = 0xFFFF0000u;
        } else {
            // Opaque and dimmed, so the red marks stand out whatever the stored alpha.
            const std::uint32_t p = reference.Pixels[i];
            // The shift quarters each channel and the mask drops the bits that slid in from the
            // channel above: 0x80 becomes 0x20.
            diff.Pixels[i] = 0xFF000000u | ((p >> 2) & 0x3F3F3F);
        }
    }
    // The worst difference is only reported; the number of differing pixels decides.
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

// EXPECT lets the test go on after a mismatch, so several pictures can be checked in one run.
void ExpectMatchesReference(HDC ADC, const std::string& AName, Tolerance ATolerance) {
    EXPECT_TRUE(MatchesReference(ReadImage(ADC), AName, ATolerance));
}

void ExpectMatchesReference(HBITMAP ABitmap, const std::string& AName, Tolerance ATolerance) {
    EXPECT_TRUE(MatchesReference(ReadImage(ABitmap), AName, ATolerance));
}

} // namespace kivo::test
