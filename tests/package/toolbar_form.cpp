// A form read from its form resource (ToolbarForm.kfm): the toolbar, its buttons, the drop-down
// menu of the second and the names of the handlers are in the resource; the form class
// publishes the handlers.

#include "KivoToolbar.h"
#include "KivoUtils.h"
#include "kToolbarForm.h"

#include "host/host.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

class TfrmToolbar : public TForm {
public:
    explicit TfrmToolbar(TComponent* AOwner) : TForm(AOwner) {}

    // Bound by name from the form resource.
    void kivoToolbarDrawButton(TObject* ASender, TKivoButton* AButton, TCanvas* const TargetCanvas,
                               TRect BtnRect, TRect) {
        auto* toolbar = static_cast<TKivoToolbar*>(ASender);
        const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (toolbar->CompositedDrawing()) {
            // Glass and the flat frames of Windows 10 and 11 take pixels with alpha, which
            // plain GDI text would leave clear: the text is written with its alpha.
            DrawGlowText(TargetCanvas, AButton->Caption(), BtnRect, format,
                         toolbar->DarkFrame() ? clWhite : clBlack, 0, false);
            return;
        }
        // The system's caption text colour, as the frame writes its own caption.
        RECT rect = BtnRect;
        SetBkMode(TargetCanvas->Handle(), TRANSPARENT);
        SetTextColor(TargetCanvas->Handle(), GetSysColor(COLOR_CAPTIONTEXT));
        DrawTextW(TargetCanvas->Handle(), winutil::Wide(AButton->Caption().c_str()),
                  static_cast<int>(AButton->Caption().size()), &rect, format);
    }
    void kivoToolbarClick(TObject*, TKivoButton* AButton) {
        ShowMessage(AButton->Caption() + u" clicked");
    }
    // Both menu items name this handler.
    void MenuItemClick(TObject* ASender) {
        ShowMessage(static_cast<TMenuItem*>(ASender)->Caption() + u" chosen");
    }
};

TfrmToolbar* frmToolbar = nullptr;

namespace {

// What the form reader needs to know of the form class: its published handlers (fields too,
// for the components the code works with; this form needs none) and its form resource.
const bool kRegistered = [] {
    RegisterProperties<TfrmToolbar, TForm>()
        .Method("kivoToolbarDrawButton", &TfrmToolbar::kivoToolbarDrawButton)
        .Method("kivoToolbarClick", &TfrmToolbar::kivoToolbarClick)
        .Method("MenuItemClick", &TfrmToolbar::MenuItemClick);
    RegisterFormResource<TfrmToolbar>(kToolbarForm);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    return host::RunProgram(argc, argv, "", [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Toolbar from a form resource");
        Application->CreateForm(frmToolbar);
        Application->Run();
    });
}
