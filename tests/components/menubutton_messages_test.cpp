// The menu button's window procedure driven through the simulated system as a person drives
// it: move over the button, wait, press, move away, release; then what the component, the
// form and the system made of it.
#include "menubutton_fixture.h"

#include "vcl/Menus.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <string>
#include <vector>

using kivo::test::MenuButtonDesktop;
using kivo::test::MenuLook;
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
    std::vector<std::string> Hints() const {
        std::vector<std::string> out;
        for (const std::string& e : Events)
            if (e.rfind("hint:", 0) == 0)
                out.push_back(e);
        return out;
    }
    // A drop-down menu with one item "First", whose clicks are counted in AChosen.
    TPopupMenu* NewMenu(int& AChosen) {
        auto* menu = new TPopupMenu(Form);
        auto* item = new TMenuItem(menu);
        item->SetCaption(u"First");
        item->SetOnClick(TNotifyEvent::FromLambda([&AChosen](TObject*) { ++AChosen; }));
        menu->Items()->Add(item);
        return menu;
    }
};

class MenuButtonMessagesInLooks : public MenuButtonMessages,
                                  public ::testing::WithParamInterface<MenuLook> {};

INSTANTIATE_TEST_SUITE_P(Looks, MenuButtonMessagesInLooks,
                         ::testing::ValuesIn(kivo::test::kMenuLooks),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_P(MenuButtonMessagesInLooks, PressAndReleaseOnTheButtonClickItOnceAndNeverMoveTheWindow) {
    UseLook(GetParam());
    Attach();
    CountClicks();
    const RECT before = WindowRect();
    MoveTo(ButtonCentre());
    EXPECT_EQ(Button->State(), 1);
    Press();
    EXPECT_EQ(Button->State(), 2);
    EXPECT_EQ(Clicks, 0);
    Release();
    EXPECT_EQ(Clicks, 1);
    // After the click the state is found afresh at (0, 0): off the caption, normal.
    EXPECT_EQ(Button->State(), 0);
    const RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after)) << "the system never saw the press";
    delete Form; // the handler holds this test
}

TEST_P(MenuButtonMessagesInLooks, PressElsewhereInTheCaptionMovesTheWindow) {
    UseLook(GetParam());
    Attach();
    const RECT before = WindowRect();
    const POINT p = CaptionPoint();
    MoveTo(p);
    EXPECT_EQ(Button->State(), 0);
    Then([] { sim::MouseMove(700, 400); });
    Then([] { sim::MouseUp(); });
    Press();
    const RECT after = WindowRect();
    EXPECT_NEAR(after.left - before.left, 700 - p.x, 1);
    EXPECT_NEAR(after.top - before.top, 400 - p.y, 1);
}

TEST_P(MenuButtonMessagesInLooks, OnGlassTheCaptionButtonsAreCaptionToTheProgram) {
    UseLook(GetParam());
    Attach();
    const RECT w = WindowRect();
    // The close button, the maximise button and the minimise button.
    for (const int x : {w.right - 4 - 13, w.right - 4 - 26 - 13, w.right - 4 - 52 - 13}) {
        const LRESULT code = SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(x, w.top + 12));
        const LRESULT system = DefWindowProcW(Window(), WM_NCHITTEST, 0, MAKELPARAM(x, w.top + 12));
        ASSERT_TRUE(system == HTCLOSE || system == HTMAXBUTTON || system == HTMINBUTTON);
        EXPECT_EQ(code, GetParam().Composition ? HTCAPTION : system);
    }
    // Over the button the system's own code stays.
    const POINT c = ButtonCentre();
    EXPECT_EQ(SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), HTCAPTION);
    EXPECT_EQ(Button->State(), 1);
}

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

TEST_F(MenuButtonMessages, WithoutOnClickAReleaseLeavesTheButtonHovered) {
    Attach();
    MoveTo(ButtonCentre());
    Press();
    Release();
    EXPECT_EQ(Button->State(), 1);
    EXPECT_EQ(AtButton(), Opaque(clLime));
}

