#include "vcl/Controls.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "winutil/GdiGuards.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Windows are bound to their controls here, not in GWLP_USERDATA, which belongs to whoever
// subclasses the window.
std::unordered_map<HWND, TWinControl*>& ControlsByHandle() {
    static std::unordered_map<HWND, TWinControl*> map;
    return map;
}

// The control whose CreateWindowExW is running: its window's first message binds the two.
TWinControl* gCreationControl = nullptr;

const bool kRegistered = [] {
    RegisterProperties<TControl, TComponent>()
        .Integer("Left", &TControl::Left, &TControl::SetLeft, 0)
        .Integer("Top", &TControl::Top, &TControl::SetTop, 0)
        .Integer("Width", &TControl::Width, &TControl::SetWidth)
        .Integer("Height", &TControl::Height, &TControl::SetHeight)
        .String("Caption", &TControl::Caption, &TControl::SetCaption)
        .Color("Color", &TControl::Color, &TControl::SetColor, clWindow)
        .Stored([](const TControl& C) { return !C.ParentColor(); })
        .Object("Font", &TControl::Font)
        .Stored([](const TControl& C) { return !C.ParentFont(); })
        .Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false)
        .Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
        .String("Hint", &TControl::Hint, &TControl::SetHint)
        .Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
        .Integer("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
        .Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
        .Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true)
        .Event("OnClick", &TControl::OnClick, &TControl::SetOnClick);
    RegisterProperties<TWinControl, TControl>();
    RegisterProperties<TGraphicControl, TControl>();
    return true;
}();

} // namespace

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont()) {
    FWindowProc = TWndMethod(this, &TControl::WndProc);
    FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChange));
}

TControl::~TControl() {
    Destroying();
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    delete FFont;
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    for (TWinControl* p = AParent; p != nullptr; p = p->Parent())
        if (p == this)
            throw EInvalidOperation("A control cannot be its own parent");
    if (FParent != nullptr) {
        Invalidate();
        FParent->RemoveControl(this);
    }
    if (AParent != nullptr) {
        AParent->InsertControl(this);
        if (FParentFont)
            ParentFontChanged();
        Invalidate();
    }
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* AParent) {
    // The reader gives every nested object its enclosing one; a control can only sit in a
    // windowed control.
    SetParent(As<TWinControl>(AParent));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    Invalidate();
}

TRect TControl::ClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

void TControl::SetClientWidth(int AValue) {
    SetWidth(AValue + FWidth - ClientRect().Width());
}

void TControl::SetClientHeight(int AValue) {
    SetHeight(AValue + FHeight - ClientRect().Height());
}

TPoint TControl::ClientOrigin() const {
    if (FParent == nullptr)
        return Point(FLeft, FTop);
    TPoint p = FParent->ClientOrigin();
    return Point(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint APoint) const {
    TPoint o = ClientOrigin();
    return Point(APoint.X + o.X, APoint.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint APoint) const {
    TPoint o = ClientOrigin();
    return Point(APoint.X - o.X, APoint.Y - o.Y);
}

void TControl::SetVisible(bool AValue) {
    if (AValue == FVisible)
        return;
    if (!AValue)
        Invalidate();
    FVisible = AValue;
    VisibleChanged();
}

void TControl::VisibleChanged() {
    Invalidate();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c != nullptr; c = c->FParent)
        if (!c->FVisible)
            return false;
    return true;
}

void TControl::SetEnabled(bool AValue) {
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    Invalidate();
}

String TControl::GetText() const {
    // WM_GETTEXT through WindowProc, as the platform reads a control's text.
    auto* self = const_cast<TControl*>(this);
    const auto length = self->Perform(WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return String();
    String buffer(static_cast<std::size_t>(length) + 1, u'\0');
    const auto copied =
        self->Perform(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return buffer;
}

void TControl::SetText(const String& AValue) {
    if (GetText() == AValue)
        return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AValue.c_str()));
    TextChanged();
}

TColor TControl::Color() const {
    if (FParentColor && FParent != nullptr)
        return FParent->Color();
    return FColor;
}

void TControl::SetColor(TColor AValue) {
    if (AValue == FColor && !FParentColor)
        return;
    FColor = AValue;
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool AValue) {
    if (AValue == FParentColor)
        return;
    FParentColor = AValue;
    if (!AValue && FParent != nullptr)
        FColor = FParent->Color(); // keeps showing what it showed
    ColorChanged();
}

void TControl::SetFont(TFont* AValue) {
    FFont->Assign(AValue);
}

void TControl::SetParentFont(bool AValue) {
    if (AValue == FParentFont)
        return;
    FParentFont = AValue;
    if (AValue)
        ParentFontChanged();
}

void TControl::FontChange(TObject*) {
    if (!FFontFromParent)
        FParentFont = false;
    FontChanged();
}

void TControl::FontChanged() {
    Invalidate();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || FParent == nullptr)
        return;
    FFontFromParent = true;
    try {
        FFont->Assign(FParent->Font());
    } catch (...) {
        FFontFromParent = false;
        throw;
    }
    FFontFromParent = false;
}

