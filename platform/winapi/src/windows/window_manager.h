#pragma once
// The window manager of the simulated desktop: window records, classes, z-order, the
// message queues, input translation, activation, focus, capture, painting state and the
// per-window DWM attributes. DefWindowProcW, the compositor, menus and message boxes are
// built on what this header offers.
//
// Rules for code built on it:
// - A window procedure may destroy any window, its own included, during any message. Hold
//   a window as std::shared_ptr<Window> (Find) across a SendMessage and check Alive after it;
//   never keep a raw Window* across a call that can run a procedure.
// - All rectangles of a Window are in screen coordinates unless the name says otherwise.
//   "Window coordinates" have (0, 0) at the window's top-left: the window surface and
//   GetWindowDC use them; "client coordinates" have (0, 0) at the client area's top-left.
// - Messages reach procedures only through Deliver() (SendMessageW and DispatchMessageW use
//   it), so the message hook sees every one.

#include "gdi/gdi_objects.h"
#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winapi::detail {

// ---- Classes -------------------------------------------------------------------------------
struct WindowClass {
    std::u16string Name;
    ATOM Atom = 0;
    UINT Style = 0; // CS_*
    WNDPROC WndProc = nullptr;
    HINSTANCE Instance = nullptr;
    HICON Icon = nullptr;
    HCURSOR Cursor = nullptr;
    HBRUSH Background = nullptr; // a brush or COLOR_* + 1, as the real WNDCLASS holds it
};

// ---- Windows -------------------------------------------------------------------------------
enum class ShowState { Normal, Maximized, Minimized };

struct Window {
    HWND Handle = nullptr;
    std::shared_ptr<const WindowClass> Class;
    WNDPROC WndProc = nullptr; // GWLP_WNDPROC; replaceable
    DWORD Style = 0;           // WS_VISIBLE, WS_DISABLED, WS_MAXIMIZE, WS_MINIMIZE kept true
    DWORD ExStyle = 0;
    HWND Owner = nullptr; // hWndParent of a top-level or popup window
    RECT Rect{};          // the window, screen coordinates
    RECT Client{};        // the client area, screen coordinates
    std::u16string Text;
    ShowState Show = ShowState::Normal;
    RECT RestoreRect{};    // the normal-state window rectangle (rcNormalPosition)
    LONG_PTR UserData = 0; // GWLP_USERDATA
    // The DPI it is drawn at: its monitor's for a per-monitor aware process, else the
    // process's system DPI. Its frame follows it.
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    bool DpiChanging = false; // WM_DPICHANGED is being handled
    unsigned FrameCalcs = 0;  // how many times WM_NCCALCSIZE ran for it

    // The window's own pixels: window-sized, 32-bit, frame and client together, in window
    // coordinates. Recreated (cleared) when the window's size changes; the compositor reads
    // it, GetWindowDC/GetDC/BeginPaint draw into it.
    std::shared_ptr<Surface> Pixels;

    // DWM attributes.
    int NcRenderingPolicy = DWMNCRP_USEWINDOWSTYLE;
    bool AllowNcPaint = false;
    // Windows 10 and 11: the dark frame, and Windows 11's corners and colours
    // (DWMWA_COLOR_DEFAULT: the system's own).
    bool DarkFrame = false;
    int CornerPreference = DWMWCP_DEFAULT;
    COLORREF BorderColor = DWMWA_COLOR_DEFAULT;
    COLORREF CaptionColor = DWMWA_COLOR_DEFAULT;
    COLORREF TextColor = DWMWA_COLOR_DEFAULT;

    // Painting state. Update is in client coordinates.
    PixmanRegion Update;
    bool EraseNeeded = false; // WM_ERASEBKGND is due at the next BeginPaint
    bool FrameNeeded = false; // WM_NCPAINT(1) is due before the next WM_PAINT
    // Parts of the frame (screen coordinates) that another window uncovered: WM_NCPAINT with
    // this region is due before the next WM_PAINT, unless the whole frame is (FrameNeeded).
    PixmanRegion FrameUpdate;
    bool SizeSent = false; // WM_SIZE/WM_MOVE have been sent once (else the first show does)

