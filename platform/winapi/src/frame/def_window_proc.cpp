// DefWindowProcW: the system's frame (painting, hit testing, activation look, caption text),
// the non-client mouse defaults and the system commands. Whatever is the window manager's
// own default is passed on to WindowManagerDefault.
#include "frame/frame.h"

namespace winapi::detail {

namespace {

LPCWSTR CursorFor(LRESULT AHit) {
    switch (AHit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

POINT PointOf(LPARAM ALParam) {
    return {GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)};
}

// A mirrored window's system menu is a right-to-left menu opening leftwards from the point,
// as Wine 8 opens it (probed: tools/probes/rtl_frame_probe.cpp).
UINT SystemMenuDirection(const Window& AWindow) {
    return AWindow.Mirrored() ? TPM_LAYOUTRTL | TPM_LEFTALIGN : TPM_LEFTALIGN;
}

// The system menu opens under the icon, as a press on the icon shows it: from the icon's outer
// edge, the right one in a mirrored frame.
void ShowSystemMenu(HWND AHandle) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window)
        return;
    const FrameLayout layout = FrameLayoutOf(*window);
    const RECT& from = layout.HasIcon ? layout.Icon : layout.Caption;
    const int x = window->Rect.left + (layout.Mirrored ? from.right : from.left);
    const int y = window->Rect.top + layout.Caption.bottom;
    const UINT direction = SystemMenuDirection(*window);
    HMENU menu = GetSystemMenu(AHandle, FALSE);
    if (!menu)
        return;
    const BOOL command = TrackPopupMenu(
        menu, direction | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, x, y, 0, AHandle, nullptr);
    if (command && wm.Find(AHandle))
        wm.Deliver(AHandle, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
}

LRESULT SysCommand(HWND AHandle, WPARAM AWParam, LPARAM ALParam) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window)
        return 0;
    // The low four bits are the system's own (SC_MOVE + HTCAPTION for a caption drag).
    switch (AWParam & 0xFFF0) {
    case SC_MOVE:
        // A drag starts from the press in lParam; a move chosen from the menu from the cursor.
        RunMoveLoop(AHandle, (AWParam & 0x000F) ? PointOf(ALParam) : wm.CursorPos());
        break;
    case SC_SIZE:
        // The low four bits name the edges (WMSZ_*) a border drag holds.
        RunSizeLoop(AHandle, static_cast<int>(AWParam & 0x000F),
                    (AWParam & 0x000F) ? PointOf(ALParam) : wm.CursorPos());
        break;
    case SC_MAXIMIZE:
        wm.ShowWindowCmd(AHandle, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        wm.ShowWindowCmd(AHandle, SW_RESTORE);
        break;
    case SC_MINIMIZE:
        wm.ShowWindowCmd(AHandle, SW_MINIMIZE);
        break;
    case SC_CLOSE:
        wm.Deliver(AHandle, WM_CLOSE, 0, 0);
        break;
    case SC_MOUSEMENU:
        ShowSystemMenu(AHandle);
        break;
    case SC_KEYMENU:
        // Alt+Space asks for the system menu. Alt alone or F10 (lParam 0) enters the menu bar;
        // with none the real system selects the system menu's icon without opening it, a mode
        // this desktop does not model: nothing happens. Other characters are menu mnemonics,
        // which no window here has.
        if (ALParam == ' ')
            ShowSystemMenu(AHandle);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT NcLButtonDown(HWND AHandle, WPARAM AHit, LPARAM ALParam) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window)
        return 0;
    switch (AHit) {
    case HTCAPTION:
        // The press activates the window here, not before it was delivered (see
        // WM_MOUSEACTIVATE), then moves it. A maximised window stays where it is; the move
        // loop itself refuses it.
        if (wm.Active() != AHandle) {
            wm.Activate(AHandle, true);
            if (!wm.Find(AHandle))
                return 0;
        }
        wm.Deliver(AHandle, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, ALParam);
        break;
    case HTSYSMENU:
        wm.Deliver(AHandle, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, ALParam);
        break;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
        TrackCaptionButton(AHandle, static_cast<LRESULT>(AHit));
        break;
    default:
        // A sizing border: HTLEFT (10) to HTBOTTOMRIGHT (17) are WMSZ_LEFT (1) to
        // WMSZ_BOTTOMRIGHT (8) in the system command.
        if (static_cast<LRESULT>(AHit) >= HTLEFT && static_cast<LRESULT>(AHit) <= HTBOTTOMRIGHT)
            wm.Deliver(AHandle, WM_SYSCOMMAND, SC_SIZE + (AHit - HTLEFT + 1), ALParam);
        break;
    }
    return 0;
}

LRESULT NcLButtonDblClk(HWND AHandle, WPARAM AHit, LPARAM ALParam) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window)
        return 0;
    if (AHit == HTCAPTION) {
        const FrameLayout layout = FrameLayoutOf(*window);
        if (!layout.MaxEnabled)
            return 0;
        const WPARAM command = window->Show == ShowState::Maximized ? SC_RESTORE : SC_MAXIMIZE;
        wm.Deliver(AHandle, WM_SYSCOMMAND, command, ALParam);
    } else if (AHit == HTSYSMENU) {
        wm.Deliver(AHandle, WM_SYSCOMMAND, SC_CLOSE, ALParam);
    } else {
        // Elsewhere a second press is a press, as the real system treats it.
        return NcLButtonDown(AHandle, AHit, ALParam);
    }
    return 0;
}