LRESULT TControl::Perform(UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    TMessage message{AMsg, AWParam, ALParam, 0};
    // A copy: the procedure may replace WindowProc while it runs.
    TWndMethod proc = FWindowProc;
    proc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& AMessage) {
    DefaultHandler(AMessage);
}

void TControl::DefaultHandler(TMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_GETTEXTLENGTH:
        AMessage.Result = static_cast<LRESULT>(FText.size());
        break;
    case WM_GETTEXT: {
        // WParam is the buffer size, terminator included.
        auto* buffer = reinterpret_cast<WCHAR*>(AMessage.LParam);
        if (buffer == nullptr || AMessage.WParam == 0) {
            AMessage.Result = 0;
            break;
        }
        const std::size_t n = std::min<std::size_t>(FText.size(), AMessage.WParam - 1);
        std::copy_n(FText.data(), n, buffer);
        buffer[n] = u'\0';
        AMessage.Result = static_cast<LRESULT>(n);
        break;
    }
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const WCHAR*>(AMessage.LParam);
        FText = text != nullptr ? String(winutil::Utf16(text)) : String();
        AMessage.Result = TRUE;
        break;
    }
    default:
        AMessage.Result = 0;
        break;
    }
}

void TControl::Click() {
    if (FOnClick.Assigned())
        FOnClick(this);
}

void TControl::Invalidate() {
    if (FParent == nullptr || !FParent->HandleAllocated() || !FVisible)
        return;
    RECT r = BoundsRect();
    InvalidateRect(FParent->FHandle, &r, TRUE);
}

void TControl::Repaint() {
    Invalidate();
    for (TControl* c = this; c != nullptr; c = c->FParent) {
        if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->HandleAllocated()) {
            UpdateWindow(w->FHandle);
            break;
        }
    }
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (FParentFont)
        ParentFontChanged();
}

void TControl::ChangeScale(int AMultiplier, int ADivisor) {
    if (AMultiplier == ADivisor || ADivisor == 0)
        return;
    const auto scale = [&](int AValue) { return MulDiv(AValue, AMultiplier, ADivisor); };
    if (FParent != nullptr)
        SetBounds(scale(FLeft), scale(FTop), scale(FWidth), scale(FHeight));
    // A font that follows the parent's is scaled there.
    if (!FParentFont)
        FFont->SetHeight(scale(FFont->Height()));
}

// ---- TWinControl -----------------------------------------------------------------------------

void TWinControl::ChangeScale(int AMultiplier, int ADivisor) {
    TControl::ChangeScale(AMultiplier, ADivisor);
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(AMultiplier, ADivisor);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    Destroying();
    DestroyHandle();
    // The platform frees the controls a windowed control holds, whoever owns them.
    while (!FControls.empty())
        delete FControls.back();
    DetachHandle();
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    DestroyHandle();
}

