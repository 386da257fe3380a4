// Windows of the simulated desktop: creation and destruction, geometry of the default profile,
// positioning, the maximised/minimised/normal states, z-order, activation, text, window longs,
// the message queue with WM_PAINT and WM_TIMER, painting DCs and the DWM attributes.
#include "desktop_fixture.h"

#include <array>
#include <functional>
#include <string>

using namespace kivo::test;

namespace {

using Windows = Desktop;

TEST_F(Windows, CreationSendsNcCreateNcCalcSizeCreateAndStoresTheText) {
    HWND h = MakeWindow(100, 50, 651, 456);
    ASSERT_TRUE(h);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    EXPECT_EQ(FLog[1].WParam, WPARAM(FALSE));
    EXPECT_FALSE(IsWindowVisible(h));
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(h, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"Test");
}

TEST_F(Windows, AVisibleWindowIsShownActivatedAndSizedOnCreation) {
    HWND h = MakeWindow(100, 50, 651, 456, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(h);
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                 WM_SETFOCUS, WM_NCPAINT, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetForegroundWindow(), h);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_EQ(Log()[5].WParam, WPARAM(TRUE)); // the program became active
    const Msg size = Log()[11];
    EXPECT_EQ(size.WParam, SIZE_RESTORED);
    EXPECT_EQ(size.LParam, MAKELPARAM(643, 426));
    EXPECT_EQ(Log()[12].LParam, Pt(104, 76)); // the client origin on the screen
    EXPECT_EQ(Log()[9].WParam, WPARAM(1));    // WM_NCPAINT: the whole frame
}

TEST_F(Windows, CreationFailsWhenTheProcedureRefuses) {
    struct Case {
        UINT Refused;
        LRESULT Answer;
        std::vector<UINT> Expected;
    };
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Refused);
        ClearLog();
        // The override is keyed by window, which does not exist yet: refuse for every window.
        static UINT refused;
        static LRESULT answer;
        refused = c.Refused;
        answer = c.Answer;
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == refused)
                return answer;
            return winapi::detail::WindowManagerDefault(h, m, w, l);
        };
        wc.lpszClassName = u"Refusing";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, u"Refusing", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                 100, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(Messages(), c.Expected);
        EXPECT_TRUE(sim::WindowsInZOrder().empty());
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        ASSERT_TRUE(UnregisterClassW(u"Refusing", nullptr));
    }
}

TEST_F(Windows, RegisterClassRefusesDuplicatesAndUnknownClassesCreateNothing) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Desktop::Proc;
    wc.lpszClassName = u"KIVOTESTPLAIN"; // class names ignore case
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(RegisterClassW(nullptr), 0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    HWND h = MakeWindow(0, 0, 50, 50);
    EXPECT_FALSE(UnregisterClassW(PlainClass, nullptr)); // still in use
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(PlainClass, nullptr));
}

