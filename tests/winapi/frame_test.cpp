// The system frame DefWindowProcW provides: hit testing, painting in the three looks (against
// reference pictures), the update region of WM_NCPAINT, the caption text and activation look,
// cursors, and the message sequences of caption drags, clicks, buttons and system commands.
#include "frame_fixture.h"
#include "input_sequences.h"
#include "winapi/popups.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// ---- Hit testing ------------------------------------------------------------------------------

struct HitCase {
    int X, Y; // window coordinates
    LRESULT Expected;
};

LRESULT HitAt(HWND AWindow, int AX, int AY) {
    RECT r;
    GetWindowRect(AWindow, &r);
    return SendMessageW(AWindow, WM_NCHITTEST, 0, Pt(r.left + AX, r.top + AY));
}

TEST_F(FrameDesktop, HitTestCodesOfANormalWindow) {
    // 400 × 300: caption band y in [4, 26); icon x in [4, 30); buttons min [318, 344),
    // max [344, 370), close [370, 396).
    HWND h = MakeWindow(100, 100, 400, 300);
    const HitCase cases[] = {
        {200, 10, HTCAPTION},      {10, 10, HTSYSMENU},
        {29, 25, HTSYSMENU},       {30, 10, HTCAPTION},
        {317, 10, HTCAPTION},      {318, 10, HTMINBUTTON},
        {343, 25, HTMINBUTTON},    {344, 4, HTMAXBUTTON},
        {369, 10, HTMAXBUTTON},    {370, 10, HTCLOSE},
        {395, 25, HTCLOSE},        {200, 2, HTTOP},
        {2, 2, HTTOPLEFT},         {397, 1, HTTOPRIGHT},
        {14, 1, HTTOPLEFT},        {16, 1, HTTOP},
        {2, 12, HTTOPLEFT},        {2, 20, HTLEFT},
        {398, 150, HTRIGHT},       {2, 150, HTLEFT},
        {200, 298, HTBOTTOM},      {2, 298, HTBOTTOMLEFT},
        {10, 297, HTBOTTOMLEFT},   {398, 298, HTBOTTOMRIGHT},
        {398, 290, HTBOTTOMRIGHT}, {200, 150, HTCLIENT},
        {4, 26, HTCLIENT},         {-1, 10, HTNOWHERE},
        {400, 10, HTNOWHERE},      {200, 300, HTNOWHERE},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(HitAt(h, c.X, c.Y), c.Expected) << "at (" << c.X << ", " << c.Y << ")";
}

TEST_F(FrameDesktop, HitTestCodesOfAMaximisedWindowHaveNoBorders) {
    HWND h = MakeWindow(100, 100, 400, 300);
    ShowWindow(h, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(h, &r);
    ASSERT_TRUE(SameRect(r, RECT{-4, -4, 1284, 804}));
    // Screen points: the frame lies off the screen, the caption band is y in [0, 22).
    const HitCase cases[] = {
        {640, 10, HTCAPTION},    {0, 0, HTSYSMENU},      {25, 21, HTSYSMENU},
        {1279, 0, HTCLOSE},      {1254, 10, HTCLOSE},    {1253, 10, HTMAXBUTTON},
        {1202, 10, HTMINBUTTON}, {640, 400, HTCLIENT},   {0, 799, HTCLIENT},
        {-2, 400, HTBORDER},     {640, -2, HTBORDER},    {-4, -4, HTBORDER},
        {1283, 803, HTBORDER},   {1284, 400, HTNOWHERE},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, Pt(c.X, c.Y)), c.Expected)
            << "at screen (" << c.X << ", " << c.Y << ")";
    }
}

TEST_F(FrameDesktop, HitTestOfOtherFrameKinds) {
    // A dialog frame has no icon and no resize borders; a popup is all client.
    HWND dialog =
        MakeWindow(50, 50, 300, 200, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, WS_EX_DLGMODALFRAME);
    EXPECT_EQ(HitAt(dialog, 10, 10), HTCAPTION);
    EXPECT_EQ(HitAt(dialog, 2, 100), HTBORDER);
    EXPECT_EQ(HitAt(dialog, 280, 10), HTCLOSE);
    EXPECT_EQ(HitAt(dialog, 250, 10), HTCAPTION); // no minimise or maximise box
    HWND popup = MakeWindow(400, 400, 100, 80, WS_POPUP | WS_BORDER | WS_VISIBLE);
    EXPECT_EQ(HitAt(popup, 0, 0), HTCLIENT);
    EXPECT_EQ(HitAt(popup, 50, 40), HTCLIENT);
}

// ---- Cursors ----------------------------------------------------------------------------------

TEST_F(FrameDesktop, SetCursorPicksTheArrowOrAResizeCursor) {
    HWND h = MakeWindow(100, 100, 400, 300);
    const std::pair<LRESULT, int> cases[] = {
        {HTCAPTION, 32512},  {HTCLIENT, 32512},     {HTLEFT, 32644},    {HTRIGHT, 32644},
        {HTTOP, 32645},      {HTBOTTOM, 32645},     {HTTOPLEFT, 32642}, {HTBOTTOMRIGHT, 32642},
        {HTTOPRIGHT, 32643}, {HTBOTTOMLEFT, 32643}, {HTCLOSE, 32512},
    };
    for (const auto& [hit, cursor] : cases) {
        SetCursor(nullptr);
        EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, W(h), MAKELPARAM(WORD(hit), WM_MOUSEMOVE)), TRUE);
        EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), cursor) << "hit " << hit;
    }
}

// ---- Painting ---------------------------------------------------------------------------------

