// The menu button's window procedure for its form: hover, press, click, the drop-down menu,
// the hint and the painting that has to follow the system's own non-client work.
//
// The system keeps treating the button as its caption (or icon): the component never
// extends the client area, never takes the capture, changes a hit-test code only on glass
// (WM_NCHITTEST), and only reads the point of each hit test to see whether it lies on the
// button.
//
// Button state (FState):
//   state     event                                             next
//   normal    hit test on caption or icon, inside, enabled      hovered
//   hovered   qualifying press or double click                  down (the menu opens)
//   down      qualifying release                                hovered; OnClick, then the
//                                                               closing hit test decides
//   down      release that does not qualify                     down (swallowed)
//   down      hit test inside                                   down
//   any       hit test outside, elsewhere or while disabled     normal
//   down      its drop-down menu closes                         the closing hit test decides
//   any       activation change                                 normal (no repaint of its own,
//                                                               the hint left alone)
//
// Hint window (FHintWindow, Tag a time stamp, Hint the text it shows):
//   state     event                                             next
//   absent    state becomes hovered, ShowHint, a hint text      waiting (Tag = now)
//   waiting   hit test inside at least HintPause after Tag      showing (Tag = now)
//   showing   hit test inside at least HintHidePause after Tag  absent
//   any       state leaves hovered, ShowHint False, destroyed   absent
// There is no timer: every step happens inside a hit test or a state change, so nothing shows
// or hides while the mouse stands still. Once a hint has expired, none shows until the state
// leaves hovered and comes back.

#include "KivoMenuButton.h"

#include "KivoCaptionBar.h"

namespace cb = kivo::captionbar;

