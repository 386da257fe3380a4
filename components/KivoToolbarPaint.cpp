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
using cb::ActiveForPainting;
using cb::AlignmentFormat;
using cb::kCaptionFormat;
using cb::PaintBuffer;

namespace {

// A drawing event may delete buttons; only a button still in the collection may be touched.
bool IsListed(const TKivoButtons* AButtons, const TKivoButton* AButton) {
    for (int i = 0; i < AButtons->Count(); ++i)
        if (AButtons->GetItem(i) == AButton)
            return true;
    return false;
}

} // namespace

void TKivoToolbar::PaintCaptionBar(TKivoButton* AButton, bool AMaximized) {
    if (ComponentState().Contains(csDesigning))
        return;
    TCustomForm* form = AttachedFormWithHandle();
    if (form == nullptr)
        return;
    UpdateButtonRects(AMaximized);

    const HWND window = form->Handle();
    const winutil::WindowDC dc(window);
    if (dc.Get() == nullptr)
        return;
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    const int w = windowRect.right - windowRect.left;
    const int h = windowRect.bottom - windowRect.top;
    const int cxFrame = GetSystemMetrics(SM_CXFRAME);
    const int cyFrame = GetSystemMetrics(SM_CYFRAME);
    const int cyCaption = GetSystemMetrics(SM_CYCAPTION);
    const int cxSize = GetSystemMetrics(SM_CXSIZE);

    if (FCompositedDraw) {
        const TRect wr(0, 0, w, h);
        RECT client{};
        GetClientRect(window, &client);
        const TRect cr = TRect(client).Offset(cxFrame, cyFrame + cyCaption);
        ExcludeClipRect(dc.Get(), cr.Left, cr.Top, cr.Right, cr.Bottom);

        PaintBuffer buffer(dc.Get(), w, h);
        if (!buffer.Valid())
            return;
        ExcludeClipRect(buffer.DC(), cr.Left, cr.Top, cr.Right, cr.Bottom);
        const RECT fill = wr;
        FillRect(buffer.DC(), &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The caption buttons belong to the compositor; nothing of the bar may cover them.
        ExcludeClipRect(buffer.DC(), w - cxFrame - 3 * cxSize, 0, w, cr.Top);
        DrawCaptionText(buffer.Canvas(), wr, AMaximized);
        for (int i = 0; i < FButtons->Count(); ++i)
            DrawButton(FButtons->GetItem(i), buffer.Canvas(), nullptr);
        BitBlt(dc.Get(), 0, 0, w, h, buffer.DC(), 0, 0, SRCCOPY);
        return;
    }

    const TRect wr0(0, 0, w, h);
    TRect r = GetButtonRect(AButton, true);
    if (AButton == nullptr && FShowCaption != kscpNone) {
        // The toolbar draws or hides the caption: the whole strip up to the caption buttons is
        // its own, the same strip the system was kept out of.
        r.Left = cxFrame;
        r.Right = w - cxFrame - 3 * cxSize;
    }
    // A hidden button, or a bar whose first button is hidden, has nothing to show.
    if (r.IsEmpty())
        return;

    PaintBuffer buffer(dc.Get(), r.Width(), r.Height());
    if (!buffer.Valid())
        return;
    TCanvas* canvas = buffer.Canvas();
    cb::DrawCaptionBackground(canvas, window, windowRect, r, form->WindowState() == wsMaximized);
    if (AButton == nullptr)
        DrawCaptionText(canvas, wr0, AMaximized);

    const TPoint origin = r.TopLeft();
    if (AButton != nullptr) {
        DrawButton(AButton, canvas, &origin);
    } else {
        for (int i = 0; i < FButtons->Count(); ++i)
            DrawButton(FButtons->GetItem(i), canvas, &origin);
    }
    BitBlt(dc.Get(), r.Left, r.Top, r.Width(), r.Height(), buffer.DC(), 0, 0, SRCCOPY);
}

void TKivoToolbar::DrawButton(TKivoButton* AButton, TCanvas* ACanvas, const TPoint* AOffset) {
    if (AButton == nullptr || !AButton->Visible())
        return;
    TKivoDefaultDrawingKind kind = kddkDefault;
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->SetFont(FCaptionFont);

    TRect btnRect = AButton->FBtnRect;
    TRect barRect = AButton->FCvrRect;
    if (AOffset != nullptr) {
        btnRect = btnRect.Offset(-AOffset->X, -AOffset->Y);
        barRect = barRect.Offset(-AOffset->X, -AOffset->Y);
    }

    if (FOnBeforeDrawButton.Assigned()) {
        FOnBeforeDrawButton(this, AButton, ACanvas, btnRect, barRect, kind);
        if (!IsListed(FButtons, AButton))
            return;
    }

    if (kind == kddkDefault || kind == kddkNonComposite) {
        const int x = btnRect.Left + AButton->OffsetX();
        const int y = btnRect.Top + AButton->OffsetY();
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
                images->Draw(ACanvas, x, y, AButton->ImageIndex(), dsTransparent, itImage,
                             AButton->Enabled());
        }
    }

    if (FOnDrawButton.Assigned())
        FOnDrawButton(this, AButton, ACanvas, btnRect, barRect);
}

