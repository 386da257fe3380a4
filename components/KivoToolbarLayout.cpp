// The caption-bar geometry: where each button stands, and what lies under a point.
//
// Each button gets two rectangles in window coordinates. The cover rectangle is its whole
// slot, from the top of the bar to the bottom of the caption; the button rectangle is the
// part its picture is drawn in and the mouse hits. Buttons stand edge to edge from the left
// frame in collection order; hidden ones take no room and get all-zero rectangles.
//
// The layout runs at every paint, hover changes included, so it is one pass over the
// collection that reads the metrics and the placement and allocates nothing.

#include "KivoToolbar.h"

#include <algorithm>

bool TKivoToolbar::UpdateButtonRects(bool AMaximized) {
    TCustomForm* form = AttachedFormWithHandle();
    const int count = FButtons->Count();
    if (form == nullptr || count == 0) {
        FSmallSizeDraw = false;
        return false;
    }

    const bool themed = FCompositedDraw || StyleEnabled();
    // A classic frame is never laid out as maximised.
    bool maximized = false;
    if (themed) {
        if (AMaximized) {
            maximized = true;
        } else {
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            maximized = GetWindowPlacement(form->Handle(), &placement) &&
                        placement.showCmd == SW_SHOWMAXIMIZED;
        }
    }
    int offX = FOffset.X;
    int offY = FOffset.Y;
    if (maximized) {
        offX += FMaxOffset.X;
        offY += FMaxOffset.Y;
    }

    const int cxFrame = GetSystemMetrics(SM_CXFRAME);
    const int cyFrame = GetSystemMetrics(SM_CYFRAME);
    const int cxBorder = GetSystemMetrics(SM_CXBORDER);
    const int cyBorder = GetSystemMetrics(SM_CYBORDER);
    const int cyCaption = GetSystemMetrics(SM_CYCAPTION);

    // The automatic offset keeps the pictures clear of the frame's top edge; themed frames
    // take it in even steps so that the pictures sit on whole pixels of the glass edge.
    int step;
    if (FAutoOffsetBtns == kaoNone) {
        step = 0;
    } else if (themed && maximized) {
        step = 1;
    } else if (themed) {
        step = cyFrame - 1 - (FCompositedDraw ? 1 : 0);
        if ((step & 1) != 0)
            step -= 1;
    } else {
        step = 1;
    }

    const int coverBottom = cyFrame + cyCaption - 1;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        auto* button = static_cast<TKivoButton*>(FButtons->TCollection::Items(i));
        if (!button->FVisible) {
            button->FCvrRect = TRect();
            button->FBtnRect = TRect();
            continue;
        }
        TRect cover;
        cover.Left = cxFrame + offX;
        cover.Right = cover.Left + button->RealButtonWidth();
        cover.Bottom = coverBottom;
        if (!themed) {
            cover.Top = cyFrame;
        } else if (maximized) {
            cover.Top = FCompositedDraw ? cyFrame : cyFrame + 1;
        } else {
            cover.Top = cyBorder;
            cover.Left -= cxBorder;
            cover.Right -= cxBorder;
        }

        TRect rect = cover;
        rect.Top += offY;
        const bool autoOffset =
            FAutoOffsetBtns == kaoAll || (FAutoOffsetBtns == kaoAllExceptFirst && i > 0);
        if (autoOffset) {
            rect.Top += step;
            if (button->FState == kbsDown) {
                ++rect.Left;
                ++rect.Right;
                ++rect.Top;
            }
        }
        rect.Bottom = std::min(rect.Top + button->RealButtonHeight(), coverBottom);

        button->FCvrRect = cover.Offset(sum, 0);
        button->FBtnRect = rect.Offset(sum, 0);
        sum += button->FCvrRect.Width();
    }

    // Decided on the first item, visible or not: a hidden first button has an all-zero
    // rectangle and so chooses the small pictures whenever it has a height.
    const auto* first = static_cast<TKivoButton*>(FButtons->TCollection::Items(0));
    FSmallSizeDraw = first->FCvrRect.Bottom - first->FBtnRect.Top < first->RealButtonHeight();
    return FSmallSizeDraw;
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

TRect TKivoToolbar::GetButtonRect(TKivoButton* AButton, bool CaptionBarRect) const {
    if (AttachedFormWithHandle() == nullptr)
        return TRect();
    if (AButton != nullptr)
        return CaptionBarRect ? AButton->FCvrRect : AButton->FBtnRect;
    const int count = FButtons->Count();
    if (count == 0)
        return TRect();
    // First and last by index, visible or not.
    const TKivoButton* first = FButtons->GetItem(0);
    const TKivoButton* last = FButtons->GetItem(count - 1);
    TRect bar = CaptionBarRect ? first->FCvrRect : first->FBtnRect;
    bar.Right = CaptionBarRect ? last->FCvrRect.Right : last->FBtnRect.Right;
    return bar;
}

TRect TKivoToolbar::GetDisplayRect(TKivoButton* AButton, bool CaptionBarRect) const {
    const TRect rect = GetButtonRect(AButton, CaptionBarRect);
    if (rect.IsEmpty())
        return rect;
    RECT window{};
    GetWindowRect(FForm->Handle(), &window);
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
