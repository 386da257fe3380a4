// The menu button's window procedure driven through the simulated system as a person drives
// it: move over the button, wait, press, move away, release; then what the component, the
// form and the system made of it. Only what is the menu button's own: what it shares with the
// toolbar (clicks, double clicks, the icon, the drop-down menu, hints, activation, a disabled
// button) runs for both in caption_bar_test.cpp.
#include "menubutton_fixture.h"

#include "winapi/desktop.h"

#include <string>
#include <vector>

using kivo::test::Look;
using kivo::test::MenuButtonDesktop;
using kivo::test::Opaque;

namespace {

class MenuButtonMessages : public MenuButtonDesktop {
protected:
    int Clicks = 0;
    void CountClicks() {
        Button->SetOnClick(TNotifyEvent::FromLambda([this](TObject* Sender) {
            EXPECT_EQ(Sender, Button);
            ++Clicks;
        }));
    }
};

class MenuButtonMessagesInLooks : public MenuButtonMessages,
                                  public ::testing::WithParamInterface<Look> {};

INSTANTIATE_TEST_SUITE_P(Looks, MenuButtonMessagesInLooks, ::testing::ValuesIn(kivo::test::kLooks),
                         kivo::test::LookName);

TEST_F(MenuButtonMessages, PressHereReleaseThereClicksNothing) {
    Attach();
    CountClicks();
    MoveTo(ButtonCentre());
    Press();
    ASSERT_EQ(Button->State(), 2);
    // Moving within the button keeps it down.
    MoveTo(POINT{ButtonCentre().x + 2, ButtonCentre().y});
    EXPECT_EQ(Button->State(), 2);
    EXPECT_EQ(AtButton(), Opaque(clBlue));
    MoveTo(CaptionPoint());
    EXPECT_EQ(Button->State(), 0);
    EXPECT_EQ(AtButton(), Opaque(clRed));
    // Coming back makes it hovered, not down: the release is no click.
    MoveTo(ButtonCentre());
    EXPECT_EQ(Button->State(), 1);
    Release();
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(Button->State(), 1);
    delete Form;
}

TEST_F(MenuButtonMessages, TheHoverCursorWhileHoveredNotWhileDown) {
    Attach();
    Button->SetHoverCursor(crHandPoint);
    MoveTo(ButtonCentre());
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32649); // IDC_HAND
    Press();
    MoveTo(POINT{ButtonCentre().x + 1, ButtonCentre().y});
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512) << "down: the system's arrow";
    Release();
    MoveTo(CaptionPoint());
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512);
}

TEST_P(MenuButtonMessagesInLooks, MaximiseAndRestoreRepaintTheButtonWhereItNowStands) {
    UseLook(GetParam());
    Attach();
    Button->SetMaxOffsetX(20);
    SendMessageW(Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    sim::PumpMessages();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    const bool movesWhenMaximised = GetParam().Composition || GetParam().Themes;
    // The frame: four pixels on Windows 7, eight (the padded border with it) on 10 and 11,
    // whose restored bar starts inside the border rather than on it.
    const bool flat = GetParam().Major >= 10;
    const int frame = flat ? 8 : 4;
    EXPECT_EQ(Button->Cover().Left, movesWhenMaximised ? 40 + 20 + frame : 40 + frame);
    EXPECT_EQ(AtButton(), Opaque(clRed));
    SnapMenu(std::string(GetParam().Name) + "_maximised");
    SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    sim::PumpMessages();
    EXPECT_NE(Form->WindowState(), wsMaximized);
    EXPECT_EQ(Button->Cover().Left, movesWhenMaximised && !flat ? 40 + frame - 1 : 40 + frame);
    EXPECT_EQ(AtButton(), Opaque(clRed));
}

} // namespace
