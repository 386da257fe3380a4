/*
 * Takes a toolbar through attaching to a form and detaching from it, and checks what each step
 * leaves there: the window procedure, the window's text, the permission to paint the frame, and
 * the refreshes asked of the bar. A test makes or reads a form, gives it a toolbar and switches
 * Visible, which attaches when there is a button. Attached with kscpNone, the window's text is
 * blank and FormCaption keeps the caption; detaching writes it back. The probe's counters run on
 * until ResetCounts, and Log must be installed before the attach to be the procedure the toolbar
 * saves.
 */
#include "toolbar_spine_fixture.h"

#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#if !defined(_WIN32)
#include "winapi/sim.h"
#endif

#include <functional>
#include <utility>
#include <vector>

using kivo::spine_test::SpineDesktop;
using kivo::spine_test::TProbeToolbar;

namespace {

// The helpers ask the window itself and not the toolbar, so a caption that is merely remembered
// cannot pass for one the window has.
class ToolbarAttach : public SpineDesktop {
protected:
    // The value starts at 0, so a query that fails reads as "not allowed" besides failing the
    // test.
    static bool AllowsNcPaint(TForm* AForm) {
        int value = 0;
        EXPECT_EQ(DwmGetWindowAttribute(AForm->Handle(), DWMWA_ALLOW_NCPAINT, &value, sizeof value),
                  S_OK);
        return value != 0;
    }
    // Holds 63 characters and the terminator; a longer caption would come back cut. The longest
    // one here has 30.
    static String WindowText(TForm* AForm) {
        WCHAR buffer[64] = {};
        GetWindowTextW(AForm->Handle(), buffer, 64);
        return String(winutil::Utf16(buffer));
    }
};

// Neither Visible nor ShowCaption is given, so the toolbar comes up with its defaults. The single
// button is what lets it attach at the end of loading.
const char* const kFormWithToolbar = R"(object frmMain: TForm
  Caption = 'Kivo Components - Toolbar Demo'
  ClientWidth = 643
  ClientHeight = 200
  object kivoToolbar: TKivoToolbar
    Buttons = <
      item
        Tag = 0
        ButtonWidth = 40
        ButtonHeight = 24
      end>
  end
end
)";

