// What the caption-bar engine does for both components alike, driven as a person drives it:
// each case runs for the toolbar (its first button) and for the menu button, and where the look
// or the placement matters, in the three looks, with the form restored and maximised. What only
// one component does stays in its own tests (toolbar_messages_test.cpp,
// menubutton_messages_test.cpp); where the two differ on a shared behaviour, the row says so.
#include "menubutton_fixture.h"

#include "vcl/Menus.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/Accessibility.h"
#include "winutil/GdiGuards.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using kivo::test::Look;
using kivo::test::Opaque;
using kivo::test::PaintDesktop;
using kivo::test::SetSolidPicture;
using kivo::test::TPaintToolbar;
using kivo::test::TProbeMenuButton;

namespace {

// One component with one button on PaintDesktop's form (the toolbar's other button stands beside
// it, so that a fault in finding "the" button shows), AOffsetX right of the frame. The button's
// pictures are solid, one colour for each state: red normal, lime hovered, blue down.
struct Kind {
    const char* Name;
    // Makes the component on AForm, attached, with AMenu as the button's drop-down menu and the
    // bar AOffsetX right of the frame.
    TComponent* (*Make)(TForm* AForm, TPopupMenu* AMenu, int AOffsetX);
    TRect (*ScreenRect)(TComponent* AComponent);
    bool (*Down)(TComponent* AComponent);
    // Under the mouse and drawn so: hovered, not down.
    bool (*Hot)(TComponent* AComponent);
    // Under the mouse as the component last found it, down or not.
    bool (*Hovered)(TComponent* AComponent);
    // The component's click runs AHandler; the Sender (and for the toolbar, the button) is
    // checked on the way.
    void (*OnClick)(TComponent* AComponent, std::function<void()> AHandler);
    void (*SetOnMouseDown)(TComponent* AComponent, const TMouseEvent& AEvent);
    void (*SetOnMouseMove)(TComponent* AComponent, const TMouseMoveEvent& AEvent);
    // The button's hint, and ShowHint with it.
    void (*SetHint)(TComponent* AComponent, const String& AHint);
    void (*SetShowHint)(TComponent* AComponent, bool AValue);
    void (*SetEnabled)(TComponent* AComponent, bool AValue);
    void (*SetAllowSystemMenu)(TComponent* AComponent, bool AValue);
    const TKivoCaptionBar& (*Bar)(TComponent* AComponent);
    void (*SetShowCaption)(TComponent* AComponent, TKivoShowCaptionPos AValue);
    void (*SetVisible)(TComponent* AComponent, bool AValue);
    // The whole bar's cover rectangle, window coordinates.
    TRect (*BarCover)(TComponent* AComponent);
    // AHandler runs from the drawing events before and after each button's picture; an empty
    // one clears the event.
    void (*OnBeforeDraw)(TComponent* AComponent, std::function<void()> AHandler);
    void (*OnDraw)(TComponent* AComponent, std::function<void()> AHandler);
    // The component's own paint operation, for the whole bar and for its (first) button.
    void (*PaintBar)(TComponent* AComponent);
    void (*PaintButton)(TComponent* AComponent);
    // How many buttons a whole bar draws.
    int Buttons;
    // Where the two differ, each by its own state table. The menu button's press takes it out
    // of hovered and its release brings it back, which starts the hint clock again; the
    // toolbar's hover stays through a click, and with it the expired hint.
    bool HintAgainAfterAClick;
    // An activation change leaves the menu button's hint window alone; the toolbar's hover
    // goes, and the hint with it.
    bool ActivationKeepsTheHint;
};

void PrintTo(const Kind& AKind, std::ostream* AOut) {
    *AOut << AKind.Name;
}

TKivoToolbar* AsToolbar(TComponent* AComponent) {
    return static_cast<TKivoToolbar*>(AComponent);
}
TKivoMenuButton* AsMenuButton(TComponent* AComponent) {
    return static_cast<TKivoMenuButton*>(AComponent);
}

const Kind kToolbar{
    "Toolbar",
    [](TForm* AForm, TPopupMenu* AMenu, int AOffsetX) -> TComponent* {
        auto* toolbar = new TPaintToolbar(AForm);
        toolbar->SetOffsetX(AOffsetX);
        TKivoButton* button = toolbar->Buttons()->Add();
        SetSolidPicture(button->Picture(), 32, 16, clRed);
        SetSolidPicture(button->PictureHovered(), 32, 16, clLime);
        SetSolidPicture(button->PictureDown(), 32, 16, clBlue);
        button->SetDropDownMenu(AMenu);
        SetSolidPicture(toolbar->Buttons()->Add()->Picture(), 24, 16, clYellow);
        toolbar->SetVisible(true);
        return toolbar;
    },
    [](TComponent* C) {
        TKivoToolbar* toolbar = AsToolbar(C);
        return toolbar->GetDisplayRect(toolbar->FirstButton(), TKivoButtonArea::Button);
    },
    [](TComponent* C) { return AsToolbar(C)->FirstButton()->State() == kbsDown; },
    [](TComponent* C) {
        TKivoToolbar* toolbar = AsToolbar(C);
        return toolbar->Hovered() == toolbar->FirstButton() &&
               toolbar->FirstButton()->State() != kbsDown;
    },
    [](TComponent* C) { return AsToolbar(C)->Hovered() == AsToolbar(C)->FirstButton(); },
    [](TComponent* C, std::function<void()> AHandler) {
        TKivoButton* first = AsToolbar(C)->FirstButton();
        AsToolbar(C)->SetOnClick(TKivoButtonEvent::FromLambda(
            [AHandler, C, first](TObject* Sender, TKivoButton* AButton) {
                EXPECT_EQ(Sender, C);
                EXPECT_EQ(AButton, first);
                AHandler();
            }));
    },
    [](TComponent* C, const TMouseEvent& E) { AsToolbar(C)->SetOnMouseDown(E); },
    [](TComponent* C, const TMouseMoveEvent& E) { AsToolbar(C)->SetOnMouseMove(E); },
    [](TComponent* C, const String& AHint) {
        AsToolbar(C)->FirstButton()->SetHint(AHint);
        AsToolbar(C)->SetShowHint(true);
    },
    [](TComponent* C, bool AValue) { AsToolbar(C)->SetShowHint(AValue); },
    [](TComponent* C, bool AValue) { AsToolbar(C)->FirstButton()->SetEnabled(AValue); },
    [](TComponent* C, bool AValue) { AsToolbar(C)->SetAllowSystemMenu(AValue); },
    [](TComponent* C) -> const TKivoCaptionBar& { return AsToolbar(C)->CaptionBar(); },
    [](TComponent* C, TKivoShowCaptionPos AValue) { AsToolbar(C)->SetShowCaption(AValue); },
    [](TComponent* C, bool AValue) { AsToolbar(C)->SetVisible(AValue); },
    [](TComponent* C) { return AsToolbar(C)->GetButtonRect(nullptr, TKivoButtonArea::Cover); },
    [](TComponent* C, std::function<void()> AHandler) {
        if (!AHandler) {
            AsToolbar(C)->SetOnBeforeDrawButton({});
            return;
        }
        AsToolbar(C)->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
            [AHandler](TObject*, TKivoButton*, TCanvas*, TRect, TRect, TKivoDefaultDrawingKind&) {
                AHandler();
            }));
    },
    [](TComponent* C, std::function<void()> AHandler) {
        if (!AHandler) {
            AsToolbar(C)->SetOnDrawButton({});
            return;
        }
        AsToolbar(C)->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
            [AHandler](TObject*, TKivoButton*, TCanvas*, TRect, TRect) { AHandler(); }));
    },
    [](TComponent* C) { static_cast<TPaintToolbar*>(C)->PaintCaptionBar(nullptr, false); },
    [](TComponent* C) {
        auto* toolbar = static_cast<TPaintToolbar*>(C);
        toolbar->PaintCaptionBar(toolbar->FirstButton(), false);
    },
    2,
    false,
    false,
};

const Kind kMenuButton{
    "MenuButton",
    [](TForm* AForm, TPopupMenu* AMenu, int AOffsetX) -> TComponent* {
        auto* button = new TProbeMenuButton(AForm);
        button->SetOffsetX(AOffsetX);
        SetSolidPicture(button->Picture(), 32, 20, clRed);
        SetSolidPicture(button->PictureHovered(), 32, 20, clLime);
        SetSolidPicture(button->PictureDown(), 32, 20, clBlue);
        button->SetDropDownMenu(AMenu);
        button->SetVisible(true);
        return button;
    },
    [](TComponent* C) { return AsMenuButton(C)->GetButtonScreenRect(); },
    [](TComponent* C) { return AsMenuButton(C)->State() == TKivoMenuButton::StateDown; },
    [](TComponent* C) { return AsMenuButton(C)->State() == TKivoMenuButton::StateHovered; },
    [](TComponent* C) { return AsMenuButton(C)->State() != TKivoMenuButton::StateNormal; },
    [](TComponent* C, std::function<void()> AHandler) {
        AsMenuButton(C)->SetOnClick(TNotifyEvent::FromLambda([AHandler, C](TObject* Sender) {
            EXPECT_EQ(Sender, C);
            AHandler();
        }));
    },
    [](TComponent* C, const TMouseEvent& E) { AsMenuButton(C)->SetOnMouseDown(E); },
    [](TComponent* C, const TMouseMoveEvent& E) { AsMenuButton(C)->SetOnMouseMove(E); },
    [](TComponent* C, const String& AHint) {
        AsMenuButton(C)->SetHint(AHint);
        AsMenuButton(C)->SetShowHint(true);
    },
    [](TComponent* C, bool AValue) { AsMenuButton(C)->SetShowHint(AValue); },
    [](TComponent* C, bool AValue) { AsMenuButton(C)->SetEnabled(AValue); },
    [](TComponent* C, bool AValue) { AsMenuButton(C)->SetAllowSystemMenu(AValue); },
    [](TComponent* C) -> const TKivoCaptionBar& { return AsMenuButton(C)->CaptionBar(); },
    [](TComponent* C, TKivoShowCaptionPos AValue) { AsMenuButton(C)->SetShowCaption(AValue); },
    [](TComponent* C, bool AValue) { AsMenuButton(C)->SetVisible(AValue); },
    [](TComponent* C) { return static_cast<TProbeMenuButton*>(C)->Cover(); },
    [](TComponent* C, std::function<void()> AHandler) {
        if (!AHandler) {
            AsMenuButton(C)->SetOnBeforeDrawButton({});
            return;
        }
        AsMenuButton(C)->SetOnBeforeDrawButton(TKivoMenuButtonBeforeDrawEvent::FromLambda(
            [AHandler](TObject*, TCanvas*, TRect, TKivoDefaultDrawingKind&) { AHandler(); }));
    },
    [](TComponent* C, std::function<void()> AHandler) {
        if (!AHandler) {
            AsMenuButton(C)->SetOnDrawButton({});
            return;
        }
        AsMenuButton(C)->SetOnDrawButton(TKivoMenuButtonDrawEvent::FromLambda(
            [AHandler](TObject*, TCanvas*, TRect) { AHandler(); }));
    },
    [](TComponent* C) { static_cast<TProbeMenuButton*>(C)->PaintCaptionBar(false); },
    [](TComponent* C) { static_cast<TProbeMenuButton*>(C)->PaintCaptionBar(false); },
    1,
    true,
    true,
};

