// The toolbar's window procedure driven through the simulated system as a person drives it:
// move over a button, wait, press, move away, release; then what the toolbar, the form and
// the system made of it. Only what is the toolbar's own: what it shares with the menu button
// (clicks, double clicks, the icon, the drop-down menu, hints, activation, a disabled button)
// runs for both in caption_bar_test.cpp.
#include "toolbar_paint_fixture.h"

#include "vcl/ActnList.h"
#include "vcl/HintWindow.h"
#include "vcl/Menus.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/GdiGuards.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using kivo::test::Look;
using kivo::test::PaintDesktop;
using kivo::test::SetSolidPicture;

namespace {

class ToolbarMessages : public PaintDesktop {
protected:
    // Every click the toolbar raised, as "who:sender".
    std::vector<std::string> Clicks;

    TNotifyEvent Recorder(const std::string& AWho) {
        return TNotifyEvent::FromLambda(
            [this, AWho](TObject* Sender) { Clicks.push_back(AWho + ":" + SenderName(Sender)); });
    }
    std::string SenderName(TObject* Sender) const {
        if (Sender == Toolbar)
            return "toolbar";
        for (int i = 0; i < Toolbar->Buttons()->Count(); ++i)
            if (Sender == Button(i))
                return "button" + std::to_string(i);
        return dynamic_cast<TBasicAction*>(Sender) != nullptr ? "action" : "other";
    }

    // A window point as the mouse events report it.
    static std::string At(int AX, int AY) { return std::to_string(AX) + "," + std::to_string(AY); }
    std::string At(POINT AScreen) const {
        const RECT w = WindowRect();
        return At(AScreen.x - w.left, AScreen.y - w.top);
    }
};

// The same behaviour in every frame look: each paints and hit-tests its own way.
class ToolbarMessagesInLooks : public ToolbarMessages, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        ToolbarMessages::SetUp();
        UseLook(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Looks, ToolbarMessagesInLooks, ::testing::ValuesIn(kivo::test::kLooks),
                         kivo::test::LookName);

// A button nobody configured beyond its picture: shown after the others, hovered, pressed and
// clicked like any, with the toolbar's click, the system's cursor and no hint.
TEST_F(ToolbarMessages, AButtonAddedWithOnlyAPictureWorksAsAnyOther) {
    Attach(2);
    Toolbar->SetShowHint(true);
    Toolbar->SetOnClick(TKivoButtonEvent::FromLambda([&](TObject* S, TKivoButton* B) {
        Clicks.push_back("toolbar:" + SenderName(S) + "/" + SenderName(B));
    }));
    TKivoButton* added = Toolbar->Buttons()->Add();
    SetSolidPicture(added->Picture(), 24, 16, clFuchsia);
    SetSolidPicture(added->PictureDown(), 24, 16, clTeal);

    EXPECT_EQ(Toolbar->GetButtonRect(added, TKivoButtonArea::Cover).Left,
              Toolbar->GetButtonRect(Button(1), TKivoButtonArea::Cover).Right);
    EXPECT_EQ(Toolbar->GetButtonRect(added, TKivoButtonArea::Button).Width(), 24);
    EXPECT_EQ(SurfaceAt(Centre(added)), kivo::test::Opaque(clFuchsia)) << "not drawn pressed";

    MoveTo(Centre(added));
    EXPECT_EQ(Toolbar->Hovered(), added);
    EXPECT_EQ(SurfaceAt(Centre(added)), kivo::test::Opaque(clFuchsia)) << "no hover picture";
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512); // IDC_ARROW
    sim::AdvanceClock(5000);
    MoveTo(POINT{Centre(added).x + 1, Centre(added).y});
    Press();
    EXPECT_EQ(SurfaceAt(Centre(added)), kivo::test::Opaque(clTeal));
    Release();
    EXPECT_EQ(Clicks, std::vector<std::string>{"toolbar:toolbar/button2"});
    for (const std::string& e : Events)
        EXPECT_NE(e.rfind("hint:", 0), 0u) << e;
}

