#include "Main.h"

#include "KivoUtils.h"
#include "kMainFormResource.h"

#include "vcl/TypInfo.h"

TForm4* Form4 = nullptr;

namespace {

// The application picture is 116 pixels wide; its right 14 hold the drop-down arrow and its
// bottom 4 the shadow, so the text stays clear of both.
constexpr int kCaptionRightMargin = 14;
constexpr int kCaptionBottomMargin = 4;
constexpr int kGlowSize = 24;
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
// The menu button has no caption of its own: the program names the application itself.
constexpr char16_t kButtonText[] = u"Demo app";

const bool kRegistered = [] {
    RegisterProperties<TForm4, TForm>()
        .Method("miExitClick", &TForm4::miExitClick)
        .Method("kivoMenuButtonDrawButton", &TForm4::kivoMenuButtonDrawButton)
        .Field("lbInfo", &TForm4::lbInfo)
        .Field("kivoMenuButton", &TForm4::kivoMenuButton)
        .Field("pumMainMenu", &TForm4::pumMainMenu)
        .Field("miNew", &TForm4::miNew)
        .Field("miOpen", &TForm4::miOpen)
        .Field("miSave", &TForm4::miSave)
        .Field("miSaveAs", &TForm4::miSaveAs)
        .Field("miN1", &TForm4::miN1)
        .Field("miExit", &TForm4::miExit);
    RegisterFormResource<TForm4>(kMainFormResource);
    return true;
}();

} // namespace

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {}

TForm4::~TForm4() {
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::miExitClick(TObject*) {
    Close();
}

void TForm4::kivoMenuButtonDrawButton(TObject*, TCanvas* const TargetCanvas, TRect ARect) {
    TRect r = ARect;
    r.Right -= ScaleForDpi(kCaptionRightMargin);
    r.Bottom -= ScaleForDpi(kCaptionBottomMargin);
    const String text = kButtonText;
    TargetCanvas->Font()->SetColor(clWhite);
    // The form's own field, not Sender: the handler belongs to this form's one button.
    if (kivoMenuButton->CompositedDrawing()) {
        // The white glow that lifts the text off glass would only smear a dark caption.
        DrawGlowText(TargetCanvas, text, r, kCaptionFormat, TargetCanvas->Font()->Color(),
                     kivoMenuButton->DarkFrame() ? 0 : ScaleForDpi(kGlowSize), false);
    } else {
        RECT rect = r;
        DrawTextW(TargetCanvas->Handle(), winutil::Wide(text.c_str()),
                  static_cast<int>(text.size()), &rect, kCaptionFormat);
    }
}
