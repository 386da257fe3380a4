// Window records and classes: registration, creation, destruction, z-order, the frame
// geometry of the metrics profile, window longs, rectangles and text.
#include "windows/window_manager.h"

#include "gdi/rect_math.h"
#include "winutil/Dpi.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// Window handles live far from the GDI handle range, so one can never be taken for the other,
// and are never reused, so a stale handle stays invalid.
constexpr std::uintptr_t HandleStep = 4;
constexpr std::uintptr_t FirstWindowHandle = 0x40000000;

bool IsIntResource(LPCWSTR AName) {
    return reinterpret_cast<std::uintptr_t>(AName) < 0x10000;
}

// Class names compare without regard to case, as the real system compares them.
std::u16string ClassKey(LPCWSTR AName) {
    std::u16string key;
    for (const WCHAR* p = AName; *p; ++p)
        key.push_back(*p >= u'A' && *p <= u'Z' ? WCHAR(*p - u'A' + u'a') : *p);
    return key;
}

} // namespace

// ---- Window -------------------------------------------------------------------------------

RECT Window::ClientInWindow() const {
    return Offset(Client, -Rect.left, -Rect.top);
}

POINT Window::ScreenToClientPoint(POINT AScreen) const {
    return {Mirrored() ? Client.right - AScreen.x : AScreen.x - Client.left,
            AScreen.y - Client.top};
}

POINT Window::ClientToScreenPoint(POINT AClient) const {
    return {Mirrored() ? Client.right - AClient.x : Client.left + AClient.x,
            Client.top + AClient.y};
}

PixmanRegion Window::PhysicalClientRegion(const PixmanRegion& AClientRegion) const {
    if (!Mirrored())
        return AClientRegion;
    return MirroredRegion(AClientRegion, std::max(0, Client.right - Client.left));
}

// ---- Frame geometry -----------------------------------------------------------------------

FrameInsets FrameInsetsFor(DWORD AStyle, DWORD AExStyle, UINT ADpi) {
    const sim::Metrics m = sim::MetricsForDpi(ADpi);
    if ((AStyle & WS_CAPTION) == WS_CAPTION) {
        const int frameX = m.CxFrame + m.CxPaddedBorder, frameY = m.CyFrame + m.CxPaddedBorder;
        return {frameX, frameY + m.CyCaption, frameX, frameY};
    }
    if (AStyle & WS_THICKFRAME)
        return {m.CxFrame, m.CyFrame, m.CxFrame, m.CyFrame};
    if ((AStyle & WS_DLGFRAME) || (AExStyle & WS_EX_DLGMODALFRAME))
        return {m.CxDlgFrame, m.CyDlgFrame, m.CxDlgFrame, m.CyDlgFrame};
    if (AStyle & WS_BORDER)
        return {m.CxBorder, m.CyBorder, m.CxBorder, m.CyBorder};
    return {};
}

namespace {

// The caption buttons, right to left from ARight, each AWidth wide over [ATop, ABottom).
void PlaceCaptionButtons(FrameLayout& ALayout, int ARight, int ATop, int ABottom, int AWidth) {
    if (ALayout.HasClose) {
        ALayout.CloseButton = {ARight - AWidth, ATop, ARight, ABottom};
        ARight -= AWidth;
    }
    if (ALayout.HasMinMax) {
        ALayout.MaxButton = {ARight - AWidth, ATop, ARight, ABottom};
        ALayout.MinButton = {ARight - 2 * AWidth, ATop, ARight - AWidth, ABottom};
    }
}

// Windows 10 and 11 (see FrameLayout). The figures at 96 DPI are judgements measured on
// Microsoft's published screenshots of those releases at 100 %: the 46-pixel caption buttons,
// the icon 8 pixels inside the frame, the top four rows of the caption resizing.
void LayOutFlatCaption(FrameLayout& ALayout, const sim::Metrics& AMetrics, SIZE AWindowSize,
                       bool AMaximized, UINT ADpi) {
    const int frame = ALayout.Insets.Left;
    const int border = AMetrics.CxBorder;
    ALayout.Flat = true;
    if (AMaximized) {
        ALayout.Visible = {frame, frame, AWindowSize.cx - frame, AWindowSize.cy - frame};
    } else {
        ALayout.Visible = {frame - border, 0, AWindowSize.cx - frame + border,
                           AWindowSize.cy - frame + border};
        ALayout.TopResize = ALayout.SizeBorders ? AMetrics.CyFrame : 0;
    }
    const int top = AMaximized ? frame : border;
    const int bottom = ALayout.Insets.Top;
    ALayout.Caption = {frame, top, AWindowSize.cx - frame, bottom};
    if (ALayout.HasIcon)
        ALayout.Icon = {frame, top, frame + AMetrics.CxSmIcon + winutil::ScaleForDpi(16, ADpi),
                        bottom};
    PlaceCaptionButtons(ALayout, AWindowSize.cx - frame, top, bottom,
                        winutil::ScaleForDpi(46, ADpi));
}

// [l, r) to [W - r, W - l) within a window AWidth wide; empty rectangles stay empty.
void MirrorInWidth(RECT& ARect, LONG AWidth) {
    if (ARect.right <= ARect.left)
        return;
    const LONG left = ARect.left;
    ARect.left = AWidth - ARect.right;
    ARect.right = AWidth - left;
}

// The caption's parts of a WS_EX_LAYOUTRTL window: laid out left to right, then mirrored.
void MirrorCaption(FrameLayout& ALayout, LONG AWidth) {
    ALayout.Mirrored = true;
    for (RECT* part : {&ALayout.Caption, &ALayout.Icon, &ALayout.MinButton, &ALayout.MaxButton,
                       &ALayout.CloseButton})
        MirrorInWidth(*part, AWidth);
}

} // namespace