TEST_F(ToolbarMessages, PressOnOneReleaseOnAnotherClicksNothing) {
    Attach();
    Button(0)->SetOnClick(Recorder("a"));
    Button(1)->SetOnClick(Recorder("b"));
    MoveTo(Centre(Button(0)));
    Press();
    ASSERT_EQ(Button(0)->State(), kbsDown);
    MoveTo(Centre(Button(1)));
    // Leaving the button took its press away.
    EXPECT_EQ(Button(0)->State(), kbsNormal);
    EXPECT_EQ(Toolbar->Hovered(), Button(1));
    Release();
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(Button(0)->State(), kbsNormal);
    EXPECT_EQ(Button(1)->State(), kbsNormal);
}

// Each hit test asks for the disabled button and is answered with nil. That it is never hovered
// nor pressed and that a press on it moves the window is the caption bar's, for both components
// (caption_bar_test.cpp).
TEST_F(ToolbarMessages, ADisabledButtonIsReportedAsNoHover) {
    Attach();
    Button(1)->SetEnabled(false);
    std::vector<TKivoButton*> changes;
    Toolbar->SetOnHoverChange(TKivoButtonEvent::FromLambda(
        [&](TObject*, TKivoButton* AButton) { changes.push_back(AButton); }));
    const POINT p = Centre(Button(1));
    MoveTo(p);
    EXPECT_EQ(Toolbar->Hovered(), nullptr);
    MoveTo(POINT{p.x + 1, p.y});
    EXPECT_EQ(changes, (std::vector<TKivoButton*>{nullptr, nullptr}));
    delete Form; // the handler holds this test's locals
}

// ---- The caption bar's mouse events ------------------------------------------------------------

// Each event as "kind x,y" in window coordinates, with "+shift" when Shift was down; a press and
// a release also say whether the button was down and clicked when the event came.
class ToolbarMouseEvents : public ToolbarMessages {
protected:
    std::vector<std::string> Seen;

    void Record() {
        auto shift = [](TShiftState AShift) {
            return std::string(AShift.Contains(ssShift) ? "+shift" : "");
        };
        auto state = [this] {
            return std::string(Button(1)->State() == kbsDown ? " down" : "") +
                   (Clicks.empty() ? "" : " clicked");
        };
        Toolbar->SetOnMouseMove(
            TMouseMoveEvent::FromLambda([=, this](TObject* S, TShiftState Shift, int X, int Y) {
                EXPECT_EQ(S, Toolbar);
                Seen.push_back("move " + At(X, Y) + shift(Shift));
            }));
        Toolbar->SetOnMouseDown(TMouseEvent::FromLambda(
            [=, this](TObject* S, TMouseButton B, TShiftState Shift, int X, int Y) {
                EXPECT_EQ(S, Toolbar);
                EXPECT_EQ(B, mbLeft);
                Seen.push_back("press " + At(X, Y) + shift(Shift) + state());
            }));
        Toolbar->SetOnMouseUp(TMouseEvent::FromLambda(
            [=, this](TObject* S, TMouseButton B, TShiftState Shift, int X, int Y) {
                EXPECT_EQ(S, Toolbar);
                EXPECT_EQ(B, mbLeft);
                Seen.push_back("release " + At(X, Y) + shift(Shift) + state());
            }));
    }
};

TEST_F(ToolbarMouseEvents, ComeForTheWholeFrameBeforeTheToolbarActs) {
    Attach();
    Button(1)->SetOnClick(Recorder("button"));
    Record();
    const POINT p = Centre(Button(1));
    MoveTo(p);
    sim::KeyDown(VK_SHIFT);
    sim::PumpMessages();
    Press();
    Release();
    sim::KeyUp(VK_SHIFT);
    sim::PumpMessages();
    // The press is reported before the button goes down, the release before the click.
    EXPECT_EQ(Seen, (std::vector<std::string>{"move " + At(p), "press " + At(p) + "+shift",
                                              "release " + At(p) + "+shift down"}));
    EXPECT_EQ(Clicks, std::vector<std::string>{"button:button1"});

    // Off the buttons too: the caption and the border, not the client area.
    Seen.clear();
    Clicks.clear();
    Wait();
    MoveTo(AtWindow(250, 12));
    MoveTo(AtWindow(200, 100));
    MoveTo(AtWindow(1, 100));
    EXPECT_EQ(Seen, (std::vector<std::string>{"move 250,12", "move 1,100"}));

    // A press on the caption: reported, then the system's move loop takes the mouse, release
    // included. The window moved under the cursor, so the system's own move at the cursor
    // follows: the same window point as the press.
    MoveTo(AtWindow(250, 12));
    Seen.clear();
    sim::MouseDown();
    sim::MouseMove(AtWindow(260, 22).x, AtWindow(260, 22).y);
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_EQ(Seen, (std::vector<std::string>{"press 250,12", "move 250,12"}));
    EXPECT_EQ(WindowRect().left, 110) << "the window moved with the mouse";
}

