// The frame's modal loops: moving a window by its caption and tracking a caption button.
// Both read raw input through the window manager's pump, as the real system's loops take the
// mouse for themselves: the window hears no mouse messages until the release. Meanwhile they
// dispatch posted messages, painting and timers, so the program goes on (animations, clocks).
//
// Caption button tracking:
//   state      event                      next
//   pushed     move off the button        released look (still tracking)
//   released   move back over it          pushed
//   any        left button up             done: the command when over the button
//   any        Escape, or input ends      done, no command
#include "frame/frame.h"

#include <algorithm>

namespace winapi::detail {

namespace {

bool Inside(const RECT& ARect, POINT APoint) {
    return APoint.x >= ARect.left && APoint.x < ARect.right && APoint.y >= ARect.top &&
           APoint.y < ARect.bottom;
}

// The next raw event for a frame loop. Until one comes, the loop keeps the program alive as
// the real loops do: posted messages, painting and due timers are dispatched. Nothing when
// input has ended or a quit came (which is posted again for the outer loop).
std::optional<InputEvent> NextInput(WindowManager& AWm) {
    for (;;) {
        if (AWm.PeekInput())
            return AWm.TakeInput();
        MSG msg{};
        if (AWm.TakeMessage(msg, nullptr, 0, 0, true)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return std::nullopt;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        const sim::InputProvider provider = AWm.Provider(); // it may replace itself
        if (!provider || !provider())
            return std::nullopt;
    }
}

void ReleaseButtonState(WindowManager& AWm) {
    AWm.KeyState()[VK_LBUTTON] &= BYTE(~0x80);
}

void RepaintButton(HWND AHandle, const RECT& AScreenRect) {
    HRGN region = CreateRectRgnIndirect(&AScreenRect);
    PaintFrame(AHandle, reinterpret_cast<WPARAM>(region));
    DeleteObject(region);
}

} // namespace

void RunMoveLoop(HWND AHandle, POINT AStart) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window || window->Show != ShowState::Normal)
        return;
    wm.Deliver(AHandle, WM_ENTERSIZEMOVE, 0, 0);
    window = wm.Get(AHandle);
    if (!window)
        return;
    const RECT origin = window->Rect;
    wm.SetCaptureTo(AHandle);
    while (wm.Find(AHandle)) {
        const std::optional<InputEvent> event = NextInput(wm);
        if (!event || !wm.Find(AHandle))
            break;
        if (event->Type == InputEvent::Kind::MouseMove) {
            wm.SetPosition(AHandle, nullptr, origin.left + event->Point.x - AStart.x,
                           origin.top + event->Point.y - AStart.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (event->Type == InputEvent::Kind::ButtonUp && event->Key == VK_LBUTTON) {
            ReleaseButtonState(wm);
            break;
        } else if (event->Type == InputEvent::Kind::KeyDown && event->Key == VK_ESCAPE) {
            wm.SetPosition(AHandle, nullptr, origin.left, origin.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
    }
    if (wm.Capture() == AHandle)
        wm.SetCaptureTo(nullptr);
    if (wm.Find(AHandle))
        wm.Deliver(AHandle, WM_EXITSIZEMOVE, 0, 0);
}

void RunSizeLoop(HWND AHandle, int AEdge, POINT AStart) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window || window->Show != ShowState::Normal || AEdge < 1 || AEdge > 8)
        return;
    wm.Deliver(AHandle, WM_ENTERSIZEMOVE, 0, 0);
    window = wm.Get(AHandle);
    if (!window)
        return;
    const RECT origin = window->Rect;
    // WMSZ_LEFT 1, RIGHT 2, TOP 3, TOPLEFT 4, TOPRIGHT 5, BOTTOM 6, BOTTOMLEFT 7, BOTTOMRIGHT 8.
    const bool left = AEdge == 1 || AEdge == 4 || AEdge == 7;
    const bool right = AEdge == 2 || AEdge == 5 || AEdge == 8;
    const bool top = AEdge >= 3 && AEdge <= 5;
    const bool bottom = AEdge >= 6;
    auto resize = [&](POINT APoint) {
        const MINMAXINFO info = QueryMinMaxInfo(AHandle);
        RECT r = origin;
        const int dx = APoint.x - AStart.x, dy = APoint.y - AStart.y;
        if (left)
            r.left = std::clamp<LONG>(origin.left + dx, origin.right - info.ptMaxTrackSize.x,
                                      origin.right - info.ptMinTrackSize.x);
        if (right)
            r.right = std::clamp<LONG>(origin.right + dx, origin.left + info.ptMinTrackSize.x,
                                       origin.left + info.ptMaxTrackSize.x);
        if (top)
            r.top = std::clamp<LONG>(origin.top + dy, origin.bottom - info.ptMaxTrackSize.y,
                                     origin.bottom - info.ptMinTrackSize.y);
        if (bottom)
            r.bottom = std::clamp<LONG>(origin.bottom + dy, origin.top + info.ptMinTrackSize.y,
                                        origin.top + info.ptMaxTrackSize.y);
        if (wm.Find(AHandle))
            wm.SetPosition(AHandle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    };
    wm.SetCaptureTo(AHandle);
    while (wm.Find(AHandle)) {
        const std::optional<InputEvent> event = NextInput(wm);
        if (!event || !wm.Find(AHandle))
            break;
        if (event->Type == InputEvent::Kind::MouseMove) {
            resize(event->Point);
        } else if (event->Type == InputEvent::Kind::ButtonUp && event->Key == VK_LBUTTON) {
            ReleaseButtonState(wm);
            break;
        } else if (event->Type == InputEvent::Kind::KeyDown && event->Key == VK_ESCAPE) {
            resize(AStart);
            break;
        }
    }
    if (wm.Capture() == AHandle)
        wm.SetCaptureTo(nullptr);
    if (wm.Find(AHandle))
        wm.Deliver(AHandle, WM_EXITSIZEMOVE, 0, 0);
}

void TrackCaptionButton(HWND AHandle, LRESULT AHit) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    if (!window)
        return;
    const FrameLayout layout = FrameLayoutOf(*window);
    if (!CaptionButtonEnabled(layout, AHit))
        return;
    RECT button = CaptionButtonRect(layout, AHit);
    OffsetRect(&button, window->Rect.left, window->Rect.top);

    ForgetHotCaptionButton(AHandle);
    SetPushedCaptionButton(AHandle, AHit);
    RepaintButton(AHandle, button);
    wm.SetCaptureTo(AHandle);
    bool over = true, released = false;
    POINT last = wm.CursorPos();
    while (wm.Find(AHandle)) {
        const std::optional<InputEvent> event = NextInput(wm);
        if (!event || !wm.Find(AHandle))
            break;
        if (event->Type == InputEvent::Kind::MouseMove) {
            const bool now = Inside(button, event->Point);
            if (now != over) {
                over = now;
                SetPushedCaptionButton(AHandle, over ? AHit : 0);
                RepaintButton(AHandle, button);
            }
        } else if (event->Type == InputEvent::Kind::ButtonUp && event->Key == VK_LBUTTON) {
            ReleaseButtonState(wm);
            over = Inside(button, event->Point);
            last = event->Point;
            released = true;
            break;
        } else if (event->Type == InputEvent::Kind::KeyDown && event->Key == VK_ESCAPE) {
            break;
        }
    }
    if (wm.Capture() == AHandle)
        wm.SetCaptureTo(nullptr);
    window = wm.Get(AHandle);
    if (!window)
        return;
    SetPushedCaptionButton(AHandle, 0);
    RepaintButton(AHandle, button);
    if (released && over)
        wm.Deliver(AHandle, WM_SYSCOMMAND, CaptionButtonCommand(*window, AHit),
                   MAKELPARAM(WORD(last.x), WORD(last.y)));
}

} // namespace winapi::detail