// A setting changed while programs run tells every window with the message the system sends
// for it, once, and its frame is painted again; nothing is told when the setting already has
// the value, and composition cannot change before release 6.0.
TEST_F(FrameDesktop, ASettingChangeTellsEveryWindowOnce) {
    HWND first = MakeWindow(10, 10, 300, 200);
    HWND second = MakeWindow(40, 40, 300, 200);
    const auto told = [this](UINT AMessage) {
        std::vector<HWND> windows;
        for (const auto& m : FLog)
            if (m.Message == AMessage)
                windows.push_back(m.Window);
        std::sort(windows.begin(), windows.end());
        return windows;
    };
    std::vector<HWND> both{first, second};
    std::sort(both.begin(), both.end());
    const struct {
        const char* Name;
        std::function<bool()> Change;
        UINT Message;
        WPARAM WParam;
    } cases[] = {
        {"themes", [] { return sim::ChangeThemes(false); }, WM_THEMECHANGED, 0},
        {"composition", [] { return sim::ChangeComposition(false); }, WM_DWMCOMPOSITIONCHANGED, 0},
        {"caption font", [] { return sim::ChangeCaptionFont(-15); }, WM_SETTINGCHANGE,
         SPI_SETNONCLIENTMETRICS},
        {"colour", [] { return sim::ChangeSysColor(COLOR_ACTIVECAPTION, RGB(1, 2, 3)); },
         WM_SYSCOLORCHANGE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearLog();
        ASSERT_TRUE(c.Change());
        EXPECT_EQ(told(c.Message), both);
        for (const auto& m : FLog) {
            if (m.Message == c.Message) {
                EXPECT_EQ(m.WParam, c.WParam);
            }
        }
        EXPECT_FALSE(told(WM_NCPAINT).empty()) << "the frames are painted again";
        ClearLog();
        EXPECT_FALSE(c.Change()) << "the same value again";
        EXPECT_TRUE(told(c.Message).empty());
    }
    // The metrics' area is named as the system names it.
    ClearLog();
    ASSERT_TRUE(sim::ChangeCaptionFont(-12));
    const auto change = std::find_if(FLog.begin(), FLog.end(),
                                     [](const auto& m) { return m.Message == WM_SETTINGCHANGE; });
    ASSERT_NE(change, FLog.end());
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(change->LParam)), u"WindowMetrics");

    sim::GetSettings().VersionMajor = 5;
    EXPECT_FALSE(sim::ChangeComposition(true));
    EXPECT_FALSE(sim::GetSettings().Composition);
}

class FrameScreenshots : public FrameDesktop {
protected:
    void SetUp() override {
        FrameDesktop::SetUp();
        sim::GetSettings().ScreenWidth = 360;
        sim::GetSettings().ScreenHeight = 240;
        SetCursorPos(359, 239);
    }
    void Expect(const std::string& AName) {
        EXPECT_TRUE(MatchesReference(ScreenImage(), "frame/" + AName, {24, 40}));
    }
};

struct LookCase {
    const char* Name;
    kivo::test::Look Mode;
};
const LookCase kLooks[] = {
    {"classic", Look::Classic}, {"themed", Look::Themed}, {"composited", Look::Composited}};