TEST_F(ToolbarMouseEvents, WhileTheMouseIsCapturedAHitTestOnTheBarIsAMove) {
    Attach();
    Record();
    auto* other = new TForm(Application);
    other->SetBounds(600, 400, 200, 150);
    auto hitTest = [this](POINT AP) {
        return SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(AP.x, AP.y));
    };
    const POINT p = Centre(Button(1));
    EXPECT_EQ(hitTest(p), HTCAPTION);
    EXPECT_TRUE(Seen.empty()) << "without a capture a hit test is no move";

    for (HWND captor : {Window(), other->Handle()}) {
        SCOPED_TRACE(captor == Window() ? "the form" : "another window");
        Seen.clear();
        SetCapture(captor);
        ASSERT_EQ(GetCapture(), captor);
        // Real moves go to the captor as client moves: no hit test, no event.
        MoveTo(POINT{p.x + 2, p.y});
        EXPECT_TRUE(Seen.empty());
        // A hit test that the program asks for is the only way in: on a button, on the icon,
        // but neither on the client area nor on the border.
        EXPECT_EQ(hitTest(p), HTCAPTION);
        EXPECT_EQ(hitTest(AtWindow(12, 12)), HTSYSMENU);
        hitTest(AtWindow(200, 100));
        hitTest(AtWindow(1, 100));
        EXPECT_EQ(Seen, (std::vector<std::string>{"move " + At(p), "move 12,12"}));
        ReleaseCapture();
    }
}

// The click rules, first that applies: an action with another OnClick, the action through its
// link, the button's OnClick, the toolbar's OnClick, nothing.
struct ClickCase {
    const char* Name;
    bool Action;
    bool ButtonClick; // an OnClick of its own (with an action: one that is not OnExecute)
    bool ToolbarClick;
    std::vector<std::string> Expected;
};

