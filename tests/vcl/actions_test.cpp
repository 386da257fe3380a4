/*
 * Checks how an action hands its properties, its handler and its own end to the clients linked to
 * it. A link stands between the two: the action calls the link's setters while it still holds the
 * old value, and a client takes the new value if it still matches that old one. The tests use a
 * recording client and link, bare links with no client, and real menu items, so the same rules are
 * seen from both sides. Execution runs the other way, from client through link to action to
 * handler, and the later tests free a link, an action or a list while others still refer to it.
 */
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A client of the kind the components have: it follows the action only while it still
// shows the action's value, and records what the action had when the setter ran.
class TTestClient : public TComponent {
public:
    using TComponent::TComponent;
    String Caption;
    bool Enabled = true;
    int ImageIndex = -1;
    std::vector<std::string> Log;
};

// Each setter records the call first and then asks the matching linked check, so the log shows
// what the action sent even when the client refuses it. The checks compare the client with the
// action's current value, which is the old value while a setter runs.
class TTestClientLink : public TActionLink {
public:
    // The client is assigned here in the body because a virtual call made from the base
    // constructor would not reach this class's AssignClient. FClient's initializer also runs after
    // the base constructor and would wipe out anything set earlier.
    explicit TTestClientLink(TTestClient* AClient) : TActionLink(AClient) { AssignClient(AClient); }
    bool IsCaptionLinked() override {
        // The base check comes first: it is false without a custom action, which keeps
        // CustomAction() from being used when there is none to compare with.
        return TActionLink::IsCaptionLinked() &&
               SameCaption(FClient->Caption, CustomAction()->Caption());
    }
    bool IsEnabledLinked() override {
        return TActionLink::IsEnabledLinked() && FClient->Enabled == CustomAction()->Enabled();
    }
    bool IsImageIndexLinked() override {
        return TActionLink::IsImageIndexLinked() &&
               FClient->ImageIndex == CustomAction()->ImageIndex();
    }
    void SetCaption(const String& AValue) override {
        FClient->Log.push_back("SetCaption " + ToUtf8(AValue) + " while action has " +
                               ToUtf8(CustomAction()->Caption()));
        // With client and action both at "New" and AValue "Open", the check compares "New" with
        // "New" and the client follows. Had the action stored "Open" first, the comparison would
        // fail and no client would ever be updated.
        if (IsCaptionLinked())
            FClient->Caption = AValue;
    }
    void SetEnabled(bool AValue) override {
        FClient->Log.push_back(std::string("SetEnabled ") + (AValue ? "1" : "0") +
                               " while action has " + (CustomAction()->Enabled() ? "1" : "0"));
        if (IsEnabledLinked())
            FClient->Enabled = AValue;
    }
    void SetImageIndex(int AValue) override {
        FClient->Log.push_back("SetImageIndex " + std::to_string(AValue) + " while action has " +
                               std::to_string(CustomAction()->ImageIndex()));
        if (IsImageIndexLinked())
            FClient->ImageIndex = AValue;
    }

protected:
    // As is a checked cast: null stays null, while an object of another class raises an error
    // instead of leaving a wrong pointer behind.
    void AssignClient(TObject* AClient) override { FClient = As<TTestClient>(AClient); }

private:
    // Not owned. The tests declare the client before the link, so the link is destroyed first and
    // does not outlive what this points to.
    TTestClient* FClient = nullptr;
};

// Action has to be set before Execute runs, since Execute both compares it with Sender and reads
// through it.
struct Handlers {
    std::vector<std::string> Log;
    TComponent* ComponentDuringExecute = nullptr;
    TBasicAction* Action = nullptr;
    void Execute(TObject* Sender) {
        Log.push_back(Sender == Action ? "execute(action)" : "execute(other)");
        // Sampled while the handler runs, because the action has dropped the component again by
        // the time Execute returns to the test.
        ComponentDuringExecute = Action->ActionComponent();
    }
    void Other(TObject*) { Log.push_back("other"); }
};

} // namespace

// A single ampersand is a marker and disappears, a doubled one stands for a literal ampersand. In
// "&&&Open" the first two give one "&" and the third is the marker before "O", so "&Open" remains.
// A marker at the very end, with no letter after it, is dropped too.
TEST(StripHotkeyTest, RemovesMarkersAndKeepsDoubledAmpersand) {
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        {u"&New", u"New"},
        {u"Save &As ...", u"Save As ..."},
        {u"Fish && Chips", u"Fish & Chips"},
        {u"&&&Open", u"&Open"},
        {u"Trailing&", u"Trailing"},
        {u"", u""},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripHotkey(c.In), c.Out) << ToUtf8(c.In);
}

