// Painting the caption bar.
//
// Every paint lays the bar out afresh, draws into an off-screen buffer and reaches the window
// in one BitBlt, so the bar is never seen half drawn. On glass the buffer is the whole window,
// cleared to black with alpha 0 (clear glass) before the caption and the buttons go on it. On
// a classic or themed frame the system has painted everything but the bar; the buffer then
// holds only the repainted area, background included.
//
// The drawing events run user code in the middle of a paint. Such code may raise, repaint
// the bar (a nested paint has its own buffer), delete buttons or free an image list, so the
// buffer and the window DC are owned by guards, and a button is looked at again only after
// checking it is still in the collection.

#include "KivoToolbar.h"

#include "KivoCaptionBar.h"
#include "KivoUtils.h"

#include "winutil/GdiGuards.h"
#include "winutil/WindowsVersion.h"

namespace cb = kivo::captionbar;

void TKivoToolbar::PaintCaptionBar(TKivoButton* AButton, bool AMaximized) {
    // A button that is not (or no longer) in the collection has nothing to paint.
    const int index = AButton != nullptr ? IndexOf(AButton) : -1;
    if (AButton != nullptr && index < 0)
        return;
    FBar.Paint(index, AMaximized);
}

void TKivoToolbar::PaintBar(int AIndex, bool AMaximized) {
    PaintCaptionBar(ButtonAt(AIndex), AMaximized);
}

void TKivoToolbar::LayOutBar(bool AMaximized) {
    UpdateButtonRects(AMaximized);
}

void TKivoToolbar::DrawBarButtons(TCanvas* ACanvas, int AIndex, TPoint AOrigin) {
    // Classic and themed, the buffer begins at AOrigin; on glass it is the whole window.
    const TPoint* offset = FBar.Composited() ? nullptr : &AOrigin;
    if (AIndex >= 0) {
        DrawButton(ButtonAt(AIndex), ACanvas, offset);
        return;
    }
    for (int i = 0; i < FButtons->Count(); ++i)
        DrawButton(FButtons->GetItem(i), ACanvas, offset);
}

void TKivoToolbar::DrawBarText(TCanvas* ACanvas, const TRect& AWindow, bool AMaximized) {
    DrawCaptionText(ACanvas, AWindow, AMaximized);
}

void TKivoToolbar::DrawButton(TKivoButton* AButton, TCanvas* ACanvas, const TPoint* AOffset) {
    if (AButton == nullptr || !AButton->Visible())
        return;
    TKivoDefaultDrawingKind kind = kddkDefault;
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->SetFont(CaptionFont());

    TRect btnRect = AButton->FBtnRect;
    TRect barRect = AButton->FCvrRect;
    if (AOffset != nullptr) {
        btnRect = btnRect.Offset(-AOffset->X, -AOffset->Y);
        barRect = barRect.Offset(-AOffset->X, -AOffset->Y);
    }

    if (FOnBeforeDrawButton.Assigned()) {
        FOnBeforeDrawButton(this, AButton, ACanvas, btnRect, barRect, kind);
        if (!cb::IsListed(FButtons, AButton))
            return;
    }

    if (kind == kddkDefault || kind == kddkNonComposite) {
        // The button's own offsets are at 96 DPI.
        const int x = btnRect.Left + FBar.Metrics().Scale(AButton->OffsetX());
        const int y = btnRect.Top + FBar.Metrics().Scale(AButton->OffsetY());
        if (TGraphic* graphic = GetButtonGraphic(AButton)) {
            if (kind == kddkDefault)
                DrawGraphicImage(graphic, ACanvas, x, y);
            else
                ACanvas->Draw(x, y, graphic);
        } else if (TCustomImageList* images = GetButtonImages(AButton)) {
            if (kind == kddkDefault)
                DrawImageListImage(images, ACanvas, x, y, AButton->ImageIndex(),
                                   AButton->Enabled());
            else
                images->DrawForDpi(ACanvas, x, y, AButton->ImageIndex(),
                                   static_cast<UINT>(FBar.Metrics().Dpi), dsTransparent, itImage,
                                   AButton->Enabled());
        }
    }

    if (FOnDrawButton.Assigned())
        FOnDrawButton(this, AButton, ACanvas, btnRect, barRect);
}

void TKivoToolbar::DrawCaptionText(TCanvas* ACanvas, TRect ARect, bool AMaximized) {
    const TRect bar = GetButtonRect(nullptr, TKivoButtonArea::Cover);
    FBar.DrawFormCaption(ACanvas, FBar.CaptionTextRect(ARect, bar, FButtons->Count() > 0),
                         AMaximized);
}

TCustomImageList* TKivoToolbar::GetButtonImages(TKivoButton* AButton) {
    if (AButton == nullptr)
        return nullptr;
    // Pressed beats hovered beats checked; a checked button looks pressed.
    auto pick = [&](TCustomImageList* ADown, TCustomImageList* AHover,
                    TCustomImageList* ANormal) -> TCustomImageList* {
        if (AButton->FState == kbsDown)
            return ADown;
        if (AButton == FHovered)
            return AHover;
        if (AButton->FChecked)
            return ADown;
        return ANormal;
    };
    TCustomImageList* images = nullptr;
    if (SmallSizeDrawing())
        images = pick(FSmallDownImages, FSmallHoverImages, FSmallImages);
    if (images == nullptr)
        images = pick(FDownImages, FHoverImages, FImages);
    if (images == nullptr)
        images = SmallSizeDrawing() && FSmallImages != nullptr ? FSmallImages : FImages;
    return images;
}

TGraphic* TKivoToolbar::GetButtonGraphic(TKivoButton* AButton) {
    if (AButton == nullptr)
        return nullptr;
    // Each picture at the window's scale.
    const auto dpi = static_cast<UINT>(FBar.Metrics().Dpi);
    auto pick = [&](TPicture* ADisabled, TPicture* ADown, TPicture* AHovered,
                    TPicture* ANormal) -> TGraphic* {
        TPicture* picture;
        if (!AButton->FEnabled)
            picture = ADisabled;
        else if (AButton->FState == kbsDown)
            picture = ADown;
        else if (AButton == FHovered)
            picture = AHovered;
        else if (AButton->FChecked)
            picture = ADown;
        else
            picture = ANormal;
        return picture->GraphicForDpi(dpi);
    };
    TGraphic* graphic = nullptr;
    if (SmallSizeDrawing())
        graphic = pick(AButton->FPictureSmallDisabled, AButton->FPictureSmallDown,
                       AButton->FPictureSmallHovered, AButton->FPictureSmall);
    if (graphic == nullptr)
        graphic = pick(AButton->FPictureDisabled, AButton->FPictureDown, AButton->FPictureHovered,
                       AButton->FPicture);
    if (graphic == nullptr && SmallSizeDrawing())
        graphic = AButton->FPictureSmall->GraphicForDpi(dpi);
    if (graphic == nullptr)
        graphic = AButton->FPicture->GraphicForDpi(dpi);
    return graphic;
}

// At the window's scale, as the pictures.
void TKivoToolbar::DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                      int AIndex, bool AEnabled) {
    AlphaDrawImageListImage(AImages, ACanvas, X, Y, AIndex, AEnabled,
                            static_cast<UINT>(FBar.Metrics().Dpi));
}

void TKivoToolbar::DrawGraphicImage(TGraphic* AGraphic, TCanvas* ACanvas, int X, int Y) {
    AlphaDrawGraphic(AGraphic, ACanvas, X, Y);
}