TEST_P(ToolbarMessagesInLooks, ClickRules) {
    const ClickCase cases[] = {
        {"ActionOwnHandler", true, false, true, {"execute:action"}},
        {"ActionDifferentOnClick", true, true, true, {"button:toolbar"}},
        {"ButtonOnClick", false, true, true, {"button:button1"}},
        {"ToolbarOnClick", false, false, true, {"toolbar:toolbar/button1"}},
        {"Nothing", false, false, false, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Attach();
        TKivoButton* button = Button(1);
        TComponent* executedBy = nullptr;
        if (c.Action) {
            auto* action = new TAction(Form);
            action->SetOnExecute(TNotifyEvent::FromLambda([&, action](TObject* Sender) {
                Clicks.push_back("execute:" + SenderName(Sender));
                executedBy = action->ActionComponent();
            }));
            button->SetAction(action);
            ASSERT_TRUE(button->OnClick().Assigned()); // the action's handler
        }
        if (c.ButtonClick)
            button->SetOnClick(Recorder("button"));
        if (c.ToolbarClick)
            Toolbar->SetOnClick(TKivoButtonEvent::FromLambda([&](TObject* S, TKivoButton* B) {
                Clicks.push_back("toolbar:" + SenderName(S) + "/" + SenderName(B));
            }));

        const POINT p = Centre(button);
        MoveTo(p);
        Press();
        Release();
        EXPECT_EQ(Clicks, c.Expected);
        if (c.Action && !c.ButtonClick) {
            EXPECT_EQ(executedBy, Toolbar);
        }
        // Something was called: the closing hit test at (0, 0) cleared the hover although the
        // mouse is still on the button. Nothing called: no hit test, the hover stays.
        EXPECT_EQ(Toolbar->Hovered(), c.Expected.empty() ? button : nullptr);
        Wait();
        delete Form;
        Clicks.clear();
    }
}

// ---- Double clicks ----------------------------------------------------------------------------

// Anywhere else in the caption a double click stays the system's: it maximises, and the next
// one restores. Beside the bar that is the caption bar's, for both components
// (caption_bar_test.cpp); here the toolbar's own place, in the bar but on no button.
struct ElsewhereCase {
    const char* Name;
    std::function<POINT(ToolbarMessages&)> Where; // afresh for the window as it is now
};
void PrintTo(const ElsewhereCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

const ElsewhereCase kElsewhere[] = {
    // In a button's slot, below its picture: the bar, but no button.
    {"BarBelowAPicture",
     [](ToolbarMessages& T) {
         const TRect r = T.Toolbar->GetDisplayRect(T.Button(1), TKivoButtonArea::Button);
         return POINT{(r.Left + r.Right) / 2, r.Bottom + 1};
     }},
};

class ToolbarDoubleClickElsewhere
    : public ToolbarMessages,
      public ::testing::WithParamInterface<std::tuple<Look, ElsewhereCase>> {};

TEST_P(ToolbarDoubleClickElsewhere, MaximisesAndRestores) {
    const auto& [look, place] = GetParam();
    UseLook(look);
    Attach();
    Button(1)->SetOnClick(Recorder("button"));
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        ASSERT_EQ(IsZoomed(Window()) != FALSE, maximised);
        const POINT p = place.Where(*this);
        const RECT w = WindowRect();
        ASSERT_EQ(DefWindowProcW(Window(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);
        ASSERT_EQ(Toolbar->GetButtonAtXY(p.x - w.left, p.y - w.top), nullptr);
        MoveTo(p);
        sim::DoubleClick();
        sim::PumpMessages();
        EXPECT_EQ(IsZoomed(Window()) != FALSE, !maximised);
        Wait();
    }
    EXPECT_TRUE(Clicks.empty());
    Snap(std::string("dblclick_") + look.Name + "_" + place.Name);
}

INSTANTIATE_TEST_SUITE_P(Places, ToolbarDoubleClickElsewhere,
                         ::testing::Combine(::testing::ValuesIn(kivo::test::kLooks),
                                            ::testing::ValuesIn(kElsewhere)),
                         [](const auto& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) + "_" +
                                    std::get<1>(AInfo.param).Name;
                         });

// An AutoCheck action flips once per click, also when its execution flips it by itself.
TEST_F(ToolbarMessages, AutoCheckFlipsTheActionOncePerClick) {
    for (const bool ownClick : {false, true}) {
        SCOPED_TRACE(ownClick ? "different OnClick" : "through the link");
        Attach();
        auto* action = new TAction(Form);
        action->SetAutoCheck(true);
        action->SetOnExecute(TNotifyEvent::FromLambda([](TObject*) {}));
        Button(1)->SetAction(action);
        if (ownClick)
            Button(1)->SetOnClick(Recorder("button"));
        Click(Centre(Button(1)));
        EXPECT_TRUE(action->Checked());
        EXPECT_TRUE(Button(1)->Checked());
        Click(Centre(Button(1)));
        EXPECT_FALSE(action->Checked());
        delete Form;
    }
}

// Pressed, a button's picture area moves one pixel right and down (but for the first button's,
// which gets no offset), and its drop-down menu opens below the moved picture. The rest of the
// drop-down menu is the caption bar's, for both components (caption_bar_test.cpp).
TEST_F(ToolbarMessages, ADropDownMenuOpensBelowThePressedPicture) {
    Attach();
    TPopupMenu* menu = kivo::test::OneItemMenu(Form);
    Button(1)->SetDropDownMenu(menu);

    MoveTo(Centre(Button(1)));
    const TRect r = Toolbar->GetDisplayRect(Button(1), TKivoButtonArea::Button).Offset(1, 1);
    Then([] { sim::ChooseMenuItem(u"First"); });
    Press();
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.front(), "menu: " + std::to_string(r.Left) + " " + std::to_string(r.Bottom));
    Release();
}

// A press outside an open menu closes it and then reaches the window under it. On another button
// with a menu it presses that button, which opens its own menu. (On the button whose menu is
// open it only closes the menu: that is the caption bar's, for both components, in
// caption_bar_test.cpp.)
TEST_F(ToolbarMessages, ThePressThatClosesAButtonsMenuOnAnotherButtonOpensThatOnesMenu) {
    Attach();
    TPopupMenu* menu = kivo::test::OneItemMenu(Form);
    Button(1)->SetDropDownMenu(menu);
    Button(2)->SetDropDownMenu(menu);
    MoveTo(Centre(Button(1)));
    Events.clear();
    Then([&] {
        const POINT p = Centre(Button(2));
        sim::AdvanceClock(1000);
        sim::MouseMove(p.x, p.y);
        sim::MouseDown();
        sim::MouseUp();
    });
    Then([] { sim::DismissMenu(); });
    Press();
    std::size_t menus = 0;
    for (const std::string& e : Events)
        menus += e.rfind("menu: ", 0) == 0;
    EXPECT_EQ(menus, 2u);
    EXPECT_FALSE(sim::MenuOpen());
    EXPECT_FALSE(IsZoomed(Window()));
    EXPECT_EQ(Button(1)->State(), kbsNormal);
    ClearSteps();
    delete Form;
}

// What a person sees under a cursor that has not moved, once the desktop changed beneath it.
TEST_F(ToolbarMessages, HoverIsFoundAgainWhenTheDesktopChangesUnderAStillCursor) {
    struct Case {
        const char* Name;
        std::function<void()> Act; // with the cursor on button 1
        bool StaysHovered;         // else nothing is under the cursor after it
    };
    const Case cases[] = {
        {"its drop-down menu closes without a choice",
         [this] {
             TPopupMenu* menu = kivo::test::OneItemMenu(Form);
             Button(1)->SetDropDownMenu(menu);
             Then([] { sim::DismissMenu(); });
             Press(); // no release: its hit test would find the hover by itself
         },
         true},
        {"a message box from its click closes",
         [this] {
             sim::SetMessageBoxMode(sim::MessageBoxMode::Modal);
             Button(1)->SetOnClick(TNotifyEvent::FromLambda([this](TObject*) {
                 Then([] {
                     sim::KeyDown(VK_RETURN);
                     sim::KeyUp(VK_RETURN);
                 });
                 MessageBoxW(Window(), u"Done", u"Toolbar test", MB_OK);
             }));
             Press();
             Release();
         },
         true},
        {"the form is maximised and the bar moves away",
         [this] {
             Form->Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
             sim::PumpMessages();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Attach();
        MoveTo(Centre(Button(1)));
        ASSERT_EQ(Toolbar->Hovered(), Button(1));
        c.Act();
        EXPECT_EQ(Toolbar->Hovered(), c.StaysHovered ? Button(1) : nullptr);
        EXPECT_EQ(Button(1)->State(), kbsNormal);
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        delete Form;
        Wait();
    }
}

// Moving straight from a button whose hint shows to another button with a hint: the next hint
// waits for its pause after the previous one was shown, and the window stays up meanwhile. The
// hint clock on one button is the caption bar's, for both components (caption_bar_test.cpp).
TEST_F(ToolbarMessages, TheHintMovesToTheNextButtonAfterItsPause) {
    Attach();
    Toolbar->SetShowHint(true);
    Button(1)->SetHint(u"Second");
    Button(2)->SetHint(u"Third");
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    auto hints = [this] {
        std::vector<std::string> out;
        for (const std::string& e : Events)
            if (e.rfind("hint:", 0) == 0)
                out.push_back(e);
        return out;
    };

    POINT p = Centre(Button(1));
    MoveTo(p);
    sim::AdvanceClock(500);
    MoveTo(POINT{++p.x, p.y});
    ASSERT_EQ(hints(), std::vector<std::string>{"hint: " + std::to_string(p.x) + " " +
                                                std::to_string(p.y + 24) + " Second"});

    const THintWindow* window = Toolbar->CaptionBar().HintWindow();
    const POINT q = Centre(Button(2));
    sim::AdvanceClock(100);
    MoveTo(q);
    EXPECT_EQ(Toolbar->CaptionBar().HintWindow(), window) << "the same window stays";
    sim::AdvanceClock(399);
    MoveTo(POINT{q.x + 1, q.y});
    EXPECT_EQ(hints().size(), 1u);
    sim::AdvanceClock(1);
    MoveTo(POINT{q.x + 2, q.y});
    ASSERT_EQ(hints().size(), 2u);
    EXPECT_EQ(hints().back(),
              "hint: " + std::to_string(q.x + 2) + " " + std::to_string(q.y + 24) + " Third");

    // Straight onto a disabled button with a hint of its own: nothing is hovered, and the
    // window goes rather than waiting for a hint that never comes.
    Button(0)->SetHint(u"First");
    Button(0)->SetEnabled(false);
    MoveTo(Centre(Button(0)));
    EXPECT_EQ(Toolbar->Hovered(), nullptr);
    EXPECT_EQ(Toolbar->CaptionBar().HintWindow(), nullptr) << "the window stays up";
    sim::AdvanceClock(500);
    MoveTo(Centre(Button(0)));
    EXPECT_EQ(hints().size(), 2u);
}

TEST_F(ToolbarMessages, TheHoverCursorWhileHovered) {
    Attach();
    Button(1)->SetHoverCursor(crHandPoint);
    MoveTo(Centre(Button(1)));
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32649); // IDC_HAND
    MoveTo(Centre(Button(0)));                             // default cursor: the system's arrow
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512);
}

// A hint over the classic caption goes away: the system repaints the frame it uncovered with
// a region, and the toolbar keeps the system out of the bar and paints the bar again.
TEST_F(ToolbarMessages, AClassicFrameUncoveredByAHintIsRepaintedAroundAnIntactBar) {
    UseLook(false, false);
    Attach();
    const RECT w = WindowRect();
    // Over the caption from the bar's first button to well right of the bar.
    auto* hint = new THintWindow(Application);
    const POINT first = Centre(Button(0));
    hint->ActivateHint(TRect(first.x - 2, w.top + 2, first.x + 150, w.top + 40), u"Over the bar");
    sim::PumpMessages();
    // Marker pixels under the hint: one in the bar, one in the caption beside it.
    const POINT beside = AtWindow(first.x - w.left + 130, 14);
    {
        HDC dc = GetWindowDC(Window());
        const winutil::BrushObject magenta(CreateSolidBrush(RGB(255, 0, 255)));
        for (const POINT p : {first, beside}) {
            const RECT r{p.x - w.left - 1, p.y - w.top - 1, p.x - w.left + 2, p.y - w.top + 2};
            FillRect(dc, &r, magenta.Get());
        }
        ReleaseDC(Window(), dc);
    }
    std::vector<WPARAM> updates;
    sim::SetMessageHook([&](HWND h, UINT m, WPARAM wp, LPARAM) {
        if (h == Window() && m == WM_NCPAINT)
            updates.push_back(wp);
    });
    int barPaints = 0;
    Toolbar->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
        [&](TObject*, TKivoButton*, TCanvas*, TRect, TRect) { ++barPaints; }));
    hint->ReleaseHandle();
    delete hint;
    sim::PumpMessages();
    sim::SetMessageHook({});
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_GT(updates[0], 1u); // a region, not the whole frame
    EXPECT_EQ(barPaints, 3);
    EXPECT_EQ(SurfaceAt(first), kivo::test::Opaque(clRed));
    const std::uint32_t caption = SurfaceAt(beside);
    EXPECT_NE(kivo::test::Rgb(caption), 0xFF00FFu);
    EXPECT_EQ(caption, SurfaceAt(AtWindow(first.x - w.left + 130, 8))); // the caption's colour
    delete Form; // the handler holds this test's locals
}