TEST_F(MenuButtonMessages, ADisabledButtonIsNeverHoveredButTheMouseEventsStillCome) {
    Attach();
    CountClicks();
    Button->SetEnabled(false);
    std::vector<std::string> seen;
    Button->SetOnMouseMove(TMouseMoveEvent::FromLambda([&](TObject*, TShiftState, int X, int Y) {
        seen.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }));
    Button->SetOnMouseDown(
        TMouseEvent::FromLambda([&](TObject*, TMouseButton B, TShiftState, int X, int Y) {
            EXPECT_EQ(B, mbLeft);
            seen.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
        }));
    Button->SetOnMouseUp(
        TMouseEvent::FromLambda([&](TObject*, TMouseButton, TShiftState, int X, int Y) {
            seen.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
        }));
    const POINT p = ButtonCentre();
    const RECT w = WindowRect();
    const std::string at = std::to_string(p.x - w.left) + "," + std::to_string(p.y - w.top);
    MoveTo(p);
    EXPECT_EQ(Button->State(), 0);
    // The press reaches the system, which starts moving the window.
    Then([] { sim::MouseUp(); });
    Press();
    EXPECT_EQ(Button->State(), 0);
    EXPECT_EQ(Clicks, 0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "move " + at);
    EXPECT_EQ(seen[1], "down " + at);
    delete Form;
}

TEST_F(MenuButtonMessages, AllowSystemMenuDecidesWhoGetsAPressOverTheIcon) {
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "AllowSystemMenu" : "no system menu");
        Attach(/*AOffsetX*/ 0);
        Button->SetAllowSystemMenu(allow);
        // The button lies over the icon, whose hit-test code is HTSYSMENU.
        const POINT p = AtWindow(12, 10);
        ASSERT_EQ(DefWindowProcW(Window(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTSYSMENU);
        MoveTo(p);
        ASSERT_EQ(Button->State(), 1) << "shown hovered either way";
        bool menuOpen = false;
        Then([&] {
            menuOpen = sim::MenuOpen();
            sim::DismissMenu();
        });
        Press();
        ClearSteps();
        EXPECT_EQ(menuOpen, allow);
        EXPECT_EQ(Button->State(), allow ? 1 : 2);
        Release();
        Wait();
        delete Form;
        Events.clear();
    }
}

TEST_F(MenuButtonMessages, AReleaseOverTheIconIsSwallowedWithAllowSystemMenu) {
    Attach(/*AOffsetX*/ 0);
    CountClicks();
    // The button reaches from the icon into the caption: pressed on the caption part.
    ASSERT_EQ(DefWindowProcW(Window(), WM_NCHITTEST, 0,
                             MAKELPARAM(AtWindow(30, 12).x, AtWindow(30, 12).y)),
              HTCAPTION);
    MoveTo(AtWindow(30, 12));
    Press();
    ASSERT_EQ(Button->State(), 2);
    MoveTo(AtWindow(12, 12));
    Release();
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(sim::MenuOpen()) << "the system did not get the release either";
    EXPECT_EQ(Button->State(), 2) << "down until a hit test finds the mouse off it";
    MoveTo(CaptionPoint());
    EXPECT_EQ(Button->State(), 0);
    delete Form;
}

