// The menu button as a component of its form: attaching in Loaded and detaching, the kept
// caption, the glass decision and its window attributes, the setters' refreshes, free
// notification, the form resource and destruction.
#include "menubutton_fixture.h"

#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#include "winapi/sim.h"

#include <functional>
#include <string>
#include <vector>

using kivo::test::MenuButtonDesktop;
using kivo::test::MessageLog;
using kivo::test::TProbeMenuButton;

namespace {

// Tests here pick the moment of attaching themselves, through Loaded or SetVisible(true), so the
// window procedure and the window text can be compared before and after it.
class MenuButtonAttach : public MenuButtonDesktop {
protected:
    static bool AllowsNcPaint(TCustomForm* AForm) {
        int value = 0;
        // The attribute is a four-byte BOOL, so a plain int receives it; a failed call is reported
        // here and then reads as false.
        EXPECT_EQ(DwmGetWindowAttribute(AForm->Handle(), DWMWA_ALLOW_NCPAINT, &value, sizeof value),
                  S_OK);
        return value != 0;
    }
    static String WindowText(TCustomForm* AForm) {
        WCHAR buffer[128] = {};
        // Asks the window for its text instead of reading the form's Caption, because an attached
        // button may leave the window blank while it keeps the caption itself. The size counts the
        // terminating null, so up to 127 characters fit; the longest caption used here has 34.
        GetWindowTextW(AForm->Handle(), buffer, 128);
        return String(buffer);
    }
    // A form with its window, and a menu button on it that is not attached yet.
    TProbeMenuButton* NewDetached(const String& ACaption = u"Kept caption") {
        Form = new TForm(Application);
        Form->SetCaption(ACaption);
        Form->SetBounds(100, 100, 400, 200);
        // Shown before the button exists, so a window is already there when a test attaches.
        Form->Show();
        // The log goes in ahead of the button. Attaching then saves the logging procedure as the
        // form's own, and the log counts what the button passes on to the form.
        Log.Install(Form);
        Button = new TProbeMenuButton(Form);
        // An explicit 32 × 20 gives the button a size without any picture or image list. The
        // ButtonWidthSame case depends on this 32.
        Button->SetButtonWidth(32);
        Button->SetButtonHeight(20);
        return Button;
    }

    MessageLog Log; // outlives the forms: TearDown frees them while they may still log
};

// DropDownMenu names pumMainMenu before that object appears, so reading has to resolve a forward
// reference. Visible and ShowCaption are left out and take their defaults, which is why the button
// attaches and blanks the window's text.
const char* const kFormWithMenuButton = R"(object frmMain: TForm
  Caption = 'Kivo Components - Menu Button Demo'
  ClientWidth = 500
  ClientHeight = 200
  object kivoMenuButton: TKivoMenuButton
    ButtonWidth = 40
    ButtonHeight = 20
    OffsetX = 6
    DropDownMenu = pumMainMenu
    Hint = 'The application menu'
    ShowHint = True
    HoverCursor = crHandPoint
  end
  object pumMainMenu: TPopupMenu
  end
end
)";