const Kind kKinds[] = {kToolbar, kMenuButton};

class CaptionBar : public PaintDesktop {
protected:
    // A shown form holding the component of AKind with AMenu, maximised when AMaximized.
    TComponent* Make(const Kind& AKind, TPopupMenu* AMenu, bool AMaximized, int AOffsetX) {
        MoveTo(POINT{0, 0});
        Form = new TForm(Application);
        Form->SetBounds(100, 100, 400, 200);
        Form->SetCaption(u"Caption bar test");
        Form->Show();
        if (AMaximized)
            Form->SetWindowState(wsMaximized);
        TComponent* component = AKind.Make(Form, AMenu, AOffsetX);
        sim::PumpMessages();
        return component;
    }
    POINT Centre(const Kind& AKind, TComponent* AComponent) const {
        const TRect r = AKind.ScreenRect(AComponent);
        return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A drop-down menu with the item "First", counting its choices in AChosen.
    TPopupMenu* NewMenu(int& AChosen, std::function<void()> AOnChoose = {}) {
        return kivo::test::OneItemMenu(Application, u"First", [&AChosen, AOnChoose] {
            ++AChosen;
            if (AOnChoose)
                AOnChoose();
        });
    }
    // The colour on the screen at the button's centre.
    std::uint32_t AtButton(const Kind& AKind, TComponent* AComponent) const {
        return SurfaceAt(Centre(AKind, AComponent));
    }
    // A caption point well right of the bar and left of the caption buttons.
    POINT CaptionPoint() const { return AtWindow(250, 12); }
    // A window point as the mouse events report it.
    std::string At(POINT AScreen) const {
        const RECT w = WindowRect();
        return std::to_string(AScreen.x - w.left) + "," + std::to_string(AScreen.y - w.top);
    }
    LRESULT SystemHitTest(POINT AP) const {
        return DefWindowProcW(Window(), WM_NCHITTEST, 0, MAKELPARAM(AP.x, AP.y));
    }
    std::vector<std::string> Hints() const {
        std::vector<std::string> out;
        for (const std::string& e : Events)
            if (e.rfind("hint: ", 0) == 0)
                out.push_back(e);
        return out;
    }
    std::vector<std::string> Menus() const {
        std::vector<std::string> out;
        for (const std::string& e : Events)
            if (e.rfind("menu: ", 0) == 0)
                out.push_back(e);
        return out;
    }
    String WindowText() const {
        WCHAR buffer[128] = {};
        GetWindowTextW(Window(), buffer, 128);
        return String(buffer);
    }
    int MenusOpened() const {
        int n = 0;
        for (const std::string& e : Events)
            n += e.rfind("menu: ", 0) == 0 ? 1 : 0;
        return n;
    }
    // Outlives the forms: TearDown frees them while their procedures may still log.
    kivo::test::MessageLog Log;

    void PressEscape() {
        sim::KeyDown(VK_ESCAPE);
        sim::KeyUp(VK_ESCAPE);
    }
};

// The whole screen as the compositor shows it now.
kivo::test::Image ComposedScreen() {
    sim::ComposeScreen();
    HDC dc = GetDC(nullptr);
    kivo::test::Image image = kivo::test::ReadImage(dc);
    ReleaseDC(nullptr, dc);
    return image;
}

class CaptionBarEverywhere : public CaptionBar,
                             public ::testing::WithParamInterface<std::tuple<Kind, Look, bool>> {};

INSTANTIATE_TEST_SUITE_P(KindsLooksPlacements, CaptionBarEverywhere,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kivo::test::kLooks),
                                            ::testing::Bool()),
                         [](const auto& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) +
                                    std::get<1>(AInfo.param).Name +
                                    (std::get<2>(AInfo.param) ? "Maximized" : "Normal");
                         });

// A menu closed with Escape leaves its button up and hovered where the cursor still is, so
// the next press at the same spot opens the menu again. Maximised, the frame lies off the
// screen and the screen's corner falls inside the bar: the state must come from the cursor.
TEST_P(CaptionBarEverywhere, AMenuClosedWithEscapeLeavesTheButtonReadyForTheNextPress) {
    const auto& [kind, look, maximized] = GetParam();
    UseLook(look);
    int chosen = 0;
    TPopupMenu* menu = NewMenu(chosen);
    // At the left end, where the icon would be: maximised, the screen's corner lies in it.
    TComponent* component = Make(kind, menu, maximized, 0);
    ASSERT_EQ(Form->WindowState(), maximized ? wsMaximized : wsNormal);

    const POINT centre = Centre(kind, component);
    MoveTo(centre);
    ASSERT_TRUE(kind.Hot(component));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The button comes up while the menu is open; the menu has it, not the form.
        Then([] { sim::MouseUp(); });
        Then([this] { PressEscape(); });
        Press();
        EXPECT_EQ(MenusOpened(), round) << "each press at the same spot opens the menu";
        EXPECT_FALSE(sim::MenuOpen());
        EXPECT_FALSE(kind.Down(component)) << "the button is up once its menu has closed";
        EXPECT_TRUE(kind.Hot(component)) << "and hovered, with the cursor still on it";
        Wait();
    }
    EXPECT_EQ(chosen, 0);
    delete Form;
    delete menu;
}

class CaptionBarKinds : public CaptionBar, public ::testing::WithParamInterface<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, CaptionBarKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A handler may free the component it belongs to: from the button's click and from an item of
// its drop-down menu. The window procedure must not touch the freed component afterwards (the
// sanitizer build reads every access), and the form goes on without it.
TEST_P(CaptionBarKinds, AHandlerMayFreeTheComponent) {
    const Kind& kind = GetParam();
    enum class From { Click, MenuItem, MouseDown };
    for (const From from : {From::Click, From::MenuItem, From::MouseDown}) {
        SCOPED_TRACE(static_cast<int>(from));
        TComponent* component = nullptr;
        int chosen = 0;
        auto freeIt = [&] {
            ++chosen;
            delete component;
            component = nullptr;
        };
        TPopupMenu* menu = nullptr;
        if (from == From::MenuItem) {
            menu = kivo::test::OneItemMenu(Application, u"Hide", freeIt);
        }
        component = Make(kind, menu, false, 40);
        if (from == From::Click)
            kind.OnClick(component, freeIt);
        if (from == From::MouseDown)
            kind.SetOnMouseDown(component,
                                TMouseEvent::FromLambda([&](TObject*, TMouseButton, TShiftState,
                                                            int, int) { freeIt(); }));
        const TWndMethod own = Form->WindowProc();
        const POINT centre = Centre(kind, component);
        MoveTo(centre);
        if (from == From::MenuItem)
            Then([] { sim::ChooseMenuItem(u"Hide"); });
        Press();
        Release();
        Wait();
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(component, nullptr);
        EXPECT_FALSE(Form->WindowProc() == own) << "the form has its own procedure back";
        // The form lives on: its caption is the system's again.
        const RECT before = WindowRect();
        MoveTo(centre);
        Then([] { sim::MouseMove(300, 300); });
        Then([] { sim::MouseUp(); });
        Press();
        const RECT after = WindowRect();
        EXPECT_NE(after.left, before.left) << "a press on the caption moves the window again";
        delete Form;
        Form = nullptr;
        delete menu;
        Wait();
    }
}

// ---- In each look -----------------------------------------------------------------------------

class CaptionBarInLooks : public CaptionBar,
                          public ::testing::WithParamInterface<std::tuple<Kind, Look>> {
protected:
    void SetUp() override {
        CaptionBar::SetUp();
        UseLook(std::get<1>(GetParam()));
    }
    const Kind& ThisKind() const { return std::get<0>(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(KindsLooks, CaptionBarInLooks,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kivo::test::kLooks)),
                         [](const auto& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) +
                                    std::get<1>(AInfo.param).Name;
                         });

TEST_P(CaptionBarInLooks, PressAndReleaseOnTheButtonClickItOnceAndNeverMoveTheWindow) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    int clicks = 0;
    kind.OnClick(component, [&] { ++clicks; });
    const RECT before = WindowRect();
    MoveTo(Centre(kind, component));
    EXPECT_TRUE(kind.Hot(component));
    Press();
    EXPECT_TRUE(kind.Down(component));
    EXPECT_EQ(clicks, 0);
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(kind.Down(component));
    // After the click the hover is found afresh at (0, 0): off the caption.
    EXPECT_FALSE(kind.Hovered(component));
    const RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after)) << "the system never saw the press";
    delete Form; // the handler holds this test's locals
}

TEST_P(CaptionBarInLooks, APressElsewhereInTheCaptionMovesTheWindow) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    const RECT before = WindowRect();
    const POINT p = CaptionPoint();
    MoveTo(p);
    EXPECT_FALSE(kind.Hovered(component));
    Then([] { sim::MouseMove(700, 400); });
    Then([] { sim::MouseUp(); });
    Press();
    const RECT after = WindowRect();
    EXPECT_NEAR(after.left - before.left, 700 - p.x, 1);
    EXPECT_NEAR(after.top - before.top, 400 - p.y, 1);
}