// The system menu where a right click on the caption asked for it.
void ShowSystemMenuAt(HWND AHandle, POINT AScreen) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    HMENU menu = GetSystemMenu(AHandle, FALSE);
    if (!window || !menu)
        return;
    const UINT direction = SystemMenuDirection(*window);
    const BOOL command =
        TrackPopupMenu(menu, direction | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, AScreen.x,
                       AScreen.y, 0, AHandle, nullptr);
    if (command && wm.Find(AHandle))
        wm.Deliver(AHandle, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
}

// The keys that enter the menu bar: Alt pressed and released with no system key between, or
// F10 pressed and released. The system asks for the menu on the release, with SC_KEYMENU and
// lParam 0; Alt+F4 closes the window, through the system command as the menu's Close does.
// One pair of flags for the thread, which only system keys set and clear, as on Wine (probed:
// an ordinary key between F10's press and release leaves the request, and so does Shift
// before Alt; with Ctrl held Alt arrives as an ordinary key and asks for nothing).
LRESULT MenuKey(HWND AHandle, UINT AMsg, WPARAM AKey, LPARAM AFlags) {
    static bool altAlone = false;
    static bool f10 = false;
    WindowManager& wm = WindowManager::Instance();
    const bool repeat = (AFlags & (1 << 30)) != 0;
    const bool alt = (AFlags & (1 << 29)) != 0;
    if (AMsg == WM_KEYDOWN)
        return 0;
    if (AMsg == WM_SYSKEYDOWN) {
        if (AKey == static_cast<WPARAM>(VK_MENU)) {
            altAlone = !repeat || altAlone;
            f10 = false;
        } else if (AKey == static_cast<WPARAM>(VK_F10)) {
            f10 = !alt;
            altAlone = false;
        } else {
            altAlone = f10 = false;
        }
        if (AKey == static_cast<WPARAM>(VK_F4) && alt)
            wm.Deliver(AHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    const bool enters = (AKey == static_cast<WPARAM>(VK_MENU) && altAlone) ||
                        (AKey == static_cast<WPARAM>(VK_F10) && f10);
    altAlone = f10 = false;
    if (enters)
        wm.Deliver(AHandle, WM_SYSCOMMAND, SC_KEYMENU, 0); // every window here is a top-level one
    return 0;
}

LRESULT SetCursorDefault(HWND AHandle, LPARAM ALParam) {
    const Window* window = WindowManager::Instance().Get(AHandle);
    const auto hit = static_cast<SHORT>(LOWORD(ALParam));
    if (hit == HTCLIENT && window && window->Class && window->Class->Cursor) {
        SetCursor(window->Class->Cursor);
        return TRUE;
    }
    if (hit == HTERROR || hit == HTNOWHERE) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return FALSE;
    }
    SetCursor(LoadCursorW(nullptr, CursorFor(hit)));
    return TRUE;
}

} // namespace

} // namespace winapi::detail

using namespace winapi::detail;

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = WindowManager::Instance();
    Window* window = wm.Get(hWnd);
    if (!window)
        return 0;
    switch (Msg) {
    case WM_NCCREATE:
        InstallGlassButtonFilter();
        return WindowManagerDefault(hWnd, Msg, wParam, lParam);
    case WM_NCDESTROY:
        ForgetFrameState(hWnd);
        return WindowManagerDefault(hWnd, Msg, wParam, lParam);
    case WM_NCHITTEST:
        return FrameHitTest(*window, PointOf(lParam));
    case WM_NCPAINT:
        PaintFrame(hWnd, wParam);
        return 0;
    case WM_NCACTIVATE:
        SetFrameActive(hWnd, wParam != 0);
        // lParam -1 asks for the state change without a repaint.
        if (lParam != -1)
            PaintFrame(hWnd, 1);
        return TRUE;
    case WM_SETTEXT: {
        const LRESULT stored = WindowManagerDefault(hWnd, Msg, wParam, lParam);
        // The caption shows the new text at once, as the real system paints it here and not
        // through WM_NCPAINT; on glass the compositor shows it.
        if (stored)
            PaintFrame(hWnd, 1);
        return stored;
    }
    case WM_SETCURSOR:
        return SetCursorDefault(hWnd, lParam);
    case WM_NCMOUSEMOVE:
        TrackHotCaptionButton(hWnd, static_cast<LRESULT>(wParam));
        return 0;
    case WM_NCMOUSELEAVE:
        TrackHotCaptionButton(hWnd, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        return NcLButtonDown(hWnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        return NcLButtonDblClk(hWnd, wParam, lParam);
    case WM_SYSCOMMAND:
        return SysCommand(hWnd, wParam, lParam);
    case WM_NCRBUTTONUP:
        // The release of a right click in the frame asks the window for its context menu.
        wm.Deliver(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), lParam);
        return 0;
    case WM_CONTEXTMENU: {
        // Unanswered over the caption or the icon, it is the system menu's, at the point.
        const POINT at = PointOf(lParam);
        const LRESULT hit = wm.Deliver(hWnd, WM_NCHITTEST, 0, lParam);
        if ((hit == HTCAPTION || hit == HTSYSMENU) && wm.Find(hWnd))
            ShowSystemMenuAt(hWnd, at);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return MenuKey(hWnd, Msg, wParam, lParam);
    case WM_SYSCHAR:
        // Alt with a character: the menu's mnemonic, or Alt+Space for the system menu.
        if (lParam & (1 << 29))
            wm.Deliver(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    default:
        return WindowManagerDefault(hWnd, Msg, wParam, lParam);
    }
}