TEST_F(MenuButtonAttach, ReadFromAFormResourceAttachesInLoadedAndDetachesOnVisibleFalse) {
    for (const auto& look : kivo::test::kLooks) {
        SCOPED_TRACE(look.Name);
        UseLook(look);
        auto* form = new TForm(Application);
        // Taken before the resource is read, since Loaded replaces the procedure; detaching must
        // bring back exactly this one.
        const TWndMethod formOwn = form->WindowProc();
        ReadComponentRes(form, kFormWithMenuButton);

        auto* button = As<TKivoMenuButton>(form->FindComponent(u"kivoMenuButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->Visible());
        EXPECT_FALSE(form->WindowProc() == formOwn);
        EXPECT_EQ(button->DropDownMenu(), form->FindComponent(u"pumMainMenu"));
        EXPECT_EQ(button->HoverCursor(), crHandPoint);
        EXPECT_EQ(button->Hint(), u"The application menu");
        // Composition was sampled with the window there; the glass attribute follows it.
        EXPECT_EQ(button->CompositedDrawing(), look.Composition);
        EXPECT_EQ(AllowsNcPaint(form), look.Composition);
        // kscpNone: the window's text is blank, the component keeps the caption.
        EXPECT_EQ(button->FormCaption(), u"Kivo Components - Menu Button Demo");
        EXPECT_EQ(WindowText(form), u"");
        // The first paint laid the button out.
        EXPECT_FALSE(button->GetButtonRect().IsEmpty());

        button->SetVisible(false);
        EXPECT_TRUE(form->WindowProc() == formOwn);
        EXPECT_EQ(WindowText(form), u"Kivo Components - Menu Button Demo");
        EXPECT_FALSE(button->CompositedDrawing());
        // Without composition the attribute was already false while attached, so only a composited
        // look can show that detaching resets it.
        if (look.Composition) {
            EXPECT_FALSE(AllowsNcPaint(form));
        }
        // The window holds its text again, so the component's kept copy is emptied.
        EXPECT_TRUE(button->FormCaption().empty());
        delete form;
    }
}

TEST_F(MenuButtonAttach, AFormResourceRoundTripKeepsEveryStoredProperty) {
    auto* form = new TForm(Application);
    form->SetName(u"frmMain");
    form->SetClientWidth(300);
    auto* images = new TImageList(form);
    images->SetName(u"ilButton");
    auto* menu = new TPopupMenu(form);
    menu->SetName(u"pumMainMenu");
    auto* button = new TKivoMenuButton(form);
    button->SetName(u"kivoMenuButton");
    // The values set from here on differ from the defaults, because a property at its default is
    // not written and its loss would go unnoticed.
    button->SetAllowSystemMenu(false);
    button->SetEnabled(false);
    button->SetImageIndexSmallHover(4);
    button->SetImages(images);
    kivo::test::SetSolidPicture(button->PictureSmallDisabled(), 8, 6, clMaroon);
    button->SetMaxOffsetY(-2);
    button->SetShowCaption(kscpBeforeButtons);
    button->SetCaptionAlignment(taRightJustify);
    button->SetDropDownMenu(menu);
    button->SetHoverCursor(crHandPoint);
    const std::string text = WriteComponentRes(form);
    // Defaults are not written.
    EXPECT_EQ(text.find("ButtonWidth"), std::string::npos) << text;
    EXPECT_EQ(text.find("Visible"), std::string::npos) << text;
    EXPECT_NE(text.find("PictureSmallDisabled.Data"), std::string::npos) << text;
    // The original goes before the copy is read, so the references to the list and the menu must
    // resolve to the copy's own components.
    delete form;

    auto* copy = new TForm(Application);
    ReadComponentRes(copy, text);
    auto* read = As<TKivoMenuButton>(copy->FindComponent(u"kivoMenuButton"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->AllowSystemMenu());
    EXPECT_FALSE(read->Enabled());
    EXPECT_EQ(read->ImageIndexSmallHover(), 4);
    // The neighbours of the stored index and picture must stay unset, which would fail if one of
    // the similar properties were read into another.
    EXPECT_EQ(read->ImageIndex(), -1);
    EXPECT_EQ(read->Images(), copy->FindComponent(u"ilButton"));
    ASSERT_NE(read->PictureSmallDisabled()->Graphic(), nullptr);
    EXPECT_EQ(read->PictureSmallDisabled()->Width(), 8);
    EXPECT_EQ(read->Picture()->Graphic(), nullptr);
    EXPECT_EQ(read->MaxOffsetY(), -2);
    EXPECT_EQ(read->ShowCaption(), kscpBeforeButtons);
    EXPECT_EQ(read->CaptionAlignment(), taRightJustify);
    EXPECT_EQ(read->DropDownMenu(), copy->FindComponent(u"pumMainMenu"));
    EXPECT_EQ(read->HoverCursor(), crHandPoint);
    // Writing the copy again must give the same text, which also covers stored properties that are
    // not compared one by one above.
    EXPECT_EQ(WriteComponentRes(copy), text);
}

TEST_F(MenuButtonAttach, AnOwnerThatIsNotAFormOrDesignTimeNeverAttaches) {
    TComponent owner(nullptr);
    auto* loose = new TProbeMenuButton(&owner);
    loose->SetButtonWidth(10);
    loose->Loaded();
    // Loaded attaches only to a form. With a plain component as owner Visible reads false, and
    // setting it to true does not change that.
    EXPECT_FALSE(loose->Visible());
    loose->SetVisible(true);
    EXPECT_FALSE(loose->Visible());
    EXPECT_EQ(loose->AttachedForm(), nullptr);

    TProbeMenuButton* designed = NewDetached();
    const TWndMethod before = Form->WindowProc();
    // Set before the first SetVisible, because at run time that call would attach and replace the
    // procedure saved in before.
    designed->SetDesigning(true);
    designed->SetVisible(false);
    EXPECT_FALSE(designed->Visible()) << "stored as it is";
    designed->SetVisible(true);
    designed->Loaded();
    EXPECT_TRUE(designed->Visible());
    EXPECT_EQ(designed->AttachedForm(), nullptr);
    EXPECT_TRUE(Form->WindowProc() == before);
    EXPECT_EQ(WindowText(Form), u"Kept caption");
}

// Each setter: does it repaint, and does the system redraw its caption first (WM_NCACTIVATE
// before the WM_NCPAINT)? A value equal to the current one does nothing.
struct SetterCase {
    const char* Name;
    std::function<void(TKivoMenuButton*)> Set;
    int NcActivates; // WM_NCACTIVATE reaching the form's procedure
    int NcPaints;    // WM_NCPAINT reaching it
};

TEST_F(MenuButtonAttach, SettersRefreshAsTheirKindOfChangeNeeds) {
    // Each row starts from a 32 × 20 button with default properties. ButtonWidth 30 differs from
    // 32 and gives one WM_NCPAINT, while 32 again gives none. Offsets, ShowCaption and Images
    // expect a WM_NCACTIVATE as well. The Same rows rely on the defaults: enabled, OffsetX 0 and
    // kscpNone.
    const SetterCase cases[] = {
        {"ButtonWidth", [](TKivoMenuButton* B) { B->SetButtonWidth(30); }, 0, 1},
        {"ButtonWidthSame", [](TKivoMenuButton* B) { B->SetButtonWidth(32); }, 0, 0},
        {"ButtonHeight", [](TKivoMenuButton* B) { B->SetButtonHeight(18); }, 0, 1},
        {"Enabled", [](TKivoMenuButton* B) { B->SetEnabled(false); }, 0, 1},
        {"EnabledSame", [](TKivoMenuButton* B) { B->SetEnabled(true); }, 0, 0},
        {"CaptionAlignment", [](TKivoMenuButton* B) { B->SetCaptionAlignment(taLeftJustify); }, 0,
         1},
        {"OffsetX", [](TKivoMenuButton* B) { B->SetOffsetX(3); }, 1, 1},
        {"OffsetY", [](TKivoMenuButton* B) { B->SetOffsetY(3); }, 1, 1},
        {"MaxOffsetX", [](TKivoMenuButton* B) { B->SetMaxOffsetX(3); }, 1, 1},
        {"MaxOffsetY", [](TKivoMenuButton* B) { B->SetMaxOffsetY(3); }, 1, 1},
        {"OffsetXSame", [](TKivoMenuButton* B) { B->SetOffsetX(0); }, 0, 0},
        {"ShowCaption", [](TKivoMenuButton* B) { B->SetShowCaption(kscpHidden); }, 1, 1},
        {"ShowCaptionSame", [](TKivoMenuButton* B) { B->SetShowCaption(kscpNone); }, 0, 0},
        {"Images", [](TKivoMenuButton* B) { B->SetImages(new TImageList(B->Owner())); }, 1, 1},
        {"Hint", [](TKivoMenuButton* B) { B->SetHint(u"Menu"); }, 0, 0},
        {"ShowHint", [](TKivoMenuButton* B) { B->SetShowHint(true); }, 0, 0},
        {"HoverCursor", [](TKivoMenuButton* B) { B->SetHoverCursor(crHandPoint); }, 0, 0},
        {"DropDownMenu", [](TKivoMenuButton* B) { B->SetDropDownMenu(new TPopupMenu(B->Owner())); },
         0, 0},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbeMenuButton* button = NewDetached();
        button->SetVisible(true);
        // Attaching sends messages of its own, so the log is emptied to leave only what the setter
        // causes.
        Log.Seen.clear();
        c.Set(button);
        // No messages are pumped between the setter and the counts, so a refresh that was merely
        // posted would be missed.
        EXPECT_EQ(Log.Count(WM_NCACTIVATE), c.NcActivates);
        EXPECT_EQ(Log.Count(WM_NCPAINT), c.NcPaints);
        // Frees the button along with its owner; the next case builds a new pair, so no setting
        // carries over.
        delete Form;
    }
}

TEST_F(MenuButtonAttach, PicturesRepaintThroughTheirChangeImageIndexesOnlyWithAList) {
    TProbeMenuButton* button = NewDetached();
    button->SetVisible(true);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        button->Paints = 0;
        auto bitmap = kivo::test::SolidBitmap(4, 4, clRed);
        TPicture source;
        source.SetGraphic(bitmap.get());
        button->SetPicture(i, &source);
        // At least one, since assigning a picture may report more than one change.
        EXPECT_GE(button->Paints, 1);
        EXPECT_NE(button->GetPicture(i)->Graphic(), nullptr);
    }
    button->Paints = 0;
    // Index 2 is the down state, as the ImageIndexDown check confirms. The value is stored even
    // though no list is set.
    button->SetImageIndex(2, 5);
    EXPECT_EQ(button->ImageIndexDown(), 5);
    EXPECT_EQ(button->Paints, 0) << "no list, nothing to repaint";
    button->SetImages(new TImageList(Form));
    // SetImages repaints by itself, so the counter is reset after it and not before.
    button->Paints = 0;
    button->SetImageIndex(2, 5); // stored again without comparing, and repainted
    EXPECT_EQ(button->Paints, 1);
    // A change of the list itself repaints.
    button->Paints = 0;
    auto strip = kivo::test::SolidBitmap(16, 16, clTeal);
    button->Images()->Add(strip.get(), nullptr);
    EXPECT_GE(button->Paints, 1);
}

TEST_F(MenuButtonAttach, FreeingTheListOrTheMenuClearsTheReference) {
    TProbeMenuButton* button = NewDetached();
    button->SetVisible(true);
    auto* images = new TImageList(Form);
    auto* menu = new TPopupMenu(Form);
    button->SetImages(images);
    button->SetDropDownMenu(menu);
    // Both setters have run by now, and SetImages refreshed the bar; only the refresh caused by
    // freeing the list may count below.
    Log.Seen.clear();
    delete images;
    EXPECT_EQ(button->Images(), nullptr);
    EXPECT_EQ(Log.Count(WM_NCPAINT), 1) << "the freed list refreshes the bar";
    delete menu;
    EXPECT_EQ(button->DropDownMenu(), nullptr);
    // A list freed after the component was: nothing refers back to the component.
    auto* later = new TImageList(Form);
    button->SetImages(later);
    // The button goes first here, so it must have withdrawn from the list's notifications;
    // otherwise freeing the list would call into a destroyed component.
    delete button;
    Button = nullptr;
    delete later;
}

TEST_F(MenuButtonAttach, DestructionGivesTheProcedureBackAndTheCaptionOnlyToALivingForm) {
    TProbeMenuButton* button = NewDetached(u"Alive");
    // This is the log's procedure, not the form's original one, because NewDetached installed the
    // log before the button attached.
    const TWndMethod logging = Form->WindowProc();
    button->SetVisible(true);
    delete button;
    Button = nullptr;
    EXPECT_TRUE(Form->WindowProc() == logging);
    EXPECT_EQ(WindowText(Form), u"Alive");
    delete Form;

    // Freed with its form: the procedure goes back, no caption is written, nothing repaints.
    button = NewDetached(u"Going");
    button->SetVisible(true);
    // Attaching blanked the window's text, which may itself have logged a WM_SETTEXT, so the log
    // is emptied before the form goes.
    Log.Seen.clear();
    delete Form;
    Form = nullptr;
    // The log belongs to the fixture and not to the form, so it can still be read after the form
    // is gone.
    EXPECT_EQ(Log.Count(WM_SETTEXT), 0);
}

} // namespace
