#pragma once
// Forms, the application object and the screen.
//
// A program registers its form class with the text of its form resource and lets the
// application create it:
//
//   static const bool kRegistered = [] {
//       RegisterProperties<TfrmMain, TForm>().Method("miExitClick", &TfrmMain::miExitClick)
//           .Field("miExit", &TfrmMain::miExit);
//       RegisterFormResource<TfrmMain>(kMainFormResource);
//       return true;
//   }();
//
//   Application->Initialize();
//   Application->SetMainFormOnTaskBar(true);
//   Application->SetTitle(u"Demo");
//   Application->CreateForm(frmMain); // constructs TfrmMain and reads its resource
//   Application->Run();               // until the main form closes

#include "vcl/Controls.h"

#include <string_view>
#include <typeinfo>

class TForm;

// ---- TCustomForm / TForm ---------------------------------------------------------------------

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    // Frees the components the form owns while the form's own part is still there. A form
    // freed with delete (by its owner, by Release, by the application at the end of Run or by
    // a program) has already had BeforeDestruction; one that was not made with new has it here,
    // after its own class's destructor.
    ~TCustomForm() override;
    // OnDestroy, then the window is destroyed: both while the form is whole, so the handlers
    // of the form's own class and its last window messages see all of it.
    void BeforeDestruction() override;

    // True while the form's window is the active one (kept from WM_ACTIVATE).
    bool Active() const { return FActive; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle AValue);
    // Read from the window when it exists.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState AValue);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition AValue) { FPosition = AValue; }

    // The client size: setting it creates the window and sizes the window around it.
    void SetClientWidth(int AValue) override;
    void SetClientHeight(int AValue) override;
    TRect ClientRect() const override;

    // The DPI the form's sizes and fonts are at: the one it was designed at until it is
    // loaded, then the one it is drawn at. A form read from a resource at another DPI than the
    // system's is scaled when loaded; WM_DPICHANGED scales it again.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int AValue) { FPixelsPerInch = AValue; }
    // The DPI the form's window is drawn at (the system's while it has no window), and AValue,
    // a size in pixels at 96 DPI, at that DPI: for what a program draws on the form itself.
    UINT CurrentDpi();
    int ScaleForDpi(int AValue);
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int AValue) { FTextHeight = AValue; }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool AValue) { FOldCreateOrder = AValue; }

    // Shows the form and brings it to the front.
    void Show();
    // Asks OnCloseQuery, then OnClose decides: hide (the default), free, minimise or
    // nothing. Closing the main form ends Application.Run instead.
    void Close();
    bool CloseQuery();
    // Frees the form once the messages being handled now are done.
    void Release();

    TNotifyEvent OnCreate() const { return FOnCreate; }
    void SetOnCreate(const TNotifyEvent& AValue) { FOnCreate = AValue; }
    TNotifyEvent OnDestroy() const { return FOnDestroy; }
    void SetOnDestroy(const TNotifyEvent& AValue) { FOnDestroy = AValue; }
    TCloseEvent OnClose() const { return FOnClose; }
    void SetOnClose(const TCloseEvent& AValue) { FOnClose = AValue; }
    TCloseQueryEvent OnCloseQuery() const { return FOnCloseQuery; }
    void SetOnCloseQuery(const TCloseQueryEvent& AValue) { FOnCloseQuery = AValue; }

    // Its controls, then the components it owns that have no parent.
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

protected:
    void WndProc(TMessage& AMessage) override;
    void CreateParams(TCreateParams& AParams) override;
    void VisibleChanged() override;
    void Loaded() override;
    virtual void DoClose(TCloseAction& AAction);

private:
    void PlaceWindow();
    void ApplyBorderStyle();
    // Scales the controls and fonts from PixelsPerInch to ADpi (the client size too with
    // AClientSize) and makes ADpi the form's.
    void ScaleToDpi(int ADpi, bool AClientSize);

    bool FActive = false;
    bool FDestroyCalled = false; // OnDestroy has run
    TFormBorderStyle FBorderStyle = bsSizeable;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDesigned;
    bool FPlaced = false; // Position has been applied at the first show
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    bool FOldCreateOrder = false;
    TNotifyEvent FOnCreate;
    TNotifyEvent FOnDestroy;
    TCloseEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// A program's form resources, by form class. The text is kept by reference: it must live as