// On glass the frame's caption buttons are drawn by the system but hit-tested by the program:
// the component answers HTCAPTION for them. In the other looks the system's codes stay, and
// on Windows 11, whose snap layouts open over a maximise button that answers HTMAXBUTTON.
TEST_P(CaptionBarInLooks, OnGlassTheCaptionButtonsAreCaptionToTheProgram) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    const auto& look = std::get<1>(GetParam());
    const bool glass = look.Composition && look.Build < 22000;
    struct Case {
        int FromRight; // window x counted from the right edge
        LRESULT System;
    };
    // Windows 7's buttons are SM_CXSIZE (26) wide inside a 4-pixel frame, the flat frames' 46
    // inside 8 pixels.
    const int frame = look.Major >= 10 ? 8 : 4, width = look.Major >= 10 ? 46 : 26;
    const Case cases[] = {{frame + width * 2 + width / 2, HTMINBUTTON},
                          {frame + width + width / 2, HTMAXBUTTON},
                          {frame + width / 2, HTCLOSE}};
    const RECT w = WindowRect();
    for (const Case& c : cases) {
        const POINT p{w.right - c.FromRight, w.top + 12};
        ASSERT_EQ(SystemHitTest(p), c.System);
        EXPECT_EQ(SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)),
                  glass ? HTCAPTION : c.System);
    }
    // Over the button the system's own code stays, and the hit test hovers it.
    const POINT c = Centre(kind, component);
    EXPECT_EQ(SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), HTCAPTION);
    EXPECT_TRUE(kind.Hot(component));
}

// A second press in time and place comes as WM_NCLBUTTONDBLCLK. On the button it is a second
// press: two presses, two clicks, and the system, which would maximise, never sees it.
TEST_P(CaptionBarInLooks, ADoubleClickOnTheButtonIsTwoClicksAndNeverMaximises) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    int clicks = 0;
    int presses = 0;
    kind.OnClick(component, [&] { ++clicks; });
    kind.SetOnMouseDown(component, TMouseEvent::FromLambda([&](TObject*, TMouseButton, TShiftState,
                                                               int, int) { ++presses; }));
    std::vector<UINT> arrived;
    const HWND window = Window();
    sim::SetMessageHook([&arrived, window](HWND AWnd, UINT AMsg, WPARAM, LPARAM) {
        if (AWnd == window && (AMsg == WM_NCLBUTTONDOWN || AMsg == WM_NCLBUTTONDBLCLK))
            arrived.push_back(AMsg);
    });
    const RECT before = WindowRect();
    MoveTo(Centre(kind, component));
    sim::DoubleClick();
    sim::PumpMessages();
    sim::SetMessageHook({});
    ASSERT_EQ(arrived, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(kind.Down(component));
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_FALSE(IsZoomed(Window()));
    const RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after));
    delete Form; // the handlers hold this test's locals
}

// Anywhere else in the caption a double click stays the system's: it maximises, and the next
// one restores.
TEST_P(CaptionBarInLooks, ADoubleClickOnTheCaptionBesideTheBarMaximisesAndRestores) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    int clicks = 0;
    kind.OnClick(component, [&] { ++clicks; });
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        ASSERT_EQ(IsZoomed(Window()) != FALSE, maximised);
        const POINT p = CaptionPoint(); // afresh for the window as it is now
        ASSERT_EQ(SystemHitTest(p), HTCAPTION);
        ASSERT_FALSE(kind.ScreenRect(component).Contains(TPoint{p.x, p.y}));
        MoveTo(p);
        sim::DoubleClick();
        sim::PumpMessages();
        EXPECT_EQ(IsZoomed(Window()) != FALSE, !maximised);
        EXPECT_EQ(Form->WindowState(), maximised ? wsNormal : wsMaximized);
        Wait();
    }
    EXPECT_EQ(clicks, 0);
    sim::ComposeScreen();
    sim::WriteScreenPng(kivo::test::OutputPath(
        "caption_bar/" + kivo::test::kFlavourName + "/dblclick_" + kind.Name +
        std::get<1>(GetParam()).Name + "_CaptionBesideTheBar.png"));
    delete Form; // the handler holds this test's locals
}

// Without a click handler nothing runs, so no closing hit test moves the hover: the button is
// left hovered under the still mouse, and drawn so.
TEST_P(CaptionBarKinds, WithoutAClickHandlerAReleaseLeavesTheButtonHovered) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    MoveTo(Centre(kind, component));
    Press();
    Release();
    EXPECT_TRUE(kind.Hot(component));
    EXPECT_EQ(AtButton(kind, component), Opaque(clLime));
}

// ---- Over the icon -----------------------------------------------------------------------------

// At the left end the button lies over the icon, whose hit-test code is HTSYSMENU: with
// AllowSystemMenu the system gets the press and opens its menu, without it the button does.
TEST_P(CaptionBarKinds, AllowSystemMenuDecidesWhoGetsAPressOverTheIcon) {
    const Kind& kind = GetParam();
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "AllowSystemMenu" : "no system menu");
        TComponent* component = Make(kind, nullptr, false, 0);
        kind.SetAllowSystemMenu(component, allow);
        const POINT p = AtWindow(12, 10);
        ASSERT_EQ(SystemHitTest(p), HTSYSMENU);
        ASSERT_TRUE(kind.ScreenRect(component).Contains(TPoint{p.x, p.y}));
        MoveTo(p);
        ASSERT_TRUE(kind.Hot(component)) << "shown hovered either way";
        bool menuOpen = false;
        Then([&] {
            menuOpen = sim::MenuOpen();
            sim::DismissMenu();
        });
        Press();
        ClearSteps();
        EXPECT_EQ(menuOpen, allow);
        EXPECT_EQ(kind.Down(component), !allow);
        if (allow) {
            EXPECT_TRUE(kind.Hot(component));
        }
        Release();
        Wait();
        delete Form;
        Events.clear();
    }
}

// A button that lies over the icon and the caption: pressed on the caption, released over the
// icon, where with AllowSystemMenu the component may not take the mouse. The release is
// swallowed: no click, and the system does not get it either.
TEST_P(CaptionBarKinds, AReleaseOverTheIconIsSwallowedWithAllowSystemMenu) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 0);
    int clicks = 0;
    kind.OnClick(component, [&] { ++clicks; });
    const TRect r = kind.ScreenRect(component);
    const int y = (r.Top + r.Bottom) / 2;
    const POINT onCaption{r.Right - 2, y};
    const POINT onIcon = AtWindow(12, y - WindowRect().top);
    ASSERT_EQ(SystemHitTest(onCaption), HTCAPTION);
    ASSERT_EQ(SystemHitTest(onIcon), HTSYSMENU);
    ASSERT_TRUE(r.Contains(TPoint{onIcon.x, onIcon.y}));

    MoveTo(onCaption);
    Press();
    ASSERT_TRUE(kind.Down(component));
    MoveTo(onIcon);
    ASSERT_TRUE(kind.Hovered(component));
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(sim::MenuOpen()) << "the system did not get the release either";
    // Still down, and drawn so, until a hit test finds the mouse off it.
    EXPECT_TRUE(kind.Down(component));
    EXPECT_EQ(SurfaceAt(onIcon), Opaque(clBlue));
    MoveTo(CaptionPoint());
    EXPECT_FALSE(kind.Down(component));
    EXPECT_FALSE(kind.Hovered(component));
    EXPECT_EQ(SurfaceAt(onIcon), Opaque(clRed));
    EXPECT_EQ(clicks, 0);
    delete Form; // the handler holds this test's locals
}

// ---- The drop-down menu ------------------------------------------------------------------------

TEST_P(CaptionBarKinds, TheDropDownMenuOpensBelowTheButtonWhileItIsDownAndClicksNothing) {
    const Kind& kind = GetParam();
    int chosen = 0;
    TPopupMenu* menu = NewMenu(chosen);
    TComponent* component = Make(kind, menu, false, 40);
    int clicks = 0;
    kind.OnClick(component, [&] { ++clicks; });
    MoveTo(Centre(kind, component));
    // Below the picture area as it is drawn pressed.
    TRect r;
    bool downWhileOpen = false;
    std::uint32_t pixelWhileOpen = 0;
    Then([&] {
        r = kind.ScreenRect(component);
        downWhileOpen = sim::MenuOpen() && kind.Down(component);
        pixelWhileOpen = AtButton(kind, component);
        sim::ChooseMenuItem(u"First");
    });
    Press();
    EXPECT_TRUE(downWhileOpen);
    EXPECT_EQ(pixelWhileOpen, Opaque(clBlue));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(Menus(), std::vector<std::string>{"menu: " + std::to_string(r.Left) + " " +
                                                std::to_string(r.Bottom)});
    // The closing hit test at (0, 0) drew the button normal; the system's move at the still
    // cursor then hovered it again, as a person sees it with the mouse still on it.
    EXPECT_TRUE(kind.Hot(component));
    EXPECT_EQ(AtButton(kind, component), Opaque(clLime));
    // The release finds nothing down: no click.
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(kind.Hot(component));
    delete Form; // the handlers hold this test's locals
    delete menu;
}

// A press outside an open menu closes it and then reaches the window under it. On the button
// whose menu is open, that press only closes the menu: it must not open the menu again, or the
// button could never close its own menu. At once it is also a double click in time and place.
TEST_P(CaptionBarKinds, ThePressThatClosesTheButtonsOwnMenuOpensNothing) {
    const Kind& kind = GetParam();
    for (const DWORD delay : {0u, 1000u}) {
        SCOPED_TRACE(delay);
        int chosen = 0;
        TPopupMenu* menu = NewMenu(chosen);
        TComponent* component = Make(kind, menu, false, 40);
        int clicks = 0;
        kind.OnClick(component, [&] { ++clicks; });
        MoveTo(Centre(kind, component));
        Events.clear();
        Then([&] {
            const POINT p = Centre(kind, component);
            sim::AdvanceClock(delay);
            sim::MouseMove(p.x, p.y);
            sim::MouseDown();
            sim::MouseUp();
        });
        Then([] { sim::DismissMenu(); }); // only a menu opened again waits for this
        Press();
        EXPECT_EQ(MenusOpened(), 1);
        EXPECT_FALSE(sim::MenuOpen());
        EXPECT_EQ(chosen, 0);
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(kind.Down(component));
        EXPECT_EQ(Form->WindowState(), wsNormal);
        EXPECT_FALSE(IsZoomed(Window()));
        ClearSteps();
        delete Form;
        delete menu;
        Wait();
    }
}

