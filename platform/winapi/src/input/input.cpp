// Input: injection, translation into window messages, activation, focus, capture, the
// cursor and the keyboard state.
//
// Double-click recognition, per press:
//   last press | this press                                    | result
//   none       | any                                           | DOWN, remember it
//   remembered | same window, button and area (client or not),  | DBLCLK (client area: only
//              | within the double-click time and rectangle    | with CS_DBLCLKS), forget it
//   remembered | anything else                                 | DOWN, remember this one
#include "windows/window_manager.h"

#include <algorithm>
#include <cstdlib>

namespace winapi::detail {

namespace {

constexpr UINT NonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE; // client id - nc id

// Standard cursors are fixed handles, far from the GDI and window handle ranges.
constexpr std::uintptr_t CursorBase = 0x7FFF0000;
constexpr int StandardCursors[] = {32512, 32513, 32514, 32515, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649};

bool IsStandardCursorId(std::uintptr_t AId) {
    return std::find(std::begin(StandardCursors), std::end(StandardCursors),
                     static_cast<int>(AId)) != std::end(StandardCursors);
}

LPARAM PackPoint(int AX, int AY) {
    return MAKELPARAM(WORD(SHORT(AX)), WORD(SHORT(AY)));
}

UINT ClientMessageFor(const InputEvent& AEvent) {
    const bool right = AEvent.Key == VK_RBUTTON;
    switch (AEvent.Type) {
    case InputEvent::Kind::ButtonDown:
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case InputEvent::Kind::ButtonUp:
        return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    default:
        return WM_MOUSEMOVE;
    }
}

} // namespace

void WindowManager::ApplyKeyState(const InputEvent& AEvent) {
    const int key = AEvent.Key & 0xFF;
    switch (AEvent.Type) {
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::KeyDown:
        // The low bit toggles on each new press, not on auto-repeat.
        FKeys[key] = BYTE(((FKeys[key] & 0x80) ? FKeys[key] : FKeys[key] ^ 0x01) | 0x80);
        break;
    case InputEvent::Kind::ButtonUp:
    case InputEvent::Kind::KeyUp:
        FKeys[key] &= BYTE(~0x80);
        break;
    default:
        break;
    }
}

HWND WindowManager::MouseTarget(POINT APoint, LRESULT& AHit) {
    const std::vector<HWND> order = FZOrder;
    for (HWND handle : order) {
        auto window = Find(handle);
        if (!window || !window->Visible() || !PtInRect(&window->Rect, APoint))
            continue;
        // A disabled window swallows the input: nothing below it sees it either.
        if (!window->Enabled())
            return nullptr;
        AHit = Deliver(handle, WM_NCHITTEST, 0, PackPoint(APoint.x, APoint.y));
        if (!window->Alive || AHit == HTTRANSPARENT)
            continue;
        return handle;
    }
    return nullptr;
}

bool WindowManager::TranslateInput(MSG& AMsg) {
    while (!FInput.empty()) {
        const InputEvent event = FInput.front();
        FInput.pop_front();
        if (FInputFilter) {
            const InputFilter filter = FInputFilter;
            if (filter(event))
                continue;
        }
        const bool made =
            event.Type == InputEvent::Kind::KeyDown || event.Type == InputEvent::Kind::KeyUp
                ? TranslateKey(event, AMsg)
                : TranslateMouse(event, AMsg);
        if (made)
            return true;
    }
    return false;
}

bool WindowManager::TranslateMouse(const InputEvent& AEvent, MSG& AMsg) {
    const bool down = AEvent.Type == InputEvent::Kind::ButtonDown;
    ApplyKeyState(AEvent);
    UINT message = ClientMessageFor(AEvent);

    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    const bool captured = FCapture && Find(FCapture);
    if (captured) {
        target = FCapture;
    } else {
        target = MouseTarget(AEvent.Point, hit);
        CheckLeave(target, hit != HTCLIENT);
        if (!target) {
            if (down)
                FLastPress = {};
            return false;
        }
        if (down && target != FActive) {
            const LRESULT ma = Deliver(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(target),
                                       MAKELPARAM(WORD(hit), WORD(message)));
            if (!Find(target))
                return false;
            if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
                Activate(target, true);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return false;
        }
        if (!Find(target))
            return false;
        Deliver(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(WORD(hit), WORD(message)));
        if (!Find(target))
            return false;
        if (hit == HTERROR)
            return false;
    }

    const bool nonClient = hit != HTCLIENT;
    if (down) {
        const sim::Settings& s = sim::GetSettings();
        const Window* window = Get(target);
        const bool repeat =
            FLastPress.Valid && FLastPress.Window == target && FLastPress.Button == AEvent.Key &&
            FLastPress.NonClient == nonClient &&
            AEvent.Time - FLastPress.Time < s.DoubleClickTime &&
            std::abs(AEvent.Point.x - FLastPress.Point.x) <= s.Metrics.CxDoubleClick / 2 &&
            std::abs(AEvent.Point.y - FLastPress.Point.y) <= s.Metrics.CyDoubleClick / 2;
        const bool classWants = window->Class && (window->Class->Style & CS_DBLCLKS);
        if (repeat && (nonClient || classWants)) {
            message = AEvent.Key == VK_RBUTTON ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
            FLastPress = {};
        } else {
            FLastPress = {target, AEvent.Key, nonClient, AEvent.Point, AEvent.Time, true};
        }
    }

    AMsg.hwnd = target;
    AMsg.time = AEvent.Time;
    AMsg.pt = AEvent.Point;
    if (nonClient) {
        AMsg.message = message - NonClientOffset;
        AMsg.wParam = static_cast<WPARAM>(hit);
        AMsg.lParam = PackPoint(AEvent.Point.x, AEvent.Point.y);
    } else {
        const Window* window = Get(target);
        WPARAM keys = 0;
        if (FKeys[VK_LBUTTON] & 0x80)
            keys |= MK_LBUTTON;
        if (FKeys[VK_RBUTTON] & 0x80)
            keys |= MK_RBUTTON;
        if (FKeys[VK_SHIFT] & 0x80)
            keys |= MK_SHIFT;
        if (FKeys[VK_CONTROL] & 0x80)
            keys |= MK_CONTROL;
        AMsg.message = message;
        AMsg.wParam = keys;
        const POINT client = window->ScreenToClientPoint(AEvent.Point); // mirrored if need be
        AMsg.lParam = PackPoint(client.x, client.y);
    }
    return true;
}

bool WindowManager::TranslateKey(const InputEvent& AEvent, MSG& AMsg) {
    const int vk = AEvent.Key & 0xFF;
    const bool down = AEvent.Type == InputEvent::Kind::KeyDown;
    const bool altBefore = (FKeys[VK_MENU] & 0x80) != 0;
    const bool wasDown = (FKeys[vk] & 0x80) != 0;
    ApplyKeyState(AEvent);
    // Whether Alt is still alone: a press of Alt starts it, any other key pressed meanwhile
    // ends it (its release is then an ordinary key-up).
    if (down && vk == VK_MENU && !wasDown)
        FAltAlone = true;
    else if (down && vk != VK_MENU)
        FAltAlone = false;

    HWND target = Find(FFocus) ? FFocus : Find(FActive) ? FActive : nullptr;
    if (!target)
        return false;
    // As Wine delivers them (probed): the context bit is Alt held, so 0 on Alt's own release;
    // with Ctrl held a key is an ordinary one, Alt included; Alt released alone is a system
    // key, released after another key an ordinary one; F10 is always a system key.
    const bool alt = down ? (FKeys[VK_MENU] & 0x80) != 0 : altBefore && vk != VK_MENU;
    const bool control = (FKeys[VK_CONTROL] & 0x80) != 0;
    bool sys = vk == VK_F10 || (alt && !control);
    if (!down && vk == VK_MENU)
        sys = FAltAlone && !control;
    std::uint32_t flags = 1; // repeat count
    if (alt)
        flags |= 1u << 29;
    if (down ? wasDown : true)
        flags |= 1u << 30;
    if (!down)
        flags |= 1u << 31;
    AMsg.hwnd = target;
    AMsg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    AMsg.wParam = static_cast<WPARAM>(vk);
    AMsg.lParam = static_cast<LPARAM>(flags);
    AMsg.time = AEvent.Time;
    AMsg.pt = FCursorPos;
    return true;
}

void WindowManager::TrackLeave(HWND AHandle, bool ANonClient) {
    Window* window = Get(AHandle);
    if (!window)
        return;
    if (FLeave.Window && (FLeave.Window != AHandle || FLeave.NonClient != ANonClient))
        CheckLeave(nullptr, false); // the cursor cannot be in two places: the old one ends
    FLeave = {AHandle, ANonClient};
    // Asked while the cursor is already elsewhere, the leave comes at once.
    const bool inWindow = window->Visible() && PtInRect(&window->Rect, FCursorPos);
    const bool inClient = PtInRect(&window->Client, FCursorPos) != FALSE;
    if (!inWindow || inClient == ANonClient)
        CheckLeave(nullptr, false);
}

void WindowManager::CancelLeave(HWND AHandle, bool ANonClient) {
    if (FLeave.Window == AHandle && FLeave.NonClient == ANonClient)
        FLeave = {};
}

bool WindowManager::TracksLeave(HWND AHandle, bool ANonClient) const {
    return FLeave.Window && FLeave.Window == AHandle && FLeave.NonClient == ANonClient;
}

void WindowManager::CheckLeave(HWND ATarget, bool ANonClient) {
    if (!FLeave.Window)
        return;
    if (ATarget == FLeave.Window && ANonClient == FLeave.NonClient)
        return;
    const LeaveTracking left = FLeave;
    FLeave = {};
    if (Get(left.Window))
        Post(MSG{left.Window, left.NonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, sim::Ticks(),
                 FCursorPos});
}

HWND WindowManager::Activate(HWND AHandle, bool AClick) {
    if (AHandle && !Find(AHandle))
        return nullptr;
    const HWND old = FActive;
    if (old == AHandle)
        return old;

    if (AHandle) {
        // Activation brings the window to the top; the window hears of it only when the
        // stacking actually changes.
        const std::vector<HWND> before = FZOrder;
        BringToTop(AHandle);
        const bool restack = before != FZOrder;
        FZOrder = before;
        if (restack)
            SetPosition(AHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!Find(AHandle))
            return old;
    }

    // The system switches the foreground first and then tells the windows, so a window
    // that repaints while it hears of its deactivation already paints itself inactive.
    FActive = Get(AHandle) ? AHandle : nullptr;
    if (Window* previous = Get(old)) {
        const WORD iconic = previous->Show == ShowState::Minimized;
        // FALSE from WM_NCACTIVATE(FALSE) refuses the deactivation: the old window stays
        // active and the new one hears nothing.
        if (!Deliver(old, WM_NCACTIVATE, FALSE, 0) && Get(old) && FActive == AHandle) {
            FActive = old;
            return old;
        }
        Deliver(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, iconic),
                reinterpret_cast<LPARAM>(AHandle));
        // All of this desktop is one program: it loses the activation when no window of it
        // is active any more.
        if (!FActive)
            SendActivateApp(false);
    }
    Window* next = Get(AHandle);
    if (next && FActive != AHandle)
        return Get(old) ? old : nullptr; // a deactivation handler activated another window
    if (next) {
        const WORD iconic = next->Show == ShowState::Minimized;
        if (!Get(old))
            SendActivateApp(true);
        if (!Find(AHandle) || FActive != AHandle)
            return Get(old) ? old : nullptr;
        Deliver(AHandle, WM_NCACTIVATE, TRUE, 0);
        if (Find(AHandle))
            Deliver(AHandle, WM_ACTIVATE, MAKEWPARAM(AClick ? WA_CLICKACTIVE : WA_ACTIVE, iconic),
                    reinterpret_cast<LPARAM>(Get(old) ? old : nullptr));
    }
    // The default WM_ACTIVATE moves the focus to the new window; if its procedure kept it
    // from doing so, the focus still must not stay in a window that is no longer active.
    if (FFocus && FFocus != FActive) {
        const HWND lost = FFocus;
        FFocus = nullptr;
        Deliver(lost, WM_KILLFOCUS, 0, 0);
    }
    return Get(old) ? old : nullptr;
}

