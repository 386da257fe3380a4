// Themed text: theme handles, composited text with true alpha, the glow, measuring, and the
// option records a caller may pass.
#include "gdi_test_canvas.h"
#include "image_compare.h"

#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using kivo::test::DibCanvas;

namespace {

// The record DrawCompositedText fills: the 32-bit size, composited, in a colour.
DTTOPTS CompositedOptions(COLORREF AColor, int AGlow = 0) {
    DTTOPTS options{};
    options.dwSize = 64;
    options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR;
    options.crText = AColor;
    if (AGlow > 0) {
        options.dwFlags |= DTT_GLOWSIZE;
        options.iGlowSize = AGlow;
    }
    return options;
}

RECT AlphaBounds(DibCanvas& ACanvas) {
    RECT r{ACanvas.Width(), ACanvas.Height(), 0, 0};
    for (int y = 0; y < ACanvas.Height(); ++y)
        for (int x = 0; x < ACanvas.Width(); ++x)
            if (ACanvas.At(x, y) >> 24) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.right > r.left ? r : RECT{0, 0, 0, 0};
}

// Every pixel is valid premultiplied colour: no channel above its alpha.
void ExpectPremultiplied(DibCanvas& ACanvas) {
    for (int y = 0; y < ACanvas.Height(); ++y)
        for (int x = 0; x < ACanvas.Width(); ++x) {
            const std::uint32_t p = ACanvas.At(x, y), a = p >> 24;
            ASSERT_LE((p >> 16) & 0xFF, a) << x << "," << y;
            ASSERT_LE((p >> 8) & 0xFF, a) << x << "," << y;
            ASSERT_LE(p & 0xFF, a) << x << "," << y;
        }
}

class ThemeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        FStartObjects = sim::LiveGdiObjects();
        LOGFONTW lf{};
        lf.lfHeight = -12;
        FFont = CreateFontIndirectW(&lf);
        FTheme = OpenThemeData(nullptr, u"window");
        ASSERT_NE(FTheme, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(CloseThemeData(FTheme), S_OK);
        DeleteObject(FFont);
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects);
    }
    // A transparent (all zero) canvas with the test font, as DrawGlowText's work bitmap.
    void Prepare(DibCanvas& ACanvas) {
        ACanvas.Fill(0);
        SelectObject(ACanvas.DC, FFont);
    }
    HRESULT Draw(DibCanvas& ACanvas, const std::u16string& AText, RECT& ARect, UINT AFormat,
                 const DTTOPTS* AOptions) {
        return DrawThemeTextEx(FTheme, ACanvas.DC, WP_CAPTION, CS_ACTIVE, AText.c_str(),
                               int(AText.size()), AFormat, &ARect, AOptions);
    }
    void Save(DibCanvas& ACanvas, const std::string& AName) {
        sim::WriteDCPng(ACanvas.DC, kivo::test::OutputPath("theme_text/" + AName + ".png"));
    }

    HTHEME FTheme = nullptr;
    HFONT FFont = nullptr;

private:
    std::size_t FStartObjects = 0;
};

constexpr UINT kCaptionFormat =
    DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

TEST_F(ThemeTextTest, HandlesFollowTheSettingsAndTheClassName) {
    struct Case {
        bool Themes, Composition;
        const char16_t* ClassList;
        bool Expected;
    } cases[] = {
        {true, true, u"window", true},  {true, false, u"WINDOW", true},
        {false, true, u"Window", true}, {false, false, u"window", false},
        {true, true, u"button", false}, {true, true, u"button;window", true},
        {true, true, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(winutil::ToUtf8(c.ClassList));
        sim::GetSettings().Themes = c.Themes;
        sim::GetSettings().Composition = c.Composition;
        EXPECT_EQ(IsThemeActive(), c.Themes ? TRUE : FALSE);
        EXPECT_EQ(IsAppThemed(), c.Themes ? TRUE : FALSE);
        HTHEME theme = OpenThemeData(nullptr, c.ClassList);
        EXPECT_EQ(theme != nullptr, c.Expected);
        if (theme) {
            EXPECT_NE(theme, FTheme);
            EXPECT_EQ(CloseThemeData(theme), S_OK);
            // A closed handle is refused everywhere.
            EXPECT_EQ(CloseThemeData(theme), E_INVALIDARG);
            DibCanvas canvas(10, 10);
            RECT r{0, 0, 10, 10};
            const DTTOPTS options = CompositedOptions(RGB(0, 0, 0));
            EXPECT_EQ(DrawThemeTextEx(theme, canvas.DC, 1, 1, u"x", 1, 0, &r, &options),
                      E_INVALIDARG);
        }
    }
}

TEST_F(ThemeTextTest, CompositedTextWritesPremultipliedAlpha) {
    DibCanvas canvas(120, 24);
    Prepare(canvas);
    RECT r{0, 0, 120, 24};
    const DTTOPTS options = CompositedOptions(RGB(255, 0, 0));
    ASSERT_EQ(Draw(canvas, u"Composited", r, kCaptionFormat, &options), S_OK);
    Save(canvas, "composited-red");
    ExpectPremultiplied(canvas);
    int opaque = 0, partial = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t p = canvas.At(x, y), a = p >> 24;
            if (a == 0) {
                EXPECT_EQ(p, 0u);
                continue;
            }
            // Red text over transparent black: red equals alpha, green and blue stay 0.
            EXPECT_EQ((p >> 16) & 0xFF, a);
            EXPECT_EQ(p & 0xFFFF, 0u);
            (a == 255 ? opaque : partial) += 1;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 10);

    // Over an opaque background the result stays opaque.
    canvas.Fill(0xFF202020);
    r = RECT{0, 0, 120, 24};
    ASSERT_EQ(Draw(canvas, u"Composited", r, kCaptionFormat, &options), S_OK);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(canvas.At(x, y) >> 24, 255u);
}