TControl* TWinControl::Controls(int AIndex) const {
    if (AIndex < 0 || AIndex >= ControlCount())
        RaiseListIndexError(AIndex);
    return FControls[static_cast<std::size_t>(AIndex)];
}

void TWinControl::InsertControl(TControl* AControl) {
    FControls.push_back(AControl);
    AControl->FParent = this;
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (FPressed == AControl)
        FPressed = nullptr;
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it != FControls.end())
        FControls.erase(it);
    AControl->FParent = nullptr;
}

TControl* TWinControl::ControlAtPos(TPoint APoint) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (dynamic_cast<TGraphicControl*>(*it) != nullptr && (*it)->Visible() &&
            (*it)->BoundsRect().Contains(APoint))
            return *it;
    return nullptr;
}

bool TWinControl::SetClientCursor() {
    TCursor cursor = Screen->Cursor();
    if (cursor == crDefault) {
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(FHandle, &p);
        const TControl* under = ControlAtPos(TPoint(p));
        cursor = under != nullptr && under->Cursor() != crDefault ? under->Cursor() : Cursor();
    }
    if (cursor == crDefault)
        return false;
    ::SetCursor(Screen->Cursors(cursor));
    return true;
}

void TWinControl::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    const std::vector<TControl*> controls = FControls; // a visitor may reorder them
    for (TControl* c : controls)
        if (c->Owner() == ARoot)
            AProc(c);
}

TWinControl* TWinControl::FindControl(HWND AHandle) {
    auto& map = ControlsByHandle();
    auto it = map.find(AHandle);
    return it == map.end() ? nullptr : it->second;
}

HWND TWinControl::Handle() {
    if (FHandle == nullptr) {
        CreateWnd();
        if (FHandle == nullptr)
            throw EInvalidOperation("Error creating window for " + ClassNameUtf8());
        CreateHandleDone();
    }
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& AParams) {
    AParams.Caption = FText;
    AParams.Style = Visible() ? WS_VISIBLE : 0;
    AParams.ExStyle = 0;
    AParams.X = FLeft;
    AParams.Y = FTop;
    AParams.Width = FWidth;
    AParams.Height = FHeight;
    AParams.WndParent = nullptr;
    AParams.WindowClassStyle = CS_DBLCLKS;
    AParams.WinClassName = ClassName();
    if (!Enabled())
        AParams.Style |= WS_DISABLED;
}

void TWinControl::CreateWnd() {
    if (FParent != nullptr)
        throw EInvalidOperation("Child windows are not supported here: " + ClassNameUtf8() +
                                " cannot have a window inside " + FParent->ClassNameUtf8());
    TCreateParams params;
    CreateParams(params);

    // The desktop forgets its classes when it is reset, so register every time; a class
    // that already exists is refused and that is fine.
    WNDCLASSW wc{};
    wc.style = params.WindowClassStyle;
    wc.lpfnWndProc = &TWinControl::WindowProcThunk;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = winutil::Wide(params.WinClassName.c_str());
    RegisterClassW(&wc);

    TWinControl* previous = gCreationControl;
    gCreationControl = this;
    HWND handle = nullptr;
    try {
        handle = CreateWindowExW(params.ExStyle, winutil::Wide(params.WinClassName.c_str()),
                                 winutil::Wide(params.Caption.c_str()), params.Style, params.X,
                                 params.Y, params.Width, params.Height, params.WndParent, nullptr,
                                 nullptr, nullptr);
    } catch (...) {
        gCreationControl = previous;
        throw;
    }
    gCreationControl = previous;
    if (handle == nullptr) {
        DetachHandle();
        return;
    }
    FHandle = handle;
    ControlsByHandle()[handle] = this;
    UpdateBounds();
}

void TWinControl::DestroyWnd() {
    // The text lives in the window; keep it for the next one.
    FText = GetText();
    DestroyWindow(FHandle);
}

void TWinControl::DestroyHandle() {
    if (FHandle == nullptr)
        return;
    DestroyWnd();
    DetachHandle();
}