TEST(ActionLinkTest, ActionCallsTheLinkSetterBeforeItStoresTheValue) {
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    action->SetCaption(u"New");
    TTestClient client(nullptr);
    // The client must start at the action's caption to count as linked. Its defaults for Enabled
    // and ImageIndex, true and -1, already equal those of a new action.
    client.Caption = u"New";
    TTestClientLink link(&client);
    // Attaching sends no values through the setters: the log checked below holds nothing but the
    // three later changes.
    link.SetAction(action);
    std::vector<std::string> changes;
    link.SetOnChange(TNotifyEvent::FromLambda([&](TObject* Sender) {
        changes.push_back("change, caption now " +
                          ToUtf8(static_cast<TAction*>(Sender)->Caption()));
    }));

    action->SetCaption(u"Open");
    action->SetEnabled(false);
    action->SetImageIndex(3);
    action->SetCaption(u"Open"); // unchanged: no call, no change

    EXPECT_EQ(client.Log, (std::vector<std::string>{"SetCaption Open while action has New",
                                                    "SetEnabled 0 while action has 1",
                                                    "SetImageIndex 3 while action has -1"}));
    EXPECT_TRUE(changes.empty()); // single properties travel through the setters only
    EXPECT_EQ(client.Caption, u"Open");
    EXPECT_FALSE(client.Enabled);
    EXPECT_EQ(client.ImageIndex, 3);

    // A change of the action as a whole reaches the link's OnChange, after the values.
    TComponent other(nullptr);
    auto* source = new TAction(&other);
    source->SetCaption(u"Save");
    // Assign brings over the source's properties together, and OnChange fires once with the new
    // caption already readable. The source is enabled by default, so the action, disabled above,
    // becomes enabled again.
    action->Assign(source);
    EXPECT_EQ(changes, std::vector<std::string>{"change, caption now Save"});
    EXPECT_TRUE(action->Enabled());
}

// Linking is decided property by property. Caption and image index differ from the action's before
// the change and stay put, while Enabled still agrees and follows, all through the same link.
TEST(ActionLinkTest, ClientWithItsOwnValueStopsFollowing) {
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    action->SetCaption(u"New");
    TTestClient client(nullptr);
    client.Caption = u"Create";
    client.ImageIndex = 7;
    TTestClientLink link(&client);
    link.SetAction(action);

    action->SetCaption(u"Open");
    action->SetImageIndex(2);
    action->SetEnabled(false);

    EXPECT_EQ(client.Caption, u"Create");
    EXPECT_EQ(client.ImageIndex, 7);
    EXPECT_FALSE(client.Enabled); // this one was still the action's
}

// Captions are compared after their markers are removed and without regard to case, but spaces
// count. "A&&B" reduces to "A&B" while "A&B" reduces to "AB", so that pair is not linked. Each
// case goes through the test link and through a real menu item, which must agree.
TEST(ActionLinkTest, CaptionLinkedIgnoresMarkersAndLetterCase) {
    struct Case {
        const char16_t* Client;
        const char16_t* Action;
        bool Linked;
    } cases[] = {
        {u"New", u"New", true},
        {u"&New", u"New", true},
        {u"new", u"&NEW", true},
        {u"Save &As", u"save as", true},
        {u"Open", u"New", false},
        {u"New ", u"New", false},
        {u"Fish && Chips", u"fish && chips", true},
        {u"A&&B", u"A&B", false},
    };
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    for (const Case& c : cases) {
        action->SetCaption(c.Action);
        TTestClient client(nullptr);
        client.Caption = c.Client;
        TTestClientLink link(&client);
        link.SetAction(action);
        EXPECT_EQ(link.IsCaptionLinked(), c.Linked)
            << ToUtf8(c.Client) << " / " << ToUtf8(c.Action);
        TMenuItem item(nullptr);
        item.SetAction(action);
        // Set after the action, so that the case's text is what the item ends up with, whatever
        // SetAction gave it.
        item.SetCaption(c.Client);
        EXPECT_EQ(item.ActionLink()->IsCaptionLinked(), c.Linked) << ToUtf8(c.Client);
        // A caption is stored exactly when it differs from the action's; a linked one can be had
        // from the action again.
        EXPECT_EQ(item.IsCaptionStored(), !c.Linked);
    }
}