// ---- Hints -------------------------------------------------------------------------------------

// The hint clock on one button, with the application's pauses: it shows on the first mouse move
// after HintPause, hides after HintHidePause, does not come back while the hover stays, and
// starts again when the mouse goes away and comes back. A press releases the hint window, and
// so does ShowHint False.
TEST_P(CaptionBarKinds, HintsFollowTheManualClock) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetHint(component, u"Application menu");
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    auto window = [&] { return kind.Bar(component).HintWindow(); };

    POINT p = Centre(kind, component);
    MoveTo(p);
    ASSERT_NE(window(), nullptr) << "the pause starts with the hover";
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
    EXPECT_NE(window(), nullptr);
    EXPECT_EQ(Hints().size(), 1u);
    sim::AdvanceClock(1);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(window(), nullptr) << "hidden after HintHidePause";
    sim::AdvanceClock(5000);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints().size(), 1u) << "not again while the hover stays";

    // Away and back starts the pause again.
    MoveTo(CaptionPoint());
    MoveTo(p);
    sim::AdvanceClock(500);
    MoveTo(POINT{++p.x, p.y});
    ASSERT_EQ(Hints().size(), 2u);

    // A press releases the window. With the mouse still on the button, whether a hint comes
    // again is the component's (see HintAgainAfterAClick).
    Press();
    EXPECT_EQ(window(), nullptr);
    Release();
    sim::AdvanceClock(1000);
    MoveTo(POINT{++p.x, p.y});
    const std::size_t shown = kind.HintAgainAfterAClick ? 3u : 2u;
    EXPECT_EQ(Hints().size(), shown);

    // ShowHint False releases a waiting window, and no hint comes.
    MoveTo(CaptionPoint());
    MoveTo(p);
    ASSERT_NE(window(), nullptr);
    kind.SetShowHint(component, false);
    EXPECT_EQ(window(), nullptr);
    sim::AdvanceClock(1000);
    MoveTo(POINT{++p.x, p.y});
    EXPECT_EQ(Hints().size(), shown);
}

// The application owns the hint window and frees what it owns when the program ends, which may
// come before the component is freed: the component must forget the window, not free it again.
TEST_P(CaptionBarKinds, AHintWindowFreedByTheApplicationIsForgotten) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetHint(component, u"Menu");
    MoveTo(Centre(kind, component));
    THintWindow* window = kind.Bar(component).HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), Application);
    delete window;
    EXPECT_EQ(kind.Bar(component).HintWindow(), nullptr);
    MoveTo(CaptionPoint()); // ReleaseHint with nothing to release
    delete Form;
}

// ---- Activation --------------------------------------------------------------------------------

// Another form in front: the bar forgets the hover and the press and is repainted in its normal
// state; what becomes of a showing hint is the component's (see ActivationKeepsTheHint).
TEST_P(CaptionBarKinds, AnActivationChangeDropsTheHoverAndThePress) {
    const Kind& kind = GetParam();
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "pressed" : "hovered with a hint showing");
        TComponent* component = Make(kind, nullptr, false, 40);
        POINT p = Centre(kind, component);
        MoveTo(p);
        if (pressed) {
            Press();
            ASSERT_TRUE(kind.Down(component));
        } else {
            kind.SetHint(component, u"Menu");
            MoveTo(CaptionPoint());
            MoveTo(p);
            sim::AdvanceClock(Application->HintPause());
            MoveTo(POINT{++p.x, p.y});
            ASSERT_EQ(Hints().size(), 1u);
            ASSERT_NE(kind.Bar(component).HintWindow(), nullptr);
            // Pressed, moved away (which releases the hint with the state) and back: hovered,
            // with the hint showing again.
            Press();
            ASSERT_TRUE(kind.Down(component));
            MoveTo(CaptionPoint());
            MoveTo(p);
            sim::AdvanceClock(Application->HintPause());
            MoveTo(POINT{++p.x, p.y});
            ASSERT_EQ(Hints().size(), 2u);
            ASSERT_TRUE(kind.Hot(component));
        }

        auto* other = new TForm(Application);
        other->SetBounds(600, 400, 200, 150);
        other->Show();
        EXPECT_FALSE(kind.Hovered(component));
        EXPECT_FALSE(kind.Down(component));
        EXPECT_EQ(AtButton(kind, component), Opaque(clRed))
            << "repainted by the frame repaint that followed";
        if (!pressed) {
            EXPECT_EQ(kind.Bar(component).HintWindow() != nullptr, kind.ActivationKeepsTheHint);
        }
        Release();
        Wait();
        delete other;
        delete Form;
        Events.clear();
    }
}

// ---- A disabled button -------------------------------------------------------------------------

// Never hovered nor pressed: a press on it is the system's and moves the window, and the
// component's mouse events still come.
TEST_P(CaptionBarKinds, ADisabledButtonIsNeverHoveredButTheMouseEventsStillCome) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    int clicks = 0;
    kind.OnClick(component, [&] { ++clicks; });
    kind.SetEnabled(component, false);
    std::vector<std::string> seen;
    kind.SetOnMouseMove(component,
                        TMouseMoveEvent::FromLambda([&](TObject* S, TShiftState, int X, int Y) {
                            EXPECT_EQ(S, component);
                            seen.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
                        }));
    kind.SetOnMouseDown(component, TMouseEvent::FromLambda([&](TObject* S, TMouseButton B,
                                                               TShiftState, int X, int Y) {
                            EXPECT_EQ(S, component);
                            EXPECT_EQ(B, mbLeft);
                            seen.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
                        }));
    const POINT p = Centre(kind, component);
    const std::string at = At(p);
    const std::string atNext = At(POINT{p.x + 1, p.y});
    MoveTo(p);
    EXPECT_FALSE(kind.Hovered(component));
    MoveTo(POINT{p.x + 1, p.y});
    EXPECT_FALSE(kind.Hovered(component));

    const RECT before = WindowRect();
    Then([] { sim::MouseMove(300, 250); });
    Then([] { sim::MouseUp(); });
    Press();
    const RECT after = WindowRect();
    // The move loop follows the mouse from the press (to a pixel).
    EXPECT_NEAR(after.left - before.left, 300 - (p.x + 1), 1);
    EXPECT_NEAR(after.top - before.top, 250 - p.y, 1);
    EXPECT_FALSE(kind.Down(component));
    EXPECT_FALSE(kind.Hovered(component));
    EXPECT_EQ(clicks, 0);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "move " + at);
    EXPECT_EQ(seen[1], "move " + atNext);
    EXPECT_EQ(seen[2], "down " + atNext);
    delete Form; // the handlers hold this test's locals
}

// ---- Classic non-client painting ---------------------------------------------------------------

// Without glass the system paints the frame, withholding the bar (and the caption strip when the
// component has the caption), and the component paints what was withheld. The frame is filled
// with a marker first: what nobody paints stays the marker.
TEST_P(CaptionBarKinds, ClassicNcPaintLeavesTheBarToTheComponent) {
    const Kind& kind = GetParam();
    // Plain GDI fills leave alpha 0: colours are compared without it.
    const std::uint32_t marker = kivo::test::RgbOf(clFuchsia);
    using kivo::test::Rgb;
    for (const TKivoShowCaptionPos pos : {kscpNone, kscpAfterButtons, kscpHidden}) {
        for (const bool region : {false, true}) {
            for (const bool themes : {false, true}) {
                const std::string name = std::string(pos == kscpNone     ? "none"
                                                     : pos == kscpHidden ? "hidden"
                                                                         : "after") +
                                         (region ? "_region" : "_whole") +
                                         (themes ? "_themed" : "");
                SCOPED_TRACE(name);
                UseLook(false, themes);
                TComponent* component = Make(kind, nullptr, false, 40);
                kind.SetShowCaption(component, pos);
                sim::PumpMessages();
                const RECT w = WindowRect();
                const int width = w.right - w.left;
                {
                    HDC dc = GetWindowDC(Window());
                    const winutil::BrushObject brush(CreateSolidBrush(ColorToRGB(clFuchsia)));
                    const RECT all{0, 0, width, w.bottom - w.top};
                    FillRect(dc, &all, brush.Get());
                    ReleaseDC(Window(), dc);
                }
                kivo::test::Image during;
                kind.OnBeforeDraw(component, [&] {
                    if (during.Empty())
                        during = Surface();
                });
                // The region: the top of the window (bar and caption) and the left border.
                HRGN update = CreateRectRgn(w.left, w.top, w.right, w.top + 30);
                HRGN left = CreateRectRgn(w.left, w.top, w.left + 4, w.bottom);
                CombineRgn(update, update, left, RGN_OR);
                DeleteObject(left);
                const std::size_t objects = sim::LiveGdiObjects();
                Form->Perform(WM_NCPAINT, region ? reinterpret_cast<WPARAM>(update) : 1, 0);
                EXPECT_EQ(sim::LiveGdiObjects(), objects) << "every region made is deleted";
                DeleteObject(update);

                ASSERT_FALSE(during.Empty());
                const TRect bar = kind.BarCover(component);
                const int spare = width - 4 - 3 * 26 - 20; // caption, right of the bar
                // While the component starts: the system has painted its frame, not the bar.
                EXPECT_EQ(Rgb(during.At(bar.Left + 2, bar.Top + 2)), marker);
                EXPECT_EQ(Rgb(during.At(bar.Left + 1, bar.Bottom - 1)), marker);
                EXPECT_NE(Rgb(during.At(1, 100)), marker);
                EXPECT_EQ(Rgb(during.At(spare, 12)) == marker, pos != kscpNone)
                    << "the caption strip is withheld when the component has the caption";
                // Afterwards the bar is painted: its background and the button; outside the
                // region nothing was.
                const kivo::test::Image after = Surface();
                const POINT c = Centre(kind, component);
                EXPECT_EQ(after.At(c.x - w.left, c.y - w.top), Opaque(clRed));
                EXPECT_NE(Rgb(after.At(bar.Left + 1, bar.Bottom - 1)), marker);
                EXPECT_NE(Rgb(after.At(bar.Left + 2, bar.Bottom - 1)), marker);
                EXPECT_NE(Rgb(after.At(spare, 12)), marker);
                EXPECT_EQ(Rgb(after.At(width - 2, 100)) == marker, region);
                sim::ComposeScreen();
                sim::WriteScreenPng(
                    kivo::test::OutputPath("caption_bar/" + kivo::test::kFlavourName + "/" +
                                           kind.Name + "_classic_ncpaint_" + name + ".png"));
                delete Form;
            }
        }
    }
}

