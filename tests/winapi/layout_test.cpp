// Right-to-left layout: drawing through a DC with LAYOUT_RTL (placement mirrored, pictures
// mirrored unless LAYOUT_BITMAPORIENTATIONPRESERVED, glyphs never), and the coordinates, DCs,
// mouse messages and update regions of a WS_EX_LAYOUTRTL window. The expectations follow what
// tools/probes/rtl_layout_probe.cpp showed on Wine, and Microsoft where the two differ.
#include "desktop_fixture.h"
#include "gdi_test_canvas.h"

#include "winapi/desktop.h"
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

// ---- A mirrored window --------------------------------------------------------------------

// A mirrored window R at (100, 100), 400 × 300, its client area at screen [104, 496) ×
// [126, 396) (392 × 270), and a plain window P at (600, 100) whose client starts at 604.
class MirroredWindow : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        P = MakeWindow(600, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        R = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, PlainClass,
                       WS_EX_LAYOUTRTL);
        sim::PumpMessages();
        ClearLog();
    }
    // The window's own pixels (window coordinates), as a window DC's target holds them.
    sim::Pixels WindowPixels(HWND AWindow) {
        const winutil::WindowDC dc(AWindow);
        sim::Pixels pixels;
        EXPECT_TRUE(sim::ReadDCPixels(dc.Get(), pixels));
        return pixels;
    }
    static std::uint32_t At(const sim::Pixels& APixels, int AX, int AY) {
        return APixels.Bgra[std::size_t(AY) * APixels.Width + AX] & 0x00FFFFFF;
    }
    HWND P = nullptr, R = nullptr;
};

TEST_F(MirroredWindow, ClientCoordinatesRunLeftwardsFromTheClientAreasRightEdge) {
    RECT window{}, client{};
    GetWindowRect(R, &window);
    GetClientRect(R, &client);
    EXPECT_TRUE(SameRect(window, RECT{100, 100, 500, 400})); // neither is mirrored
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 392, 270}));
    struct {
        POINT Client, Screen;
    } points[] = {
        {{0, 0}, {496, 126}}, // the right edge, as on Wine
        {{10, 5}, {486, 131}},
        {{391, 0}, {105, 126}},
        {{392, 0}, {104, 126}}, // the leftmost pixel column
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.Client.x) + "," + std::to_string(p.Client.y));
        POINT toScreen = p.Client, toClient = p.Screen;
        ASSERT_TRUE(ClientToScreen(R, &toScreen));
        ASSERT_TRUE(ScreenToClient(R, &toClient));
        EXPECT_EQ(toScreen.x, p.Screen.x);
        EXPECT_EQ(toScreen.y, p.Screen.y);
        EXPECT_EQ(toClient.x, p.Client.x);
        EXPECT_EQ(toClient.y, p.Client.y);
    }
}

TEST_F(MirroredWindow, MapWindowPointsMirrorsAndTakesTwoPointsAsARectangle) {
    struct Case {
        const char* Name;
        HWND From, To;
        std::vector<POINT> In, Out;
        SHORT Dx, Dy; // the result's words
    };
    const std::vector<Case> cases = {
        {"one point to the screen", R, nullptr, {{10, 5}}, {{486, 131}}, -496, 126},
        {"a rectangle to the screen: left and right swapped back in order",
         R,
         nullptr,
         {{10, 5}, {30, 15}},
         {{466, 131}, {486, 141}},
         -496,
         126},
        {"three points: each on its own, no swap",
         R,
         nullptr,
         {{10, 5}, {30, 15}, {0, 0}},
         {{486, 131}, {466, 141}, {496, 126}},
         -496,
         126},
        {"a rectangle to a plain window",
         R,
         P,
         {{10, 5}, {30, 15}},
         {{-138, 5}, {-118, 15}},
         108,
         0},
        {"a point from a plain window", P, R, {{10, 5}}, {{-118, 5}}, 108, 0},
        {"from the screen", nullptr, R, {{120, 140}}, {{376, 14}}, -496, -126},
        {"to itself", R, R, {{10, 5}, {30, 15}}, {{10, 5}, {30, 15}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<POINT> points = c.In;
        const int result = MapWindowPoints(c.From, c.To, points.data(), UINT(points.size()));
        EXPECT_EQ(SHORT(LOWORD(result)), c.Dx);
        EXPECT_EQ(SHORT(HIWORD(result)), c.Dy);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.Out[i].x) << i;
            EXPECT_EQ(points[i].y, c.Out[i].y) << i;
        }
    }
    POINT untouched{1, 2};
    EXPECT_EQ(MapWindowPoints(reinterpret_cast<HWND>(0x1234), nullptr, &untouched, 1), 0);
    EXPECT_EQ(untouched.x, 1);
}

