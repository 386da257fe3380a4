/*
 * Draws a text label without a window of its own and, with AutoSize, fits its bounds to the text.
 * Text, font, wrapping and accelerator changes lead to AdjustBounds, which measures on a screen
 * DC. Paint and AdjustBounds take their flags from DrawTextFlags, so text is measured under the
 * rules it is drawn with.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Graphics.h"
#include "winutil/GdiGuards.h"

namespace {

// The lambda runs during static initialization; the constant exists only to give the registration
// a place to run.
const bool kRegistered = [] {
    RegisterProperties<TLabel, TGraphicControl>()
        .Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify)
        .Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true)
        .Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true)
        .Boolean("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true)
        .Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false)
        .Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
    return true;
}();

} // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

UINT TLabel::DrawTextFlags() const {
    // Indexed by the enum's value, so the order has to stay left, right, centre.
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = DT_EXPANDTABS | kAlign[FAlignment];
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    if (!FTransparent) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
    }
    const String text = Caption();
    if (text.empty())
        return;
    HDC dc = canvas->Handle();
    winutil::SelectedObject font(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    RECT r = client;
    DrawTextW(dc, winutil::Wide(text.c_str()), static_cast<int>(text.size()), &r, DrawTextFlags());
}

// The new size comes from the measured text, and the alignment decides which edge stays. A label
// at 10, 100 wide, whose text measures 60 moves to 50 when right-aligned and to 30 when centred.
void TLabel::AdjustBounds() {
    if (!FAutoSize || ComponentState().Contains(csLoading))
        return;
    String text = Caption();
    // An empty label still has the height of a line.
    if (text.empty() || (FShowAccelChar && text == u"&"))
        text += u' ';
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return;
    // With wrapping, the current width is the limit at which lines break; otherwise DT_CALCRECT
    // widens the rectangle from 0.
    RECT r{0, 0, FWordWrap ? Width() : 0, 0};
    {
        // The inner scope ends the font's selection before the DC is released.
        winutil::SelectedObject font(dc, Font()->Handle());
        DrawTextW(dc, winutil::Wide(text.c_str()), static_cast<int>(text.size()), &r,
                  DrawTextFlags() | DT_CALCRECT);
    }
    ReleaseDC(nullptr, dc);
    int left = Left();
    // A right-aligned label grows to the left, a centred one to both sides.
    if (FAlignment == taRightJustify)
        left += Width() - r.right;
    else if (FAlignment == taCenter)
        left += (Width() - r.right) / 2;
    SetBounds(left, Top(), r.right, r.bottom);
}

void TLabel::SetAutoSize(bool AValue) {
    if (AValue == FAutoSize)
        return;
    FAutoSize = AValue;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool AValue) {
    if (AValue == FWordWrap)
        return;
    FWordWrap = AValue;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool AValue) {
    if (AValue == FTransparent)
        return;
    FTransparent = AValue;
    Invalidate();
}

void TLabel::SetAlignment(TAlignment AValue) {
    if (AValue == FAlignment)
        return;
    FAlignment = AValue;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool AValue) {
    if (AValue == FShowAccelChar)
        return;
    FShowAccelChar = AValue;
    AdjustBounds();
    Invalidate();
}

// The base goes first, because AdjustBounds does nothing while csLoading is set.
void TLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::TextChanged() {
    TGraphicControl::TextChanged();
    AdjustBounds();
}

void TLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}
