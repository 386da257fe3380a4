// The frames of Windows 10 and 11: their measures and the padded border, hit testing with the
// invisible resize borders, the frame bounds attributes, the attributes each build accepts,
// colours, dark frames and corners on the screen, the flat caption buttons, snap layouts, the
// app mode in the registry and its change while windows are open.
#include "frame_fixture.h"

#include <string>
#include <vector>

using namespace kivo::test;

namespace {

constexpr DWORD Windows10 = 19045, Windows11 = 22631;

class FlatFrame : public FrameDesktop {
protected:
    void SetUp() override {
        FrameDesktop::SetUp();
        sim::SelectRelease(10, 0, Windows10);
    }

    static LRESULT HitAt(HWND AWindow, int AX, int AY) {
        RECT r;
        GetWindowRect(AWindow, &r);
        return SendMessageW(AWindow, WM_NCHITTEST, 0, Pt(r.left + AX, r.top + AY));
    }

    static RECT Attribute(HWND AWindow, DWORD AAttribute) {
        RECT r{-1, -1, -1, -1};
        EXPECT_EQ(DwmGetWindowAttribute(AWindow, AAttribute, &r, sizeof r), S_OK);
        return r;
    }

    static std::uint32_t Rgb(COLORREF AColor) {
        return 0xFF000000u | (std::uint32_t(GetRValue(AColor)) << 16) |
               (std::uint32_t(GetGValue(AColor)) << 8) | GetBValue(AColor);
    }
};

TEST_F(FlatFrame, MeasuresAndThePaddedBorderForNewAndOldPrograms) {
    // A program made for 6.0 and later sees the padded border on its own; an older one finds
    // it inside SM_CXFRAME. Either way the frame is eight pixels, and the window has it.
    for (const DWORD subsystem : {6u, 5u}) {
        SCOPED_TRACE(subsystem);
        sim::GetSettings().SubsystemMajor = subsystem;
        const bool folded = subsystem < 6;
        EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), folded ? 8 : 4);
        EXPECT_EQ(GetSystemMetrics(SM_CXPADDEDBORDER), folded ? 0 : 4);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CXPADDEDBORDER, 144), folded ? 0 : 6);
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));
        EXPECT_EQ(ncm.iPaddedBorderWidth, folded ? 0 : 4);
        RECT adjusted{0, 0, 100, 100};
        AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
        EXPECT_TRUE(SameRect(adjusted, RECT{-8, -31, 108, 108}));
    }
    HWND h = MakeWindow(100, 100, 400, 300);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, 108);
    EXPECT_EQ(origin.y, 131);
    // Vista and 7 keep their four-pixel frame with no padding.
    sim::SelectRelease(6, 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXPADDEDBORDER), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
}

TEST_F(FlatFrame, HitTestsAndBoundsOfARestoredWindow) {
    // 400 × 300 at (100, 100): the border at x 7 and 392 and y 0 and 292; the caption band
    // y in [1, 31); the icon's slot x in [8, 40); buttons of 46 from x 392 leftwards.
    HWND h = MakeWindow(100, 100, 400, 300);
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_EXTENDED_FRAME_BOUNDS), RECT{107, 100, 493, 393}));
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_CAPTION_BUTTON_BOUNDS), RECT{254, 1, 392, 31}));
    const struct {
        int X, Y;
        LRESULT Expected;
    } cases[] = {
        {200, 0, HTTOP},           {200, 3, HTTOP},        {200, 4, HTCAPTION},
        {10, 2, HTTOPLEFT},        {390, 2, HTTOPRIGHT},   {20, 15, HTSYSMENU},
        {39, 30, HTSYSMENU},       {40, 15, HTCAPTION},    {253, 15, HTCAPTION},
        {254, 15, HTMINBUTTON},    {299, 30, HTMINBUTTON}, {300, 4, HTMAXBUTTON},
        {346, 15, HTCLOSE},        {391, 15, HTCLOSE},     {0, 150, HTLEFT},
        {7, 150, HTLEFT},          {8, 150, HTCLIENT},     {392, 150, HTRIGHT},
        {399, 150, HTRIGHT},       {200, 299, HTBOTTOM},   {2, 299, HTBOTTOMLEFT},
        {399, 299, HTBOTTOMRIGHT}, {200, 31, HTCLIENT},    {400, 150, HTNOWHERE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitAt(h, c.X, c.Y), c.Expected) << "at (" << c.X << ", " << c.Y << ")";
}

