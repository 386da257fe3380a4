/*
 * Checks the buttons as items of the toolbar's collection: their automatic sizes, what each setter
 * asks of the bar, copying, the link to an action, and how they are written to a form resource and
 * read back. A setter's notice travels from the button through the collection to the toolbar,
 * where the probe counts it as one painted button or one refresh, provided the bar is attached and
 * no update bracket is open. The tests with actions share one form resource, whose event names
 * resolve through the registration made before any test runs.
 */
#include "toolbar_spine_fixture.h"

#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"

#include <functional>
#include <string>

using kivo::spine_test::SpineDesktop;
using kivo::spine_test::TProbeToolbar;

namespace {

// The form class that the resource names. Its handlers have to be real methods, since the resource
// refers to them by name.
class TfrmButtons : public TForm {
public:
    explicit TfrmButtons(TComponent* AOwner) : TForm(AOwner) {}
    int NewExecuted = 0;
    // Counts the calls, so that a test can tell that a button's OnClick really leads here.
    void acNewExecute(TObject*) { ++NewExecuted; }
    // Empty: it is there to be read from the resource and written out again by its name.
    void btnOtherClick(TObject*) {}
};

// The lambda is run for its effect during static initialisation; the bool merely gives it a
// variable to initialise. Without the two names, OnExecute and OnClick in the resource could not
// be tied to the form's methods, nor written back as text.
const bool kRegistered = [] {
    RegisterProperties<TfrmButtons, TForm>()
        .Method("acNewExecute", &TfrmButtons::acNewExecute)
        .Method("btnOtherClick", &TfrmButtons::btnOtherClick);
    return true;
}();

// Button 0 is linked and has a caption of its own; button 1 is linked and shows only what the
// action gives; button 2 has no action.
const char* const kLinkedForm = R"(object frmButtons: TfrmButtons
  Caption = 'Buttons'
  ClientWidth = 300
  ClientHeight = 100
  object alMain: TActionList
    object acNew: TAction
      Caption = '&New'
      Hint = 'Make one'
      ImageIndex = 2
      OnExecute = acNewExecute
    end
  end
  object kivoToolbar: TKivoToolbar
    Buttons = <
      item
        Action = acNew
        Tag = 0
        Caption = 'Own'
        ButtonWidth = 30
      end
      item
        Action = acNew
        Tag = 0
        ButtonWidth = 30
      end
      item
        Tag = 7
        Caption = 'Plain'
        OnClick = btnOtherClick
      end>
  end
end
)";

class ToolbarButtons : public SpineDesktop {
protected:
    // Application owns the form, so a test that calls this has nothing to free.
    TfrmButtons* ReadLinkedForm() {
        auto* form = new TfrmButtons(Application);
        ReadComponentRes(form, kLinkedForm);
        return form;
    }
    static TKivoToolbar* ToolbarOf(TForm* AForm) {
        return As<TKivoToolbar>(AForm->FindComponent(u"kivoToolbar"));
    }
    // The text of item AIndex in a written form resource.
    static std::string ItemText(const std::string& AWritten, int AIndex) {
        // Starts at the button list and moves on to the next "item" AIndex + 1 times; searching
        // from at + 1 steps off the previous hit. For AIndex 1 the first pass finds item 0 and the
        // second item 1. The text then runs to the next "end". This holds as long as no property
        // or value in the list contains either word, and the item must exist.
        std::size_t at = AWritten.find("Buttons = <");
        for (int i = 0; i <= AIndex; ++i)
            at = AWritten.find("item", at + 1);
        const std::size_t end = AWritten.find("end", at);
        return AWritten.substr(at, end - at);
    }
};

