#pragma once
// TImage: a picture on a form, drawn by the form's WM_PAINT.

#include "vcl/Controls.h"

class TPicture;

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    // Owned; a change of the picture repaints the image.
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* AValue);
    // Centred in the control, or stretched to fill it (Stretch wins).
    bool Center() const { return FCenter; }
    void SetCenter(bool AValue);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool AValue);

    // Where the picture is drawn, in the control's coordinates (empty without a picture).
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* Sender);

    TPicture* FPicture;
    bool FCenter = false;
    bool FStretch = false;
};