TEST_F(Windows, DefaultPositionsCascadeOnTheScreenAndPopupsStartAtTheOrigin) {
    HWND first = MakeWindow(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    HWND second = MakeWindow(CW_USEDEFAULT, 0, 300, 200);
    HWND popup = MakeWindow(CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, WS_POPUP);
    RECT a, b, p;
    GetWindowRect(first, &a);
    GetWindowRect(second, &b);
    GetWindowRect(popup, &p);
    EXPECT_GE(a.left, 0);
    EXPECT_LE(a.right, 1280);
    EXPECT_LE(a.bottom, 800);
    EXPECT_GT(a.right - a.left, 0);
    EXPECT_GT(b.left, a.left); // cascaded
    EXPECT_EQ(b.right - b.left, 300);
    EXPECT_TRUE(SameRect(p, {0, 0, 0, 0}));
}

TEST_F(Windows, FrameGeometryFollowsTheStyle) {
    struct Case {
        const char* Name;
        DWORD Style;
        DWORD ExStyle;
        RECT Insets; // left, top, right, bottom
    };
    const Case cases[] = {
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {4, 26, 4, 4}},
        {"caption, fixed size", WS_CAPTION | WS_SYSMENU, 0, {4, 26, 4, 4}},
        {"overlapped, no caption asked", WS_OVERLAPPED, 0, {4, 26, 4, 4}},
        {"bare popup", WS_POPUP, 0, {0, 0, 0, 0}},
        {"popup with border", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {"popup with sizeable frame", WS_POPUP | WS_THICKFRAME, 0, {4, 4, 4, 4}},
        {"popup with dialog frame", WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HWND h = MakeWindow(100, 50, 300, 200, c.Style, PlainClass, c.ExStyle);
        RECT window, client;
        ASSERT_TRUE(GetWindowRect(h, &window));
        ASSERT_TRUE(GetClientRect(h, &client));
        EXPECT_EQ(window.left, 100);
        EXPECT_EQ(window.bottom, 250);
        EXPECT_EQ(client.right, 300 - c.Insets.left - c.Insets.right);
        EXPECT_EQ(client.bottom, 200 - c.Insets.top - c.Insets.bottom);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        EXPECT_EQ(origin.x, 100 + c.Insets.left);
        EXPECT_EQ(origin.y, 50 + c.Insets.top);
        POINT back = origin;
        ScreenToClient(h, &back);
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);
        // AdjustWindowRectEx gives back the window from the client (for the styles it knows).
        if (c.Style != WS_OVERLAPPED) {
            RECT adjusted = client;
            OffsetRect(&adjusted, origin.x, origin.y);
            AdjustWindowRectEx(&adjusted, c.Style, FALSE, c.ExStyle);
            EXPECT_TRUE(EqualRect(&adjusted, &window));
        }
        DestroyWindow(h);
    }
}

TEST_F(Windows, SetWindowPosSendsTheRealSequenceAndHonoursChangingAmendments) {
    HWND h = MakeWindow(100, 50, 651, 456, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    sim::PumpMessages();
    ClearLog();

    // A move only: no WM_NCCALCSIZE, no repaint, WM_MOVE with the new client origin.
    ASSERT_TRUE(SetWindowPos(h, nullptr, 200, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(Log()[2].LParam, Pt(204, 86));
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));

    // A resize: WM_NCCALCSIZE(TRUE), the whole frame repainted, the client invalidated.
    ClearLog();
    ASSERT_TRUE(MoveWindow(h, 200, 60, 400, 300, TRUE));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_NCPAINT,
                                             WM_WINDOWPOSCHANGED, WM_SIZE}));
    EXPECT_EQ(Log()[1].WParam, WPARAM(TRUE));
    EXPECT_EQ(Log()[2].WParam, WPARAM(1));
    EXPECT_EQ(Log()[4].LParam, MAKELPARAM(392, 270));
    ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(r.right, 392);
    EXPECT_EQ(r.bottom, 270);

    // The surface follows the size: a window DC reaches exactly the window.
    HDC dc = GetWindowDC(h);
    EXPECT_NE(SetPixel(dc, 399, 299, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 399, 299), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 400, 299), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(h, dc), 1);

    // WM_WINDOWPOSCHANGING may amend the proposal.
    Overrides()[h] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->cx = 300;
        return std::nullopt;
    };
    SetWindowPos(h, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(Windows, MaximiseRestoreAndMinimiseWithPlacement) {
    HWND h = MakeWindow(100, 50, 651, 456, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    sim::PumpMessages();
    ClearLog();

    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_MAXIMIZE);
    RECT r;
    GetWindowRect(h, &r);
    // The frame lies outside the screen by its width; the caption stays on it.
    EXPECT_TRUE(SameRect(r, {-4, -4, 1284, 804}));
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 778);
    std::vector<Msg> sizes;
    for (const Msg& m : Log())
        if (m.Message == WM_SIZE)
            sizes.push_back(m);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].WParam, SIZE_MAXIMIZED);
    EXPECT_EQ(sizes[0].LParam, MAKELPARAM(1280, 778));

    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(SameRect(wp.rcNormalPosition, {100, 50, 751, 506}));

    ClearLog();
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_TRUE(SameRect(r, {100, 50, 751, 506}));
    bool restoredSize = false;
    for (const Msg& m : Log())
        restoredSize |=
            m.Message == WM_SIZE && m.WParam == SIZE_RESTORED && m.LParam == MAKELPARAM(643, 426);
    EXPECT_TRUE(restoredSize);
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWNORMAL));

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_EQ(GetForegroundWindow(), nullptr); // activation moved on (to nothing)
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_TRUE(SameRect(wp.rcNormalPosition, {100, 50, 751, 506}));

    // A placement record of the wrong length is refused and left alone.
    for (UINT length : {0u, 43u, 45u}) {
        WINDOWPLACEMENT bad{};
        bad.length = length;
        EXPECT_FALSE(GetWindowPlacement(h, &bad));
        EXPECT_EQ(bad.showCmd, 0u);
    }
}