// How a new button shows and behaves in the bar is AButtonAddedWithOnlyAPictureWorksAsAnyOther,
// with the messages.
TEST_F(ToolbarButtons, DisplayNameImageAndAutomaticSizes) {
    TProbeToolbar* toolbar = NewToolbar(NewForm(), {});
    TKivoButton* b = toolbar->Buttons()->Add();
    // Neither a picture nor an index yet, and without a caption the display name falls back to the
    // class name.
    EXPECT_FALSE(b->HasImage());
    EXPECT_EQ(b->DisplayName(), u"TKivoButton");
    b->SetCaption(u"Open");
    EXPECT_EQ(b->DisplayName(), u"Open");
    EXPECT_EQ(toolbar->Buttons()->Toolbar(), toolbar);
    EXPECT_EQ(toolbar->Buttons()->GetOwner(), toolbar);

    // Only the large picture and the index make an image.
    TBitmap bitmap(12, 10);
    // A picture for one state is not enough: HasImage stays False until the index is set. Index 0
    // counts as an image even though the toolbar has no image list here.
    b->PictureHovered()->Assign(&bitmap);
    EXPECT_FALSE(b->HasImage());
    b->SetImageIndex(0);
    EXPECT_TRUE(b->HasImage());

    // Every negative size is automatic; 0 is a real 0.
    toolbar->SetButtonWidth(33);
    for (int width : {-1, -5}) {
        b->SetButtonWidth(width);
        EXPECT_EQ(b->RealButtonWidth(), 33) << width;
    }
    b->SetButtonWidth(0);
    EXPECT_EQ(b->RealButtonWidth(), 0);
    b->SetButtonWidth(-1);
    // Still automatic, but now the picture's 12 by 10 goes before the toolbar's 33.
    b->Picture()->Assign(&bitmap);
    EXPECT_EQ(b->RealButtonWidth(), 12);
    EXPECT_EQ(b->RealButtonHeight(), 10);

    // The collection holds one button, so index 1 is the first one past the end.
    EXPECT_THROW(toolbar->Buttons()->Items(1), EListError);
    EXPECT_THROW(toolbar->Buttons()->Move(0, 3), EListError);
}

// What each setter asks of the toolbar: the one button repainted, the whole bar refreshed, or
// nothing. Applying the same value again never asks anything.
enum class Reaches { Button, Bar, Nothing };

struct SetterCase {
    const char* Name;
    // Receives a menu for the one row that needs it. A captureless lambda is enough for each row.
    std::function<void(TKivoButton*, TPopupMenu*)> Apply;
    Reaches Expect;
};

