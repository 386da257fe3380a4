#pragma once
// The barshow-lists main form: the caption-bar toolbar whose command buttons take caption,
// hint, image and click from the actions of alMain and their pictures from the 32-bit image
// list ilButtons, an application button whose menu is bound to the same actions, a hover
// highlight painted behind the hovered command and a message box per executed action.
// Everything it shows comes from its form resource (Main.kfm); the unit only holds the form's
// fields and handlers.

#include "KivoToolbar.h"

#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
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
    TImageList* ilButtons = nullptr;
    TActionList* alMain = nullptr;
    TAction* acNew = nullptr;
    TAction* acOpen = nullptr;
    TAction* acSave = nullptr;
    TAction* acSaveAs = nullptr;
    TAction* acHelp = nullptr;
    TAction* acExit = nullptr;

    // Published handlers, bound by name from the form resource.
    void acExitExecute(TObject* Sender);
    // Shared by every action but acExit; Sender is the executed action.
    void acNewExecute(TObject* Sender);
    void kivoToolbarBeforeDrawButton(TObject* Sender, TKivoButton* AButton,
                                     TCanvas* const TargetCanvas, TRect BtnRect, TRect BarRect,
                                     TKivoDefaultDrawingKind& DefaultDrawing);
    void kivoToolbarDrawButton(TObject* Sender, TKivoButton* AButton, TCanvas* const TargetCanvas,
                               TRect BtnRect, TRect BarRect);
};

extern TfrmMain* frmMain;