TEST_F(Windows, HideAndShowSendShowWindowAndHidingTheActiveWindowActivatesTheNext) {
    HWND a = MakeWindow(0, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = MakeWindow(50, 50, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), b);
    ClearLog();
    EXPECT_TRUE(ShowWindow(b, SW_HIDE)); // was visible
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_EQ(Messages(b).front(), WM_SHOWWINDOW);
    EXPECT_EQ(Log().front().WParam, WPARAM(FALSE));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_FALSE(ShowWindow(b, SW_HIDE)); // was hidden already
    EXPECT_FALSE(ShowWindow(b, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(b));
    EXPECT_EQ(GetForegroundWindow(), a); // SW_SHOWNA does not activate
}

TEST_F(Windows, ZOrderKeepsTopmostWindowsAboveAndFollowsActivation) {
    HWND a = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND top = MakeWindow(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, PlainClass, WS_EX_TOPMOST);
    HWND b = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{top, b, a}));
    SetForegroundWindow(a);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{top, a, b}));
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{top, b, a}));
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{b, top, a}));
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{top, b, a}));
    // An owned window stays above its owner when the owner comes to the top.
    HWND owned = MakeWindow(0, 0, 30, 30, WS_POPUP | WS_VISIBLE, PlainClass, 0, a);
    SetForegroundWindow(b);
    SetForegroundWindow(a);
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{top, owned, a, b}));
}

TEST_F(Windows, ActivationDeactivatesTheOldWindowFirstAndMovesTheFocus) {
    HWND a = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = MakeWindow(50, 50, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ClearLog();
    ASSERT_TRUE(SetForegroundWindow(a));
    const std::vector<Msg> expected = {
        {a, WM_WINDOWPOSCHANGING, 0, Log()[0].LParam},
        {a, WM_WINDOWPOSCHANGED, 0, Log()[1].LParam},
        {b, WM_NCACTIVATE, FALSE, 0},
        {b, WM_ACTIVATE, WA_INACTIVE, L(a)},
        {a, WM_NCACTIVATE, TRUE, 0},
        {a, WM_ACTIVATE, WA_ACTIVE, L(b)},
        {b, WM_KILLFOCUS, W(a), 0},
        {a, WM_SETFOCUS, W(b), 0},
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetFocus(), a);

    // Activating the active window again changes nothing.
    ClearLog();
    EXPECT_EQ(SetActiveWindow(a), a);
    EXPECT_TRUE(Log().empty());

    // A window procedure that keeps the default from taking the focus leaves none.
    Overrides()[b] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ACTIVATE)
            return 0;
        return std::nullopt;
    };
    EXPECT_EQ(SetActiveWindow(b), a);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Windows, DestroyWindowReleasesEverythingAndInvalidatesTheHandle) {
    HWND a = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = MakeWindow(50, 50, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND owned = MakeWindow(0, 0, 30, 30, WS_POPUP, PlainClass, 0, b);
    SetCapture(b);
    SetTimer(b, 1, 100, nullptr);
    PostMessageW(b, WM_USER, 0, 0);
    ClearLog();
    ASSERT_TRUE(DestroyWindow(b));
    // Owned windows go first; the window hears WM_DESTROY, then WM_NCDESTROY last.
    const std::vector<UINT> own = Messages(owned);
    EXPECT_EQ(own, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    const std::vector<UINT> seen = Messages(b);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], WM_DESTROY);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CAPTURECHANGED), seen.end());
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), a); // the next window took over
    EXPECT_EQ(sim::WindowsInZOrder(), (std::vector<HWND>{a}));
    ClearLog();
    sim::AdvanceClock(500);
    sim::PumpMessages();
    EXPECT_TRUE(Messages(b).empty()); // its timer and posted message went with it
    EXPECT_FALSE(DestroyWindow(b));
}

