// GDI text: fonts and their metrics, DrawTextW's layout (alignment, ellipsis, wrapping,
// prefixes, measuring), the pixel rules of plain text on 32-bit surfaces, and the pinned fonts
// that make text look the same on every machine.
#include "gdi_test_canvas.h"
#include "image_compare.h"

#include "text/text_font.h"
#include "text/text_pinned_fonts.h"
#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/GdiGuards.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

using kivo::test::DibCanvas;

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

LOGFONTW MakeFont(LONG AHeight, const std::u16string& AFace = u"", LONG AWeight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = AHeight;
    lf.lfWeight = AWeight;
    std::copy_n(AFace.begin(), std::min<std::size_t>(AFace.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return lf;
}

// The smallest rectangle holding every pixel that differs from ABackground; empty if none.
RECT InkBounds(DibCanvas& ACanvas, std::uint32_t ABackground) {
    RECT r{ACanvas.Width(), ACanvas.Height(), 0, 0};
    for (int y = 0; y < ACanvas.Height(); ++y)
        for (int x = 0; x < ACanvas.Width(); ++x)
            if (ACanvas.At(x, y) != ABackground) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.right <= r.left)
        return RECT{0, 0, 0, 0};
    return r;
}

// A white DIB with a font selected, black transparent text; the object count must come back.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        FStartObjects = sim::LiveGdiObjects();
    }
    void TearDown() override {
        for (HFONT font : FFonts)
            DeleteObject(font);
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects);
    }
    // Selects a new font into ACanvas; it is deleted after the canvas is gone.
    void UseFont(DibCanvas& ACanvas, const LOGFONTW& ALogFont) {
        HFONT font = CreateFontIndirectW(&ALogFont);
        ASSERT_NE(font, nullptr);
        FFonts.push_back(font);
        SelectObject(ACanvas.DC, font);
    }
    void Prepare(DibCanvas& ACanvas, LONG AHeight = -12) {
        ACanvas.Fill(kWhite);
        UseFont(ACanvas, MakeFont(AHeight));
        SetBkMode(ACanvas.DC, TRANSPARENT);
        SetTextColor(ACanvas.DC, RGB(0, 0, 0));
    }
    SIZE Extent(HDC ADC, const std::u16string& AText) {
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32W(ADC, AText.c_str(), int(AText.size()), &size));
        return size;
    }
    void Save(DibCanvas& ACanvas, const std::string& AName) {
        sim::WriteDCPng(ACanvas.DC, kivo::test::OutputPath("text/" + AName + ".png"), true);
    }

private:
    std::size_t FStartObjects = 0;
    std::vector<HFONT> FFonts;
};

TEST_F(TextTest, HeightsFollowTheLogFontRules) {
    // lfHeight < 0 is the em size, > 0 the whole cell, 0 the default 13-pixel cell.
    struct Case {
        LONG Height;
        int Em, Cell;
    } cases[] = {{-12, 12, -1}, {-20, 20, -1}, {16, -1, 16}, {30, -1, 30}, {0, -1, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Height);
        DibCanvas canvas(4, 4);
        Prepare(canvas, c.Height);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(canvas.DC, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmDescent, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        if (c.Em > 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.Em);
        }
        if (c.Cell > 0) {
            EXPECT_NEAR(tm.tmHeight, c.Cell, 1);
        }
        EXPECT_EQ(Extent(canvas.DC, u"Ag").cy, tm.tmHeight);
    }
}