TEST_F(ToolbarAttach, ReadFromAFormResourceAttachesInLoadedWithTheWindowPresent) {
    auto* form = new TForm(Application);
    // Kept before the toolbar exists. Comparing with it later tells whether the toolbar has put
    // itself in front and whether the same procedure came back.
    const TWndMethod formOwn = form->WindowProc();
    ReadComponentRes(form, kFormWithToolbar);

    auto* toolbar = As<TKivoToolbar>(form->FindComponent(u"kivoToolbar"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->Visible());
    EXPECT_FALSE(form->WindowProc() == formOwn);
    // Composition was sampled with the window there, and the form's painting allowed on glass.
    EXPECT_TRUE(toolbar->CompositedDrawing());
    EXPECT_TRUE(AllowsNcPaint(form));
    // kscpNone: the window's text is blank, the toolbar keeps the caption.
    EXPECT_EQ(toolbar->FormCaption(), u"Kivo Components - Toolbar Demo");
    EXPECT_EQ(WindowText(form), u"");

    // Detaching has to undo each part of the attach: the procedure, the blank text, the sampled
    // composition and the frame permission. A part left out would stay on a form that no longer
    // has a bar.
    toolbar->SetVisible(false);
    EXPECT_TRUE(form->WindowProc() == formOwn);
    EXPECT_EQ(WindowText(form), u"Kivo Components - Toolbar Demo");
    EXPECT_FALSE(toolbar->CompositedDrawing());
    EXPECT_FALSE(AllowsNcPaint(form));
}

// Visible and attached are two things: the property takes True and keeps it, while the form's
// procedure and text stay as they were because there is no button to show.
TEST_F(ToolbarAttach, WithoutButtonsItNeverAttaches) {
    auto* form = new TForm(Application);
    const TWndMethod formOwn = form->WindowProc();
    ReadComponentRes(form, R"(object frmMain: TForm
  Caption = 'Plain'
  ClientWidth = 300
  object kivoToolbar: TKivoToolbar
  end
end
)");
    auto* toolbar = As<TKivoToolbar>(form->FindComponent(u"kivoToolbar"));
    ASSERT_NE(toolbar, nullptr);
    // With this position an attach would blank the window's text, so finding "Plain" there is a
    // second sign that none took place.
    EXPECT_EQ(toolbar->ShowCaption(), kscpNone);
    EXPECT_TRUE(form->WindowProc() == formOwn);
    EXPECT_EQ(WindowText(form), u"Plain");
    EXPECT_FALSE(toolbar->CompositedDrawing());
    toolbar->SetVisible(true);
    EXPECT_TRUE(form->WindowProc() == formOwn);
    EXPECT_TRUE(toolbar->Visible());
}

TEST_F(ToolbarAttach, AnOwnerThatIsNotAFormLeavesVisibleFalse) {
    // On the stack, and the toolbar belongs to it: the owner's destructor frees the toolbar when
    // the test ends.
    TComponent owner(nullptr);
    auto* toolbar = new TProbeToolbar(&owner);
    // With a button present, the owner is the one thing that stands in the way of attaching.
    toolbar->Buttons()->Add()->SetButtonWidth(10);
    // No reader is at work here, so the end of loading is brought about by hand.
    toolbar->Loaded();
    EXPECT_FALSE(toolbar->Visible());
    EXPECT_EQ(toolbar->AttachedForm(), nullptr);
    toolbar->SetVisible(true);
    EXPECT_FALSE(toolbar->Visible());
}

// The kept caption and the repeated attach run for both components on the stand-in
// (caption_bar_test.cpp); they stay here too because this file is also the Windows build's test
// of attaching, against the messages the real system sends.
TEST_F(ToolbarAttach, ShowCaptionTransitionsKeepTheCaption) {
    TForm* form = NewForm(u"Kept caption");
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    EXPECT_EQ(WindowText(form), u"");
    EXPECT_EQ(toolbar->FormCaption(), u"Kept caption");

    // Drops the refresh of the attach, so that the 1 below belongs to the change of position
    // alone.
    toolbar->ResetCounts();
    toolbar->SetShowCaption(kscpAfterButtons);
    EXPECT_EQ(WindowText(form), u"Kept caption");
    EXPECT_EQ(toolbar->Refreshed, 1);
    toolbar->SetShowCaption(kscpHidden); // between drawing positions the text is untouched
    EXPECT_EQ(WindowText(form), u"Kept caption");
    // Back to kscpNone while attached: the text goes blank again, and the caption must be kept at
    // this moment, before the window loses it.
    toolbar->SetShowCaption(kscpNone);
    EXPECT_EQ(WindowText(form), u"");
    EXPECT_EQ(toolbar->FormCaption(), u"Kept caption");
    toolbar->ResetCounts();
    toolbar->SetShowCaption(kscpNone);
    EXPECT_EQ(toolbar->Refreshed, 0);

    // kscpHidden attaches without touching the text; detaching writes the kept one back.
    toolbar->SetVisible(false);
    EXPECT_EQ(WindowText(form), u"Kept caption");
    toolbar->SetShowCaption(kscpHidden);
    toolbar->SetVisible(true);
    EXPECT_EQ(WindowText(form), u"Kept caption");
}

// A second attach that saved the form's procedure again would save the toolbar's own, and a
// message passed on would come back to it without end. One that read the caption again would keep
// the text already blanked. Hence the checks on both after SetVisible(true) has run twice.
TEST_F(ToolbarAttach, RepeatedAttachKeepsOneSavedProcedureAndTheCaption) {
    TForm* form = NewForm(u"Twice");
    Log.Install(form);
    // The procedure the toolbar finds on attaching is the log's, not the form's own, so this is
    // the one it must save and later restore.
    const TWndMethod logging = form->WindowProc();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    toolbar->SetVisible(true);

    EXPECT_TRUE(toolbar->SavedWndProc() == logging);
    EXPECT_FALSE(toolbar->SavedWndProc() == toolbar->OwnWndProc());
    EXPECT_TRUE(form->WindowProc() == toolbar->OwnWndProc());
    EXPECT_EQ(toolbar->FormCaption(), u"Twice");
    // A message passes the toolbar once and reaches the saved procedure once.
    Log.Seen.clear();
    // A number from the range left to applications, which the system does not send by itself, so
    // the count is that of this one call.
    form->Perform(WM_APP + 1, 0, 0);
    EXPECT_EQ(Log.Count(WM_APP + 1), 1);

    toolbar->SetVisible(false);
    EXPECT_TRUE(form->WindowProc() == logging);
    EXPECT_EQ(WindowText(form), u"Twice");
}

// Going from two buttons to one keeps the bar attached; going to none detaches it but leaves
// Visible True. The property therefore does not tell whether the bar is on the form.
TEST_F(ToolbarAttach, RemovingTheLastButtonDetachesAndAddingDoesNotReattach) {
    TForm* form = NewForm(u"Last");
    const TWndMethod formOwn = form->WindowProc();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}, {30, 20}});
    toolbar->SetVisible(true);
    toolbar->Buttons()->Delete(1);
    EXPECT_EQ(toolbar->AttachedForm(), form);
    toolbar->Buttons()->Delete(0);
    EXPECT_EQ(toolbar->AttachedForm(), nullptr);
    EXPECT_TRUE(form->WindowProc() == formOwn);
    EXPECT_EQ(WindowText(form), u"Last");
    EXPECT_FALSE(AllowsNcPaint(form));
    EXPECT_TRUE(toolbar->Visible());

    // A new button alone changes nothing. SetVisible(true) attaches although Visible is already
    // True, so the setter must not return early on an equal value.
    toolbar->Buttons()->Add();
    EXPECT_EQ(toolbar->AttachedForm(), nullptr);
    toolbar->SetVisible(true);
    EXPECT_EQ(toolbar->AttachedForm(), form);
    EXPECT_EQ(WindowText(form), u"");
}

