// Right-to-left layout: drawing through a DC with LAYOUT_RTL (placement mirrored, pictures
// mirrored unless LAYOUT_BITMAPORIENTATIONPRESERVED, glyphs never). The expectations follow
// what tools/probes/rtl_layout_probe.cpp showed on Wine, and Microsoft where the two differ.
#include "desktop_fixture.h"
#include "gdi_test_canvas.h"

#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/GdiGuards.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kivo::test;

namespace {

constexpr std::uint32_t kPaper = 0x00FFFFFF;

// One letter a pixel: . paper, R G B Y the pictures' colours, k black, x anything else.
char Letter(std::uint32_t APixel) {
    switch (APixel & 0x00FFFFFF) {
    case 0xFFFFFF:
        return '.';
    case 0xFF0000:
        return 'R';
    case 0x00FF00:
        return 'G';
    case 0x0000FF:
        return 'B';
    case 0xFFFF00:
        return 'Y';
    case 0x000000:
        return 'k';
    default:
        return 'x';
    }
}

std::string Letters(DibCanvas& ACanvas, int AY = 0) {
    std::string row;
    for (int x = 0; x < ACanvas.Width(); ++x)
        row += Letter(ACanvas.At(x, AY));
    return row;
}

// An opaque picture whose every row reads R G B Y from the left: what a flip does shows.
class Picture : public DibCanvas {
public:
    explicit Picture(int AHeight = 1) : DibCanvas(4, AHeight) {
        for (int y = 0; y < AHeight; ++y)
            for (int x = 0; x < 4; ++x)
                At(x, y) = kColours[x];
    }
    static constexpr std::uint32_t kColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
};

bool SamePixels(DibCanvas& A, DibCanvas& B, bool AFlipB) {
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x)
            if (A.At(x, y) != B.At(AFlipB ? B.Width() - 1 - x : x, y))
                return false;
    return true;
}

LOGFONTW TestFont() {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    return lf;
}

// Draws with the test font selected and black text.
void WithFont(HDC ADC, const std::function<void()>& ADraw) {
    const LOGFONTW lf = TestFont();
    const winutil::FontObject font(CreateFontIndirectW(&lf));
    const winutil::SelectedObject selected(ADC, font.Get());
    SetTextColor(ADC, RGB(0, 0, 0));
    ADraw();
}

void Fill(HDC ADC, const RECT& ARect, COLORREF AColour) {
    const winutil::BrushObject brush(CreateSolidBrush(AColour));
    FillRect(ADC, &ARect, brush.Get());
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        FStartObjects = sim::LiveGdiObjects();
    }
    void TearDown() override { EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects); }

private:
    std::size_t FStartObjects = 0;
};

// ---- A mirrored DC against a plain one ----------------------------------------------------

constexpr int kW = 40, kH = 16;

struct MirrorCase {
    const char* Name;
    DWORD Layout; // of the mirrored DC
    std::function<void(HDC)> Draw;
    // Empty: the mirrored DC shows the plain DC's result flipped. Otherwise the layout keeps a
    // picture or the glyphs as they are, and the mirrored DC shows what this draws on a plain
    // DC: the same thing placed by hand at the mirrored position.
    std::function<void(HDC)> Unflipped = nullptr;
};

