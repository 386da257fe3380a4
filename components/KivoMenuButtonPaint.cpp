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
    TCustomForm* form = AttachedFormWithHandle();
    const int width = RealButtonWidth();
    if (form == nullptr || width <= 0)
        return;
    const bool themed = FCompositedDraw || cb::StyleEnabled();
    // A classic frame is never laid out as maximised.
    const bool maximized = themed && (AMaximized || cb::PlacementMaximized(form->Handle()));
    int x = FOffset.X;
    int y = FOffset.Y;
    if (maximized) {
        x += FMaxOffset.X;
        y += FMaxOffset.Y;
    }
    const int cyFrame = GetSystemMetrics(SM_CYFRAME);

    FCvrRect.Left = x + GetSystemMetrics(SM_CXFRAME);
    FCvrRect.Right = FCvrRect.Left + width;
    if (!themed) {
        FCvrRect.Top = cyFrame;
    } else if (maximized) {
        FCvrRect.Top = FCompositedDraw ? cyFrame : cyFrame + 1;
    } else {
        // The restored themed frame: the button reaches up to the window's top border.
        FCvrRect.Top = GetSystemMetrics(SM_CYBORDER);
        FCvrRect.Left -= GetSystemMetrics(SM_CXBORDER);
        FCvrRect.Right -= GetSystemMetrics(SM_CXBORDER);
    }
    FCvrRect.Bottom = cyFrame + GetSystemMetrics(SM_CYCAPTION) - 1;

    FBtnRect = FCvrRect;
    FBtnRect.Top += y;
    const int height = RealButtonHeight();
    FBtnRect.Bottom = std::min(FBtnRect.Top + height, FCvrRect.Bottom);
    // The large picture does not fit between the button's top and the caption's last row.
    FSmallSizeDraw = height > FCvrRect.Bottom - FBtnRect.Top;
}

TRect TKivoMenuButton::GetButtonRect() const {
    return AttachedFormWithHandle() != nullptr ? FBtnRect : TRect();
}

TRect TKivoMenuButton::GetButtonScreenRect() const {
    const TRect r = GetButtonRect();
    if (r.IsEmpty())
        return r;
    RECT window{};
    GetWindowRect(FForm->Handle(), &window);
    return r.Offset(window.left, window.top);
}

TGraphic* TKivoMenuButton::GetButtonGraphic(bool AEnabled) const {
    auto pick = [&](TPicture* ADisabled, TPicture* AHovered, TPicture* ADown,
                    TPicture* ANormal) -> TGraphic* {
        if (!AEnabled)
            return ADisabled->Graphic();
        switch (FState) {
        case StateHovered:
            return AHovered->Graphic();
        case StateDown:
            return ADown->Graphic();
        default:
            return ANormal->Graphic();
        }
    };
    TGraphic* graphic = nullptr;
    if (FSmallSizeDraw)
        graphic =
            pick(FPictureSmallDisabled, FPictureSmallHovered, FPictureSmallDown, FPictureSmall);
    if (graphic == nullptr)
        graphic = pick(FPictureDisabled, FPictureHovered, FPictureDown, FPicture);
    if (graphic == nullptr && FSmallSizeDraw)
        graphic = FPictureSmall->Graphic();
    if (graphic == nullptr)
        graphic = FPicture->Graphic();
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
    if (FSmallSizeDraw)
        index = pick(FImageIndexSmallHover, FImageIndexSmallDown, FImageIndexSmall);
    if (!valid(index))
        index = pick(FImageIndexHover, FImageIndexDown, FImageIndex);
    if (valid(index))
        return index;
    if (FSmallSizeDraw && valid(FImageIndexSmall))
        return FImageIndexSmall;
    return FImageIndex;
}

void TKivoMenuButton::DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                         int AIndex, bool AEnabled) {
    AlphaDrawImageListImage(AImages, ACanvas, X, Y, AIndex, AEnabled);
}