TEST_F(FrameScreenshots, PlainCaptionedWindowInEachLook) {
    for (const LookCase& look : kLooks) {
        SCOPED_TRACE(look.Name);
        SetLook(look.Mode);
        HWND h = MakeWindow(30, 24, 300, 180);
        Expect(std::string(look.Name) + "_active");
        // The frame follows WM_NCACTIVATE, also while the window stays the active one.
        EXPECT_EQ(SendMessageW(h, WM_NCACTIVATE, FALSE, 0), TRUE);
        Expect(std::string(look.Name) + "_inactive");
        SendMessageW(h, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        sim::PumpMessages();
        Expect(std::string(look.Name) + "_maximized");
        DestroyWindow(h);
    }
}

TEST_F(FrameDesktop, WindowPaintingBlackOverGlassShowsTheGlass) {
    // The same window twice: once the system clears its frame, once the window paints it black
    // itself (plain GDI: alpha 0). With DWMWA_ALLOW_NCPAINT both must show the same glass; a
    // coloured GDI fill adds its colour to the glass; without glass, black is black.
    sim::GetSettings().ScreenWidth = 360;
    sim::GetSettings().ScreenHeight = 240;
    SetCursorPos(359, 239);
    SetLook(Look::Composited);
    HWND h = MakeWindow(30, 24, 300, 180);
    const BOOL allow = TRUE;
    ASSERT_EQ(DwmSetWindowAttribute(h, DWMWA_ALLOW_NCPAINT, &allow, sizeof(allow)), S_OK);
    SendMessageW(h, WM_NCPAINT, 1, 0);
    const Image cleared = ScreenImage();

    COLORREF paint = RGB(0, 0, 0);
    Overrides()[h] = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_NCPAINT)
            return std::nullopt;
        HDC dc = GetWindowDC(w);
        HBRUSH brush = CreateSolidBrush(paint);
        const RECT caption{0, 0, 300, 26};
        FillRect(dc, &caption, brush);
        DeleteObject(brush);
        ReleaseDC(w, dc);
        return 0;
    };
    SendMessageW(h, WM_NCPAINT, 1, 0);
    const Image black = ScreenImage();
    EXPECT_TRUE(MatchesReference(black, "frame/glass_black_caption", {24, 40}));
    // Away from the buttons the caption is glass alone: tinted and lighter than black.
    for (const POINT p : {POINT{120, 30}, POINT{60, 26}, POINT{250, 40}}) {
        EXPECT_EQ(black.At(p.x, p.y), cleared.At(p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_GT(black.At(p.x, p.y) & 0xFF, 80u);
    }

    paint = RGB(120, 0, 0);
    SendMessageW(h, WM_NCPAINT, 1, 0);
    const Image red = ScreenImage();
    const std::uint32_t glass = cleared.At(120, 30), tinted = red.At(120, 30);
    EXPECT_EQ(((tinted >> 16) & 0xFF), std::min(255u, ((glass >> 16) & 0xFF) + 120));
    EXPECT_EQ(tinted & 0xFFFF, glass & 0xFFFF);

    // With composition off the same painting is opaque black.
    paint = RGB(0, 0, 0);
    SetLook(Look::Themed);
    SendMessageW(h, WM_NCPAINT, 1, 0);
    EXPECT_EQ(ScreenImage().At(120, 30), 0xFF000000u);
}

class NcPaintRegion : public FrameDesktop, public ::testing::WithParamInterface<LookCase> {};

TEST_P(NcPaintRegion, NothingOutsideTheUpdateRegionChanges) {
    SetLook(GetParam().Mode);
    HWND h = MakeWindow(100, 100, 300, 200);
    // Paint the whole surface a colour no frame uses, then repaint the frame inside a region
    // that covers the right part of the caption and reaches into the client area.
    constexpr std::uint32_t magenta = 0x00FF00FFu;
    HDC dc = GetWindowDC(h);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    const RECT all{0, 0, 300, 200};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);

    const RECT update{100 + 150, 100 + 2, 100 + 280, 100 + 60}; // screen coordinates
    HRGN region = CreateRectRgnIndirect(&update);
    SendMessageW(h, WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    DeleteObject(region);

    const Image image = WindowImage(h);
    int changed = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const bool inside = x >= 150 && x < 280 && y >= 2 && y < 60;
            const bool client = x >= 4 && x < 296 && y >= 26 && y < 196;
            if (!inside || client) {
                ASSERT_EQ(image.At(x, y), magenta) << "(" << x << ", " << y << ")";
            } else {
                changed += image.At(x, y) != magenta;
            }
        }
    EXPECT_GT(changed, 130 * 20);

    // 1 means the whole frame: every frame pixel is painted.
    SendMessageW(h, WM_NCPAINT, 1, 0);
    const Image whole = WindowImage(h);
    for (int y = 0; y < whole.Height; ++y)
        for (int x = 0; x < whole.Width; ++x) {
            const bool client = x >= 4 && x < 296 && y >= 26 && y < 196;
            if (!client) {
                ASSERT_NE(whole.At(x, y), magenta) << "(" << x << ", " << y << ")";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Looks, NcPaintRegion, ::testing::ValuesIn(kLooks),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameDesktop, SetTextRepaintsTheCaptionAtOnce) {
    SetLook(Look::Classic);
    HWND h = MakeWindow(100, 100, 300, 200);
    const Image before = WindowImage(h);
    ClearLog();
    ASSERT_TRUE(SetWindowTextW(h, u"Another caption, longer"));
    const Image after = WindowImage(h);
    EXPECT_TRUE(Seen({WM_NCPAINT}).empty());
    int changed = 0;
    for (int x = 30; x < 250; ++x)
        for (int y = 4; y < 26; ++y)
            changed += before.At(x, y) != after.At(x, y);
    EXPECT_GT(changed, 50);
    WCHAR text[64];
    EXPECT_EQ(GetWindowTextW(h, text, 64), 23);
    EXPECT_EQ(std::u16string(text), u"Another caption, longer");
}

TEST_F(FrameDesktop, NcActivateWithMinusOneChangesTheStateWithoutPainting) {
    SetLook(Look::Themed);
    HWND h = MakeWindow(100, 100, 300, 200);
    const Image active = WindowImage(h);
    EXPECT_EQ(SendMessageW(h, WM_NCACTIVATE, FALSE, -1), TRUE);
    EXPECT_EQ(WindowImage(h).Pixels, active.Pixels);
    SendMessageW(h, WM_NCPAINT, 1, 0);
    EXPECT_NE(WindowImage(h).Pixels, active.Pixels);
}

} // namespace

// ---- Message sequences ------------------------------------------------------------------------

namespace {

class FrameSequences : public FrameDesktop {
protected:
    // A at (100, 100) 400 × 300 and B at (600, 100); B was made last and is active. A's caption
    // band is y in [104, 126); its icon x in [104, 130); its close button x in [470, 496).
    void SetUp() override {
        FrameDesktop::SetUp();
        SetLook(Look::Themed);
        A = MakeWindow(100, 100, 400, 300);
        B = MakeWindow(600, 100, 400, 300);
        ClearLog();
    }
    // What A and B heard (a menu window's own messages are the menu's business).
    std::vector<Msg> Seen() const {
        std::vector<Msg> out =
            FrameDesktop::Seen({WM_NCHITTEST,       WM_SETCURSOR,     WM_NCMOUSEMOVE,
                                WM_MOUSEMOVE,       WM_MOUSEACTIVATE, WM_NCACTIVATE,
                                WM_ACTIVATE,        WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
                                WM_NCLBUTTONDBLCLK, WM_LBUTTONDOWN,   WM_LBUTTONUP,
                                WM_SYSCOMMAND,      WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE,
                                WM_CAPTURECHANGED,  WM_MOVE,          WM_SIZE,
                                WM_CLOSE,           WM_DESTROY,       WM_ENTERMENULOOP,
                                WM_EXITMENULOOP});
        std::erase_if(out, [&](const Msg& m) { return m.Window != A && m.Window != B; });
        return out;
    }
    HWND A = nullptr, B = nullptr;
};

struct SequenceCase {
    const char* Name;
    bool ActivateAFirst;
    std::vector<InputStep> Steps;
    std::function<std::vector<Msg>(HWND A, HWND B)> Expected;
};

TEST_F(FrameSequences, MessagesMatchTheRealSystem) {
    const LPARAM caption = Pt(200, 110);
    const auto pressCaption = [&](HWND a) {
        return Join(MoveOverFrame(a, caption, HTCAPTION),
                    {
                        {a, WM_NCHITTEST, 0, caption},
                        {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                        {a, WM_NCLBUTTONDOWN, HTCAPTION, caption},
                        {a, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, caption},
                        {a, WM_ENTERSIZEMOVE, 0, 0},
                    });
    };
    const std::vector<SequenceCase> cases = {
        {"move over the caption",
         true,
         {{InputStep::Move, 200, 110}},
         [&](HWND a, HWND) { return MoveOverFrame(a, caption, HTCAPTION); }},
        {"press and release on the caption of the active window",
         true,
         {{InputStep::Move, 200, 110}, {InputStep::Down}, {InputStep::Up}},
         [&](HWND a, HWND) {
             return Join(pressCaption(a),
                         {{a, WM_CAPTURECHANGED, 0, 0}, {a, WM_EXITSIZEMOVE, 0, 0}});
         }},
        // As a probe on Wine shows (tools/probes): DefWindowProc answers MA_NOACTIVATE to a
        // left press on the caption and activates the window in its WM_NCLBUTTONDOWN, before
        // the move starts.
        {"press and release on the caption of an inactive window",
         false,
         {{InputStep::Move, 200, 110}, {InputStep::Down}, {InputStep::Up}},
         [&](HWND a, HWND b) {
             return Join(MoveOverFrame(a, caption, HTCAPTION),
                         {
                             {a, WM_NCHITTEST, 0, caption},
                             {a, WM_MOUSEACTIVATE, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                             {a, WM_NCLBUTTONDOWN, HTCAPTION, caption},
                             {b, WM_NCACTIVATE, FALSE, 0},
                             {b, WM_ACTIVATE, WA_INACTIVE, L(a)},
                             {a, WM_NCACTIVATE, TRUE, 0},
                             {a, WM_ACTIVATE, WA_CLICKACTIVE, L(b)},
                             {a, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, caption},
                             {a, WM_ENTERSIZEMOVE, 0, 0},
                             {a, WM_CAPTURECHANGED, 0, 0},
                             {a, WM_EXITSIZEMOVE, 0, 0},
                         });
         }},
        {"a caption drag",
         true,
         {{InputStep::Move, 200, 110},
          {InputStep::Down},
          {InputStep::Move, 230, 120},
          {InputStep::Move, 250, 150},
          {InputStep::Up}},
         [&](HWND a, HWND) {
             // WM_MOVE carries the client area's new top-left.
             // The moves re-hit-test the still cursor once the loop has given the mouse back.
             const LPARAM grip = Pt(250, 150);
             return Join(Join(pressCaption(a), {{a, WM_MOVE, 0, Pt(134, 136)},
                                                {a, WM_MOVE, 0, Pt(154, 166)},
                                                {a, WM_CAPTURECHANGED, 0, 0},
                                                {a, WM_EXITSIZEMOVE, 0, 0}}),
                         MoveOverFrame(a, grip, HTCAPTION));
         }},
        {"a double click on the caption",
         true,
         {{InputStep::Move, 200, 110}, {InputStep::DoubleClick}},
         [&](HWND a, HWND) {
             std::vector<Msg> out = Join(pressCaption(a), {{a, WM_CAPTURECHANGED, 0, 0},
                                                           {a, WM_EXITSIZEMOVE, 0, 0},
                                                           {a, WM_NCHITTEST, 0, caption}});
             return Join(out, {
                                  {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                                  {a, WM_NCLBUTTONDBLCLK, HTCAPTION, caption},
                                  {a, WM_SYSCOMMAND, SC_MAXIMIZE, caption},
                                  {a, WM_SIZE, SIZE_MAXIMIZED, Pt(1280, 778)},
                                  {a, WM_MOVE, 0, Pt(0, 22)},
                                  // The release lands in the maximised window's client area.
                                  {a, WM_NCHITTEST, 0, caption},
                                  {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
                                  {a, WM_LBUTTONUP, 0, Pt(200, 88)},
                                  // The window changed under the still cursor: a move follows.
                                  {a, WM_NCHITTEST, 0, caption},
                                  {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                  {a, WM_MOUSEMOVE, 0, Pt(200, 88)},
                              });
         }},
        {"a press on the icon opens the system menu; Escape closes it",
         true,
         {{InputStep::Move, 110, 110},
          {InputStep::Down},
          {InputStep::Up},
          {InputStep::Key, VK_ESCAPE}},
         [&](HWND a, HWND) {
             const LPARAM icon = Pt(110, 110);
             return Join(MoveOverFrame(a, icon, HTSYSMENU),
                         {
                             {a, WM_NCHITTEST, 0, icon},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTSYSMENU, WM_LBUTTONDOWN)},
                             {a, WM_NCLBUTTONDOWN, HTSYSMENU, icon},
                             {a, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, icon},
                             {a, WM_ENTERMENULOOP, TRUE, 0},
                             {a, WM_EXITMENULOOP, TRUE, 0},
                             // The closed menu uncovered the cursor: hover is found again.
                             {a, WM_NCHITTEST, 0, icon},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTSYSMENU, WM_MOUSEMOVE)},
                             {a, WM_NCMOUSEMOVE, HTSYSMENU, icon},
                         });
         }},
        {"a press on the close button",
         true,
         {{InputStep::Move, 480, 110}, {InputStep::Down}, {InputStep::Up}},
         [&](HWND a, HWND b) {
             const LPARAM close = Pt(480, 110);
             return Join(MoveOverFrame(a, close, HTCLOSE),
                         {
                             {a, WM_NCHITTEST, 0, close},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCLOSE, WM_LBUTTONDOWN)},
                             {a, WM_NCLBUTTONDOWN, HTCLOSE, close},
                             {a, WM_CAPTURECHANGED, 0, 0},
                             {a, WM_SYSCOMMAND, SC_CLOSE, close},
                             {a, WM_CLOSE, 0, 0},
                             {a, WM_NCACTIVATE, FALSE, 0},
                             {a, WM_ACTIVATE, WA_INACTIVE, 0},
                             {a, WM_DESTROY, 0, 0},
                             {b, WM_NCACTIVATE, TRUE, 0},
                             {b, WM_ACTIVATE, WA_ACTIVE, 0},
                         });
         }},
        {"SC_MAXIMIZE then SC_RESTORE",
         true,
         {{InputStep::Send, SC_MAXIMIZE}, {InputStep::Send, SC_RESTORE}},
         [&](HWND a, HWND) {
             return std::vector<Msg>{
                 {a, WM_SYSCOMMAND, SC_MAXIMIZE, 0},
                 {a, WM_SIZE, SIZE_MAXIMIZED, Pt(1280, 778)},
                 {a, WM_MOVE, 0, Pt(0, 22)},
                 {a, WM_SYSCOMMAND, SC_RESTORE, 0},
                 {a, WM_SIZE, SIZE_RESTORED, Pt(392, 270)},
                 {a, WM_MOVE, 0, Pt(104, 126)},
             };
         }},
    };
    std::vector<std::string> events;
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sim::ResetDesktop();
        SetUp();
        if (c.ActivateAFirst) {
            SetForegroundWindow(A);
            sim::PumpMessages();
            ClearLog();
        }
        Play(c.Steps, A);
        sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
        sim::PumpMessages();
        sim::SetEventSink({});
        EXPECT_EQ(Seen(), c.Expected(A, B));
    }
    // Only the icon opened a menu, under the icon.
    EXPECT_EQ(events, std::vector<std::string>{"menu: 104 126"});
}

} // namespace