// The USER objects a long run watches for growth (the runner's "stats" line): windows and
// menus, a window's system menu and its owned windows going with it.
TEST_F(Windows, LiveUserObjectsCountWindowsAndMenusUntilTheyAreDestroyed) {
    const std::size_t start = sim::LiveUserObjects();
    HWND a = MakeWindow(0, 0, 100, 100);
    MakeWindow(0, 0, 30, 30, WS_POPUP, PlainClass, 0, a);
    EXPECT_EQ(sim::LiveUserObjects(), start + 2);
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(GetSystemMenu(a, FALSE), nullptr);
    EXPECT_EQ(sim::LiveUserObjects(), start + 4);
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(sim::LiveUserObjects(), start + 3);
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_EQ(sim::LiveUserObjects(), start);
}

TEST_F(Windows, BadHandlesAreRefusedAndChangeNothing) {
    HWND live = MakeWindow(10, 10, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dead = MakeWindow(0, 0, 100, 100);
    DestroyWindow(dead);
    const HWND before = GetForegroundWindow();
    for (HWND bad : {HWND(nullptr), dead, reinterpret_cast<HWND>(0x1234)}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
        ClearLog();
        RECT r{1, 2, 3, 4};
        POINT p{5, 6};
        WCHAR text[8] = u"keep";
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_FALSE(IsWindowVisible(bad));
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_FALSE(GetClientRect(bad, &r));
        EXPECT_EQ(r.left, 1);
        EXPECT_FALSE(ClientToScreen(bad, &p));
        EXPECT_EQ(p.x, 5);
        EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 10, 10, 0));
        EXPECT_FALSE(MoveWindow(bad, 0, 0, 10, 10, TRUE));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(IsZoomed(bad));
        EXPECT_FALSE(GetWindowPlacement(bad, &wp));
        EXPECT_FALSE(EnableWindow(bad, FALSE));
        EXPECT_FALSE(IsWindowEnabled(bad));
        EXPECT_FALSE(SetWindowTextW(bad, u"x"));
        EXPECT_EQ(GetWindowTextW(bad, text, 8), 0);
        EXPECT_EQ(text[0], 0);
        EXPECT_EQ(GetWindowTextLengthW(bad), 0);
        EXPECT_EQ(GetWindowLongPtrW(bad, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongPtrW(bad, GWLP_USERDATA, 7), 0);
        EXPECT_EQ(SendMessageW(bad, WM_USER, 0, 0), 0);
        EXPECT_FALSE(UpdateWindow(bad));
        EXPECT_EQ(SetCapture(bad), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        BOOL glass = 0;
        EXPECT_EQ(DwmGetWindowAttribute(bad, DWMWA_ALLOW_NCPAINT, &glass, sizeof glass), E_HANDLE);
        if (bad) { // for 0 these mean the desktop, the screen or the thread
            EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
            EXPECT_EQ(GetWindowDC(bad), nullptr);
            EXPECT_EQ(GetDC(bad), nullptr);
            EXPECT_EQ(SetFocus(bad), nullptr);
            EXPECT_EQ(SetActiveWindow(bad), nullptr);
            EXPECT_FALSE(SetForegroundWindow(bad));
            EXPECT_FALSE(PostMessageW(bad, WM_USER, 0, 0));
            EXPECT_FALSE(DestroyWindow(bad));
        }
        EXPECT_TRUE(Log().empty());
    }
    EXPECT_EQ(GetForegroundWindow(), before);
    EXPECT_EQ(GetFocus(), live);
    EXPECT_TRUE(IsWindow(live));
}

TEST_F(Windows, WindowLongsAndAReplacedProcedure) {
    HWND h = MakeWindow(0, 0, 100, 100);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE) & WS_CAPTION, LONG_PTR(WS_CAPTION));
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 42);

    static WNDPROC previous;
    static int seen;
    seen = 0;
    WNDPROC subclass = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 1)
            ++seen;
        return CallWindowProcW(previous, w, m, wp, lp);
    };
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    EXPECT_EQ(previous, &Desktop::Proc);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass));
    SendMessageW(h, WM_USER + 1, 0, 0);
    EXPECT_EQ(seen, 1);
    // The old procedure still answers through CallWindowProcW.
    EXPECT_TRUE(SetWindowTextW(h, u"Renamed"));
    EXPECT_EQ(GetWindowTextLengthW(h), 7);
    // A null procedure is refused.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass));
}