// The themed frame paints a hot caption button straight into the frame while the mouse is on
// it; a bar that ends right beside the minimise button keeps every pixel through that.
TEST_F(ToolbarMessages, HotCaptionButtonsBesideTheBarLeaveTheBarIntact) {
    UseLook(false, true);
    Attach();
    const RECT w = WindowRect();
    const int minLeft = w.right - 4 - 3 * 26; // the minimise button's slot, on the screen
    Toolbar->SetOffsetX(40 + minLeft -
                        Toolbar->GetDisplayRect(Button(2), TKivoButtonArea::Button).Right);
    sim::PumpMessages();
    ASSERT_LE(minLeft - Toolbar->GetDisplayRect(Button(2), TKivoButtonArea::Button).Right, 1);
    const kivo::test::Image before = Surface();
    const POINT overMin = AtWindow(400 - 4 - 3 * 26 + 13, 14);
    for (const POINT p : {overMin, AtWindow(400 - 4 - 2 * 26 + 13, 14), overMin}) {
        MoveTo(p);
        EXPECT_NE(SurfaceAt(p), before.At(p.x - w.left, p.y - w.top)) << "drawn hot";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SurfaceAt(Centre(Button(i))),
                      before.At(Centre(Button(i)).x - w.left, Centre(Button(i)).y - w.top));
    }
    Snap("themed_hot_caption_button_beside_the_bar");
    MoveTo(AtWindow(200, 120)); // the client area: the frame hears the mouse leave
    EXPECT_EQ(Surface().Pixels, before.Pixels);
}