    bool Alive = true;       // false once DestroyWindow has sent WM_NCDESTROY
    bool Destroying = false; // DestroyWindow is running for it

    bool Visible() const { return (Style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (Style & WS_DISABLED) == 0; }
    bool Topmost() const { return (ExStyle & WS_EX_TOPMOST) != 0; }
    SIZE Size() const { return {Rect.right - Rect.left, Rect.bottom - Rect.top}; }
    // The client area in window coordinates (where it lies on Pixels).
    RECT ClientInWindow() const;

    // WS_EX_LAYOUTRTL: the client coordinates its procedure sees (mouse messages, the point
    // and invalidation calls) run from the client area's right edge leftwards. Window and
    // client rectangles, the frame's messages and everything kept here stay physical.
    bool Mirrored() const { return (ExStyle & WS_EX_LAYOUTRTL) != 0; }
    // A screen point in the client coordinates the procedure sees, and back. Mirrored, screen
    // x is Client.right - x: client (0, 0) is the client area's right edge, as Wine has it and
    // as MapWindowPoints' documented negation implies, so the rightmost pixel column is x 1.
    POINT ScreenToClientPoint(POINT AScreen) const;
    POINT ClientToScreenPoint(POINT AClient) const;
    // A region of the client area between the coordinates the procedure sees and the physical
    // ones the update region is kept in; mirrored as rectangles are, [l, r) to [W - r, W - l)
    // for a client area W wide, which is its own inverse.
    PixmanRegion PhysicalClientRegion(const PixmanRegion& AClientRegion) const;
};

// ---- Frame geometry (the default system profile and any other metrics profile) ------------
// The non-client thickness on each side of a window with these styles, from the current
// metrics at ADpi: a caption (WS_CAPTION) gives SM_CXFRAME + SM_CXPADDEDBORDER (the frame F)
// left and right, F + SM_CYCAPTION at the top and F at the bottom; without a caption, a
// sizeable frame gives
// SM_C?FRAME, a dialog frame SM_C?DLGFRAME, a border SM_C?BORDER on every side; a bare popup
// has none. AdjustWindowRectEx and the default WM_NCCALCSIZE use it.
struct FrameInsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
FrameInsets FrameInsetsFor(DWORD AStyle, DWORD AExStyle, UINT ADpi);

// Where the parts of a captioned frame lie, in window coordinates (all empty when the
// window has no caption). The caption band is y in [SM_CYFRAME, SM_CYFRAME + SM_CYCAPTION);
// the icon is x in [SM_CXFRAME, SM_CXFRAME + SM_CXSIZE) of it (absent without WS_SYSMENU,
// with WS_EX_DLGMODALFRAME or WS_EX_TOOLWINDOW); the three caption buttons, each SM_CXSIZE
// wide, end SM_CXFRAME from the right edge: minimise, maximise, close. The close button
// needs WS_SYSMENU; minimise and maximise show when either box style is set (the other one
// then shows disabled, as on the real platform). Resize borders exist for a sizeable
// window that is not maximised.
//
// The flat frames of Windows 10 and 11 (sim::FlatFrames) differ: only a one-pixel border
// shows, on the outer edge of the visible rectangle; the rest of the frame F on the left,
// right and bottom is an invisible resize border, while at the top the caption begins under
// the border. The caption band spans the frame's whole width inside F; the icon's slot is
// SM_CXSMICON + 16 wide at F; the caption buttons are 46 wide (at 96 DPI) and as high as the
// band, the close button ending at F from the right edge. Maximised, the frame F lies off the
// screen on every side and no border shows.
//
// A WS_EX_LAYOUTRTL window's frame is the same frame mirrored within the window's width: the
// icon at the right end of the caption, the caption buttons at the left, close leftmost, then
// maximise and minimise (as Wine 8 shows it, probed: tools/probes/rtl_frame_probe.cpp). The
// rectangles stay physical window coordinates, so painting, hit testing and the compositor
// read them as they are; the borders are not exchanged (the left border is still the left).
struct FrameLayout {
    UINT Dpi = USER_DEFAULT_SCREEN_DPI; // the metrics it was made from
    FrameInsets Insets;
    RECT Caption{}; // the whole caption band, frame edges excluded
    RECT Icon{};
    RECT MinButton{};
    RECT MaxButton{};
    RECT CloseButton{};
    bool HasCaption = false;
    bool HasIcon = false;
    bool HasMinMax = false;
    bool MinEnabled = false;
    bool MaxEnabled = false;
    bool HasClose = false;
    bool SizeBorders = false;
    bool Flat = false;     // the frame of Windows 10 and 11
    bool Mirrored = false; // WS_EX_LAYOUTRTL: icon and caption buttons mirrored
    RECT Visible{};        // flat: what shows of the window (DWMWA_EXTENDED_FRAME_BOUNDS)
    int TopResize = 0;     // flat: the rows of the caption that are the top resize border
};
FrameLayout ComputeFrameLayout(DWORD AStyle, DWORD AExStyle, SIZE AWindowSize, bool AMaximized,
                               UINT ADpi);
FrameLayout FrameLayoutOf(const Window& AWindow);

// The window rectangle of a maximised window with these styles: the work area, grown by the
// frame insets on every side but the caption (the frame lies outside the screen).
RECT MaximizedRect(DWORD AStyle, DWORD AExStyle, UINT ADpi);
// The screen less the shell's taskbar while it shows (screen coordinates).
RECT WorkArea();

// The DPI a new window at ARect is drawn at: the monitor's that holds most of it for a
// per-monitor aware process, else the process's system DPI.
UINT DpiForWindowAt(const RECT& ARect);

// The system's proposal (maximised size and position, the smallest and largest size a person
// can drag the window to), sent to the window as WM_GETMINMAXINFO for it to amend, as the real
// system asks before it maximises a window and while a border is dragged.
MINMAXINFO QueryMinMaxInfo(HWND AHandle);

// True when desktop composition draws this window's frame as glass: composition on, a
// captioned frame, and the rendering policy not DWMNCRP_DISABLED.
bool GlassFrame(const Window& AWindow);

// ---- Raw input -----------------------------------------------------------------------------
struct InputEvent {
    enum class Kind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp };
    Kind Type = Kind::MouseMove;
    POINT Point{};  // screen; the cursor position when the event was injected
    int Key = 0;    // VK_LBUTTON/VK_RBUTTON for buttons, the virtual key for keys
    DWORD Time = 0; // the tick count when injected
    // A move the system made up after the windows changed under a still cursor (QueueFakeMove).
    bool Fake = false;
};