// As Wine shows: both messages come also when nothing changes; while changing, the window may
// amend the new styles, and what it leaves is what the window gets.
TEST_F(Windows, SettingAStyleSendsStyleChangingAndChangedWithTheStyles) {
    HWND h = MakeWindow(0, 0, 100, 100);
    static std::vector<STYLESTRUCT> heard;
    heard.clear();
    Overrides()[h] = [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if ((m == WM_STYLECHANGING || m == WM_STYLECHANGED) && w == WPARAM(GWL_EXSTYLE)) {
            auto* styles = reinterpret_cast<STYLESTRUCT*>(l);
            heard.push_back(*styles);
            if (m == WM_STYLECHANGING)
                styles->styleNew |= WS_EX_TOOLWINDOW;
        }
        return std::nullopt;
    };
    const auto old = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
    ClearLog();
    EXPECT_EQ(SetWindowLongPtrW(h, GWL_EXSTYLE, LONG_PTR(old | WS_EX_LAYOUTRTL)), LONG_PTR(old));
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    const DWORD amended = old | WS_EX_LAYOUTRTL | WS_EX_TOOLWINDOW;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)), amended);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].styleOld, old);
    EXPECT_EQ(heard[0].styleNew, old | WS_EX_LAYOUTRTL);
    EXPECT_EQ(heard[1].styleOld, old);
    EXPECT_EQ(heard[1].styleNew, amended);

    ClearLog();
    SetWindowLongPtrW(h, GWL_STYLE, GetWindowLongPtrW(h, GWL_STYLE));
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(FLog[0].WParam, WPARAM(GWL_STYLE));
}