void TWinControl::DetachHandle() {
    auto& map = ControlsByHandle();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == this)
            it = map.erase(it);
        else
            ++it;
    }
    if (gCreationControl == this)
        gCreationControl = nullptr;
    FHandle = nullptr;
}

LRESULT TWinControl::WindowProcThunk(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    TWinControl* control = FindControl(AHandle);
    if (control == nullptr && gCreationControl != nullptr) {
        control = gCreationControl;
        gCreationControl = nullptr;
        control->FHandle = AHandle;
        ControlsByHandle()[AHandle] = control;
    }
    if (control == nullptr)
        return DefWindowProcW(AHandle, AMsg, AWParam, ALParam);
    return control->MainWndProc(AMsg, AWParam, ALParam);
}

LRESULT TWinControl::MainWndProc(UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (AMsg == CM_RELEASE) {
        // Release: freed here, outside WindowProc, so that no procedure that replaced it is
        // still running on the control when it goes.
        delete this;
        return 0;
    }
    TMessage message{AMsg, AWParam, ALParam, 0};
    try {
        TWndMethod proc = FWindowProc;
        proc(message);
    } catch (const std::exception& e) {
        // An error must not unwind through the system's dispatch: the application shows it.
        HandleWindowProcException(e);
    }
    return message.Result;
}

void TWinControl::WndProc(TMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(AMessage.WParam));
        AMessage.Result = 1;
        return;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(FHandle, &ps);
        if (dc == nullptr)
            return;
        struct EndGuard {
            HWND Handle;
            PAINTSTRUCT* PS;
            ~EndGuard() { EndPaint(Handle, PS); }
        } guard{FHandle, &ps};
        PaintWindow(dc);
        PaintControls(dc, TRect(ps.rcPaint));
        AMessage.Result = 0;
        return;
    }
    case WM_WINDOWPOSCHANGED:
        TControl::WndProc(AMessage);
        UpdateBounds();
        return;
    case WM_SHOWWINDOW:
        TControl::WndProc(AMessage);
        // Someone else may show or hide the window; the property follows it.
        FVisible = AMessage.WParam != 0;
        return;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(AMessage.WParam) == FHandle &&
            static_cast<SHORT>(LOWORD(AMessage.LParam)) == HTCLIENT && SetClientCursor()) {
            AMessage.Result = TRUE;
            return;
        }
        TControl::WndProc(AMessage);
        return;
    case WM_LBUTTONDOWN: {
        TControl::WndProc(AMessage);
        const TPoint p(GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam));
        TControl* under = ControlAtPos(p);
        FPressed = under != nullptr ? under : this;
        return;
    }
    case WM_LBUTTONUP: {
        TControl::WndProc(AMessage);
        const TPoint p(GET_X_LPARAM(AMessage.LParam), GET_Y_LPARAM(AMessage.LParam));
        TControl* under = ControlAtPos(p);
        TControl* pressed = FPressed;
        FPressed = nullptr;
        if (under == nullptr && ClientRect().Contains(p))
            under = this;
        if (pressed != nullptr && pressed == under && under->Enabled())
            under->Click();
        return;
    }
    case WM_ENABLE:
        TControl::WndProc(AMessage);
        FEnabled = AMessage.WParam != 0;
        return;
    case WM_NCDESTROY: {
        // The window may go without DestroyHandle (someone destroyed it): keep its text for
        // the next one, read from the system, not through WindowProc.
        const LRESULT length = DefWindowProcW(FHandle, WM_GETTEXTLENGTH, 0, 0);
        String text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
        const LRESULT copied =
            DefWindowProcW(FHandle, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
        FText = text;
        TControl::WndProc(AMessage);
        DetachHandle();
        return;
    }
    default:
        TControl::WndProc(AMessage);
        return;
    }
}

void TWinControl::DefaultHandler(TMessage& AMessage) {
    if (FHandle != nullptr)
        AMessage.Result = DefWindowProcW(FHandle, AMessage.Msg, AMessage.WParam, AMessage.LParam);
    else
        TControl::DefaultHandler(AMessage);
}

String TWinControl::GetText() const {
    return TControl::GetText();
}