TEST_F(ThemeTextTest, WithoutCompositingItDrawsLikeDrawText) {
    DibCanvas themed(120, 24), plain(120, 24);
    Prepare(themed);
    Prepare(plain);
    themed.Fill(0xFF808080);
    plain.Fill(0xFF808080);
    DTTOPTS options = CompositedOptions(RGB(0, 0, 255));
    options.dwFlags = DTT_TEXTCOLOR;
    RECT r1{0, 0, 120, 24}, r2 = r1;
    ASSERT_EQ(Draw(themed, u"Plain &text", r1, DT_SINGLELINE | DT_VCENTER, &options), S_OK);
    SetBkMode(plain.DC, TRANSPARENT);
    SetTextColor(plain.DC, RGB(0, 0, 255));
    DrawTextW(plain.DC, u"Plain &text", -1, &r2, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(std::memcmp(themed.Bits, plain.Bits, 120 * 24 * 4), 0);
}

TEST_F(ThemeTextTest, GlowIsASoftHaloReachingAboutItsSize) {
    for (int glow : {4, 10, 13}) {
        SCOPED_TRACE(glow);
        // The rectangle sits glow pixels inside the bitmap, as DrawGlowText lays it out.
        const int width = 160 + 2 * glow, height = 22 + 2 * glow;
        DibCanvas bare(width, height), glowing(width, height);
        Prepare(bare);
        Prepare(glowing);
        RECT r1{glow, glow, width - glow, height - glow}, r2 = r1;
        const DTTOPTS plainOptions = CompositedOptions(RGB(0, 0, 0));
        const DTTOPTS glowOptions = CompositedOptions(RGB(0, 0, 0), glow);
        const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
        ASSERT_EQ(Draw(bare, u"Glowing caption", r1, format, &plainOptions), S_OK);
        ASSERT_EQ(Draw(glowing, u"Glowing caption", r2, format, &glowOptions), S_OK);
        Save(glowing, "glow-" + std::to_string(glow));
        ExpectPremultiplied(glowing);

        const RECT text = AlphaBounds(bare);
        const RECT halo = AlphaBounds(glowing);
        ASSERT_LT(text.left, text.right);
        // The halo reaches beyond the glyphs (and beyond the rectangle) by about its size.
        for (int reach : {text.left - halo.left, halo.right - text.right, text.top - halo.top,
                          halo.bottom - text.bottom}) {
            EXPECT_LE(reach, glow);
            EXPECT_GE(reach, glow * 6 / 10);
        }
        EXPECT_LT(halo.left, r2.left);

        // Partial alpha, light: the glow's own pixels are grey-white, fading outwards.
        int partial = 0;
        for (int y = halo.top; y < halo.bottom; ++y)
            for (int x = halo.left; x < text.left; ++x) {
                const std::uint32_t p = glowing.At(x, y), a = p >> 24;
                if (a == 0)
                    continue;
                EXPECT_LT(a, 255u);
                EXPECT_EQ((p >> 16) & 0xFF, a); // white, premultiplied
                EXPECT_EQ(p & 0xFF, a);
                ++partial;
            }
        EXPECT_GT(partial, 0);
        const int midY = (text.top + text.bottom) / 2;
        EXPECT_GT(glowing.At(text.left - 1, midY) >> 24,
                  glowing.At(text.left - glow / 2 - 1, midY) >> 24);

        // The text lies over the glow: where it is fully opaque it keeps its colour.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (bare.At(x, y) == 0xFF000000u) {
                    ASSERT_EQ(glowing.At(x, y), 0xFF000000u) << x << "," << y;
                }
    }
}