TEST_F(Windows, TextGoesThroughWmSetTextAndWmGetTextWithTruncation) {
    HWND h = MakeWindow(0, 0, 100, 100);
    ClearLog();
    ASSERT_TRUE(SetWindowTextW(h, u"Kivo Demo"));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].Message, WM_SETTEXT);
    WCHAR small[5];
    EXPECT_EQ(GetWindowTextW(h, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Kivo");
    EXPECT_EQ(GetWindowTextW(h, small, 0), 0);
    EXPECT_EQ(GetWindowTextW(h, nullptr, 5), 0);
    EXPECT_EQ(GetWindowTextLengthW(h), 9);
    EXPECT_TRUE(SetWindowTextW(h, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(h), 0);
}

TEST_F(Windows, EnableWindowReportsThePreviousStateAndSendsWmEnableOnChange) {
    HWND h = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetCapture(h);
    ClearLog();
    EXPECT_FALSE(EnableWindow(h, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Messages(h).back(), WM_ENABLE);
    EXPECT_EQ(Log().back().WParam, WPARAM(FALSE));
    ClearLog();
    EXPECT_TRUE(EnableWindow(h, FALSE)); // was disabled: no change, no message
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(EnableWindow(h, TRUE));
    EXPECT_TRUE(IsWindowEnabled(h));
}

TEST_F(Windows, PostedMessagesComeBeforeWmPaintWhichComesWhileTheWindowIsInvalid) {
    // Away from the cursor at (0, 0), so no mouse move follows the showing.
    HWND h = MakeWindow(200, 200, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Shown: the client is invalid, so WM_PAINT is waiting — but after posted messages.
    PostMessageW(h, WM_USER, 1, 2);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 1);
    // WM_PAINT is not removed by taking it: it stays until the window is validated.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ClearLog();
    DispatchMessageW(&msg); // the default handler validates through BeginPaint
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // A hidden window is not painted; a filter skips what it does not ask for.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    PostMessageW(h, WM_USER + 5, 0, 0);
    PostMessageW(h, WM_USER + 6, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 6, WM_USER + 6, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 6);

    // A quit ends GetMessageW and then PumpMessages reports it.
    PostQuitMessage(3);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0)); // the posted one first
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    PostQuitMessage(0);
    EXPECT_FALSE(sim::PumpMessages());
    EXPECT_TRUE(sim::PumpMessages());
}

// Without composition nothing keeps a covered window's pixels: what a popup uncovers is
// painted again, the frame by WM_NCPAINT with the uncovered region (screen coordinates), the
// client by WM_PAINT. On glass the compositor keeps every window's pixels and nothing repaints.
TEST_F(Windows, WhatAWindowUncoversIsPaintedAgainWithoutComposition) {
    struct Case {
        const char* Name;
        bool Composition;
        std::function<void(HWND)> Change;
        RECT Frame;  // the region's box, empty for no WM_NCPAINT
        RECT Client; // the update rectangle (client coordinates) the WM_PAINT sees
    };
    // The popup covers A's caption and client from (150, 100) to (250, 160); A's client starts
    // at (104, 126).
    const Case cases[] = {
        {"hidden",
         false,
         [](HWND p) { ShowWindow(p, SW_HIDE); },
         {150, 100, 250, 126},
         {46, 0, 146, 34}},
        {"destroyed",
         false,
         [](HWND p) { DestroyWindow(p); },
         {150, 100, 250, 126},
         {46, 0, 146, 34}},
        {"moved to the right by 60",
         false,
         [](HWND p) { SetWindowPos(p, nullptr, 210, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE); },
         {150, 100, 210, 126},
         {46, 0, 106, 34}},
        {"hidden on glass", true, [](HWND p) { ShowWindow(p, SW_HIDE); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sim::GetSettings().Composition = c.Composition;
        HWND a = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND popup = MakeWindow(150, 100, 100, 60, WS_POPUP | WS_VISIBLE, PlainClass,
                                WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
        sim::PumpMessages();
        std::vector<RECT> frames, paints;
        Overrides()[a] = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_NCPAINT) {
                RECT box{};
                EXPECT_GT(w, 1u);
                GetRgnBox(reinterpret_cast<HRGN>(w), &box);
                frames.push_back(box);
            } else if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                BeginPaint(h, &ps);
                paints.push_back(ps.rcPaint);
                EndPaint(h, &ps);
                return 0;
            }
            return std::nullopt;
        };
        c.Change(popup);
        sim::PumpMessages();
        if (IsRectEmpty(&c.Frame)) {
            EXPECT_TRUE(frames.empty());
            EXPECT_TRUE(paints.empty());
        } else {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_TRUE(SameRect(frames[0], c.Frame));
            ASSERT_EQ(paints.size(), 1u);
            EXPECT_TRUE(SameRect(paints[0], c.Client));
        }
        Overrides().clear();
        DestroyWindow(a);
        if (IsWindow(popup))
            DestroyWindow(popup);
        sim::PumpMessages();
    }
}

TEST_F(Windows, RedrawWindowValidatesOnlyTheRegionItIsGiven) {
    HWND h = MakeWindow(200, 200, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT client{};
    GetClientRect(h, &client);
    HRGN top = CreateRectRgn(0, 0, client.right, 100);
    const RECT strip{0, 0, client.right, 40};
    RECT update{};
    // A region, a rectangle, and neither (the whole client).
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(RedrawWindow(h, nullptr, top, RDW_VALIDATE));
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 100, client.right, client.bottom}));
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(RedrawWindow(h, &strip, nullptr, RDW_VALIDATE));
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 40, client.right, client.bottom}));
    EXPECT_TRUE(RedrawWindow(h, nullptr, nullptr, RDW_VALIDATE));
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    DeleteObject(top);
}