void WindowManager::SendActivateApp(bool AActive) {
    const std::vector<HWND> order = FZOrder;
    for (HWND handle : order)
        if (Get(handle))
            Deliver(handle, WM_ACTIVATEAPP, AActive ? TRUE : FALSE, 0);
}

HWND WindowManager::SetFocusTo(HWND AHandle) {
    if (AHandle && !Find(AHandle))
        return nullptr;
    const HWND old = FFocus;
    if (old == AHandle)
        return old;
    if (AHandle && FActive != AHandle) {
        Activate(AHandle, false);
        if (FFocus == AHandle || !Find(AHandle))
            return old;
    }
    const HWND lost = FFocus;
    FFocus = nullptr;
    if (lost && Find(lost))
        Deliver(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(AHandle), 0);
    if (AHandle && Find(AHandle)) {
        FFocus = AHandle;
        Deliver(AHandle, WM_SETFOCUS, reinterpret_cast<WPARAM>(lost), 0);
    }
    return old;
}

HWND WindowManager::SetCaptureTo(HWND AHandle) {
    const HWND old = FCapture;
    FCapture = AHandle;
    if (old && old != AHandle && Find(old))
        Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(AHandle));
    return old;
}

HCURSOR WindowManager::SetCursorTo(HCURSOR ACursor) {
    const HCURSOR old = FCursor;
    FCursor = ACursor;
    return old;
}

} // namespace winapi::detail