// Destroyed before the toolbar is (owned components go last first), so it sees the form
// after the toolbar has detached from it.
class TAfterToolbarProbe : public TComponent {
public:
    TAfterToolbarProbe(TComponent* AOwner, TWndMethod* AProcAfter)
        : TComponent(AOwner), FProcAfter(AProcAfter) {}
    // Runs while the form is freeing its components. The cast is unchecked, so the owner has to be
    // a form.
    ~TAfterToolbarProbe() override {
        *FProcAfter = static_cast<TCustomForm*>(Owner())->WindowProc();
    }

private:
    // Not owned; it points to a variable of the test, which must outlive the form.
    TWndMethod* FProcAfter;
};

TEST_F(ToolbarAttach, DestroyingTheFormRestoresTheProcedureWithoutWritingTheCaption) {
    TForm* form = NewForm(u"Going");
    TWndMethod procAfter;
    // Made before the toolbar, and so freed after it. In the other order it would record the
    // toolbar's procedure and not the restored one.
    new TAfterToolbarProbe(form, &procAfter);
    Log.Install(form);
    const TWndMethod logging = form->WindowProc();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    ASSERT_TRUE(form->WindowProc() == toolbar->OwnWndProc());

    // The attach has itself sent WM_SETTEXT to blank the caption. Without clearing here, the zero
    // below could not hold.
    Log.Seen.clear();
    delete form;
    EXPECT_TRUE(procAfter == logging);
    EXPECT_EQ(Log.Count(WM_SETTEXT), 0);
    EXPECT_EQ(Log.Count(WM_NCPAINT), 0);
    EXPECT_EQ(Log.Count(WM_NCACTIVATE), 0);
}

// The counterpart of the test above: here the window lives on, so the caption is written back and
// the frame activated and painted, once each.
TEST_F(ToolbarAttach, VisibleFalseDetachesWithARepaintOfTheSystemFrame) {
    TForm* form = NewForm(u"Frame");
    Log.Install(form);
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    Log.Seen.clear();
    toolbar->SetVisible(false);
    EXPECT_EQ(Log.Count(WM_SETTEXT), 1);
    EXPECT_EQ(Log.Count(WM_NCACTIVATE), 1);
    EXPECT_EQ(Log.Count(WM_NCPAINT), 1);
    // The counter was not reset after the attach, so it holds both refreshes.
    EXPECT_EQ(toolbar->Refreshed, 1 + 1); // attach (True, False), detach (True, True)
}

// Each setter compares first and, on a change, refreshes the bar with its own pair of flags:
// (AActivate, ACheckHandle). Attaching and detaching use (True, False) and (True, True).
struct ToolbarSetterCase {
    const char* Name;
    // Receives an image list for the rows that need an object; the other rows ignore it. It is
    // called twice with the same value, so that value must differ from the one the toolbar has
    // before the row runs.
    std::function<void(TKivoToolbar*, TImageList*)> Apply;
    std::vector<TKivoRefresh> Expected; // empty: no refresh at all
};

