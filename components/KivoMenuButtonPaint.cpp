// Where the menu button stands and how it is painted.
//
// The layout runs at the start of every paint and keeps its result between paints, so the hit
// test and the drop-down menu use the rectangles the user last saw. Each paint draws into an
// off-screen buffer and reaches the window in one BitBlt: on glass the buffer is the whole
// window on black (clear glass); on a classic or themed frame the system has painted all but
// the button's strip, and the buffer holds that strip, caption background included.
//
// The drawing events run user code in the middle of a paint and may raise or repaint (a
// nested paint has its own buffer), so the buffer and the window DC are owned by guards.

#include "KivoMenuButton.h"

#include "KivoCaptionBar.h"
#include "KivoUtils.h"

#include "winutil/GdiGuards.h"
#include "winutil/WindowsVersion.h"

#include <algorithm>

namespace cb = kivo::captionbar;

std::int32_t TKivoMenuButton::RealButtonWidth() const {
    if (FButtonWidth >= 0)
        return FButtonWidth;
    if (FPicture->Graphic() != nullptr)
        return FPicture->Graphic()->Width();
    return FImages != nullptr ? FImages->Width() : 0;
}

std::int32_t TKivoMenuButton::RealButtonHeight() const {
    if (FButtonHeight >= 0)
        return FButtonHeight;
    if (FPicture->Graphic() != nullptr)
        return FPicture->Graphic()->Height();
    return FImages != nullptr ? FImages->Height() : 0;
}

void TKivoMenuButton::UpdateButtonRects(bool AMaximized) {
    const TKivoCaptionMetrics& metrics = FBar.ReadMetrics(AMaximized);
    // The offsets and the button size given in pixels are at 96 DPI; a picture has its size at
    // the window's scale.
    const auto dpi = static_cast<UINT>(metrics.Dpi);
    SIZE own{};
    if (TGraphic* picture = FPicture->GraphicForDpi(dpi))
        own = {picture->Width(), picture->Height()};
    else if (FImages != nullptr)
        own = {FImages->WidthForDpi(dpi), FImages->HeightForDpi(dpi)};
    const SIZE size = metrics.ButtonSize(FButtonWidth, FButtonHeight, own);
    if (FBar.FormWithHandle() == nullptr || size.cx <= 0)
        return;
    // One button, laid out as a toolbar's first: no automatic offset.
    TKivoBarLayout layout(
        metrics, TKivoBarOptions{metrics.Scale(FOffset), metrics.Scale(FMaxOffset), kaoNone});
    const TKivoSlot slot = layout.Place(0, TKivoSlotInput{true, size.cx, size.cy, false});
    FCvrRect = slot.Cover;
    FBtnRect = slot.Button;
    FBar.SetSmallSize(TKivoBarLayout::SmallSize(slot, size.cy));
}

TRect TKivoMenuButton::GetButtonRect() const {
    return FBar.FormWithHandle() != nullptr ? FBtnRect : TRect();
}

TRect TKivoMenuButton::GetButtonScreenRect() const {
    const TRect r = GetButtonRect();
    if (r.IsEmpty())
        return r;
    RECT window{};
    GetWindowRect(FBar.Form()->Handle(), &window);
    return r.Offset(window.left, window.top);
}

TGraphic* TKivoMenuButton::GetButtonGraphic(bool AEnabled) const {
    // Each picture at the window's scale.
    const auto dpi = static_cast<UINT>(FBar.Metrics().Dpi);
    auto pick = [&](TPicture* ADisabled, TPicture* AHovered, TPicture* ADown,
                    TPicture* ANormal) -> TGraphic* {
        if (!AEnabled)
            return ADisabled->GraphicForDpi(dpi);
        switch (FState) {
        case StateHovered:
            return AHovered->GraphicForDpi(dpi);
        case StateDown:
            return ADown->GraphicForDpi(dpi);
        default:
            return ANormal->GraphicForDpi(dpi);
        }
    };
    TGraphic* graphic = nullptr;
    if (SmallSizeDrawing())
        graphic =
            pick(FPictureSmallDisabled, FPictureSmallHovered, FPictureSmallDown, FPictureSmall);
    if (graphic == nullptr)
        graphic = pick(FPictureDisabled, FPictureHovered, FPictureDown, FPicture);
    if (graphic == nullptr && SmallSizeDrawing())
        graphic = FPictureSmall->GraphicForDpi(dpi);
    if (graphic == nullptr)
        graphic = FPicture->GraphicForDpi(dpi);
    return graphic;
}

