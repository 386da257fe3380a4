// Monitors with a DPI: the metrics at each DPI, the process's awareness, a window's DPI and its
// frame, and what a per-monitor aware window is told when it moves to a monitor of another DPI.
#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kivo::test::FrameDesktop;
using kivo::test::Image;
using kivo::test::Look;

TEST(MulDivTest, RoundsHalfAwayFromZeroAndRefusesWhatCannotBe) {
    const struct {
        int Number, Numerator, Denominator, Expected;
    } cases[] = {
        {26, 120, 96, 33},   {26, 168, 96, 46},        {-12, 120, 96, -15}, {7, 1, 2, 4},
        {-7, 1, 2, -4},      {7, -1, 2, -4},           {5, 3, 0, -1},       {0, 144, 96, 0},
        {1 << 30, 8, 2, -1}, {1 << 30, 4, 4, 1 << 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Expected)
            << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

class DpiTest : public FrameDesktop {};

TEST_F(DpiTest, MetricsAndTheCaptionFontScaleAsTheSystemScalesThem) {
    const struct {
        UINT Dpi;
        int Caption, ButtonWidth, Frame, SmallIcon, FontHeight;
    } cases[] = {
        {96, 22, 26, 4, 16, -12},  {120, 27, 33, 4, 20, -15}, {144, 33, 39, 5, 24, -18},
        {168, 38, 46, 5, 28, -21}, {192, 43, 52, 5, 32, -24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CYCAPTION, c.Dpi), c.Caption);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CYSIZE, c.Dpi), c.Caption);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CXSIZE, c.Dpi), c.ButtonWidth);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CXFRAME, c.Dpi), c.Frame);
        EXPECT_EQ(GetSystemMetricsForDpi(SM_CXSMICON, c.Dpi), c.SmallIcon);
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0, c.Dpi));
        EXPECT_EQ(ncm.lfCaptionFont.lfHeight, c.FontHeight);
        EXPECT_EQ(ncm.iCaptionWidth, c.ButtonWidth);
        RECT r{0, 0, 100, 100};
        ASSERT_TRUE(AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, c.Dpi));
        EXPECT_EQ(r.left, -c.Frame);
        EXPECT_EQ(r.top, -(c.Frame + c.Caption));
    }
    // The one-pixel border and the dialog frame do not grow; the menu bar grows as the caption.
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXBORDER, 192), 1);
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXDLGFRAME, 192), 3);
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CYMENU, 192), 37);
    // The screen's size is the same at every DPI.
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXSCREEN, 192), 1280);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    EXPECT_FALSE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0, 0));
}

TEST_F(DpiTest, AnUnawareProcessSeesNinetySixDpiAnAwareOneItsMonitors) {
    sim::GetSettings().Dpi = 144;
    EXPECT_EQ(GetDpiForSystem(), 96u);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_UNAWARE);
    HWND unaware = MakeWindow(10, 10, 300, 200);
    EXPECT_EQ(GetDpiForWindow(unaware), 96u);

    // The awareness is chosen once; a context the system does not know is refused.
    const auto bogus = reinterpret_cast<DPI_AWARENESS_CONTEXT>(static_cast<std::intptr_t>(-9));
    EXPECT_FALSE(SetProcessDpiAwarenessContext(bogus));
    EXPECT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    EXPECT_FALSE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE));
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                             DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(bogus), DPI_AWARENESS_INVALID);
    EXPECT_EQ(GetDpiForSystem(), 144u);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 33);
    EXPECT_EQ(GetDpiForWindow(nullptr), 0u);

    // A window made now takes its monitor's DPI, and its frame is of that DPI.
    HWND aware = MakeWindow(10, 10, 300, 200);
    EXPECT_EQ(GetDpiForWindow(aware), 144u);
    RECT window{}, client{};
    GetWindowRect(aware, &window);
    GetClientRect(aware, &client);
    POINT origin{0, 0};
    ClientToScreen(aware, &origin);
    EXPECT_EQ(origin.x - window.left, 5);
    EXPECT_EQ(origin.y - window.top, 5 + 33);
    EXPECT_EQ(client.right, 300 - 10);
}