// Dragging a border resizes the form through the system's size loop; the bar goes with the
// frame and is there, whole, after every step.
TEST_F(ToolbarMessages, TheBarFollowsABorderDrag) {
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "classic");
        UseLook(glass, glass);
        Attach();
        const RECT before = WindowRect();
        std::vector<bool> intact;
        Then([&] {
            sim::MouseMove(before.left + 40, 250); // the left edge, 39 pixels right
        });
        Then([&] {
            intact.push_back(SurfaceAt(Centre(Button(0))) == kivo::test::Opaque(clRed));
            sim::MouseMove(before.left + 80, 260);
        });
        Then([&] {
            intact.push_back(SurfaceAt(Centre(Button(0))) == kivo::test::Opaque(clRed));
            sim::MouseUp();
        });
        sim::MouseMove(before.left + 1, 250);
        Press();
        const RECT after = WindowRect();
        EXPECT_EQ(after.left, before.left + 79);
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(intact, (std::vector<bool>{true, true}));
        EXPECT_EQ(SurfaceAt(Centre(Button(0))), kivo::test::Opaque(clRed));
        EXPECT_EQ(SurfaceAt(Centre(Button(2))), kivo::test::Opaque(clBlue));
        delete Form;
    }
}

TEST_P(ToolbarMessagesInLooks, MaximiseAndRestoreRepaintTheBarInItsNewPlace) {
    const bool glass = GetParam().Composition;
    Attach();
    std::vector<bool> maximizedLayouts;
    Toolbar->SetOnDrawButton(
        TKivoButtonDrawEvent::FromLambda([&](TObject*, TKivoButton* B, TCanvas*, TRect, TRect) {
            if (B == Button(0))
                maximizedLayouts.push_back(IsZoomed(Window()) != FALSE);
        }));
    Form->Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(IsZoomed(Window()));
    // On glass the bar is laid out for the maximised caption before the window changes.
    ASSERT_FALSE(maximizedLayouts.empty());
    EXPECT_EQ(maximizedLayouts.front(), !glass);
    EXPECT_EQ(SurfaceAt(Centre(Button(0))), kivo::test::Opaque(clRed));
    Form->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(IsZoomed(Window()));
    EXPECT_EQ(SurfaceAt(Centre(Button(0))), kivo::test::Opaque(clRed));
    Snap(std::string(GetParam().Name) + "_restored");
    delete Form; // the handler holds this test's locals
}