using winapi::detail::InputEvent;
using winapi::detail::WindowManager;

namespace {

WindowManager& WM() {
    return WindowManager::Instance();
}

POINT ClampTo(const RECT& AScreen, int AX, int AY) {
    return {std::clamp(AX, 0, std::max(0, static_cast<int>(AScreen.right) - 1)),
            std::clamp(AY, 0, std::max(0, static_cast<int>(AScreen.bottom) - 1))};
}

// The cursor moves to APoint as the program sees the screen.
void MoveCursor(POINT APoint) {
    const POINT p = ClampTo(sim::VirtualScreen(), APoint.x, APoint.y);
    WM().SetCursorPosition(p);
    WM().QueueInput(InputEvent{InputEvent::Kind::MouseMove, p, 0, sim::Ticks()});
}

void QueueAtCursor(InputEvent::Kind AKind, int AKey) {
    WM().QueueInput(InputEvent{AKind, WM().CursorPos(), AKey, sim::Ticks()});
}

} // namespace

// ---- Public API -----------------------------------------------------------------------

HWND GetCapture() {
    return WM().Get(WM().Capture()) ? WM().Capture() : nullptr;
}

HWND SetCapture(HWND hWnd) {
    if (!WM().Get(hWnd))
        return nullptr;
    return WM().SetCaptureTo(hWnd);
}