void TKivoMenuButton::DrawGraphicImage(TCanvas* ACanvas, int X, int Y, bool AEnabled) {
    AlphaDrawGraphic(GetButtonGraphic(AEnabled), ACanvas, X, Y);
}

void TKivoMenuButton::PaintCaptionBar(bool AMaximized) {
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
    const TRect wr(0, 0, w, h);

    if (FCompositedDraw) {
        RECT client{};
        GetClientRect(window, &client);
        const TRect cr = TRect(client).Offset(cxFrame, cyFrame + cyCaption);
        ExcludeClipRect(dc.Get(), cr.Left, cr.Top, cr.Right, cr.Bottom);

        cb::PaintBuffer buffer(dc.Get(), w, h);
        if (!buffer.Valid())
            return;
        ExcludeClipRect(buffer.DC(), cr.Left, cr.Top, cr.Right, cr.Bottom);
        const RECT fill = wr;
        FillRect(buffer.DC(), &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawCaptionText(buffer.Canvas(), wr, AMaximized);
        DrawButton(buffer.Canvas(), FBtnRect.Left, FBtnRect.Top, FBtnRect);
        BitBlt(dc.Get(), 0, 0, w, h, buffer.DC(), 0, 0, SRCCOPY);
        return;
    }

    TRect p = FCvrRect;
    if (FShowCaption != kscpNone) {
        // The component draws or hides the caption: the whole strip up to the caption buttons
        // is its own, the same strip the system was kept out of.
        p.Left = wr.Left + cxFrame;
        p.Right = wr.Right - cxFrame - 3 * cxSize;
    }
    if (p.IsEmpty())
        return;

    cb::PaintBuffer buffer(dc.Get(), p.Width(), p.Height());
    if (!buffer.Valid())
        return;
    TCanvas* canvas = buffer.Canvas();
    cb::DrawCaptionBackground(canvas, window, windowRect, p, form->WindowState() == wsMaximized);
    DrawCaptionText(canvas, wr, AMaximized);
    DrawButton(canvas, FBtnRect.Left - p.Left, FBtnRect.Top - p.Top,
               FBtnRect.Offset(-p.Left, -p.Top));
    BitBlt(dc.Get(), p.Left, p.Top, p.Width(), p.Height(), buffer.DC(), 0, 0, SRCCOPY);
}

void TKivoMenuButton::DrawButton(TCanvas* ACanvas, int X, int Y, const TRect& ARect) {
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->SetFont(FCaptionFont);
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
                FImages->Draw(ACanvas, X, Y, GetButtonImageIndex(), dsTransparent, itImage,
                              FEnabled);
        }
    }

    if (FOnDrawButton.Assigned())
        FOnDrawButton(this, ACanvas, ARect);
}

void TKivoMenuButton::DrawCaptionText(TCanvas* ACanvas, const TRect& ARect, bool AMaximized) {
    if (FShowCaption == kscpNone || FShowCaption == kscpHidden || FFormCaption.empty())
        return;
    TCustomForm* form = AttachedFormWithHandle();
    if (form == nullptr)
        return;
    const int cxFrame = GetSystemMetrics(SM_CXFRAME);
    const int cxSize = GetSystemMetrics(SM_CXSIZE);
    const int cxSmIcon = GetSystemMetrics(SM_CXSMICON);

    TRect t;
    if (FShowCaption == kscpBeforeButtons) {
        t.Left = ARect.Left + cxFrame + (form->BorderStyle() != bsDialog ? cxSmIcon : 0);
        t.Right = FCvrRect.Left - cxSmIcon;
    } else {
        t.Left = FCvrRect.Right + cxSmIcon;
        t.Right = ARect.Right - cxFrame - 3 * cxSize - cxSmIcon;
    }
    if (t.Right <= t.Left || FCvrRect.Bottom <= FCvrRect.Top)
        return;
    t.Top = FCvrRect.Top;
    t.Bottom = FCvrRect.Bottom;

    cb::DrawFormCaption(ACanvas, FCaptionFont, form->Handle(), FFormCaption, t, FCaptionAlignment,
                        FCompositedDraw, AMaximized);
}
