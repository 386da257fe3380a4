#pragma once
// What the graphics tests share: a fixture that checks no GDI object outlives a test, and
// small ways to make and read bitmaps. Builds for the simulated desktop and for the real
// system alike.

#include "vcl/Graphics.h"
#if !defined(_WIN32)
#include "winapi/sim.h"
#endif

#include "image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

class GdiCountTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(_WIN32)
        sim::ResetSettings(); // the real system's settings are not the tests' to reset
#endif
        FStartObjects = kivo::test::LiveGdiObjects();
    }
    void TearDown() override {
        if (FStartObjects)
            EXPECT_EQ(kivo::test::LiveGdiObjects(), FStartObjects) << "GDI objects leaked";
        else
            ADD_FAILURE() << "this system does not tell the GDI object count";
    }

private:
    std::optional<std::size_t> FStartObjects;
};

// A pf32bit bitmap filled with one DIB pixel (B, G, R, A in memory as 0xAARRGGBB).
inline void FillPixels(TBitmap& ABitmap, int AWidth, int AHeight, std::uint32_t APixel) {
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetSize(AWidth, AHeight);
    for (int y = 0; y < AHeight; ++y) {
        auto* row = static_cast<std::uint32_t*>(ABitmap.ScanLine(y));
        for (int x = 0; x < AWidth; ++x)
            row[x] = APixel;
    }
}

// The bitmap's pixel as its DIB holds it, whatever its pixel format.
inline std::uint32_t PixelAt(TBitmap& ABitmap, int AX, int AY) {
    return kivo::test::ReadImage(ABitmap.Handle()).At(AX, AY);
}

// Written opaque: GDI leaves alpha 0, which a viewer would show as nothing.
inline void SavePicture(TBitmap& ABitmap, const std::string& AName) {
    kivo::test::Image image = kivo::test::ReadImage(ABitmap.Handle());
    for (std::uint32_t& pixel : image.Pixels)
        pixel |= 0xFF000000u;
    kivo::test::WritePng(image, kivo::test::OutputPath(AName));
}