TEST(ActionLinkTest, BaseChecksNeedACustomAction) {
    TComponent owner(nullptr);
    // A link without a client is allowed, and lets the base checks be seen without any comparison
    // of client values.
    TActionLink link(nullptr);
    EXPECT_FALSE(link.IsCaptionLinked()); // no action at all

    auto* basic = new TBasicAction(&owner);
    link.SetAction(basic);
    EXPECT_FALSE(link.IsCaptionLinked());
    EXPECT_FALSE(link.IsVisibleLinked());
    // The handler check is satisfied by a basic action, unlike the caption and visible checks,
    // which need the properties of a custom action.
    EXPECT_TRUE(link.IsOnExecuteLinked());

    auto* action = new TAction(&owner);
    link.SetAction(action);
    // Moving the link to another action also takes it off the former one, so a link is counted by
    // one action at a time.
    EXPECT_EQ(basic->ClientCount(), 0);
    EXPECT_EQ(action->ClientCount(), 1);
    // The base checks ask only whether the action is a custom one. Comparing values is left to
    // derived links, which is why these hold even with a null client.
    for (bool linked : {link.IsAutoCheckLinked(), link.IsCaptionLinked(), link.IsCheckedLinked(),
                        link.IsEnabledLinked(), link.IsHintLinked(), link.IsImageIndexLinked(),
                        link.IsShortCutLinked(), link.IsVisibleLinked()})
        EXPECT_TRUE(linked);
}

TEST(ActionLinkTest, MenuItemChecksCompareEachProperty) {
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    action->SetHint(u"Open file");
    action->SetShortCut(scCtrl | 'O');
    TMenuItem item(nullptr);
    item.SetAction(action);
    // The item owns this link, so the pointer is good for as long as the item keeps its action.
    TMenuActionLink* link = item.ActionLink();
    EXPECT_TRUE(link->IsHintLinked());
    EXPECT_TRUE(link->IsShortCutLinked());

    item.SetHint(u"open file"); // hints must match exactly
    EXPECT_FALSE(link->IsHintLinked());
    item.SetShortCut(scCtrl | 'P');
    EXPECT_FALSE(link->IsShortCutLinked());
    item.SetChecked(true);
    EXPECT_FALSE(link->IsCheckedLinked());
    item.SetVisible(false);
    EXPECT_FALSE(link->IsVisibleLinked());
    // Enabled was not touched, so it remains linked although four other properties of the same
    // item no longer are.
    EXPECT_TRUE(link->IsEnabledLinked());
    // An item with its own value keeps it when the action changes.
    action->SetHint(u"Open a file");
    EXPECT_EQ(item.Hint(), u"open file");
}

// The check looks at which method is called and ignores the object it is called on. Two objects
// with the same method therefore count as linked, whereas two methods of one object do not.
TEST(ActionLinkTest, OnExecuteLinkComparesTheCodeOnly) {
    TComponent owner(nullptr);
    Handlers a, b;
    auto* action = new TAction(&owner);
    a.Action = action;
    action->SetOnExecute(TNotifyEvent(&a, &Handlers::Execute));
    TMenuItem item(nullptr);
    item.SetAction(action);
    EXPECT_TRUE(item.ActionLink()->IsOnExecuteLinked());
    EXPECT_FALSE(item.IsOnClickStored());

    item.SetOnClick(TNotifyEvent(&b, &Handlers::Execute)); // same method, other object
    EXPECT_TRUE(item.ActionLink()->IsOnExecuteLinked());
    item.SetOnClick(TNotifyEvent(&a, &Handlers::Other));
    EXPECT_FALSE(item.ActionLink()->IsOnExecuteLinked());

    // The link hears of a new handler before the action stores it; the item keeps its own.
    action->SetOnExecute(TNotifyEvent(&a, &Handlers::Other));
    // When the setter ran, the item had Other and the action still had Execute, so they were not
    // linked and the item kept its own handler. That handler is the same as the one the action has
    // now stored, which makes the two linked again.
    EXPECT_TRUE(item.OnClick() == TNotifyEvent(&a, &Handlers::Other));
    // Item and action both run Other at this point, so the item follows and takes over the new
    // method together with its object.
    action->SetOnExecute(TNotifyEvent(&b, &Handlers::Execute));
    EXPECT_TRUE(item.OnClick() == TNotifyEvent(&b, &Handlers::Execute));
}

TEST(ActionTest, ExecuteThroughTheLinkSetsTheActionComponent) {
    TComponent owner(nullptr);
    Handlers h;
    auto* action = new TAction(&owner);
    h.Action = action;
    action->SetOnExecute(TNotifyEvent(&h, &Handlers::Execute));
    TComponent invoker(nullptr);
    TActionLink link(nullptr);
    link.SetAction(action);

    // The link passes the invoker to the action as its component for the length of the call. The
    // handler sees it there, and the following check finds it cleared.
    EXPECT_TRUE(link.Execute(&invoker));
    EXPECT_EQ(h.ComponentDuringExecute, &invoker);
    EXPECT_EQ(action->ActionComponent(), nullptr);
    EXPECT_EQ(h.Log, std::vector<std::string>{"execute(action)"});

    // A disabled action does not reach its handler and reports the execution as not handled, so
    // the log stays at one entry.
    action->SetEnabled(false);
    EXPECT_FALSE(link.Execute(&invoker));
    EXPECT_EQ(h.Log.size(), 1u);

    auto* bare = new TAction(&owner);
    link.SetAction(bare);
    EXPECT_FALSE(link.Execute(&invoker)); // no handler: not handled
}

