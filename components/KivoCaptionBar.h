#pragma once
// The caption-bar engine both components hold: everything about living in a form's title bar
// that does not depend on what the bar shows.
//
// Shape:
//   TKivoToolbar / TKivoMenuButton      published properties, their buttons, their drawing
//        | holds one TKivoCaptionBar (FBar) and implements IKivoCaptionBarClient
//        v
//   TKivoCaptionBar                     the hooked form and its previous window procedure, the
//                                       kept caption, the glass state, the frame's metrics,
//                                       the caption font, the hint window; attach and detach,
//                                       the window procedure, the paint scaffold
//        | asks back through IKivoCaptionBarClient
//        v
//   the component: its buttons (a list of TKivoCaptionButton), where a point hits, hover,
//   press, click, layout and drawing of the buttons and the caption text.
//
// Calls go down from the component's published setters and its window procedure into the
// engine, and back up only through the client interface. The component keeps its virtual
// operations (NewFormWndProc, PaintCaptionBar, UpdateButtonRects, DrawCaptionText, ...) as the
// entry points a descendant overrides; the engine reaches the component only through them.

#include "KivoCaptionLayout.h"
#include "KivoCommon.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"
#include "vcl/Menus.h"
#include "winutil/Dib32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The programs build the components in two flavours; these three switches tell them apart.
//   KIVO_STYLE_SERVICES         the frame's look comes from the active style services rather
//                               than the theme services;
//   KIVO_FULL_NONCLIENT_METRICS the non-client metrics record is passed whole (504 bytes, with
//                               iPaddedBorderWidth) rather than in its older 500-byte form;
//   KIVO_DIRECT_32BIT_IMAGES    32-bit images and image lists are drawn with their own alpha
//                               rather than through the colour key.
#ifndef KIVO_STYLE_SERVICES
#define KIVO_STYLE_SERVICES 0
#endif
#ifndef KIVO_FULL_NONCLIENT_METRICS
#define KIVO_FULL_NONCLIENT_METRICS 0
#endif

// One button of a caption bar as the engine, the keyboard and screen readers see it: where it
// is and what state it shows. Window coordinates.
struct TKivoCaptionButton {
    TRect Cover;  // its whole slot in the bar
    TRect Bounds; // where its picture is drawn and the mouse hits it
    String Caption;
    String Hint;
    bool Visible = true;
    bool Enabled = true;
    bool Hot = false;  // under the mouse
    bool Down = false; // pressed
    bool HasDropDown = false;
    // A gap between buttons, not a button: the keyboard passes over it. A toolbar button whose
    // caption is "-", as a menu item with that caption is a separator.
    bool Separator = false;
};

// The two ways to refresh the bar from a setter: only repaint the frame, or let the frame take
// the form's activation again first (its caption buttons, its colours) and then repaint.
enum class TKivoRefresh : std::uint8_t { Frame, ActivationAndFrame };

// What differs between the components, asked by the engine. An index is a button's position in
// the component's list; -1 is no button.
class IKivoCaptionBarClient {
public:
    // The list of buttons, as last laid out.
    virtual int CaptionButtonCount() const = 0;
    virtual TKivoCaptionButton CaptionButton(int AIndex) const = 0;
    // The button whose button rectangle holds AWindowPoint, by geometry alone.
    virtual int CaptionButtonAt(TPoint AWindowPoint) const = 0;
    // The whole bar's cover rectangle, the area a classic frame withholds from the system.
    virtual TRect CaptionBarArea() const = 0;

    // Whether the component attaches when it is visible (the toolbar needs a button).
    virtual bool WantsCaptionBar() const = 0;

    // The hover found by a hit test: AIndex under the mouse (-1: none, or off the caption).
    virtual void HoverAt(int AIndex) = 0;
    // The form's activation changes: the bar forgets hover and press.
    virtual void ActivationChanging() = 0;
    // The cursor to show while the mouse is over a button, if the component sets one.
    virtual bool CursorOverButton(TCursor& ACursor) const = 0;
    // The button a qualifying press takes, or -1.
    virtual int PressTarget() const = 0;
    // Presses AIndex; false when the button went away (a handler deleted it).
    virtual bool Press(int AIndex) = 0;
    virtual TPopupMenu* ButtonDropDownMenu(int AIndex) const = 0;
    // The button a qualifying release clicks, or -1.
    virtual int ReleaseTarget() const = 0;
    // AIndex comes back up without a click: its drop-down menu closed. A button the keyboard
    // or a screen reader pressed is down without the hover that brings a pressed one up.
    virtual void Release(int AIndex) = 0;
    // Releases AIndex and runs its click; true when a click handler ran. A handler may free
    // the component: the engine checks before it touches anything afterwards.
    virtual bool Click(int AIndex) = 0;
    // With a capture held, hit tests report moves (the toolbar's OnMouseMove).
    virtual void HitTestWhileCaptured(TPoint AWindowPoint) = 0;