// The rows run in turn on button 1 of an attached bar, and what they set stays set. From the
// Visible row on the button is hidden, and its size rows must still refresh the bar. A new row
// needs a value that differs from the one the button has by then.
TEST_F(ToolbarButtons, SetterNotificationTable) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}, {30, 20}});
    toolbar->SetVisible(true);
    auto* menu = new TPopupMenu(form);
    // Static, so that the lambdas below can use it without a capture.
    static TBitmap bitmap(8, 8);
    const SetterCase cases[] = {
        {"Enabled", [](TKivoButton* B, TPopupMenu*) { B->SetEnabled(false); }, Reaches::Button},
        {"Checked", [](TKivoButton* B, TPopupMenu*) { B->SetChecked(true); }, Reaches::Button},
        {"ImageIndex", [](TKivoButton* B, TPopupMenu*) { B->SetImageIndex(4); }, Reaches::Button},
        {"Caption", [](TKivoButton* B, TPopupMenu*) { B->SetCaption(u"Go"); }, Reaches::Button},
        {"OffsetX", [](TKivoButton* B, TPopupMenu*) { B->SetOffsetX(2); }, Reaches::Button},
        {"OffsetY", [](TKivoButton* B, TPopupMenu*) { B->SetOffsetY(-1); }, Reaches::Button},
        {"State", [](TKivoButton* B, TPopupMenu*) { B->SetState(kbsDown); }, Reaches::Button},
        {"Visible", [](TKivoButton* B, TPopupMenu*) { B->SetVisible(false); }, Reaches::Bar},
        {"ButtonWidth", [](TKivoButton* B, TPopupMenu*) { B->SetButtonWidth(12); }, Reaches::Bar},
        {"ButtonHeight", [](TKivoButton* B, TPopupMenu*) { B->SetButtonHeight(12); }, Reaches::Bar},
        {"Picture", [](TKivoButton* B, TPopupMenu*) { B->SetPicture(0, B->Picture()); },
         Reaches::Nothing}, // assigning its own picture changes nothing
        {"PictureLoaded", [](TKivoButton* B, TPopupMenu*) { B->Picture()->Assign(&bitmap); },
         Reaches::Bar},
        {"PictureSmallDisabled",
         [](TKivoButton* B, TPopupMenu*) { B->PictureSmallDisabled()->Assign(&bitmap); },
         Reaches::Bar},
        {"Hint", [](TKivoButton* B, TPopupMenu*) { B->SetHint(u"Tip"); }, Reaches::Nothing},
        {"DropDownMenu", [](TKivoButton* B, TPopupMenu* M) { B->SetDropDownMenu(M); },
         Reaches::Nothing},
        {"Tag", [](TKivoButton* B, TPopupMenu*) { B->SetTag(9); }, Reaches::Nothing},
        {"HoverCursor", [](TKivoButton* B, TPopupMenu*) { B->SetHoverCursor(crHandPoint); },
         Reaches::Nothing},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivoButton* button = toolbar->Buttons()->Items(1);
        toolbar->ResetCounts();
        c.Apply(button, menu);
        switch (c.Expect) {
        // One repaint of exactly this button and no refresh. The two kinds exclude each other, so
        // each case also checks that the other did not happen.
        case Reaches::Button:
            EXPECT_EQ(toolbar->Painted, std::vector<TKivoButton*>{button});
            EXPECT_EQ(toolbar->Refreshed, 0);
            break;
        case Reaches::Bar:
            EXPECT_TRUE(toolbar->Painted.empty());
            EXPECT_EQ(toolbar->Refreshed, 1);
            break;
        case Reaches::Nothing:
            EXPECT_TRUE(toolbar->Painted.empty());
            EXPECT_EQ(toolbar->Refreshed, 0);
            break;
        }
        // Repeats the row with the same value, which must stay silent. Rows that load a bitmap are
        // left out, as they are not held to that rule. Searching with rfind from position 0 makes
        // it a test for the beginning of the name; the row "Picture" begins so too but expects
        // nothing, and is repeated.
        if (c.Expect != Reaches::Bar || std::string(c.Name).rfind("Picture", 0) != 0) {
            toolbar->ResetCounts();
            c.Apply(button, menu);
            EXPECT_TRUE(toolbar->Painted.empty());
            EXPECT_EQ(toolbar->Refreshed, 0);
        }
    }

    // Inside an update bracket nothing reaches the toolbar; the end refreshes once.
    toolbar->ResetCounts();
    // One change that would repaint a button and one that would refresh the bar: together they
    // come to a single refresh at the end.
    toolbar->Buttons()->BeginUpdate();
    toolbar->Buttons()->Items(0)->SetCaption(u"Later");
    toolbar->Buttons()->Items(0)->SetVisible(false);
    EXPECT_TRUE(toolbar->Painted.empty());
    EXPECT_EQ(toolbar->Refreshed, 0);
    toolbar->Buttons()->EndUpdate();
    EXPECT_EQ(toolbar->Refreshed, 1);

    // A new button refreshes once, after it is whole; so does one made outside a bracket.
    toolbar->ResetCounts();
    toolbar->Buttons()->Add();
    EXPECT_EQ(toolbar->Refreshed, 1);
    toolbar->ResetCounts();
    // The constructor itself puts the button into the collection: two at first, one from Add and
    // this one make 4. Deleting it takes it out again and refreshes once more.
    auto* direct = new TKivoButton(toolbar->Buttons());
    EXPECT_EQ(toolbar->Refreshed, 1);
    EXPECT_EQ(toolbar->Buttons()->Count(), 4);
    toolbar->ResetCounts();
    delete direct;
    EXPECT_EQ(toolbar->Refreshed, 1);

    // Detached, changes are only stored.
    toolbar->SetVisible(false);
    // Drops whatever the detaching itself refreshed.
    toolbar->ResetCounts();
    toolbar->Buttons()->Items(0)->SetCaption(u"Stored");
    toolbar->Buttons()->Items(0)->SetButtonWidth(3);
    EXPECT_TRUE(toolbar->Painted.empty());
    EXPECT_EQ(toolbar->Refreshed, 0);
}

