// Moving, sizing, stacking, showing and hiding windows; the maximised, minimised and normal
// states; enabling.
//
// Every change goes through WindowManager::SetPosition, in the order the real system uses:
// WM_WINDOWPOSCHANGING (the procedure may amend the proposal), WM_NCCALCSIZE when the size or
// the frame changes, the new geometry and stacking, activation, WM_NCPAINT(1) and an erasing
// invalidation of the client when the window was resized or shown, WM_WINDOWPOSCHANGED, then
// WM_MOVE and WM_SIZE for what changed.
#include "windows/window_manager.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// A minimised top-level window parks off-screen as a caption-sized stub.
RECT MinimizedRect(UINT ADpi) {
    const sim::Metrics m = sim::MetricsForDpi(ADpi);
    return {-32000, -32000, -32000 + 160, -32000 + m.CyCaption + 2 * m.CyFrame};
}

} // namespace

void WindowManager::SendSizeMove(Window& AWindow, bool AMoved, bool ASized) {
    const HWND handle = AWindow.Handle;
    AWindow.SizeSent = true;
    if (ASized) {
        const WPARAM type = AWindow.Show == ShowState::Maximized   ? SIZE_MAXIMIZED
                            : AWindow.Show == ShowState::Minimized ? SIZE_MINIMIZED
                                                                   : SIZE_RESTORED;
        const int cw = std::max(0, AWindow.Client.right - AWindow.Client.left);
        const int ch = std::max(0, AWindow.Client.bottom - AWindow.Client.top);
        Deliver(handle, WM_SIZE, type, MAKELPARAM(WORD(cw), WORD(ch)));
    }
    if (AMoved && AWindow.Alive)
        Deliver(handle, WM_MOVE, 0,
                MAKELPARAM(WORD(SHORT(AWindow.Client.left)), WORD(SHORT(AWindow.Client.top))));
}