BOOL ReleaseCapture() {
    WM().SetCaptureTo(nullptr);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint)
        return FALSE;
    *lpPoint = WM().CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    // Moving the cursor is a mouse move like any other.
    MoveCursor(POINT{X, Y});
    return TRUE;
}

HWND WindowFromPoint(POINT Point) {
    const std::vector<HWND> order = WM().ZOrder();
    for (HWND handle : order) {
        auto window = WM().Find(handle);
        if (!window || !window->Visible() || !PtInRect(&window->Rect, Point))
            continue;
        if (!window->Enabled())
            return handle;
        const LRESULT hit = WM().Deliver(handle, WM_NCHITTEST, 0,
                                         MAKELPARAM(WORD(SHORT(Point.x)), WORD(SHORT(Point.y))));
        if (window->Alive && hit != HTTRANSPARENT)
            return handle;
    }
    return nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    const DWORD flags = lpEventTrack->dwFlags;
    const bool nonClient = (flags & TME_NONCLIENT) != 0;
    if (flags & TME_QUERY) {
        // Fills in what is tracked for the window the cursor is tracked for, if any.
        const HWND tracked = lpEventTrack->hwndTrack;
        lpEventTrack->dwFlags = 0;
        for (const bool area : {false, true})
            if (WM().TracksLeave(tracked, area))
                lpEventTrack->dwFlags = TME_LEAVE | (area ? TME_NONCLIENT : 0);
        return TRUE;
    }
    // Hover tracking (WM_MOUSEHOVER) is not simulated: refused rather than silently dropped.
    if (!WM().Get(lpEventTrack->hwndTrack) || (flags & TME_HOVER) || !(flags & TME_LEAVE))
        return FALSE;
    if (flags & TME_CANCEL)
        WM().CancelLeave(lpEventTrack->hwndTrack, nonClient);
    else
        WM().TrackLeave(lpEventTrack->hwndTrack, nonClient);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    const auto id = reinterpret_cast<std::uintptr_t>(lpCursorName);
    if (hInstance || !winapi::detail::IsStandardCursorId(id))
        return nullptr;
    return reinterpret_cast<HCURSOR>(winapi::detail::CursorBase + id);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    return WM().SetCursorTo(hCursor);
}

