// A form whose caption bar holds a toolbar made in code: two buttons that draw their own
// captions, one showing a message when clicked, the other opening a drop-down menu whose items
// show theirs.

#include "KivoToolbar.h"
#include "KivoUtils.h"

#include "host/host.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TToolbarForm : public TForm {
public:
    explicit TToolbarForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption(u"Toolbar made in code");
        SetPosition(poScreenCenter);
        SetClientWidth(480);
        SetClientHeight(240);

        // Owned by the form, whose caption bar it takes over once it is visible with buttons.
        auto* toolbar = new TKivoToolbar(this);
        toolbar->SetButtonWidth(64);
        toolbar->SetButtonHeight(18);
        toolbar->SetShowCaption(kscpAfterButtons);
        // On Windows 10 and 11 the frame turns dark with the user's app mode.
        toolbar->SetFollowAppMode(true);
        toolbar->Buttons()->Add()->SetCaption(u"Hello");

        // The second button opens a menu under it instead of clicking.
        auto* menu = new TPopupMenu(this);
        for (const char16_t* caption : {u"Open", u"Save"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            item->SetOnClick(TNotifyEvent(this, &TToolbarForm::MenuItemClick));
            menu->Items()->Add(item);
        }
        TKivoButton* file = toolbar->Buttons()->Add();
        file->SetCaption(u"File");
        file->SetDropDownMenu(menu);

        toolbar->SetOnDrawButton(TKivoButtonDrawEvent(this, &TToolbarForm::DrawButton));
        toolbar->SetOnClick(TKivoButtonEvent(this, &TToolbarForm::ButtonClick));
        toolbar->SetVisible(true);
    }

private:
    // The buttons have no pictures; each shows its caption instead.
    void DrawButton(TObject* ASender, TKivoButton* AButton, TCanvas* const TargetCanvas,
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

    void ButtonClick(TObject*, TKivoButton* AButton) {
        ShowMessage(AButton->Caption() + u" clicked");
    }

    void MenuItemClick(TObject* ASender) {
        ShowMessage(static_cast<TMenuItem*>(ASender)->Caption() + u" chosen");
    }
};

TToolbarForm* frmToolbar = nullptr;

int main(int argc, char** argv) {
    // No default tour: without --script the program simply runs until its form is closed.
    return host::RunProgram(argc, argv, "", [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Toolbar made in code");
        Application->CreateForm(frmToolbar);
        Application->Run();
    });
}
