#include "vcl/Forms.h"

#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"
#include "vcl/Themes.h"

#include "winutil/Dpi.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

// Deliberately never freed: the forms they own hold windows, and the desktop behind them is
// gone by the time static destructors would run. A program's forms are freed by Run.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

constexpr UINT kMbIconStop = 0x00000010;

std::unordered_map<std::type_index, std::string_view>& FormResources() {
    static std::unordered_map<std::type_index, std::string_view> map;
    return map;
}

const bool kRegistered = [] {
    RegisterEnum<TFormBorderStyle>(
        {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    RegisterEnum<TWindowState>({"wsNormal", "wsMinimized", "wsMaximized"});
    RegisterEnum<TPosition>({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                             "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                             "poOwnerFormCenter"});
    RegisterProperties<TCustomForm, TWinControl>()
        // A form stores its client size; the window's size follows from it and the frame.
        .Integer("Width", &TControl::Width, &TControl::SetWidth)
        .Stored([](const TCustomForm&) { return false; })
        .Integer("Height", &TControl::Height, &TControl::SetHeight)
        .Stored([](const TCustomForm&) { return false; })
        .Color("Color", &TControl::Color, &TControl::SetColor, clBtnFace)
        .Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, false)
        .Boolean("Visible", &TControl::Visible, &TControl::SetVisible, false)
        .Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, bsSizeable)
        .Integer("ClientHeight", &TControl::ClientHeight, &TCustomForm::SetClientHeight)
        .Deferred()
        .Integer("ClientWidth", &TControl::ClientWidth, &TCustomForm::SetClientWidth)
        .Deferred()
        .Boolean("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
        .Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned)
        .Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal)
        .Integer("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
        .Integer("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight)
        .Event("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose)
        .Event("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery)
        .Event("OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate)
        .Event("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy);
    RegisterProperties<TForm, TCustomForm>();
    // Each of these registers itself from its own unit, but a static library leaves out of a
    // program every unit that none of the program's code refers to, initialiser and all: a form
    // resource naming a TLabel the code never touches would not find the class. Naming them
    // here, beside the reading of every form, keeps their units in.
    RegisterClass<TLabel>();
    RegisterClass<TImage>();
    RegisterClass<TPopupMenu>();
    RegisterClass<TMenuItem>();
    RegisterClass<TActionList>();
    RegisterClass<TAction>();
    RegisterClass<TImageList>();
    return true;
}();

String ErrorText(const std::exception& AError) {
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return FromUtf8(AError.what());
}

} // namespace

void HandleWindowProcException(const std::exception& AError) {
    Application->HandleException(AError);
}

// ---- Form resources --------------------------------------------------------------------------

void RegisterFormResource(const std::type_info& AFormClass, std::string_view AText) {
    FormResources()[std::type_index(AFormClass)] = AText;
}

bool InitInheritedComponent(TCustomForm* AForm) {
    auto& map = FormResources();
    auto it = map.find(std::type_index(typeid(*AForm)));
    if (it == map.end())
        return false;
    ReadComponentRes(AForm, it->second);
    return true;
}

// ---- TCustomForm -----------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    TCustomForm::BeforeDestruction(); // nothing left to do when delete has run it
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
}

void TCustomForm::BeforeDestruction() {
    Destroying();
    if (!FDestroyCalled) {
        FDestroyCalled = true;
        if (FOnDestroy.Assigned()) {
            try {
                FOnDestroy(this);
            } catch (const std::exception& e) {
                // Freeing cannot pass it on; it is shown as any handler's error would be.
                Application->HandleException(e);
            }
        }
    }
    TWinControl::BeforeDestruction();
}

void TCustomForm::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    TWinControl::GetChildren(AProc, ARoot);
    if (ARoot == this)
        TComponent::GetChildren(AProc, ARoot);
}

void TCustomForm::CreateParams(TCreateParams& AParams) {
    TWinControl::CreateParams(AParams);
    // Shown by VisibleChanged, which applies the window state and the position.
    AParams.Style &= ~WS_VISIBLE;
    switch (FBorderStyle) {
    case bsNone:
        AParams.Style |= WS_POPUP;
        break;
    case bsSingle:
        AParams.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        break;
    case bsSizeable:
        AParams.Style |= WS_OVERLAPPEDWINDOW;
        break;
    case bsDialog:
        AParams.Style |= WS_CAPTION | WS_SYSMENU;
        AParams.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        AParams.Style |= WS_CAPTION | WS_SYSMENU;
        AParams.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        AParams.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        AParams.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (Application->MainFormOnTaskBar() &&
        (Application->MainForm() == nullptr || Application->MainForm() == this))
        AParams.ExStyle |= WS_EX_APPWINDOW;
    // Owned by the application's window, a form has no taskbar button: the application's is
    // the program's one.
    if (!Application->MainFormOnTaskBar())
        AParams.WndParent = Application->Handle();
    switch (FPosition) {
    case poDefault:
        AParams.X = AParams.Y = CW_USEDEFAULT;
        AParams.Width = AParams.Height = CW_USEDEFAULT;
        break;
    case poDefaultPosOnly:
        AParams.X = AParams.Y = CW_USEDEFAULT;
        break;
    case poDefaultSizeOnly:
        AParams.Width = AParams.Height = CW_USEDEFAULT;
        break;
    case poScreenCenter:
    case poDesktopCenter:
        AParams.X = (Screen->Width() - AParams.Width) / 2;
        AParams.Y = (Screen->Height() - AParams.Height) / 2;
        break;
    default:
        break;
    }
}

void TCustomForm::ApplyBorderStyle() {
    if (!HandleAllocated())
        return;
    TCreateParams params;
    CreateParams(params);
    const DWORD keep = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)) &
                       (WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
    SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(params.Style | keep));
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(params.ExStyle));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    UpdateBounds();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle AValue) {
    if (AValue == FBorderStyle)
        return;
    FBorderStyle = AValue;
    ApplyBorderStyle();
}

TWindowState TCustomForm::WindowState() const {
    auto* self = const_cast<TCustomForm*>(this);
    if (HandleAllocated() && IsWindowVisible(self->Handle())) {
        if (IsIconic(self->Handle()))
            return wsMinimized;
        if (IsZoomed(self->Handle()))
            return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState AValue) {
    FWindowState = AValue;
    if (!HandleAllocated() || !IsWindowVisible(Handle()) || WindowState() == AValue)
        return;
    static constexpr int kCommands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    ShowWindow(Handle(), kCommands[AValue]);
}

void TCustomForm::SetClientWidth(int AValue) {
    // The platform measures the client area on the window itself, so the window is made here.
    HandleNeeded();
    TWinControl::SetClientWidth(AValue);
}

void TCustomForm::SetClientHeight(int AValue) {
    HandleNeeded();
    TWinControl::SetClientHeight(AValue);
}

TRect TCustomForm::ClientRect() const {
    auto* self = const_cast<TCustomForm*>(this);
    if (HandleAllocated() && IsIconic(self->Handle())) {
        // A minimised window has no client area; report the one it is restored to.
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(self->Handle(), &wp);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(self->Handle(), GWL_STYLE)),
                           FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(self->Handle(), GWL_EXSTYLE)));
        const RECT& n = wp.rcNormalPosition;
        return Rect(0, 0, (n.right - n.left) - (frame.right - frame.left),
                    (n.bottom - n.top) - (frame.bottom - frame.top));
    }
    return TWinControl::ClientRect();
}