TEST_F(MenuButtonMessages, TheDropDownMenuOpensUnderTheButtonWhileItIsDownAndClicksNothing) {
    Attach();
    CountClicks();
    int chosen = 0;
    Button->SetDropDownMenu(NewMenu(chosen));
    MoveTo(ButtonCentre());
    const TRect r = Button->GetButtonScreenRect();
    bool downWhileOpen = false;
    std::uint32_t pixelWhileOpen = 0;
    Then([&] {
        downWhileOpen = sim::MenuOpen() && Button->State() == 2;
        pixelWhileOpen = AtButton();
        sim::ChooseMenuItem(u"First");
    });
    Press();
    EXPECT_TRUE(downWhileOpen);
    EXPECT_EQ(pixelWhileOpen, Opaque(clBlue));
    EXPECT_EQ(chosen, 1);
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.front(), "menu: " + std::to_string(r.Left) + " " + std::to_string(r.Bottom));
    // Re-evaluated at (0, 0) after the menu, then found again by the system's own move at the
    // still cursor once the menu has gone: hovered, drawn so.
    EXPECT_EQ(Button->State(), 1);
    EXPECT_EQ(AtButton(), Opaque(clLime));
    // The release finds nothing down: no click; it reaches the system.
    Release();
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(Button->State(), 1);
    delete Form;
}

// A press on the button while its own menu is open closes the menu and opens nothing: the
// system delivers the dismissing press to the window, but it is the end of that menu, not a
// new press.
TEST_F(MenuButtonMessages, APressOnTheButtonClosesItsOwnOpenMenu) {
    for (unsigned delay : {0u, 1000u}) {
        SCOPED_TRACE(delay);
        Attach();
        CountClicks();
        int chosen = 0;
        Button->SetDropDownMenu(NewMenu(chosen));
        MoveTo(ButtonCentre());
        Events.clear();
        Then([&] {
            const POINT p = ButtonCentre();
            sim::AdvanceClock(delay);
            sim::MouseMove(p.x, p.y);
            sim::MouseDown();
            sim::MouseUp();
        });
        Then([] { sim::DismissMenu(); }); // only a menu opened again waits for this
        Press();
        std::size_t menus = 0;
        for (const std::string& e : Events)
            menus += e.rfind("menu: ", 0) == 0;
        EXPECT_EQ(menus, 1u);
        EXPECT_FALSE(sim::MenuOpen());
        EXPECT_EQ(chosen, 0);
        EXPECT_EQ(Clicks, 0);
        EXPECT_EQ(Form->WindowState(), wsNormal);
        ClearSteps();
        delete Form;
        Wait();
    }
}

TEST_F(MenuButtonMessages, HintsFollowTheManualClock) {
    Attach();
    Button->SetShowHint(true);
    Button->SetHint(u"Application menu");
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);

    POINT p = ButtonCentre();
    MoveTo(p);
    ASSERT_NE(Button->HintWindow(), nullptr) << "the pause starts with the hover";
    sim::AdvanceClock(499);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_TRUE(Hints().empty()) << "before HintPause";
    sim::AdvanceClock(1);
    sim::PumpMessages();
    EXPECT_TRUE(Hints().empty()) << "only a mouse move shows it";
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints(), std::vector<std::string>{"hint: " + std::to_string(p.x) + " " +
                                                std::to_string(p.y + 24) + " Application menu"});

    sim::AdvanceClock(2499);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_NE(Button->HintWindow(), nullptr);
    sim::AdvanceClock(1);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Button->HintWindow(), nullptr) << "hidden after HintHidePause";
    sim::AdvanceClock(5000);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints().size(), 1u) << "not again while the hover stays";

    // Away and back starts the pause again.
    MoveTo(CaptionPoint());
    MoveTo(p);
    sim::AdvanceClock(500);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints().size(), 2u);
    // A press releases the window; ShowHint False too.
    Press();
    EXPECT_EQ(Button->HintWindow(), nullptr);
    Release();
    MoveTo(CaptionPoint());
    MoveTo(p);
    ASSERT_NE(Button->HintWindow(), nullptr);
    Button->SetShowHint(false);
    EXPECT_EQ(Button->HintWindow(), nullptr);
    sim::AdvanceClock(1000);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints().size(), 2u);
}