TEST_F(TextTest, ExtentsGrowWithTheTextAndAddUp) {
    DibCanvas canvas(4, 4);
    Prepare(canvas);
    EXPECT_EQ(Extent(canvas.DC, u"").cx, 0);
    EXPECT_LT(Extent(canvas.DC, u"iii").cx, Extent(canvas.DC, u"WWW").cx);
    const int ab = Extent(canvas.DC, u"ab").cx, cd = Extent(canvas.DC, u"cd").cx;
    EXPECT_NEAR(Extent(canvas.DC, u"abcd").cx, ab + cd, 1);
    // Twice the em size, about twice as wide.
    const int small = Extent(canvas.DC, u"Caption text").cx;
    UseFont(canvas, MakeFont(-24));
    EXPECT_NEAR(Extent(canvas.DC, u"Caption text").cx, 2 * small, 4);

    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"x", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.DC, u"x", -1, &size));
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST_F(TextTest, UnknownAndEmptyFaceNamesFallBackToTheDefaultSans) {
    DibCanvas canvas(4, 4);
    Prepare(canvas);
    const std::u16string sample = u"Fallback Wg 123";
    const int defaultWidth = Extent(canvas.DC, sample).cx;
    UseFont(canvas, MakeFont(-12, u"No Such Face 4711"));
    EXPECT_EQ(Extent(canvas.DC, sample).cx, defaultWidth);
    // A face that exists is honoured: a serif face is measured differently.
    UseFont(canvas, MakeFont(-12, u"DejaVu Serif"));
    EXPECT_NE(Extent(canvas.DC, sample).cx, defaultWidth);
    // Bold is wider than regular.
    UseFont(canvas, MakeFont(-12, u"", FW_BOLD));
    EXPECT_GT(Extent(canvas.DC, sample).cx, defaultWidth);
}

TEST_F(TextTest, SingleLineAlignmentPlacesTheInk) {
    struct Case {
        UINT Format;
        const char* Name;
    } cases[] = {
        {DT_LEFT | DT_TOP, "left-top"},
        {DT_CENTER | DT_TOP, "center-top"},
        {DT_RIGHT | DT_TOP, "right-top"},
        {DT_LEFT | DT_VCENTER, "left-vcenter"},
        {DT_CENTER | DT_VCENTER, "center-vcenter"},
        {DT_RIGHT | DT_BOTTOM, "right-bottom"},
    };
    const RECT box{10, 5, 150, 45};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DibCanvas canvas(160, 50);
        Prepare(canvas);
        TEXTMETRICW tm{};
        GetTextMetricsW(canvas.DC, &tm);
        const std::u16string text = u"Hello";
        const SIZE size = Extent(canvas.DC, text);
        RECT r = box;
        const int result = DrawTextW(canvas.DC, text.c_str(), -1, &r, c.Format | DT_SINGLELINE);
        Save(canvas, std::string("align-") + c.Name);
        const RECT ink = InkBounds(canvas, kWhite);
        ASSERT_LT(ink.left, ink.right);
        // Horizontal: the text cell's edge or centre, within a glyph's side bearing.
        if (c.Format & DT_CENTER) {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, (box.left + box.right) / 2.0, 2.0);
        } else if (c.Format & DT_RIGHT) {
            EXPECT_NEAR(ink.right, box.right, 2);
        } else {
            EXPECT_NEAR(ink.left, box.left, 2);
        }
        // Vertical: the cell of height tmHeight at the top, centred or at the bottom.
        int cellTop = box.top;
        if (c.Format & DT_VCENTER)
            cellTop = box.top + (box.bottom - box.top - tm.tmHeight) / 2;
        else if (c.Format & DT_BOTTOM)
            cellTop = box.bottom - tm.tmHeight;
        EXPECT_GE(ink.top, cellTop);
        EXPECT_LE(ink.bottom, cellTop + tm.tmHeight);
        EXPECT_NEAR(ink.bottom, cellTop + tm.tmAscent, 1); // "Hello" sits on the baseline
        EXPECT_LE(ink.right - ink.left, size.cx + 1);
        EXPECT_EQ(result, (c.Format & (DT_VCENTER | DT_BOTTOM)) ? cellTop + tm.tmHeight - box.top
                                                                : tm.tmHeight);
    }
}

