// The toolbar's geometry: where each button stands, and what lies under a point.
//
// The layout itself is TKivoBarLayout's, a function of the frame's metrics, the toolbar's
// offsets and the buttons; here it is fed and its result kept in the buttons. It runs at every
// paint, hover changes included, so the hit test and the drop-down menus use the rectangles
// the user last saw.

#include "KivoToolbar.h"

bool TKivoToolbar::UpdateButtonRects(bool AMaximized) {
    const TKivoCaptionMetrics& metrics = FBar.ReadMetrics(AMaximized);
    const int count = FButtons->Count();
    if (FBar.FormWithHandle() == nullptr || count == 0) {
        FBar.SetSmallSize(false);
        return false;
    }

    // The offsets and the button sizes given in pixels are at 96 DPI; a picture's size is its
    // own.
    TKivoBarLayout layout(metrics, TKivoBarOptions{metrics.Scale(FOffset),
                                                   metrics.Scale(FMaxOffset), FAutoOffsetBtns});
    for (int i = 0; i < count; ++i) {
        auto* button = static_cast<TKivoButton*>(FButtons->TCollection::Items(i));
        const SIZE size = button->LaidOutSize(metrics);
        const TKivoSlot slot = layout.Place(
            i, TKivoSlotInput{button->FVisible, size.cx, size.cy, button->FState == kbsDown});
        button->FCvrRect = slot.Cover;
        button->FBtnRect = slot.Button;
    }

    // Decided on the first item, visible or not: a hidden first button has an all-zero
    // rectangle and so chooses the small pictures whenever it has a height.
    const auto* first = static_cast<TKivoButton*>(FButtons->TCollection::Items(0));
    const bool small = TKivoBarLayout::SmallSize(TKivoSlot{first->FCvrRect, first->FBtnRect},
                                                 first->LaidOutSize(metrics).cy);
    FBar.SetSmallSize(small);
    return small;
}

SIZE TKivoToolbar::LaidOutSize(const TKivoCaptionMetrics& AMetrics) const {
    // The images' size at the window's scale.
    const auto dpi = static_cast<UINT>(AMetrics.Dpi);
    const SIZE own = FImages != nullptr
                         ? SIZE{FImages->WidthForDpi(dpi), FImages->HeightForDpi(dpi)}
                         : SIZE{0, 0};
    return AMetrics.ButtonSize(FButtonWidth, FButtonHeight, own);
}

std::int32_t TKivoToolbar::RealButtonWidth() const {
    if (FButtonWidth >= 0)
        return FButtonWidth;
    return FImages != nullptr ? FImages->Width() : 0;
}

std::int32_t TKivoToolbar::RealButtonHeight() const {
    if (FButtonHeight >= 0)
        return FButtonHeight;
    return FImages != nullptr ? FImages->Height() : 0;
}

TRect TKivoToolbar::GetButtonRect(TKivoButton* AButton, TKivoButtonArea AArea) const {
    if (FBar.FormWithHandle() == nullptr)
        return TRect();
    const bool cover = AArea == TKivoButtonArea::Cover;
    if (AButton != nullptr)
        return cover ? AButton->FCvrRect : AButton->FBtnRect;
    const int count = FButtons->Count();
    if (count == 0)
        return TRect();
    // First and last by index, visible or not, in reading order: a mirrored window's bar runs
    // from the first button's right edge leftwards.
    const TKivoCaptionMetrics& m = FBar.Metrics();
    const TKivoButton* first = FButtons->GetItem(0);
    const TKivoButton* last = FButtons->GetItem(count - 1);
    TRect bar = m.ForDirection(cover ? first->FCvrRect : first->FBtnRect);
    bar.Right = m.ForDirection(cover ? last->FCvrRect : last->FBtnRect).Right;
    return m.ForDirection(bar);
}

TRect TKivoToolbar::GetDisplayRect(TKivoButton* AButton, TKivoButtonArea AArea) const {
    const TRect rect = GetButtonRect(AButton, AArea);
    if (rect.IsEmpty())
        return rect;
    RECT window{};
    GetWindowRect(FBar.Form()->Handle(), &window);
    return rect.Offset(window.left, window.top);
}

TKivoButton* TKivoToolbar::GetButtonAtXY(TPoint P) const {
    const int count = FButtons->Count();
    for (int i = 0; i < count; ++i) {
        auto* button = static_cast<TKivoButton*>(FButtons->TCollection::Items(i));
        if (button->FVisible && button->FBtnRect.Contains(P))
            return button;
    }
    return nullptr;
}

// ---- The list of buttons the engine sees --------------------------------------------------------

TKivoButton* TKivoToolbar::ButtonAt(int AIndex) const {
    return AIndex >= 0 && AIndex < FButtons->Count() ? FButtons->GetItem(AIndex) : nullptr;
}

int TKivoToolbar::IndexOf(const TKivoButton* AButton) const {
    for (int i = 0; i < FButtons->Count(); ++i)
        if (FButtons->GetItem(i) == AButton)
            return i;
    return -1;
}

int TKivoToolbar::CaptionButtonCount() const {
    return FButtons->Count();
}

TKivoCaptionButton TKivoToolbar::CaptionButton(int AIndex) const {
    const TKivoButton* button = ButtonAt(AIndex);
    if (button == nullptr)
        return TKivoCaptionButton{};
    TKivoCaptionButton b;
    b.Cover = button->FCvrRect;
    b.Bounds = button->FBtnRect;
    b.Caption = button->FCaption;
    b.Hint = button->FHint;
    b.Visible = button->FVisible;
    b.Enabled = button->FEnabled;
    b.Hot = button == FHovered;
    b.Down = button->FState == kbsDown;
    b.HasDropDown = button->FDropDownMenu != nullptr;
    b.Separator = button->FCaption == u"-";
    return b;
}

int TKivoToolbar::CaptionButtonAt(TPoint AWindowPoint) const {
    return IndexOf(GetButtonAtXY(AWindowPoint));
}

TRect TKivoToolbar::CaptionBarArea() const {
    return GetButtonRect(nullptr, TKivoButtonArea::Cover);
}
