#pragma once
// Pixels for tests: read what a DC or bitmap holds, write PNGs into the test output folder,
// and compare with the reference pictures in tests/reference.
//
//   kivo::test::Image image = kivo::test::ReadImage(hdc);
//   EXPECT_EQ(image.At(3, 4), 0x00FF0000u);              // exact, where the result is exact
//   kivo::test::ExpectMatchesReference(hdc, "toolbar/classic", {2, 0});
//
// Pixels are 0xAARRGGBB (B, G, R, A in memory), rows top-down, whatever the storage order.
// A missing reference fails the test; run with KIVO_UPDATE_REFERENCES=1 to write it instead
// (only missing references are written, never overwritten).
//
// Reading pixels, the PNG files and the object count are each side's own: support/sim for the
// simulated desktop, support/win32 for the real system.

#include "winutil/Win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::test {

struct Image {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(int x, int y) const { return Pixels.at(std::size_t(y) * Width + x); }
    bool Empty() const { return Width == 0 || Height == 0; }
};

// The whole target of a DC (a memory DC's bitmap, a window's surface) or of a bitmap; an empty
// image for a dead handle.
Image ReadImage(HDC ADC);
Image ReadImage(HBITMAP ABitmap);

// How many GDI objects the process holds, where the system can tell.
std::optional<std::size_t> LiveGdiObjects();

// KIVO_TEST_OUTPUT_DIR/AName, with the folders on the way created.
std::string OutputPath(const std::string& AName);

bool WritePng(const Image& AImage, const std::string& APath);
Image ReadPng(const std::string& APath); // empty when the file is missing or broken

struct Tolerance {
    int Channel = 0;   // largest difference allowed in any of B, G, R, A
    int MaxPixels = 0; // how many pixels may exceed it
};

// Compares with KIVO_TEST_REFERENCE_DIR/AName.png. On failure writes AName.actual.png and
// AName.diff.png (red where a pixel exceeds the tolerance, the picture dimmed elsewhere) into
// the output folder and says where they are.
::testing::AssertionResult MatchesReference(const Image& AImage, const std::string& AName,
                                            Tolerance ATolerance = {});
void ExpectMatchesReference(HDC ADC, const std::string& AName, Tolerance ATolerance = {});
void ExpectMatchesReference(HBITMAP ABitmap, const std::string& AName, Tolerance ATolerance = {});

} // namespace kivo::test