TEST_F(FlatFrame, AMirroredWindowsCaptionButtonsAreAtItsLeft) {
    // The same window mirrored: the bounds, window-relative and physical, are the left-to-right
    // ones mirrored within the 400 pixels; the frame bounds do not change. Windows 11's snap
    // layouts open leftwards from the maximise button's right edge.
    HWND h = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_LAYOUTRTL);
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_EXTENDED_FRAME_BOUNDS), RECT{107, 100, 493, 393}));
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_CAPTION_BUTTON_BOUNDS), RECT{8, 1, 146, 31}));
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_CAPTION_BUTTON_BOUNDS), RECT{8, 8, 146, 31}));
    EXPECT_EQ(HitAt(h, 20, 8), HTCLOSE);
    ShowWindow(h, SW_RESTORE);

    sim::SelectRelease(10, 0, Windows11);
    SetForegroundWindow(h);
    std::vector<std::string> events;
    sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
    sim::MouseMove(100 + 80, 100 + 15); // the maximise button, [54, 100) of the window
    sim::PumpMessages();
    sim::SetEventSink({});
    EXPECT_EQ(events, std::vector<std::string>{"snap layouts: 200 131"});
}

TEST_F(FlatFrame, AMaximisedWindowHasItsFrameOffTheScreen) {
    HWND h = MakeWindow(100, 100, 400, 300);
    ShowWindow(h, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{-8, -8, 1288, 808}));
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_EXTENDED_FRAME_BOUNDS), RECT{0, 0, 1280, 800}));
    // The buttons fill the 23 rows of caption that show.
    EXPECT_TRUE(SameRect(Attribute(h, DWMWA_CAPTION_BUTTON_BOUNDS), RECT{1150, 8, 1288, 31}));
    EXPECT_EQ(HitAt(h, 600, 8), HTCAPTION);
    EXPECT_EQ(HitAt(h, 1260, 8), HTCLOSE);
    EXPECT_EQ(HitAt(h, 600, 30), HTCAPTION);
}

TEST_F(FlatFrame, EachBuildTakesItsOwnAttributes) {
    HWND h = MakeWindow(100, 100, 400, 300);
    const BOOL on = TRUE;
    const int round = DWMWCP_ROUNDSMALL, badCorner = 4;
    const COLORREF red = RGB(200, 0, 0), none = DWMWA_COLOR_NONE, bad = 0x01000000;
    const struct {
        DWORD Major, Build, Attribute;
        const void* Value;
        bool Accepted;
    } cases[] = {
        {6, 0, 20, &on, false},
        {10, 17134, 19, &on, false},
        {10, 17763, 19, &on, true},
        {10, 17763, 20, &on, false},
        {10, 19045, 20, &on, true},
        {10, 19045, 19, &on, false},
        {10, 19045, DWMWA_WINDOW_CORNER_PREFERENCE, &round, false},
        {10, 22000, DWMWA_WINDOW_CORNER_PREFERENCE, &round, true},
        {10, 22000, DWMWA_WINDOW_CORNER_PREFERENCE, &badCorner, false},
        {10, 22000, DWMWA_CAPTION_COLOR, &red, true},
        {10, 22000, DWMWA_CAPTION_COLOR, &none, false},
        {10, 22000, DWMWA_BORDER_COLOR, &none, true},
        {10, 22000, DWMWA_TEXT_COLOR, &bad, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Build) + " attribute " + std::to_string(c.Attribute));
        sim::SelectRelease(c.Major, c.Major == 6 ? 1 : 0, c.Build);
        EXPECT_EQ(SUCCEEDED(DwmSetWindowAttribute(h, c.Attribute, c.Value, 4)), c.Accepted);
    }
}