// ---- Caption buttons, the move loop and system commands ---------------------------------------

namespace {

std::uint32_t WindowPixel(HWND AWindow, int AX, int AY) {
    HDC dc = GetWindowDC(AWindow);
    const std::uint32_t pixel = ReadImage(dc).At(AX, AY);
    ReleaseDC(AWindow, dc);
    return pixel;
}

// The mouse over a caption button: the themed frame paints that button hot straight into the
// frame (no WM_NCPAINT, nothing else of the caption touched) and asks for WM_NCMOUSELEAVE,
// which paints it normal again. The classic caption buttons have no hot look.
TEST_F(FrameDesktop, CaptionButtonsTurnHotUnderTheMouseInTheThemedLook) {
    for (const Look look : {Look::Themed, Look::Classic}) {
        SCOPED_TRACE(look == Look::Themed ? "themed" : "classic");
        SetLook(look);
        sim::MouseMove(0, 0);
        HWND h = MakeWindow(100, 100, 400, 300);
        const Image before = WindowImage(h);
        ClearLog();
        sim::MouseMove(100 + 357, 115); // the maximise button, window x in [344, 370)
        sim::PumpMessages();
        const Image hot = WindowImage(h);
        EXPECT_TRUE(Seen({WM_NCPAINT}).empty());
        int changed = 0;
        for (int y = 0; y < hot.Height; ++y)
            for (int x = 0; x < hot.Width; ++x)
                if (hot.At(x, y) != before.At(x, y)) {
                    ++changed;
                    EXPECT_TRUE(x >= 344 && x < 370 && y >= 4 && y < 26) << x << "," << y;
                }
        EXPECT_EQ(changed > 0, look == Look::Themed);
        sim::MouseMove(300, 250); // the client area
        sim::PumpMessages();
        EXPECT_EQ(Seen({WM_NCMOUSELEAVE}).size(), 1u);
        EXPECT_EQ(WindowImage(h).Pixels, before.Pixels);
        DestroyWindow(h);
    }
}

// While the mouse drags the window or holds a caption button down, the program goes on: its
// timers fire and its posted messages arrive before the loop ends.
TEST_F(FrameDesktop, TheFrameLoopsDispatchTimersAndPostedMessages) {
    struct Case {
        const char* Name;
        POINT Press;
        UINT LoopEnd; // the message the loop ends with
    };
    const Case cases[] = {
        {"the move loop", {200, 112}, WM_EXITSIZEMOVE},
        {"caption button tracking", {100 + 331, 112}, WM_CAPTURECHANGED},
    };
    SetLook(Look::Themed); // on glass the compositor owns the caption buttons
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND h = MakeWindow(100, 100, 400, 300);
        SetTimer(h, 7, 50, nullptr);
        int step = 0;
        sim::SetInputProvider([&] {
            switch (step++) {
            case 0:
                sim::AdvanceClock(60);
                return true;
            case 1:
                PostMessageW(h, WM_USER + 3, 0, 0);
                return true;
            case 2:
                sim::MouseMove(c.Press.x, c.Press.y + 200); // off any button: no command
                sim::MouseUp();
                return true;
            default:
                return false;
            }
        });
        sim::MouseMove(c.Press.x, c.Press.y);
        sim::MouseDown();
        ClearLog();
        sim::PumpMessages();
        sim::SetInputProvider({});
        const std::vector<Msg> seen = Seen({WM_TIMER, WM_USER + 3, c.LoopEnd});
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].Message, WM_TIMER);
        EXPECT_EQ(seen[1].Message, WM_USER + 3);
        EXPECT_EQ(seen[2].Message, c.LoopEnd);
        EXPECT_TRUE(Seen({WM_SYSCOMMAND}).size() <= 1u); // only the move's own SC_MOVE
        KillTimer(h, 7);
        DestroyWindow(h);
        sim::PumpMessages();
    }
}

