#pragma once
// The system's own frame: what DefWindowProcW paints and hit-tests in the non-client area,
// the modal loops it runs there (moving the window, tracking a caption button), and the
// parts of the frame the compositor draws itself on glass.
//
// The frame has three looks, chosen per window from the settings:
//   Classic     themes off, no glass: 3-D border, caption gradient from the system colours
//   Themed      themes on, no glass: the built-in visual style's caption parts
//   Composited  glass: the compositor draws the frame; the window's own non-client pixels
//               are cleared to transparent black so only what it paints itself shows

#include "windows/window_manager.h"

#include <cstdint>

namespace winapi::detail {

enum class FrameLook { Classic, Themed, Composited };
FrameLook FrameLookOf(const Window& AWindow);

// The active look of the frame follows the last WM_NCACTIVATE the window's DefWindowProcW
// saw, not only the foreground window: a window procedure may keep a frame looking active.
bool FrameActive(const Window& AWindow);
void SetFrameActive(HWND AHandle, bool AActive);
// The caption button (HTMINBUTTON, HTMAXBUTTON, HTCLOSE) shown pushed, 0 for none.
LRESULT PushedCaptionButton(HWND AHandle);
void SetPushedCaptionButton(HWND AHandle, LRESULT AHit);
void ForgetFrameState(HWND AHandle);
// The caption button drawn hot (the mouse over it), 0 for none. The themed look draws it
// hot; the classic look has no hot state, as on the real system, and on glass the compositor
// draws its own buttons from the cursor.
LRESULT HotCaptionButton(HWND AHandle);
// WM_NCMOUSEMOVE (the hit code) and WM_NCMOUSELEAVE (0): the hot button follows the mouse and
// is painted straight into the frame, only its own slot, without a WM_NCPAINT; the frame asks
// for WM_NCMOUSELEAVE while a button is hot.
void TrackHotCaptionButton(HWND AHandle, LRESULT AHit);
// A press ends the hot look without painting (the pushed look is painted next).
void ForgetHotCaptionButton(HWND AHandle);

// The default WM_NCHITTEST for a screen point.
LRESULT FrameHitTest(const Window& AWindow, POINT AScreenPoint);

// The default WM_NCPAINT. AUpdate is 0 or 1 for the whole frame, otherwise a region in
// screen coordinates; nothing outside it changes.
void PaintFrame(HWND AHandle, WPARAM AUpdate);

// The caption button rectangle (window coordinates) of a hit code, empty when the window
// has no such button.
RECT CaptionButtonRect(const FrameLayout& ALayout, LRESULT AHit);
bool CaptionButtonEnabled(const FrameLayout& ALayout, LRESULT AHit);
// The system command a caption button gives (0 for other codes).
WPARAM CaptionButtonCommand(const Window& AWindow, LRESULT AHit);
// The theme part that draws a caption button.
int CaptionButtonPart(const Window& AWindow, LRESULT AHit);
// The face of a caption button inside its slot.
RECT CaptionButtonFace(const RECT& ASlot, UINT ADpi = USER_DEFAULT_SCREEN_DPI);

// The glyph of a caption button part (WP_MINBUTTON, WP_MAXBUTTON, WP_RESTOREBUTTON,
// WP_CLOSEBUTTON) at ADpi, centred in AFace, in plain GDI fills.
void DrawCaptionGlyph(HDC ADC, int APart, const RECT& AFace, COLORREF AColor,
                      UINT ADpi = USER_DEFAULT_SCREEN_DPI);

// The small application icon, ASize pixels square (SM_CXSMICON at the window's DPI), blended
// over a surface at (AX, AY), only inside AClip (surface coordinates). AGdiAlpha writes the
// alpha byte 0 as GDI drawing does; otherwise the result keeps true premultiplied alpha.
void DrawAppIcon(Surface& ASurface, const PixmanRegion& AClip, int AX, int AY, bool AGdiAlpha,
                 int ASize = 16);
// Where the icon lies (window coordinates) in a window's icon slot.
POINT AppIconOrigin(const FrameLayout& ALayout);

// The caption font at ADpi (bold for the classic look). The caller deletes it.
HFONT CreateCaptionFont(bool ABold, UINT ADpi = USER_DEFAULT_SCREEN_DPI);
// The rectangle caption text may use (window coordinates): from the icon to the caption
// buttons, the other way round in a mirrored frame.
RECT CaptionTextRect(const FrameLayout& ALayout);
// How DrawTextW and DrawThemeTextEx lay the caption text out in that rectangle: on one line,
// from its left end, or in a mirrored frame right-to-left reading from its right end (an
// ellipsis then goes at the left end, where such a line ends).
UINT CaptionTextFormat(const FrameLayout& ALayout);

// Modal loops of the frame. Both read raw input through the window manager's input pump.
// The move loop: the window follows the mouse from AStart (screen) until the release.
void RunMoveLoop(HWND AHandle, POINT AStart);
// The size loop: the edges AEdge names (WMSZ_*) follow the mouse from AStart (screen) until
// the release, within the window's smallest and largest track size; Escape puts it back.
void RunSizeLoop(HWND AHandle, int AEdge, POINT AStart);
// Tracks a press on a caption button until the release; sends the button's command when the
// release is over the button.
void TrackCaptionButton(HWND AHandle, LRESULT AHit);

// The compositor's caption buttons on glass: consumes a left press on one of them, and the
// moves and the release that follow it, whatever the window reports from WM_NCHITTEST.
bool GlassButtonInput(const InputEvent& AEvent);
// Makes sure the window manager asks GlassButtonInput first.
void InstallGlassButtonFilter();

} // namespace winapi::detail