HCURSOR GetCursor() {
    return WM().Cursor();
}

BOOL GetKeyboardState(BYTE* lpKeyState) {
    if (!lpKeyState)
        return FALSE;
    std::copy_n(WM().KeyState(), 256, lpKeyState);
    return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey > 255)
        return 0;
    const BYTE state = WM().KeyState()[nVirtKey];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

HWND GetForegroundWindow() {
    return WM().Get(WM().Active()) ? WM().Active() : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!WM().Get(hWnd))
        return FALSE;
    WM().Activate(hWnd, false);
    return TRUE;
}

HWND GetActiveWindow() {
    return GetForegroundWindow();
}

HWND SetActiveWindow(HWND hWnd) {
    if (hWnd && !WM().Get(hWnd))
        return nullptr;
    return WM().Activate(hWnd, false);
}

HWND GetFocus() {
    return WM().Get(WM().Focus()) ? WM().Focus() : nullptr;
}

HWND SetFocus(HWND hWnd) {
    if (hWnd && !WM().Get(hWnd))
        return nullptr;
    return WM().SetFocusTo(hWnd);
}

// ---- Simulation ------------------------------------------------------------------------

void sim::MouseMove(int AX, int AY) {
    MoveCursor(sim::DisplayToScreen(ClampTo(sim::DisplayScreen(), AX, AY)));
}

void sim::MouseDown(int AButton) {
    if (AButton == VK_LBUTTON || AButton == VK_RBUTTON)
        QueueAtCursor(InputEvent::Kind::ButtonDown, AButton);
}

void sim::MouseUp(int AButton) {
    if (AButton == VK_LBUTTON || AButton == VK_RBUTTON)
        QueueAtCursor(InputEvent::Kind::ButtonUp, AButton);
}

void sim::DoubleClick() {
    MouseDown();
    MouseUp();
    MouseDown();
    MouseUp();
}

void sim::KeyDown(int AVirtualKey) {
    if (AVirtualKey > 0 && AVirtualKey < 256)
        QueueAtCursor(InputEvent::Kind::KeyDown, AVirtualKey);
}

void sim::KeyUp(int AVirtualKey) {
    if (AVirtualKey > 0 && AVirtualKey < 256)
        QueueAtCursor(InputEvent::Kind::KeyUp, AVirtualKey);
}

bool sim::InputPending() {
    return WM().PeekInput() != nullptr;
}

void sim::AdvanceClock(DWORD AMilliseconds) {
    sim::SetTicks(sim::Ticks() + AMilliseconds);
}

HCURSOR sim::CurrentCursor() {
    return WM().Cursor();
}

int sim::CursorId(HCURSOR ACursor) {
    const auto value = reinterpret_cast<std::uintptr_t>(ACursor);
    if (value <= winapi::detail::CursorBase)
        return 0;
    const std::uintptr_t id = value - winapi::detail::CursorBase;
    return winapi::detail::IsStandardCursorId(id) ? static_cast<int>(id) : 0;
}
