#include "Main.h"

#include "KivoUtils.h"
#include "kMainFormResource.h"

#include "vcl/Dialogs.h"
#include "vcl/TypInfo.h"

TfrmMain* frmMain = nullptr;

namespace {

// The application picture is 116 pixels wide; its right 14 hold the drop-down arrow and its
// bottom 4 the shadow, so the caption stays clear of both.
constexpr int kCaptionRightMargin = 14;
constexpr int kCaptionBottomMargin = 4;
// The highlight is 22 × 22 and the command pictures 16 × 16 at OffsetX 3 in 22-pixel
// buttons: drawn 3 pixels above the button it frames the picture evenly.
constexpr int kHighlightRise = 3;
constexpr int kGlowSize = 24;
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

const bool kRegistered = [] {
    RegisterProperties<TfrmMain, TForm>()
        .Method("miExitClick", &TfrmMain::miExitClick)
        .Method("kivoToolbarBeforeDrawButton", &TfrmMain::kivoToolbarBeforeDrawButton)
        .Method("kivoToolbarDrawButton", &TfrmMain::kivoToolbarDrawButton)
        .Method("kivoToolbarClick", &TfrmMain::kivoToolbarClick)
        .Field("lbInfo", &TfrmMain::lbInfo)
        .Field("imgBtnHover", &TfrmMain::imgBtnHover)
        .Field("pumMainMenu", &TfrmMain::pumMainMenu)
        .Field("miNew", &TfrmMain::miNew)
        .Field("miOpen", &TfrmMain::miOpen)
        .Field("miSave", &TfrmMain::miSave)
        .Field("miSaveAs", &TfrmMain::miSaveAs)
        .Field("miN1", &TfrmMain::miN1)
        .Field("miExit", &TfrmMain::miExit)
        .Field("kivoToolbar", &TfrmMain::kivoToolbar);
    RegisterFormResource<TfrmMain>(kMainFormResource);
    return true;
}();

} // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {}

TfrmMain::~TfrmMain() {
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::miExitClick(TObject*) {
    Close();
}

void TfrmMain::kivoToolbarBeforeDrawButton(TObject* Sender, TKivoButton* AButton,
                                           TCanvas* const TargetCanvas, TRect BtnRect, TRect,
                                           TKivoDefaultDrawingKind&) {
    // Only the toolbar raises this event.
    auto* toolbar = static_cast<TKivoToolbar*>(Sender);
    if (AButton->HasImage() && AButton != toolbar->FirstButton() && AButton == toolbar->Hovered())
        AlphaDrawGraphic(imgBtnHover->Picture()->GraphicForDpi(CurrentDpi()), TargetCanvas,
                         BtnRect.Left, BtnRect.Top - ScaleForDpi(kHighlightRise));
}

void TfrmMain::kivoToolbarDrawButton(TObject* Sender, TKivoButton* AButton,
                                     TCanvas* const TargetCanvas, TRect BtnRect, TRect) {
    auto* toolbar = static_cast<TKivoToolbar*>(Sender);
    if (AButton != toolbar->FirstButton())
        return;
    TRect r = BtnRect;
    r.Right -= ScaleForDpi(kCaptionRightMargin);
    r.Bottom -= ScaleForDpi(kCaptionBottomMargin);
    TargetCanvas->Font()->SetColor(clWhite);
    if (toolbar->CompositedDrawing()) {
        // The white glow that lifts the text off glass would only smear a dark caption.
        DrawGlowText(TargetCanvas, AButton->Caption(), r, kCaptionFormat,
                     TargetCanvas->Font()->Color(),
                     toolbar->DarkFrame() ? 0 : ScaleForDpi(kGlowSize), false);
    } else {
        RECT rect = r;
        DrawTextW(TargetCanvas->Handle(), winutil::Wide(AButton->Caption().c_str()),
                  static_cast<int>(AButton->Caption().size()), &rect, kCaptionFormat);
    }
}

void TfrmMain::kivoToolbarClick(TObject* Sender, TKivoButton* AButton) {
    auto* toolbar = static_cast<TKivoToolbar*>(Sender);
    if (AButton == toolbar->FirstButton())
        return;
    ShowMessage(u"Button \"" + AButton->Caption() + u"\" clicked!");
}