FrameLayout ComputeFrameLayout(DWORD AStyle, DWORD AExStyle, SIZE AWindowSize, bool AMaximized,
                               UINT ADpi) {
    const sim::Metrics m = sim::MetricsForDpi(ADpi);
    FrameLayout layout;
    layout.Dpi = ADpi;
    layout.Insets = FrameInsetsFor(AStyle, AExStyle, ADpi);
    layout.HasCaption = (AStyle & WS_CAPTION) == WS_CAPTION;
    layout.SizeBorders = (AStyle & WS_THICKFRAME) && !AMaximized;
    if (!layout.HasCaption)
        return layout;

    const bool sysMenu = (AStyle & WS_SYSMENU) != 0;
    const bool tool = (AExStyle & WS_EX_TOOLWINDOW) != 0;
    layout.HasIcon = sysMenu && !tool && !(AExStyle & WS_EX_DLGMODALFRAME);
    layout.HasClose = sysMenu;
    layout.HasMinMax = sysMenu && !tool && (AStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    layout.MinEnabled = layout.HasMinMax && (AStyle & WS_MINIMIZEBOX);
    layout.MaxEnabled = layout.HasMinMax && (AStyle & WS_MAXIMIZEBOX);
    if (sim::FlatFrames()) {
        LayOutFlatCaption(layout, m, AWindowSize, AMaximized, ADpi);
    } else {
        const int top = m.CyFrame;
        const int bottom = m.CyFrame + m.CyCaption;
        layout.Caption = {m.CxFrame, top, AWindowSize.cx - m.CxFrame, bottom};
        if (layout.HasIcon)
            layout.Icon = {m.CxFrame, top, m.CxFrame + m.CxSize, bottom};
        PlaceCaptionButtons(layout, AWindowSize.cx - m.CxFrame, top, top + m.CySize, m.CxSize);
    }
    if (AExStyle & WS_EX_LAYOUTRTL)
        MirrorCaption(layout, AWindowSize.cx);
    return layout;
}

FrameLayout FrameLayoutOf(const Window& AWindow) {
    return ComputeFrameLayout(AWindow.Style, AWindow.ExStyle, AWindow.Size(),
                              AWindow.Show == ShowState::Maximized, AWindow.Dpi);
}

RECT MaximizedRect(DWORD AStyle, DWORD AExStyle, UINT ADpi) {
    const FrameInsets in = FrameInsetsFor(AStyle, AExStyle, ADpi);
    const int captionPart =
        (AStyle & WS_CAPTION) == WS_CAPTION ? sim::MetricsForDpi(ADpi).CyCaption : 0;
    const RECT work = WorkArea();
    return {work.left - in.Left, work.top - (in.Top - captionPart), work.right + in.Right,
            work.bottom + in.Bottom};
}

MINMAXINFO QueryMinMaxInfo(HWND AHandle) {
    WindowManager& wm = WindowManager::Instance();
    MINMAXINFO info{};
    const Window* window = wm.Get(AHandle);
    if (!window)
        return info;
    const RECT screen = sim::Monitors()[0].Rect;
    const RECT maximized = MaximizedRect(window->Style, window->ExStyle, window->Dpi);
    info.ptMaxSize = {maximized.right - maximized.left, maximized.bottom - maximized.top};
    info.ptMaxPosition = {maximized.left, maximized.top};
    // The smallest frame that still shows the caption's buttons and a little of its text.
    const FrameInsets in = FrameInsetsFor(window->Style, window->ExStyle, window->Dpi);
    info.ptMinTrackSize = {in.Left + in.Right + 4 * sim::MetricsForDpi(window->Dpi).CxSize + 32,
                           in.Top + in.Bottom};
    info.ptMaxTrackSize = {screen.right + in.Left + in.Right, screen.bottom + in.Top + in.Bottom};
    wm.Deliver(AHandle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

UINT DpiForWindowAt(const RECT& ARect) {
    return sim::PerMonitorAware() ? sim::MonitorDpiFor(ARect) : sim::ProcessSystemDpi();
}

bool GlassFrame(const Window& AWindow) {
    return sim::CompositionOn() && (AWindow.Style & WS_CAPTION) == WS_CAPTION &&
           AWindow.NcRenderingPolicy != DWMNCRP_DISABLED;
}

// ---- WindowManager: records, classes, z-order ------------------------------------------

WindowManager& WindowManager::Instance() {
    static WindowManager manager;
    return manager;
}

std::shared_ptr<Window> WindowManager::Find(HWND AHandle) const {
    if (!AHandle)
        return nullptr;
    auto it = FWindows.find(AHandle);
    if (it == FWindows.end() || !it->second->Alive)
        return nullptr;
    return it->second;
}

Window* WindowManager::Get(HWND AHandle) const {
    return Find(AHandle).get();
}

std::shared_ptr<const WindowClass> WindowManager::FindClass(LPCWSTR AName) const {
    if (!AName)
        return nullptr;
    if (IsIntResource(AName)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(AName));
        for (const auto& [key, cls] : FClasses)
            if (cls->Atom == atom)
                return cls;
        return nullptr;
    }
    auto it = FClasses.find(ClassKey(AName));
    return it == FClasses.end() ? nullptr : it->second;
}

ATOM WindowManager::AddClass(const WNDCLASSW& AClass) {
    if (!AClass.lpszClassName || IsIntResource(AClass.lpszClassName) || !AClass.lpfnWndProc ||
        !*AClass.lpszClassName)
        return 0;
    const std::u16string key = ClassKey(AClass.lpszClassName);
    if (FClasses.count(key))
        return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->Name = AClass.lpszClassName;
    cls->Atom = FNextAtom++;
    cls->Style = AClass.style;
    cls->WndProc = AClass.lpfnWndProc;
    cls->Instance = AClass.hInstance;
    cls->Icon = AClass.hIcon;
    cls->Cursor = AClass.hCursor;
    cls->Background = AClass.hbrBackground;
    FClasses.emplace(key, cls);
    return cls->Atom;
}

bool WindowManager::RemoveClass(LPCWSTR AName) {
    auto cls = FindClass(AName);
    if (!cls)
        return false;
    // A class in use by a live window stays registered, as on the real platform.
    for (const auto& [handle, window] : FWindows)
        if (window->Alive && window->Class == cls)
            return false;
    for (auto it = FClasses.begin(); it != FClasses.end(); ++it)
        if (it->second == cls) {
            FClasses.erase(it);
            return true;
        }
    return false;
}

void WindowManager::RemoveFromZOrder(HWND AHandle) {
    FZOrder.erase(std::remove(FZOrder.begin(), FZOrder.end(), AHandle), FZOrder.end());
}

void WindowManager::BringToTop(HWND AHandle) {
    auto window = Find(AHandle);
    if (!window)
        return;
    RemoveFromZOrder(AHandle);
    // Topmost windows come first; a non-topmost window goes right below the last of them.
    auto pos = FZOrder.begin();
    if (!window->Topmost())
        pos = std::find_if(FZOrder.begin(), FZOrder.end(),
                           [this](HWND h) { return !Get(h) || !Get(h)->Topmost(); });
    FZOrder.insert(pos, AHandle);
    // Owned windows stay above their owner: lift them (in their order) right above it.
    std::vector<HWND> owned;
    for (HWND h : FZOrder)
        if (Window* w = Get(h); w && w->Owner == AHandle)
            owned.push_back(h);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        BringToTop(*it);
}

// ---- Creation and destruction ------------------------------------------------------------

HWND WindowManager::Create(const CREATESTRUCTW& ACreate,
                           std::shared_ptr<const WindowClass> AClass) {
    auto window = std::make_shared<Window>();
    window->Handle = reinterpret_cast<HWND>(FNextHandle);
    FNextHandle += HandleStep;
    window->Class = AClass;
    window->WndProc = AClass->WndProc;
    window->Owner = ACreate.hwndParent;
    window->ExStyle = ACreate.dwExStyle;
    DWORD style = static_cast<DWORD>(ACreate.style);
    // An overlapped window always has a caption on the real platform.
    if (!(style & WS_POPUP))
        style |= WS_CAPTION;
    // Visibility and the maximised/minimised state are reached through ShowWindow below.
    window->Style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);

    int x = ACreate.x, y = ACreate.y, cx = ACreate.cx, cy = ACreate.cy;
    if (!(style & WS_POPUP)) {
        if (x == CW_USEDEFAULT) {
            x = y = 26 * (1 + FCascade++ % 8);
        }
        if (cx == CW_USEDEFAULT) {
            const RECT screen = sim::Monitors()[0].Rect;
            cx = screen.right * 3 / 4;
            cy = screen.bottom * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (cx == CW_USEDEFAULT)
            cx = cy = 0;
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    window->Rect = {x, y, x + cx, y + cy};
    window->Client = window->Rect;
    window->RestoreRect = window->Rect;
    window->Dpi = DpiForWindowAt(window->Rect);
    window->Pixels = Surface::Create(std::max(cx, 1), std::max(cy, 1));

    const HWND handle = window->Handle;
    FWindows.emplace(handle, window);
    FZOrder.push_back(handle);
    BringToTop(handle);

    CREATESTRUCTW cs = ACreate;
    cs.style = static_cast<LONG>(window->Style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    if (!Deliver(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (window->Alive) {
            Deliver(handle, WM_NCDESTROY, 0, 0);
            window->Alive = false;
            RemoveFromZOrder(handle);
            FWindows.erase(handle);
        }
        return nullptr;
    }
    if (!window->Alive)
        return nullptr;

    RECT client = window->Rect;
    Deliver(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (!window->Alive)
        return nullptr;
    window->Client = client;

    if (Deliver(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        Destroy(handle);
        return nullptr;
    }
    if (!window->Alive)
        return nullptr;

    const DWORD requested = static_cast<DWORD>(ACreate.style);
    if (requested & WS_VISIBLE) {
        const int cmd = (requested & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                        : (requested & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                    : SW_SHOW;
        ShowWindowCmd(handle, cmd);
    } else if (requested & WS_MAXIMIZE) {
        ShowWindowCmd(handle, SW_MAXIMIZE);
    }
    return window->Alive ? handle : nullptr;
}

bool WindowManager::Destroy(HWND AHandle) {
    auto window = Find(AHandle);
    if (!window)
        return false;
    if (window->Destroying)
        return true;
    window->Destroying = true;

    // Owned windows go first, as on the real platform.
    std::vector<HWND> owned;
    for (const auto& [h, w] : FWindows)
        if (w->Alive && w->Owner == AHandle)
            owned.push_back(h);
    for (HWND h : owned)
        Destroy(h);

    const bool wasVisible = window->Visible();
    if (wasVisible) {
        window->Style &= ~WS_VISIBLE;
        QueueFakeMove();
    }
    const bool wasActive = FActive == AHandle;
    if (wasActive)
        Activate(nullptr, false);
    if (FCapture == AHandle)
        SetCaptureTo(nullptr);
    if (FFocus == AHandle)
        SetFocusTo(nullptr);

    Deliver(AHandle, WM_DESTROY, 0, 0);
    FTimers.erase(std::remove_if(FTimers.begin(), FTimers.end(),
                                 [AHandle](const Timer& t) { return t.Window == AHandle; }),
                  FTimers.end());
    Deliver(AHandle, WM_NCDESTROY, 0, 0);
    window->Alive = false;
    // What a procedure did during its last messages cannot bring it back.
    if (FCapture == AHandle)
        FCapture = nullptr;
    if (FFocus == AHandle)
        FFocus = nullptr;
    if (FActive == AHandle)
        FActive = nullptr;
    FPosted.erase(std::remove_if(FPosted.begin(), FPosted.end(),
                                 [AHandle](const MSG& m) { return m.hwnd == AHandle; }),
                  FPosted.end());
    if (FLastPress.Window == AHandle)
        FLastPress = {};
    if (FLeave.Window == AHandle)
        FLeave = {};
    if (wasVisible)
        Uncover(AHandle, window->Rect, RECT{});
    RemoveFromZOrder(AHandle);
    FWindows.erase(AHandle);

    // The owner, or else the next visible window, becomes active.
    if (wasActive && !FActive) {
        HWND next = nullptr;
        if (Window* owner = Get(window->Owner); owner && owner->Visible() && owner->Enabled())
            next = owner->Handle;
        for (HWND h : FZOrder) {
            if (next)
                break;
            Window* w = Get(h);
            if (w && w->Visible() && w->Enabled() && (w->Style & WS_CAPTION) == WS_CAPTION &&
                w->Show != ShowState::Minimized)
                next = h;
        }
        if (next)
            Activate(next, false);
    }
    return true;
}

} // namespace winapi::detail

using winapi::detail::WindowManager;

namespace {
WindowManager& WM() {
    return WindowManager::Instance();
}
} // namespace

// ---- Public API: classes and windows -----------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
    return lpWndClass ? WM().AddClass(*lpWndClass) : ATOM(0);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    return WM().RemoveClass(lpClassName) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
    auto cls = WM().FindClass(lpClassName);
    if (!cls)
        return nullptr;
    // Only top-level and popup windows exist on this desktop.
    if (dwStyle & WS_CHILD)
        return nullptr;
    if (hWndParent && !WM().Get(hWndParent))
        return nullptr;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = Y;
    cs.x = X;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // The process's default layout reaches the windows made with no owner (popups included),
    // as Microsoft documents and Wine shows.
    if (!hWndParent && (WM().DefaultLayout() & LAYOUT_RTL))
        cs.dwExStyle |= WS_EX_LAYOUTRTL;
    return WM().Create(cs, cls);
}

BOOL DestroyWindow(HWND hWnd) {
    return WM().Destroy(hWnd) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) {
    return WM().Get(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    auto* w = WM().Get(hWnd);
    return w && w->Visible() ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    auto* w = WM().Get(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->Style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->ExStyle);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->WndProc);
    case GWLP_USERDATA:
        return w->UserData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    auto* w = WM().Get(hWnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // The window hears of it before and after, also when nothing changes (as Wine does);
        // while changing it may amend the new styles.
        DWORD& field = nIndex == GWL_STYLE ? w->Style : w->ExStyle;
        STYLESTRUCT styles{field, static_cast<DWORD>(dwNewLong)};
        old = static_cast<LONG_PTR>(styles.styleOld);
        const auto index = static_cast<WPARAM>(nIndex);
        SendMessageW(hWnd, WM_STYLECHANGING, index, reinterpret_cast<LPARAM>(&styles));
        w = WM().Get(hWnd);
        if (!w)
            return 0;
        (nIndex == GWL_STYLE ? w->Style : w->ExStyle) = styles.styleNew;
        SendMessageW(hWnd, WM_STYLECHANGED, index, reinterpret_cast<LPARAM>(&styles));
        break;
    }
    case GWLP_WNDPROC:
        // A null procedure would leave the window unable to answer anything.
        if (!dwNewLong)
            return 0;
        old = reinterpret_cast<LONG_PTR>(w->WndProc);
        w->WndProc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GWLP_USERDATA:
        old = w->UserData;
        w->UserData = dwNewLong;
        break;
    default:
        return 0;
    }
    return old;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    auto* w = WM().Get(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = w->Rect;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    auto* w = WM().Get(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = {0, 0, std::max(0, w->Client.right - w->Client.left),
               std::max(0, w->Client.bottom - w->Client.top)};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    auto* w = WM().Get(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    *lpPoint = w->ClientToScreenPoint(*lpPoint);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    auto* w = WM().Get(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    *lpPoint = w->ScreenToClientPoint(*lpPoint);
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    const auto* from = hWndFrom ? WM().Get(hWndFrom) : nullptr;
    const auto* to = hWndTo ? WM().Get(hWndTo) : nullptr;
    if ((hWndFrom && !from) || (hWndTo && !to) || (!lpPoints && cPoints > 0))
        return 0;
    const auto map = [&](POINT APoint) {
        const POINT screen = from ? from->ClientToScreenPoint(APoint) : APoint;
        return to ? to->ScreenToClientPoint(screen) : screen;
    };
    for (UINT i = 0; i < cPoints; ++i)
        lpPoints[i] = map(lpPoints[i]);
    const bool fromMirrored = from && from->Mirrored(), toMirrored = to && to->Mirrored();
    // Two points with a mirrored window are a RECT; Microsoft documents that its left and right
    // are swapped where needed so that left is not greater than right.
    if (cPoints == 2 && (fromMirrored || toMirrored) && lpPoints[0].x > lpPoints[1].x)
        std::swap(lpPoints[0].x, lpPoints[1].x);
    // Each point is mapped to x + dx (or to -(x + dx) when exactly one window is mirrored),
    // y + dy: the origin's image gives both.
    const POINT origin = map(POINT{0, 0});
    const int dx = fromMirrored != toMirrored ? -origin.x : origin.x;
    return int(MAKELONG(WORD(SHORT(dx)), WORD(SHORT(origin.y))));
}

BOOL SetProcessDefaultLayout(DWORD dwDefaultLayout) {
    // Microsoft documents 0 and LAYOUT_RTL as the only values (Wine takes any).
    if (dwDefaultLayout & ~LAYOUT_RTL)
        return FALSE;
    WM().SetDefaultLayout(dwDefaultLayout);
    return TRUE;
}

BOOL GetProcessDefaultLayout(DWORD* pdwDefaultLayout) {
    if (!pdwDefaultLayout)
        return FALSE;
    *pdwDefaultLayout = WM().DefaultLayout();
    return TRUE;
}

UINT GetDpiForWindow(HWND hwnd) {
    const auto* w = WM().Get(hwnd);
    return w ? w->Dpi : 0;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    return AdjustWindowRectExForDpi(lpRect, dwStyle, bMenu, dwExStyle, sim::ProcessSystemDpi());
}

BOOL AdjustWindowRectExForDpi(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle, UINT dpi) {
    if (!lpRect || dpi == 0)
        return FALSE;
    const auto in = winapi::detail::FrameInsetsFor(dwStyle, dwExStyle, dpi);
    lpRect->left -= in.Left;
    lpRect->top -= in.Top + (bMenu ? sim::MetricsForDpi(dpi).CyMenu : 0);
    lpRect->right += in.Right;
    lpRect->bottom += in.Bottom;
    return TRUE;
}

// ---- Text ----------------------------------------------------------------------------------

namespace winapi::detail {
bool StoreWindowText(HWND AHandle, LPCWSTR AText) {
    Window* w = WindowManager::Instance().Get(AHandle);
    if (!w)
        return false;
    w->Text = AText ? std::u16string(AText) : std::u16string();
    return true;
}
} // namespace winapi::detail

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!WM().Get(hWnd))
        return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = 0;
    if (!WM().Get(hWnd))
        return 0;
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) {
    if (!WM().Get(hWnd))
        return 0;
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Simulation ------------------------------------------------------------------------

std::vector<HWND> sim::WindowsInZOrder() {
    return WM().ZOrder();
}

// ---- Reset -----------------------------------------------------------------------------

namespace winapi::detail {

void WindowManager::Reset() {
    // Windows go with their usual messages, so procedures can release what they hold.
    for (int round = 0; round < 8 && !FZOrder.empty(); ++round) {
        const std::vector<HWND> order = FZOrder;
        for (HWND h : order)
            Destroy(h);
    }
    FWindows.clear();
    FZOrder.clear();
    FClasses.clear();
    FPosted.clear();
    FInput.clear();
    FReady.clear();
    FQuit.reset();
    FTimers.clear();
    FLastPress = {};
    FLeave = {};
    FKeys.fill(0);
    FActive = FFocus = FCapture = nullptr;
    FCursor = nullptr;
    FCursorPos = {};
    FProvider = nullptr;
    FHook = nullptr;
    FWinEventSink = nullptr;
    for (HDC dc : FMadeDCs)
        ObjectTable::Instance().Remove(dc);
    FMadeDCs.clear();
    FScreen.reset();
    FDisplay.reset();
    FCascade = 0;
    FDefaultLayout = 0;
    // The system input filter belongs to the system (the compositor), not to a test: it stays.
}

} // namespace winapi::detail

void sim::ResetDesktop() {
    WM().Reset();
}