TEST_F(FrameDesktop, ARightClickOnTheCaptionOpensTheSystemMenuAndAltF4Closes) {
    SetLook(Look::Themed);
    HWND h = MakeWindow(100, 100, 400, 300);
    std::vector<std::string> events;
    sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
    sim::SetInputProvider([] { return sim::DismissMenu(); });
    sim::MouseMove(250, 112);
    sim::MouseDown(VK_RBUTTON);
    sim::MouseUp(VK_RBUTTON);
    ClearLog();
    sim::PumpMessages();
    sim::SetInputProvider({});
    sim::SetEventSink({});
    EXPECT_EQ(events, std::vector<std::string>{"menu: 250 112"}); // at the point
    EXPECT_EQ(Seen({WM_CONTEXTMENU}).size(), 1u);
    // A right click in the client area is the program's business: no menu.
    sim::MouseMove(250, 250);
    sim::MouseDown(VK_RBUTTON);
    sim::MouseUp(VK_RBUTTON);
    sim::PumpMessages();
    EXPECT_EQ(events.size(), 1u);

    ClearLog();
    sim::KeyDown(VK_MENU);
    sim::KeyDown(VK_F4);
    sim::KeyUp(VK_F4);
    sim::KeyUp(VK_MENU);
    sim::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Seen({WM_SYSCOMMAND}), (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_CLOSE, 0}}));
    // F4 alone does nothing.
    HWND other = MakeWindow(100, 100, 400, 300);
    sim::KeyDown(VK_F4);
    sim::KeyUp(VK_F4);
    sim::PumpMessages();
    EXPECT_TRUE(IsWindow(other));
}

// The keys that enter a menu bar ask for it on their release, with SC_KEYMENU and lParam 0: F10,
// and Alt pressed and released with no key between. Alt with a character asks with the
// character (WM_SYSCHAR); Alt+Space opens the system menu under the icon.
TEST_F(FrameDesktop, MenuBarKeysAskForTheMenuOnTheirRelease) {
    struct Case {
        const char* Name;
        std::vector<std::pair<int, bool>> Keys; // key, down
        std::vector<LPARAM> KeyMenus;           // the SC_KEYMENU lParams seen
    };
    const Case cases[] = {
        {"F10", {{VK_F10, true}, {VK_F10, false}}, {0}},
        {"Alt alone", {{VK_MENU, true}, {VK_MENU, false}}, {0}},
        {"Alt held (repeats) then released",
         {{VK_MENU, true}, {VK_MENU, true}, {VK_MENU, false}},
         {0}},
        {"Alt+X", {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}}, {'x'}},
        {"Alt+F10", {{VK_MENU, true}, {VK_F10, true}, {VK_F10, false}, {VK_MENU, false}}, {}},
        // As Wine answers (probed): an ordinary key between leaves the request, and so does
        // Shift before Alt; with Ctrl held Alt is an ordinary key.
        {"F10 with an ordinary key between",
         {{VK_F10, true}, {VK_LEFT, true}, {VK_F10, false}},
         {0}},
        {"Shift+Alt",
         {{VK_SHIFT, true}, {VK_MENU, true}, {VK_MENU, false}, {VK_SHIFT, false}},
         {0}},
        {"Ctrl+Alt",
         {{VK_CONTROL, true}, {VK_MENU, true}, {VK_MENU, false}, {VK_CONTROL, false}},
         {}},
        {"Left", {{VK_LEFT, true}, {VK_LEFT, false}}, {}},
    };
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::PumpMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearLog();
        for (const auto& [key, down] : c.Keys)
            down ? sim::KeyDown(key) : sim::KeyUp(key);
        sim::PumpMessages();
        std::vector<LPARAM> keyMenus;
        for (const Msg& m : Seen({WM_SYSCOMMAND}))
            if ((m.WParam & 0xFFF0) == SC_KEYMENU)
                keyMenus.push_back(m.LParam);
        EXPECT_EQ(keyMenus, c.KeyMenus);
    }

    std::vector<std::string> events;
    sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
    sim::SetInputProvider([] { return sim::DismissMenu(); });
    ClearLog();
    sim::KeyDown(VK_MENU);
    sim::KeyDown(VK_SPACE);
    sim::KeyUp(VK_SPACE);
    sim::KeyUp(VK_MENU);
    sim::PumpMessages();
    sim::SetInputProvider({});
    sim::SetEventSink({});
    const std::vector<Msg> chars = Seen({WM_SYSCHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].WParam, WPARAM(' '));
    EXPECT_TRUE(chars[0].LParam & (1 << 29)); // Alt held
    EXPECT_EQ(Seen({WM_SYSCOMMAND}), (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_KEYMENU, ' '}}));
    EXPECT_EQ(events, std::vector<std::string>{"menu: 104 126"}); // under the icon
    EXPECT_TRUE(GetMenu(h) == nullptr);
}