// A classic WM_NCPAINT whose region misses the bar paints no button; one over the bar paints
// them all. Either way the caller's region comes back in the message and the component's own
// regions are gone.
TEST_P(CaptionBarKinds, AClassicRegionThatMissesTheBarLeavesItAlone) {
    const Kind& kind = GetParam();
    UseLook(kivo::test::kClassic);
    TComponent* component = Make(kind, nullptr, false, 40);
    int paints = 0;
    kind.OnDraw(component, [&] { ++paints; });
    const RECT w = WindowRect();
    // The bottom border only.
    HRGN region = CreateRectRgn(w.left, w.bottom - 4, w.right, w.bottom);
    const std::size_t objects = sim::LiveGdiObjects();
    TMessage message{WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0, 0};
    Form->WindowProc()(message);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(message.WParam, reinterpret_cast<WPARAM>(region));
    EXPECT_EQ(sim::LiveGdiObjects(), objects);
    // A region over the bar.
    SetRectRgn(region, w.left, w.top, w.right, w.top + 30);
    message.WParam = reinterpret_cast<WPARAM>(region);
    Form->WindowProc()(message);
    EXPECT_EQ(paints, kind.Buttons);
    EXPECT_EQ(message.WParam, reinterpret_cast<WPARAM>(region));
    EXPECT_EQ(sim::LiveGdiObjects(), objects);
    DeleteObject(region);
    // No region: the whole frame.
    Form->Perform(WM_NCPAINT, 0, 0);
    EXPECT_EQ(paints, 2 * kind.Buttons);
    delete Form; // the handler holds this test's locals
}

// ---- Attachment and the kept caption -----------------------------------------------------------

// With kscpNone the component keeps the form's caption and the window's text stays empty, also
// when the caption changes; leaving kscpNone writes the kept caption back, moving between the
// drawing positions leaves the text alone, and so does attaching with kscpHidden. Detaching
// gives the kept caption back.
TEST_P(CaptionBarKinds, ShowCaptionTransitionsKeepTheCaption) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    const auto kept = [&] { return kind.Bar(component).FormCaption(); };
    EXPECT_EQ(WindowText(), u"");
    EXPECT_EQ(kept(), u"Caption bar test");

    kind.SetShowCaption(component, kscpAfterButtons);
    EXPECT_EQ(WindowText(), u"Caption bar test");
    kind.SetShowCaption(component, kscpHidden);
    EXPECT_EQ(WindowText(), u"Caption bar test");
    kind.SetShowCaption(component, kscpNone);
    EXPECT_EQ(WindowText(), u"");
    EXPECT_EQ(kept(), u"Caption bar test");

    // A new caption while kscpNone: captured, the window text stays empty.
    Form->SetCaption(u"Renamed");
    EXPECT_EQ(WindowText(), u"");
    EXPECT_EQ(kept(), u"Renamed");
    // Not kscpNone: the text goes through as it is.
    for (const TKivoShowCaptionPos pos : {kscpAfterButtons, kscpHidden}) {
        kind.SetShowCaption(component, pos);
        const String caption = pos == kscpHidden ? u"Shown, hidden" : u"Shown";
        Form->SetCaption(caption);
        EXPECT_EQ(WindowText(), caption);
        EXPECT_EQ(kept(), caption);
    }

    // Detaching writes the kept caption back; kscpHidden attaches without touching the text.
    kind.SetShowCaption(component, kscpNone);
    EXPECT_EQ(WindowText(), u"");
    kind.SetVisible(component, false);
    EXPECT_EQ(WindowText(), u"Shown, hidden");
    kind.SetShowCaption(component, kscpHidden);
    kind.SetVisible(component, true);
    EXPECT_EQ(WindowText(), u"Shown, hidden");
}

// Attaching again while attached keeps the one saved procedure (the form's previous one, here a
// logging one) and the kept caption: a message passes the component once and reaches the saved
// procedure once. Detaching gives both back.
TEST_P(CaptionBarKinds, RepeatedAttachKeepsOneSavedProcedureAndTheCaption) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    const TWndMethod own = Form->WindowProc();
    kind.SetVisible(component, false);
    ASSERT_FALSE(Form->WindowProc() == own);
    Log.Install(Form);
    const TWndMethod logging = Form->WindowProc();
    kind.SetVisible(component, true);
    kind.SetVisible(component, true);

    EXPECT_TRUE(kind.Bar(component).FormWndProc() == logging);
    EXPECT_FALSE(kind.Bar(component).FormWndProc() == own);
    EXPECT_TRUE(Form->WindowProc() == own);
    EXPECT_EQ(kind.Bar(component).FormCaption(), u"Caption bar test");
    Log.Seen.clear();
    Form->Perform(WM_APP + 1, 0, 0);
    EXPECT_EQ(Log.Count(WM_APP + 1), 1);

    kind.SetVisible(component, false);
    EXPECT_TRUE(Form->WindowProc() == logging);
    EXPECT_EQ(WindowText(), u"Caption bar test");
}

// ---- GDI objects -------------------------------------------------------------------------------

// No paint leaks a GDI object: not after many hover changes through the system, nor when a
// drawing handler raises, called directly (the exception comes through) or through the system
// (the application shows the error).
TEST_P(CaptionBarInLooks, NoPaintLeaksAGdiObjectNotAfterManyHoversNorWhenAHandlerRaises) {
    const Kind& kind = ThisKind();
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetShowCaption(component, kscpAfterButtons);
    sim::PumpMessages();
    const POINT on = Centre(kind, component);
    const POINT off = CaptionPoint();
    // Each picture makes its bitmap handle when first drawn, and keeps it.
    MoveTo(on);
    MoveTo(off);
    const std::size_t objects = sim::LiveGdiObjects();
    for (int i = 0; i < 5000; ++i) {
        MoveTo(on);
        MoveTo(off);
    }
    EXPECT_EQ(sim::LiveGdiObjects(), objects) << "after 10,000 hover changes";

    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "OnBeforeDrawButton" : "OnDrawButton");
        const auto raise = [] { throw std::runtime_error("handler failed"); };
        (before ? kind.OnBeforeDraw : kind.OnDraw)(component, raise);
        EXPECT_THROW(kind.PaintBar(component), std::runtime_error);
        EXPECT_THROW(kind.PaintButton(component), std::runtime_error);
        EXPECT_EQ(sim::LiveGdiObjects(), objects);
        Events.clear();
        MoveTo(on);
        MoveTo(off);
        EXPECT_EQ(sim::LiveGdiObjects(), objects);
        EXPECT_FALSE(Events.empty());
        kind.OnBeforeDraw(component, {});
        kind.OnDraw(component, {});
    }
}

// ---- Glass -------------------------------------------------------------------------------------

// On glass the component clears the frame to transparent black (the borders, the empty caption,
// the caption buttons' strip) and draws its button; the client area stays the form's.
// A setting changed while the program runs (the visual style, composition, the caption font, a
// caption colour): the component follows at once, and the screen is then what a fresh start in
// the new setting shows, in each direction, with no GDI object left behind.
TEST_P(CaptionBarKinds, ASettingChangedWhileRunningDrawsAsAFreshStartInIt) {
    const Kind& kind = GetParam();
    struct Setting {
        const char* Name;
        std::function<void()> Before; // set before the form is made
        std::function<bool()> Change; // changed while it runs
    };
    const auto look = [this](const Look& ALook) {
        return Setting{ALook.Name, [this, ALook] { UseLook(ALook); },
                       [ALook] {
                           const bool themes = sim::ChangeThemes(ALook.Themes);
                           const bool composition = sim::ChangeComposition(ALook.Composition);
                           return themes || composition;
                       }};
    };
    const COLORREF caption = sim::GetSettings().SysColors[COLOR_ACTIVECAPTION];
    const Setting largerFont{"larger caption font",
                             [] { sim::GetSettings().CaptionFontHeight = -15; },
                             [] { return sim::ChangeCaptionFont(-15); }};
    const Setting normalFont{"normal caption font",
                             [] { sim::GetSettings().CaptionFontHeight = -12; },
                             [] { return sim::ChangeCaptionFont(-12); }};
    const Setting redCaption{
        "red caption", [] { sim::GetSettings().SysColors[COLOR_ACTIVECAPTION] = RGB(160, 0, 0); },
        [] { return sim::ChangeSysColor(COLOR_ACTIVECAPTION, RGB(160, 0, 0)); }};
    const Setting usualCaption{
        "usual caption", [caption] { sim::GetSettings().SysColors[COLOR_ACTIVECAPTION] = caption; },
        [caption] { return sim::ChangeSysColor(COLOR_ACTIVECAPTION, caption); }};
    // Each step from the one before it; the first is where the run starts.
    const std::vector<Setting> steps = {
        look(kivo::test::kGlass),
        look(kivo::test::kThemed),
        look(kivo::test::kClassic),
        look(kivo::test::kGlass),
        look(kivo::test::kClassic),
        largerFont,
        look(kivo::test::kThemed),
        normalFont,
        look(kivo::test::kClassic),
        redCaption,
        usualCaption,
        look(kivo::test::kThemed),
    };
    const auto start = [&](std::size_t AUpTo) {
        for (std::size_t i = 0; i <= AUpTo; ++i)
            steps[i].Before();
        TComponent* component = Make(kind, nullptr, false, 40);
        kind.SetShowCaption(component, kscpAfterButtons);
        sim::PumpMessages();
    };
    // The fresh starts, one per step.
    const sim::Settings initial = sim::GetSettings();
    std::vector<kivo::test::Image> fresh;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        start(i);
        fresh.push_back(ComposedScreen());
        delete Form;
        Form = nullptr;
        sim::GetSettings() = initial;
    }

    start(0);
    const std::size_t objects = sim::LiveGdiObjects();
    for (std::size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE(std::string(steps[i - 1].Name) + " to " + steps[i].Name);
        ASSERT_TRUE(steps[i].Change());
        sim::PumpMessages();
        const kivo::test::Image now = ComposedScreen();
        ASSERT_EQ(now.Pixels.size(), fresh[i].Pixels.size());
        std::size_t differ = 0;
        for (std::size_t p = 0; p < now.Pixels.size(); ++p)
            differ += now.Pixels[p] != fresh[i].Pixels[p] ? 1 : 0;
        EXPECT_EQ(differ, 0u);
        if (differ != 0) {
            kivo::test::WritePng(
                now, kivo::test::OutputPath("caption_bar/changed_" + std::to_string(i) + ".png"));
            kivo::test::WritePng(fresh[i], kivo::test::OutputPath("caption_bar/fresh_" +
                                                                  std::to_string(i) + ".png"));
        }
    }
    // Back where it started, every object made on the way is gone again.
    ASSERT_TRUE(steps.front().Change());
    sim::PumpMessages();
    EXPECT_FALSE(steps.front().Change()) << "nothing is told when nothing changes";
    EXPECT_EQ(sim::LiveGdiObjects(), objects);
}