TEST_F(ToolbarButtons, AssignCopiesValuesPicturesAndActionButNotClickOrRectangles) {
    TForm* formA = NewForm(u"A");
    TForm* formB = NewForm(u"B");
    TProbeToolbar* a = NewToolbar(formA, {{30, 20}});
    TProbeToolbar* b = NewToolbar(formB, {{30, 20}});
    // Moves the first bar far to the right and leaves the second where it is, so that a copied
    // rectangle could not pass for the second bar's own.
    a->SetOffsetX(100);
    a->SetVisible(true);
    // Works out the rectangles now, so that the test need not wait for a paint.
    a->UpdateButtonRects(false);
    b->SetVisible(true);
    TKivoButton* source = a->Buttons()->Items(0);
    TKivoButton* dest = b->Buttons()->Items(0);
    const TRect sourceRect = a->GetButtonRect(source, TKivoButtonArea::Button);
    ASSERT_GE(sourceRect.Left, 100); // the offset is in it (plus the look's own margin)

    auto* menu = new TPopupMenu(formA);
    // Its address is carried along as Data; the copy must hold the same pointer.
    int data = 0;
    TBitmap bitmap(9, 7);
    source->SetImageIndex(5);
    source->SetData(&data);
    source->SetEnabled(false);
    source->SetChecked(true);
    source->SetState(kbsDown);
    source->SetTag(11);
    source->SetCaption(u"Copy");
    source->SetHint(u"Copied hint");
    source->SetButtonWidth(50);
    source->SetButtonHeight(21);
    source->SetDropDownMenu(menu);
    source->SetOffsetX(3);
    source->SetOffsetY(4);
    source->SetHoverCursor(crHandPoint);
    source->PictureDown()->Assign(&bitmap);
    source->PictureSmallDisabled()->Assign(&bitmap);
    source->SetOnClick(TNotifyEvent::FromLambda([](TObject*) {}));

    b->ResetCounts();
    // The values arrive without a repaint of the single button, however many of them differ.
    dest->Assign(source);
    EXPECT_EQ(dest->ImageIndex(), 5);
    EXPECT_EQ(dest->Data(), &data);
    EXPECT_FALSE(dest->Enabled());
    EXPECT_TRUE(dest->Checked());
    EXPECT_EQ(dest->State(), kbsDown);
    EXPECT_EQ(dest->Tag(), 11);
    EXPECT_EQ(dest->Caption(), u"Copy");
    EXPECT_EQ(dest->Hint(), u"Copied hint");
    EXPECT_EQ(dest->ButtonWidth(), 50);
    EXPECT_EQ(dest->ButtonHeight(), 21);
    EXPECT_EQ(dest->DropDownMenu(), menu);
    EXPECT_EQ(dest->OffsetX(), 3);
    EXPECT_EQ(dest->OffsetY(), 4);
    EXPECT_EQ(dest->HoverCursor(), crHandPoint);
    EXPECT_EQ(dest->PictureDown()->Width(), 9);
    EXPECT_EQ(dest->PictureSmallDisabled()->Height(), 7);
    // The source has no main picture, so the copy has none either, while the two pictures it does
    // have came across with their sizes.
    EXPECT_EQ(dest->Picture()->Graphic(), nullptr);
    // The one handler set on the source stays behind: a copy has to be given its own.
    EXPECT_FALSE(dest->OnClick().Assigned());
    EXPECT_NE(b->GetButtonRect(dest, TKivoButtonArea::Button), sourceRect);
    EXPECT_TRUE(b->Painted.empty());
    EXPECT_GE(b->Refreshed, 1); // the pictures and the final notification refresh the bar

    // The menu belongs to the other toolbar's form; its end still clears this button.
    delete menu;
    EXPECT_EQ(source->DropDownMenu(), nullptr);
    EXPECT_EQ(dest->DropDownMenu(), nullptr);

    // The action is shared.
    auto* action = new TAction(formA);
    action->SetCaption(u"Shared");
    source->SetAction(action);
    // The same assignment again, now with an action on the source: the copy becomes a second
    // client of that action, and a later change of the hint reaches both.
    dest->Assign(source);
    EXPECT_EQ(dest->Action(), action);
    EXPECT_EQ(action->ClientCount(), 2);
    action->SetHint(u"Both");
    EXPECT_EQ(source->Hint(), u"Both");
    EXPECT_EQ(dest->Hint(), u"Both");

    // A persistent object of another class: Assign has to refuse it with the library's conversion
    // error.
    TBitmap notAButton(1, 1);
    EXPECT_THROW(dest->Assign(&notAButton), EConvertError);
}

