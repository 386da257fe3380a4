#pragma once
// A form with an application menu button on the simulated desktop. The form's window is
// 400 × 200 at (100, 100); the button carries solid, opaque pictures 32 × 20 (red normal,
// lime hovered, blue down), so each state is one colour that both builds draw alike.
//
// The toolbar's desktop fixture brings the input steps, the surface reads and the colour
// helpers; the toolbar it could make stays unused here.

#include "toolbar_paint_fixture.h"

#include "KivoMenuButton.h"
#include "message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

// Opens the protected operations and the layout fields, and counts the refreshes.
class TProbeMenuButton : public TKivoMenuButton {
public:
    using TKivoMenuButton::DrawCaptionText;
    using TKivoMenuButton::Loaded;
    using TKivoMenuButton::TKivoMenuButton;
    using TKivoMenuButton::UpdateButtonRects;

    TRect Cover() const { return FCvrRect; }
    TRect Btn() const { return FBtnRect; }
    TCustomForm* AttachedForm() const { return FBar.Form(); }
    const TWndMethod& SavedWndProc() const { return FBar.FormWndProc(); }
    TWndMethod OwnWndProc() { return TWndMethod(this, &TProbeMenuButton::NewFormWndProc); }
    THintWindow* HintWindow() const { return FBar.HintWindow(); }
    // The state as the message handling would leave it, without its repaint.
    void SetStateForTest(std::uint8_t AValue) { FState = AValue; }

    int Paints = 0; // PaintCaptionBar calls

    void PaintCaptionBar(bool AMaximized) override {
        ++Paints;
        TKivoMenuButton::PaintCaptionBar(AMaximized);
    }
};

class MenuButtonDesktop : public PaintDesktop {
public:
    // A shown form with a menu button of solid pictures, moved right of the icon unless
    // AOffsetX says otherwise. Attached at the end.
    void Attach(int AOffsetX = 40, TKivoShowCaptionPos AShowCaption = kscpNone) {
        Form = new TForm(Application);
        Form->SetBounds(100, 100, 400, 200);
        Form->SetCaption(u"Menu button test");
        Form->Show();
        Button = new TProbeMenuButton(Form);
        Button->SetShowCaption(AShowCaption);
        Button->SetOffsetX(AOffsetX);
        SetSolidPicture(Button->Picture(), 32, 20, clRed);
        SetSolidPicture(Button->PictureHovered(), 32, 20, clLime);
        SetSolidPicture(Button->PictureDown(), 32, 20, clBlue);
        Button->SetVisible(true);
        sim::PumpMessages();
    }

    // The centre of the button rectangle, on the screen.
    POINT ButtonCentre() const {
        const TRect r = Button->GetButtonScreenRect();
        return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A caption point well right of the button and left of the caption buttons.
    POINT CaptionPoint() const { return AtWindow(250, 12); }
    std::uint32_t AtButton() const { return SurfaceAt(ButtonCentre()); }

    void SnapMenu(const std::string& AName) const {
        sim::ComposeScreen();
        sim::WriteScreenPng(OutputPath("menubutton/" + kFlavourName + "/" + AName + ".png"));
    }

    TProbeMenuButton* Button = nullptr;
};

} // namespace kivo::test