    // Painting: the component's virtual operations.
    virtual void RefreshBar(TKivoRefresh AWhat) = 0;
    virtual void PaintBar(int AIndex, bool AMaximized) = 0;
    virtual void LayOutBar(bool AMaximized) = 0;
    // The buttons, AIndex alone or all of them (-1), drawn with AOrigin (window coordinates)
    // at the canvas's origin.
    virtual void DrawBarButtons(TCanvas* ACanvas, int AIndex, TPoint AOrigin) = 0;
    // The caption text over the whole window rectangle moved to the origin.
    virtual void DrawBarText(TCanvas* ACanvas, const TRect& AWindow, bool AMaximized) = 0;

protected:
    ~IKivoCaptionBarClient() = default;
};

class TKivoCaptionBar {
public:
    // AOwner: the component, as owner of the hint window's notification and as the Sender of
    // the mouse events; AClient: the same component, asked what differs.
    TKivoCaptionBar(TComponent* AOwner, IKivoCaptionBarClient* AClient);
    ~TKivoCaptionBar();
    TKivoCaptionBar(const TKivoCaptionBar&) = delete;
    TKivoCaptionBar& operator=(const TKivoCaptionBar&) = delete;

    // ---- Attachment
    // The Visible setter's state machine (it runs on every call):
    //   detached  visible, owner a form, the client wants it    attached (procedure saved,
    //                                                           caption kept)
    //   attached  the same again                                attached; composition
    //                                                           sampled anew, the saved
    //                                                           procedure and caption untouched
    //   attached  not visible, owner no form, client unwilling  detached (procedure and
    //                                                           caption given back)
    //   detached  anything else                                 detached; composition cleared
    // AWndProc: the component's window procedure (its NewFormWndProc), hooked into the form.
    void SetVisible(bool AValue, const TWndMethod& AWndProc);
    bool Visible() const { return FVisible; }
    TCustomForm* Form() const { return FForm; }
    // The form as a window, or nil when detached or its handle is not allocated.
    TCustomForm* FormWithHandle() const;
    const TWndMethod& FormWndProc() const { return FFormWndProc; }