// ---- The flat frames of Windows 10 and 11 -------------------------------------------------------

void SetFollowAppMode(TComponent* AComponent, bool AValue) {
    if (auto* toolbar = dynamic_cast<TKivoToolbar*>(AComponent))
        toolbar->SetFollowAppMode(AValue);
    else
        AsMenuButton(AComponent)->SetFollowAppMode(AValue);
}

bool FrameDark(HWND AWindow) {
    BOOL dark = FALSE;
    EXPECT_EQ(DwmGetWindowAttribute(AWindow, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark),
              S_OK);
    return dark != FALSE;
}

// The bar starts inside the eight-pixel frame (the padded border included, whether the program
// sees it in SM_CXPADDEDBORDER or inside SM_CXFRAME) under the one-pixel border, and the
// caption text stops short of the caption buttons' real bounds.
TEST_P(CaptionBarKinds, OnFlatFramesTheBarStandsInsideTheFrameClearOfTheCaptionButtons) {
    const Kind& kind = GetParam();
    for (const auto& look : {kivo::test::kWindows10, kivo::test::kWindows11}) {
        for (const DWORD subsystem : {6u, 5u}) {
            SCOPED_TRACE(std::string(look.Name) + " subsystem " + std::to_string(subsystem));
            UseLook(look);
            sim::GetSettings().SubsystemMajor = subsystem;
            TComponent* component = Make(kind, nullptr, false, 40);
            kind.SetShowCaption(component, kscpAfterButtons);
            if (auto* toolbar = dynamic_cast<TKivoToolbar*>(component))
                toolbar->SetCaptionAlignment(taRightJustify);
            else
                AsMenuButton(component)->SetCaptionAlignment(taRightJustify);
            SetWindowTextW(Window(), u"A caption long enough to reach the caption buttons");
            sim::PumpMessages();
            const TRect cover = kind.BarCover(component);
            EXPECT_EQ(cover.Left, 8 + 40);
            EXPECT_EQ(cover.Top, 1);
            EXPECT_EQ(cover.Bottom, 30);
            RECT buttons{};
            ASSERT_EQ(DwmGetWindowAttribute(Window(), DWMWA_CAPTION_BUTTON_BOUNDS, &buttons,
                                            sizeof buttons),
                      S_OK);
            EXPECT_EQ(kind.Bar(component).Metrics().CaptionButtonsLeft(), buttons.left);
            // The component's own drawing stops at the text's end, 16 pixels before the buttons.
            const kivo::test::Image s = Surface();
            for (int x = buttons.left - 16; x < s.Width; ++x)
                for (int y = 0; y < 31; ++y)
                    ASSERT_EQ(s.At(x, y) >> 24, 0u) << "at (" << x << ", " << y << ")";
            bool text = false;
            for (int x = buttons.left - 60; x < buttons.left - 16 && !text; ++x)
                for (int y = 1; y < 31 && !text; ++y)
                    text = (s.At(x, y) >> 24) != 0;
            EXPECT_TRUE(text) << "the right-aligned caption ends there";
            delete Form;
            Form = nullptr;
        }
    }
}

// The app mode switched while the program runs, with FollowAppMode: the frame turns dark and
// light again, the caption text stays readable (light on dark, never black), and the screen
// after each switch is what a fresh start in that mode shows, with no GDI object left over.
// Without FollowAppMode the frame stays as the system draws it.
TEST_P(CaptionBarKinds, TheAppModeChangedWhileRunningDrawsAsAFreshStartInIt) {
    const Kind& kind = GetParam();
    for (const auto& look : {kivo::test::kWindows10, kivo::test::kWindows11}) {
        SCOPED_TRACE(look.Name);
        const auto start = [&](bool ALight) {
            UseLook(look);
            sim::GetSettings().AppsUseLightTheme = ALight;
            TComponent* component = Make(kind, nullptr, false, 40);
            SetFollowAppMode(component, true);
            kind.SetShowCaption(component, kscpAfterButtons);
            sim::PumpMessages();
            return component;
        };
        std::vector<kivo::test::Image> fresh;
        for (const bool light : {true, false}) {
            start(light);
            EXPECT_EQ(FrameDark(Window()), !light);
            fresh.push_back(ComposedScreen());
            delete Form;
            Form = nullptr;
        }
        // Dark: the text the component draws over the caption is light, nothing is black.
        {
            const kivo::test::Image& dark = fresh[1];
            const RECT w{100, 100, 500, 300};
            int light = 0, black = 0;
            for (int x = w.left + 150; x < w.right - 150; ++x)
                for (int y = w.top + 1; y < w.top + 31; ++y) {
                    const std::uint32_t p = dark.At(x, y);
                    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    light += r > 200 && g > 200 && b > 200 ? 1 : 0;
                    black += r < 24 && g < 24 && b < 24 ? 1 : 0;
                }
            EXPECT_GT(light, 20);
            EXPECT_EQ(black, 0);
        }

        TComponent* component = start(true);
        const std::size_t objects = sim::LiveGdiObjects();
        for (const bool light : {false, true, false}) {
            SCOPED_TRACE(light ? "to light" : "to dark");
            ASSERT_TRUE(sim::ChangeAppMode(light));
            sim::PumpMessages();
            EXPECT_EQ(FrameDark(Window()), !light);
            const kivo::test::Image now = ComposedScreen();
            std::size_t differ = 0;
            for (std::size_t p = 0; p < now.Pixels.size(); ++p)
                differ += now.Pixels[p] != fresh[light ? 0 : 1].Pixels[p] ? 1 : 0;
            EXPECT_EQ(differ, 0u);
        }
        // Off, the frame the component darkened is given back light.
        SetFollowAppMode(component, false);
        sim::PumpMessages();
        EXPECT_FALSE(FrameDark(Window()));
        SetFollowAppMode(component, true);
        sim::PumpMessages();
        EXPECT_TRUE(FrameDark(Window()));
        ASSERT_TRUE(sim::ChangeAppMode(true));
        sim::PumpMessages();
        EXPECT_EQ(sim::LiveGdiObjects(), objects);
        delete Form;
        Form = nullptr;
    }
}

TEST_P(CaptionBarKinds, GlassClearsTheFrameAndLeavesTheClientAlone) {
    const Kind& kind = GetParam();
    UseLook(kivo::test::kGlass);
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetShowCaption(component, kscpAfterButtons);
    sim::PumpMessages();
    const kivo::test::Image s = Surface();
    const int w = s.Width;
    EXPECT_EQ(s.At(1, 100), 0u);
    EXPECT_EQ(s.At(w - 2, 100), 0u);
    EXPECT_EQ(s.At(w - 20, 10), 0u);
    EXPECT_EQ(s.At(100, s.Height - 2), 0u);
    EXPECT_EQ(AtButton(kind, component), Opaque(clRed));
    EXPECT_EQ(kivo::test::Rgb(s.At(4 + 50, 26 + 50)), kivo::test::RgbOf(clBtnFace));
    sim::ComposeScreen();
    sim::WriteScreenPng(kivo::test::OutputPath("caption_bar/" + kivo::test::kFlavourName + "/" +
                                               kind.Name + "_glass_after_buttons.png"));
}

} // namespace

// ---- The keyboard ----------------------------------------------------------------------------

namespace {

void SetKeyboardAccess(TComponent* AComponent, bool AValue) {
    if (auto* toolbar = dynamic_cast<TKivoToolbar*>(AComponent))
        toolbar->SetKeyboardAccess(AValue);
    else
        AsMenuButton(AComponent)->SetKeyboardAccess(AValue);
}

// Keys pressed in order and released in reverse, as a person holds a modifier.
void Keys(std::initializer_list<int> AKeys) {
    for (int key : AKeys)
        sim::KeyDown(key);
    for (auto key = std::rbegin(AKeys); key != std::rend(AKeys); ++key)
        sim::KeyUp(*key);
}

} // namespace

