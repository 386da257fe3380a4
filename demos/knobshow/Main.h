#pragma once
// The knobshow main form: the application menu button in place of the form's icon, with its
// menu, the form's caption drawn after it and "Demo app" drawn over its picture. Everything it
// shows comes from its form resource (Main.kfm); the unit only holds the form's fields and
// handlers.

#include "KivoMenuButton.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TForm4 : public TForm {
public:
    explicit TForm4(TComponent* AOwner);
    // Clears Form4 when it is this form: the application frees its forms after Run.
    ~TForm4() override;

    // Published fields, set by the form reader to the components of the same name.
    TLabel* lbInfo = nullptr;
    TKivoMenuButton* kivoMenuButton = nullptr;
    TPopupMenu* pumMainMenu = nullptr;
    TMenuItem* miNew = nullptr;
    TMenuItem* miOpen = nullptr;
    TMenuItem* miSave = nullptr;
    TMenuItem* miSaveAs = nullptr;
    TMenuItem* miN1 = nullptr;
    TMenuItem* miExit = nullptr;

    // Published handlers, bound by name from the form resource.
    void miExitClick(TObject* Sender);
    void kivoMenuButtonDrawButton(TObject* Sender, TCanvas* const TargetCanvas, TRect ARect);
};

extern TForm4* Form4;