TEST_F(ThemeTextTest, CalcRectMeasuresAndDrawsNothing) {
    DibCanvas canvas(200, 40), reference(200, 40);
    Prepare(canvas);
    Prepare(reference);
    const std::u16string text = u"Measure me";
    RECT expected{5, 6, 6, 7};
    DrawTextW(reference.DC, text.c_str(), -1, &expected, DT_CALCRECT | DT_SINGLELINE);

    DTTOPTS options = CompositedOptions(RGB(255, 255, 255), 10);
    options.dwFlags |= DTT_CALCRECT;
    RECT r{5, 6, 6, 7};
    EXPECT_EQ(Draw(canvas, text, r, DT_SINGLELINE | DT_CENTER, &options), S_OK);
    EXPECT_TRUE(EqualRect(&r, &expected));
    EXPECT_GT(r.right - r.left, 40);

    // DT_CALCRECT in the text format measures as well.
    options.dwFlags &= ~DTT_CALCRECT;
    r = RECT{5, 6, 6, 7};
    EXPECT_EQ(Draw(canvas, text, r, DT_SINGLELINE | DT_CALCRECT, &options), S_OK);
    EXPECT_TRUE(EqualRect(&r, &expected));
    EXPECT_EQ(AlphaBounds(canvas).right, 0) << "measuring drew something";
    for (int i = 0; i < 200 * 40; ++i)
        ASSERT_EQ(canvas.Bits[i], 0u);
}

TEST_F(ThemeTextTest, BadArgumentsAreRefusedAndDrawNothing) {
    DibCanvas canvas(80, 20);
    Prepare(canvas);
    RECT r{0, 0, 80, 20};
    DTTOPTS options = CompositedOptions(RGB(255, 255, 255), 4);
    for (DWORD size : {0u, 4u, 60u, 63u, 65u, 200u}) {
        SCOPED_TRACE(size);
        options.dwSize = size;
        EXPECT_EQ(Draw(canvas, u"Bad", r, kCaptionFormat, &options), E_INVALIDARG);
    }
    options.dwSize = sizeof(DTTOPTS); // the native record is accepted too
    const std::u16string text = u"Bad";
    EXPECT_EQ(
        DrawThemeTextEx(nullptr, canvas.DC, 1, 1, text.c_str(), 3, kCaptionFormat, &r, &options),
        E_INVALIDARG);
    EXPECT_EQ(DrawThemeTextEx(FTheme, nullptr, 1, 1, text.c_str(), 3, kCaptionFormat, &r, &options),
              E_INVALIDARG);
    EXPECT_EQ(DrawThemeTextEx(FTheme, canvas.DC, 1, 1, text.c_str(), 3, kCaptionFormat, nullptr,
                              &options),
              E_INVALIDARG);
    EXPECT_EQ(DrawThemeTextEx(FTheme, canvas.DC, 1, 1, nullptr, 3, kCaptionFormat, &r, &options),
              E_INVALIDARG);
    for (int i = 0; i < 80 * 20; ++i)
        ASSERT_EQ(canvas.Bits[i], 0u);
    EXPECT_EQ(Draw(canvas, text, r, kCaptionFormat, &options), S_OK);
    EXPECT_GT(AlphaBounds(canvas).right, 0);
}

TEST_F(ThemeTextTest, CaptionSheet) {
    // The toolbar's caption on glass: white double glow, then the text with its own glow.
    DibCanvas canvas(300, 44);
    Prepare(canvas);
    RECT r{10, 10, 290, 34};
    const DTTOPTS wide = CompositedOptions(RGB(255, 255, 255), 20);
    const DTTOPTS text = CompositedOptions(RGB(0, 0, 0), 10);
    EXPECT_EQ(Draw(canvas, u"Kivo Components - Toolbar Demo", r, kCaptionFormat, &wide), S_OK);
    EXPECT_EQ(Draw(canvas, u"Kivo Components - Toolbar Demo", r, kCaptionFormat, &text), S_OK);
    Save(canvas, "caption-double-glow");
    ExpectPremultiplied(canvas);
}

} // namespace