bool WindowManager::SetPosition(HWND AHandle, HWND AInsertAfter, int AX, int AY, int ACx, int ACy,
                                UINT AFlags, bool AStateChanged) {
    auto window = Find(AHandle);
    if (!window)
        return false;
    const RECT oldRect = window->Rect;
    const RECT oldClient = window->Client;
    const bool wasVisible = window->Visible();
    WINDOWPOS pos{AHandle, AInsertAfter, AX, AY, std::max(ACx, 0), std::max(ACy, 0), AFlags};
    if (AFlags & SWP_NOMOVE) {
        pos.x = oldRect.left;
        pos.y = oldRect.top;
    }
    if (AFlags & SWP_NOSIZE) {
        pos.cx = oldRect.right - oldRect.left;
        pos.cy = oldRect.bottom - oldRect.top;
    }
    if (!(AFlags & SWP_NOSENDCHANGING)) {
        Deliver(AHandle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!window->Alive)
            return false;
        pos.cx = std::max(pos.cx, 0);
        pos.cy = std::max(pos.cy, 0);
    }
    const UINT flags = pos.flags;
    const RECT newRect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);

    RECT newClient = oldClient;
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.rgrc[2] = oldClient;
        params.lppos = &pos;
        ++window->FrameCalcs;
        Deliver(AHandle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!window->Alive)
            return false;
        newClient = params.rgrc[0];
    } else if (moved) {
        const int dx = newRect.left - oldRect.left, dy = newRect.top - oldRect.top;
        newClient = {oldClient.left + dx, oldClient.top + dy, oldClient.right + dx,
                     oldClient.bottom + dy};
    }
    window->Rect = newRect;
    window->Client = newClient;
    // An uncovered part of the frame still waiting for its paint moves with the window.
    pixman_region32_translate(window->FrameUpdate.get(), newRect.left - oldRect.left,
                              newRect.top - oldRect.top);
    if (sized)
        window->Pixels = Surface::Create(std::max<int>(pos.cx, 1), std::max<int>(pos.cy, 1));

    if (!(flags & SWP_NOZORDER)) {
        const HWND after = pos.hwndInsertAfter;
        if (after == HWND_TOPMOST) {
            window->ExStyle |= WS_EX_TOPMOST;
            BringToTop(AHandle);
        } else if (after == HWND_NOTOPMOST) {
            window->ExStyle &= ~WS_EX_TOPMOST;
            BringToTop(AHandle);
        } else if (after == HWND_BOTTOM) {
            window->ExStyle &= ~WS_EX_TOPMOST;
            RemoveFromZOrder(AHandle);
            FZOrder.push_back(AHandle);
        } else if (after == HWND_TOP || !Get(after) || after == AHandle) {
            BringToTop(AHandle);
        } else {
            RemoveFromZOrder(AHandle);
            auto it = std::find(FZOrder.begin(), FZOrder.end(), after);
            FZOrder.insert(it == FZOrder.end() ? it : it + 1, AHandle);
        }
    }

    const bool shown = (flags & SWP_SHOWWINDOW) && !window->Visible();
    const bool hidden = (flags & SWP_HIDEWINDOW) && window->Visible();
    if (shown)
        window->Style |= WS_VISIBLE;
    if (hidden) {
        window->Style &= ~WS_VISIBLE;
        if (FCapture == AHandle)
            SetCaptureTo(nullptr);
        if (FActive == AHandle) {
            HWND next = nullptr;
            for (HWND h : FZOrder) {
                Window* w = Get(h);
                if (h != AHandle && w && w->Visible() && w->Enabled() &&
                    (w->Style & WS_CAPTION) == WS_CAPTION && w->Show != ShowState::Minimized) {
                    next = h;
                    break;
                }
            }
            Activate(next, false);
        }
    }
    if (!(flags & SWP_NOACTIVATE) && window->Alive && window->Visible() && FActive != AHandle)
        Activate(AHandle, false);
    if (!window->Alive)
        return true;

    if (window->Visible() && !(flags & SWP_NOREDRAW) &&
        (sized || shown || (flags & SWP_FRAMECHANGED))) {
        window->FrameNeeded = false;
        window->FrameUpdate = PixmanRegion();
        Deliver(AHandle, WM_NCPAINT, 1, 0);
        if (!window->Alive)
            return true;
        InvalidateAll(*window, true);
    } else if (sized || (flags & SWP_FRAMECHANGED)) {
        // Hidden or asked not to redraw: the new frame is painted when the window next paints.
        window->FrameNeeded = true;
        InvalidateAll(*window, true);
    }

    pos.x = newRect.left;
    pos.y = newRect.top;
    pos.cx = newRect.right - newRect.left;
    pos.cy = newRect.bottom - newRect.top;
    Deliver(AHandle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!window->Alive)
        return true;

    if (wasVisible && (moved || sized || hidden))
        Uncover(AHandle, oldRect, window->Visible() ? newRect : RECT{});
    if ((moved || sized || shown || hidden) && (window->Visible() || hidden))
        QueueFakeMove();

    const bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    const bool clientSized =
        (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
        (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
    if (shown && !window->SizeSent)
        SendSizeMove(*window, true, true);
    else if (clientMoved || clientSized || AStateChanged)
        SendSizeMove(*window, clientMoved, clientSized || AStateChanged);
    if ((moved || sized) && window->Alive)
        FollowMonitorDpi(window);
    return true;
}

void WindowManager::FollowMonitorDpi(const std::shared_ptr<Window>& AWindow) {
    if (!sim::PerMonitorAware() || AWindow->DpiChanging || AWindow->Show == ShowState::Minimized)
        return;
    const UINT oldDpi = AWindow->Dpi;
    const UINT newDpi = sim::MonitorDpiFor(AWindow->Rect);
    if (newDpi == oldDpi)
        return;
    const HWND handle = AWindow->Handle;
    const auto scale = [&](LONG AValue) {
        return MulDiv(static_cast<int>(AValue), static_cast<int>(newDpi), static_cast<int>(oldDpi));
    };
    const SIZE pending{AWindow->Rect.right - AWindow->Rect.left,
                       AWindow->Rect.bottom - AWindow->Rect.top};
    SIZE size{scale(pending.cx), scale(pending.cy)};
    if (sim::GetSettings().Awareness == sim::DpiAwareness::PerMonitorV2) {
        // Microsoft documents the message's SIZE as the window's pending size on the way in and
        // the size the window wants at the new DPI on the way out, taken only when the
        // procedure returns TRUE; otherwise the system scales linearly. The non-client area of
        // a v2 window follows the DPI by itself, so the linear part is the client area and the
        // frame of the new DPI goes round it (a judgement: the documentation says "linear").
        const FrameInsets in = FrameInsetsFor(AWindow->Style, AWindow->ExStyle, newDpi);
        size = {scale(AWindow->Client.right - AWindow->Client.left) + in.Left + in.Right,
                scale(AWindow->Client.bottom - AWindow->Client.top) + in.Top + in.Bottom};
        SIZE asked = pending;
        if (Deliver(handle, WM_GETDPISCALEDSIZE, newDpi, reinterpret_cast<LPARAM>(&asked)))
            size = asked;
        if (!AWindow->Alive)
            return;
    }
    struct Changing {
        Window& W;
        ~Changing() { W.DpiChanging = false; }
    } changing{*AWindow};
    AWindow->DpiChanging = true;
    AWindow->Dpi = newDpi;
    const unsigned calcs = AWindow->FrameCalcs;
    RECT suggested{AWindow->Rect.left, AWindow->Rect.top, AWindow->Rect.left + size.cx,
                   AWindow->Rect.top + size.cy};
    Deliver(handle, WM_DPICHANGED, MAKEWPARAM(WORD(newDpi), WORD(newDpi)),
            reinterpret_cast<LPARAM>(&suggested));
    if (AWindow->Alive && AWindow->FrameCalcs == calcs)
        SetPosition(handle, nullptr, 0, 0, 0, 0,
                    SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WindowManager::ShowWindowCmd(HWND AHandle, int ACmd) {
    auto window = Find(AHandle);
    if (!window)
        return FALSE;
    const BOOL wasVisible = window->Visible() ? TRUE : FALSE;
    const UINT noMoveSize = SWP_NOMOVE | SWP_NOSIZE;
    auto announceShow = [&] {
        if (!window->Visible())
            Deliver(AHandle, WM_SHOWWINDOW, TRUE, 0);
        return window->Alive;
    };
    auto enterState = [&](ShowState AState) {
        if (window->Show == ShowState::Normal)
            window->RestoreRect = window->Rect;
        window->Show = AState;
        window->Style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        if (AState == ShowState::Maximized)
            window->Style |= WS_MAXIMIZE;
        if (AState == ShowState::Minimized)
            window->Style |= WS_MINIMIZE;
    };

    switch (ACmd) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        Deliver(AHandle, WM_SHOWWINDOW, FALSE, 0);
        SetPosition(AHandle, nullptr, 0, 0, 0, 0,
                    SWP_HIDEWINDOW | noMoveSize | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;

    case SW_SHOWMAXIMIZED: {
        if (!announceShow())
            return wasVisible;
        const bool changed = window->Show != ShowState::Maximized;
        const MINMAXINFO info = QueryMinMaxInfo(AHandle);
        if (!window->Alive)
            return wasVisible;
        enterState(ShowState::Maximized);
        SetPosition(AHandle, HWND_TOP, info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x,
                    info.ptMaxSize.y, SWP_SHOWWINDOW | SWP_FRAMECHANGED, changed);
        return wasVisible;
    }

    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: {
        if (!announceShow())
            return wasVisible;
        const bool changed = window->Show != ShowState::Minimized;
        const bool wasActive = FActive == AHandle;
        enterState(ShowState::Minimized);
        const RECT r = MinimizedRect(window->Dpi);
        SetPosition(AHandle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    SWP_SHOWWINDOW | SWP_FRAMECHANGED | (ACmd == SW_MINIMIZE ? SWP_NOACTIVATE : 0),
                    changed);
        // SW_MINIMIZE hands activation on to the next window.
        if (ACmd == SW_MINIMIZE && wasActive && window->Alive) {
            HWND next = nullptr;
            for (HWND h : FZOrder) {
                Window* w = Get(h);
                if (h != AHandle && w && w->Visible() && w->Enabled() &&
                    w->Show != ShowState::Minimized) {
                    next = h;
                    break;
                }
            }
            Activate(next, false);
        }
        return wasVisible;
    }

    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE: {
        if (!announceShow())
            return wasVisible;
        const UINT activate = ACmd == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : 0;
        if (window->Show != ShowState::Normal) {
            window->Show = ShowState::Normal;
            window->Style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            const RECT r = window->RestoreRect;
            SetPosition(AHandle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate, true);
        } else {
            SetPosition(AHandle, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | noMoveSize | activate);
        }
        return wasVisible;
    }

    case SW_SHOW:
    case SW_SHOWNA:
        if (!announceShow())
            return wasVisible;
        SetPosition(AHandle, HWND_TOP, 0, 0, 0, 0,
                    SWP_SHOWWINDOW | noMoveSize | (ACmd == SW_SHOWNA ? SWP_NOACTIVATE : 0));
        return wasVisible;

    default:
        return wasVisible;
    }
}

} // namespace winapi::detail

using winapi::detail::ShowState;
using winapi::detail::WindowManager;

namespace {
WindowManager& WM() {
    return WindowManager::Instance();
}
} // namespace

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    return WM().SetPosition(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    return WM().ShowWindowCmd(hWnd, nCmdShow);
}

BOOL IsZoomed(HWND hWnd) {
    auto* w = WM().Get(hWnd);
    return w && w->Show == ShowState::Maximized ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    auto* w = WM().Get(hWnd);
    return w && w->Show == ShowState::Minimized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    auto* w = WM().Get(hWnd);
    if (!w || !lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    lpwndpl->flags = 0;
    lpwndpl->showCmd = w->Show == ShowState::Maximized   ? SW_SHOWMAXIMIZED
                       : w->Show == ShowState::Minimized ? SW_SHOWMINIMIZED
                                                         : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = {-1, -1};
    lpwndpl->ptMaxPosition = {-1, -1};
    lpwndpl->rcNormalPosition = w->Show == ShowState::Normal ? w->Rect : w->RestoreRect;
    return TRUE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto* w = WM().Get(hWnd);
    return w && w->Enabled() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    auto window = WM().Find(hWnd);
    if (!window)
        return FALSE;
    const BOOL wasDisabled = window->Enabled() ? FALSE : TRUE;
    if (bEnable == !wasDisabled)
        return wasDisabled;
    if (bEnable) {
        window->Style &= ~WS_DISABLED;
    } else {
        window->Style |= WS_DISABLED;
        // A disabled window takes no input: it loses the focus and the mouse capture.
        if (WM().Focus() == hWnd)
            WM().SetFocusTo(nullptr);
        if (WM().Capture() == hWnd)
            WM().SetCaptureTo(nullptr);
    }
    if (window->Alive)
        WM().Deliver(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}