// The rows run in turn on one attached toolbar and their values stay, so a new row has to choose a
// value that neither the defaults nor an earlier row has set.
TEST_F(ToolbarAttach, SettersCompareFirstAndRefreshWithTheirFlags) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->ResetCounts();
    toolbar->SetVisible(true);
    EXPECT_EQ(toolbar->RefreshFlags, std::vector<TKivoRefresh>{TKivoRefresh::ActivationAndFrame});
    auto* list = new TImageList(form);

    // The lists named both and activate are equal: either stands for one refresh that includes the
    // activation, plain for one of the frame alone.
    const std::vector<TKivoRefresh> both{TKivoRefresh::ActivationAndFrame},
        activate{TKivoRefresh::ActivationAndFrame}, plain{TKivoRefresh::Frame}, none;
    const ToolbarSetterCase cases[] = {
        {"AllowSystemMenu", [](TKivoToolbar* T, TImageList*) { T->SetAllowSystemMenu(false); },
         none},
        {"AutoOffsetBtns", [](TKivoToolbar* T, TImageList*) { T->SetAutoOffsetBtns(kaoAll); },
         both},
        {"OffsetX", [](TKivoToolbar* T, TImageList*) { T->SetOffsetX(4); }, activate},
        {"OffsetY", [](TKivoToolbar* T, TImageList*) { T->SetOffsetY(2); }, activate},
        {"MaxOffsetX", [](TKivoToolbar* T, TImageList*) { T->SetMaxOffsetX(6); }, activate},
        {"MaxOffsetY", [](TKivoToolbar* T, TImageList*) { T->SetMaxOffsetY(1); }, activate},
        {"ShowCaption", [](TKivoToolbar* T, TImageList*) { T->SetShowCaption(kscpBeforeButtons); },
         plain},
        {"CaptionAlignment",
         [](TKivoToolbar* T, TImageList*) { T->SetCaptionAlignment(taLeftJustify); }, plain},
        {"ButtonWidth", [](TKivoToolbar* T, TImageList*) { T->SetButtonWidth(18); }, plain},
        {"ButtonHeight", [](TKivoToolbar* T, TImageList*) { T->SetButtonHeight(18); }, plain},
        {"Images", [](TKivoToolbar* T, TImageList* L) { T->SetImages(L); }, both},
        {"SmallHoverImages", [](TKivoToolbar* T, TImageList* L) { T->SetSmallHoverImages(L); },
         both},
        {"ShowHint", [](TKivoToolbar* T, TImageList*) { T->SetShowHint(true); }, none},
    };
    for (const ToolbarSetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        toolbar->ResetCounts();
        c.Apply(toolbar, list);
        EXPECT_EQ(toolbar->RefreshFlags, c.Expected);
        // Second round with the value already in place: the comparison in the setter must stop it
        // before any refresh.
        toolbar->ResetCounts();
        c.Apply(toolbar, list);
        EXPECT_TRUE(toolbar->RefreshFlags.empty());
    }

    toolbar->ResetCounts();
    toolbar->SetVisible(false);
    EXPECT_EQ(toolbar->RefreshFlags, std::vector<TKivoRefresh>{TKivoRefresh::ActivationAndFrame});
}

#if !defined(_WIN32)
// The desktop's look and version as the stand-in's settings make them; the real system's are
// what they are.
TEST_F(ToolbarAttach, ClassicDesktopAttachesWithoutGlass) {
    // Set before the attach, because that is when the toolbar samples composition.
    sim::GetSettings().Composition = false;
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    EXPECT_EQ(toolbar->AttachedForm(), form);
    EXPECT_FALSE(toolbar->CompositedDrawing());
}

TEST_F(ToolbarAttach, VistaGlassAttachNudgesTheHeightInsteadOfRefreshing) {
    sim::GetSettings().VersionMinor = 0;
    TForm* form = NewForm();
    // Taken before the attach, to show that the nudge is taken back.
    const int height = form->Height();
    Log.Install(form);
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    EXPECT_TRUE(toolbar->CompositedDrawing());
    EXPECT_EQ(toolbar->Refreshed, 0);
    // One change of position away from the height and one back make two; the system may add
    // others, hence "at least".
    EXPECT_GE(Log.Count(WM_WINDOWPOSCHANGED), 2);
    EXPECT_EQ(form->Height(), height);
}

#endif

TEST_F(ToolbarAttach, ImageListSlotsRegisterRefreshAndClearWhenFreed) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}});
    toolbar->SetVisible(true);
    // Goes into two slots, Images and SmallDownImages, so that one change in it has to arrive
    // twice.
    auto* shared = new TImageList(form);
    auto* other = new TImageList(form);

    toolbar->ResetCounts();
    toolbar->SetImages(shared);
    toolbar->SetHoverImages(other);
    toolbar->SetSmallDownImages(shared);
    EXPECT_EQ(toolbar->Refreshed, 3);
    // The list already in the slot: the count stays at 3.
    toolbar->SetImages(shared);
    EXPECT_EQ(toolbar->Refreshed, 3);

    // A change inside a list repaints the whole bar at once, through each slot holding it.
    toolbar->ResetCounts();
    TBitmap strip(16, 16);
    shared->Add(&strip, nullptr);
    EXPECT_EQ(toolbar->PaintedWhole, 2);

    // Another list in the slot: the old one's changes no longer reach the toolbar there.
    toolbar->SetImages(other);
    toolbar->ResetCounts();
    shared->Add(&strip, nullptr);
    EXPECT_EQ(toolbar->PaintedWhole, 1);

    toolbar->ResetCounts();
    // This list is now in Images and HoverImages. Both slots must let go of it, with one refresh
    // each, while the third keeps the shared list.
    delete other;
    EXPECT_EQ(toolbar->Images(), nullptr);
    EXPECT_EQ(toolbar->HoverImages(), nullptr);
    EXPECT_EQ(toolbar->SmallDownImages(), shared);
    EXPECT_EQ(toolbar->Refreshed, 2);
    delete shared;
    EXPECT_EQ(toolbar->SmallDownImages(), nullptr);
}