// FALSE from WM_NCACTIVATE(FALSE) keeps the window active; WM_ACTIVATEAPP tells every
// top-level window when the program as a whole gains or loses the activation.
TEST_F(Windows, DeactivationCanBeRefusedAndTheProgramHearsWhenItLosesActivation) {
    HWND a = MakeWindow(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = MakeWindow(500, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), b);
    bool refuse = true;
    Overrides()[b] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCACTIVATE && !w && refuse)
            return FALSE;
        return std::nullopt;
    };
    ClearLog();
    SetActiveWindow(a);
    EXPECT_EQ(GetActiveWindow(), b);
    // b heard the request and said no; a heard nothing of an activation.
    EXPECT_EQ(LoggedDesktop::Seen({WM_NCACTIVATE, WM_ACTIVATE}),
              (std::vector<Msg>{{b, WM_NCACTIVATE, FALSE, 0}}));

    refuse = false;
    ClearLog();
    SetActiveWindow(nullptr); // another program's window comes to the front
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(Messages(a), (std::vector<UINT>{WM_ACTIVATEAPP}));
    EXPECT_EQ(LoggedDesktop::Seen({WM_ACTIVATEAPP}).size(), 2u);
    for (const Msg& m : LoggedDesktop::Seen({WM_ACTIVATEAPP}))
        EXPECT_EQ(m.WParam, WPARAM(FALSE));
    ClearLog();
    SetActiveWindow(a);
    const std::vector<Msg> gained = LoggedDesktop::Seen({WM_ACTIVATEAPP, WM_NCACTIVATE});
    ASSERT_EQ(gained.size(), 3u);
    EXPECT_EQ(gained[2], (Msg{a, WM_NCACTIVATE, TRUE, 0}));
    EXPECT_EQ(gained[0].Message, UINT(WM_ACTIVATEAPP));
    EXPECT_EQ(gained[0].WParam, WPARAM(TRUE));
    // Between two windows of the program nothing is said.
    ClearLog();
    SetActiveWindow(b);
    EXPECT_TRUE(LoggedDesktop::Seen({WM_ACTIVATEAPP}).empty());
    Overrides().clear();
}

TEST_F(Windows, AProcedureThatNeverValidatesIsStoppedByThePump) {
    HWND h = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Overrides()[h] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT)
            return 0;
        return std::nullopt;
    };
    EXPECT_THROW(sim::PumpMessages(), std::runtime_error);
    ValidateRect(h, nullptr);
    EXPECT_TRUE(sim::PumpMessages());
}

TEST_F(Windows, BeginPaintClipsToTheUpdateRegionAndValidates) {
    HWND h = MakeWindow(100, 100, 208, 130, WS_OVERLAPPEDWINDOW | WS_VISIBLE); // 200 × 100
    sim::PumpMessages();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT part{10, 10, 20, 30};
    InvalidateRect(h, &part, FALSE);
    ClearLog();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    ASSERT_TRUE(dc);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    EXPECT_FALSE(ps.fErase);
    EXPECT_TRUE(Log().empty()); // no erase was asked for
    const RECT all{0, 0, 200, 100};
    FillRect(dc, &all, red);
    EndPaint(h, &ps);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));

    HDC client = GetDC(h);
    EXPECT_EQ(GetPixel(client, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(client, 19, 29), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(client, 20, 10), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(client, 9, 10), RGB(255, 0, 0));
    EXPECT_EQ(ReleaseDC(h, client), 1);
    // The client DC's origin is the client area's place in the window.
    HDC window = GetWindowDC(h);
    EXPECT_EQ(GetPixel(window, 4 + 10, 26 + 10), RGB(255, 0, 0));
    EXPECT_EQ(ReleaseDC(h, window), 1);

    // An erasing invalidation sends WM_ERASEBKGND from BeginPaint; the class brush fills.
    InvalidateRect(h, nullptr, TRUE);
    ClearLog();
    dc = BeginPaint(h, &ps);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ERASEBKGND}));
    EXPECT_FALSE(ps.fErase); // the default erased it
    EndPaint(h, &ps);
    client = GetDC(h);
    EXPECT_EQ(GetPixel(client, 10, 10), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(h, client);
    DeleteObject(red);
}

TEST_F(Windows, ReleaseDCDeletesOnlyTheDCsItHandedOut) {
    HWND h = MakeWindow(0, 0, 100, 100);
    const std::size_t before = sim::LiveGdiObjects();
    HDC screen = GetDC(nullptr);
    HDC client = GetDC(h);
    HDC window = GetWindowDC(h);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(sim::LiveGdiObjects(), before + 4);
    EXPECT_EQ(GetPixel(screen, 1279, 799) != CLR_INVALID, true);
    EXPECT_EQ(GetPixel(screen, 1280, 799), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(h, client), 1);
    EXPECT_EQ(ReleaseDC(h, client), 0); // already gone
    EXPECT_EQ(ReleaseDC(h, window), 1);
    DeleteDC(memory);
    EXPECT_EQ(sim::LiveGdiObjects(), before);
}

