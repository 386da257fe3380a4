// The toolbar's window procedure for its form: hover, press, click, hints and the painting
// that has to follow the system's own non-client work.
//
// The system keeps treating the bar as its caption: the toolbar never changes a hit-test
// code (except on glass, see WM_NCHITTEST), never takes the capture, and only reads the point
// of each hit test to find its own button there.
//
// Hover and press, per button:
//   state           event                                    next
//   not hovered     hit test over it (enabled)               hovered
//   hovered         hit test elsewhere, activation change    not hovered
//   hovered         qualifying press or double click         down (its drop-down menu opens)
//   down            qualifying release                       hovered; the click rules run
//   down            release that does not qualify            down (swallowed)
//   down            hover moves away, activation change      not hovered, normal
//   down            its drop-down menu closes                the closing hit test decides
//
// Hint window (FHintWindow, Tag a time stamp, Hint the text it shows):
//   state     event                                            next
//   absent    UpdateHint for a hovered button with a hint      waiting (Tag = now)
//   waiting   hit test at least HintPause after Tag            showing (Tag = now)
//   showing   hit test at least HintHidePause after Tag        absent
//   showing   press, hover to no button or one without hint    absent
//   showing   hover to another button with a hint              waiting (Tag kept)
// There is no timer: every step happens inside a hit test or a hover change, so nothing shows
// or hides while the mouse stands still.

#include "KivoToolbar.h"

#include "KivoCaptionBar.h"

namespace cb = kivo::captionbar;
using cb::WindowPoint;

namespace {

// A handler may delete buttons while the toolbar works with one; only a button still in the
// collection may be touched afterwards.
bool IsListed(const TKivoButtons* AButtons, const TKivoButton* AButton) {
    for (int i = 0; i < AButtons->Count(); ++i)
        if (AButtons->GetItem(i) == AButton)
            return true;
    return false;
}

} // namespace