// ---- Handlers that pull the ground away --------------------------------------------------------

TEST_F(ToolbarMessages, AClickHandlerThatDeletesTheClickedButton) {
    Attach();
    Button(1)->SetOnClick(
        TNotifyEvent::FromLambda([this](TObject*) { Toolbar->Buttons()->Delete(1); }));
    Click(Centre(Button(1)));
    EXPECT_EQ(Toolbar->Buttons()->Count(), 2);
    EXPECT_EQ(Toolbar->Hovered(), nullptr);
    MoveTo(Centre(Button(1)));
    EXPECT_EQ(Toolbar->Hovered(), Button(1));
}

// Deleting from the event before the picture or from the one after it.
class ToolbarDeletingPaint : public ToolbarMessages,
                             public ::testing::WithParamInterface<std::tuple<Look, bool>> {};

TEST_P(ToolbarDeletingPaint, APaintHandlerThatDeletesTheHoveredButton) {
    const auto [look, before] = GetParam();
    UseLook(look);
    Attach();
    TKivoButton* doomed = Button(1);
    auto remove = [this, doomed](TKivoButton* AButton) {
        if (AButton == doomed && Toolbar->Hovered() == doomed)
            Toolbar->Buttons()->Delete(doomed->Index());
    };
    if (before)
        Toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
            [=](TObject*, TKivoButton* B, TCanvas*, TRect, TRect, TKivoDefaultDrawingKind&) {
                remove(B);
            }));
    else
        Toolbar->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
            [=](TObject*, TKivoButton* B, TCanvas*, TRect, TRect) { remove(B); }));
    std::vector<TKivoButton*> changes;
    Toolbar->SetOnHoverChange(TKivoButtonEvent::FromLambda(
        [&](TObject*, TKivoButton* AButton) { changes.push_back(AButton); }));
    MoveTo(Centre(doomed));
    EXPECT_EQ(Toolbar->Buttons()->Count(), 2);
    EXPECT_EQ(Toolbar->Hovered(), nullptr);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), nullptr);
    Press();
    Release();
    Wait();
    delete Form; // the handlers hold this test's locals
}