TEST_F(MirroredWindow, ItsDCsStartMirroredWithinTheirArea) {
    struct {
        const char* Name;
        HDC (*Get)(HWND);
        HWND Window;
        DWORD Layout;
    } cases[] = {
        {"GetDC", &GetDC, R, LAYOUT_RTL},
        {"GetWindowDC", &GetWindowDC, R, LAYOUT_RTL},
        {"GetDC of a plain window", &GetDC, P, 0},
        {"GetWindowDC of a plain window", &GetWindowDC, P, 0},
        {"the screen's", &GetDC, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HDC dc = c.Get(c.Window);
        EXPECT_EQ(GetLayout(dc), c.Layout);
        ReleaseDC(c.Window, dc);
    }
    // Logical x [0, 3) of the client DC is the client area's right end, of the window DC the
    // window's: window columns [393, 396) and [397, 400) of the first row of each.
    {
        const winutil::WindowDC client(R, winutil::WindowDC::Area::Client);
        Fill(client.Get(), {0, 0, 3, 1}, RGB(0, 0, 255));
        const winutil::WindowDC whole(R);
        Fill(whole.Get(), {0, 0, 3, 1}, RGB(255, 0, 0));
    }
    const sim::Pixels pixels = WindowPixels(R);
    for (int x : {392, 393, 395, 396}) // the client area is window x [4, 396), y [26, 296)
        EXPECT_EQ(At(pixels, x, 26) == 0x0000FF, x >= 393 && x < 396) << x;
    for (int x : {396, 397, 399})
        EXPECT_EQ(At(pixels, x, 0) == 0xFF0000, x >= 397) << x;
}

// The update region a mirrored window's procedure names and is told is in its mirrored client
// coordinates; what BeginPaint's DC reaches is the mirror image on the screen.
TEST_F(MirroredWindow, InvalidationSpeaksMirroredClientCoordinates) {
    RECT painted{}, clipBox{};
    DWORD layout = GDI_ERROR;
    Overrides()[R] = [&](HWND AWindow, UINT AMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (AMsg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(AWindow, &ps);
        painted = ps.rcPaint;
        layout = GetLayout(dc);
        GetClipBox(dc, &clipBox);
        Fill(dc, {0, 0, 1000, 1000}, RGB(255, 0, 0));
        EndPaint(AWindow, &ps);
        return 0;
    };
    ValidateRect(R, nullptr);
    const RECT strip{0, 0, 10, 10};
    InvalidateRect(R, &strip, FALSE);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(R, &update, FALSE));
    EXPECT_TRUE(SameRect(update, strip));
    UpdateWindow(R);
    EXPECT_TRUE(SameRect(painted, strip));
    EXPECT_TRUE(SameRect(clipBox, strip));
    EXPECT_EQ(layout, LAYOUT_RTL);
    const sim::Pixels pixels = WindowPixels(R);
    // Client x [382, 392) physically: window x [386, 396).
    for (int x : {4, 385, 386, 395})
        EXPECT_EQ(At(pixels, x, 26 + 5) == 0xFF0000, x >= 386) << x;

    // Validating the logical left half leaves the logical right half due.
    InvalidateRect(R, nullptr, FALSE);
    const RECT left{0, 0, 196, 270};
    ValidateRect(R, &left);
    ASSERT_TRUE(GetUpdateRect(R, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{196, 0, 392, 270}));
}

TEST_F(MirroredWindow, MouseMessagesCarryMirroredClientPointsAndScreenPointsAsTheyAre) {
    sim::MouseMove(104, 200); // the client area's leftmost column
    sim::MouseMove(495, 200); // its rightmost
    sim::MouseMove(300, 200);
    sim::MouseDown();
    sim::MouseUp();
    sim::MouseMove(200, 110); // the caption
    sim::PumpMessages();
    const std::vector<Msg> expected = {
        {R, WM_NCHITTEST, 0, Pt(104, 200)}, {R, WM_MOUSEMOVE, 0, Pt(392, 74)},
        {R, WM_NCHITTEST, 0, Pt(495, 200)}, {R, WM_MOUSEMOVE, 0, Pt(1, 74)},
        {R, WM_NCHITTEST, 0, Pt(300, 200)}, {R, WM_MOUSEMOVE, 0, Pt(196, 74)},
        {R, WM_NCHITTEST, 0, Pt(300, 200)}, {R, WM_LBUTTONDOWN, MK_LBUTTON, Pt(196, 74)},
        {R, WM_NCHITTEST, 0, Pt(300, 200)}, {R, WM_LBUTTONUP, 0, Pt(196, 74)},
        {R, WM_NCHITTEST, 0, Pt(200, 110)}, {R, WM_NCMOUSEMOVE, HTCAPTION, Pt(200, 110)},
    };
    EXPECT_EQ(Seen({WM_NCHITTEST, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCMOUSEMOVE}),
              expected);
}

using ProcessLayout = Desktop;

TEST_F(ProcessLayout, TheDefaultLayoutMirrorsTheWindowsMadeWithoutAnOwner) {
    DWORD layout = 99;
    ASSERT_TRUE(GetProcessDefaultLayout(&layout));
    EXPECT_EQ(layout, 0u);
    EXPECT_FALSE(GetProcessDefaultLayout(nullptr));
    // Microsoft documents 0 and LAYOUT_RTL only (Wine takes any value).
    EXPECT_FALSE(SetProcessDefaultLayout(LAYOUT_BITMAPORIENTATIONPRESERVED));
    EXPECT_FALSE(SetProcessDefaultLayout(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
    GetProcessDefaultLayout(&layout);
    EXPECT_EQ(layout, 0u);

    HWND before = MakeWindow(0, 0, 200, 100);
    ASSERT_TRUE(SetProcessDefaultLayout(LAYOUT_RTL));
    GetProcessDefaultLayout(&layout);
    EXPECT_EQ(layout, DWORD(LAYOUT_RTL));
    sim::ShowTaskbar(true);
    struct {
        const char* Name;
        HWND Window;
        bool Mirrored;
    } cases[] = {
        {"made before", before, false},
        {"unowned", MakeWindow(0, 0, 200, 100), true},
        {"an unowned popup", MakeWindow(0, 0, 200, 100, WS_POPUP), true},
        {"owned", MakeWindow(0, 0, 200, 100, WS_OVERLAPPEDWINDOW, PlainClass, 0, before), false},
        {"the shell's taskbar, another process's on the real system", sim::TaskbarWindow(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Window, nullptr);
        EXPECT_EQ((GetWindowLongPtrW(c.Window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.Mirrored);
    }

    ASSERT_TRUE(SetProcessDefaultLayout(0));
    EXPECT_EQ(GetWindowLongPtrW(MakeWindow(0, 0, 200, 100), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    HWND asked = MakeWindow(0, 0, 200, 100, WS_OVERLAPPEDWINDOW, PlainClass, WS_EX_LAYOUTRTL);
    EXPECT_NE(GetWindowLongPtrW(asked, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);

    SetProcessDefaultLayout(LAYOUT_RTL);
    sim::ResetDesktop();
    GetProcessDefaultLayout(&layout);
    EXPECT_EQ(layout, 0u);
}

} // namespace
