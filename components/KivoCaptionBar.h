#pragma once
// What the caption-bar components have in common, written once: the caption font from the
// non-client metrics, the theme or style services of the program's flavour, hooking into and
// out of the form's window procedure, the glass attributes, the classic non-client paint
// with the component's area kept from the system, the paint buffer, and the hint clock.
//
// These are plain helpers for the components' own sources, not a published class: each
// component keeps its own fields and calls them where its behaviour needs them.

#include "KivoCommon.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"
#include "vcl/Themes.h"
#include "winutil/GdiGuards.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifndef KIVO_LISTS_FLAVOUR
#define KIVO_LISTS_FLAVOUR 0
#endif

namespace kivo::captionbar {

// DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, without the alignment.
inline constexpr UINT kCaptionFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

// The stored names of the cursors a HoverCursor property may hold. A function, as the
// components register their properties during static initialisation.
const std::vector<std::pair<std::string, std::int64_t>>& CursorIdents();

// DT_LEFT, DT_RIGHT or DT_CENTER.
UINT AlignmentFormat(TAlignment AAlignment);

// The system's caption font into AFont, coloured clCaptionText; the stock system font when
// the metrics or the font cannot be had.
void LoadCaptionFont(TFont* AFont);

// The frame is themed when not composited: in barshow-lists the active style services
// decide, in barshow and knobshow the theme services.
bool StyleEnabled();

// The caption's background as the system draws it behind a strip of the bar: ACanvas covers
// AStrip (window coordinates) of the window whose screen rectangle is AWindowRect. Themed, the
// style's caption element (the maximised one when AMaximized); classic, the caption gradient,
// laid over the whole caption strip up to the caption buttons so that any part of the bar shows
// the colours the system's caption has behind it.
void DrawCaptionBackground(TCanvas* ACanvas, HWND AWindow, const RECT& AWindowRect,
                           const TRect& AStrip, bool AMaximized);

// The form's window is enabled and in front: this, not TCustomForm.Active, picks the active
// look, so the bar follows the frame the system draws.
bool ActiveForPainting(HWND AWindow);

// WM_ACTIVATE or WM_NCACTIVATE changes the form's activation: the new state differs from
// TCustomForm.Active (a minimised activation, non-zero high word, counts as inactive).
bool ActivationChanges(const TMessage& AMessage, TCustomForm* AForm);
// After the previous procedure has taken an activation change: the frame painted again in the
// new state (WM_NCACTIVATE's own wParam and lParam, the whole frame for WM_ACTIVATE).
void RepaintAfterActivation(const TMessage& AMessage, TCustomForm* AForm);

// A non-client press or release the component may take: on the caption, or on the icon unless
// the system keeps its menu there (AAllowSystemMenu).
inline bool QualifyingHit(WPARAM AHitCode, bool AAllowSystemMenu) {
    return AHitCode == static_cast<WPARAM>(HTCAPTION) ||
           (!AAllowSystemMenu && AHitCode == static_cast<WPARAM>(HTSYSMENU));
}

// The form is shown maximised, by its placement.
bool PlacementMaximized(HWND AWindow);

// Lets the system repaint a glass frame with (AAllowNcPaint) or without the window's own
// non-client painting. Only while composition is on; the system's answers are not needed.
void SetGlassAttributes(HWND AWindow, bool AAllowNcPaint);

// Hooks AComponentProc in front of AForm's window procedure and gives the previous one back
// in AFormProc. The caption goes into ACaption, and with ABlankCaption the window's own text
// is emptied first, while it still goes straight to the window.
void HookForm(TCustomForm* AForm, const TWndMethod& AComponentProc, TWndMethod& AFormProc,
              String& ACaption, bool ABlankCaption);

// Gives AForm its window procedure back. Answers whether the form lives on (not being
// destroyed), so the caller may write the caption back and repaint.
bool UnhookForm(TCustomForm* AForm, const TWndMethod& AFormProc);

// The screen point of a hit test or a non-client mouse message in window coordinates.
TPoint WindowPoint(HWND AWindow, LPARAM APoint);

// A press outside an open menu closes the menu and is then delivered to the window under it.
// When that press, still in AWindow's queue, lands where AOnButton (window coordinates) says
// the button that opened the menu is, it only closed the menu: it is taken off the queue, or
// the button would open its menu again at once and could never close it.
template <class F> void DropDismissingPress(HWND AWindow, F AOnButton) {
    MSG press{};
    if (PeekMessageW(&press, AWindow, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, PM_NOREMOVE) &&
        press.message != WM_NCLBUTTONUP && AOnButton(WindowPoint(AWindow, press.lParam)))
        PeekMessageW(&press, AWindow, press.message, press.message, PM_REMOVE);
}

// The WM_SETTEXT a component lets through: AFormCaption takes the new caption; with
// ABlank the window's own text (and with it the system's caption and the taskbar) stays
// empty. AMessage's text pointer is the caller's again when this returns, except when
// blanked.
void PassCaption(TMessage& AMessage, const TWndMethod& APrev, String& AFormCaption, bool ABlank);

// A ShowCaption change of an attached component (AForm not nil): leaving kscpNone writes the
// kept caption back into the window's text, entering it empties the window's text and keeps
// the caption in AFormCaption. AShowCaption holds AValue afterwards.
void SwitchShowCaption(TCustomForm* AForm, TKivoShowCaptionPos& AShowCaption,
                       TKivoShowCaptionPos AValue, String& AFormCaption);

// Classic WM_NCPAINT: the system paints the frame except APaintArea (screen coordinates),
// which the component paints itself. Answers False when the update region misses the area
// altogether: the system painted alone and the component has nothing to repaint.
bool PaintFrameWithout(TMessage& AMessage, const TWndMethod& APrev, HWND AWindow,
                       const RECT& APaintArea);

// The form's caption in AText (window coordinates), in the caption font, by the look of the
// frame: glowing on glass (no glow on Vista's dark maximised glass), composited theme text
// on a themed frame, plain text on a classic one. Without AComposited the canvas is a buffer
// that begins at the top of AText.
void DrawFormCaption(TCanvas* ACanvas, TFont* ACaptionFont, HWND AWindow, const String& ACaption,
                     TRect AText, TAlignment AAlignment, bool AComposited, bool AMaximized);

// The paint buffer: a screen-compatible bitmap in a memory DC, and a canvas on it. The canvas
// goes first, giving the DC its own font and brush back, then the buffer.
class PaintBuffer {
public:
    // AScreenDC: the window's DC, which is compatible with the screen.
    PaintBuffer(HDC AScreenDC, int AWidth, int AHeight)
        : FBuffer(AScreenDC, AWidth, AHeight), FCanvas(std::make_unique<TCanvas>()) {
        FCanvas->SetHandle(FBuffer.DC());
    }