// An unaware process on a 150 % monitor sees it at 96 DPI (600 × 450 as 400 × 300); the display
// shows its screen stretched with a bilinear filter, and the mouse reaches it through the scale.
TEST_F(DpiTest, AnUnawareProcessOnAScaledMonitorIsStretchedOntoTheDisplay) {
    SetLook(Look::Classic);
    sim::GetSettings().ScreenWidth = 600;
    sim::GetSettings().ScreenHeight = 450;
    sim::GetSettings().Dpi = 144;
    EXPECT_TRUE(sim::DisplayStretched());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 400);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 300);
    const RECT display = sim::DisplayScreen();
    EXPECT_EQ(display.right, 600);
    EXPECT_EQ(display.bottom, 450);

    HWND h = MakeWindow(50, 40, 200, 120);
    const Image seen = ScreenImage(); // composes; GetDC(nullptr) is the screen the program sees
    ASSERT_EQ(seen.Width, 400);
    const std::uint32_t* shown = sim::ScreenPixels();
    ASSERT_NE(shown, nullptr);
    const auto shownAt = [shown](int x, int y) { return shown[y * 600 + x] & 0xFFFFFFu; };
    const auto seenAt = [&seen](int x, int y) { return seen.At(x, y) & 0xFFFFFFu; };
    // Inside flat areas the display shows what the program drew.
    EXPECT_EQ(shownAt(225, 180), seenAt(150, 120)); // the client area
    EXPECT_EQ(shownAt(30, 30), seenAt(20, 20));     // the desktop
    // Across the client's left edge (seen x 53 | 54), display x 81 samples 53.83: a mixture.
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    ASSERT_EQ(origin.x, 54);
    const std::uint32_t frame = seenAt(53, 120), client = seenAt(54, 120);
    ASSERT_NE(frame, client);
    const std::uint32_t mixed = shownAt(81, 180);
    for (int shift : {0, 8, 16}) {
        const int f = int((frame >> shift) & 0xFF), c = int((client >> shift) & 0xFF);
        const int m = int((mixed >> shift) & 0xFF);
        EXPECT_GE(m, std::min(f, c)) << shift;
        EXPECT_LE(m, std::max(f, c)) << shift;
    }
    EXPECT_NE(mixed, frame);
    EXPECT_NE(mixed, client);
    EXPECT_TRUE(sim::WriteScreenPng(kivo::test::OutputPath("dpi/unaware_stretched.png")));

    // The mouse moves over display pixels; the program sees its own points, and its own
    // SetCursorPos lands where it says.
    ClearLog();
    sim::MouseMove(226, 181);
    sim::PumpMessages();
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 150);
    EXPECT_EQ(cursor.y, 120);
    const auto moves = Seen({WM_MOUSEMOVE});
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.back().LParam), 150 - origin.x);
    for (int x : {0, 1, 101, 133, 399}) {
        SetCursorPos(x, 7);
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, x);
        EXPECT_EQ(sim::DisplayToScreen(sim::ScreenToDisplay(POINT{x, 7})).x, x);
    }
    sim::MouseMove(599, 449);
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 399);
    EXPECT_EQ(cursor.y, 299);
}

TEST_F(DpiTest, AnAwareProcessIsShownAsItDraws) {
    sim::GetSettings().Dpi = 144;
    EXPECT_TRUE(sim::DisplayStretched());
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    EXPECT_FALSE(sim::DisplayStretched());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    const RECT display = sim::DisplayScreen(), seen = sim::VirtualScreen();
    EXPECT_TRUE(EqualRect(&display, &seen));
}

class MonitorMoves : public DpiTest {
protected:
    void SetUp() override {
        DpiTest::SetUp();
        sim::GetSettings().ScreenWidth = 800;
        sim::GetSettings().ScreenHeight = 600;
        sim::GetSettings().Dpi = 96;
        sim::GetSettings().Second = {800, 600, 192};
    }
    // The DPI messages a window got, in order.
    std::vector<UINT> DpiMessages(HWND AWindow) const {
        std::vector<UINT> messages;
        for (const auto& m : FLog)
            if (m.Window == AWindow &&
                (m.Message == WM_GETDPISCALEDSIZE || m.Message == WM_DPICHANGED))
                messages.push_back(m.Message);
        return messages;
    }
};

