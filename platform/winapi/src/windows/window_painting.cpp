// Update regions, WM_PAINT/WM_NCPAINT on demand, and the device contexts of windows and
// of the screen.
//
// A window's update region is kept in client coordinates and clipped to the client area. They
// are physical ones: for a mirrored window (WS_EX_LAYOUTRTL) the calls here mirror what they
// take and give within the client area, as Wine shows (InvalidateRect of client x [0, 10)
// there makes the area's right end due, and GetUpdateRect reports [0, 10) back).
// BeginPaint hands out a client DC whose visible region is the update region, validates the
// window and sends WM_ERASEBKGND when the invalidation asked for erasing.
#include "windows/window_manager.h"

#include "winutil/GdiGuards.h"

#include <algorithm>

namespace winapi::detail {

namespace {

RECT ClientBounds(const Window& AWindow) {
    return {0, 0, std::max(0, AWindow.Client.right - AWindow.Client.left),
            std::max(0, AWindow.Client.bottom - AWindow.Client.top)};
}

} // namespace

void WindowManager::Invalidate(Window& AWindow, const PixmanRegion& AClientRegion, bool AErase) {
    PixmanRegion area(AClientRegion);
    PixmanRegion bounds(ClientBounds(AWindow));
    pixman_region32_intersect(area.get(), area.get(), bounds.get());
    if (area.Empty())
        return;
    pixman_region32_union(AWindow.Update.get(), AWindow.Update.get(), area.get());
    AWindow.EraseNeeded = AWindow.EraseNeeded || AErase;
}

void WindowManager::InvalidateAll(Window& AWindow, bool AErase) {
    Invalidate(AWindow, PixmanRegion(ClientBounds(AWindow)), AErase);
}

void WindowManager::UpdateNow(HWND AHandle) {
    auto window = Find(AHandle);
    if (!window || !window->Visible())
        return;
    if (!PaintDueFrame(AHandle))
        return;
    if (!window->Update.Empty())
        Deliver(AHandle, WM_PAINT, 0, 0);
}

bool WindowManager::PaintDueFrame(HWND AHandle) {
    auto window = Find(AHandle);
    if (!window)
        return false;
    if (!window->Visible())
        return true;
    if (window->FrameNeeded) {
        window->FrameNeeded = false;
        window->FrameUpdate = PixmanRegion();
        Deliver(AHandle, WM_NCPAINT, 1, 0);
    } else if (!window->FrameUpdate.Empty()) {
        auto region = std::make_unique<RegionObject>();
        region->Region = window->FrameUpdate;
        window->FrameUpdate = PixmanRegion();
        // The system's region: the procedure reads it and must not delete it.
        const winutil::RegionObject handle(
            static_cast<HRGN>(ObjectTable::Instance().Add(std::move(region))));
        Deliver(AHandle, WM_NCPAINT, reinterpret_cast<WPARAM>(handle.Get()), 0);
    }
    return window->Alive;
}

void WindowManager::Uncover(HWND AChanged, const RECT& AOld, const RECT& ANew) {
    if (sim::CompositionOn())
        return;
    PixmanRegion uncovered(AOld);
    const PixmanRegion still(ANew);
    pixman_region32_subtract(uncovered.get(), uncovered.get(), still.get());
    if (uncovered.Empty())
        return;
    // Top to bottom: what a window higher up covers was not uncovered for the ones below it.
    bool below = false;
    for (HWND handle : FZOrder) {
        if (handle == AChanged) {
            below = true;
            continue;
        }
        Window* window = Get(handle);
        if (!window || !window->Visible())
            continue;
        const PixmanRegion rect(window->Rect);
        if (below) {
            PixmanRegion area(uncovered);
            pixman_region32_intersect(area.get(), area.get(), rect.get());
            const PixmanRegion client(window->Client);
            PixmanRegion frame(area);
            pixman_region32_subtract(frame.get(), frame.get(), client.get());
            pixman_region32_union(window->FrameUpdate.get(), window->FrameUpdate.get(),
                                  frame.get());
            pixman_region32_intersect(area.get(), area.get(), client.get());
            pixman_region32_translate(area.get(), -window->Client.left, -window->Client.top);
            Invalidate(*window, area, true);
        }
        pixman_region32_subtract(uncovered.get(), uncovered.get(), rect.get());
        if (uncovered.Empty())
            return;
    }
}

std::shared_ptr<Surface> WindowManager::ScreenSurface() {
    // Both monitors, side by side.
    const RECT screen = sim::VirtualScreen();
    const int w = std::max<int>(1, screen.right), h = std::max<int>(1, screen.bottom);
    if (!FScreen || FScreen->Width() != w || FScreen->Height() != h)
        FScreen = Surface::Create(w, h);
    return FScreen;
}

std::shared_ptr<Surface> WindowManager::DisplaySurface() {
    if (!sim::DisplayStretched()) {
        FDisplay.reset();
        return ScreenSurface();
    }
    const RECT display = sim::DisplayScreen();
    const int w = std::max<int>(1, display.right), h = std::max<int>(1, display.bottom);
    if (!FDisplay || FDisplay->Width() != w || FDisplay->Height() != h)
        FDisplay = Surface::Create(w, h);
    return FDisplay;
}

HDC WindowManager::MakeWindowDC(Window& AWindow, bool AClientOnly) {
    const RECT area =
        AClientOnly ? AWindow.ClientInWindow() : RECT{0, 0, AWindow.Size().cx, AWindow.Size().cy};
    HDC dc = CreateSurfaceDC(AWindow.Pixels, POINT{area.left, area.top}, area, AWindow.Handle);
    if (!dc)
        return nullptr;
    FMadeDCs.push_back(dc);
    // A mirrored window's DCs start mirrored within their area (the window or the client area).
    if (AWindow.Mirrored())
        LookupDC(dc)->Layout = LAYOUT_RTL;
    return dc;
}

HDC WindowManager::MakeScreenDC(bool ADisplay) {
    auto screen = ADisplay ? DisplaySurface() : ScreenSurface();
    if (!screen)
        return nullptr;
    HDC dc = CreateSurfaceDC(screen, POINT{0, 0}, RECT{0, 0, screen->Width(), screen->Height()},
                             nullptr);
    if (dc)
        FMadeDCs.push_back(dc);
    return dc;
}

bool WindowManager::ReleaseMadeDC(HDC ADC) {
    auto it = std::find(FMadeDCs.begin(), FMadeDCs.end(), ADC);
    if (it == FMadeDCs.end())
        return false;
    FMadeDCs.erase(it);
    ObjectTable::Instance().Remove(ADC);
    return true;
}

} // namespace winapi::detail

