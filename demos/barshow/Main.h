#pragma once
// The barshow main form: the caption-bar toolbar with an application button and its menu,
// command buttons with hints, a hover highlight painted behind the hovered command and a
// message box per click. Everything it shows comes from its form resource (Main.kfm); the
// unit only holds the form's fields and handlers.

#include "KivoToolbar.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* AOwner);
    // Clears frmMain when it is this form: the application frees its forms after Run.
    ~TfrmMain() override;

    // Published fields, set by the form reader to the components of the same name.
    TLabel* lbInfo = nullptr;
    TImage* imgBtnHover = nullptr;
    TPopupMenu* pumMainMenu = nullptr;
    TMenuItem* miNew = nullptr;
    TMenuItem* miOpen = nullptr;
    TMenuItem* miSave = nullptr;
    TMenuItem* miSaveAs = nullptr;
    TMenuItem* miN1 = nullptr;
    TMenuItem* miExit = nullptr;
    TKivoToolbar* kivoToolbar = nullptr;

    // Published handlers, bound by name from the form resource.
    void miExitClick(TObject* Sender);
    void kivoToolbarBeforeDrawButton(TObject* Sender, TKivoButton* AButton,
                                     TCanvas* const TargetCanvas, TRect BtnRect, TRect BarRect,
                                     TKivoDefaultDrawingKind& DefaultDrawing);
    void kivoToolbarDrawButton(TObject* Sender, TKivoButton* AButton, TCanvas* const TargetCanvas,
                               TRect BtnRect, TRect BarRect);
    void kivoToolbarClick(TObject* Sender, TKivoButton* AButton);
};

extern TfrmMain* frmMain;