void TKivoToolbar::NewFormWndProc(TMessage& Message) {
    // Local copies: a handler run from here may detach the toolbar (Visible False, the last
    // button deleted), and the message must still reach the form's own procedure.
    const TWndMethod prev = FFormWndProc;
    TCustomForm* const form = FForm;
    if (!prev.Assigned() || form == nullptr)
        return;
    const bool designing = ComponentState().Contains(csDesigning);
    // A press or release the toolbar may take: with AllowSystemMenu the icon stays the system's.
    auto qualifies = [this](WPARAM AHitCode) {
        return cb::QualifyingHit(AHitCode, FAllowSystemMenu);
    };

    switch (Message.Msg) {
    case WM_ACTIVATE:
    case WM_NCACTIVATE: {
        if (!cb::ActivationChanges(Message, form)) {
            prev(Message);
            return;
        }
        if (FHovered != nullptr && FHovered->FState != kbsNormal)
            FHovered->FState = kbsNormal;
        SetHovered(nullptr);
        prev(Message);
        cb::RepaintAfterActivation(Message, form);
        return;
    }

    case WM_SETTEXT:
        cb::PassCaption(Message, prev, FFormCaption, FShowCaption == kscpNone);
        if (form->HandleAllocated())
            PaintCaptionBar(nullptr, false);
        return;

    case WM_SETCURSOR:
        if (FHovered != nullptr && !designing && Screen->Cursor() != FHovered->HoverCursor()) {
            Message.Result = 1;
            SetCursor(Screen->Cursors(FHovered->HoverCursor()));
            return;
        }
        prev(Message);
        return;

    case WM_NCHITTEST: {
        prev(Message);
        const LRESULT code = Message.Result;
        if (code != HTCAPTION && code != HTSYSMENU) {
            SetHovered(nullptr);
            // On glass the compositor owns the caption buttons and answers a press there from
            // the point itself; to the rest of the program the strip is caption.
            if (FCompositedDraw && (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE))
                Message.Result = HTCAPTION;
            return;
        }
        if (!form->HandleAllocated())
            return;
        SetHovered(GetButtonAtXY(WindowPoint(form->Handle(), Message.LParam)));
        if (FHovered != nullptr && FHintWindow != nullptr)
            UpdateHint();
        if (FOnMouseMove.Assigned() && GetCapture() != nullptr && form->HandleAllocated()) {
            const TPoint p = WindowPoint(form->Handle(), Message.LParam);
            FOnMouseMove(this, KeyboardStateToShiftState(), p.X, p.Y);
        }
        return;
    }

    case WM_NCPAINT: {
        if (FCompositedDraw) {
            prev(Message);
            PaintCaptionBar(nullptr, false);
            return;
        }
        RECT window{};
        GetWindowRect(form->Handle(), &window);
        RECT bar = GetButtonRect(nullptr, true).Offset(window.left, window.top);
        if (FShowCaption != kscpNone) {
            // The toolbar draws or hides the caption: the system keeps out of the whole strip.
            bar.left = window.left + GetSystemMetrics(SM_CXFRAME);
            bar.right =
                window.right - GetSystemMetrics(SM_CXFRAME) - 3 * GetSystemMetrics(SM_CXSIZE);
        }
        if (cb::PaintFrameWithout(Message, prev, form->Handle(), bar))
            PaintCaptionBar(nullptr, false);
        return;
    }

    case WM_NCMOUSEMOVE:
        if (FOnMouseMove.Assigned()) {
            const TPoint p = WindowPoint(form->Handle(), Message.LParam);
            FOnMouseMove(this, KeyboardStateToShiftState(), p.X, p.Y);
        }
        prev(Message);
        return;

    // The second press of a quick double click on a button is a press like the first: passed
    // on, it would reach the system as a caption double click and maximise the window. Off
    // the buttons it goes on unchanged, so the caption keeps its double click.
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: {
        if (FOnMouseDown.Assigned()) {
            const TPoint p = WindowPoint(form->Handle(), Message.LParam);
            FOnMouseDown(this, mbLeft, KeyboardStateToShiftState(), p.X, p.Y);
        }
        if (FHovered == nullptr || !qualifies(Message.WParam)) {
            prev(Message);
            return;
        }
        // The system never sees this press: no window move starts and no capture is taken.
        ReleaseHint();
        TKivoButton* button = FHovered;
        button->SetState(kbsDown);
        if (!IsListed(FButtons, button))
            return;
        if (TPopupMenu* menu = button->DropDownMenu()) {
            const TRect r = GetDisplayRect(button, false);
            menu->Popup(r.Left, r.Bottom);
            // The hover is found again for the screen point (0, 0), which normally clears it
            // and draws the button normal.
            form->Perform(WM_NCHITTEST, 0, 0);
            // After the closing hit test, which must not undo the hover the press finds.
            cb::DropDismissingPress(form->Handle(), [&](TPoint APoint) {
                return IsListed(FButtons, button) && GetButtonAtXY(APoint) == button;
            });
        }
        return;
    }

    case WM_NCLBUTTONUP: {
        if (FOnMouseUp.Assigned()) {
            const TPoint p = WindowPoint(form->Handle(), Message.LParam);
            FOnMouseUp(this, mbLeft, KeyboardStateToShiftState(), p.X, p.Y);
        }
        if (FHovered == nullptr || FHovered->FState != kbsDown) {
            prev(Message);
            return;
        }
        // Swallowed: the button stays down until the hover moves.
        if (!qualifies(Message.WParam))
            return;
        TKivoButton* button = FHovered;
        button->SetState(kbsNormal);
        if (!IsListed(FButtons, button))
            return;

        const TNotifyEvent onClick = button->FOnClick;
        TBasicAction* action = button->Action();
        const bool ownClick =
            onClick.Assigned() && action != nullptr && !onClick.SameCode(action->OnExecute());
        const bool linkExecutes = !ownClick && !designing && button->FActionLink != nullptr;

        // Auto-check. Executing through the link flips an AutoCheck action by itself, so the
        // toolbar flips it only when the action's own execution does not run: flipping both
        // times would leave the action as it was.
        if (button->FActionLink != nullptr) {
            TCustomAction* custom = As<TCustomAction>(action);
            if (custom != nullptr && custom->AutoCheck() && !linkExecutes)
                custom->SetChecked(!custom->Checked());
            if (!IsListed(FButtons, button))
                return;
        }

        if (ownClick) {
            onClick(this);
        } else if (linkExecutes) {
            button->FActionLink->Execute(this);
        } else if (onClick.Assigned()) {
            onClick(button);
        } else if (FOnClick.Assigned()) {
            const TKivoButtonEvent toolbarClick = FOnClick;
            toolbarClick(this, button);
        } else {
            return;
        }
        form->Perform(WM_NCHITTEST, 0, 0);
        return;
    }

    case WM_SYSCOMMAND: {
        const WPARAM command = Message.WParam & 0xFFF0;
        if (command == SC_MAXIMIZE) {
            // Laid out and painted for the maximised caption before the window changes.
            if (FCompositedDraw)
                PaintCaptionBar(nullptr, true);
            prev(Message);
            if (!FCompositedDraw)
                form->Perform(WM_NCPAINT, 0, 0);
            return;
        }
        if (command == SC_RESTORE) {
            prev(Message);
            if (!FCompositedDraw)
                form->Perform(WM_NCPAINT, 0, 0);
            return;
        }
        prev(Message);
        return;
    }

    default:
        prev(Message);
        return;
    }
}

void TKivoToolbar::SetHovered(TKivoButton* AValue) {
    if (AValue == FHovered)
        return;
    if (FHovered != nullptr) {
        // Moving between two buttons with hints keeps the window up until the next one's
        // pause is over; anything else ends the hint.
        if (AValue != nullptr && !AValue->Hint().empty() && FHintWindow != nullptr &&
            !FHintWindow->Hint().empty())
            FHintWindow->SetHint(String());
        else
            ReleaseHint();
        TKivoButton* old = FHovered;
        FHovered = nullptr;
        if (old->FState == kbsDown)
            old->FState = kbsNormal;
        PaintCaptionBar(old, false);
    }
    // The old button's repaint ran the drawing events, which may have deleted the new one; a
    // button of another toolbar never becomes this one's.
    if (AValue != nullptr && !IsListed(FButtons, AValue))
        AValue = nullptr;
    FHovered = AValue != nullptr && AValue->Enabled() ? AValue : nullptr;
    if (FHovered != nullptr) {
        PaintCaptionBar(FHovered, false);
        UpdateHint();
    }
    if (FOnHoverChange.Assigned())
        FOnHoverChange(this, FHovered);
}

void TKivoToolbar::UpdateHint() {
    if (!FShowHint || FHovered == nullptr || FHovered->Hint().empty())
        return;
    if (FHintWindow == nullptr) {
        FHintWindow = cb::NewHintWindow(this);
        return;
    }
    switch (cb::NextHintStep(FHintWindow)) {
    case cb::HintStep::Release:
        ReleaseHint();
        return;
    case cb::HintStep::Show:
        cb::ShowHintAtCursor(FHintWindow, FHovered->Hint());
        return;
    case cb::HintStep::Wait:
        return;
    }
}

void TKivoToolbar::ReleaseHint() {
    cb::FreeHintWindow(FHintWindow, this);
}