TEST_F(TextTest, EndEllipsisShortensTheTextUntilItFits) {
    const std::u16string text = u"A caption far too long for its little rectangle";
    for (int width : {40, 75, 120}) {
        SCOPED_TRACE(width);
        DibCanvas canvas(200, 24);
        Prepare(canvas);
        RECT r{4, 2, 4 + width, 22};
        // Without clipping the ink can only stay inside when the text was shortened to fit.
        DrawTextW(canvas.DC, text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
        Save(canvas, "ellipsis-" + std::to_string(width));
        const RECT ink = InkBounds(canvas, kWhite);
        EXPECT_GE(ink.left, r.left);
        EXPECT_LE(ink.right, r.right);
        // It uses the room: the ellipsis ends within about one character of the edge.
        EXPECT_GT(ink.right, r.right - Extent(canvas.DC, u"W...").cx);

        // The end is the ellipsis: three separate dots sitting on the baseline.
        DibCanvas dots(40, 24);
        Prepare(dots);
        TextOutW(dots.DC, 0, 0, u"...", 3);
        const RECT dotsInk = InkBounds(dots, kWhite);
        TEXTMETRICW tm{};
        GetTextMetricsW(canvas.DC, &tm);
        const int baseline = r.top + tm.tmAscent;
        // Counted in the dots' own rows only: the last kept letter may overhang above them.
        int runs = 0;
        bool inRun = false;
        for (int x = ink.right - (dotsInk.right - dotsInk.left); x < ink.right; ++x) {
            bool column = false;
            for (int y = baseline - (dotsInk.bottom - dotsInk.top); y < baseline; ++y)
                column = column || canvas.At(x, y) != kWhite;
            runs += column && !inRun;
            inRun = column;
        }
        EXPECT_EQ(runs, 3);
    }
    // Text that fits is left alone.
    DibCanvas a(200, 24), b(200, 24);
    Prepare(a);
    Prepare(b);
    RECT ra{0, 0, 200, 24}, rb = ra;
    DrawTextW(a.DC, u"Short", -1, &ra, DT_SINGLELINE | DT_END_ELLIPSIS);
    DrawTextW(b.DC, u"Short", -1, &rb, DT_SINGLELINE);
    EXPECT_EQ(std::memcmp(a.Bits, b.Bits, 200 * 24 * 4), 0);
}

TEST_F(TextTest, RightToLeftReadingPutsTheEllipsisAtTheLeftEnd) {
    // A right-to-left line ends at its left: shortened, it shows the ellipsis there and the
    // text's start at the right, exactly as the ellipsis written before the kept start, drawn
    // from the right without shortening. The rectangle is that string's own width, so the
    // shortening keeps "A caption" and no more.
    const std::u16string text = u"A caption far too long";
    DibCanvas shortened(200, 24), expected(200, 24);
    Prepare(shortened);
    Prepare(expected);
    const int width = Extent(shortened.DC, u"...A caption").cx;
    ASSERT_GT(Extent(shortened.DC, u"...A caption ").cx, width);
    RECT r{190 - width, 2, 190, 22}, e = r;
    DrawTextW(shortened.DC, text.c_str(), -1, &r,
              DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS | DT_RTLREADING);
    DrawTextW(expected.DC, u"...A caption", -1, &e, DT_SINGLELINE | DT_RIGHT);
    Save(shortened, "ellipsis-rtl");
    EXPECT_EQ(std::memcmp(shortened.Bits, expected.Bits, 200 * 24 * 4), 0);
    // Left to right, the same rectangle keeps the same start with the ellipsis after it.
    Prepare(shortened);
    Prepare(expected);
    r = e = RECT{190 - width, 2, 190, 22};
    DrawTextW(shortened.DC, text.c_str(), -1, &r, DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS);
    DrawTextW(expected.DC, u"A caption...", -1, &e, DT_SINGLELINE | DT_RIGHT);
    EXPECT_EQ(std::memcmp(shortened.Bits, expected.Bits, 200 * 24 * 4), 0);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
    DibCanvas canvas(200, 100);
    Prepare(canvas);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.DC, &tm);
    const SIZE one = Extent(canvas.DC, u"Caption");
    const SIZE two = Extent(canvas.DC, u"second line");

    RECT r{7, 9, 8, 10};
    EXPECT_EQ(DrawTextW(canvas.DC, u"Caption", -1, &r,
                        DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER),
              tm.tmHeight);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right, 7 + one.cx);
    EXPECT_EQ(r.bottom, 9 + tm.tmHeight);

    r = RECT{0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(canvas.DC, u"Caption\r\nsecond line", -1, &r, DT_CALCRECT),
              2 * tm.tmHeight);
    EXPECT_EQ(r.right, std::max(one.cx, two.cx));
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);

    // DT_SINGLELINE keeps one line whatever breaks the text holds.
    r = RECT{0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(canvas.DC, u"a\nb\rc", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);

    // Word wrap breaks between words within the given width.
    const std::u16string words = u"one two three four five six seven";
    r = RECT{0, 0, 80, 0};
    const int height = DrawTextW(canvas.DC, words.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(height, tm.tmHeight);
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LE(r.right, 80);
    EXPECT_GT(r.right, 40);
    EXPECT_EQ(InkBounds(canvas, kWhite).right, 0) << "measuring drew something";

    // Drawing the wrapped text puts ink on as many lines as measured.
    RECT d{0, 0, 80, 100};
    DrawTextW(canvas.DC, words.c_str(), -1, &d, DT_WORDBREAK);
    Save(canvas, "wordbreak");
    const RECT ink = InkBounds(canvas, kWhite);
    EXPECT_LE(ink.right, 80);
    EXPECT_GT(ink.bottom, height - tm.tmHeight);
    EXPECT_LE(ink.bottom, height);
}

TEST_F(TextTest, PrefixUnderlinesTheNextCharacter) {
    auto draw = [&](DibCanvas& ACanvas, const std::u16string& AText, UINT AFormat) {
        Prepare(ACanvas);
        RECT r{2, 2, 98, 22};
        DrawTextW(ACanvas.DC, AText.c_str(), -1, &r, AFormat | DT_SINGLELINE);
    };
    DibCanvas prefixed(100, 24), hidden(100, 24), plain(100, 24);
    draw(prefixed, u"&File", DT_LEFT);
    draw(hidden, u"&File", DT_LEFT | DT_HIDEPREFIX);
    draw(plain, u"File", DT_LEFT);
    Save(prefixed, "prefix");
    // Hidden prefixes are removed but draw no underline.
    EXPECT_EQ(std::memcmp(hidden.Bits, plain.Bits, 100 * 24 * 4), 0);
    // The underline: extra ink under the "F" only, below the glyphs.
    const RECT glyphs = InkBounds(plain, kWhite);
    const int fWidth = Extent(plain.DC, u"F").cx;
    int below = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            if (prefixed.At(x, y) != plain.At(x, y)) {
                EXPECT_GE(y, glyphs.bottom) << x << "," << y;
                EXPECT_LT(x, 2 + fWidth + 1) << x << "," << y;
                ++below;
            }
    EXPECT_GE(below, fWidth - 1);

    // "&&" is one ampersand; DT_NOPREFIX draws every ampersand as it is.
    RECT r1{0, 0, 1, 1}, r2 = r1, r3 = r1;
    DrawTextW(plain.DC, u"A&&B", -1, &r1, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(plain.DC, u"A&B", -1, &r2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(plain.DC, u"A&&B", -1, &r3, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r1.right, r2.right);
    EXPECT_GT(r3.right, r2.right);
}

TEST_F(TextTest, PlainTextBlendsColourAndWritesAlphaZero) {
    // The surface starts opaque; every pixel the text touches loses its alpha, the rest keep it.
    constexpr std::uint32_t kBackground = 0xFF336699;
    DibCanvas canvas(120, 40);
    Prepare(canvas, -28);
    canvas.Fill(kBackground);
    SetTextColor(canvas.DC, RGB(255, 255, 255));
    RECT r{0, 0, 120, 40};
    DrawTextW(canvas.DC, u"Alpha", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    int full = 0, partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t p = canvas.At(x, y);
            if (p == kBackground)
                continue;
            EXPECT_EQ(p >> 24, 0u) << x << "," << y;
            // Between the background's channels and white.
            EXPECT_GE((p >> 16) & 0xFF, 0x33u);
            EXPECT_GE((p >> 8) & 0xFF, 0x66u);
            EXPECT_GE(p & 0xFF, 0x99u);
            (p == 0x00FFFFFF ? full : partial) += 1;
        }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 10); // antialiased edges

    // An opaque background fills the text cell with the background colour, alpha 0.
    canvas.Fill(kBackground);
    SetBkMode(canvas.DC, OPAQUE);
    SetBkColor(canvas.DC, RGB(0x10, 0x20, 0x30));
    RECT cell{5, 3, 120, 40};
    DrawTextW(canvas.DC, u"  ", -1, &cell, DT_SINGLELINE);
    EXPECT_EQ(canvas.At(6, 4), 0x00102030u);
    EXPECT_EQ(canvas.At(4, 4), kBackground);
}

TEST_F(TextTest, ClippingIsRespected) {
    // The rectangle clips unless DT_NOCLIP; the DC's clip region always does.
    const std::u16string text = u"WWWWWWWWWWWW";
    DibCanvas canvas(200, 20);
    Prepare(canvas);
    RECT r{10, 0, 40, 20};
    DrawTextW(canvas.DC, text.c_str(), -1, &r, DT_SINGLELINE);
    RECT ink = InkBounds(canvas, kWhite);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 40);

    canvas.Fill(kWhite);
    DrawTextW(canvas.DC, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBounds(canvas, kWhite).right, 60);

    canvas.Fill(kWhite);
    ExcludeClipRect(canvas.DC, 0, 0, 30, 20);
    DrawTextW(canvas.DC, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP);
    ink = InkBounds(canvas, kWhite);
    EXPECT_EQ(ink.left, 30);
    SelectClipRgn(canvas.DC, nullptr);

    // ExtTextOutW: ETO_OPAQUE fills the rectangle, ETO_CLIPPED keeps the text inside it.
    canvas.Fill(kWhite);
    SetBkColor(canvas.DC, RGB(200, 0, 0));
    const RECT box{20, 2, 50, 18};
    EXPECT_TRUE(ExtTextOutW(canvas.DC, 22, 2, ETO_OPAQUE | ETO_CLIPPED, &box, text.c_str(),
                            UINT(text.size()), nullptr));
    EXPECT_EQ(canvas.At(20, 2), 0x00C80000u);
    EXPECT_EQ(canvas.At(19, 2), kWhite);
    ink = InkBounds(canvas, kWhite);
    EXPECT_EQ(ink.left, 20);
    EXPECT_EQ(ink.right, 50);

    // TextOutW places the top of the cell at y.
    canvas.Fill(kWhite);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.DC, &tm);
    EXPECT_TRUE(TextOutW(canvas.DC, 100, 3, u"H", 1));
    ink = InkBounds(canvas, kWhite);
    EXPECT_NEAR(ink.bottom, 3 + tm.tmAscent, 1);
    EXPECT_NEAR(ink.left, 100, 2);
    EXPECT_FALSE(TextOutW(nullptr, 0, 0, u"H", 1));
}

