#pragma once
// The hint window: a small popup with a text, shown near the mouse. It is a window of the
// system's hint class whose painting this class does itself, so that Color and Font apply.
//
// Its states, as the components drive it:
//   state    event                          next
//   none     ActivateHint(R, text)          shown at R with text (the system reports it)
//   shown    ActivateHint, other R or text  shown anew (reported again)
//   shown    ActivateHint, same R and text  shown (nothing reported)
//   shown    ReleaseHandle or destruction   none (the window is destroyed)

#include "vcl/Classes.h"

#include <memory>

class TFont;

class THintWindow : public TComponent {
public:
    explicit THintWindow(TComponent* AOwner);
    ~THintWindow() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* AValue);
    // What the owner keeps about the hint (the components: the text while it shows).
    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue) { FHint = AValue; }
    // The text the window shows.
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue);

    // The rectangle, at the origin, that AHint needs in this font: each line's width and the
    // lines' height plus the padding, no wider than AMaxWidth.
    virtual TRect CalcHintRect(int AMaxWidth, const String& AHint, void* AData);
    // Shows the window with AHint in ARect (moved inside the screen where it would leave it).
    virtual void ActivateHint(const TRect& ARect, const String& AHint);
    // Destroys the window; the object stays and can be shown again.
    void ReleaseHandle();

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    bool Showing() const;
    TRect BoundsRect() const { return FBounds; }

private:
    static LRESULT WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    void Paint(HDC ADC);
    void FontChanged(TObject* ASender);

    TColor FColor;
    std::unique_ptr<TFont> FFont;
    String FHint;
    String FCaption;
    TRect FBounds;
    HWND FHandle = nullptr;
    WNDPROC FSystemProc = nullptr;
};