// A press on a sizing border starts SC_SIZE: the held edges follow the mouse within the track
// sizes WM_GETMINMAXINFO gives, which also places and sizes a maximised window.
TEST_F(FrameDesktop, BordersSizeTheWindowWithinWhatWmGetMinMaxInfoAllows) {
    SetLook(Look::Classic);
    struct Case {
        const char* Name;
        POINT Press; // on the window at (100, 100) 400 × 300
        POINT To;
        RECT Expected;
    };
    const Case cases[] = {
        {"right border", {498, 250}, {598, 260}, {100, 100, 600, 400}},
        {"bottom-right corner", {498, 398}, {548, 448}, {100, 100, 550, 450}},
        {"left border, as far as the smallest width", {101, 250}, {480, 250}, {300, 100, 500, 400}},
        {"top border", {250, 101}, {250, 51}, {100, 50, 500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND h = MakeWindow(100, 100, 400, 300);
        Overrides()[h] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m != WM_GETMINMAXINFO)
                return std::nullopt;
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMinTrackSize = {200, 100};
            info->ptMaxSize = {640, 480};
            info->ptMaxPosition = {10, 20};
            return 0;
        };
        sim::MouseMove(c.Press.x, c.Press.y);
        sim::MouseDown();
        sim::MouseMove(c.To.x, c.To.y);
        sim::MouseUp();
        ClearLog();
        sim::PumpMessages();
        RECT r{};
        GetWindowRect(h, &r);
        EXPECT_TRUE(SameRect(r, c.Expected))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        const std::vector<Msg> sys = Seen({WM_SYSCOMMAND});
        ASSERT_FALSE(sys.empty());
        EXPECT_EQ(sys[0].WParam & 0xFFF0, SC_SIZE);
        EXPECT_FALSE(Seen({WM_GETMINMAXINFO}).empty());
        EXPECT_EQ(Seen({WM_EXITSIZEMOVE}).size(), 1u);
        // Maximised where the window says.
        SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        GetWindowRect(h, &r);
        EXPECT_TRUE(SameRect(r, RECT{10, 20, 650, 500}));
        Overrides().clear();
        DestroyWindow(h);
        sim::MouseMove(0, 0);
        sim::PumpMessages();
    }
}

TEST_F(FrameDesktop, CaptionButtonShowsPushedOnlyWhileTheMouseIsOverIt) {
    // Press the close button, move off, back on, off again and release: no command. The face
    // looks pushed exactly while the mouse is over it.
    SetLook(Look::Themed);
    HWND h = MakeWindow(100, 100, 400, 300);
    const std::uint32_t normal = WindowPixel(h, 383, 20); // inside the close button's face
    std::vector<std::uint32_t> looks;
    int step = 0;
    sim::SetInputProvider([&] {
        looks.push_back(WindowPixel(h, 383, 20));
        switch (step++) {
        case 0:
            sim::MouseMove(300, 250);
            return true; // off: the client area
        case 1:
            sim::MouseMove(480, 115);
            return true; // back over the button
        case 2:
            sim::MouseMove(480, 140);
            return true; // off again
        case 3:
            sim::MouseUp();
            return true;
        default:
            return false;
        }
    });
    sim::MouseMove(480, 112);
    sim::MouseDown();
    ClearLog();
    sim::PumpMessages();
    sim::SetInputProvider({});
    ASSERT_EQ(looks.size(), 4u);
    EXPECT_NE(looks[0], normal);
    EXPECT_EQ(looks[1], normal);
    EXPECT_EQ(looks[2], looks[0]);
    EXPECT_EQ(looks[3], normal);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(Seen({WM_SYSCOMMAND}).empty());
    EXPECT_EQ(WindowPixel(h, 383, 20), normal);
}

TEST_F(FrameDesktop, CaptionButtonsSendTheirCommands) {
    struct Case {
        int X;
        bool Maximized;
        WPARAM Command;
    };
    // Buttons of a window at (100, 100), 400 wide: min [418, 444), max [444, 470).
    const Case cases[] = {{430, false, SC_MINIMIZE}, {455, false, SC_MAXIMIZE}};
    for (const Case& c : cases) {
        HWND h = MakeWindow(100, 100, 400, 300);
        SetForegroundWindow(h);
        sim::PumpMessages();
        ClearLog();
        sim::MouseMove(c.X, 112);
        sim::MouseDown();
        sim::MouseUp();
        sim::PumpMessages();
        const std::vector<Msg> commands = Seen({WM_SYSCOMMAND});
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].WParam, c.Command);
        DestroyWindow(h);
    }
    // While maximised the middle button restores.
    HWND h = MakeWindow(100, 100, 400, 300);
    ShowWindow(h, SW_MAXIMIZE);
    sim::PumpMessages();
    ClearLog();
    sim::MouseMove(1240, 10);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_EQ(Seen({WM_SYSCOMMAND}),
              (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_RESTORE, Pt(1240, 10)}}));
    EXPECT_FALSE(IsZoomed(h));
}

TEST_F(FrameDesktop, DisabledMaximiseButtonDoesNothing) {
    HWND h = MakeWindow(100, 100, 400, 300, (WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX) | WS_VISIBLE);
    SetForegroundWindow(h);
    sim::MouseMove(455, 112);
    sim::MouseDown();
    sim::MouseUp();
    sim::DoubleClick(); // nor does a double click on the caption maximise it
    sim::PumpMessages();
    sim::MouseMove(250, 112);
    sim::DoubleClick();
    sim::PumpMessages();
    EXPECT_FALSE(IsZoomed(h));
}

TEST_F(FrameDesktop, MoveLoopFollowsTheMouseAndEscapeCancels) {
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::MouseMove(200, 110);
    sim::MouseDown();
    sim::MouseMove(150, 300);
    sim::MouseMove(-50, 20); // the cursor stops at the screen's edge; the window may leave it
    sim::MouseUp();
    sim::PumpMessages();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{-100, 10, 300, 310}));
    EXPECT_EQ(GetCapture(), nullptr);

    sim::MouseMove(0, 20);
    sim::MouseDown();
    sim::MouseMove(300, 300);
    sim::KeyDown(VK_ESCAPE);
    sim::MouseUp();
    sim::PumpMessages();
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{-100, 10, 300, 310}));
}

TEST_F(FrameDesktop, MaximisedWindowDoesNotMove) {
    HWND h = MakeWindow(100, 100, 400, 300);
    SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    sim::PumpMessages();
    ClearLog();
    sim::MouseMove(600, 10);
    sim::MouseDown();
    sim::MouseMove(700, 200);
    sim::MouseUp();
    sim::PumpMessages();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{-4, -4, 1284, 804}));
    EXPECT_TRUE(Seen({WM_ENTERSIZEMOVE, WM_MOVE}).empty());
}

TEST_F(FrameDesktop, SystemCommandsIgnoreTheLowFourBits) {
    HWND h = MakeWindow(100, 100, 400, 300);
    SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE + 2, 0);
    EXPECT_TRUE(IsZoomed(h));
    SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE + 9, 0);
    EXPECT_FALSE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, RECT{100, 100, 500, 400}));
    SendMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE + 1, 0);
    EXPECT_TRUE(IsIconic(h));
    SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE + 15, 0);
    EXPECT_FALSE(IsWindow(h));
}

