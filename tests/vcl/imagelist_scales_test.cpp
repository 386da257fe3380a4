// An image list at other scales: which set an image is drawn from at a DPI, what a resampled
// image keeps of the list's depth, and what the list's own operations do to the sets.
#include "graphics_fixture.h"

#include "vcl/ImgList.h"
#include "vcl/PngImage.h"

namespace {

using ImageListScales = GdiCountTest;

// ASide × ASide of one straight-alpha RGBA pixel.
std::vector<std::uint8_t> Square(int ASide, std::uint32_t ARgba) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < ASide * ASide; ++i)
        rgba.insert(rgba.end(), {std::uint8_t(ARgba >> 24), std::uint8_t(ARgba >> 16),
                                 std::uint8_t(ARgba >> 8), std::uint8_t(ARgba)});
    return rgba;
}

// A pf32bit target of ASide × ASide, every pixel 0 (black, alpha 0).
void MakeTarget(TBitmap& ATarget, int ASide) {
    ATarget.Canvas()->Brush()->SetColor(clBlack);
    ATarget.SetPixelFormat(pf32bit);
    ATarget.SetSize(ASide, ASide);
}

constexpr std::uint32_t Red = 0xFF0000FFu, Green = 0x00FF00FFu, Blue = 0x0000FFFFu,
                        Yellow = 0xFFFF00FFu;

// A 16 × 16 cd32Bit list: image 0 red, with a green set at 150 % and a blue one at 200 %;
// image 1 yellow, at 100 % only.
void MakeList(TImageList& AList) {
    AList.SetColorDepth(cd32Bit);
    AList.AddRgba(16, 16, Square(16, Red));
    AList.AddRgba(16, 16, Square(16, Yellow));
    AList.AddScaledRgba(150, 24, 24, Square(24, Green));
    AList.AddScaledRgba(200, 32, 32, Square(32, Blue));
}

TEST_F(ImageListScales, TheSetMadeForTheScaleElseTheNearestLargerOneScaledDown) {
    TImageList list(nullptr);
    MakeList(list);
    EXPECT_EQ(list.Width(), 16) << "the list's own size is the 100 % one";
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ScaledCount(150), 1);

    const struct {
        UINT Dpi;
        int Index;
        int Side;
        std::uint32_t Colour; // DIB pixel: which set it was made from
    } cases[] = {
        {96, 0, 16, 0xFFFF0000u},  {144, 0, 24, 0xFF00FF00u}, {192, 0, 32, 0xFF0000FFu},
        {120, 0, 20, 0xFF00FF00u}, // 125 %: from the 150 %, not the smaller 100 %
        {168, 0, 28, 0xFF0000FFu}, // 175 %: from the 200 %
        {240, 0, 40, 0xFF0000FFu}, // 250 %: nothing is larger, the largest enlarged
        {144, 1, 24, 0xFFFFFF00u}, // an image the sets lack: the list's own, enlarged
        {72, 0, 16, 0xFFFF0000u},  // below 96 DPI, as at 96
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dpi << " DPI, image " << c.Index);
        EXPECT_EQ(list.WidthForDpi(c.Dpi), c.Side);
        EXPECT_EQ(list.HeightForDpi(c.Dpi), c.Side);
        TBitmap target;
        MakeTarget(target, 48);
        list.DrawForDpi(target.Canvas(), 1, 1, c.Index, c.Dpi);
        EXPECT_EQ(PixelAt(target, 1, 1), c.Colour);
        EXPECT_EQ(PixelAt(target, c.Side, c.Side), c.Colour) << "the last pixel";
        EXPECT_EQ(PixelAt(target, c.Side + 1, c.Side), 0u) << "nothing beyond";
        EXPECT_EQ(PixelAt(target, c.Side, c.Side + 1), 0u) << "nothing beyond";
        EXPECT_EQ(PixelAt(target, 0, 0), 0u);
    }

    // Disabled at a scale: the set's image greyed (green's luma 149), with its alpha.
    TBitmap target;
    MakeTarget(target, 32);
    list.DrawForDpi(target.Canvas(), 0, 0, 0, 144, false);
    EXPECT_EQ(PixelAt(target, 23, 23), 0xFF959595u);
    EXPECT_EQ(PixelAt(target, 24, 24), 0u);

    // A change drops what was resampled: 175 % now comes from the 150 % set.
    list.SetScaledBitmap(200, {});
    EXPECT_EQ(list.ScaledCount(200), 0);
    MakeTarget(target, 32);
    list.DrawForDpi(target.Canvas(), 0, 0, 0, 168);
    EXPECT_EQ(PixelAt(target, 14, 14), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(target, 27, 27), 0xFF00FF00u);
}