TEST_F(TextTest, ExtremeInputsStayBounded) {
    DibCanvas canvas(64, 16);
    Prepare(canvas);
    // The most negative height is clamped, not negated into overflow.
    UseFont(canvas, MakeFont(std::numeric_limits<LONG>::min()));
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(canvas.DC, &tm));
    EXPECT_GT(tm.tmHeight, 0);
    UseFont(canvas, MakeFont(-12));
    // A very long line only rasterises what lands on the surface.
    const std::u16string longText(200000, u'W');
    RECT r{0, 0, 64, 16};
    EXPECT_GT(
        DrawTextW(canvas.DC, longText.c_str(), int(longText.size()), &r, DT_SINGLELINE | DT_NOCLIP),
        0);
    EXPECT_TRUE(TextOutW(canvas.DC, 0, 0, longText.c_str(), int(longText.size())));
    EXPECT_EQ(InkBounds(canvas, kWhite).right, 64);
    r = RECT{0, 0, 64, 16};
    EXPECT_EQ(DrawTextW(canvas.DC, nullptr, 5, &r, 0), 0);
    EXPECT_EQ(DrawTextW(canvas.DC, u"x", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, u"x", 1, &r, 0), 0);
}

TEST_F(TextTest, SampleSheet) {
    // Not an assertion of looks: a sheet to look at after a change to the rasteriser.
    DibCanvas canvas(320, 120);
    Prepare(canvas);
    const struct {
        const char16_t* Text;
        UINT Format;
        RECT Box;
    } lines[] = {
        {u"Kivo Components - Toolbar Demo",
         DT_SINGLELINE | DT_VCENTER | DT_CENTER,
         {0, 0, 320, 22}},
        {u"A long caption that will not fit here",
         DT_SINGLELINE | DT_END_ELLIPSIS,
         {0, 22, 160, 44}},
        {u"&File  E&dit  &&View", DT_SINGLELINE | DT_RIGHT, {160, 22, 318, 44}},
        {u"Word wrap puts these words on more than one line of this box.",
         DT_WORDBREAK,
         {0, 46, 200, 120}},
    };
    for (auto line : lines) {
        RECT r = line.Box;
        EXPECT_GT(DrawTextW(canvas.DC, line.Text, -1, &r, line.Format), 0);
    }
    Save(canvas, "sample-sheet");
    EXPECT_GT(InkBounds(canvas, kWhite).right, 0);
}

