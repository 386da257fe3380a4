// Pixel rules of the GDI surfaces: what each drawing call writes, byte by byte, including
// the alpha byte, and that bad input leaves the pixels alone.
#include "gdi_test_canvas.h"
#include "image_compare.h"

#include "winapi/sim.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using kivo::test::DibCanvas;

namespace {

// The top byte is 0xDE, neither 0 nor 0xFF, so a call that clears the alpha, forces it opaque or
// skips the pixel can be told apart.
constexpr std::uint32_t Marker = 0xDEADBEEF; // pre-filled so every untouched byte is visible

// The expected result of msimg32's premultiplied blend, each product rounded to the nearest
// 1/255: s' = s*SCA/255 (alpha included), then d = s' + d*(255 - s'alpha)/255.
std::uint32_t Mul255(std::uint32_t A, std::uint32_t B) {
    // Half the divisor is added before dividing, which rounds to the nearest: 128 * 191 = 24448
    // gives 24575 / 255 = 96, where plain division would give 95. The divisor is odd, so there are
    // no ties.
    return (A * B + 127) / 255;
}
// Works on one 0xAARRGGBB pixel at a time. Example: 0x80402010 over 0xFF808080 with constant 128
// has a scaled alpha of 64, so the destination weighs 191 and each 0x80 in it becomes 96. Red is
// 32 + 96, green 16 + 96, blue 8 + 96 and alpha 64 + 191, which gives 0xFF807068.
std::uint32_t PremultipliedOver(std::uint32_t ASource, std::uint32_t ADest, unsigned AAlpha) {
    const std::uint32_t sa = Mul255(ASource >> 24, AAlpha);
    std::uint32_t result = 0;
    // The last step, shift 24, takes the alpha byte through the same formula as the colours.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = Mul255((ASource >> shift) & 0xFF, AAlpha);
        const std::uint32_t d = (ADest >> shift) & 0xFF;
        // The cap matters for a source whose colour is larger than its alpha: a sum above 255
        // would otherwise carry into the next channel.
        result |= std::min<std::uint32_t>(255, s + Mul255(d, 255 - sa)) << shift;
    }
    return result;
}

// With AC_SRC_ALPHA as the format the blend reads the alpha byte of the source pixels; with 0 the
// constant is the whole weight.
BLENDFUNCTION Blend(BYTE AConstant, BYTE AFormat) {
    return BLENDFUNCTION{AC_SRC_OVER, 0, AConstant, AFormat};
}

// Each test is also a leak check: the number of live GDI objects must be the same after the test
// as before it. Canvases are locals of the test body, so they are gone when TearDown counts, but
// brushes, regions and DCs made by hand must be deleted by the test.
class GdiPixels : public ::testing::Test {
protected:
    // The start is measured instead of taken as zero, so objects that outlive a single test do not
    // matter.
    void SetUp() override { FStartObjects = sim::LiveGdiObjects(); }
    void TearDown() override { EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects); }

private:
    std::size_t FStartObjects = 0;
};

// A COLORREF holds red in its lowest byte and the DIB holds blue there, so RGB(0x12, 0x34, 0x56),
// which is 0x00563412, must arrive in memory as 0x00123456.
TEST_F(GdiPixels, FillRectWritesColourWithAlphaZeroInsideTheRectOnly) {
    DibCanvas canvas(6, 4);
    canvas.Fill(Marker);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // Right and bottom are exclusive: columns 1 to 3 of rows 1 and 2 are painted, 6 of the 24
    // pixels.
    const RECT rect{1, 1, 4, 3};
    EXPECT_NE(FillRect(canvas.DC, &rect, brush), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(canvas.At(x, y), inside ? 0x00123456u : Marker) << x << "," << y;
        }
    DeleteObject(brush);
}