// A handler may free the client that owns the very link it was executed through, or the
// action itself; Execute must not touch the freed link or action afterwards (the sanitizer
// build catches a read of either).
TEST(ActionTest, ExecuteSurvivesAHandlerThatFreesTheLinkOrTheAction) {
    struct Freeing {
        TActionLink* Link = nullptr;
        TAction* Action = nullptr;
        // The member is set to null before the object is destroyed, so the checks below can tell
        // that the handler ran without looking at freed memory.
        void FreeLink(TObject*) { delete std::exchange(Link, nullptr); }
        void FreeAction(TObject*) { delete std::exchange(Action, nullptr); }
    };
    TComponent owner(nullptr);
    TComponent invoker(nullptr);
    Freeing f;

    auto* action = new TAction(&owner);
    action->SetOnExecute(TNotifyEvent(&f, &Freeing::FreeLink));
    // Allocated on the heap because the handler deletes it in the middle of its own Execute. The
    // action survives this half; in the second half the link survives and the action goes.
    f.Link = new TActionLink(nullptr);
    f.Link->SetAction(action);
    EXPECT_TRUE(f.Link->Execute(&invoker));
    EXPECT_EQ(f.Link, nullptr);

    f.Action = new TAction(&owner);
    f.Action->SetOnExecute(TNotifyEvent(&f, &Freeing::FreeAction));
    TActionLink link(nullptr);
    link.SetAction(f.Action);
    EXPECT_TRUE(link.Execute(&invoker));
    EXPECT_EQ(f.Action, nullptr);
    // The surviving link must have let go of the action, or its own destructor would work on a
    // freed object at the end of the test.
    EXPECT_EQ(link.Action(), nullptr);
}

TEST(ActionTest, AutoCheckFlipsCheckedOnEachExecute) {
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    // An action without a handler reports its execution as not handled, so this one gets a handler
    // that does nothing.
    action->SetOnExecute(TNotifyEvent::FromLambda([](TObject*) {}));
    action->SetAutoCheck(true);
    TMenuItem item(nullptr);
    item.SetAction(action);
    // The action flips from false to true and the linked item follows. If the item flipped itself
    // as well, it would be back at false after one click.
    item.Click();
    EXPECT_TRUE(action->Checked());
    EXPECT_TRUE(item.Checked()); // once, through the action
    item.Click();
    EXPECT_FALSE(action->Checked());
    EXPECT_FALSE(item.Checked());
}

// Three kinds of client are covered: one with the same owner as the action, one with another
// owner, and a bare link with no component behind it. Each must end with a null action, by
// whichever way the news reaches it.
TEST(ActionFreeNotificationTest, SiblingsAndOutsidersLoseTheAction) {
    TComponent form(nullptr);
    auto* action = new TAction(&form);
    auto* sibling = new TMenuItem(&form);
    sibling->SetAction(action);
    TComponent otherOwner(nullptr);
    auto* outsider = new TMenuItem(&otherOwner);
    outsider->SetAction(action);
    TActionLink bareLink(nullptr); // a link whose client never asked to hear of the end
    bareLink.SetAction(action);
    ASSERT_EQ(action->ClientCount(), 3);

    delete action;

    EXPECT_EQ(sibling->Action(), nullptr);
    EXPECT_EQ(sibling->ActionLink(), nullptr); // the item freed its link while the action stood
    EXPECT_EQ(outsider->Action(), nullptr);
    // There is no client here to react to the notification, so the link's pointer has to be
    // cleared as part of the action's own destruction.
    EXPECT_EQ(bareLink.Action(), nullptr);
    // The items keep what the action gave them and work on their own.
    sibling->Click();
}

TEST(ActionFreeNotificationTest, ActionListFreesItsActionsAndForgetsItsImages) {
    TComponent form(nullptr);
    auto* list = new TActionList(&form);
    auto* images = new TImageList(&form);
    list->SetImages(images);
    auto* a = new TAction(&form);
    auto* b = new TAction(&form);
    a->SetActionList(list);
    // Making the list the parent component is a second way to join it and has the same effect as
    // SetActionList. The owner remains the form.
    b->SetParentComponent(list);
    EXPECT_EQ(list->ActionCount(), 2);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(b->GetParentComponent(), list);

    // Freeing an action takes it out of the list and closes the gap, so b moves from index 1 to
    // index 0.
    delete a;
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions(0), b);
    EXPECT_THROW(list->Actions(1), EListError);

    delete images;
    EXPECT_EQ(list->Images(), nullptr);

    TMenuItem item(nullptr);
    item.SetAction(b);
    delete list; // frees b with it
    // The form owned four components: the list, the images, a and b. Two were deleted directly,
    // and deleting the list took b along, which leaves none.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(item.Action(), nullptr);
}