// long as the program (an embedded resource does).
void RegisterFormResource(const std::type_info& AFormClass, std::string_view AText);
template <class T> void RegisterFormResource(std::string_view AText) {
    RegisterFormResource(typeid(T), AText);
}
// Reads the resource registered for AForm's class into it; false when there is none.
bool InitInheritedComponent(TCustomForm* AForm);

// ---- TApplication ----------------------------------------------------------------------------

using TExceptionEvent = TEvent<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Makes the application ready to run a (new) program body: not terminated, no main form.
    void Initialize();

    // Constructs a form of class T owned by the application, stores it in ARef, and reads
    // its registered form resource into it. The first form created becomes the main form.
    // When reading fails the form is freed, ARef is nil and the error propagates.
    template <class T> void CreateForm(T*& ARef) {
        T* form = new T(this);
        ARef = form;
        try {
            FinishCreateForm(form);
        } catch (...) {
            ARef = nullptr; // FinishCreateForm has freed it
            throw;
        }
    }

    TCustomForm* MainForm() const { return FMainForm; }
    // Whether the main form has a taskbar button of its own. Otherwise the application's
    // window has it, titled with the application's title, and owns the forms.
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool AValue);
    const String& Title() const { return FTitle; }
    void SetTitle(const String& AValue);
    // The application's own window: shown but without size, so only the taskbar shows it.
    // Made when first needed, and made again when the desktop has taken it away. A click on
    // its taskbar button brings the main form back (restored when it was minimised).
    HWND Handle();

    // Shows the main form and dispatches messages until the main form closes (or input
    // ends), then frees the forms the application owns and its window, as the end of a
    // program does.
    void Run();
    bool Running() const { return FRunning; }
    // Minimises the main form (and, while it has no taskbar button, the application's
    // window, whose button then brings it back); Restore undoes it and activates the form.
    void Minimize();
    void Restore();
    // Ends Run: the loop stops at its next message.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Dispatches what is waiting and returns without waiting for more.
    void ProcessMessages();
    // Takes one message, waiting for it; false when it was the end (WM_QUIT).
    bool HandleMessage();
    // OnException when assigned, otherwise a message box with the error's message.
    void HandleException(const std::exception& AError);
    // Frees every component the application owns (its forms), last first.
    void DestroyForms();

    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor AValue) { FHintColor = AValue; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int AValue) { FHintPause = AValue; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int AValue) { FHintHidePause = AValue; }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int AValue) { FHintShortPause = AValue; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool AValue) { FShowHint = AValue; }

    TExceptionEvent OnException() const { return FOnException; }
    void SetOnException(const TExceptionEvent& AValue) { FOnException = AValue; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Reads the form's resource and makes it the main form if it is the first; frees it and
    // rethrows when reading fails.
    void FinishCreateForm(TCustomForm* AForm);

    bool HandleAllocated() const;
    // Restores the main form if it is minimised and brings it to the front.
    void BringMainFormBack();
    static LRESULT WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam);

    TCustomForm* FMainForm = nullptr;
    HWND FHandle = nullptr;
    bool FMainFormOnTaskBar = false;
    String FTitle;
    bool FRunning = false;
    bool FTerminated = false;
    TColor FHintColor = clInfoBk;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    int FHintShortPause = 50;
    bool FShowHint = true;
    TExceptionEvent FOnException;
};

// ---- TScreen ---------------------------------------------------------------------------------

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // The cursor forced on the whole application; crDefault lets each window choose.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor AValue);
    // The handle of a standard cursor (the arrow for a value without one, nil for crNone).
    HCURSOR Cursors(TCursor AIndex) const;

    // The font hint windows use: the system's status font.
    TFont* HintFont() const;
    int Width() const;
    int Height() const;
    // The form whose window is active, or nil.
    TCustomForm* ActiveForm() const;

private:
    TCursor FCursor = crDefault;
    TFont* FHintFont;
};

// The one application and screen of the program. They live until the process ends.
extern TApplication* Application;
extern TScreen* Screen;
