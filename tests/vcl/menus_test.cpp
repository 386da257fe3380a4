/*
 * Tests popup menus, their items and shortcuts against a simulated desktop. A root component is
 * read from a text resource, which binds its published fields and handlers; each handler appends a
 * line to the root's log, while the desktop collects its own event lines. A popup test queues
 * steps before opening the menu, because the call that opens it returns only once the menu has
 * closed, and then compares both logs.
 */
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"

#include "image_compare.h"
#include "scripted_desktop.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A form-like root for the resource tests: published handlers and fields.
class TMenuTestRoot : public TComponent {
public:
    explicit TMenuTestRoot(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // The body runs before the members are destroyed, so the log and the published pointers still
    // exist while the destruction is announced.
    ~TMenuTestRoot() override { Destroying(); }

    void acNewExecute(TObject* Sender) { Log.push_back("acNewExecute " + NameOf(Sender)); }
    void miExitClick(TObject* Sender) { Log.push_back("miExitClick " + NameOf(Sender)); }

    // A null Sender and one that is not a component both fail the cast and give "?".
    static std::string NameOf(TObject* AObject) {
        auto* c = dynamic_cast<TComponent*>(AObject);
        return c != nullptr ? ToUtf8(c->Name()) : "?";
    }

    std::vector<std::string> Log;
    // The reader fills these pointers by matching component names in the resource with the
    // registered field names. Freeing such a component sets its field back to nullptr, which the
    // tests below rely on.
    TActionList* alMain = nullptr;
    TAction* acNew = nullptr;
    TPopupMenu* pumMainMenu = nullptr;
    TMenuItem* miNew = nullptr;
    TMenuItem* miExit = nullptr;
};

namespace {

void RegisterRoot() {
    // A function-local static is initialised once, so calling this from the set-up of each test
    // registers the class a single time.
    static const bool registered = [] {
        RegisterProperties<TMenuTestRoot, TComponent>()
            .Method("acNewExecute", &TMenuTestRoot::acNewExecute)
            .Method("miExitClick", &TMenuTestRoot::miExitClick)
            .Field("alMain", &TMenuTestRoot::alMain)
            .Field("acNew", &TMenuTestRoot::acNew)
            .Field("pumMainMenu", &TMenuTestRoot::pumMainMenu)
            .Field("miNew", &TMenuTestRoot::miNew)
            .Field("miExit", &TMenuTestRoot::miExit);
        return true;
    }();
    (void)registered;
}

// One test compares the writer's output with this text exactly, so indentation, property order and
// the final newline all matter. The shortcuts are key plus modifier: 16462 is 16384 (Ctrl) + 78
// ('N'), and 32883 is 32768 (Alt) + 115 (F4).
constexpr const char* kResource = R"(object root: TMenuTestRoot
  object alMain: TActionList
    object acNew: TAction
      Caption = '&New'
      Hint = 'New file'
      ImageIndex = 0
      ShortCut = 16462
      OnExecute = acNewExecute
    end
  end
  object pumMainMenu: TPopupMenu
    object miNew: TMenuItem
      Action = acNew
    end
    object miN1: TMenuItem
      Caption = '-'
    end
    object miMore: TMenuItem
      Caption = 'More'
      object miAbout: TMenuItem
        Caption = 'About'
        Enabled = False
      end
    end
    object miExit: TMenuItem
      Caption = 'Exit'
      ShortCut = 32883
      OnClick = miExitClick
    end
  end
end
)";

// The menu loop waits for input through the scripted provider; records the event lines.
class PopupTest : public kivo::test::ScriptedDesktop {
protected:
    // The class must be registered before a test reads the resource, since the reader finds
    // handlers and fields through that registration.
    void SetUp() override {
        ScriptedDesktop::SetUp();
        RegisterRoot();
    }
    // The steps, in place of any left over, run one per wait; afterwards input has ended.
    void Script(std::vector<std::function<void()>> ASteps) {
        ClearSteps();
        for (auto& step : ASteps)
            Then(std::move(step));
    }
};

} // namespace