class CaptionBarKeyboard : public CaptionBar, public ::testing::WithParamInterface<Kind> {
protected:
    // AEnter's keys go in, then the desktop runs: every time it waits for input (keyboard mode
    // and menus wait in their own loops) the next step runs, checking and pressing what it
    // likes. Input ends after the last step. Answers how many steps ran.
    std::size_t RunKeys(std::initializer_list<int> AEnter,
                        std::vector<std::function<void()>> ASteps) {
        std::size_t next = 0;
        sim::SetInputProvider([&] {
            if (next >= ASteps.size())
                return false;
            ASteps[next++]();
            return true;
        });
        Keys(AEnter);
        sim::PumpMessages();
        sim::SetInputProvider({});
        sim::PumpMessages();
        return next;
    }
    // The focus cue on the component's first button: a dark ring on its edge, a light one
    // inside it.
    bool CueOnFirstButton(const Kind& AKind, TComponent* AComponent) const {
        const TRect r = AKind.ScreenRect(AComponent);
        // Opaque: on glass the clear ground is black too, with alpha 0.
        const std::uint32_t outer = SurfaceAt(POINT{r.Left, r.Top});
        const std::uint32_t inner = SurfaceAt(POINT{r.Left + 1, r.Top + 1});
        const std::uint32_t corner = SurfaceAt(POINT{r.Right - 1, r.Bottom - 1});
        return outer == 0xFF000000u && corner == 0xFF000000u && inner == 0xFFFFFFFFu;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, CaptionBarKeyboard, ::testing::ValuesIn(kKinds),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// F10, or Alt alone, puts the caption's buttons in keyboard mode: the cue on the first button,
// Left and Right round the ends, Home and End, and Enter clicks and leaves. Afterwards the bar
// looks as it did before, in every look.
TEST_P(CaptionBarKeyboard, MenuBarKeysWalkTheButtonsAndEnterClicks) {
    const Kind& kind = GetParam();
    for (const Look& look : kivo::test::kLooks) {
        for (const int enter : {VK_F10, VK_MENU}) {
            SCOPED_TRACE(std::string(look.Name) + (enter == VK_F10 ? " F10" : " Alt"));
            UseLook(look);
            TComponent* component = Make(kind, nullptr, false, 40);
            int clicks = 0;
            kind.OnClick(component, [&] { ++clicks; });
            const TKivoCaptionBar& bar = kind.Bar(component);
            const kivo::test::Image before = Surface();
            std::vector<int> focus;
            auto note = [&] { focus.push_back(bar.KeyboardFocus()); };
            bool cue = false;
            const std::size_t ran = RunKeys({enter}, {[&] {
                                                          note();
                                                          cue = CueOnFirstButton(kind, component);
                                                          Keys({VK_RIGHT});
                                                      },
                                                      [&] {
                                                          note();
                                                          Keys({VK_RIGHT});
                                                      },
                                                      [&] {
                                                          note();
                                                          Keys({VK_END});
                                                      },
                                                      [&] {
                                                          note();
                                                          Keys({VK_HOME});
                                                      },
                                                      [&] {
                                                          note();
                                                          Keys({VK_LEFT});
                                                      },
                                                      [&] {
                                                          note();
                                                          Keys({VK_HOME});
                                                          Keys({VK_RETURN});
                                                      },
                                                      [&] { note(); }});
            const int n = kind.Buttons;
            EXPECT_EQ(ran, 6u) << "Enter ends the mode";
            EXPECT_EQ(focus, (std::vector<int>{0, 1 % n, 0, n - 1, 0, n - 1}));
            EXPECT_TRUE(cue);
            EXPECT_EQ(clicks, 1);
            EXPECT_EQ(bar.KeyboardFocus(), -1);
            const kivo::test::Image after = Surface();
            EXPECT_TRUE(after.Pixels == before.Pixels) << "the cue is gone";
            delete Form;
            Form = nullptr;
        }
    }
}

// What ends keyboard mode without a click, and what then becomes of the key or the press: the
// keys that leave a menu bar are swallowed, anything else goes on as it would have.
TEST_P(CaptionBarKeyboard, EscapeAMouseActionOrAnotherKeyLeaves) {
    const Kind& kind = GetParam();
    struct Case {
        const char* Name;
        std::function<void()> Leave;
        std::function<void()> Check; // after the mode has ended
    };
    const Case cases[] = {
        {"Escape", [] { Keys({VK_ESCAPE}); }, {}},
        {"F10", [] { Keys({VK_F10}); }, {}},
        {"Alt", [] { Keys({VK_MENU}); }, {}},
        {"a press in the client area",
         [] {
             sim::MouseMove(300, 250);
             sim::MouseDown();
             sim::MouseUp();
         },
         [this] { EXPECT_EQ(Log.Count(WM_LBUTTONDOWN), 1) << "the press goes on to the form"; }},
        {"Alt+Space opens the system menu",
         [] {
             Keys({VK_MENU, VK_SPACE});
         },
         [this] { EXPECT_EQ(MenusOpened(), 1); }},
        {"Alt+F4 closes the form",
         [] {
             Keys({VK_MENU, VK_F4});
         },
         [this] { EXPECT_FALSE(IsWindowVisible(Window())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TComponent* component = Make(kind, nullptr, false, 40);
        Log.Install(Form);
        Log.Seen.clear();
        int clicks = 0;
        kind.OnClick(component, [&] { ++clicks; });
        Events.clear();
        const TKivoCaptionBar& bar = kind.Bar(component);
        int focus = -1, later = -1;
        RunKeys({VK_F10}, {[&] {
                               focus = bar.KeyboardFocus();
                               c.Leave();
                           },
                           [&] { later = bar.KeyboardFocus(); }});
        EXPECT_EQ(focus, 0) << "in keyboard mode";
        EXPECT_EQ(later, -1) << "the mode ended at once";
        EXPECT_EQ(bar.KeyboardFocus(), -1);
        EXPECT_EQ(clicks, 0);
        if (c.Check)
            c.Check();
        delete Form;
        Form = nullptr;
    }
}

// Down, or Enter, on a drop-down button opens its menu under the button, and the mode is over
// once the menu closes. A disabled button is passed over; with no button to reach, or
// KeyboardAccess False, the keys are the system's.
TEST_P(CaptionBarKeyboard, DropDownsDisabledButtonsAndTheRouteTurnedOff) {
    const Kind& kind = GetParam();
    for (const int open : {VK_DOWN, VK_RETURN}) {
        SCOPED_TRACE(open == VK_DOWN ? "Down" : "Enter");
        int chosen = 0;
        TComponent* component = Make(kind, NewMenu(chosen), false, 40);
        Events.clear();
        const kivo::test::Image before = Surface();
        bool menuOpen = false;
        RunKeys({VK_F10}, {[&] { Keys({open}); },
                           [&] {
                               menuOpen = sim::MenuOpen();
                               sim::ChooseMenuItem(u"First");
                           }});
        EXPECT_TRUE(menuOpen);
        EXPECT_EQ(chosen, 1);
        // The button the keys pressed comes back up with its menu, though the mouse never
        // hovered it.
        EXPECT_TRUE(Surface().Pixels == before.Pixels) << "the button stayed down";
        const TRect r = kind.ScreenRect(component);
        EXPECT_EQ(Menus(), std::vector<std::string>{"menu: " + std::to_string(r.Left) + " " +
                                                    std::to_string(r.Bottom)});
        EXPECT_EQ(kind.Bar(component).KeyboardFocus(), -1);
        delete Form;
        Form = nullptr;
    }

    // The first button disabled: the toolbar starts on its second, the menu button has none.
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetEnabled(component, false);
    int focus = -1;
    std::size_t ran = RunKeys({VK_F10}, {[&] {
                                  focus = kind.Bar(component).KeyboardFocus();
                                  Keys({VK_ESCAPE});
                              }});
    EXPECT_EQ(focus, kind.Buttons > 1 ? 1 : -1);
    EXPECT_EQ(ran, kind.Buttons > 1 ? 1u : 0u) << "no button, no mode";
    kind.SetEnabled(component, true);
    SetKeyboardAccess(component, false);
    ran = RunKeys({VK_F10}, {[&] { Keys({VK_ESCAPE}); }});
    EXPECT_EQ(ran, 0u) << "turned off, F10 is the system's";
    SetKeyboardAccess(component, true);
    ran = RunKeys({VK_MENU}, {[&] { Keys({VK_ESCAPE}); }});
    EXPECT_EQ(ran, 1u);
}

// The focused button's hint shows after the pause, under the button, as a hovered one's does,
// and goes with the mode.
TEST_P(CaptionBarKeyboard, TheFocusedButtonsHintShowsUnderIt) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetHint(component, u"Application menu");
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    Events.clear();
    std::size_t hintsEarly = 0, hintsLate = 0;
    bool windowDuring = false;
    RunKeys({VK_F10}, {[&] { sim::AdvanceClock(499); },
                       [&] {
                           hintsEarly = Hints().size();
                           sim::AdvanceClock(100);
                       },
                       [&] {
                           hintsLate = Hints().size();
                           windowDuring = kind.Bar(component).HintWindow() != nullptr;
                           Keys({VK_ESCAPE});
                       }});
    EXPECT_EQ(hintsEarly, 0u);
    EXPECT_EQ(hintsLate, 1u);
    EXPECT_TRUE(windowDuring);
    const TRect r = kind.ScreenRect(component);
    EXPECT_EQ(Hints(),
              std::vector<std::string>{"hint: " + std::to_string(r.Left) + " " +
                                       std::to_string(r.Bottom + 2) + " Application menu"});
    EXPECT_EQ(kind.Bar(component).HintWindow(), nullptr);
}

// In a mirrored window the arrows go where they point, Left to the next button, and the focused
// button's hint starts under its right edge.
TEST_P(CaptionBarKeyboard, InAMirroredWindowTheArrowsAndTheHintFollowTheBar) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    kind.SetHint(component, u"Application menu");
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    const HWND window = Form->Handle();
    kivo::test::MirrorWindow(window);
    const TKivoCaptionBar& bar = kind.Bar(component);
    RECT hint{};
    std::vector<int> focus;
    RunKeys({VK_F10}, {[&] { sim::AdvanceClock(600); },
                       [&] {
                           if (THintWindow* w = bar.HintWindow();
                               w != nullptr && w->HandleAllocated())
                               GetWindowRect(w->Handle(), &hint);
                           focus.push_back(bar.KeyboardFocus());
                           Keys({VK_LEFT});
                       },
                       [&] {
                           focus.push_back(bar.KeyboardFocus());
                           Keys({VK_RIGHT});
                       },
                       [&] {
                           focus.push_back(bar.KeyboardFocus());
                           Keys({VK_ESCAPE});
                       }});
    const int n = kind.Buttons;
    EXPECT_EQ(focus, (std::vector<int>{0, 1 % n, 0}));
    const TRect r = kind.ScreenRect(component);
    EXPECT_EQ(hint.right, r.Right);
    EXPECT_EQ(hint.top, r.Bottom + 2);
    EXPECT_GT(hint.right, hint.left);
}

// On glass the cue keeps off the compositor's caption buttons, as the buttons' pictures do: a
// button reaching under them shows its cue only left of them.
TEST_P(CaptionBarKeyboard, OnGlassTheCueKeepsOffTheCaptionButtons) {
    const Kind& kind = GetParam();
    UseLook(kivo::test::kGlass);
    TComponent* component = Make(kind, nullptr, false, 300);
    const int buttonsLeft = kind.Bar(component).Metrics().CaptionButtonsLeft();
    const TRect r = kind.ScreenRect(component);
    const RECT w = WindowRect();
    ASSERT_GT(r.Right - w.left, buttonsLeft) << "the first button reaches under the buttons";
    bool cue = false, clear = true;
    RunKeys({VK_F10}, {[&] {
                cue = CueOnFirstButton(kind, component);
                const kivo::test::Image s = Surface();
                for (int x = buttonsLeft; x < s.Width; ++x)
                    for (int y = r.Top - w.top; y < r.Bottom - w.top; ++y)
                        clear = clear && (s.At(x, y) >> 24) == 0;
                Keys({VK_ESCAPE});
            }});
    EXPECT_FALSE(cue) << "its right edge lies under the caption buttons";
    EXPECT_TRUE(clear);
}

// ---- Screen readers --------------------------------------------------------------------------

namespace {

// What a screen reader reads of one child of the title bar.
struct Read {
    std::u16string Name;
    long Role = 0;
    long State = 0;
    TRect Place;
    std::u16string Action;
};

Read ReadChild(IAccessible* ABar, long AChild) {
    Read r;
    BSTR text = nullptr;
    if (ABar->get_accName(winutil::ChildVariant(AChild), &text) == S_OK && text != nullptr)
        r.Name = winutil::Utf16(text);
    SysFreeString(text);
    text = nullptr;
    if (ABar->get_accDefaultAction(winutil::ChildVariant(AChild), &text) == S_OK && text != nullptr)
        r.Action = winutil::Utf16(text);
    SysFreeString(text);
    VARIANT v;
    VariantInit(&v);
    if (ABar->get_accRole(winutil::ChildVariant(AChild), &v) == S_OK)
        r.Role = v.lVal;
    VariantClear(&v);
    if (ABar->get_accState(winutil::ChildVariant(AChild), &v) == S_OK)
        r.State = v.lVal;
    VariantClear(&v);
    long x = 0, y = 0, w = 0, h = 0;
    if (ABar->accLocation(&x, &y, &w, &h, winutil::ChildVariant(AChild)) == S_OK)
        r.Place = TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w),
                        static_cast<int>(y + h));
    return r;
}

// The form's title-bar object, as a screen reader finds it (nullptr: none).
IAccessible* TitleBarOf(HWND AWindow) {
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(AWindow, static_cast<DWORD>(OBJID_TITLEBAR),
                                          winutil::IidAccessible, &object)))
        return nullptr;
    return static_cast<IAccessible*>(object);
}

} // namespace

