#pragma once
// The simulated desktop as a test or a host drives it: injected input, the input provider
// every modal loop waits on, the clock, draining the message queues, the cursor, the
// window stack and a reset. Nothing here exists on the real platform.
//
// How input flows. Injection only records a raw event in the system input queue (and, for
// a mouse move, the cursor position at once, as the real cursor moves before any program
// looks). The event is translated into window messages when a message loop takes it:
// GetMessageW/PeekMessageW hand out posted messages first, then translate the next raw
// input event, then generate WM_PAINT for a window with an update region, then WM_TIMER
// for a due timer. Translation follows the real system:
//
//   move     WM_NCHITTEST (sent) → WM_SETCURSOR (sent, MAKELPARAM(hit, WM_MOUSEMOVE))
//            → WM_NCMOUSEMOVE (hit code, screen point) or WM_MOUSEMOVE (MK_ flags, client point)
//   press    WM_NCHITTEST → [inactive window: WM_MOUSEACTIVATE, the old window's
//            WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE), WM_NCACTIVATE(TRUE),
//            WM_ACTIVATE(WA_CLICKACTIVE)] → WM_SETCURSOR (MAKELPARAM(hit, WM_LBUTTONDOWN))
//            → WM_NCLBUTTONDOWN / WM_LBUTTONDOWN (or ...DBLCLK for a second press in time
//            and place on the same window; the client form only with CS_DBLCLKS)
//   release  WM_NCHITTEST → WM_NCLBUTTONUP / WM_LBUTTONUP
//
// Points in lParam are packed as signed 16-bit halves (GET_X_LPARAM). While a window has
// the capture, all mouse messages go to it as client messages in its client coordinates,
// with no WM_NCHITTEST and no WM_SETCURSOR. A disabled window gets no mouse input. A
// window answering WM_NCHITTEST with HTTRANSPARENT lets the input through to the window
// below it.
//
// After a window is shown, hidden, moved, sized or destroyed (a menu or a message box closing
// among them) the system queues a move at the cursor, as the real one does, so a still cursor
// is hit-tested again: InputPending() is then true. Without composition, what such a change
// uncovers of the windows below is painted again (WM_NCPAINT with the uncovered region in
// screen coordinates, WM_PAINT for the client part); with composition nothing is repainted.

#include "winapi/sim.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// ---- Input injection ---------------------------------------------------------------------
// The mouse moves to a pixel of the display, which a program unaware of DPI on a scaled monitor
// sees at its own coordinates (sim::DisplayToScreen); SetCursorPos takes the program's.
void MouseMove(int AX, int AY);           // display pixels
void MouseDown(int AButton = VK_LBUTTON); // VK_LBUTTON or VK_RBUTTON, where the cursor is
void MouseUp(int AButton = VK_LBUTTON);
void DoubleClick();            // down, up, down, up with no time between them
void KeyDown(int AVirtualKey); // to the focus window, else the active window
void KeyUp(int AVirtualKey);
bool InputPending(); // raw input not yet taken by a message loop

// Advances the tick clock (GetTickCount, message times, double-click timing, timers).
// It runs nothing: timers fall due and are dispatched by the next loop or PumpMessages().
void AdvanceClock(DWORD AMilliseconds);

// ---- The input provider ------------------------------------------------------------------
// Every loop that waits for input (GetMessageW, and through it the main loop, the modal
// move loop, the menu loop and message boxes) calls the provider when nothing at all is
// waiting. The provider injects input, advances the clock or sends messages, and returns
// true; it returns false when input has ended. Then GetMessageW returns FALSE with WM_QUIT,
// and a modal loop, as on the real platform, ends and posts the quit on for the outer loop.
// Without a provider input has ended as soon as the queues are empty.
using InputProvider = std::function<bool()>;
void SetInputProvider(InputProvider AProvider); // an empty provider removes it

// Dispatches posted messages, input, WM_PAINT and due WM_TIMER until nothing is waiting.
// Never calls the input provider. Returns false when it took a WM_QUIT (and stops there);
// a procedure that never validates its window would repaint for ever, so after a large
// number of messages it gives up with std::runtime_error.
bool PumpMessages();

// ---- Observation -------------------------------------------------------------------------
// The cursor last set with SetCursor (nullptr: none) and the IDC_ number of a standard
// cursor handle (0 for anything else).
HCURSOR CurrentCursor();
int CursorId(HCURSOR ACursor);

