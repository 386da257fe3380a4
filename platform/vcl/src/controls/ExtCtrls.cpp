/*
 * Draws a picture inside a control at the top left, centred or stretched. A change to the picture
 * or to either flag only invalidates the control; Paint later asks DestRect for the place and
 * draws there.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Graphics.h"

namespace {

const bool kRegistered = [] {
    RegisterProperties<TImage, TGraphicControl>()
        .Boolean("Center", &TImage::Center, &TImage::SetCenter, false)
        .Object("Picture", &TImage::Picture)
        .Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch, false);
    return true;
}();

} // namespace

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(new TPicture()) {
    FPicture->SetOnChange(TNotifyEvent(this, &TImage::PictureChanged));
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    delete FPicture;
}

void TImage::SetPicture(TPicture* AValue) {
    // FPicture stays the same object, so the handler set in the constructor stays connected.
    FPicture->Assign(AValue);
}

void TImage::SetCenter(bool AValue) {
    if (AValue == FCenter)
        return;
    FCenter = AValue;
    Invalidate();
}

void TImage::SetStretch(bool AValue) {
    if (AValue == FStretch)
        return;
    FStretch = AValue;
    Invalidate();
}

void TImage::PictureChanged(TObject*) {
    Invalidate();
}

TRect TImage::DestRect() const {
    const TGraphic* graphic = FPicture->Graphic();
    if (graphic == nullptr || graphic->Empty())
        return TRect();
    // Stretch wins over Center and ignores the graphic's proportions.
    if (FStretch)
        return ClientRect();
    const int w = graphic->Width();
    const int h = graphic->Height();
    // A graphic larger than the control gets a negative origin: 205 wide in 105 gives Left = -50,
    // overhanging both sides equally.
    if (FCenter)
        return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
    return Bounds(0, 0, w, h);
}

void TImage::Paint() {
    TGraphic* graphic = FPicture->Graphic();
    const TRect dest = DestRect();
    if (graphic == nullptr || dest.IsEmpty())
        return;
    if (FStretch)
        Canvas()->StretchDraw(dest, graphic);
    else
        Canvas()->Draw(dest.Left, dest.Top, graphic);
}