TEST_F(FlatFrame, CompositionAndTheAppModeBelongToTheirReleases) {
    sim::GetSettings().Composition = false;
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled) << "always on since Windows 8";
    EXPECT_FALSE(sim::ChangeComposition(true));

    HWND h = MakeWindow(100, 100, 400, 300);
    // The area the change names, read while the message is on its way.
    Overrides()[h] = [&](HWND, UINT AMsg, WPARAM, LPARAM ALParam) -> std::optional<LRESULT> {
        if (AMsg == WM_SETTINGCHANGE)
            EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(ALParam)),
                      u"ImmersiveColorSet");
        return std::nullopt;
    };
    ClearLog();
    EXPECT_TRUE(sim::ChangeAppMode(false));
    EXPECT_FALSE(sim::GetSettings().AppsUseLightTheme);
    EXPECT_EQ(Seen({WM_SETTINGCHANGE}).size(), 1u);
    EXPECT_FALSE(sim::ChangeAppMode(false)) << "already dark";
    Overrides().erase(h);

    // The registry holds the app mode from Windows 10 on.
    const WCHAR* key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    DWORD value = 7, size = sizeof value;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                           &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    DWORD small = 2;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                           &value, &small),
              ERROR_MORE_DATA);
    EXPECT_EQ(small, sizeof(DWORD));
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"SystemUsesLightTheme", RRF_RT_REG_DWORD,
                           nullptr, &value, &size),
              ERROR_FILE_NOT_FOUND);
    sim::SelectRelease(6, 1);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                           &value, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(sim::ChangeAppMode(true)) << "Windows 7 has no app mode";
}

TEST_F(FlatFrame, CaptionBorderDarkFrameAndCorners) {
    const Image desktop = ScreenImage();
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::PumpMessages();
    // Windows 10, light: a white caption, a grey border, nothing in the invisible borders.
    Image screen = ScreenImage();
    EXPECT_EQ(screen.At(300, 110), Rgb(RGB(255, 255, 255)));
    EXPECT_EQ(screen.At(200, 100), Rgb(RGB(112, 112, 112)));
    EXPECT_EQ(screen.At(107, 200), Rgb(RGB(112, 112, 112)));
    EXPECT_EQ(screen.At(103, 200), desktop.At(103, 200));
    EXPECT_EQ(screen.At(107, 100), Rgb(RGB(112, 112, 112))) << "square corners";

    const BOOL dark = TRUE;
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark), S_OK);
    EXPECT_EQ(ScreenImage().At(300, 110), Rgb(RGB(32, 32, 32)));

    // Windows 11 rounds the corners: the screen below shows at the very corner; the program's
    // colours replace the caption's and the border's.
    sim::SelectRelease(10, 0, Windows11);
    screen = ScreenImage();
    EXPECT_EQ(screen.At(107, 100), desktop.At(107, 100));
    EXPECT_EQ(screen.At(492, 392), desktop.At(492, 392));
    EXPECT_NE(screen.At(110, 103), desktop.At(110, 103)) << "inside the arc";
    const COLORREF caption = RGB(10, 90, 40), border = DWMWA_COLOR_NONE;
    const int square = DWMWCP_DONOTROUND;
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_CAPTION_COLOR, &caption, sizeof caption), S_OK);
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_BORDER_COLOR, &border, sizeof border), S_OK);
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_WINDOW_CORNER_PREFERENCE, &square, sizeof square),
              S_OK);
    screen = ScreenImage();
    EXPECT_EQ(screen.At(300, 110), Rgb(caption));
    EXPECT_EQ(screen.At(200, 100), Rgb(caption)) << "no border: the caption reaches the top";
    EXPECT_EQ(screen.At(107, 200), Rgb(caption));
    EXPECT_EQ(screen.At(107, 100), Rgb(caption)) << "square again";
}