using winapi::detail::PixmanRegion;
using winapi::detail::WindowManager;

namespace {

WindowManager& WM() {
    return WindowManager::Instance();
}

PixmanRegion RegionOf(HRGN ARegion, bool& AValid) {
    auto* object = winapi::detail::Lookup<winapi::detail::RegionObject>(
        ARegion, winapi::detail::ObjectKind::Region);
    AValid = object != nullptr;
    return object ? object->Region : PixmanRegion();
}

} // namespace

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    if (!hWnd) {
        // The whole desktop: every window.
        for (HWND h : WM().ZOrder())
            if (auto* w = WM().Get(h))
                WM().InvalidateAll(*w, bErase != FALSE);
        return TRUE;
    }
    auto* w = WM().Get(hWnd);
    if (!w)
        return FALSE;
    if (lpRect)
        WM().Invalidate(*w, w->PhysicalClientRegion(PixmanRegion(*lpRect)), bErase != FALSE);
    else
        WM().InvalidateAll(*w, bErase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    auto* w = WM().Get(hWnd);
    if (!w)
        return FALSE;
    if (!hRgn) {
        WM().InvalidateAll(*w, bErase != FALSE);
        return TRUE;
    }
    bool valid = false;
    const PixmanRegion region = RegionOf(hRgn, valid);
    if (!valid)
        return FALSE;
    WM().Invalidate(*w, w->PhysicalClientRegion(region), bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    auto* w = WM().Get(hWnd);
    if (!w)
        return FALSE;
    if (!lpRect) {
        w->Update = PixmanRegion();
        w->EraseNeeded = false;
        return TRUE;
    }
    const PixmanRegion area = w->PhysicalClientRegion(PixmanRegion(*lpRect));
    pixman_region32_subtract(w->Update.get(), w->Update.get(), area.get());
    if (w->Update.Empty())
        w->EraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    auto* w = WM().Get(hWnd);
    if (!w)
        return FALSE;
    const bool empty = w->Update.Empty();
    if (lpRect)
        *lpRect = empty ? RECT{0, 0, 0, 0} : w->PhysicalClientRegion(w->Update).Extents();
    return empty ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    if (!WM().Get(hWnd))
        return FALSE;
    WM().UpdateNow(hWnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    std::vector<HWND> targets;
    if (hWnd) {
        if (!WM().Get(hWnd))
            return FALSE;
        targets.push_back(hWnd);
    } else {
        targets = WM().ZOrder();
    }
    PixmanRegion area;
    bool whole = !hrgnUpdate && !lprcUpdate;
    if (hrgnUpdate) {
        bool valid = false;
        area = RegionOf(hrgnUpdate, valid);
        if (!valid)
            return FALSE;
    } else if (lprcUpdate) {
        area = PixmanRegion(*lprcUpdate);
    }
    for (HWND h : targets) {
        auto* w = WM().Get(h);
        if (!w)
            continue;
        const PixmanRegion own = whole ? PixmanRegion() : w->PhysicalClientRegion(area);
        if (flags & RDW_INVALIDATE) {
            if (whole)
                WM().InvalidateAll(*w, (flags & RDW_ERASE) != 0);
            else
                WM().Invalidate(*w, own, (flags & RDW_ERASE) != 0);
            if ((flags & RDW_FRAME) && !(flags & RDW_NOFRAME))
                w->FrameNeeded = true;
        } else if (flags & RDW_VALIDATE) {
            if (whole) {
                ValidateRect(h, nullptr);
            } else {
                // Only the given area (client coordinates) stops being due.
                pixman_region32_subtract(w->Update.get(), w->Update.get(), own.get());
                if (w->Update.Empty())
                    w->EraseNeeded = false;
            }
            if (flags & RDW_NOFRAME) {
                w->FrameNeeded = false;
                w->FrameUpdate = PixmanRegion();
            }
        }
        if (flags & RDW_NOERASE)
            w->EraseNeeded = false;
        if (flags & RDW_UPDATENOW) {
            WM().UpdateNow(h);
        } else if ((flags & RDW_ERASENOW) && w->FrameNeeded && w->Visible()) {
            w->FrameNeeded = false;
            WM().Deliver(h, WM_NCPAINT, 1, 0);
        }
    }
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    auto window = WM().Find(hWnd);
    if (!window || !lpPaint)
        return nullptr;
    if (!WM().PaintDueFrame(hWnd))
        return nullptr;
    HDC dc = WM().MakeWindowDC(*window, true);
    if (!dc)
        return nullptr;
    // The DC reaches only the update region (client coordinates, moved onto the surface).
    const RECT clientInWindow = window->ClientInWindow();
    PixmanRegion visible(window->Update);
    pixman_region32_translate(visible.get(), clientInWindow.left, clientInWindow.top);
    if (auto* object = winapi::detail::LookupDC(dc)) {
        pixman_region32_intersect(visible.get(), visible.get(), object->Visible.get());
        object->Visible = visible;
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc;
    lpPaint->rcPaint = window->Update.Empty()
                           ? RECT{0, 0, 0, 0}
                           : window->PhysicalClientRegion(window->Update).Extents();
    const bool erase = window->EraseNeeded;
    window->Update = PixmanRegion();
    window->EraseNeeded = false;
    if (erase) {
        const LRESULT erased = WM().Deliver(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        lpPaint->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint)
        return FALSE;
    WM().ReleaseMadeDC(lpPaint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    if (!hWnd)
        return WM().MakeScreenDC();
    auto* w = WM().Get(hWnd);
    return w ? WM().MakeWindowDC(*w, true) : nullptr;
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd)
        return WM().MakeScreenDC();
    auto* w = WM().Get(hWnd);
    return w ? WM().MakeWindowDC(*w, false) : nullptr;
}

int ReleaseDC(HWND, HDC hDC) {
    return WM().ReleaseMadeDC(hDC) ? 1 : 0;
}

const std::uint32_t* sim::ScreenPixels() {
    auto screen = WM().DisplaySurface();
    return screen ? screen->Row(0) : nullptr;
}
