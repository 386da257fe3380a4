// What the caption-bar engine does for both components alike, driven as a person drives it:
// each case runs for the toolbar (its first button) and for the menu button, in the three
// looks, with the form restored and maximised.
#include "menubutton_fixture.h"

#include "vcl/Menus.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <functional>
#include <string>
#include <tuple>

using kivo::test::Look;
using kivo::test::PaintDesktop;
using kivo::test::SetSolidPicture;

namespace {

// One component with one button on PaintDesktop's form (the toolbar's other button stands beside
// it, so that a fault in finding "the" button shows), AOffsetX right of the frame.
struct Kind {
    const char* Name;
    // Makes the component on AForm, attached, with AMenu as the button's drop-down menu and the
    // bar AOffsetX right of the frame.
    TComponent* (*Make)(TForm* AForm, TPopupMenu* AMenu, int AOffsetX);
    TRect (*ScreenRect)(TComponent* AComponent);
    bool (*Down)(TComponent* AComponent);
    bool (*Hot)(TComponent* AComponent);
    // The button's click runs AHandler.
    void (*OnClick)(TComponent* AComponent, std::function<void()> AHandler);
};

TKivoToolbar* AsToolbar(TComponent* AComponent) {
    return static_cast<TKivoToolbar*>(AComponent);
}
TKivoMenuButton* AsMenuButton(TComponent* AComponent) {
    return static_cast<TKivoMenuButton*>(AComponent);
}

const Kind kToolbar{
    "Toolbar",
    [](TForm* AForm, TPopupMenu* AMenu, int AOffsetX) -> TComponent* {
        auto* toolbar = new TKivoToolbar(AForm);
        toolbar->SetOffsetX(AOffsetX);
        for (TColor color : {clRed, clLime}) {
            TKivoButton* button = toolbar->Buttons()->Add();
            SetSolidPicture(button->Picture(), 24, 16, color);
        }
        toolbar->Buttons()->Items(0)->SetDropDownMenu(AMenu);
        toolbar->SetVisible(true);
        return toolbar;
    },
    [](TComponent* C) {
        TKivoToolbar* toolbar = AsToolbar(C);
        return toolbar->GetDisplayRect(toolbar->FirstButton(), TKivoButtonArea::Button);
    },
    [](TComponent* C) { return AsToolbar(C)->FirstButton()->State() == kbsDown; },
    [](TComponent* C) { return AsToolbar(C)->Hovered() == AsToolbar(C)->FirstButton(); },
    [](TComponent* C, std::function<void()> AHandler) {
        AsToolbar(C)->SetOnClick(
            TKivoButtonEvent::FromLambda([AHandler](TObject*, TKivoButton*) { AHandler(); }));
    },
};

const Kind kMenuButton{
    "MenuButton",
    [](TForm* AForm, TPopupMenu* AMenu, int AOffsetX) -> TComponent* {
        auto* button = new TKivoMenuButton(AForm);
        button->SetOffsetX(AOffsetX);
        SetSolidPicture(button->Picture(), 32, 20, clRed);
        button->SetDropDownMenu(AMenu);
        button->SetVisible(true);
        return button;
    },
    [](TComponent* C) { return AsMenuButton(C)->GetButtonScreenRect(); },
    [](TComponent* C) { return AsMenuButton(C)->State() == TKivoMenuButton::StateDown; },
    [](TComponent* C) { return AsMenuButton(C)->State() == TKivoMenuButton::StateHovered; },
    [](TComponent* C, std::function<void()> AHandler) {
        AsMenuButton(C)->SetOnClick(TNotifyEvent::FromLambda([AHandler](TObject*) { AHandler(); }));
    },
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
        auto* menu = new TPopupMenu(Application);
        auto* item = new TMenuItem(menu);
        item->SetCaption(u"First");
        item->SetOnClick(TNotifyEvent::FromLambda([&AChosen, AOnChoose](TObject*) {
            ++AChosen;
            if (AOnChoose)
                AOnChoose();
        }));
        menu->Items()->Add(item);
        return menu;
    }
    int MenusOpened() const {
        int n = 0;
        for (const std::string& e : Events)
            n += e.rfind("menu: ", 0) == 0 ? 1 : 0;
        return n;
    }
    void PressEscape() {
        sim::KeyDown(VK_ESCAPE);
        sim::KeyUp(VK_ESCAPE);
    }
};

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
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "from a menu item" : "from the click");
        TComponent* component = nullptr;
        int chosen = 0;
        TPopupMenu* menu = nullptr;
        if (fromMenu) {
            menu = new TPopupMenu(Application);
            auto* item = new TMenuItem(menu);
            item->SetCaption(u"Hide");
            item->SetOnClick(TNotifyEvent::FromLambda([&](TObject*) {
                ++chosen;
                delete component;
                component = nullptr;
            }));
            menu->Items()->Add(item);
        }
        component = Make(kind, menu, false, 40);
        if (!fromMenu) {
            kind.OnClick(component, [&] {
                ++chosen;
                delete component;
                component = nullptr;
            });
        }
        const TWndMethod own = Form->WindowProc();
        const POINT centre = Centre(kind, component);
        MoveTo(centre);
        if (fromMenu)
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

} // namespace