// A colour attribute changes what the compositor draws; what the window painted into its own
// caption (a caption bar, say) stays.
TEST_F(FlatFrame, AColourAttributeLeavesTheWindowsOwnCaptionPainting) {
    sim::SelectRelease(10, 0, Windows11);
    HWND h = MakeWindow(100, 100, 400, 300);
    const BOOL allow = TRUE;
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_ALLOW_NCPAINT, &allow, sizeof allow), S_OK);
    HDC dc = GetWindowDC(h);
    const RECT painted{150, 5, 170, 25};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &painted, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    const COLORREF caption = RGB(10, 90, 40);
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_CAPTION_COLOR, &caption, sizeof caption), S_OK);
    sim::PumpMessages();
    EXPECT_EQ(WindowImage(h).At(160, 15) & 0x00FFFFFFu, 0x00FF0000u);
    // GDI's red (alpha 0) is laid over the caption as premultiplied colour: it adds its red.
    EXPECT_EQ(ScreenImage().At(100 + 160, 100 + 15), Rgb(RGB(255, 90, 40)));
    EXPECT_EQ(ScreenImage().At(100 + 200, 100 + 15), Rgb(caption));
}

TEST_F(FlatFrame, TheCaptionButtonsAreFlatAndWork) {
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::PumpMessages();
    // Close under the mouse is red; the maximise button pressed is grey.
    sim::MouseMove(100 + 380, 100 + 5);
    sim::PumpMessages();
    EXPECT_EQ(ScreenImage().At(100 + 350, 100 + 5), Rgb(RGB(232, 17, 35)));
    sim::MouseMove(100 + 320, 100 + 20);
    sim::PumpMessages();
    EXPECT_EQ(ScreenImage().At(100 + 302, 100 + 5), Rgb(RGB(229, 229, 229)));
    sim::MouseDown();
    sim::PumpMessages();
    EXPECT_EQ(ScreenImage().At(100 + 302, 100 + 5), Rgb(RGB(204, 204, 204)));
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_TRUE(IsZoomed(h));
    // Restored by the same button, now at the right end of the screen.
    sim::MouseMove(1288 - 8 - 46 - 20, 15);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{100, 100, 500, 400}));
}

TEST_F(FlatFrame, Windows11OffersSnapLayoutsOverAMaximiseButtonThatSaysSo) {
    std::vector<std::string> events;
    sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
    const auto hover = [&] {
        events.clear();
        sim::MouseMove(100 + 200, 100 + 15); // the caption
        sim::PumpMessages();
        sim::MouseMove(100 + 320, 100 + 15); // the maximise button
        sim::PumpMessages();
        sim::MouseMove(100 + 322, 100 + 16); // still on it
        sim::PumpMessages();
        return events;
    };
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    EXPECT_TRUE(hover().empty()) << "Windows 10 has none";
    sim::SelectRelease(10, 0, Windows11);
    EXPECT_EQ(hover(), std::vector<std::string>{"snap layouts: 400 131"}) << "once a hover";
    EXPECT_EQ(hover(), std::vector<std::string>{"snap layouts: 400 131"}) << "and again";
    // A window that calls its maximise button caption gets no offer.
    Overrides()[h] = [](HWND AWindow, UINT AMsg, WPARAM AWParam,
                        LPARAM ALParam) -> std::optional<LRESULT> {
        if (AMsg != WM_NCHITTEST)
            return std::nullopt;
        const LRESULT hit = DefWindowProcW(AWindow, AMsg, AWParam, ALParam);
        return hit == HTMAXBUTTON ? HTCAPTION : hit;
    };
    EXPECT_TRUE(hover().empty());
    Overrides().erase(h);
    sim::SetEventSink({});
}

} // namespace