// Follows one action through three buttons. Linking during loading fills the gaps and respects
// what the resource gives; linking at run time overwrites. After that the action's changes go to a
// property for as long as the button still shows the action's value there.
TEST_F(ToolbarButtons, ActionsLinkedAtLoadTimeKeepOwnValues) {
    TfrmButtons* form = ReadLinkedForm();
    TKivoToolbar* toolbar = ToolbarOf(form);
    auto* action = As<TAction>(form->FindComponent(u"acNew"));
    TKivoButton* own = toolbar->Buttons()->Items(0);
    TKivoButton* linked = toolbar->Buttons()->Items(1);

    // Linked while the action was still loading: only defaults are filled in.
    EXPECT_EQ(own->Caption(), u"Own");
    // Item 0 gives no hint and no image index in the resource, so both come from the action.
    EXPECT_EQ(own->Hint(), u"Make one");
    EXPECT_EQ(own->ImageIndex(), 2);
    EXPECT_EQ(linked->Caption(), u"&New");
    EXPECT_TRUE(linked->OnClick().SameCode(action->OnExecute()));
    // Calling the handler shows that it is bound to this form, and not just that it has the same
    // code.
    linked->OnClick()(linked);
    EXPECT_EQ(form->NewExecuted, 1);

    // The action pushes a change only where the button still shows the action's value.
    action->SetCaption(u"&Newer");
    EXPECT_EQ(own->Caption(), u"Own");
    // "&New" was equal to the action's old caption, so it follows; "Own" was not, so it stays.
    EXPECT_EQ(linked->Caption(), u"&Newer");

    // At run time the action's values replace the button's own.
    TKivoButton* late = toolbar->Buttons()->Items(2);
    late->SetAction(action);
    EXPECT_EQ(late->Caption(), u"&Newer");
    EXPECT_EQ(late->Hint(), u"Make one");
    EXPECT_EQ(late->ImageIndex(), 2);
    EXPECT_TRUE(late->OnClick().SameCode(action->OnExecute()));

    // Action nil keeps what the action set.
    late->SetAction(nullptr);
    EXPECT_EQ(late->Action(), nullptr);
    EXPECT_EQ(late->Caption(), u"&Newer");
    EXPECT_EQ(late->Hint(), u"Make one");
    EXPECT_EQ(late->ImageIndex(), 2);
    EXPECT_TRUE(late->OnClick().SameCode(action->OnExecute()));
    // Item 2 still shows the action's last caption, but without the link the new one does not
    // reach it.
    action->SetCaption(u"Unlinked");
    EXPECT_EQ(late->Caption(), u"&Newer");

    // An action hidden at run time hides the button and refreshes the bar.
    action->SetVisible(false);
    // Both follow, even the button with its own caption: each property is compared by itself, and
    // Visible was still equal in both.
    EXPECT_FALSE(linked->Visible());
    EXPECT_FALSE(own->Visible());
}