// ---- The compositor's caption buttons on glass ------------------------------------------------

TEST_F(FrameDesktop, GlassButtonsWorkWhateverTheWindowReports) {
    // The window says HTCAPTION all over its frame; on glass its close button still closes it,
    // shows hot under the mouse and pushed while pressed.
    sim::GetSettings().ScreenWidth = 600;
    sim::GetSettings().ScreenHeight = 400;
    SetLook(Look::Composited);
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    Overrides()[h] = [](HWND w, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NCHITTEST)
            return std::nullopt;
        const LRESULT hit = DefWindowProcW(w, m, 0, l);
        return hit == HTCLIENT || hit == HTNOWHERE ? hit : HTCAPTION;
    };
    sim::PumpMessages();
    const std::uint32_t face = ScreenImage().At(483, 120);
    sim::MouseMove(480, 112);
    sim::PumpMessages();
    const std::uint32_t hot = ScreenImage().At(483, 120);
    EXPECT_NE(hot, face);
    EXPECT_GT((hot >> 16) & 0xFF, (hot >> 8 & 0xFF) + 100) << "the hot close button is red";

    sim::MouseDown();
    sim::PumpMessages();
    const std::uint32_t pushed = ScreenImage().At(483, 120);
    EXPECT_NE(pushed, hot);
    EXPECT_NE(pushed, face);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(Seen({WM_NCLBUTTONDOWN}).empty()) << "the press is the system's";
    ClearLog();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
    const std::vector<Msg> seen = Seen({WM_SYSCOMMAND, WM_CLOSE});
    EXPECT_EQ(seen,
              (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_CLOSE, Pt(480, 112)}, {h, WM_CLOSE, 0, 0}}));
}

TEST_F(FrameDesktop, GlassButtonReleasedElsewhereDoesNothing) {
    SetLook(Look::Composited);
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::MouseMove(455, 112); // maximise
    sim::MouseDown();
    sim::MouseMove(300, 300);
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(IsZoomed(h));
    // The next press on the caption is the window's own again.
    ClearLog();
    sim::MouseMove(300, 112);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_EQ(Seen({WM_NCLBUTTONDOWN}).size(), 1u);
}

} // namespace

namespace {

TEST_F(FrameDesktop, SystemMenuChoiceBecomesASystemCommand) {
    HWND h = MakeWindow(100, 100, 400, 300);
    SetForegroundWindow(h);
    sim::PumpMessages();
    ClearLog();
    sim::MouseMove(110, 110);
    sim::MouseDown();
    sim::MouseUp();
    sim::KeyDown('X'); // Ma&ximize
    std::vector<std::string> events;
    sim::SetEventSink([&](const std::string& ALine) { events.push_back(ALine); });
    sim::PumpMessages();
    sim::SetEventSink({});
    EXPECT_EQ(events, std::vector<std::string>{"menu: 104 126"});
    EXPECT_EQ(Seen({WM_SYSCOMMAND}),
              (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, Pt(110, 110)},
                                {h, WM_SYSCOMMAND, SC_MAXIMIZE, 0}}));
    EXPECT_TRUE(IsZoomed(h));
}

} // namespace

// ---- A mirrored frame (WS_EX_LAYOUTRTL) ---------------------------------------------------------

namespace {

// Every look a frame has: Windows 7's three, and the flat frames of Windows 10 and 11, light
// and dark. Build 0 keeps Windows 7.
struct MirrorLook {
    const char* Name;
    Look Mode;
    DWORD Build;
    bool Dark;
};
const MirrorLook kMirrorLooks[] = {
    {"classic", Look::Classic, 0, false},
    {"themed", Look::Themed, 0, false},
    {"glass", Look::Composited, 0, false},
    {"windows10", Look::Composited, 19045, false},
    {"windows10dark", Look::Composited, 19045, true},
    {"windows11", Look::Composited, 22631, false},
    {"windows11dark", Look::Composited, 22631, true},
};

// The frame's borders keep their physical sides in a mirrored window: the codes that name a
// side, exchanged.
LRESULT OtherSide(LRESULT AHit) {
    switch (AHit) {
    case HTLEFT:
        return HTRIGHT;
    case HTRIGHT:
        return HTLEFT;
    case HTTOPLEFT:
        return HTTOPRIGHT;
    case HTTOPRIGHT:
        return HTTOPLEFT;
    case HTBOTTOMLEFT:
        return HTBOTTOMRIGHT;
    case HTBOTTOMRIGHT:
        return HTBOTTOMLEFT;
    default:
        return AHit;
    }
}

class MirroredFrame : public FrameDesktop, public ::testing::WithParamInterface<MirrorLook> {
protected:
    static constexpr int X = 30, Y = 24, W = 300, H = 180;

    void SetUp() override {
        FrameDesktop::SetUp();
        sim::GetSettings().ScreenWidth = 360;
        sim::GetSettings().ScreenHeight = 240;
        SetCursorPos(359, 239);
        SetLook(GetParam().Mode);
        if (GetParam().Build)
            sim::SelectRelease(10, 0, GetParam().Build);
    }

    HWND Make(DWORD AExStyle, const WCHAR* AText = u"") {
        HWND h = MakeWindow(X, Y, W, H, WS_OVERLAPPEDWINDOW | WS_VISIBLE, AExStyle, AText);
        if (GetParam().Dark) {
            const BOOL dark = TRUE;
            EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark),
                      S_OK);
        }
        SetForegroundWindow(h);
        sim::PumpMessages();
        return h;
    }

    // A row of the caption band, in window coordinates: ten rows above the client area.
    static int CaptionRow(HWND AWindow) {
        RECT client{};
        GetClientRect(AWindow, &client);
        const int frame = (W - client.right) / 2; // the same on every side but the top
        return H - frame - client.bottom - 10;
    }

    // Where along a row of the window a hit code answers, [left, right) in window coordinates;
    // empty when nowhere.
    static std::pair<int, int> Span(HWND AWindow, int AY, LRESULT AHit) {
        int left = -1, right = -1;
        for (int x = 0; x < W; ++x)
            if (HitAt(AWindow, x, AY) == AHit) {
                if (left < 0)
                    left = x;
                right = x + 1;
            }
        return {left, right};
    }
};

