// The shell's taskbar: a window of the desktop's own along the bottom of the screen, with a
// button per window the shell lists. It is a window like any other (topmost, a tool window,
// never activated by a click), so hit testing, hover, leave tracking and the compositor treat
// it as they treat a real taskbar; its procedure paints the buttons and carries out a click.
//
// Which windows get a button is the real shell's rule: visible, and either not owned and not
// a tool window, or marked WS_EX_APPWINDOW. A program whose forms are owned by a hidden
// application window shows that window's button (with its text, the application's title).
#include "frame/frame.h"
#include "gdi/gdi_internal.h"
#include "gdi/rect_math.h"
#include "winapi/desktop.h"
#include "windows/window_manager.h"

#include <algorithm>

namespace winapi::detail {

namespace {

constexpr const WCHAR* TaskbarClassName = u"Shell_TrayWnd";
constexpr int TaskbarHeight = 30;
constexpr int ButtonWidth = 160, ButtonGap = 3, Margin = 4;

HWND gTaskbar = nullptr;
HWND gPressed = nullptr; // the window whose button the left button went down on

bool Listed(const Window& AWindow) {
    if (!AWindow.Alive || !AWindow.Visible() || AWindow.Handle == gTaskbar ||
        (AWindow.Style & WS_CHILD))
        return false;
    if (AWindow.ExStyle & WS_EX_APPWINDOW)
        return true;
    return !AWindow.Owner && !(AWindow.ExStyle & WS_EX_TOOLWINDOW);
}

// The taskbar marks a button active when the active window is the listed one or is owned,
// at any depth, by it: a program's dialog keeps its program's button lit.
bool OwnsActive(HWND AListed) {
    WindowManager& wm = WindowManager::Instance();
    for (HWND h = wm.Active(); h;) {
        if (h == AListed)
            return true;
        const Window* window = wm.Get(h);
        h = window ? window->Owner : nullptr;
    }
    return false;
}

// Buttons in window coordinates of the taskbar.
std::vector<sim::TaskbarButton> Layout() {
    WindowManager& wm = WindowManager::Instance();
    std::vector<HWND> listed;
    for (HWND h : wm.ZOrder())
        if (const Window* w = wm.Get(h); w && Listed(*w))
            listed.push_back(h);
    // Handles grow with creation: the buttons keep the order the windows appeared in.
    std::sort(listed.begin(), listed.end(), [](HWND a, HWND b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    const int screenWidth = sim::Monitors()[0].Rect.right;
    const int count = static_cast<int>(listed.size());
    const int room = screenWidth - 2 * Margin - ButtonGap * std::max(0, count - 1);
    const int width = count > 0 ? std::clamp(room / count, 1, ButtonWidth) : ButtonWidth;
    std::vector<sim::TaskbarButton> buttons;
    for (int i = 0; i < count; ++i) {
        const Window* w = wm.Get(listed[i]);
        sim::TaskbarButton button;
        button.Window = listed[i];
        button.Rect = {Margin + i * (width + ButtonGap), 3,
                       Margin + i * (width + ButtonGap) + width, TaskbarHeight - 3};
        button.Text = w->Text;
        button.Active = OwnsActive(listed[i]);
        button.Minimized = w->Show == ShowState::Minimized;
        buttons.push_back(button);
    }
    return buttons;
}

HWND ButtonAt(POINT AClientPoint) {
    for (const sim::TaskbarButton& button : Layout())
        if (PtInRect(&button.Rect, AClientPoint))
            return button.Window;
    return nullptr;
}

void Fill(HDC ADC, const RECT& ARect, COLORREF AColor) {
    HBRUSH brush = CreateSolidBrush(AColor);
    FillRect(ADC, &ARect, brush);
    DeleteObject(brush);
}

void Paint(HWND AHandle) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(AHandle, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(AHandle, &client);
    Fill(dc, client, RGB(28, 36, 52));
    Fill(dc, {client.left, client.top, client.right, client.top + 1}, RGB(84, 100, 128));
    HFONT font = CreateCaptionFont(false);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const std::shared_ptr<Window> self = WindowManager::Instance().Find(AHandle);
    for (const sim::TaskbarButton& button : Layout()) {
        const bool pushed = button.Window == gPressed;
        const COLORREF face = pushed          ? RGB(36, 46, 64)
                              : button.Active ? RGB(82, 106, 146)
                                              : RGB(48, 60, 82);
        Fill(dc, button.Rect, face);
        if (button.Active && !pushed)
            Fill(dc, {button.Rect.left, button.Rect.top, button.Rect.right, button.Rect.top + 1},
                 RGB(140, 170, 214));
        const int iconTop = (button.Rect.top + button.Rect.bottom - 16) / 2;
        // The taskbar has no frame: its client and window coordinates are the same.
        if (self && self->Pixels)
            DrawAppIcon(*self->Pixels, PixmanRegion(button.Rect), button.Rect.left + 6, iconTop,
                        true);
        RECT text{button.Rect.left + 28, button.Rect.top, button.Rect.right - 6,
                  button.Rect.bottom};
        // A minimised window's button is dimmer: the window is not on the screen.
        SetTextColor(dc, button.Minimized ? RGB(176, 184, 198) : RGB(255, 255, 255));
        DrawTextW(dc, button.Text.c_str(), static_cast<int>(button.Text.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(AHandle, &ps);
}

// What a click on a button does, as on the real shell: a minimised window is restored (its
// program sees SC_RESTORE and may do it its own way) and any other is brought to the front.
void Click(HWND AWindow) {
    WindowManager& wm = WindowManager::Instance();
    if (IsIconic(AWindow))
        wm.Deliver(AWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (IsWindow(AWindow) && IsWindowVisible(AWindow) && !IsIconic(AWindow) &&
        wm.Active() != AWindow)
        SetForegroundWindow(AWindow);
}

LRESULT TaskbarProc(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    switch (AMsg) {
    case WM_MOUSEACTIVATE:
        // The click is for the window of the button, which the taskbar activates itself.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_PAINT:
        Paint(AHandle);
        return 0;
    case WM_LBUTTONDOWN:
        gPressed = ButtonAt({GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)});
        if (gPressed) {
            SetCapture(AHandle);
            InvalidateRect(AHandle, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        const HWND pressed = gPressed;
        const HWND under = ButtonAt({GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)});
        gPressed = nullptr;
        if (GetCapture() == AHandle)
            ReleaseCapture();
        InvalidateRect(AHandle, nullptr, FALSE);
        if (pressed && pressed == under)
            Click(pressed);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (gPressed) {
            gPressed = nullptr;
            InvalidateRect(AHandle, nullptr, FALSE);
        }
        return 0;
    case WM_DESTROY:
        if (gTaskbar == AHandle) {
            gTaskbar = nullptr;
            gPressed = nullptr;
            WindowManager::Instance().SetShellWatch(nullptr);
        }
        return 0;
    default:
        return DefWindowProcW(AHandle, AMsg, AWParam, ALParam);
    }
}

// Sees every message a window is given: what changes a top-level window's button (shown,
// hidden, minimised, restored, activated, retitled, gone) repaints the taskbar.
void WatchWindows(HWND AHandle, UINT AMsg) {
    if (!gTaskbar || AHandle == gTaskbar)
        return;
    switch (AMsg) {
    case WM_SETTEXT:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_ACTIVATE:
    case WM_DESTROY: {
        const Window* window = WindowManager::Instance().Get(AHandle);
        if (window && !(window->Style & WS_CHILD))
            InvalidateRect(gTaskbar, nullptr, FALSE);
        break;
    }
    default:
        break;
    }
}

} // namespace

RECT WorkArea() {
    RECT area = sim::Monitors()[0].Rect;
    if (gTaskbar && IsWindowVisible(gTaskbar))
        area.bottom = std::max(0, area.bottom - TaskbarHeight);
    return area;
}

} // namespace winapi::detail

using namespace winapi::detail;

void sim::ShowTaskbar(bool AShow) {
    if (!AShow) {
        if (gTaskbar)
            DestroyWindow(gTaskbar);
        return;
    }
    if (gTaskbar)
        return;
    WNDCLASSW cls{};
    cls.lpfnWndProc = TaskbarProc;
    cls.lpszClassName = TaskbarClassName;
    RegisterClassW(&cls); // already there after an earlier taskbar: that one is as good
    const RECT screen = sim::Monitors()[0].Rect;
    gTaskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TaskbarClassName, u"", WS_POPUP, 0,
                               screen.bottom - TaskbarHeight, screen.right, TaskbarHeight, nullptr,
                               nullptr, nullptr, nullptr);
    if (!gTaskbar)
        return;
    // The shell's window belongs to another process on the real system: the program's default
    // layout (SetProcessDefaultLayout) is not its own.
    SetWindowLongPtrW(gTaskbar, GWL_EXSTYLE,
                      GetWindowLongPtrW(gTaskbar, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYOUTRTL));
    WindowManager::Instance().SetShellWatch(&WatchWindows);
    ShowWindow(gTaskbar, SW_SHOWNA);
}

HWND sim::TaskbarWindow() {
    return gTaskbar;
}

std::vector<sim::TaskbarButton> sim::TaskbarButtons() {
    std::vector<TaskbarButton> buttons;
    if (!gTaskbar)
        return buttons;
    buttons = Layout();
    RECT at{};
    GetWindowRect(gTaskbar, &at);
    for (TaskbarButton& button : buttons)
        button.Rect = Offset(button.Rect, at.left, at.top);
    return buttons;
}
