// The menu button's part of the caption bar's mouse handling: its state, its click and its
// hint. The caption-bar engine (KivoCaptionBar.cpp) runs the form's window procedure, and asks
// the menu button through these functions.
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

int TKivoMenuButton::CaptionButtonAt(TPoint AWindowPoint) const {
    return FBtnRect.Contains(AWindowPoint) ? 0 : -1;
}

TKivoCaptionButton TKivoMenuButton::CaptionButton(int AIndex) const {
    if (AIndex != 0)
        return TKivoCaptionButton{};
    TKivoCaptionButton b;
    b.Cover = FCvrRect;
    b.Bounds = FBtnRect;
    b.Hint = FHint;
    b.Enabled = FEnabled;
    b.Hot = FState != StateNormal;
    b.Down = FState == StateDown;
    b.HasDropDown = FDropDownMenu != nullptr;
    return b;
}

void TKivoMenuButton::HoverAt(int AIndex) {
    if (AIndex != 0 || !FEnabled) {
        SetState(StateNormal);
        return;
    }
    if (FState == StateDown)
        return;
    SetState(StateHovered);
    if (FBar.HintWaiting())
        UpdateHint();
}

bool TKivoMenuButton::CursorOverButton(TCursor& ACursor) const {
    if (FState != StateHovered)
        return false;
    ACursor = FHoverCursor;
    return true;
}

int TKivoMenuButton::PressTarget() const {
    return FEnabled && FState == StateHovered ? 0 : -1;
}

bool TKivoMenuButton::Press(int) {
    SetState(StateDown);
    return true;
}

int TKivoMenuButton::ReleaseTarget() const {
    return FEnabled && FState == StateDown ? 0 : -1;
}

void TKivoMenuButton::Release(int) {
    // The hover that follows brings the one button up, hovered or not.
}

bool TKivoMenuButton::Click(int) {
    SetState(StateHovered);
    if (!FOnClick.Assigned())
        return false;
    // Nothing of the component is touched once the handler has run: it may have freed it.
    const TNotifyEvent onClick = FOnClick;
    onClick(this);
    return true;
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
    FBar.StepHint(FHint);
}

void TKivoMenuButton::ReleaseHint() {
    FBar.ReleaseHint();
}
