// The toolbar's part of the caption bar's mouse handling: which button is hovered, pressed and
// clicked, and its hints. The caption-bar engine (KivoCaptionBar.cpp) runs the form's window
// procedure and its state table, and asks the toolbar through these functions.

#include "KivoToolbar.h"

namespace cb = kivo::captionbar;

void TKivoToolbar::HoverAt(int AIndex) {
    const auto alive = FBar.Alive();
    SetHovered(ButtonAt(AIndex)); // OnHoverChange may free the toolbar
    if (*alive && FHovered != nullptr && FBar.HintWaiting())
        UpdateHint();
}

void TKivoToolbar::ActivationChanging() {
    if (FHovered != nullptr && FHovered->FState != kbsNormal)
        FHovered->FState = kbsNormal;
    SetHovered(nullptr);
}

bool TKivoToolbar::CursorOverButton(TCursor& ACursor) const {
    if (FHovered == nullptr)
        return false;
    ACursor = FHovered->HoverCursor();
    return true;
}

void TKivoToolbar::HitTestWhileCaptured(TPoint AWindowPoint) {
    // Called from a copy: the handler may free the toolbar, and the event with it.
    const TMouseMoveEvent onMouseMove = FBar.OnMouseMove;
    if (onMouseMove.Assigned())
        onMouseMove(this, KeyboardStateToShiftState(), AWindowPoint.X, AWindowPoint.Y);
}

int TKivoToolbar::PressTarget() const {
    return IndexOf(FHovered);
}

bool TKivoToolbar::Press(int AIndex) {
    TKivoButton* button = ButtonAt(AIndex);
    button->SetState(kbsDown);
    return cb::IsListed(FButtons, button);
}

TPopupMenu* TKivoToolbar::ButtonDropDownMenu(int AIndex) const {
    const TKivoButton* button = ButtonAt(AIndex);
    return button != nullptr ? button->DropDownMenu() : nullptr;
}

int TKivoToolbar::ReleaseTarget() const {
    return FHovered != nullptr && FHovered->FState == kbsDown ? IndexOf(FHovered) : -1;
}

void TKivoToolbar::Release(int AIndex) {
    TKivoButton* button = ButtonAt(AIndex);
    if (button != nullptr && button != FHovered && button->FState == kbsDown)
        button->SetState(kbsNormal); // repaints it
}

bool TKivoToolbar::Click(int AIndex) {
    TKivoButton* button = ButtonAt(AIndex);
    button->SetState(kbsNormal);
    if (!cb::IsListed(FButtons, button))
        return false;

    const bool designing = ComponentState().Contains(csDesigning);
    const TNotifyEvent onClick = button->FOnClick;
    TBasicAction* action = button->Action();
    const bool ownClick =
        onClick.Assigned() && action != nullptr && !onClick.SameCode(action->OnExecute());
    const bool linkExecutes = !ownClick && !designing && button->FActionLink != nullptr;

    // Auto-check. Executing through the link flips an AutoCheck action by itself, so the
    // toolbar flips it only when the action's own execution does not run: flipping both times
    // would leave the action as it was.
    if (button->FActionLink != nullptr) {
        TCustomAction* custom = As<TCustomAction>(action);
        if (custom != nullptr && custom->AutoCheck() && !linkExecutes)
            custom->SetChecked(!custom->Checked());
        if (!cb::IsListed(FButtons, button))
            return false;
    }

    // Nothing of the toolbar is touched once a handler has run: it may have freed it.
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
        return false;
    }
    return true;
}

void TKivoToolbar::SetHovered(TKivoButton* AValue) {
    if (AValue == FHovered)
        return;
    if (FHovered != nullptr) {
        // Moving between two buttons with hints keeps the window up until the next one's
        // pause is over; anything else ends the hint, a disabled button too, which is never
        // hovered and so never shows its own.
        if (AValue != nullptr && AValue->Enabled() && !AValue->Hint().empty() && FBar.HintShowing())
            FBar.RestartHint();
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
    if (AValue != nullptr && !cb::IsListed(FButtons, AValue))
        AValue = nullptr;
    FHovered = AValue != nullptr && AValue->Enabled() ? AValue : nullptr;
    if (FHovered != nullptr) {
        PaintCaptionBar(FHovered, false);
        UpdateHint();
    }
    if (FOnHoverChange.Assigned()) {
        const TKivoButtonEvent onHoverChange = FOnHoverChange;
        onHoverChange(this, FHovered);
    }
}

void TKivoToolbar::UpdateHint() {
    if (FHovered != nullptr)
        FBar.StepHint(FHovered->Hint());
}

void TKivoToolbar::ReleaseHint() {
    FBar.ReleaseHint();
}