// ---- The manager -----------------------------------------------------------------------------
class WindowManager {
public:
    static WindowManager& Instance();

    // -- Records
    std::shared_ptr<Window> Find(HWND AHandle) const; // nullptr for 0, stale or unknown handles
    Window* Get(HWND AHandle) const;                  // the same, raw; see the rules above
    std::shared_ptr<const WindowClass> FindClass(LPCWSTR AName) const; // a name or an atom
    // The windows alive; one being destroyed counts until its WM_NCDESTROY.
    std::size_t WindowCount() const { return FWindows.size(); }

    // Z-order, topmost first; topmost (WS_EX_TOPMOST) windows always before the others.
    const std::vector<HWND>& ZOrder() const { return FZOrder; }
    // Puts a window at the top of its band (owned windows stay above their owner).
    void BringToTop(HWND AHandle);

    // -- Messages
    // Calls the window's current procedure (through the message hook); 0 for a dead window.
    LRESULT Deliver(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    void Post(const MSG& AMsg);
    // Takes the next message as PeekMessageW(PM_REMOVE) does: posted, translated input,
    // WM_PAINT (sending a pending WM_NCPAINT first), WM_TIMER. False when nothing waits.
    bool TakeMessage(MSG& AMsg, HWND AFilter, UINT AMin, UINT AMax, bool ARemove);
    // Blocks as GetMessageW: takes a message, asking the input provider when nothing waits.
    // False (AMsg = WM_QUIT) when a quit was posted or the provider says input has ended.
    bool WaitMessage(MSG& AMsg, HWND AFilter, UINT AMin, UINT AMax);
    // For a modal loop that wants raw input: ensures a raw event is queued, asking the
    // provider as needed; false when input has ended. PeekInput/TakeInput then read it.
    bool WaitInput();
    const InputEvent* PeekInput() const;
    std::optional<InputEvent> TakeInput(); // updates the key and button state as translation does
    void QueueInput(const InputEvent& AEvent);
    // Puts an event a modal loop took back at the head of the queue (the press that closed a
    // menu, which the window under it still receives).
    void RequeueInput(const InputEvent& AEvent);
    // The real system's "fake" mouse move: after a window is shown, hidden, moved, sized or
    // destroyed, or a menu or message box closes, a move at the cursor follows, so the window
    // now under a still cursor is hit-tested again and hover is found afresh. Several changes
    // before the next input share one move.
    void QueueFakeMove();

    // A filter the system applies to raw input before translation (the compositor's own
    // caption buttons on glass use it): returns true when it consumed the event.
    using InputFilter = std::function<bool(const InputEvent&)>;
    void SetSystemInputFilter(InputFilter AFilter) { FInputFilter = std::move(AFilter); }

    // -- State
    HWND Active() const { return FActive; }
    HWND Focus() const { return FFocus; }
    HWND Capture() const { return FCapture; }
    // Activation with the real message order; AClick gives WA_CLICKACTIVE. nullptr leaves
    // no window active. Returns the previously active window.
    HWND Activate(HWND AHandle, bool AClick);
    HWND SetFocusTo(HWND AHandle);
    // WM_ACTIVATEAPP to every top-level window: the program as a whole gains or loses the
    // activation (from no active window to one, or back).
    void SendActivateApp(bool AActive);
    HWND SetCaptureTo(HWND AHandle); // nullptr releases
    // TrackMouseEvent's leave tracking (TME_LEAVE, with TME_NONCLIENT for the frame): one
    // window and area at a time, as the cursor is in one place. WM_MOUSELEAVE or
    // WM_NCMOUSELEAVE is posted, and the tracking ends, when a mouse event finds the cursor
    // outside that window's area; at once when it is outside already.
    void TrackLeave(HWND AHandle, bool ANonClient);
    void CancelLeave(HWND AHandle, bool ANonClient);
    bool TracksLeave(HWND AHandle, bool ANonClient) const;

    // -- Geometry and painting
    // The one path for every move, resize, z-order and show/hide change (SetWindowPos,
    // MoveWindow, ShowWindow and the system commands use it). AStateChanged forces WM_SIZE
    // (a maximise or restore that keeps the size still reports its new state).
    bool SetPosition(HWND AHandle, HWND AInsertAfter, int AX, int AY, int ACx, int ACy, UINT AFlags,
                     bool AStateChanged = false);
    // ShowWindow's state changes: maximise, restore, minimise, show, hide.
    BOOL ShowWindowCmd(HWND AHandle, int ACmd);
    void Invalidate(Window& AWindow, const PixmanRegion& AClientRegion, bool AErase);
    void InvalidateAll(Window& AWindow, bool AErase);
    // Sends WM_NCPAINT(1) when the frame is due and WM_PAINT when the client is invalid.
    void UpdateNow(HWND AHandle);
    // Sends the WM_NCPAINT that is due, if any: 1 for the whole frame, else a region of what
    // was uncovered. False when the window died in it.
    bool PaintDueFrame(HWND AHandle);

    std::shared_ptr<Surface> ScreenSurface(); // screen-sized; recreated when the size changes
    // The display's picture: the screen surface itself, unless the screen the program sees is
    // stretched onto the display (sim::DisplayStretched), then a surface of the display's size.
    std::shared_ptr<Surface> DisplaySurface();

    // Device contexts made by GetDC/GetWindowDC/BeginPaint; ReleaseDC deletes only these.
    HDC MakeWindowDC(Window& AWindow, bool AClientOnly);
    HDC MakeScreenDC(bool ADisplay = false); // on the display's picture with ADisplay
    bool ReleaseMadeDC(HDC ADC);

    // -- Classes, text, keyboard, cursor, timers
    ATOM AddClass(const WNDCLASSW& AClass);
    bool RemoveClass(LPCWSTR AName);
    BYTE* KeyState() { return FKeys.data(); } // 256 entries; 0x80 down, 0x01 toggled
    HCURSOR Cursor() const { return FCursor; }
    HCURSOR SetCursorTo(HCURSOR ACursor);
    POINT CursorPos() const { return FCursorPos; }
    void SetCursorPosition(POINT APoint) { FCursorPos = APoint; }
    UINT_PTR AddTimer(HWND AHandle, UINT_PTR AId, UINT AElapse, TIMERPROC AProc);
    bool RemoveTimer(HWND AHandle, UINT_PTR AId);
    void PostQuit(int AExitCode);

    // -- Window lifetime (CreateWindowExW, DestroyWindow)
    HWND Create(const CREATESTRUCTW& ACreate, std::shared_ptr<const WindowClass> AClass);
    bool Destroy(HWND AHandle);
    // SetProcessDefaultLayout's layout: with LAYOUT_RTL every window made without an owner
    // gets WS_EX_LAYOUTRTL. Reset puts it back to 0.
    DWORD DefaultLayout() const { return FDefaultLayout; }
    void SetDefaultLayout(DWORD ALayout) { FDefaultLayout = ALayout; }

    // -- Simulation hooks
    void SetProvider(sim::InputProvider AProvider) { FProvider = std::move(AProvider); }
    // A modal loop that must look at its own state after every provider call (the menu loop)
    // calls the provider itself, once per idle turn.
    const sim::InputProvider& Provider() const { return FProvider; }
    void SetHook(sim::MessageHook AHook) { FHook = std::move(AHook); }
    // Where NotifyWinEvent reports, in place of the real system's event hooks.
    void SetWinEventSink(sim::WinEventSink ASink) { FWinEventSink = std::move(ASink); }
    const sim::WinEventSink& WinEventSink() const { return FWinEventSink; }
    // The shell's own look at every delivered message (the taskbar follows the windows with
    // it), apart from the hook a test or host sets.
    using ShellWatch = void (*)(HWND, UINT);
    void SetShellWatch(ShellWatch AWatch) { FShellWatch = AWatch; }
    std::uint64_t Delivered() const { return FDelivered; }
    bool NextTimerDue(DWORD& AMilliseconds) const;

    // -- Reset
    void Reset();

private:
    WindowManager() = default;
    struct Timer {
        HWND Window;
        UINT_PTR Id;
        UINT Elapse;
        TIMERPROC Proc;
        DWORD Due;
    };
    // The last press, for double-click recognition.
    struct LastPress {
        HWND Window = nullptr;
        int Button = 0;
        bool NonClient = false;
        POINT Point{};
        DWORD Time = 0;
        bool Valid = false;
    };

    void ApplyKeyState(const InputEvent& AEvent); // the key and button state an event leaves
    bool TranslateInput(MSG& AMsg);               // takes one raw event; true when it made AMsg
    bool TranslateMouse(const InputEvent& AEvent, MSG& AMsg);
    bool TranslateKey(const InputEvent& AEvent, MSG& AMsg);
    HWND MouseTarget(POINT APoint, LRESULT& AHit);  // hit-tests down the z-order
    void CheckLeave(HWND ATarget, bool ANonClient); // the cursor is now there
    bool TakePaint(MSG& AMsg, HWND AFilter);
    bool TakeTimer(MSG& AMsg, HWND AFilter);
    void SendSizeMove(Window& AWindow, bool AMoved, bool ASized);
    // After a move or a size: a per-monitor aware window whose larger part is now on a monitor
    // of another DPI takes that DPI. Per-monitor v2 is asked WM_GETDPISCALEDSIZE first; then
    // WM_DPICHANGED proposes the window scaled by the ratio of the DPIs (v2: its client area
    // scaled and the frame of the new DPI around it), at the same top-left. When the procedure
    // does not resize the window there, the frame is recalculated at the new DPI all the same.
    void FollowMonitorDpi(const std::shared_ptr<Window>& AWindow);
    // What the real system does for the windows below one that was hidden, moved, shrunk or
    // destroyed: the part of AOld (screen) no longer covered becomes due for painting, the
    // frame part through WM_NCPAINT with a region, the client part through WM_PAINT. With
    // composition the compositor keeps every window's pixels, and nothing is repainted.
    void Uncover(HWND AChanged, const RECT& AOld, const RECT& ANew);
    void RemoveFromZOrder(HWND AHandle);

    std::map<HWND, std::shared_ptr<Window>> FWindows;
    std::map<std::u16string, std::shared_ptr<WindowClass>> FClasses;
    std::vector<HWND> FZOrder;
    std::deque<MSG> FPosted;
    std::deque<InputEvent> FInput;
    std::deque<MSG> FReady; // input already translated, not yet taken
    std::optional<int> FQuit;
    std::vector<Timer> FTimers;
    LastPress FLastPress;
    struct LeaveTracking {
        HWND Window = nullptr; // nullptr: none
        bool NonClient = false;
    };
    LeaveTracking FLeave;
    std::array<BYTE, 256> FKeys{};
    bool FAltAlone = false; // Alt is down and no other key went down since
    HWND FActive = nullptr, FFocus = nullptr, FCapture = nullptr;
    HCURSOR FCursor = nullptr;
    POINT FCursorPos{};
    InputFilter FInputFilter;
    sim::InputProvider FProvider;
    sim::MessageHook FHook;
    sim::WinEventSink FWinEventSink;
    ShellWatch FShellWatch = nullptr;
    std::uint64_t FDelivered = 0;
    std::vector<HDC> FMadeDCs;
    std::shared_ptr<Surface> FScreen;
    std::shared_ptr<Surface> FDisplay;
    std::uintptr_t FNextHandle = 0x10000;
    ATOM FNextAtom = 0xC000;
    int FCascade = 0; // CW_USEDEFAULT positions
    DWORD FDefaultLayout = 0;
};

// ---- Defaults that belong to the window manager ----------------------------------------------
// What DefWindowProcW does for the messages whose default is the window manager's own:
//   WM_NCCREATE      stores the text from CREATESTRUCTW, returns TRUE
//   WM_NCCALCSIZE    the client rectangle from the frame insets (wParam FALSE: *(RECT*)lParam;
//                    TRUE: NCCALCSIZE_PARAMS::rgrc[0]); 0
//   WM_SETTEXT       stores the text (StoreWindowText), TRUE; the caption repaint is the frame's
//   WM_GETTEXT, WM_GETTEXTLENGTH  from the stored text
//   WM_CLOSE         DestroyWindow
//   WM_ERASEBKGND    fills the update area with the class brush; 1 when it did
//   WM_MOUSEACTIVATE MA_ACTIVATE
//   WM_NCACTIVATE    TRUE (the frame's look is the frame's business)
//   WM_ACTIVATE      sets the focus to the window when it becomes active and is not minimised
//   WM_PAINT         BeginPaint/EndPaint, so the window is validated
//   WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED  0 (WM_MOVE/WM_SIZE are the
//                    window manager's, sent after WM_WINDOWPOSCHANGED whatever the procedure did)
// and 0 for everything else. DefWindowProcW handles its own messages first and passes the
// rest here.
LRESULT WindowManagerDefault(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam);

// Stores a window's text (no message); false for a dead window.
bool StoreWindowText(HWND AHandle, LPCWSTR AText);

// Resolves a class background (a brush handle or COLOR_* + 1) to a brush, or nullptr.
HBRUSH ClassBackgroundBrush(const WindowClass& AClass);

} // namespace winapi::detail