    bool Valid() const { return FBuffer.Valid(); }
    HDC DC() const { return FBuffer.DC(); }
    TCanvas* Canvas() const { return FCanvas.get(); }

private:
    winutil::BufferDC FBuffer;
    std::unique_ptr<TCanvas> FCanvas;
};

// The hint clock. A hint window's Tag is a GetTickCount stamp and its Hint the text it shows
// (empty: waiting). Nothing runs by itself: each step is taken in a hit test.
//   state     step                                       next
//   absent    NewHintWindow                              waiting (Tag = now)
//   waiting   at least HintPause after Tag               Show: showing (Tag = now)
//   showing   at least HintHidePause after Tag           Release: absent
enum class HintStep { Wait, Show, Release };

// A waiting hint window, owned by the application as the platform's hint windows are, with
// AOwner told when the application frees it first (at the end of the program).
THintWindow* NewHintWindow(TComponent* AOwner);

// What the clock says for AWindow now.
HintStep NextHintStep(const THintWindow* AWindow);

// Shows AHint at the cursor, 24 pixels lower, and stamps the time shown.
void ShowHintAtCursor(THintWindow* AWindow, const String& AHint);

// Hides and frees AWindow (nil: nothing) and clears it.
void FreeHintWindow(THintWindow*& AWindow, TComponent* AOwner);

// Free notification bookkeeping: ASlot forgets AFreed when it referred to it. Compared by
// address: the component may be past its own class's destructor by now.
template <class T> bool Forget(T*& ASlot, const TComponent* AFreed) {
    if (ASlot == nullptr || ASlot != AFreed)
        return false;
    ASlot = nullptr;
    return true;
}

} // namespace kivo::captionbar