TEST_F(Layout, AMirroredDCDrawsWhatAPlainOneDrawsFlipped) {
    const Picture picture(2);
    HDC pic = const_cast<Picture&>(picture).DC;
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const DWORD rtl = LAYOUT_RTL, kept = LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED;
    const auto textWidth = [](HDC ADC, const std::u16string& AText) {
        SIZE size{};
        GetTextExtentPoint32W(ADC, AText.c_str(), int(AText.size()), &size);
        return int(size.cx);
    };
    const std::vector<MirrorCase> cases = {
        {"FillRect", rtl,
         [](HDC dc) {
             Fill(dc, {3, 2, 9, 7}, RGB(255, 0, 0));
         }},
        {"SetPixel", rtl,
         [](HDC dc) {
             SetPixel(dc, 0, 0, RGB(0, 0, 255));
             SetPixel(dc, 5, 3, RGB(255, 0, 0));
         }},
        {"a horizontal gradient starts at the logical left", rtl,
         [](HDC dc) {
             TRIVERTEX v[2] = {{2, 1, 0xFF00, 0, 0, 0}, {30, 6, 0, 0, 0xFF00, 0}};
             GRADIENT_RECT mesh{0, 1};
             GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
         }},
        {"a clip region and an excluded rectangle", rtl,
         [](HDC dc) {
             const winutil::RegionObject clip(CreateRectRgn(1, 0, 12, kH));
             SelectClipRgn(dc, clip.Get());
             ExcludeClipRect(dc, 3, 2, 5, 9);
             Fill(dc, {0, 0, kW, kH}, RGB(0, 0, 0));
             SelectClipRgn(dc, nullptr);
         }},
        {"BitBlt mirrors the picture", rtl,
         [pic](HDC dc) { BitBlt(dc, 3, 1, 4, 2, pic, 0, 0, SRCCOPY); }},
        {"BitBlt of part of the picture", rtl,
         [pic](HDC dc) { BitBlt(dc, 3, 1, 2, 2, pic, 1, 0, SRCCOPY); }},
        {"AlphaBlend mirrors the picture", rtl,
         [&](HDC dc) { AlphaBlend(dc, 3, 1, 4, 2, pic, 0, 0, 4, 2, over); }},
        // Stretched by a half, which pixman's fixed point holds exactly: the stretch is then
        // symmetric, and flipping before it or after it comes to the same pixels.
        {"AlphaBlend stretched", rtl,
         [&](HDC dc) { AlphaBlend(dc, 3, 1, 8, 4, pic, 0, 0, 4, 2, over); }},
        {"BitBlt with the orientation preserved", kept,
         [pic](HDC dc) { BitBlt(dc, 3, 1, 4, 2, pic, 0, 0, SRCCOPY); },
         [pic](HDC dc) { BitBlt(dc, kW - 3 - 4, 1, 4, 2, pic, 0, 0, SRCCOPY); }},
        {"AlphaBlend with the orientation preserved", kept,
         [&](HDC dc) { AlphaBlend(dc, 3, 1, 4, 2, pic, 0, 0, 4, 2, over); },
         [&](HDC dc) { AlphaBlend(dc, kW - 3 - 4, 1, 4, 2, pic, 0, 0, 4, 2, over); }},
        // Text: the cell is placed mirrored, the glyphs read as ever ("Fb" is no mirror image
        // of itself, so a flipped glyph would show).
        {"ExtTextOut with an opaque box and background", rtl,
         [&](HDC dc) {
             WithFont(dc, [&] {
                 const RECT box{1, 0, 14, kH};
                 SetBkColor(dc, RGB(255, 255, 0));
                 ExtTextOutW(dc, 4, 2, ETO_OPAQUE, &box, u"Fb", 2, nullptr);
             });
         },
         [&](HDC dc) {
             WithFont(dc, [&] {
                 const RECT box{kW - 14, 0, kW - 1, kH};
                 SetBkColor(dc, RGB(255, 255, 0));
                 ExtTextOutW(dc, kW - 4 - textWidth(dc, u"Fb"), 2, ETO_OPAQUE, &box, u"Fb", 2,
                             nullptr);
             });
         }},
        {"DrawText DT_LEFT reads from the right end, underline included", rtl,
         [](HDC dc) {
             WithFont(dc, [dc] {
                 SetBkMode(dc, TRANSPARENT);
                 RECT r{2, 1, 36, 15};
                 DrawTextW(dc, u"F&b", -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
             });
         },
         [](HDC dc) {
             WithFont(dc, [dc] {
                 SetBkMode(dc, TRANSPARENT);
                 RECT r{kW - 36, 1, kW - 2, 15};
                 DrawTextW(dc, u"F&b", -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
             });
         }},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DibCanvas mirrored(kW, kH), plain(kW, kH);
        mirrored.Fill(kPaper);
        plain.Fill(kPaper);
        ASSERT_EQ(SetLayout(mirrored.DC, c.Layout), 0u);
        c.Draw(mirrored.DC);
        (c.Unflipped ? c.Unflipped : c.Draw)(plain.DC);
        bool drewSomething = false;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                drewSomething = drewSomething || plain.At(x, y) != kPaper;
        ASSERT_TRUE(drewSomething);
        EXPECT_TRUE(SamePixels(mirrored, plain, !c.Unflipped));
        if (c.Unflipped) { // the case can tell a kept picture from a flipped one
            EXPECT_FALSE(SamePixels(mirrored, plain, true));
        }
    }
}

// A copy reads the picture right to left exactly when one of its two DCs mirrors pictures;
// the areas are mirrored in each DC all the same (as on Wine, less its pixel to the left in
// the preserved case: Microsoft documents only that the reflection is disabled).
TEST_F(Layout, APictureCopyFlipsWhenOneSideMirrorsPictures) {
    struct Case {
        DWORD Source, Dest;
        const char* Expected; // 12 pixels, for a copy of the 4-wide picture to x 1
    } cases[] = {
        {0, 0, ".RGBY......."},
        {0, LAYOUT_RTL, ".......YBGR."},
        {0, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, ".......RGBY."},
        {LAYOUT_RTL, 0, ".YBGR......."},
        {LAYOUT_RTL, LAYOUT_RTL, ".......RGBY."},
    };
    for (const Case& c : cases) {
        for (bool blend : {false, true}) {
            SCOPED_TRACE(std::string(blend ? "AlphaBlend" : "BitBlt") + " from layout " +
                         std::to_string(c.Source) + " to layout " + std::to_string(c.Dest));
            Picture picture;
            DibCanvas canvas(12, 1);
            canvas.Fill(kPaper);
            SetLayout(picture.DC, c.Source);
            SetLayout(canvas.DC, c.Dest);
            if (blend)
                ASSERT_TRUE(AlphaBlend(canvas.DC, 1, 0, 4, 1, picture.DC, 0, 0, 4, 1,
                                       BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
            else
                ASSERT_TRUE(BitBlt(canvas.DC, 1, 0, 4, 1, picture.DC, 0, 0, SRCCOPY));
            EXPECT_EQ(Letters(canvas), c.Expected);
        }
    }
}

TEST_F(Layout, SetLayoutAnswersThePreviousLayoutAndRefusesWhatItDoesNotKnow) {
    DibCanvas canvas(4, 1);
    EXPECT_EQ(GetLayout(canvas.DC), 0u);
    EXPECT_EQ(SetLayout(canvas.DC, LAYOUT_RTL), 0u);
    EXPECT_EQ(SetLayout(canvas.DC, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), LAYOUT_RTL);
    EXPECT_EQ(SetLayout(canvas.DC, 0), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    EXPECT_EQ(SetLayout(canvas.DC, 0x2), GDI_ERROR); // bottom to top: not something GDI here does
    EXPECT_EQ(GetLayout(canvas.DC), 0u);
    EXPECT_EQ(SetLayout(nullptr, LAYOUT_RTL), GDI_ERROR);
    EXPECT_EQ(GetLayout(nullptr), GDI_ERROR);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetLayout(reinterpret_cast<HDC>(brush)), GDI_ERROR);
    DeleteObject(brush);
}

TEST_F(Layout, AMemoryDCMirrorsWithinTheBitmapItHolds) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP wide = CreateCompatibleBitmap(dc, 12, 1), narrow = CreateCompatibleBitmap(dc, 5, 1);
    SetLayout(dc, LAYOUT_RTL);
    HGDIOBJ stock = SelectObject(dc, wide);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SelectObject(dc, narrow); // the layout stays with the DC, its width follows the bitmap
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    SelectObject(dc, stock);
    DeleteDC(dc);
    sim::Pixels pixels;
    ASSERT_TRUE(sim::ReadBitmapPixels(wide, pixels));
    EXPECT_EQ(pixels.Bgra[11] & 0xFFFFFF, 0xFF0000u);
    ASSERT_TRUE(sim::ReadBitmapPixels(narrow, pixels));
    EXPECT_EQ(pixels.Bgra[3] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(wide);
    DeleteObject(narrow);
}

// The clip calls take and report logical coordinates; drawing reaches their mirror image.
TEST_F(Layout, ClipCallsSpeakLogicalCoordinates) {
    DibCanvas canvas(12, 1);
    canvas.Fill(kPaper);
    SetLayout(canvas.DC, LAYOUT_RTL);
    const winutil::RegionObject clip(CreateRectRgn(0, 0, 3, 1));
    EXPECT_EQ(SelectClipRgn(canvas.DC, clip.Get()), SIMPLEREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(canvas.DC, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 3, 1}));
    const winutil::RegionObject back(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetClipRgn(canvas.DC, back.Get()), 1);
    GetRgnBox(back.Get(), &box);
    EXPECT_TRUE(SameRect(box, RECT{0, 0, 3, 1}));
    Fill(canvas.DC, {0, 0, 12, 1}, RGB(0, 0, 255));
    EXPECT_EQ(Letters(canvas), ".........BBB");

    SelectClipRgn(canvas.DC, nullptr);
    EXPECT_EQ(ExcludeClipRect(canvas.DC, 0, 0, 2, 1), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(canvas.DC, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{2, 0, 12, 1}));
    Fill(canvas.DC, {0, 0, 12, 1}, RGB(255, 0, 0));
    EXPECT_EQ(Letters(canvas), "RRRRRRRRRRBB");
}

} // namespace