    // ---- State the components publish
    bool Composited() const { return FComposited; }
    bool SmallSize() const { return FSmallSize; }
    void SetSmallSize(bool AValue) { FSmallSize = AValue; }
    const String& FormCaption() const { return FFormCaption; }
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void LoadCaptionFont();
    bool AllowSystemMenu() const { return FAllowSystemMenu; }
    void SetAllowSystemMenu(bool AValue) { FAllowSystemMenu = AValue; }
    TKivoShowCaptionPos ShowCaption() const { return FShowCaption; }
    // Leaving kscpNone writes the kept caption back into the window's text, entering it
    // empties the window's text and keeps the caption.
    void SetShowCaption(TKivoShowCaptionPos AValue);
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment AValue) { FCaptionAlignment = AValue; }
    // Windows 10 and later: the form's frame follows the user's app mode (dark title bar in
    // dark mode), now and whenever the user changes it. Off, the frame is left as the system
    // draws it; a frame the engine made dark is given back light.
    bool FollowAppMode() const { return FFollowAppMode; }
    void SetFollowAppMode(bool AValue);
    // The engine made the form's frame dark: what it draws itself reads on a dark caption.
    bool DarkFrame() const { return FDarkFrame; }
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // ---- Metrics and layout
    // Reads the frame's metrics afresh; the layout, the painting and the hit tests that follow
    // use them.
    const TKivoCaptionMetrics& ReadMetrics(bool AMaximizing);
    const TKivoCaptionMetrics& Metrics() const { return FMetrics; }

    // ---- Painting
    // The refresh itself; the engine asks for one through the component's RefreshBar.
    void Refresh(TKivoRefresh AWhat);
    // The paint scaffold: lays the bar out, draws the background (classic and themed) or
    // clears to glass, the caption text and the buttons (AIndex alone, -1 all) into a buffer
    // and copies it to the window in one operation.
    void Paint(int AIndex, bool AMaximized);
    // The form's caption in AText (window coordinates) by the look of the frame.
    void DrawFormCaption(TCanvas* ACanvas, TRect AText, bool AMaximized) const;
    // The rectangle the caption text takes beside the bar (window coordinates); empty when
    // there is no room. AWindow: the window rectangle at the origin.
    TRect CaptionTextRect(const TRect& AWindow, const TRect& ABar, bool AHasButtons) const;

    // ---- The keyboard
    // F10, or Alt pressed and released alone, reaches the bar's buttons on a form without a
    // menu bar (the system asks for the menu bar with SC_KEYMENU and lParam 0): keyboard mode,
    // see KivoCaptionKeyboard.cpp. Off, those keys keep the system's meaning.
    bool KeyboardAccess() const { return FKeyboardAccess; }
    void SetKeyboardAccess(bool AValue) { FKeyboardAccess = AValue; }
    // The button with the keyboard's focus, -1 outside keyboard mode.
    int KeyboardFocus() const { return FKeyFocus; }

    // ---- Screen readers (KivoCaptionAccessible.cpp)
    // The form answers WM_GETOBJECT for its title bar with an object that lists the component's
    // buttons beside the system's parts. A button's default action, asked for there, comes back
    // to the form as this message (its index in wParam) and runs as a click would.
    static constexpr UINT kDefaultActionMessage = CM_BASE + 0x0400;
    void PostDefaultAction(int AIndex);

    // ---- Hints
    // The hint clock, with AHint for the hovered button: starts waiting, shows, or expires.
    // Shown under the cursor, or at AScreenAt (the keyboard's button) when given: its top-left
    // corner, or its top-right corner in a mirrored window.
    void StepHint(const String& AHint, const TPoint* AScreenAt = nullptr);
    bool HintWaiting() const { return FHintWindow != nullptr; }
    bool HintShowing() const { return FHintWindow != nullptr && !FHintWindow->Hint().empty(); }
    // Moving to another button with a hint: the window stays, waiting for the pause again.
    void RestartHint();
    void ReleaseHint();
    THintWindow* HintWindow() const { return FHintWindow; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool AValue);

    // Free notification: forgets AComponent when it is the hint window.
    bool Forget(const TComponent* AComponent);

    // ---- The window procedure
    void WindowProc(TMessage& AMessage);
    // True while the engine (and so its component) exists: a copy taken before a handler runs
    // says afterwards whether the handler freed the component.
    std::shared_ptr<const bool> Alive() const { return FAlive; }