// The application owns the hint window and frees what it owns when the program ends, which may
// come before the component is freed: the component must forget the window, not free it again.
TEST_F(MenuButtonMessages, AHintWindowFreedByTheApplicationIsForgotten) {
    Attach();
    Button->SetShowHint(true);
    Button->SetHint(u"Menu");
    MoveTo(ButtonCentre());
    THintWindow* window = Button->HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), Application);
    delete window;
    EXPECT_EQ(Button->HintWindow(), nullptr);
    MoveTo(CaptionPoint()); // ReleaseHint with nothing to release
    delete Form;
}

TEST_F(MenuButtonMessages, AnActivationChangeResetsTheStateButLeavesAShowingHint) {
    Attach();
    Button->SetShowHint(true);
    Button->SetHint(u"Menu");
    POINT p = ButtonCentre();
    MoveTo(p);
    sim::AdvanceClock(Application->HintPause());
    MoveTo(POINT{++p.x, p.y});
    ASSERT_EQ(Hints().size(), 1u);
    THintWindow* showing = Button->HintWindow();
    ASSERT_NE(showing, nullptr);
    Press();
    ASSERT_EQ(Button->State(), 2);
    MoveTo(CaptionPoint()); // released the hint with the state
    MoveTo(p);
    sim::AdvanceClock(Application->HintPause());
    MoveTo(POINT{++p.x, p.y});
    ASSERT_EQ(Hints().size(), 2u);

    auto* other = new TForm(Application);
    other->SetBounds(600, 400, 200, 150);
    other->Show();
    EXPECT_EQ(Button->State(), 0);
    EXPECT_EQ(AtButton(), Opaque(clRed)) << "repainted by the frame repaint that followed";
    EXPECT_NE(Button->HintWindow(), nullptr) << "the hint window is left alone";
    Release();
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

// A second press in time and place comes as WM_NCLBUTTONDBLCLK. On the button it is a second
// press: two clicks, and the system, which would maximise, never sees it.
TEST_P(MenuButtonMessagesInLooks, ADoubleClickOnTheButtonIsTwoClicksAndNeverMaximises) {
    UseLook(GetParam());
    Attach();
    CountClicks();
    std::vector<UINT> arrived;
    const HWND window = Window();
    sim::SetMessageHook([&arrived, window](HWND AWnd, UINT AMsg, WPARAM, LPARAM) {
        if (AWnd == window && (AMsg == WM_NCLBUTTONDOWN || AMsg == WM_NCLBUTTONDBLCLK))
            arrived.push_back(AMsg);
    });
    const RECT before = WindowRect();
    MoveTo(ButtonCentre());
    sim::DoubleClick();
    sim::PumpMessages();
    sim::SetMessageHook({});
    ASSERT_EQ(arrived, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    const RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    delete Form; // the handler holds this test
}

TEST_F(MenuButtonMessages, ADoubleClickOnTheCaptionStillMaximises) {
    Attach();
    MoveTo(CaptionPoint());
    sim::DoubleClick();
    sim::PumpMessages();
    EXPECT_EQ(Form->WindowState(), wsMaximized);
}

TEST_P(MenuButtonMessagesInLooks, MaximiseAndRestoreRepaintTheButtonWhereItNowStands) {
    UseLook(GetParam());
    Attach();
    Button->SetMaxOffsetX(20);
    SendMessageW(Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    sim::PumpMessages();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    const bool movesWhenMaximised = GetParam().Composition || GetParam().Themes;
    EXPECT_EQ(Button->Cover().Left, movesWhenMaximised ? 40 + 20 + 4 : 40 + 4);
    EXPECT_EQ(AtButton(), Opaque(clRed));
    SnapMenu(std::string(GetParam().Name) + "_maximised");
    SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    sim::PumpMessages();
    EXPECT_NE(Form->WindowState(), wsMaximized);
    EXPECT_EQ(Button->Cover().Left, movesWhenMaximised ? 40 + 4 - 1 : 40 + 4);
    EXPECT_EQ(AtButton(), Opaque(clRed));
}

} // namespace