int TKivoMenuButton::GetButtonImageIndex() const {
    if (FImages == nullptr)
        return -1;
    auto valid = [this](int AIndex) { return AIndex >= 0 && AIndex < FImages->Count(); };
    auto pick = [this](int AHover, int ADown, int ANormal) {
        switch (FState) {
        case StateHovered:
            return AHover;
        case StateDown:
            return ADown;
        default:
            return ANormal;
        }
    };
    int index = -1;
    if (SmallSizeDrawing())
        index = pick(FImageIndexSmallHover, FImageIndexSmallDown, FImageIndexSmall);
    if (!valid(index))
        index = pick(FImageIndexHover, FImageIndexDown, FImageIndex);
    if (valid(index))
        return index;
    if (SmallSizeDrawing() && valid(FImageIndexSmall))
        return FImageIndexSmall;
    return FImageIndex;
}

// At the window's scale, as the pictures.
void TKivoMenuButton::DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                         int AIndex, bool AEnabled) {
    AlphaDrawImageListImage(AImages, ACanvas, X, Y, AIndex, AEnabled,
                            static_cast<UINT>(FBar.Metrics().Dpi));
}

void TKivoMenuButton::DrawGraphicImage(TCanvas* ACanvas, int X, int Y, bool AEnabled) {
    AlphaDrawGraphic(GetButtonGraphic(AEnabled), ACanvas, X, Y);
}

void TKivoMenuButton::PaintCaptionBar(bool AMaximized) {
    FBar.Paint(-1, AMaximized);
}

void TKivoMenuButton::DrawBarButtons(TCanvas* ACanvas, int, TPoint AOrigin) {
    DrawButton(ACanvas, FBtnRect.Left - AOrigin.X, FBtnRect.Top - AOrigin.Y,
               FBtnRect.Offset(-AOrigin.X, -AOrigin.Y));
}

void TKivoMenuButton::DrawButton(TCanvas* ACanvas, int X, int Y, const TRect& ARect) {
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->SetFont(CaptionFont());
    TKivoDefaultDrawingKind kind = kddkDefault;
    if (FOnBeforeDrawButton.Assigned())
        FOnBeforeDrawButton(this, ACanvas, ARect, kind);

    if (kind != kddkNone) {
        // Pictures win only when the normal large one is there; small or state pictures on
        // their own leave the choice to the image list.
        if (FPicture->Graphic() != nullptr) {
            if (kind == kddkDefault)
                DrawGraphicImage(ACanvas, X, Y, FEnabled);
            else if (TGraphic* graphic = GetButtonGraphic(FEnabled))
                ACanvas->Draw(X, Y, graphic);
        } else if (FImages != nullptr) {
            if (kind == kddkDefault)
                DrawImageListImage(FImages, ACanvas, X, Y, GetButtonImageIndex(), FEnabled);
            else
                FImages->DrawForDpi(ACanvas, X, Y, GetButtonImageIndex(),
                                    static_cast<UINT>(FBar.Metrics().Dpi), dsTransparent, itImage,
                                    FEnabled);
        }
    }

    if (FOnDrawButton.Assigned())
        FOnDrawButton(this, ACanvas, ARect);
}

void TKivoMenuButton::DrawCaptionText(TCanvas* ACanvas, const TRect& ARect, bool AMaximized) {
    FBar.DrawFormCaption(ACanvas, FBar.CaptionTextRect(ARect, FCvrRect, true), AMaximized);
}