// A value that the action supplies is left out of the resource, since linking brings it back at
// the next load. Writing it would turn it into the button's own.
TEST_F(ToolbarButtons, WriterStoresOnlyWhatTheActionDoesNotSupply) {
    TfrmButtons* form = ReadLinkedForm();
    TKivoToolbar* toolbar = ToolbarOf(form);
    // Equal but for accelerator markers and letter case: still the action's caption.
    toolbar->Buttons()->Items(1)->SetCaption(u"NEW");
    const std::string written = WriteComponentRes(form);

    const std::string own = ItemText(written, 0);
    EXPECT_NE(own.find("Action = acNew"), std::string::npos) << own;
    EXPECT_NE(own.find("Caption = 'Own'"), std::string::npos) << own;
    EXPECT_EQ(own.find("Hint"), std::string::npos) << own;
    EXPECT_EQ(own.find("ImageIndex"), std::string::npos) << own;
    // The handler is the action's OnExecute, so it is not written for the button either.
    EXPECT_EQ(own.find("OnClick"), std::string::npos) << own;
    // A Tag of 0 is written all the same; it does not count as a default to leave out.
    EXPECT_NE(own.find("Tag = 0"), std::string::npos) << own;
    EXPECT_NE(own.find("ButtonWidth = 30"), std::string::npos) << own;

    const std::string linked = ItemText(written, 1);
    // Item 1 now has "NEW" against the action's "&New". Comparing the two exactly would store it.
    EXPECT_EQ(linked.find("Caption"), std::string::npos) << linked;
    EXPECT_EQ(linked.find("Enabled"), std::string::npos) << linked;
    EXPECT_EQ(linked.find("Visible"), std::string::npos) << linked;

    const std::string plain = ItemText(written, 2);
    EXPECT_NE(plain.find("Tag = 7"), std::string::npos) << plain;
    EXPECT_NE(plain.find("OnClick = btnOtherClick"), std::string::npos) << plain;
    // Item 2 never had a width given, so the automatic one is left out, while its Tag and its own
    // handler are written.
    EXPECT_EQ(plain.find("ButtonWidth"), std::string::npos) << plain;

    // An own value that differs from the action's is stored again.
    toolbar->Buttons()->Items(1)->SetHint(u"Different");
    toolbar->Buttons()->Items(1)->SetEnabled(false);
    const std::string changed = ItemText(WriteComponentRes(form), 1);
    EXPECT_NE(changed.find("Hint = 'Different'"), std::string::npos) << changed;
    // Enabled differs from the action's True now, so it has to be stored, just as the hint is.
    EXPECT_NE(changed.find("Enabled = False"), std::string::npos) << changed;
}