// Live windows, topmost first (hidden ones included).
std::vector<HWND> WindowsInZOrder();

// How many messages window procedures have been given so far. Nothing on this desktop draws
// outside a window procedure, so a host that sees the count unchanged knows the screen is too.
std::uint64_t DeliveredMessages();
// The milliseconds until the next timer falls due (0 when one is due now); false for none.
bool NextTimerDue(DWORD& AMilliseconds);

// Called for every message delivered to a window procedure (sent or dispatched), before the
// procedure runs. Tests record message sequences with it; an empty hook removes it.
using MessageHook = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
void SetMessageHook(MessageHook AHook);

// ---- Accessibility events ------------------------------------------------------------------
// The desktop keeps no event hooks: every NotifyWinEvent (event, window, object id, child id)
// reaches the sink, as a screen reader's SetWinEventHook for all events would see it, in the
// call itself. An empty sink removes it.
using WinEventSink = std::function<void(DWORD, HWND, LONG, LONG)>;
void SetWinEventSink(WinEventSink ASink);

// ---- The screen --------------------------------------------------------------------------
// Implemented by the compositor: builds the screen image (desktop background, then every
// visible window in z-order) into the screen surface, which GetDC(nullptr) also draws on,
// and writes it as an opaque PNG. For a program unaware of DPI on a scaled monitor the
// screen surface is the screen as the program sees it, and the picture is that stretched
// onto the display as the real compositor stretches the program's windows.
void ComposeScreen();
bool WriteScreenPng(const std::string& APath);
// The display's picture, for a host that shows it: B,G,R,A rows of DisplayScreen(), top-down.
const std::uint32_t* ScreenPixels();

// ---- Settings changed while programs run ---------------------------------------------------
// Each changes the setting, then tells every window as the real system does, sent at once, and
// draws every top-level window's frame again in the new setting. Nothing is told when the
// setting already had the value.
//   ChangeThemes        the visual style on or off: WM_THEMECHANGED to every window
//   ChangeComposition   desktop composition on or off (release 6.0 and later only; false
//                       before): WM_DWMCOMPOSITIONCHANGED to every top-level window
//   ChangeCaptionFont   the caption font's height at 96 DPI (LOGFONT units):
//                       WM_SETTINGCHANGE(SPI_SETNONCLIENTMETRICS, u"WindowMetrics") to every
//                       top-level window, whose frames are then recalculated
//   ChangeSysColor      one system colour: WM_SYSCOLORCHANGE to every top-level window
//   ChangeAppMode       the user's app mode, light (true) or dark (Windows 10 and later;
//                       false before): WM_SETTINGCHANGE(0, u"ImmersiveColorSet") to every
//                       top-level window
bool ChangeThemes(bool AOn);
bool ChangeComposition(bool AOn);
bool ChangeCaptionFont(LONG AHeight);
bool ChangeSysColor(int AIndex, COLORREF AColor);
bool ChangeAppMode(bool ALight);

// ---- The shell's taskbar ---------------------------------------------------------------------
// A strip along the bottom of the screen, above the windows, with one button per window the
// shell lists: visible, and not owned and not a tool window, or marked WS_EX_APPWINDOW; in the
// order the windows were created, each with its window's text. Clicking a button restores a
// minimised window (WM_SYSCOMMAND SC_RESTORE) and brings any other to the front. While it
// shows, a maximised window stops above it. It is off until asked for, so pictures of the
// desktop show the windows alone; the window host a person uses switches it on. It is a window
// of the desktop's own, so ResetDesktop takes it away with the others.
void ShowTaskbar(bool AShow);
HWND TaskbarWindow(); // nullptr while it is off
struct TaskbarButton {
    HWND Window = nullptr;
    RECT Rect{}; // screen
    std::u16string Text;
    bool Active = false; // the active window is this one or owned by it
    bool Minimized = false;
};
std::vector<TaskbarButton> TaskbarButtons();

// ---- Reset -------------------------------------------------------------------------------
// Destroys every window (with the usual messages), unregisters all classes, kills timers,
// clears the queues, capture, focus, activation, cursor, keyboard state and the double-click
// memory, puts the process's default layout back to 0, and removes the provider, the hook and
// the accessibility event sink. Tests call it with sim::ResetSettings().
void ResetDesktop();

} // namespace sim
