#pragma once
// What the graphics tests share: a fixture that checks no GDI object outlives a test, and
// small ways to make and read bitmaps.

#include "vcl/Graphics.h"
#include "winapi/sim.h"

#include "image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>

class GdiCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        FStartObjects = sim::LiveGdiObjects();
    }
    void TearDown() override {
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects) << "GDI objects leaked";
    }

private:
    std::size_t FStartObjects = 0;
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
    sim::WriteBitmapPng(ABitmap.Handle(), kivo::test::OutputPath(AName), true);
}