private:
    bool Designing() const;
    bool Qualifies(WPARAM AHitCode) const;
    void UpdateComposited(bool AAttaching);
    // The glass attributes set for the look in force, and the bar laid out and painted in it.
    void ApplyLook();
    // A setting changed while the program runs (the message the system told it with): what it
    // touches is read again and the look applied.
    void SettingChanged(UINT AMessage);
    // The frame made dark or light by the user's app mode, as FollowAppMode asks.
    void ApplyAppMode(bool AAttached);
    void Hook(TCustomForm* AForm, const TWndMethod& AWndProc);
    void Unhook();
    void PassCaption(TMessage& AMessage, const TWndMethod& APrev);
    // After a press: the drop-down menu, and the hover following the cursor once it closes.
    void DropDown(int AIndex, TCustomForm* AForm);
    void OnHitTest(TMessage& AMessage, TCustomForm* AForm);
    void OnNcPaint(TMessage& AMessage, const TWndMethod& APrev, TCustomForm* AForm);
    void FireMouseEvent(const TMouseEvent& AEvent, TCustomForm* AForm, LPARAM APoint);
    // Keyboard mode (KivoCaptionKeyboard.cpp).
    bool TakesKeyMenu(const TMessage& AMessage, TCustomForm* AForm) const;
    void RunKeyboardMode(TCustomForm* AForm);
    // The next button the keyboard can reach from AFrom in direction AStep (+1, -1), round
    // the end; from -1 forwards the first, backwards the last. -1 when none can be reached.
    int NextFocusable(int AFrom, int AStep) const;
    void MoveKeyboardFocus(int AIndex);
    void StepKeyboardHint();
    // A key in keyboard mode: true when the mode goes on.
    bool KeyboardKey(const MSG& AMsg, TCustomForm* AForm, bool& APass);
    // The button clicked, or its menu opened, from the keyboard; the mode ends.
    void KeyboardActivate(int AIndex, TCustomForm* AForm, bool AMenuOnly);
    // AIndex clicked without the mouse (the keyboard, a screen reader): down, then its menu or
    // its click, as a press and a release would.
    void ActivateButton(int AIndex, TCustomForm* AForm);
    // Screen readers (KivoCaptionAccessible.cpp): WM_GETOBJECT answered for the title bar (true)
    // or left to the form; the default action posted back; the buttons' changes since the last
    // paint, and the keyboard's focus, told as events.
    bool AnswerGetObject(TMessage& AMessage, TCustomForm* AForm);
    void RunDefaultAction(int AIndex, TCustomForm* AForm);
    void NotifyButtonChanges();
    void NotifyKeyboardFocus();
    friend class TKivoCaptionAccessible;
    // The focus cue over the focused button, into the paint buffer whose origin is AOrigin
    // (window coordinates), inside AClip (buffer coordinates): written straight into the
    // buffer's pixels, it does not heed the DC's clipping.
    void DrawKeyboardCue(const winutil::Dib32DC& ABuffer, TPoint AOrigin, const TRect& AClip) const;

    TComponent* FOwner;
    IKivoCaptionBarClient* FClient;
    // Shared with every window procedure call on the stack: false once the engine is gone, so
    // a handler that frees the component leaves nothing to read freed memory.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    TCustomForm* FForm = nullptr;
    TWndMethod FFormWndProc;
    String FFormCaption;
    bool FVisible = true;
    bool FComposited = false;
    bool FSmallSize = false;
    bool FAllowSystemMenu = true;
    bool FShowHint = false;
    bool FFollowAppMode = false;
    bool FDarkFrame = false;
    bool FKeyboardAccess = true;
    int FKeyFocus = -1;
    bool FKeyAltDown = false;  // Alt pressed in keyboard mode: released alone, it leaves
    bool FKeyHintOver = false; // the focused button's hint has shown and expired
    // The visible buttons as screen readers were last told of them.
    std::vector<TKivoCaptionButton> FAccessibleSeen;
    TKivoShowCaptionPos FShowCaption = kscpNone;
    TAlignment FCaptionAlignment = taCenter;
    TKivoCaptionMetrics FMetrics;
    UINT FCaptionFontDpi = 0; // the DPI the caption font was last loaded at
    std::unique_ptr<TFont> FCaptionFont;
    THintWindow* FHintWindow = nullptr;
};

namespace kivo::captionbar {

// DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, without the alignment.
inline constexpr UINT kCaptionFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

// The stored names of the cursors a HoverCursor property may hold. A function, as the
// components register their properties during static initialisation.
const std::vector<std::pair<std::string, std::int64_t>>& CursorIdents();

// DT_LEFT, DT_RIGHT or DT_CENTER.
UINT AlignmentFormat(TAlignment AAlignment);

// The frame is themed when not composited, as the style or theme services say.
bool StyleEnabled();

// The form's window is enabled and in front: this, not TCustomForm.Active, picks the active
// look, so the bar follows the frame the system draws.
bool ActiveForPainting(HWND AWindow);

// The form is shown maximised, by its placement.
bool PlacementMaximized(HWND AWindow);

// A handler may delete buttons while the component works with one; only a button still in
// the list may be touched afterwards.
template <class TList, class TItem> bool IsListed(const TList* AList, const TItem* AItem) {
    for (int i = 0; i < AList->Count(); ++i)
        if (AList->GetItem(i) == AItem)
            return true;
    return false;
}

// Free notification bookkeeping: ASlot forgets AFreed when it referred to it. Compared by
// address: the component may be past its own class's destructor by now.
template <class T> bool Forget(T*& ASlot, const TComponent* AFreed) {
    if (ASlot == nullptr || ASlot != AFreed)
        return false;
    ASlot = nullptr;
    return true;
}

} // namespace kivo::captionbar