TEST_P(MirroredFrame, HitTestingMirrorsTheCaptionButNotTheBorders) {
    HWND ltr = Make(0);
    const int captionRow = CaptionRow(ltr);
    std::vector<std::vector<LRESULT>> plain;
    const int rows[] = {1, captionRow, H / 2, H - 2};
    for (const int y : rows) {
        plain.emplace_back();
        for (int x = 0; x < W; ++x)
            plain.back().push_back(HitAt(ltr, x, y));
    }
    DestroyWindow(ltr);

    HWND rtl = Make(WS_EX_LAYOUTRTL);
    // At the ends of the caption: close at the left, the system menu's icon at the right; the
    // border codes on their own sides.
    RECT client{};
    GetClientRect(rtl, &client);
    const int frame = (W - client.right) / 2;
    EXPECT_EQ(HitAt(rtl, frame + 2, captionRow), HTCLOSE);
    EXPECT_EQ(HitAt(rtl, W - frame - 3, captionRow), HTSYSMENU);
    EXPECT_EQ(HitAt(rtl, 1, H / 2), HTLEFT);
    EXPECT_EQ(HitAt(rtl, W - 2, H / 2), HTRIGHT);
    EXPECT_EQ(HitAt(rtl, 1, H - 2), HTBOTTOMLEFT);
    // Along whole rows: the left-to-right window's codes read from the other end, each border
    // code on its own side again.
    for (std::size_t row = 0; row < std::size(rows); ++row)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(HitAt(rtl, x, rows[row]), OtherSide(plain[row][W - 1 - x]))
                << "at (" << x << ", " << rows[row] << ")";
}

TEST_P(MirroredFrame, TheIconAndTheCaptionButtonsArePaintedAtTheirMirroredPlaces) {
    // Each part of the left-to-right frame, where that window's hit test finds it, shows the
    // same pixels at the mirrored place in the mirrored window: moved, not flipped. Glass shows
    // the desktop's gradient through, which differs a little from one end to the other; the
    // classic caption's gradient runs the other way in the mirrored window, so the one-pixel
    // edges of gradient beside a button's face change by a few units across a moved button.
    const bool glass = GetParam().Mode == Look::Composited && !GetParam().Build;
    const int tolerance = glass ? 8 : GetParam().Mode == Look::Classic ? 4 : 0;
    HWND ltr = Make(0);
    const int captionRow = CaptionRow(ltr);
    const Image plain = ScreenImage();
    std::vector<std::pair<LRESULT, std::pair<int, int>>> parts;
    for (const LRESULT hit : {HTSYSMENU, HTMINBUTTON, HTMAXBUTTON, HTCLOSE})
        parts.emplace_back(hit, Span(ltr, captionRow, hit));
    DestroyWindow(ltr);

    HWND rtl = Make(WS_EX_LAYOUTRTL);
    const Image mirrored = ScreenImage();
    WritePng(plain, OutputPath("frame/mirrored_" + std::string(GetParam().Name) + "_plain.png"));
    WritePng(mirrored, OutputPath("frame/mirrored_" + std::string(GetParam().Name) + ".png"));
    for (const auto& [hit, span] : parts) {
        SCOPED_TRACE("hit code " + std::to_string(hit));
        ASSERT_GE(span.first, 0);
        const auto [left, right] = Span(rtl, captionRow, hit);
        EXPECT_EQ(left, W - span.second);
        EXPECT_EQ(right, W - span.first);
        // From the middle of the caption down to the client area, below Windows 11's rounded
        // corners.
        int differing = 0, unlikeCaption = 0;
        for (int y = std::max(8, captionRow - 10); y < captionRow + 10; ++y)
            for (int x = 0; x < span.second - span.first; ++x) {
                const std::uint32_t want = plain.At(X + span.first + x, Y + y);
                const std::uint32_t got = mirrored.At(X + left + x, Y + y);
                for (int shift = 0; shift <= 16; shift += 8)
                    if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) >
                        tolerance) {
                        ++differing;
                        break;
                    }
                // What the plain window shows there in the mirrored one: the part is not just
                // caption background on both.
                unlikeCaption += plain.At(X + W - 1 - span.first - x, Y + y) != want;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(unlikeCaption, 8);
    }
}

TEST_P(MirroredFrame, TheCaptionTextEndsAtTheIcon) {
    // The text's pixels are where the window with a text differs from the one without; they lie
    // in the right part of the caption and end at the icon (glass adds a glow around them).
    HWND bare = Make(WS_EX_LAYOUTRTL);
    const int captionRow = CaptionRow(bare);
    const auto icon = Span(bare, captionRow, HTSYSMENU);
    const auto minimise = Span(bare, captionRow, HTMINBUTTON);
    const Image without = ScreenImage();
    DestroyWindow(bare);
    HWND titled = Make(WS_EX_LAYOUTRTL, u"Mirrored");
    const Image with = ScreenImage();
    WritePng(with, OutputPath("frame/mirrored_" + std::string(GetParam().Name) + "_text.png"));
    int first = W, last = -1;
    for (int y = captionRow - 8; y < captionRow + 8; ++y)
        for (int x = minimise.second; x < icon.first; ++x)
            if (with.At(X + x, Y + y) != without.At(X + x, Y + y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, 0) << "no text drawn";
    EXPECT_GT(first, (minimise.second + icon.first) / 2);
    const int glow = GetParam().Mode == Look::Composited && !GetParam().Build ? 10 : 0;
    EXPECT_GE(last, icon.first - 8 - glow / 2);
    EXPECT_LT(last, icon.first);
    DestroyWindow(titled);
}

TEST_P(MirroredFrame, APressOnTheCloseButtonAtTheLeftClosesTheWindow) {
    HWND h = Make(WS_EX_LAYOUTRTL);
    const int captionRow = CaptionRow(h);
    const auto close = Span(h, captionRow, HTCLOSE);
    ASSERT_LT(close.second, W / 2);
    sim::MouseMove(X + (close.first + close.second) / 2, Y + captionRow);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
}

INSTANTIATE_TEST_SUITE_P(Looks, MirroredFrame, ::testing::ValuesIn(kMirrorLooks),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameDesktop, AMirroredWindowsSystemMenuOpensRightToLeftFromItsIcon) {
    // 400 wide at (100, 100): the icon [370, 396) of the window; the menu's right edge goes
    // under the icon's right edge, under the caption.
    HWND h = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_LAYOUTRTL);
    SetForegroundWindow(h);
    sim::PumpMessages();
    RECT menu{};
    DWORD layout = 0;
    // The menu window is made after WM_INITMENUPOPUP: a message posted then finds it open.
    Overrides()[h] = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_INITMENUPOPUP)
            PostMessageW(w, WM_APP, 0, 0);
        if (m != WM_APP)
            return std::nullopt;
        for (HWND wnd : sim::WindowsInZOrder())
            if (IsWindowVisible(wnd) && wnd != h) {
                GetWindowRect(wnd, &menu);
                layout = static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_EXSTYLE)) & WS_EX_LAYOUTRTL;
                break;
            }
        EndMenu();
        return 0;
    };
    SendMessageW(h, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    Overrides().erase(h);
    EXPECT_EQ(menu.right, 496);
    EXPECT_EQ(menu.top, 126);
    EXPECT_EQ(layout, WS_EX_LAYOUTRTL);
}

} // namespace