void TCustomForm::PlaceWindow() {
    TCustomForm* over = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(),
                  Height());
        return;
    case poMainFormCenter:
        over = Application->MainForm();
        break;
    case poOwnerFormCenter:
        over = dynamic_cast<TCustomForm*>(Owner());
        break;
    default:
        return;
    }
    if (over == nullptr || over == this || !over->HandleAllocated()) {
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(),
                  Height());
        return;
    }
    const TRect r = over->BoundsRect();
    SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::VisibleChanged() {
    // A form read with Visible = True is shown once reading is over (Loaded).
    if (ComponentState().Contains(csLoading))
        return;
    if (!Visible()) {
        if (HandleAllocated())
            ShowWindow(Handle(), SW_HIDE);
        return;
    }
    HandleNeeded();
    if (!FPlaced) {
        // Placed once, when first shown, with the size it has by then.
        FPlaced = true;
        PlaceWindow();
    }
    static constexpr int kCommands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    ShowWindow(Handle(), kCommands[FWindowState]);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    // Designed at PixelsPerInch; drawn at the DPI of its window: the system's, or that of the
    // monitor the window was made on, which tells a window made there nothing of it.
    ScaleToDpi(static_cast<int>(CurrentDpi()), true);
    if (Visible())
        VisibleChanged();
}

UINT TCustomForm::CurrentDpi() {
    return winutil::DpiForWindow(HandleAllocated() ? Handle() : nullptr);
}

int TCustomForm::ScaleForDpi(int AValue) {
    return winutil::ScaleForDpi(AValue, CurrentDpi());
}