TEST_F(ImageListScales, ResampledImageKeepsTheListsDepth) {
    // A 4 × 4 image with its left column clear, enlarged to 8 × 8: the resampler softens the
    // edge, and a lower depth keeps only an opaque-or-transparent mask of it, as at 100 %.
    std::vector<std::uint8_t> rgba = Square(4, Red);
    for (int y = 0; y < 4; ++y)
        rgba[static_cast<std::size_t>(y) * 16 + 3] = 0;
    const std::vector<std::uint8_t> enlarged = ResampleRgba(rgba, 4, 4, 8, 8);
    bool soft = false;
    for (std::size_t i = 3; i < enlarged.size(); i += 4)
        soft = soft || (enlarged[i] > 0 && enlarged[i] < 128);
    ASSERT_TRUE(soft) << "the edge must hold faint pixels for this to show anything";

    TImageList list(nullptr);
    list.SetColorDepth(cd24Bit);
    list.SetWidth(4);
    list.SetHeight(4);
    list.AddRgba(4, 4, rgba);
    TBitmap target;
    MakeTarget(target, 8);
    list.DrawForDpi(target.Canvas(), 0, 0, 0, 192);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool opaque = enlarged[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3] >= 128;
            EXPECT_EQ(PixelAt(target, x, y), opaque ? 0x00FF0000u : 0u) << x << ", " << y;
        }
}

TEST_F(ImageListScales, DisabledLowerDepthEmbossesTheShapeOfTheSetsImage) {
    // One pixel down-right, as at 100 %, around the 6 × 6 image of the 150 % set.
    TImageList list(nullptr);
    list.SetColorDepth(cd24Bit);
    list.SetWidth(4);
    list.SetHeight(4);
    list.AddRgba(4, 4, Square(4, Red));
    list.AddScaledRgba(150, 6, 6, Square(6, Red));
    TBitmap emboss;
    MakeTarget(emboss, 8);
    list.DrawForDpi(emboss.Canvas(), 0, 0, 0, 144, false);
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    EXPECT_EQ(PixelAt(emboss, 0, 0), rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(PixelAt(emboss, 5, 5), rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(PixelAt(emboss, 6, 6), rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(PixelAt(emboss, 7, 7), 0u);
}

TEST_F(ImageListScales, TheListsOwnOperationsCarryTheSets) {
    TImageList list(nullptr);
    MakeList(list);
    list.AddScaledRgba(150, 24, 24, Square(24, Blue));
    ASSERT_EQ(list.ScaledCount(150), 2);

    TImageList copy(nullptr);
    copy.Assign(&list);
    EXPECT_EQ(copy.ScaledBitmap(150), list.ScaledBitmap(150));
    EXPECT_EQ(copy.ScaledBitmap(200), list.ScaledBitmap(200));

    // Delete takes the image out of every set that holds it: image 1 is now the blue one.
    list.Delete(0);
    EXPECT_EQ(list.ScaledCount(150), 1);
    EXPECT_EQ(list.ScaledCount(200), 0);
    TBitmap target;
    MakeTarget(target, 24);
    list.DrawForDpi(target.Canvas(), 0, 0, 0, 144);
    EXPECT_EQ(PixelAt(target, 12, 12), 0xFF0000FFu);

    // Images of another size than the scale's are refused, and the set stays.
    TImageList other(nullptr);
    other.SetWidth(20);
    other.SetHeight(20);
    other.AddScaledRgba(150, 30, 30, Square(30, Red));
    EXPECT_THROW(list.SetScaledBitmap(150, other.ScaledBitmap(150)), EInvalidGraphic);
    EXPECT_EQ(list.ScaledCount(150), 1);
    EXPECT_THROW(list.AddScaledRgba(100, 16, 16, Square(16, Red)), EInvalidGraphic);
    EXPECT_THROW(list.AddScaledRgba(150, 24, 24, Square(23, Red)), EInvalidGraphic);
    EXPECT_EQ(list.ScaledCount(150), 1);

    // A new size, a new depth and Clear drop them; each tells the links.
    int changes = 0;
    list.SetOnChange(TNotifyEvent::FromLambda([&](TObject*) { ++changes; }));
    list.SetWidth(20);
    EXPECT_EQ(list.ScaledCount(150), 0);
    copy.SetColorDepth(cd24Bit);
    EXPECT_EQ(copy.ScaledCount(150), 0);
    copy.AddScaledRgba(150, 24, 24, Square(24, Red));
    ASSERT_EQ(copy.Count(), 0);
    copy.SetOnChange(TNotifyEvent::FromLambda([&](TObject*) { ++changes; }));
    copy.Clear();
    EXPECT_EQ(copy.ScaledCount(150), 0) << "a set without the list's own images is cleared too";
    EXPECT_EQ(changes, 2);
}

} // namespace
