// A picture at other scales: which version is drawn at a DPI, and how one is resampled.
#include "graphics_fixture.h"

#include "vcl/PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using PictureScales = GdiCountTest;

// An opaque square of one colour (R, G, B).
std::unique_ptr<TPngImage> Square(int ASide, std::uint8_t AR, std::uint8_t AG, std::uint8_t AB) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < ASide * ASide; ++i)
        rgba.insert(rgba.end(), {AR, AG, AB, 255});
    auto png = std::make_unique<TPngImage>();
    png->SetPixels(ASide, ASide, rgba);
    return png;
}

// The RGBA of a graphic's pixel (0xRRGGBBAA).
std::uint32_t Pixel(TGraphic* AGraphic, int AX, int AY) {
    TPngImage png;
    png.Assign(AGraphic);
    return png.PixelRgba(AX, AY);
}

TEST_F(PictureScales, TheVersionMadeForTheScaleElseTheNearestLargerOneScaledDown) {
    TPicture picture;
    const auto red = Square(16, 255, 0, 0), green = Square(24, 0, 255, 0),
               blue = Square(32, 0, 0, 255);
    picture.SetGraphic(red.get());
    EXPECT_EQ(picture.GraphicForDpi(96), picture.Graphic());

    // Only the 100 % picture: enlarged, as nothing larger exists.
    TGraphic* at150 = picture.GraphicForDpi(144);
    ASSERT_NE(at150, nullptr);
    EXPECT_EQ(at150->Width(), 24);
    EXPECT_EQ(Pixel(at150, 12, 12), 0xFF0000FFu);

    picture.SetScaledGraphic(150, green.get());
    picture.SetScaledGraphic(200, blue.get());
    EXPECT_EQ(picture.Width(), 16) << "the picture's own size is the 100 % one";
    const struct {
        UINT Dpi;
        int Side;
        std::uint32_t Colour; // which version it was made from
        bool MadeForIt;
    } cases[] = {
        {144, 24, 0x00FF00FFu, true},  {192, 32, 0x0000FFFFu, true},
        {120, 20, 0x00FF00FFu, false}, // 125 %: from the 150 %, not the smaller 100 %
        {168, 28, 0x0000FFFFu, false}, // 175 %: from the 200 %
        {240, 40, 0x0000FFFFu, false}, // 250 %: nothing is larger, the largest enlarged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        TGraphic* g = picture.GraphicForDpi(c.Dpi);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Width(), c.Side);
        EXPECT_EQ(g->Height(), c.Side);
        EXPECT_EQ(Pixel(g, c.Side / 2, c.Side / 2), c.Colour);
        EXPECT_EQ(g == picture.ScaledGraphic(150) || g == picture.ScaledGraphic(200), c.MadeForIt);
        EXPECT_EQ(picture.GraphicForDpi(c.Dpi), g) << "kept";
    }

    // A change of the picture drops what was resampled from the old one.
    picture.SetScaledGraphic(200, nullptr);
    EXPECT_EQ(Pixel(picture.GraphicForDpi(168), 14, 14), 0x00FF00FFu);
    picture.SetGraphic(nullptr);
    EXPECT_EQ(picture.GraphicForDpi(144), nullptr) << "no picture, whatever the versions";
    EXPECT_THROW(picture.SetScaledGraphic(100, green.get()), EInvalidGraphic);

    // Assign takes the versions along.
    TPicture copy;
    picture.SetGraphic(red.get());
    copy.Assign(&picture);
    ASSERT_NE(copy.ScaledGraphic(150), nullptr);
    EXPECT_EQ(copy.ScaledGraphic(150)->Width(), 24);
    EXPECT_EQ(copy.ScaledGraphic(200), nullptr);
}

TEST_F(PictureScales, ShrinkingAveragesFineDetailAndKeepsColourAtSoftEdges) {
    // One-pixel black and white stripes at two thirds of their size: each new pixel covers one
    // and a half old ones, so an area filter gives greys of a third and two thirds (85, 170);
    // sampling would give pure black and white.
    std::vector<std::uint8_t> stripes;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const std::uint8_t v = x % 2 ? 255 : 0;
            stripes.insert(stripes.end(), {v, v, v, 255});
        }
    const std::vector<std::uint8_t> grey = ResampleRgba(stripes, 48, 48, 32, 32);
    ASSERT_EQ(grey.size(), 32u * 32 * 4);
    for (std::size_t i = 0; i < grey.size(); i += 4) {
        ASSERT_GT(grey[i], 60) << "pixel " << i / 4;
        ASSERT_LT(grey[i], 195) << "pixel " << i / 4;
        ASSERT_EQ(grey[i + 3], 255);
    }

    // A red disc-like square on transparent black: the edge fades in alpha, not into black.
    std::vector<std::uint8_t> soft;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 6 && x < 17 && y >= 6 && y < 17;
            soft.insert(soft.end(),
                        {std::uint8_t(inside ? 255 : 0), 0, 0, std::uint8_t(inside ? 255 : 0)});
        }
    const std::vector<std::uint8_t> small = ResampleRgba(soft, 24, 24, 16, 16);
    int partial = 0;
    for (std::size_t i = 0; i < small.size(); i += 4) {
        if (small[i + 3] == 0)
            continue;
        EXPECT_GE(small[i], 250) << "a visible pixel keeps its red";
        if (small[i + 3] < 255)
            ++partial;
    }
    EXPECT_GT(partial, 0) << "the edge is soft";
    EXPECT_EQ(small[3], 0) << "the corner stays clear";
}

TEST_F(PictureScales, ResamplingRefusesSizesOutOfRangeAndPixelsThatDoNotFit) {
    const std::vector<std::uint8_t> pixels(24 * 24 * 4, 0x80);
    EXPECT_EQ(ResampleRgba(pixels, 24, 24, 36, 36).size(), 36u * 36 * 4);
    EXPECT_THROW(ResampleRgba(pixels, 24, 24, 0, 16), EInvalidGraphic);
    EXPECT_THROW(ResampleRgba(pixels, 24, 24, 16, MaxResourceImageSide + 1), EInvalidGraphic);
    EXPECT_THROW(ResampleRgba(pixels, 23, 24, 16, 16), EInvalidGraphic);
}

} // namespace