TEST_F(Windows, UpdateAndRedrawWindowPaintAtOnce) {
    HWND h = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    sim::PumpMessages();
    ClearLog();
    EXPECT_TRUE(UpdateWindow(h)); // nothing invalid: nothing sent
    EXPECT_TRUE(Log().empty());
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT}));
    ClearLog();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}));
    // A frame-only invalidation is painted by the next loop without a WM_PAINT.
    ClearLog();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    ValidateRect(h, nullptr);
    sim::PumpMessages();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCPAINT}));
}

TEST_F(Windows, TimersFireWhenDueAndOnlyThen) {
    HWND h = MakeWindow(0, 0, 100, 100);
    ASSERT_NE(SetTimer(h, 7, 100, nullptr), 0u);
    static int procCalls;
    procCalls = 0;
    const UINT_PTR thread =
        SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++procCalls; });
    ASSERT_NE(thread, 0u);
    ClearLog();
    sim::AdvanceClock(99);
    sim::PumpMessages();
    EXPECT_TRUE(Log().empty());
    sim::AdvanceClock(1);
    sim::PumpMessages();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], (Msg{h, WM_TIMER, 7, 0}));
    // A long wait gives one WM_TIMER, not one per period missed.
    sim::AdvanceClock(1000);
    sim::PumpMessages();
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(procCalls, 1);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    EXPECT_TRUE(KillTimer(nullptr, thread));
    sim::AdvanceClock(1000);
    sim::PumpMessages();
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x99), 1, 10, nullptr), 0u);
}

TEST_F(Windows, DwmAttributesAreStoredPerWindowWithSizeChecks) {
    HWND h = MakeWindow(0, 0, 100, 100);
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    sim::GetSettings().Composition = false;
    DwmIsCompositionEnabled(&enabled);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
    sim::GetSettings().Composition = true;

    BOOL rendering = FALSE;
    ASSERT_EQ(DwmGetWindowAttribute(h, DWMWA_NCRENDERING_ENABLED, &rendering, sizeof rendering),
              S_OK);
    EXPECT_TRUE(rendering);
    const int disabled = DWMNCRP_DISABLED;
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &disabled, sizeof disabled), S_OK);
    DwmGetWindowAttribute(h, DWMWA_NCRENDERING_ENABLED, &rendering, sizeof rendering);
    EXPECT_FALSE(rendering);
    int policy = -1;
    DwmGetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    EXPECT_EQ(policy, DWMNCRP_DISABLED);

    const BOOL allow = TRUE;
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_ALLOW_NCPAINT, &allow, sizeof allow), S_OK);
    BOOL read = FALSE;
    DwmGetWindowAttribute(h, DWMWA_ALLOW_NCPAINT, &read, sizeof read);
    EXPECT_TRUE(read);

    // Wrong sizes, values, attributes and handles are refused and store nothing.
    const std::int64_t wide = DWMNCRP_ENABLED;
    const int outOfRange = 7;
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &wide, sizeof wide), E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &disabled, 2), E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &outOfRange, sizeof(int)),
              E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, nullptr, sizeof(int)),
              E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(h, DWMWA_NCRENDERING_ENABLED, &allow, sizeof allow),
              E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(nullptr, DWMWA_ALLOW_NCPAINT, &allow, sizeof allow), E_HANDLE);
    EXPECT_EQ(DwmGetWindowAttribute(h, DWMWA_ALLOW_NCPAINT, &read, 1), E_INVALIDARG);
    DwmGetWindowAttribute(h, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    EXPECT_EQ(policy, DWMNCRP_DISABLED);
}

TEST_F(Windows, ResetDesktopDestroysWindowsWithTheirMessagesAndClearsState) {
    HWND h = MakeWindow(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetCapture(h);
    HDC leaked = GetDC(h);
    (void)leaked;
    std::vector<UINT> seen;
    sim::SetMessageHook([&](HWND, UINT m, WPARAM, LPARAM) { seen.push_back(m); });
    sim::ResetDesktop();
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_NCDESTROY), seen.end());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(sim::WindowsInZOrder().empty());
    EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects); // the forgotten DC went too
    EXPECT_EQ(MakeWindow(0, 0, 10, 10), nullptr);    // classes are gone
}

} // namespace