INSTANTIATE_TEST_SUITE_P(Looks, ToolbarDeletingPaint,
                         ::testing::Combine(::testing::ValuesIn(kivo::test::kLooks),
                                            ::testing::Bool()),
                         [](const auto& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) +
                                    (std::get<1>(AInfo.param) ? "_OnBeforeDrawButton"
                                                              : "_OnDrawButton");
                         });

TEST_F(ToolbarMessages, AHandlerThatFreesTheImageListDuringAPaintOrAClick) {
    for (const bool inClick : {false, true}) {
        SCOPED_TRACE(inClick ? "click" : "paint");
        Attach();
        auto* images = new TImageList(Form);
        images->SetWidth(24);
        images->SetHeight(16);
        auto strip = kivo::test::SolidBitmap(24, 16, clTeal);
        images->Add(strip.get(), nullptr);
        Toolbar->SetImages(images);
        Button(2)->Picture()->SetGraphic(nullptr);
        Button(2)->SetImageIndex(0);
        // Cleared first: freeing the list repaints the bar, which runs the handler again.
        auto freeList = [&images] {
            TImageList* list = images;
            images = nullptr;
            delete list;
        };
        if (inClick)
            Button(2)->SetOnClick(TNotifyEvent::FromLambda([&](TObject*) { freeList(); }));
        else
            Toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
                [&](TObject*, TKivoButton* B, TCanvas*, TRect, TRect, TKivoDefaultDrawingKind&) {
                    if (images != nullptr && B == Button(2) && Toolbar->Hovered() == B)
                        freeList();
                }));
        Click(Centre(Button(2)));
        EXPECT_EQ(images, nullptr);
        EXPECT_EQ(Toolbar->Images(), nullptr);
        MoveTo(Centre(Button(0)));
        MoveTo(Centre(Button(2)));
        delete Form;
    }
}

TEST_F(ToolbarMessages, TenThousandHoverChangesKeepTheGdiObjectCount) {
    Attach();
    MoveTo(Centre(Button(0)));
    const std::size_t objects = sim::LiveGdiObjects();
    for (int i = 0; i < 10000; ++i)
        Toolbar->SetHovered(Button(i % 3));
    EXPECT_EQ(sim::LiveGdiObjects(), objects);
    // And through the system.
    for (int i = 0; i < 200; ++i)
        MoveTo(Centre(Button(i % 3)));
    EXPECT_EQ(sim::LiveGdiObjects(), objects);
}

} // namespace