void TKivoMenuButton::NewFormWndProc(TMessage& Message) {
    // Local copies: a handler run from here may detach the component (Visible False), and the
    // message must still reach the form's own procedure.
    const TWndMethod prev = FFormWndProc;
    TCustomForm* const form = FForm;
    if (!prev.Assigned() || form == nullptr)
        return;
    // A press or release the button may take: with AllowSystemMenu the icon stays the system's.
    auto qualifies = [this](WPARAM AHitCode) {
        return cb::QualifyingHit(AHitCode, FAllowSystemMenu);
    };
    auto windowPoint = [form](LPARAM APoint) { return cb::WindowPoint(form->Handle(), APoint); };

    switch (Message.Msg) {
    case WM_ACTIVATE:
    case WM_NCACTIVATE: {
        if (!cb::ActivationChanges(Message, form)) {
            prev(Message);
            return;
        }
        FState = StateNormal;
        prev(Message);
        cb::RepaintAfterActivation(Message, form);
        return;
    }

    case WM_SETTEXT:
        cb::PassCaption(Message, prev, FFormCaption, FShowCaption == kscpNone);
        if (form->HandleAllocated())
            PaintCaptionBar(false);
        return;

    case WM_SETCURSOR:
        if (FState == StateHovered && !ComponentState().Contains(csDesigning) &&
            Screen->Cursor() != FHoverCursor) {
            Message.Result = 1;
            SetCursor(Screen->Cursors(FHoverCursor));
            return;
        }
        prev(Message);
        return;

    case WM_NCHITTEST: {
        prev(Message);
        const LRESULT code = Message.Result;
        if (!FEnabled || (code != HTCAPTION && code != HTSYSMENU) || !form->HandleAllocated()) {
            SetState(StateNormal);
            // On glass the compositor owns the caption buttons and answers a press there from
            // the point itself; to the rest of the program the strip is caption.
            if (FCompositedDraw && (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE))
                Message.Result = HTCAPTION;
            return;
        }
        RECT window{};
        GetWindowRect(form->Handle(), &window);
        const TRect button = FBtnRect.Offset(window.left, window.top);
        if (!button.Contains(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)))) {
            SetState(StateNormal);
            return;
        }
        if (FState == StateDown)
            return;
        SetState(StateHovered);
        if (FHintWindow != nullptr)
            UpdateHint();
        return;
    }

    case WM_NCPAINT: {
        if (FCompositedDraw) {
            prev(Message);
            PaintCaptionBar(false);
            return;
        }
        RECT window{};
        GetWindowRect(form->Handle(), &window);
        RECT area = FCvrRect.Offset(window.left, window.top);
        if (FShowCaption != kscpNone) {
            // The component draws or hides the caption: the system keeps out of the strip.
            area.left = window.left + GetSystemMetrics(SM_CXFRAME);
            area.right =
                window.right - GetSystemMetrics(SM_CXFRAME) - 3 * GetSystemMetrics(SM_CXSIZE);
        }
        if (cb::PaintFrameWithout(Message, prev, form->Handle(), area))
            PaintCaptionBar(false);
        return;
    }

    case WM_NCMOUSEMOVE:
        if (FOnMouseMove.Assigned()) {
            const TPoint p = windowPoint(Message.LParam);
            FOnMouseMove(this, KeyboardStateToShiftState(), p.X, p.Y);
        }
        prev(Message);
        return;

    // The second press of a quick double click on the button is a press like the first:
    // passed on, it would reach the system as a caption double click and maximise the
    // window. Off the button it goes on unchanged, so the caption keeps its double click.
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: {
        if (FOnMouseDown.Assigned()) {
            const TPoint p = windowPoint(Message.LParam);
            FOnMouseDown(this, mbLeft, KeyboardStateToShiftState(), p.X, p.Y);
        }
        if (!FEnabled || FState != StateHovered || !qualifies(Message.WParam)) {
            prev(Message);
            return;
        }
        // The system never sees this press: no window move starts and no capture is taken.
        SetState(StateDown);
        if (TPopupMenu* menu = FDropDownMenu) {
            const TRect r = GetButtonScreenRect();
            menu->Popup(r.Left, r.Bottom);
            // The state is found again for the screen point (0, 0), which normally lies off
            // the caption and draws the button normal. A press that opened the menu clicks
            // nothing.
            if (FForm == form) {
                form->Perform(WM_NCHITTEST, 0, 0);
                // After the closing hit test, which must not undo the hover the press finds.
                cb::DropDismissingPress(
                    form->Handle(), [this](TPoint APoint) { return FBtnRect.Contains(APoint); });
            }
        }
        return;
    }

    case WM_NCLBUTTONUP: {
        if (FOnMouseUp.Assigned()) {
            const TPoint p = windowPoint(Message.LParam);
            FOnMouseUp(this, mbLeft, KeyboardStateToShiftState(), p.X, p.Y);
        }
        if (!FEnabled || FState != StateDown) {
            prev(Message);
            return;
        }
        // Swallowed: the button stays down until a hit test finds the mouse off it.
        if (!qualifies(Message.WParam))
            return;
        SetState(StateHovered);
        if (FOnClick.Assigned()) {
            const TNotifyEvent onClick = FOnClick;
            onClick(this);
            if (FForm == form)
                form->Perform(WM_NCHITTEST, 0, 0);
        }
        return;
    }

    case WM_SYSCOMMAND: {
        const WPARAM command = Message.WParam & 0xFFF0;
        if (command == SC_MAXIMIZE) {
            // Laid out and painted for the maximised caption before the window changes.
            if (FCompositedDraw)
                PaintCaptionBar(true);
            prev(Message);
            if (!FCompositedDraw)
                form->Perform(WM_NCPAINT, 0, 0);
            return;
        }
        prev(Message);
        if (command == SC_RESTORE && !FCompositedDraw)
            form->Perform(WM_NCPAINT, 0, 0);
        return;
    }

    default:
        prev(Message);
        return;
    }
}

void TKivoMenuButton::SetState(std::uint8_t AValue) {
    if (AValue == FState)
        return;
    FState = AValue;
    PaintCaptionBar(false);
    if (FState == StateHovered)
        UpdateHint();
    else
        ReleaseHint();
}

void TKivoMenuButton::UpdateHint() {
    if (!FShowHint || FHint.empty())
        return;
    if (FHintWindow == nullptr) {
        // The first call only starts the pause.
        FHintWindow = cb::NewHintWindow(this);
        return;
    }
    switch (cb::NextHintStep(FHintWindow)) {
    case cb::HintStep::Release:
        ReleaseHint();
        return;
    case cb::HintStep::Show:
        cb::ShowHintAtCursor(FHintWindow, FHint);
        return;
    case cb::HintStep::Wait:
        return;
    }
}

void TKivoMenuButton::ReleaseHint() {
    cb::FreeHintWindow(FHintWindow, this);
}