TEST_F(ToolbarButtons, ToolbarAndPicturesRoundTripThroughAFormResource) {
    TForm* form = NewForm(u"Round trip");
    // The names are needed for the trip: the copy's toolbar is looked up by its name, and the two
    // texts are compared from that name on.
    form->SetName(u"frmTrip");
    auto* toolbar = new TKivoToolbar(form); // the class a resource names
    toolbar->Buttons()->Add();
    toolbar->Buttons()->Add()->SetButtonWidth(25);
    toolbar->SetName(u"kivoToolbar");
    toolbar->SetShowCaption(kscpAfterButtons);
    toolbar->SetAutoOffsetBtns(kaoAll);
    toolbar->SetMaxOffsetY(2);
    toolbar->SetCaptionAlignment(taLeftJustify);
    TBitmap bitmap(14, 11);
    // No sizes are set for this button, so after reading its size can come from the picture alone.
    toolbar->Buttons()->Items(0)->Picture()->Assign(&bitmap);
    toolbar->Buttons()->Items(1)->SetHoverCursor(crHandPoint);
    toolbar->Buttons()->Items(1)->SetVisible(false);
    const std::string written = WriteComponentRes(form);
    EXPECT_NE(written.find("ShowCaption = kscpAfterButtons"), std::string::npos) << written;
    EXPECT_NE(written.find("HoverCursor = crHandPoint"), std::string::npos) << written;
    // Declaration order.
    EXPECT_LT(written.find("AutoOffsetBtns"), written.find("Buttons = <"));
    EXPECT_LT(written.find("Buttons = <"), written.find("MaxOffsetY"));
    EXPECT_LT(written.find("MaxOffsetY"), written.find("ShowCaption"));
    EXPECT_LT(written.find("ShowCaption"), written.find("CaptionAlignment"));

    std::string copyText = written;
    // A second form takes the text in, so nothing can be left over from the first one's objects.
    auto* copy = new TForm(Application);
    ReadComponentRes(copy, copyText);
    auto* read = As<TKivoToolbar>(copy->FindComponent(u"kivoToolbar"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ShowCaption(), kscpAfterButtons);
    EXPECT_EQ(read->AutoOffsetBtns(), kaoAll);
    EXPECT_EQ(read->MaxOffsetY(), 2);
    EXPECT_EQ(read->CaptionAlignment(), taLeftJustify);
    ASSERT_EQ(read->Buttons()->Count(), 2);
    // 14 by 11 is the bitmap's size: the picture itself has survived the trip, and the button is
    // still automatic.
    EXPECT_EQ(read->Buttons()->Items(0)->RealButtonWidth(), 14);
    EXPECT_EQ(read->Buttons()->Items(0)->RealButtonHeight(), 11);
    EXPECT_EQ(read->Buttons()->Items(1)->ButtonWidth(), 25);
    EXPECT_EQ(read->Buttons()->Items(1)->HoverCursor(), crHandPoint);
    EXPECT_FALSE(read->Buttons()->Items(1)->Visible());
    // Writing the copy must give the same text again, from the toolbar to the end. The lines of
    // the form before it are left out of the comparison.
    const std::string rewritten = WriteComponentRes(copy);
    EXPECT_EQ(rewritten.substr(rewritten.find("object kivoToolbar")),
              written.substr(written.find("object kivoToolbar")));
}

// Goes through the ways in which button 1 can leave the collection while hovered. In each of them
// Hovered must become null with one event, or the toolbar would go on using a button that is freed
// or belongs elsewhere.
TEST_F(ToolbarButtons, AHoveredButtonLeavingTheCollectionClearsHovered) {
    struct Way {
        const char* Name;
        std::function<void(TKivoButtons*)> Remove;
    };
    const Way ways[] = {
        {"Delete", [](TKivoButtons* B) { B->Delete(1); }},
        {"Clear", [](TKivoButtons* B) { B->Clear(); }},
        {"Free", [](TKivoButtons* B) { delete B->Items(1); }},
        {"AssignCollection",
         [](TKivoButtons* B) {
             // A collection without a toolbar, holding one new button. Taking over its contents
             // replaces the three buttons that were there, the hovered one among them.
             TKivoButtons other(nullptr);
             other.Add();
             B->Toolbar()->SetButtons(&other);
         }},
        {"MoveToAnotherCollection",
         [](TKivoButtons* B) {
             // The button moves alive into this local collection and is freed with it when the
             // lambda returns, so a Hovered that still pointed to it would dangle.
             TKivoButtons other(nullptr);
             B->Items(1)->SetCollection(&other);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        TForm* form = NewForm();
        TProbeToolbar* toolbar = NewToolbar(form, {{30, 20}, {30, 20}, {30, 20}});
        toolbar->SetVisible(true);
        // The first entry comes from SetHovered below, the second from the removal; a third would
        // mean that the event was raised twice.
        std::vector<std::pair<TKivoButton*, int>> changes; // hovered, Count at the time
        toolbar->SetOnHoverChange(
            TKivoButtonEvent::FromLambda([&](TObject* Sender, TKivoButton* AButton) {
                EXPECT_EQ(Sender, toolbar);
                changes.emplace_back(AButton, toolbar->Buttons()->Count());
            }));
        TKivoButton* hovered = toolbar->Buttons()->Items(1);
        toolbar->SetHovered(hovered);
        ASSERT_EQ(toolbar->Hovered(), hovered);

        way.Remove(toolbar->Buttons());
        EXPECT_EQ(toolbar->Hovered(), nullptr);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[1].first, nullptr);
        if (std::string(way.Name) == "Delete") {
            // Three means that the button was still in the collection when the handler ran. The
            // other ways are not held to a count.
            EXPECT_EQ(changes[1].second, 3); // raised before the button goes
        }
        // The handler refers to the list of changes, which ends with this round, so the form and
        // its toolbar have to go first.
        delete form;
    }
}

} // namespace