void TCustomForm::ScaleToDpi(int ADpi, bool AClientSize) {
    if (ADpi <= 0 || FPixelsPerInch <= 0 || ADpi == FPixelsPerInch)
        return;
    const int from = FPixelsPerInch;
    if (AClientSize) {
        const int width = MulDiv(ClientWidth(), ADpi, from);
        const int height = MulDiv(ClientHeight(), ADpi, from);
        SetClientWidth(width);
        SetClientHeight(height);
    }
    ChangeScale(ADpi, from);
    FPixelsPerInch = ADpi;
}

void TCustomForm::Show() {
    SetVisible(true);
    if (HandleAllocated()) {
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(Handle());
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (FOnCloseQuery.Assigned())
        FOnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& AAction) {
    if (FOnClose.Assigned())
        FOnClose(this, AAction);
}

void TCustomForm::Close() {
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release() {
    PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::WndProc(TMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_CLOSE:
        // The form decides; the system's default would destroy the window at once.
        Close();
        AMessage.Result = 0;
        return;
    case WM_ACTIVATE:
        FActive = LOWORD(AMessage.WParam) != WA_INACTIVE;
        TWinControl::WndProc(AMessage);
        return;
    case WM_SYSCOMMAND:
        // Without a taskbar button of its own, the main form minimises the application: the
        // button that brings it back is the application's.
        if ((AMessage.WParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this &&
            !Application->MainFormOnTaskBar()) {
            Application->Minimize();
            AMessage.Result = 0;
            return;
        }
        TWinControl::WndProc(AMessage);
        return;
    case WM_THEMECHANGED:
        // The theme's parts are opened again, in the new style, when next drawn.
        ThemeServices()->UpdateThemes();
        TWinControl::WndProc(AMessage);
        return;
    case WM_DESTROY:
        // A main form whose window goes away (freed, or destroyed underneath) while the loop
        // runs ends the program: nothing could close it any more.
        if (Application->MainForm() == this && Application->Running())
            Application->Terminate();
        FActive = false;
        TWinControl::WndProc(AMessage);
        return;
    default:
        if (AMessage.Msg == winutil::DpiChangedMessage && AMessage.LParam != 0) {
            // Moved onto a monitor of another DPI: the controls and fonts follow, and the form
            // takes the size the system suggests.
            ScaleToDpi(LOWORD(AMessage.WParam), false);
            const RECT r = *reinterpret_cast<const RECT*>(AMessage.LParam);
            SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            AMessage.Result = 0;
            return;
        }
        TWinControl::WndProc(AMessage);
        return;
    }
}

// ---- TApplication ----------------------------------------------------------------------------

namespace {
constexpr const char16_t* kApplicationClassName = u"TApplication";
} // namespace

LRESULT TApplication::WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto* app = reinterpret_cast<TApplication*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    if (app == nullptr)
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    switch (AMsg) {
    case WM_ACTIVATE:
        // The window has nothing to show: the main form takes the activation over, once the
        // system has finished this one.
        if (LOWORD(AWParam) != WA_INACTIVE)
            PostMessageW(AWnd, CM_ACTIVATE, 0, 0);
        return 0;
    case CM_ACTIVATE:
        if (!IsIconic(AWnd))
            app->BringMainFormBack();
        return 0;
    case WM_SYSCOMMAND:
        if ((AWParam & 0xFFF0) == SC_RESTORE) {
            app->Restore();
            return 0;
        }
        if ((AWParam & 0xFFF0) == SC_MINIMIZE) {
            app->Minimize();
            return 0;
        }
        break;
    case WM_CLOSE:
        if (app->MainForm() != nullptr)
            app->MainForm()->Close();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    Destroying();
    if (HandleAllocated())
        DestroyWindow(FHandle);
}

bool TApplication::HandleAllocated() const {
    return FHandle != nullptr && IsWindow(FHandle) &&
           GetWindowLongPtrW(FHandle, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this);
}

HWND TApplication::Handle() {
    if (HandleAllocated())
        return FHandle;
    WNDCLASSW cls{};
    cls.lpfnWndProc = WindowProc;
    cls.lpszClassName = winutil::Wide(kApplicationClassName);
    RegisterClassW(&cls); // fails harmlessly when the class exists
    FHandle = CreateWindowExW(FMainFormOnTaskBar ? WS_EX_TOOLWINDOW : 0,
                              winutil::Wide(kApplicationClassName), winutil::Wide(FTitle.c_str()),
                              WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (FHandle == nullptr)
        throw EInvalidOperation("Out of system resources: no window for the application");
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(FHandle, SW_SHOWNA);
    return FHandle;
}

void TApplication::SetTitle(const String& AValue) {
    FTitle = AValue;
    if (HandleAllocated())
        SetWindowTextW(FHandle, winutil::Wide(FTitle.c_str()));
}

void TApplication::SetMainFormOnTaskBar(bool AValue) {
    FMainFormOnTaskBar = AValue;
    if (!HandleAllocated())
        return;
    // With the main form on the taskbar the application's window keeps off it.
    auto ex = static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE));
    ex = AValue ? (ex | WS_EX_TOOLWINDOW) : (ex & ~WS_EX_TOOLWINDOW);
    SetWindowLongPtrW(FHandle, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TApplication::Minimize() {
    // The application's window first: the activation the main form hands on must not land on
    // it, which would bring the form straight back.
    if (!FMainFormOnTaskBar && !IsIconic(Handle()))
        ShowWindow(Handle(), SW_MINIMIZE);
    if (FMainForm != nullptr && FMainForm->HandleAllocated() &&
        IsWindowVisible(FMainForm->Handle()) && !IsIconic(FMainForm->Handle()))
        ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
    if (HandleAllocated() && IsIconic(FHandle))
        ShowWindow(FHandle, SW_SHOWNOACTIVATE);
    BringMainFormBack();
}

void TApplication::BringMainFormBack() {
    if (FMainForm == nullptr || !FMainForm->HandleAllocated() ||
        !IsWindowVisible(FMainForm->Handle()))
        return;
    HWND form = FMainForm->Handle();
    if (IsIconic(form))
        ShowWindow(form, SW_RESTORE);
    if (IsWindowEnabled(form) && GetActiveWindow() != form)
        SetForegroundWindow(form);
}

void TApplication::Initialize() {
    FTerminated = false;
}

void TApplication::FinishCreateForm(TCustomForm* AForm) {
    try {
        InitInheritedComponent(AForm);
        if (AForm->OnCreate().Assigned())
            AForm->OnCreate()(AForm);
        if (FMainForm == nullptr) {
            AForm->HandleNeeded();
            FMainForm = AForm;
        }
    } catch (...) {
        delete AForm;
        throw;
    }
}

void TApplication::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FMainForm)
        FMainForm = nullptr;
}

bool TApplication::HandleMessage() {
    MSG msg{};
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
        FTerminated = true;
        return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::Run() {
    if (FRunning)
        throw EInvalidOperation("Application.Run is already running");
    FRunning = true;
    struct RunningGuard {
        bool& Flag;
        ~RunningGuard() { Flag = false; }
    } guard{FRunning};
    FTerminated = false;
    if (FMainForm != nullptr)
        FMainForm->Show();
    // Until WM_QUIT: Terminate posts it, and the end of input brings it too.
    for (;;) {
        try {
            if (!HandleMessage())
                break;
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
    FRunning = false;
    DestroyForms();
    // The program is over: its window goes with its forms.
    if (HandleAllocated())
        DestroyWindow(FHandle);
    FHandle = nullptr;
}

void TApplication::Terminate() {
    FTerminated = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(const std::exception& AError) {
    if (FOnException.Assigned()) {
        FOnException(this, AError);
        return;
    }
    const String text = ErrorText(AError);
    HWND owner =
        FMainForm != nullptr && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
    MessageBoxW(owner, winutil::Wide(text.c_str()), winutil::Wide(FTitle.c_str()),
                MB_OK | kMbIconStop);
}

void TApplication::DestroyForms() {
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
}

// ---- TScreen ---------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner), FHintFont(new TFont()) {}

TScreen::~TScreen() {
    Destroying();
    delete FHintFont;
}

TFont* TScreen::HintFont() const {
    // Taken from the system when asked for: the settings may change until then.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
        if (font != nullptr) {
            FHintFont->SetHandle(font);
            DeleteObject(font);
        }
    }
    FHintFont->SetColor(clInfoText);
    return FHintFont;
}

HCURSOR TScreen::Cursors(TCursor AIndex) const {
    LPCWSTR id = IDC_ARROW;
    switch (AIndex) {
    case crNone:
        return nullptr;
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
        id = IDC_SIZEWE;
        break;
    case crHourGlass:
        id = IDC_WAIT;
        break;
    case crNo:
        id = IDC_NO;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursorW(nullptr, id);
}

void TScreen::SetCursor(TCursor AValue) {
    if (AValue == FCursor)
        return;
    FCursor = AValue;
    if (AValue != crDefault) {
        ::SetCursor(Cursors(AValue));
        return;
    }
    // Back to what the window under the mouse wants: ask it as a mouse move would.
    POINT p{};
    GetCursorPos(&p);
    HWND window = WindowFromPoint(p);
    if (window == nullptr)
        return;
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0,
                                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TCustomForm* TScreen::ActiveForm() const {
    return dynamic_cast<TCustomForm*>(TWinControl::FindControl(GetActiveWindow()));
}