// ---- The pinned fonts -----------------------------------------------------------------------

using winapi::detail::kDejaVuFolder;
using winapi::detail::PinnedFonts;

std::string DejaVu(const std::string& AName) {
    return (std::filesystem::path(kDejaVuFolder) / AName).string();
}

// Sets an environment variable for a scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* AName, const std::string& AValue) : FName(AName) {
        if (const char* old = std::getenv(AName))
            FOld = old;
        setenv(AName, AValue.c_str(), 1);
    }
    ~ScopedEnv() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// A configuration of the kind a machine may have: Tahoma and the default sans face are serif.
std::string WriteElsewhereConf() {
    const std::string path = kivo::test::OutputPath("text/pinning/elsewhere.conf");
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                        << "  <dir>" << kDejaVuFolder << "</dir>\n"
                        << "  <alias binding=\"strong\"><family>Tahoma</family>"
                           "<prefer><family>DejaVu Serif</family></prefer></alias>\n"
                        << "  <alias binding=\"strong\"><family>sans-serif</family>"
                           "<prefer><family>DejaVu Serif</family></prefer></alias>\n"
                        << "</fontconfig>\n";
    return path;
}

TEST_F(TextTest, FacesResolveToThePinnedDejaVuFiles) {
    struct Case {
        std::u16string Face;
        LONG Weight;
        bool Italic;
        const char* File;
    } cases[] = {
        {u"Tahoma", FW_NORMAL, false, "DejaVuSans.ttf"}, // the form resources' face
        {u"Segoe UI", FW_BOLD, false, "DejaVuSans-Bold.ttf"},
        {u"MS Sans Serif", FW_NORMAL, false, "DejaVuSans.ttf"},
        {u"", FW_NORMAL, false, "DejaVuSans.ttf"},                 // the stock and system fonts
        {u"No Such Face 4711", 600, false, "DejaVuSans-Bold.ttf"}, // semibold is nearer bold
        {u"Courier New", FW_BOLD, false, "DejaVuSansMono-Bold.ttf"},
        {u"Times New Roman", FW_NORMAL, false, "DejaVuSerif.ttf"},
        {u"dejavuserif", FW_BOLD, false, "DejaVuSerif-Bold.ttf"}, // blanks and case do not count
        // Slanted from the upright file, whatever oblique files other packages put beside it.
        {u"Tahoma", FW_NORMAL, true, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Face.begin(), c.Face.end()) + (c.Italic ? " italic" : ""));
        LOGFONTW lf = MakeFont(-12, c.Face, c.Weight);
        lf.lfItalic = c.Italic;
        const auto face = winapi::detail::FontFor(lf);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->File(), DejaVu(c.File));
    }
    EXPECT_EQ(winapi::detail::DefaultSansFamily(), u"DejaVu Sans");
}

