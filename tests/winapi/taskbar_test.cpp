// The shell's taskbar: which windows get a button, what a click on one does, the work area it
// leaves a maximised window, and that it stays off (out of every picture) unless asked for.
#include "desktop_fixture.h"

#include <string>

using namespace kivo::test;

namespace {

// Windows with the system's own frame and commands, so SC_RESTORE from the taskbar works.
class Taskbar : public LoggedDesktop {
protected:
    static inline const WCHAR* FrameClass = u"KivoTaskbarTest";

    void SetUp() override {
        LoggedDesktop::SetUp();
        sim::GetSettings().Composition = false; // what the screen shows is the window's pixels
        RegisterTestClass(FrameClass, &Proc, 0, COLOR_BTNFACE);
    }

    static LRESULT Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        if (auto answer = Overridden(AWnd, AMsg, AWParam, ALParam))
            return *answer;
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }

    static HWND Make(const WCHAR* AText, int AY, DWORD AStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     DWORD AExStyle = 0, HWND AOwner = nullptr) {
        return CreateWindowExW(AExStyle, FrameClass, AText, AStyle, 100, AY, 400, 200, AOwner,
                               nullptr, nullptr, nullptr);
    }

    static std::vector<std::u16string> Texts() {
        std::vector<std::u16string> texts;
        for (const sim::TaskbarButton& button : sim::TaskbarButtons())
            texts.push_back(button.Text);
        return texts;
    }

    static sim::TaskbarButton ButtonOf(HWND AWindow) {
        for (const sim::TaskbarButton& button : sim::TaskbarButtons())
            if (button.Window == AWindow)
                return button;
        ADD_FAILURE() << "no button for " << AWindow;
        return {};
    }

    static void ClickButtonOf(HWND AWindow) {
        const RECT r = ButtonOf(AWindow).Rect;
        sim::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        sim::MouseDown();
        sim::MouseUp();
        sim::PumpMessages();
    }
};

TEST_F(Taskbar, ListsTheWindowsTheShellWouldInTheOrderTheyCame) {
    EXPECT_EQ(sim::TaskbarWindow(), nullptr); // off until asked for
    sim::ShowTaskbar(true);
    HWND plain = Make(u"Plain", 50);
    Make(u"Hidden", 60, WS_OVERLAPPEDWINDOW);
    Make(u"Tool", 70, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW);
    Make(u"Owned", 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, plain);
    Make(u"Owned app window", 90, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_APPWINDOW, plain);
    Make(u"Tool app window", 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
         WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
    HWND popup = Make(u"Bare popup", 110, WS_POPUP | WS_VISIBLE);
    sim::PumpMessages();
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Plain", u"Owned app window",
                                                    u"Tool app window", u"Bare popup"}));

    // The buttons follow the windows: a new title, a window hidden.
    SetWindowTextW(plain, u"Renamed");
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(Texts(),
              (std::vector<std::u16string>{u"Renamed", u"Owned app window", u"Tool app window"}));
}

TEST_F(Taskbar, AClickRestoresAMinimisedWindowOrActivatesAnotherAndReachesNoWindowBelow) {
    sim::ShowTaskbar(true);
    HWND first = Make(u"First", 50);
    // The second window reaches below the bottom of the screen, under the taskbar.
    HWND second = CreateWindowExW(0, FrameClass, u"Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  500, 400, 400, nullptr, nullptr, nullptr, nullptr);
    int pressesBelow = 0;
    Overrides()[second] = [&](HWND, UINT AMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (AMsg == WM_LBUTTONDOWN || AMsg == WM_NCLBUTTONDOWN)
            ++pressesBelow;
        return std::nullopt;
    };
    sim::PumpMessages();
    ShowWindow(first, SW_MINIMIZE);
    sim::PumpMessages();
    ASSERT_TRUE(IsIconic(first));
    ASSERT_EQ(GetActiveWindow(), second);
    EXPECT_TRUE(ButtonOf(first).Minimized);
    EXPECT_TRUE(ButtonOf(second).Active);

    ClickButtonOf(first);
    EXPECT_FALSE(IsIconic(first));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_TRUE(ButtonOf(first).Active);
    EXPECT_FALSE(ButtonOf(first).Minimized);

    // A window that is only behind another comes to the front.
    ClickButtonOf(second);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(pressesBelow, 0);
    EXPECT_NE(GetActiveWindow(), sim::TaskbarWindow()); // the taskbar never takes the activation
}

TEST_F(Taskbar, LiesAboveTheWindowsAndKeepsAMaximisedWindowAboveIt) {
    const sim::Settings& s = sim::GetSettings();
    HWND window = Make(u"Window", 50);
    ShowWindow(window, SW_MAXIMIZE);
    RECT r{};
    GetClientRect(window, &r);
    const int fullHeight = r.bottom;
    ShowWindow(window, SW_RESTORE);

    sim::ShowTaskbar(true);
    RECT bar{};
    GetWindowRect(sim::TaskbarWindow(), &bar);
    EXPECT_EQ(bar.bottom, s.ScreenHeight);
    EXPECT_EQ(bar.right - bar.left, s.ScreenWidth);
    ShowWindow(window, SW_MAXIMIZE);
    GetClientRect(window, &r);
    EXPECT_EQ(r.bottom, fullHeight - (bar.bottom - bar.top));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.y + r.bottom, bar.top);

    // A window moved over it stays below it on the screen.
    ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, s.ScreenHeight - 100, 400, 200, 0);
    sim::PumpMessages();
    for (HWND h : sim::WindowsInZOrder())
        if (IsWindowVisible(h))
            UpdateWindow(h);
    sim::ComposeScreen();
    const std::uint32_t* screen = sim::ScreenPixels();
    const auto at = [&](int AX, int AY) {
        return screen[static_cast<std::size_t>(AY) * s.ScreenWidth + AX] & 0xFFFFFFu;
    };
    EXPECT_EQ(at(s.ScreenWidth - 2, bar.top + 10), 0x1C2434u); // the strip, RGB(28, 36, 52)
    EXPECT_EQ(at(200, bar.top + 1), 0x1C2434u);                // between the button and the edge
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(at(200, bar.top - 20), (std::uint32_t(GetRValue(face)) << 16) |
                                         (std::uint32_t(GetGValue(face)) << 8) | GetBValue(face));

    // Off again: the work area is the whole screen.
    sim::ShowTaskbar(false);
    EXPECT_EQ(sim::TaskbarWindow(), nullptr);
    ShowWindow(window, SW_MAXIMIZE);
    GetClientRect(window, &r);
    EXPECT_EQ(r.bottom, fullHeight);
}

} // namespace