// A screen reader finds the component's buttons in the title bar, before the system's own
// parts, in every look: names, roles, states and places as they show, a hit test in each, the
// order left to right. The toolbar's second button is a separator here.
TEST_P(CaptionBarKeyboard, AScreenReaderReadsTheButtonsBesideTheSystemsParts) {
    const Kind& kind = GetParam();
    for (const Look& look : kivo::test::kLooks) {
        SCOPED_TRACE(look.Name);
        UseLook(look);
        int chosen = 0;
        TComponent* component = Make(kind, NewMenu(chosen), false, 40);
        kind.SetHint(component, u"Application menu");
        if (auto* toolbar = dynamic_cast<TKivoToolbar*>(component)) {
            toolbar->Buttons()->Items(1)->SetCaption(u"-");
            sim::PumpMessages();
        }
        IAccessible* bar = TitleBarOf(Window());
        ASSERT_NE(bar, nullptr);
        long count = 0;
        ASSERT_EQ(bar->get_accChildCount(&count), S_OK);
        const long own = kind.Buttons;
        ASSERT_EQ(count, own + 3) << "the buttons, then minimise, maximise and close";

        const Read first = ReadChild(bar, 1);
        EXPECT_EQ(first.Name, u"Application menu");
        EXPECT_EQ(first.Role, ROLE_SYSTEM_BUTTONMENU);
        EXPECT_EQ(first.State, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_HASPOPUP);
        EXPECT_EQ(first.Action, u"Open");
        EXPECT_TRUE(first.Place == kind.ScreenRect(component));
        if (own > 1) {
            const Read separator = ReadChild(bar, 2);
            EXPECT_EQ(separator.Role, ROLE_SYSTEM_SEPARATOR);
            EXPECT_TRUE(separator.Name.empty() && separator.Action.empty());
            EXPECT_EQ(separator.State & STATE_SYSTEM_FOCUSABLE, 0);
        }
        const std::u16string system[] = {u"Minimize", u"Maximize", u"Close"};
        int lastRight = first.Place.Left;
        for (long i = 1; i <= count; ++i) {
            const Read r = ReadChild(bar, i);
            if (i > own) {
                EXPECT_EQ(r.Name, system[i - own - 1]);
            }
            EXPECT_GE(r.Place.Left, lastRight) << "child " << i << " left to right";
            lastRight = r.Place.Right;
            VARIANT hit;
            VariantInit(&hit);
            EXPECT_EQ(bar->accHitTest((r.Place.Left + r.Place.Right) / 2,
                                      (r.Place.Top + r.Place.Bottom) / 2, &hit),
                      S_OK);
            EXPECT_EQ(hit.lVal, i);
        }
        VARIANT next;
        VariantInit(&next);
        EXPECT_EQ(bar->accNavigate(NAVDIR_NEXT, winutil::ChildVariant(own), &next), S_OK);
        EXPECT_EQ(next.lVal, own + 1) << "from the last button to the system's first part";

        // Hovered, then disabled, as the reader hears it.
        MoveTo(Centre(kind, component));
        EXPECT_TRUE(ReadChild(bar, 1).State & STATE_SYSTEM_HOTTRACKED);
        MoveTo(POINT{0, 0});
        kind.SetEnabled(component, false);
        EXPECT_EQ(ReadChild(bar, 1).State & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE),
                  STATE_SYSTEM_UNAVAILABLE);
        bar->Release();
        delete Form;
        Form = nullptr;
    }
}

// In a mirrored window a screen reader finds the buttons where they show, the first at the
// right; left and right go where they point, next and previous keep the buttons' order.
TEST_P(CaptionBarKeyboard, AScreenReaderInAMirroredWindow) {
    const Kind& kind = GetParam();
    TComponent* component = Make(kind, nullptr, false, 40);
    const HWND window = Form->Handle();
    kivo::test::MirrorWindow(window);
    IAccessible* bar = TitleBarOf(window);
    ASSERT_NE(bar, nullptr);
    const Read first = ReadChild(bar, 1);
    EXPECT_TRUE(first.Place == kind.ScreenRect(component));
    RECT w{};
    GetWindowRect(window, &w);
    EXPECT_GT(first.Place.Left, (w.left + w.right) / 2) << "the bar starts at the right";
    const auto to = [&](long ADirection, long AFrom) {
        VARIANT end;
        VariantInit(&end);
        return bar->accNavigate(ADirection, winutil::ChildVariant(AFrom), &end) == S_OK ? end.lVal
                                                                                        : 0;
    };
    if (kind.Buttons > 1) {
        EXPECT_EQ(to(NAVDIR_LEFT, 1), 2);
        EXPECT_EQ(to(NAVDIR_RIGHT, 2), 1);
        EXPECT_EQ(to(NAVDIR_NEXT, 1), 2);
        EXPECT_EQ(to(NAVDIR_PREVIOUS, 2), 1);
    }
    EXPECT_EQ(to(NAVDIR_RIGHT, 1), 0) << "nothing right of the first button";
    bar->Release();
}

// The default action does what a click does, after the reader's call has returned: a drop-down
// opens its menu under the button, a push button runs its click. Changes are told as events:
// the hover and the keyboard's focus. An object kept past its form answers that it is gone.
TEST_P(CaptionBarKeyboard, DefaultActionsEventsAndAnObjectThatOutlivesItsForm) {
    const Kind& kind = GetParam();
    int chosen = 0;
    TComponent* component = Make(kind, NewMenu(chosen), false, 40);
    IAccessible* bar = TitleBarOf(Window());
    ASSERT_NE(bar, nullptr);
    Events.clear();
    EXPECT_EQ(bar->accDoDefaultAction(winutil::ChildVariant(1)), S_OK);
    EXPECT_TRUE(Menus().empty()) << "posted: nothing runs inside the reader's call";
    sim::SetInputProvider([] { return sim::DismissMenu(); });
    sim::PumpMessages();
    sim::SetInputProvider({});
    const TRect r = kind.ScreenRect(component);
    EXPECT_EQ(Menus(), std::vector<std::string>{"menu: " + std::to_string(r.Left) + " " +
                                                std::to_string(r.Bottom)});
    if (auto* toolbar = dynamic_cast<TKivoToolbar*>(component)) {
        int clicks = 0;
        toolbar->SetOnClick(TKivoButtonEvent::FromLambda([&](TObject*, TKivoButton* AButton) {
            clicks += AButton == toolbar->Buttons()->Items(1);
        }));
        EXPECT_EQ(bar->accDoDefaultAction(winutil::ChildVariant(2)), S_OK);
        sim::PumpMessages();
        EXPECT_EQ(clicks, 1);
    }

    std::vector<std::pair<DWORD, LONG>> events;
    sim::SetWinEventSink([&](DWORD AEvent, HWND AWindow, LONG AObject, LONG AChild) {
        if (AWindow == Window() && AObject == OBJID_TITLEBAR)
            events.emplace_back(AEvent, AChild);
    });
    MoveTo(Centre(kind, component));
    MoveTo(CaptionPoint());
    RunKeys({VK_F10}, {[] { Keys({VK_ESCAPE}); }});
    sim::SetWinEventSink({});
    const std::vector<std::pair<DWORD, LONG>> expected = {
        {EVENT_OBJECT_STATECHANGE, 1}, {EVENT_OBJECT_STATECHANGE, 1}, {EVENT_OBJECT_FOCUS, 1}};
    EXPECT_EQ(events, expected) << "hovered, left, then the keyboard's focus";

    delete Form;
    Form = nullptr;
    long count = 0;
    EXPECT_EQ(bar->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    bar->Release();
    EXPECT_EQ(sim::LiveAccessibleObjects(), 0u);
    EXPECT_EQ(sim::LiveBstrs(), 0u);
}