// Lines in the faces the programs ask for.
void DrawFaceSample(DibCanvas& ACanvas) {
    ACanvas.Fill(kWhite);
    SetBkMode(ACanvas.DC, TRANSPARENT);
    const struct {
        const char16_t* Face;
        LONG Height, Weight;
    } lines[] = {{u"Tahoma", -11, FW_NORMAL}, {u"", -12, FW_NORMAL}, {u"Segoe UI", -12, FW_BOLD}};
    int y = 2;
    for (auto line : lines) {
        const LOGFONTW lf = MakeFont(line.Height, line.Face, line.Weight);
        const winutil::FontObject font(CreateFontIndirectW(&lf));
        const winutil::SelectedObject selected(ACanvas.DC, font.Get());
        TextOutW(ACanvas.DC, 2, y, u"Kivo Components - Toolbar Demo", 30);
        y += 18;
    }
}

TEST_F(TextTest, TheMachinesFontConfigurationChangesNoPixel) {
    const std::string elsewhere = WriteElsewhereConf();
    const std::string freshPicture = kivo::test::OutputPath("text/pinning/fresh-process.png");
    const std::string herePicture = kivo::test::OutputPath("text/pinning/this-process.png");
    std::filesystem::remove(freshPicture);

    // A fresh process (the threadsafe style runs the test binary again) sets up its fonts only
    // after the environment points elsewhere: FreeType's properties turn on stem darkening.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", elsewhere.c_str(), 1);
            setenv("FREETYPE_PROPERTIES", "autofitter:no-stem-darkening=0", 1);
            DibCanvas canvas(240, 56);
            DrawFaceSample(canvas);
            std::exit(sim::WriteDCPng(canvas.DC, freshPicture, true) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);

    DibCanvas canvas(240, 56);
    DrawFaceSample(canvas);
    ASSERT_TRUE(sim::WriteDCPng(canvas.DC, herePicture, true));
    const kivo::test::Image fresh = kivo::test::ReadPng(freshPicture);
    const kivo::test::Image here = kivo::test::ReadPng(herePicture);
    ASSERT_FALSE(here.Empty());
    EXPECT_EQ(fresh.Width, here.Width);
    EXPECT_TRUE(fresh.Pixels == here.Pixels)
        << "compare " << freshPicture << " with " << herePicture;

    // The configuration has teeth: read the usual way, it sends Tahoma to the serif face.
    const ScopedEnv pointedElsewhere("FONTCONFIG_FILE", elsewhere);
    FcConfig* machine = FcInitLoadConfigAndFonts();
    ASSERT_NE(machine, nullptr);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma"));
    FcConfigSubstitute(machine, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(machine, pattern, &result);
    FcChar8* file = nullptr;
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file)), DejaVu("DejaVuSerif.ttf"));
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(machine);
    // The stand-in's own, built under the same environment, does not.
    const PinnedFonts pinned;
    EXPECT_EQ(pinned.Find("Tahoma", FW_NORMAL, false)->File, DejaVu("DejaVuSans.ttf"));
    EXPECT_EQ(pinned.DefaultSansFamily(), "DejaVu Sans");
}