void TKivoToolbar::DrawCaptionText(TCanvas* ACanvas, TRect ARect, bool AMaximized) {
    if (FShowCaption == kscpNone || FShowCaption == kscpHidden || FFormCaption.empty())
        return;
    TCustomForm* form = AttachedFormWithHandle();
    if (form == nullptr)
        return;
    const TRect bar = GetButtonRect(nullptr, true);
    const int cxFrame = GetSystemMetrics(SM_CXFRAME);
    const int cxSize = GetSystemMetrics(SM_CXSIZE);
    const int cxSmIcon = GetSystemMetrics(SM_CXSMICON);
    const int icon = form->BorderStyle() != bsDialog ? cxSmIcon : 0;

    TRect t;
    if (FShowCaption == kscpBeforeButtons) {
        t.Left = ARect.Left + cxFrame + icon;
        t.Right = bar.Left - cxSmIcon;
    } else {
        t.Left = FButtons->Count() > 0 ? bar.Right + cxSmIcon : ARect.Left + cxFrame + icon;
        t.Right = ARect.Right - cxFrame - 3 * cxSize - cxSmIcon;
    }
    if (t.Right <= t.Left || bar.Bottom <= bar.Top)
        return;
    t.Top = bar.Top;
    t.Bottom = bar.Bottom;

    cb::DrawFormCaption(ACanvas, FCaptionFont, form->Handle(), FFormCaption, t, FCaptionAlignment,
                        FCompositedDraw, AMaximized);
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
    if (FSmallSizeDraw)
        images = pick(FSmallDownImages, FSmallHoverImages, FSmallImages);
    if (images == nullptr)
        images = pick(FDownImages, FHoverImages, FImages);
    if (images == nullptr)
        images = FSmallSizeDraw && FSmallImages != nullptr ? FSmallImages : FImages;
    return images;
}

TGraphic* TKivoToolbar::GetButtonGraphic(TKivoButton* AButton) {
    if (AButton == nullptr)
        return nullptr;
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
        return picture->Graphic();
    };
    TGraphic* graphic = nullptr;
    if (FSmallSizeDraw)
        graphic = pick(AButton->FPictureSmallDisabled, AButton->FPictureSmallDown,
                       AButton->FPictureSmallHovered, AButton->FPictureSmall);
    if (graphic == nullptr)
        graphic = pick(AButton->FPictureDisabled, AButton->FPictureDown, AButton->FPictureHovered,
                       AButton->FPicture);
    if (graphic == nullptr && FSmallSizeDraw)
        graphic = AButton->FPictureSmall->Graphic();
    if (graphic == nullptr)
        graphic = AButton->FPicture->Graphic();
    return graphic;
}

void TKivoToolbar::DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                      int AIndex, bool AEnabled) {
    AlphaDrawImageListImage(AImages, ACanvas, X, Y, AIndex, AEnabled);
}

void TKivoToolbar::DrawGraphicImage(TGraphic* AGraphic, TCanvas* ACanvas, int X, int Y) {
    AlphaDrawGraphic(AGraphic, ACanvas, X, Y);
}