TEST_F(GdiPixels, FillRectTakesStockBrushesAndSystemColourIndexes) {
    DibCanvas canvas(2, 1);
    const RECT left{0, 0, 1, 1}, right{1, 0, 2, 1};
    // Stock objects belong to the system, so this brush is not deleted.
    EXPECT_NE(FillRect(canvas.DC, &left, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))), 0);
    // The Windows idiom: a system colour index + 1 in place of a brush.
    EXPECT_NE(FillRect(canvas.DC, &right, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 0);
    EXPECT_EQ(canvas.At(0, 0), 0x00C0C0C0u);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Read through GetPixel because the system colour is a COLORREF; the raw pixel has red and
    // blue the other way round.
    EXPECT_EQ(GetPixel(canvas.DC, 1, 0), highlight);
    EXPECT_EQ(canvas.At(1, 0) >> 24, 0u);
    // A hollow brush paints nothing and is no error.
    canvas.Fill(Marker);
    EXPECT_NE(FillRect(canvas.DC, &left, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(canvas.At(0, 0), Marker);
}

TEST_F(GdiPixels, FillRectHonoursTheClipRegion) {
    DibCanvas canvas(6, 1);
    canvas.Fill(Marker);
    // The region covers columns 2 and 3. Selecting it does not hand over the handle, so the test
    // still has to delete it.
    HRGN clip = CreateRectRgn(2, 0, 4, 1);
    SelectClipRgn(canvas.DC, clip);
    const RECT all{0, 0, 6, 1};
    FillRect(canvas.DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const std::uint32_t expected[] = {Marker, Marker, 0, 0, Marker, Marker};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(canvas.At(x, 0), expected[x]) << x;
    // Column 0 is on the surface, yet reading it fails because GetPixel obeys the clip too.
    EXPECT_EQ(GetPixel(canvas.DC, 0, 0), CLR_INVALID); // outside the clip
    EXPECT_EQ(GetPixel(canvas.DC, 2, 0), RGB(0, 0, 0));
    SelectClipRgn(canvas.DC, nullptr);
    DeleteObject(clip);
}

TEST_F(GdiPixels, PixelsReadAndWriteColourIgnoringAlpha) {
    DibCanvas canvas(3, 3);
    canvas.At(1, 1) = 0x80102030; // alpha is not part of a COLORREF
    EXPECT_EQ(GetPixel(canvas.DC, 1, 1), RGB(0x10, 0x20, 0x30));
    // On success SetPixel returns the colour it set, so a return value equal to the argument is
    // the proof of success.
    EXPECT_EQ(SetPixel(canvas.DC, 2, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(2, 0), 0x00010203u);
    // The points lie one step beyond the left, right, bottom and top edge of the 3×3 surface, in
    // that order.
    for (POINT outside : {POINT{-1, 0}, POINT{3, 0}, POINT{0, 3}, POINT{0, -1}}) {
        EXPECT_EQ(GetPixel(canvas.DC, outside.x, outside.y), CLR_INVALID);
        EXPECT_EQ(SetPixel(canvas.DC, outside.x, outside.y, 0), CLR_INVALID);
    }
}

// Vertex channels are 16 bits wide and the pixel takes the high byte of the interpolated value.
// The first two vertices carry alpha 0xFF00, yet the alpha byte written is 0.
TEST_F(GdiPixels, GradientFillInterpolatesVertexColoursAndWritesAlphaZero) {
    DibCanvas canvas(4, 4);
    canvas.Fill(Marker);
    // Two rectangles in one call: a horizontal ramp in rows 0-1, another in rows 2-3 whose
    // vertices are given right to left (the colours stay with their vertices).
    TRIVERTEX vertices[] = {
        {0, 0, 0x0000, 0x0000, 0xFF00, 0xFF00},
        {4, 2, 0xFF00, 0x0000, 0x0000, 0xFF00},
        {4, 2, 0x0000, 0x8000, 0x0000, 0},
        {0, 4, 0x0000, 0x0000, 0x0000, 0},
    };
    // Each entry names two vertices by index, which are opposite corners of one rectangle.
    GRADIENT_RECT rects[] = {{0, 1}, {2, 3}};
    ASSERT_TRUE(GradientFill(canvas.DC, vertices, 4, rects, 2, GRADIENT_FILL_RECT_H));
    // Red at column x is (0xFF00 * x / 4) >> 8: 0x3FC0 at x = 1 gives 0x3F, and blue is then
    // 0xBF40, giving 0xBF. The end colour belongs to x = 4, which is outside the rectangle, so
    // 0xFF in red is not reached.
    const std::uint32_t top[] = {0x000000FF, 0x003F00BF, 0x007F007F, 0x00BF003F};
    // The black vertex is at x = 0 and the green one, 0x8000, at x = 4, so green grows by 0x2000 a
    // column although the green vertex comes first in the list.
    const std::uint32_t bottom[] = {0x00000000, 0x00002000, 0x00004000, 0x00006000};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(canvas.At(x, 0), top[x]) << x;
        EXPECT_EQ(canvas.At(x, 1), top[x]) << x;
        EXPECT_EQ(canvas.At(x, 3), bottom[x]) << x;
    }

    canvas.Fill(Marker);
    // The rectangle spans columns 1 and 2 only, so the marker must survive in columns 0 and 3.
    TRIVERTEX vertical[] = {{1, 0, 0, 0, 0, 0}, {3, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(GradientFill(canvas.DC, vertical, 2, &rect, 1, GRADIENT_FILL_RECT_V));
    for (int y = 0; y < 4; ++y) {
        // Row 1 has 0xFF00 / 4 = 0x3FC0, so the level is 0x3F; multiplying by 0x010101 repeats it
        // in all three colours and leaves alpha 0.
        const std::uint32_t level = std::uint32_t(y * 0xFF00 / 4) >> 8;
        EXPECT_EQ(canvas.At(0, y), Marker);
        EXPECT_EQ(canvas.At(1, y), level * 0x010101u) << y;
        EXPECT_EQ(canvas.At(2, y), level * 0x010101u) << y;
        EXPECT_EQ(canvas.At(3, y), Marker);
    }
}

TEST_F(GdiPixels, BitBltCopiesAllFourBytesClippedToTheSource) {
    DibCanvas source(2, 2), dest(4, 3);
    // The four pixels have the alphas 0x11, 0x00, 0xFF and 0x80, so a copy that dropped or forced
    // the alpha would show.
    source.At(0, 0) = 0x11223344;
    source.At(1, 0) = 0x00FFFFFF;
    source.At(0, 1) = 0xFF000000;
    source.At(1, 1) = 0x80402010;
    dest.Fill(Marker);
    // Asks for 3×3 from a 2×2 source: only the part that exists is copied.
    ASSERT_TRUE(BitBlt(dest.DC, 1, 1, 3, 3, source.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(dest.At(1, 1), 0x11223344u);
    EXPECT_EQ(dest.At(2, 1), 0x00FFFFFFu);
    EXPECT_EQ(dest.At(1, 2), 0xFF000000u);
    EXPECT_EQ(dest.At(2, 2), 0x80402010u);
    // Columns and rows that were asked for but have no source pixel keep the marker instead of
    // turning black.
    EXPECT_EQ(dest.At(3, 1), Marker);
    EXPECT_EQ(dest.At(0, 0), Marker);
    EXPECT_EQ(dest.At(3, 2), Marker);
}

TEST_F(GdiPixels, BitBltWithinOneSurfaceHandlesOverlap) {
    DibCanvas canvas(5, 1);
    for (int x = 0; x < 5; ++x)
        canvas.At(x, 0) = std::uint32_t(x + 1);
    // Source columns 0 to 3 go to 1 to 4. A plain left-to-right copy in place would read pixels it
    // had just written and fill the row with 1.
    ASSERT_TRUE(BitBlt(canvas.DC, 1, 0, 4, 1, canvas.DC, 0, 0, SRCCOPY)); // scroll right by one
    const std::uint32_t expected[] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(canvas.At(x, 0), expected[x]) << x;
}

TEST_F(GdiPixels, AlphaBlendPremultipliedFollowsTheMsimg32Rule) {
    struct Case {
        std::uint32_t Source, Dest;
        BYTE Constant;
    };
    const Case cases[] = {
        {0xFF102030, 0x00FFFFFF, 255}, // opaque source replaces, alpha included
        {0x00000000, 0x12345678, 255}, // transparent black leaves the destination
        {0x80402010, 0xFF808080, 255}, // partial alpha
        {0x80402010, 0xFF808080, 128}, // partial alpha and constant alpha
        {0xFF0000FF, 0x00FF0000, 64},  // constant alpha alone
        {0x40404040, 0x40404040, 0},   // constant 0 changes nothing
    };
    // Blending one pixel onto one pixel keeps stretching out of the result. The third case, for
    // example, has source alpha 128, so the destination weighs 127 and its 0x80 becomes 64, which
    // gives 0xFF806050.
    for (const Case& c : cases) {
        DibCanvas source(1, 1), dest(1, 1);
        source.At(0, 0) = c.Source;
        dest.At(0, 0) = c.Dest;
        ASSERT_TRUE(AlphaBlend(dest.DC, 0, 0, 1, 1, source.DC, 0, 0, 1, 1,
                               Blend(c.Constant, AC_SRC_ALPHA)));
        EXPECT_EQ(dest.At(0, 0), PremultipliedOver(c.Source, c.Dest, c.Constant))
            << std::hex << c.Source << " over " << c.Dest << " constant " << std::dec
            << int(c.Constant);
    }
}

TEST_F(GdiPixels, AlphaBlendWithoutSourceAlphaMixesEveryChannelByTheConstant) {
    DibCanvas source(1, 1), dest(1, 1);
    source.At(0, 0) = 0x00FF8000; // its alpha 0 plays no part
    dest.At(0, 0) = 0xFF0080FF;
    // 51 is a fifth of 255. Alpha is 204 from the destination alone, red 51 from the source alone,
    // green 128 from both sides, and blue 204 from the destination alone.
    ASSERT_TRUE(AlphaBlend(dest.DC, 0, 0, 1, 1, source.DC, 0, 0, 1, 1, Blend(51, 0)));
    // Each channel: (s*51 + d*204) / 255, rounded.
    EXPECT_EQ(dest.At(0, 0), 0xCC3380CCu);
}

TEST_F(GdiPixels, AlphaBlendStretchesAndClipsToTheDestination) {
    DibCanvas source(2, 1), dest(6, 2);
    // Both source pixels are equal, so the result does not depend on which of them a stretched
    // column samples.
    source.At(0, 0) = source.At(1, 0) = 0xFF204060;
    dest.Fill(Marker);
    // 2×1 to 4×2 at (3, 0): one column falls off the surface.
    ASSERT_TRUE(AlphaBlend(dest.DC, 3, 0, 4, 2, source.DC, 0, 0, 2, 1, Blend(255, AC_SRC_ALPHA)));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dest.At(x, y), x >= 3 ? 0xFF204060u : Marker) << x << "," << y;
}

TEST_F(GdiPixels, BottomUpDibsKeepTheirMemoryBottomUp) {
    DibCanvas bottomUp(2, 3, true), topDown(2, 3);
    ASSERT_EQ(SetPixel(bottomUp.DC, 1, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
    // Picture row 2 is the last one, which a bottom-up bitmap stores first, at Bits[0] and
    // Bits[1]. The red pixel of picture row 0 sits in memory row 2, at index 5.
    const RECT lastRow{0, 2, 2, 3};
    FillRect(bottomUp.DC, &lastRow, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Memory order: the last picture row first.
    EXPECT_EQ(bottomUp.Bits[2 * 2 + 1], 0x00FF0000u);
    EXPECT_EQ(bottomUp.Bits[0], 0x00FFFFFFu);
    EXPECT_EQ(bottomUp.Bits[1], 0x00FFFFFFu);

    // Blits between the two orders keep the picture upright.
    ASSERT_TRUE(BitBlt(topDown.DC, 0, 0, 2, 3, bottomUp.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(topDown.Bits[1], 0x00FF0000u);
    EXPECT_EQ(topDown.Bits[2 * 2], 0x00FFFFFFu);
    bottomUp.Fill(0);
    // Constant 255 without source alpha is a plain copy of all four bytes, so the alpha 0 of these
    // pixels does not hide them.
    ASSERT_TRUE(AlphaBlend(bottomUp.DC, 0, 0, 2, 3, topDown.DC, 0, 0, 2, 3, Blend(255, 0)));
    EXPECT_EQ(GetPixel(bottomUp.DC, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(bottomUp.DC, 0, 2), RGB(255, 255, 255));
    // The clearing is needed: the source pixels have alpha 0 and non-zero colour, so the
    // premultiplied rule adds them to what is there, and only over 0 is the sum the source itself.
    topDown.Fill(0);
    ASSERT_TRUE(
        AlphaBlend(topDown.DC, 0, 0, 2, 3, bottomUp.DC, 0, 0, 2, 3, Blend(255, AC_SRC_ALPHA)));
    EXPECT_EQ(topDown.Bits[1], 0x00FF0000u);
    EXPECT_EQ(topDown.Bits[2 * 2], 0x00FFFFFFu);
}

// Every bad call answers its failure value and leaves every pixel as it was.
TEST_F(GdiPixels, BadInputFailsAndChangesNothing) {
    DibCanvas canvas(4, 4), other(4, 4);
    // Creating and then deleting gives handles that were valid once, a different case from null.
    HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    HBRUSH deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT inverted{3, 0, 1, 2}, upsideDown{0, 3, 2, 1}, valid{0, 0, 2, 2};
    TRIVERTEX vertices[] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    // Index 2 is one past the end, as the calls pass two vertices.
    GRADIENT_RECT badIndex{0, 2};
    GRADIENT_RECT goodRect{0, 1};
    struct Case {
        const char* Name;
        bool Result; // true when the call reported success
    };
    // The fills must come before the table below, because the calls run while that table is
    // initialised.
    canvas.Fill(Marker);
    other.Fill(0xFF00FF00);
    // Each entry runs its call and keeps just whether it reported success. The pixels are checked
    // once after all of them, so a changed pixel does not say which call did it; the calls have to
    // be tried one by one to find out.
    const Case cases[] = {
        {"FillRect null dc", FillRect(nullptr, &inverted, black) != 0},
        {"FillRect dead dc", FillRect(dead, &inverted, black) != 0},
        {"FillRect null rect", FillRect(canvas.DC, nullptr, black) != 0},
        {"FillRect right < left", FillRect(canvas.DC, &inverted, black) != 0},
        {"FillRect bottom < top", FillRect(canvas.DC, &upsideDown, black) != 0},
        {"FillRect dead brush", FillRect(canvas.DC, &valid, deadBrush) != 0},
        {"SetPixel dead dc", SetPixel(dead, 0, 0, 0) != CLR_INVALID},
        {"BitBlt dead source", BitBlt(canvas.DC, 0, 0, 4, 4, dead, 0, 0, SRCCOPY) != 0},
        {"BitBlt null dest", BitBlt(nullptr, 0, 0, 4, 4, other.DC, 0, 0, SRCCOPY) != 0},
        {"BitBlt negative width", BitBlt(canvas.DC, 0, 0, -4, 4, other.DC, 0, 0, SRCCOPY) != 0},
        {"BitBlt negative height", BitBlt(canvas.DC, 0, 0, 4, -4, other.DC, 0, 0, SRCCOPY) != 0},
        {"BitBlt other rop", BitBlt(canvas.DC, 0, 0, 4, 4, other.DC, 0, 0, 0x00EE0086) != 0},
        {"AlphaBlend negative dest width",
         AlphaBlend(canvas.DC, 0, 0, -1, 4, other.DC, 0, 0, 4, 4, Blend(255, AC_SRC_ALPHA)) != 0},
        {"AlphaBlend negative source height",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, other.DC, 0, 0, 4, -4, Blend(255, AC_SRC_ALPHA)) != 0},
        {"AlphaBlend source beyond the right",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, other.DC, 1, 0, 4, 4, Blend(255, AC_SRC_ALPHA)) != 0},
        {"AlphaBlend source above the top",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, other.DC, 0, -1, 4, 4, Blend(255, AC_SRC_ALPHA)) != 0},
        {"AlphaBlend dead source",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, dead, 0, 0, 4, 4, Blend(255, AC_SRC_ALPHA)) != 0},
        {"AlphaBlend bad op",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, other.DC, 0, 0, 4, 4, BLENDFUNCTION{1, 0, 255, 1}) != 0},
        {"AlphaBlend bad format",
         AlphaBlend(canvas.DC, 0, 0, 4, 4, other.DC, 0, 0, 4, 4, Blend(255, 2)) != 0},
        {"AlphaBlend overlapping itself",
         AlphaBlend(canvas.DC, 1, 1, 2, 2, canvas.DC, 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)) != 0},
        {"GradientFill index out of range",
         GradientFill(canvas.DC, vertices, 2, &badIndex, 1, GRADIENT_FILL_RECT_H) != 0},
        {"GradientFill triangles",
         GradientFill(canvas.DC, vertices, 2, &goodRect, 1, GRADIENT_FILL_TRIANGLE) != 0},
        {"GradientFill null vertices",
         GradientFill(canvas.DC, nullptr, 2, &goodRect, 1, GRADIENT_FILL_RECT_V) != 0},
        {"GradientFill dead dc",
         GradientFill(dead, vertices, 2, &goodRect, 1, GRADIENT_FILL_RECT_V) != 0},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.Result) << c.Name;
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(canvas.Bits[i], Marker) << "pixel " << i << " changed";
    EXPECT_EQ(GetPixel(dead, 0, 0), CLR_INVALID);
}

TEST_F(GdiPixels, PngsRoundTripAndReferenceComparisonReportsDifferences) {
    DibCanvas canvas(3, 2);
    canvas.At(0, 0) = 0x80FF0000;
    canvas.At(2, 1) = 0x00123456; // alpha 0 must survive: GDI leaves it so
    const std::string path = kivo::test::OutputPath("gdi/roundtrip.png");
    ASSERT_TRUE(sim::WriteDCPng(canvas.DC, path));
    kivo::test::Image read = kivo::test::ReadPng(path);
    // Read from the bitmap without going through a file, so the comparison below covers both
    // writing and reading the PNG.
    kivo::test::Image direct = kivo::test::ReadImage(canvas.Bitmap);
    ASSERT_EQ(read.Width, 3);
    EXPECT_EQ(read.Pixels, direct.Pixels);
    EXPECT_EQ(read.At(2, 1), 0x00123456u);

    // The reference is this very picture: a match, then a mismatch just beyond the tolerance.
    ASSERT_TRUE(kivo::test::MatchesReference(direct, "gdi/tiny", {0, 0}));
    kivo::test::Image changed = direct;
    // The first pixel is 0x80FF0000, so adding 3 changes its lowest byte alone, from 0 to 3.
    changed.Pixels[0] += 3;
    // A channel difference of 3 passes with a tolerance of 3 and fails with 2, unless the second
    // number allows one pixel to be over it.
    EXPECT_TRUE(kivo::test::MatchesReference(changed, "gdi/tiny", {3, 0}));
    EXPECT_FALSE(kivo::test::MatchesReference(changed, "gdi/tiny", {2, 0}));
    EXPECT_TRUE(kivo::test::MatchesReference(changed, "gdi/tiny", {2, 1}));
    EXPECT_TRUE(std::filesystem::exists(kivo::test::OutputPath("gdi/tiny.diff.png")));
    if (!std::getenv("KIVO_UPDATE_REFERENCES")) { // else it would be written as a new reference
        EXPECT_FALSE(kivo::test::MatchesReference(direct, "gdi/no-such-reference"));
    }
}

} // namespace

namespace {

// A small scene using every drawing call, checked against a picture that was looked at: a
// caption-like vertical gradient, a horizontal band, a framed fill, and a premultiplied
// badge blended at its size and stretched to twice its size.
TEST_F(GdiPixels, ComposedSceneMatchesItsReference) {
    DibCanvas scene(96, 48);
    // The caption fills rows 0 to 23 and the band rows 24 to 47, both over the full width, so
    // together they paint the whole scene.
    TRIVERTEX caption[] = {{0, 0, 0x9900, 0xB400, 0xD100, 0}, {96, 24, 0x2000, 0x4000, 0x8000, 0}};
    TRIVERTEX band[] = {{0, 24, 0xFF00, 0x8000, 0, 0}, {96, 48, 0x3000, 0x3000, 0x3000, 0}};
    GRADIENT_RECT rect{0, 1};
    GradientFill(scene.DC, caption, 2, &rect, 1, GRADIENT_FILL_RECT_V);
    GradientFill(scene.DC, band, 2, &rect, 1, GRADIENT_FILL_RECT_H);
    // The inner rectangle is one pixel smaller on every side, which leaves a black frame one pixel
    // wide.
    const RECT frame{4, 28, 28, 44}, inner{5, 29, 27, 43};
    FillRect(scene.DC, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(scene.DC, &inner, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    DibCanvas badge(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // A disc of premultiplied white whose alpha falls off towards the rim.
            const int dx = 2 * x - 11, dy = 2 * y - 11;
            // Distances are measured in half pixels, because the centre of a 12 pixel square lies
            // between two pixels. The offsets are the odd numbers from -11 to 11 and the radius is
            // 11, so its square is 121.
            const int distance2 = dx * dx + dy * dy;
            // The four middle pixels have a distance of 2 and alpha 251. The farthest pixels
            // inside the disc have 81 + 25 = 106 and alpha 43, so the subtraction cannot go below
            // zero.
            const std::uint32_t a = distance2 >= 121 ? 0 : std::uint32_t(255 - distance2 * 2);
            // Red equals the alpha, green is half and blue a quarter of it. None exceeds the
            // alpha, as premultiplied pixels require; a middle pixel is 0xFBFB7D3E.
            badge.At(x, y) = (a << 24) | (a << 16) | ((a / 2) << 8) | (a / 4);
        }
    AlphaBlend(scene.DC, 40, 6, 12, 12, badge.DC, 0, 0, 12, 12, Blend(255, AC_SRC_ALPHA));
    AlphaBlend(scene.DC, 60, 4, 24, 24, badge.DC, 0, 0, 12, 12, Blend(160, AC_SRC_ALPHA));
    // Source columns 4 to 27 and destination columns 40 to 63 do not meet, so this copies the
    // framed box within the scene without overlap.
    BitBlt(scene.DC, 40, 28, 24, 16, scene.DC, 4, 28, SRCCOPY);

    // Written before the comparison, so the picture is there to look at when the comparison fails.
    sim::WriteDCPng(scene.DC, kivo::test::OutputPath("gdi/scene.opaque.png"), true);
    kivo::test::ExpectMatchesReference(scene.DC, "gdi/scene", {0, 0});
}

} // namespace