TEST(PinnedFontsTest, MissingOrBrokenFontsAreNamed) {
    const std::filesystem::path root = kivo::test::OutputPath("text/pinning/folders/x");
    std::filesystem::remove_all(root.parent_path());
    struct Case {
        const char* Folder;
        bool Exists;
        std::vector<std::string> Missing, Broken;
    } cases[] = {
        {"absent", false, PinnedFonts::FileNames(), {}},
        {"no-serif-bold", true, {"DejaVuSerif-Bold.ttf"}, {}},
        {"broken-mono", true, {"DejaVuSans.ttf"}, {"DejaVuSansMono.ttf"}},
        {"complete", true, {}, {}},
    };
    auto contains = [](const std::vector<std::string>& AList, const std::string& AName) {
        return std::find(AList.begin(), AList.end(), AName) != AList.end();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Folder);
        const std::filesystem::path folder = root.parent_path() / c.Folder;
        if (c.Exists) {
            std::filesystem::create_directories(folder);
            for (const std::string& name : PinnedFonts::FileNames())
                if (contains(c.Broken, name))
                    std::ofstream(folder / name) << "not a font";
                else if (!contains(c.Missing, name))
                    std::filesystem::create_symlink(DejaVu(name), folder / name);
        }
        std::string error;
        try {
            const PinnedFonts fonts(folder.string());
            // The fonts come from the folder given, not from anywhere else.
            EXPECT_EQ(fonts.Find("Tahoma", FW_BOLD, false)->File,
                      (folder / "DejaVuSans-Bold.ttf").string());
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        const bool complete = c.Missing.empty() && c.Broken.empty();
        EXPECT_EQ(error.empty(), complete) << error;
        if (complete)
            continue;
        EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
        for (const std::string& name : PinnedFonts::FileNames()) {
            const std::string path = (folder / name).string();
            const std::string problem = contains(c.Missing, name)  ? path + " (missing)"
                                        : contains(c.Broken, name) ? path + " (not a readable font)"
                                                                   : path;
            EXPECT_EQ(error.find(problem) != std::string::npos,
                      contains(c.Missing, name) || contains(c.Broken, name))
                << problem << " in: " << error;
        }
    }
}

} // namespace
