#pragma once
// TLabel: text on a form, drawn by the form's WM_PAINT.

#include "vcl/Controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    // With AutoSize the label takes the size of its text: the whole text without WordWrap,
    // the height at its current width with it. Lines are separated by CR LF.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);
    // A transparent label draws only its text over what lies below it.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    // '&' underlines the next letter; off, it is drawn as it is.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool AValue);

    // The DrawTextW flags the label draws with.
    UINT DrawTextFlags() const;

protected:
    void Paint() override;
    void Loaded() override;
    void TextChanged() override;
    void FontChanged() override;

private:
    void AdjustBounds();

    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    TAlignment FAlignment = taLeftJustify;
    bool FShowAccelChar = true;
};
