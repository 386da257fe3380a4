#pragma once
// Controls: things with a place on a form. TControl holds the bounds, text, colour, font,
// hint and visibility and routes every message through its replaceable WindowProc;
// TWinControl owns a system window, made when its Handle is first asked for; a
// TGraphicControl has no window and is painted by its parent's WM_PAINT.
//
// Message path of a windowed control:
//
//   system → window-procedure thunk (HWND → control) → WindowProc (replaceable)
//          → WndProc (virtual, the class's own handling) → DefaultHandler → DefWindowProcW
//
// Perform enters at WindowProc too, so whoever replaced WindowProc sees the component's
// own messages as well as the system's. Without a window, DefaultHandler keeps the text
// itself, so WM_SETTEXT/WM_GETTEXT work before the handle exists.

#include "vcl/Classes.h"
#include "vcl/Messages.h"

#include <vector>

class TFont;
class TCanvas;
class TWinControl;

// ---- Cursors -------------------------------------------------------------------------------

// Negative values are the system's standard cursors; Screen.Cursors maps them to handles.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// ---- TControl --------------------------------------------------------------------------------

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    // Bounds relative to the parent's client area; a top-level form's are its window
    // rectangle on the screen.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int AValue) { SetBounds(AValue, FTop, FWidth, FHeight); }
    void SetTop(int AValue) { SetBounds(FLeft, AValue, FWidth, FHeight); }
    void SetWidth(int AValue) { SetBounds(FLeft, FTop, AValue, FHeight); }
    void SetHeight(int AValue) { SetBounds(FLeft, FTop, FWidth, AValue); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }

    // (0, 0, client width, client height).
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientWidth(int AValue);
    virtual void SetClientHeight(int AValue);
    // The screen point of a client point and back.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint APoint) const;
    TPoint ScreenToClient(TPoint APoint) const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool AValue);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent visible too.
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool AValue);

    // Caption and Text are the same string, read and written through WM_GETTEXT and
    // WM_SETTEXT on WindowProc. Setting the value it already has sends nothing.
    String Text() const { return GetText(); }
    void SetText(const String& AValue);
    String Caption() const { return GetText(); }
    void SetCaption(const String& AValue) { SetText(AValue); }

    // With ParentColor the control shows its parent's colour.
    TColor Color() const;
    void SetColor(TColor AValue);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool AValue);

    // Owned. With ParentFont (the default) it follows the parent's font; changing it turns
    // ParentFont off.
    TFont* Font() const { return FFont; }
    void SetFont(TFont* AValue);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool AValue);

    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue) { FHint = AValue; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool AValue) { FShowHint = AValue; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor AValue) { FCursor = AValue; }

    // Sends a message straight to WindowProc and returns its Result.
    LRESULT Perform(UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    const TWndMethod& WindowProc() const { return FWindowProc; }
    void SetWindowProc(const TWndMethod& AValue) { FWindowProc = AValue; }

    // Asks for a repaint of the control's area (nothing while there is no window to paint).
    virtual void Invalidate();
    // Invalidate and paint at once.
    void Repaint();

    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& AValue) { FOnClick = AValue; }
    // A press and release of the left button on the control: OnClick when assigned.
    virtual void Click();

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* AParent) override;

protected:
    // The class's own message handling; the end of the WindowProc chain by default.
    virtual void WndProc(TMessage& AMessage);
    // What happens to a message nobody handled: the text is kept here while there is no
    // window.
    virtual void DefaultHandler(TMessage& AMessage);
    virtual String GetText() const;

    // Change notifications, all called after the new value is stored.
    virtual void FontChanged();
    virtual void ColorChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    virtual void VisibleChanged();
    // From the parent when its font or colour changed.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged() { Invalidate(); }

    void Loaded() override;