TEST_F(ToolbarAttach, FreedMenusAndActionsLeaveEveryButton) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}, {30, 20}, {30, 20}});
    auto* menu = new TPopupMenu(form);
    auto* action = new TAction(form);
    action->SetCaption(u"Act");
    // The third button gets neither menu nor action, so the clearing also passes over a button
    // that has nothing to clear.
    for (int i = 0; i < 2; ++i) {
        toolbar->Buttons()->Items(i)->SetDropDownMenu(menu);
        toolbar->Buttons()->Items(i)->SetAction(action);
    }
    delete menu;
    delete action;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(toolbar->Buttons()->Items(i)->DropDownMenu(), nullptr);
        EXPECT_EQ(toolbar->Buttons()->Items(i)->Action(), nullptr);
    }
    // The button loses its link to the action but keeps the caption the action gave it.
    EXPECT_EQ(toolbar->Buttons()->Items(0)->Caption(), u"Act");
}

#if !defined(_WIN32)
TEST_F(ToolbarAttach, CaptionFontFollowsTheFlavourRecordAndLeaksNothing) {
    // Taken before the first toolbar and compared after the last form is gone, so a font handle
    // left over from either round shows up.
    const std::size_t before = sim::LiveGdiObjects();
    for (const DWORD major : {6u, 5u}) {
        SCOPED_TRACE(major);
        sim::GetSettings().VersionMajor = major;
        sim::GetSettings().CaptionFontHeight = -15;
        TForm* form = NewForm();
        // No button is added and Visible is not touched: the caption font is there without an
        // attach.
        auto* toolbar = new TKivoToolbar(form);
        EXPECT_EQ(toolbar->CaptionFont()->Color(), clCaptionText);
        // The 504-byte record of barshow-lists is refused before Vista: the stock font then.
        const bool captionFont = major >= 6 || KIVO_FULL_NONCLIENT_METRICS == 0;
        // Major 6 gives true in each build. Major 5 gives true where KIVO_FULL_NONCLIENT_METRICS
        // is 0, and otherwise the height must be that of the system's stock font instead of -15.
        if (captionFont) {
            EXPECT_EQ(toolbar->CaptionFont()->Height(), -15);
        } else {
            LOGFONTW stock{};
            GetObjectW(GetStockObject(SYSTEM_FONT), sizeof stock, &stock);
            EXPECT_EQ(toolbar->CaptionFont()->Height(), stock.lfHeight);
        }
        delete form;
    }
    EXPECT_EQ(sim::LiveGdiObjects(), before);
}

#endif

TEST_F(ToolbarAttach, SmallQueriesOnTheCollection) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {});
    EXPECT_EQ(toolbar->FirstButton(), nullptr);
    EXPECT_EQ(toolbar->LastButton(), nullptr);
    // A null button must not match an empty place, neither here with no buttons nor below with
    // two.
    EXPECT_FALSE(toolbar->ButtonHasIndexOf(nullptr, 0));
    TKivoButton* a = toolbar->Buttons()->Add();
    TKivoButton* b = toolbar->Buttons()->Add();
    EXPECT_TRUE(toolbar->ButtonHasIndexOf(b, 1));
    EXPECT_FALSE(toolbar->ButtonHasIndexOf(a, 1));
    // Indexes past either end answer False, unlike Items, which raises EListError.
    EXPECT_FALSE(toolbar->ButtonHasIndexOf(b, 2));
    EXPECT_FALSE(toolbar->ButtonHasIndexOf(b, -1));
    EXPECT_FALSE(toolbar->ButtonHasIndexOf(nullptr, 0));
    EXPECT_EQ(toolbar->FirstButton(), a);
    EXPECT_EQ(toolbar->LastButton(), b);
}

} // namespace