void TWinControl::EraseBackground(HDC ADC) {
    winutil::BrushObject brush(CreateSolidBrush(ColorToRGB(Color())));
    RECT r{};
    GetClientRect(FHandle, &r);
    FillRect(ADC, &r, brush.Get());
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC ADC, const TRect& AUpdate) {
    winutil::RegionObject saved(CreateRectRgn(0, 0, 0, 0));
    const int hadClip = GetClipRgn(ADC, saved.Get());
    for (TControl* control : FControls) {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        if (graphic == nullptr || !graphic->Visible())
            continue;
        const TRect bounds = graphic->BoundsRect();
        if (bounds.IsEmpty() || bounds.Intersect(AUpdate).IsEmpty())
            continue;
        // Drawn off screen over a copy of what lies below, then put in place in one blit.
        winutil::BufferDC buffer(ADC, bounds.Width(), bounds.Height());
        if (!buffer.Valid())
            continue;
        // In a mirrored window the buffer is mirrored as the window is, so the copies in and
        // out keep their orientation and the control lays out as the window does; while the
        // control paints, the pictures it copies in keep theirs.
        const DWORD layout = GetLayout(ADC);
        const bool mirrored = layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0;
        if (mirrored)
            SetLayout(buffer.DC(), layout);
        BitBlt(buffer.DC(), 0, 0, bounds.Width(), bounds.Height(), ADC, bounds.Left, bounds.Top,
               SRCCOPY);
        if (mirrored)
            SetLayout(buffer.DC(), layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
        graphic->PaintTo(buffer.DC());
        if (mirrored)
            SetLayout(buffer.DC(), layout);
        IntersectClipRect(ADC, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
        BitBlt(ADC, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), buffer.DC(), 0, 0,
               SRCCOPY);
        SelectClipRgn(ADC, hadClip == 1 ? saved.Get() : nullptr);
    }
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FHandle == nullptr) {
        TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    SetWindowPos(FHandle, nullptr, ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateBounds();
}

void TWinControl::UpdateBounds() {
    RECT r{};
    if (FHandle == nullptr || !GetWindowRect(FHandle, &r))
        return;
    // A minimised window keeps the bounds it had: they are what it is restored to.
    if (IsIconic(FHandle))
        return;
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
}

TRect TWinControl::ClientRect() const {
    if (FHandle != nullptr) {
        RECT r{};
        GetClientRect(FHandle, &r);
        return TRect(r);
    }
    // Without a window: the bounds less the frame the window will have.
    TCreateParams params;
    const_cast<TWinControl*>(this)->CreateParams(params);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
    return Rect(0, 0, std::max<int>(0, FWidth - (frame.right - frame.left)),
                std::max<int>(0, FHeight - (frame.bottom - frame.top)));
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle != nullptr) {
        POINT p{0, 0};
        ::ClientToScreen(FHandle, &p);
        return TPoint(p);
    }
    return TControl::ClientOrigin();
}

void TWinControl::Invalidate() {
    if (FHandle != nullptr)
        InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::VisibleChanged() {
    if (FHandle != nullptr)
        ShowWindow(FHandle, Visible() ? SW_SHOW : SW_HIDE);
}

void TWinControl::SetEnabled(bool AValue) {
    if (AValue == Enabled())
        return;
    TControl::SetEnabled(AValue);
    if (FHandle != nullptr)
        EnableWindow(FHandle, AValue ? TRUE : FALSE);
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : FControls)
        c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* c : FControls)
        if (c->ParentColor())
            c->ParentColorChanged();
}

// ---- TGraphicControl -------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TCanvas()) {}

TGraphicControl::~TGraphicControl() {
    delete FCanvas;
}

void TGraphicControl::PaintTo(HDC ADC) {
    struct HandleGuard {
        TCanvas* Canvas;
        ~HandleGuard() { Canvas->SetHandle(nullptr); }
    } guard{FCanvas};
    FCanvas->SetHandle(ADC);
    FCanvas->Font()->Assign(Font());
    Paint();
}