public:
    // Scales the control by AMultiplier / ADivisor, as a form does when it moves to another
    // DPI: its bounds (a top-level form keeps its own, the window's size is the system's
    // business) and its own font when it does not follow its parent's; a windowed control
    // its controls as well.
    virtual void ChangeScale(int AMultiplier, int ADivisor);

protected:
    String FText; // the text while there is no window
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;

private:
    friend class TWinControl;
    void FontChange(TObject* ASender);

    TWinControl* FParent = nullptr;
    TWndMethod FWindowProc;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TFont* FFont = nullptr;
    bool FParentFont = true;
    bool FFontFromParent = false; // the font is being copied from the parent
    String FHint;
    bool FShowHint = false;
    TCursor FCursor = crDefault;
    TNotifyEvent FOnClick;
};

// ---- TWinControl -----------------------------------------------------------------------------

// What CreateWindowExW is called with; CreateParams fills it in and subclasses adjust it.
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT WindowClassStyle = 0;
    String WinClassName; // the class's name by default
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Destroys the window (unless BeforeDestruction has), then the controls parented in it.
    ~TWinControl() override;
    // Destroys the window while the control is whole: its last messages (WM_DESTROY, a last
    // paint, WM_NCDESTROY) reach the overrides of its own class and a replaced WindowProc
    // bound to it, not a half-destroyed object.
    void BeforeDestruction() override;

    // Creates the window if it does not exist yet (EInvalidOperation when that fails).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { (void)Handle(); }
    // Destroys the window; the control keeps its text and bounds and makes a new one on
    // demand.
    void DestroyHandle();

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int AIndex) const; // EListError when out of range
    // The topmost visible graphic control at a client point, or nil.
    TControl* ControlAtPos(TPoint APoint) const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void Invalidate() override;
    void SetEnabled(bool AValue) override;

    // The control whose window this is, or nil.
    static TWinControl* FindControl(HWND AHandle);

    // The controls parented here that ARoot owns, in order: they are written nested inside.
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

    void ChangeScale(int AMultiplier, int ADivisor) override;

protected:
    void WndProc(TMessage& AMessage) override;
    void DefaultHandler(TMessage& AMessage) override;
    String GetText() const override;

    virtual void CreateParams(TCreateParams& AParams);
    // Registers the window class and creates the window; the thunk binds it to this control
    // at its first message.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // The window was created (the handle is set, WM_CREATE has run).
    virtual void CreateHandleDone() {}

    // WM_ERASEBKGND: the client area in Color.
    virtual void EraseBackground(HDC ADC);
    // WM_PAINT after the background: the window's own drawing, then the graphic controls.
    virtual void PaintWindow(HDC ADC);
    void PaintControls(HDC ADC, const TRect& AUpdate);

    void FontChanged() override;
    void ColorChanged() override;
    void VisibleChanged() override;
    // Reads the window's rectangle into the bounds after the system moved or sized it.
    void UpdateBounds();

private:
    friend class TControl;
    static LRESULT WindowProcThunk(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    LRESULT MainWndProc(UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void DetachHandle();

    // WM_SETCURSOR in the client area: the screen's cursor, else the one of the control
    // under the mouse; false when neither sets one.
    bool SetClientCursor();

    HWND FHandle = nullptr;
    std::vector<TControl*> FControls; // in z-order, bottom first
    TControl* FPressed = nullptr;     // where the left button went down
};

// ---- TGraphicControl ------------------------------------------------------------------------

// Drawn by its parent's WM_PAINT into an off-screen copy of its area, so Paint draws at
// (0, 0) of the control and sees the parent's background where it leaves pixels alone.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // The canvas Paint draws on; it has a handle only while the parent paints.
    TCanvas* Canvas() const { return FCanvas; }

    // Paints the control on ADC, whose origin is the control's top-left.
    void PaintTo(HDC ADC);

protected:
    virtual void Paint() = 0;

private:
    TCanvas* FCanvas;
};

// Supplied by the application: shows an exception raised inside a window procedure, which
// must not unwind into the system.
void HandleWindowProcException(const std::exception& AError);