TEST(ShortCutTest, TextOfKeyAndModifiers) {
    // The modifiers appear in a fixed order, Shift before Ctrl. A key without a name gives an
    // empty text even when a modifier is set, as the last case shows.
    struct Case {
        TShortCut Key;
        const char16_t* Text;
    } cases[] = {
        {16462, u"Ctrl+N"},
        {16463, u"Ctrl+O"},
        {32883, u"Alt+F4"},
        {112, u"F1"},
        {scShift | scCtrl | 'S', u"Shift+Ctrl+S"},
        {scCtrl | 0x2E, u"Ctrl+Del"},
        {0, u""},
        {scCtrl | 0xE5, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortCutToText(c.Key), c.Text) << c.Key;
    EXPECT_EQ(ShortCut('N', {ssCtrl}), 16462);
    EXPECT_EQ(ShortCut(VK_F4, {ssAlt}), 32883);
}

TEST(MenuItemTest, TreeEditsAndSeparators) {
    TComponent owner(nullptr);
    // Declared after its owner, the menu is destroyed first, so the owner never tries to free an
    // object on the stack.
    TPopupMenu menu(&owner);
    auto* a = new TMenuItem(&owner);
    auto* b = new TMenuItem(&owner);
    auto* sub = new TMenuItem(&owner);
    menu.Items()->Add(a);
    menu.Items()->Insert(0, b);
    a->Add(sub);
    ASSERT_EQ(menu.Items()->Count(), 2);
    EXPECT_EQ(menu.Items()->Items(0), b);
    EXPECT_EQ(sub->GetParentMenu(), &menu);
    // A top-level item names the menu as its parent component, not the root item that holds it; a
    // nested item names the item above it.
    EXPECT_EQ(a->GetParentComponent(), &menu);
    EXPECT_EQ(sub->GetParentComponent(), a);
    EXPECT_THROW(sub->Add(a), EInvalidOperation); // an item inside its own sub-item
    EXPECT_THROW(menu.Items()->Items(2), EListError);
    // The new item exists before the insertion throws and already belongs to the owner, so it is
    // still counted at the end.
    EXPECT_THROW(menu.Items()->Insert(5, new TMenuItem(&owner)), EListError);

    b->SetCaption(u"-");
    EXPECT_TRUE(b->IsLine());
    menu.Items()->Delete(0); // taken out, not freed
    EXPECT_EQ(b->Parent(), nullptr);
    // The search by command goes down into sub-items: this one sits below a top-level item.
    EXPECT_EQ(menu.FindItem(sub->Command()), sub);

    delete a; // frees its sub-item with it
    EXPECT_EQ(menu.Items()->Count(), 0);
    EXPECT_EQ(owner.FindComponent(u""), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 3); // menu, b and the spare item
}

TEST_F(PopupTest, ChoosingAnItemReportsTheMenuAndClicksTheItem) {
    TMenuTestRoot root;
    TReader::ReadRootComponent(&root, kResource);
    // Destroyed before the root because it is declared later; the menu drops its reference to a
    // freed image list.
    TImageList images(nullptr);
    images.SetColorDepth(cd32Bit);
    std::vector<std::uint8_t> red(16 * 16 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 220;
        red[i + 3] = 255;
    }
    images.AddRgba(16, 16, red);
    root.pumMainMenu->SetImages(&images);
    bool popupRan = false;
    root.pumMainMenu->SetOnPopup(TNotifyEvent::FromLambda([&](TObject*) {
        popupRan = true;
        EXPECT_TRUE(Events.empty()); // before the menu opens
    }));

    Script({[&] {
        ASSERT_TRUE(sim::MenuOpen());
        sim::ComposeScreen();
        sim::WriteScreenPng(kivo::test::OutputPath("vcl/popup_menu.png"));
        // A refused choice leaves the menu open, so the next line can still choose another item.
        EXPECT_FALSE(sim::ChooseMenuItem(u"About")); // on a sub-menu, disabled
        EXPECT_TRUE(sim::ChooseMenuItem(u"Exit"));
    }});
    root.pumMainMenu->Popup(100, 200);

    EXPECT_TRUE(popupRan);
    EXPECT_FALSE(sim::MenuOpen());
    EXPECT_EQ(Events, std::vector<std::string>{"menu: 100 200"});
    EXPECT_EQ(root.Log, std::vector<std::string>{"miExitClick miExit"});
}

TEST_F(PopupTest, ItemBoundToAnActionExecutesTheAction) {
    TMenuTestRoot root;
    TReader::ReadRootComponent(&root, kResource);
    // The resource gives this item nothing but its action, so the caption and shortcut seen here
    // come from the action.
    EXPECT_EQ(root.miNew->Caption(), u"&New");
    EXPECT_EQ(root.miNew->ShortCut(), 16462);

    Script({[] { EXPECT_TRUE(sim::ChooseMenuItem(u"New")); }});
    root.pumMainMenu->Popup(10, 20);
    // The action is the Sender, as its handler expects; the item is its ActionComponent.
    EXPECT_EQ(root.Log, std::vector<std::string>{"acNewExecute acNew"});

    root.acNew->SetEnabled(false); // the item follows: it can no longer be chosen
    EXPECT_FALSE(root.miNew->Enabled());
    // The first step is refused and the menu goes on waiting, so a second step has to dismiss it.
    Script({[] { EXPECT_FALSE(sim::ChooseMenuItem(u"New")); },
            [] { EXPECT_TRUE(sim::DismissMenu()); }});
    root.pumMainMenu->Popup(10, 20);
    EXPECT_EQ(root.Log.size(), 1u);
    EXPECT_EQ(Events, (std::vector<std::string>{"menu: 10 20", "menu: 10 20"}));
}

TEST_F(PopupTest, HiddenItemsAreLeftOutAndAFreedChoiceIsIgnored) {
    TMenuTestRoot root;
    TReader::ReadRootComponent(&root, kResource);
    root.miNew->SetVisible(false);
    // The click is delivered only after this step has returned. Deleting the item in between must
    // therefore leave the log empty instead of calling a handler for a freed item.
    Script({[&] {
        EXPECT_FALSE(sim::ChooseMenuItem(u"New"));
        EXPECT_TRUE(sim::ChooseMenuItem(u"Exit"));
        // Code run while the menu closes frees the chosen item.
        delete root.miExit;
    }});
    root.pumMainMenu->Popup(0, 0);
    EXPECT_TRUE(root.Log.empty());
    EXPECT_EQ(root.miExit, nullptr); // the published field followed
}

TEST_F(PopupTest, ShowMessageReportsTheMessage) {
    // The application object is shared by all tests, so its title is put back afterwards.
    String oldTitle = Application->Title();
    Application->SetTitle(u"Kivo test");
    ShowMessage(u"Saved \u2713");
    Application->SetTitle(oldTitle);
    EXPECT_EQ(Events, std::vector<std::string>{"message: Saved \xE2\x9C\x93"});
}

TEST_F(PopupTest, ResourceWritesLinkedValuesOnlyThroughTheAction) {
    TMenuTestRoot root;
    TReader::ReadRootComponent(&root, kResource);
    ASSERT_NE(root.miNew, nullptr);
    EXPECT_EQ(root.miNew->Hint(), u"New file");
    EXPECT_EQ(root.miNew->ImageIndex(), 0);
    EXPECT_TRUE(root.miNew->OnClick() == root.acNew->OnExecute());
    ASSERT_EQ(root.alMain->ActionCount(), 1);
    EXPECT_EQ(root.acNew->ActionList(), root.alMain);

    std::string written = WriteComponentRes(&root);
    // The linked item holds a caption, hint, image index, shortcut and handler, yet only its
    // Action line is written, because those values equal the action's.
    EXPECT_EQ(written, kResource);

    TMenuTestRoot again;
    TReader::ReadRootComponent(&again, written);
    EXPECT_EQ(WriteComponentRes(&again), written);
    // Only direct children count: miNew, miN1, miMore and miExit, but not miAbout, which lies
    // inside miMore.
    EXPECT_EQ(again.pumMainMenu->Items()->Count(), 4);

    // A caption of the item's own is written and survives the action's changes.
    root.miNew->SetCaption(u"Create");
    root.acNew->SetCaption(u"&Make");
    EXPECT_EQ(root.miNew->Caption(), u"Create");
    EXPECT_NE(WriteComponentRes(&root).find("Caption = 'Create'"), std::string::npos);
}

TEST_F(PopupTest, FreedActionAndImagesLeaveTheMenuUsable) {
    TMenuTestRoot root;
    TReader::ReadRootComponent(&root, kResource);
    auto* images = new TImageList(&root);
    root.pumMainMenu->SetImages(images);
    delete images;
    EXPECT_EQ(root.pumMainMenu->Images(), nullptr);
    delete root.alMain; // frees acNew with it
    EXPECT_EQ(root.acNew, nullptr);
    EXPECT_EQ(root.miNew->Action(), nullptr);
    // Losing the action clears the link but not the values copied from it.
    EXPECT_EQ(root.miNew->Caption(), u"&New");

    Script({[] { EXPECT_TRUE(sim::ChooseMenuItem(u"New")); }});
    root.pumMainMenu->Popup(5, 5); // the item keeps the handler it had from the action
    // With no action left, the item itself is the Sender, so the log names miNew where the bound
    // item logged acNew.
    EXPECT_EQ(root.Log, std::vector<std::string>{"acNewExecute miNew"});
}