TEST_F(MonitorMoves, APerMonitorV2WindowIsAskedItsSizeThenToldTheNewDpi) {
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    HWND h = MakeWindow(100, 100, 300, 200);
    ASSERT_EQ(GetDpiForWindow(h), 96u);
    RECT suggested{};
    WPARAM dpiWord = 0;
    SIZE pending{};
    std::optional<SIZE> wanted; // what the window answers WM_GETDPISCALEDSIZE with, if anything
    Overrides()[h] = [&](HWND AWnd, UINT AMsg, WPARAM AW, LPARAM AL) -> std::optional<LRESULT> {
        if (AMsg == WM_GETDPISCALEDSIZE) {
            pending = *reinterpret_cast<SIZE*>(AL);
            if (!wanted)
                return FALSE;
            *reinterpret_cast<SIZE*>(AL) = *wanted;
            return TRUE;
        }
        if (AMsg != WM_DPICHANGED)
            return std::nullopt;
        dpiWord = AW;
        suggested = *reinterpret_cast<RECT*>(AL);
        SetWindowPos(AWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    };
    FLog.clear();
    // Most of the window on the second monitor.
    SetWindowPos(h, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(DpiMessages(h), (std::vector<UINT>{WM_GETDPISCALEDSIZE, WM_DPICHANGED}));
    EXPECT_EQ(GetDpiForWindow(h), 192u);
    EXPECT_EQ(dpiWord, MAKEWPARAM(192, 192));
    // Asked with the window's pending size, as Microsoft documents it.
    EXPECT_EQ(pending.cx, 300);
    EXPECT_EQ(pending.cy, 200);
    // v2: the client area doubles and the frame of 192 DPI goes round it.
    const int clientW = 300 - 8, clientH = 200 - 4 - 22 - 4;
    EXPECT_EQ(suggested.left, 700);
    EXPECT_EQ(suggested.right - suggested.left, 2 * clientW + 2 * 5);
    EXPECT_EQ(suggested.bottom - suggested.top, 2 * clientH + 5 + 43 + 5);
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 2 * clientW);
    EXPECT_EQ(client.bottom, 2 * clientH);

    // Back to the primary: told again, and a move within one monitor tells nothing.
    FLog.clear();
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(GetDpiForWindow(h), 96u);
    EXPECT_EQ(suggested.right - suggested.left, 300);
    FLog.clear();
    SetWindowPos(h, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(DpiMessages(h).empty());

    // A window that answers with a size of its own is offered that size.
    wanted = SIZE{450, 320};
    SetWindowPos(h, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(suggested.right - suggested.left, 450);
    EXPECT_EQ(suggested.bottom - suggested.top, 320);
}

TEST_F(MonitorMoves, AWindowThatKeepsItsSizeStillGetsTheFrameOfItsNewDpi) {
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitor);
    HWND h = MakeWindow(100, 100, 300, 200);
    FLog.clear();
    SetWindowPos(h, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Per-monitor v1 is not asked its size.
    EXPECT_EQ(DpiMessages(h), (std::vector<UINT>{WM_DPICHANGED}));
    RECT window{};
    GetWindowRect(h, &window);
    EXPECT_EQ(window.right - window.left, 300);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.y - window.top, 5 + 43);
}

TEST_F(MonitorMoves, AnUnawareWindowIsNeverTold) {
    HWND h = MakeWindow(100, 100, 300, 200);
    FLog.clear();
    SetWindowPos(h, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(DpiMessages(h).empty());
    EXPECT_EQ(GetDpiForWindow(h), 96u);
}

// ---- Pictures --------------------------------------------------------------------------------

class DpiScreenshots : public DpiTest {
protected:
    void SetUp() override {
        DpiTest::SetUp();
        sim::GetSettings().ScreenWidth = 540;
        sim::GetSettings().ScreenHeight = 360;
        SetCursorPos(539, 359);
    }
};

TEST_F(DpiScreenshots, TheFrameAt150And200PercentInEachLook) {
    const struct {
        const char* Name;
        Look Mode;
    } looks[] = {
        {"classic", Look::Classic}, {"themed", Look::Themed}, {"composited", Look::Composited}};
    for (UINT dpi : {144u, 192u}) {
        sim::ResetSettings();
        sim::GetSettings().ScreenWidth = 540;
        sim::GetSettings().ScreenHeight = 360;
        sim::GetSettings().Dpi = dpi;
        sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
        for (const auto& look : looks) {
            SCOPED_TRACE(std::string(look.Name) + " at " + std::to_string(dpi));
            SetLook(look.Mode);
            HWND h = MakeWindow(30, 24, 440, 260);
            EXPECT_TRUE(kivo::test::MatchesReference(
                ScreenImage(), "frame/dpi" + std::to_string(dpi) + "_" + look.Name, {24, 40}));
            DestroyWindow(h);
            sim::PumpMessages();
        }
    }
}

} // namespace
