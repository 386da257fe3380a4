/*
 * Checks the rules components live by: ownership, names, published fields, notification of
 * removal, assignment and checked casts. Owners free what they own, so the tests mostly create
 * components with new and delete one by hand only when its end is the point or it has no owner.
 * The second half leaves components for the types they rely on: events, which pair an object with
 * a piece of code, and then shift states, rectangles and colours.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <array>

namespace {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        // The log is shared between tests, so what an earlier one wrote has to go.
        TestLog().clear();
    }
};

// Records its own destruction into a shared list, to see the order.
class TTracked : public TComponent {
public:
    TTracked(TComponent* AOwner, std::vector<std::string>* ALog, const char16_t* AName)
        : TComponent(AOwner), FLog(ALog) {
        SetName(AName);
    }
    // Runs before the base destructor, so the name can still be read, and an owner is recorded
    // before the components it owns.
    ~TTracked() override { FLog->push_back(ToUtf8(Name())); }

private:
    std::vector<std::string>* FLog;
};

// Destroying the owner records "owner" first. Its components then go from last to first, so "b"
// comes before "a", and "a1" follows because it belongs to a.
TEST_F(ComponentTest, OwnerDestroysOwnedComponentsLastFirst) {
    std::vector<std::string> destroyed;
    auto* owner = new TTracked(nullptr, &destroyed, u"owner");
    auto* a = new TTracked(owner, &destroyed, u"a");
    new TTracked(owner, &destroyed, u"b");
    new TTracked(a, &destroyed, u"a1");
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    // The component is called "b" and looked up as "B": names are found without regard to case.
    EXPECT_EQ(owner->FindComponent(u"B")->Name(), u"b");
    EXPECT_THROW(owner->Components(2), EListError);
    delete owner;
    EXPECT_EQ(destroyed, (std::vector<std::string>{"owner", "b", "a", "a1"}));
}

// A name must be an identifier, which rules out a leading digit and a space, and must differ from
// its siblings' names by more than case.
TEST_F(ComponentTest, NamesAreIdentifiersUniqueAmongSiblings) {
    TTestForm form;
    auto* w = new TTestWidget(&form);
    w->SetName(u"one");
    auto* other = new TTestWidget(&form);
    EXPECT_THROW(other->SetName(u"ONE"), EComponentError);
    EXPECT_THROW(other->SetName(u"9lives"), EComponentError);
    EXPECT_THROW(other->SetName(u"has space"), EComponentError);
    other->SetName(u"two");
    w->SetName(u"One"); // a change of letter case only is the same component's own name
    EXPECT_EQ(w->Name(), u"One");
}

// The form has fields named after its widgets. Naming a component fills the field of that name,
// renaming it empties the old field and fills the new one, and freeing it empties the field again.
TEST_F(ComponentTest, PublishedFieldFollowsTheNamedComponent) {
    TTestForm form;
    auto* w = new TTestWidget(&form);
    EXPECT_EQ(form.wgtFirst, nullptr);
    w->SetName(u"wgtFirst");
    EXPECT_EQ(form.wgtFirst, w);
    w->SetName(u"wgtSecond");
    EXPECT_EQ(form.wgtFirst, nullptr);
    EXPECT_EQ(form.wgtSecond, w);
    delete w;
    EXPECT_EQ(form.wgtSecond, nullptr);
    // A field of another class refuses the component and the name stays as it was.
    auto* font = new TComponent(&form);
    // The field takes a TTestWidget and this is a plain TComponent. The error must come before the
    // name is stored, as the next check shows.
    EXPECT_THROW(font->SetName(u"wgtFirst"), EInvalidCast);
    EXPECT_EQ(font->Name(), u"");
    EXPECT_EQ(form.wgtFirst, nullptr);
}

TEST_F(ComponentTest, FreedComponentDisappearsFromEveryReferenceThatAskedForNotification) {
    // One referrer beside the buddy (same owner), one in another owner, one without owner.
    TTestForm formA, formB;
    auto* buddy = new TTestWidget(&formA);
    buddy->SetName(u"buddy");
    auto* sibling = new TTestWidget(&formA);
    auto* foreign = new TTestWidget(&formB);
    // Without an owner nobody else frees it, so the test does so at the end.
    auto* orphan = new TTestWidget(nullptr);
    for (TTestWidget* w : {sibling, foreign, orphan})
        w->SetBuddy(buddy);
    delete buddy;
    // The sibling could hear of the removal through the common owner. The other two have no owner
    // in common with the buddy and depend on the notification that SetBuddy asked for.
    EXPECT_EQ(sibling->Buddy(), nullptr);
    EXPECT_EQ(foreign->Buddy(), nullptr);
    EXPECT_EQ(orphan->Buddy(), nullptr);
    EXPECT_EQ(foreign->Notifications.back(), "remove buddy");
    delete orphan;
}

TEST_F(ComponentTest, ReferrerDestroyedFirstLeavesNoDanglingNotification) {
    TTestForm formA, formB;
    auto* buddy = new TTestWidget(&formA);
    auto* referrer = new TTestWidget(&formB);
    referrer->SetBuddy(buddy);
    // The referrer must take itself off the buddy's notification list as it goes, or the next
    // delete would call into freed memory.
    delete referrer;
    // Nothing left to notify: deleting the buddy must not touch the freed referrer.
    delete buddy;
    auto* again = new TTestWidget(&formB);
    again->SetBuddy(nullptr);
    // There is no value to compare: the test passes by getting here without touching a freed
    // object.
    SUCCEED();
}

TEST_F(ComponentTest, RemovedFreeNotificationIsNotSent) {
    TTestForm formA, formB;
    auto* buddy = new TTestWidget(&formA);
    auto* referrer = new TTestWidget(&formB);
    referrer->SetBuddy(buddy);
    referrer->SetBuddy(nullptr);
    // Clears what creation and the two SetBuddy calls may have left, so that only the delete can
    // add an entry. The two widgets have different owners, so no notice comes by way of a form
    // either.
    referrer->Notifications.clear();
    delete buddy;
    EXPECT_TRUE(referrer->Notifications.empty());
}

TEST_F(ComponentTest, OwnerTellsItsComponentsOfInsertAndRemove) {
    TTestForm form;
    auto* watcher = new TTestWidget(&form);
    auto* w = new TTestWidget(&form);
    w->SetName(u"w");
    form.RemoveComponent(w);
    EXPECT_EQ(w->Owner(), nullptr);
    // The widget had no name yet when it was inserted, hence the empty one in "insert ", and had
    // been named by the time it was removed.
    EXPECT_EQ(watcher->Notifications, (std::vector<std::string>{"insert ", "remove w"}));
    // RemoveComponent hands the component back without freeing it, so the form no longer does
    // that.
    delete w;
}

TEST_F(ComponentTest, DestroyingMarksOwnedComponents) {
    bool childSawOwnerDestroying = false;
    // As on the platform, the owner has let go of the child (Owner nil) before freeing it.
    struct TProbe : TComponent {
        // The former owner is remembered separately because Owner() is already null when the
        // destructor reads the state. The pointer is still usable there, since the owner is in the
        // middle of its own destruction.
        TProbe(TComponent* AOwner, bool* AFlag)
            : TComponent(AOwner), FFlag(AFlag), FFormerOwner(AOwner) {}
        ~TProbe() override {
            *FFlag = ComponentState().Contains(csDestroying) && Owner() == nullptr &&
                     FFormerOwner->ComponentState().Contains(csDestroying);
        }
        bool* FFlag;
        TComponent* FFormerOwner;
    };
    auto* form = new TTestForm();
    new TProbe(form, &childSawOwnerDestroying);
    delete form;
    EXPECT_TRUE(childSawOwnerDestroying);
}

TEST_F(ComponentTest, AssignBetweenUnrelatedClassesRaisesConversionError) {
    TTestFont font;
    TTestPicture picture;
    try {
        font.Assign(&picture);
        // Reached only if Assign returned normally, in which case the test ends here as failed.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TTestPicture to a TTestFont");
    }
    // Assigning null is an error as well and does not quietly reset the target.
    EXPECT_THROW(font.Assign(nullptr), EConvertError);
    TTestFont other;
    other.SetSize(20);
    font.Assign(&other);
    EXPECT_EQ(font.Size(), 20);
}

TEST_F(ComponentTest, CheckedCastRaisesInvalidCast) {
    TTestForm form;
    TComponent* c = new TTestWidget(&form);
    // A successful cast gives back the same object. The null case further down passes through
    // without an error, so a null result does not mean a wrong class.
    EXPECT_EQ(c->as<TTestWidget>(), c);
    EXPECT_THROW(c->as<TTestForm>(), EInvalidCast);
    EXPECT_EQ(As<TTestWidget>(static_cast<TComponent*>(nullptr)), nullptr);
    EXPECT_EQ(c->ClassName(), u"TTestWidget");
    EXPECT_TRUE(c->InheritsFrom<TComponent>());
}

// ---- Delegates -------------------------------------------------------------------------------

struct THandlerBase : TObject {
    // The handlers add 1, 10, 100 or 1000, so the sum tells which of them ran and how often.
    int Calls = 0;
    void Click(TObject*) { ++Calls; }
    virtual void VirtualClick(TObject*) { Calls += 10; }
};
struct THandler : THandlerBase {
    void Other(TObject*) { Calls += 100; }
    void VirtualClick(TObject*) override { Calls += 1000; }
};

// Two events are equal when both object and method agree, while SameCode looks at the method
// alone. Events a and c call Click on different objects, so they have the same code but are not
// equal.
TEST(DelegateTest, MethodsHaveTheirOwnCodeAndEqualityNeedsObjectAndCode) {
    THandler h1, h2;
    TNotifyEvent a(&h1, &THandler::Click);
    TNotifyEvent b(&h1, &THandler::Click);
    TNotifyEvent c(&h2, &THandler::Click);
    TNotifyEvent d(&h1, &THandler::Other);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.SameCode(c));
    EXPECT_NE(a, d);
    EXPECT_FALSE(a.SameCode(d));
    a(nullptr);
    c(nullptr);
    d(nullptr);
    // Click through a adds 1 and Other through d adds 100. The call through c went to h2 and does
    // not show here.
    EXPECT_EQ(h1.Calls, 101);
    EXPECT_EQ(h2.Calls, 1);
    TNotifyEvent v(&h2, &THandler::VirtualClick); // a virtual method dispatches
    v(nullptr);
    // The 1 from before plus 1000 from the override. The base version would have given 11.
    EXPECT_EQ(h2.Calls, 1001);
}

TEST(DelegateTest, LambdasHaveTheirOwnCode) {
    int hits = 0;
    // One lambda expression evaluated twice gives two closures of the same type, and these count
    // as equal events.
    auto make1 = [&] { return TNotifyEvent::FromLambda([&hits](TObject*) { ++hits; }); };
    auto l1 = make1();
    auto l1again = make1();
    // The text is the same, but a separate lambda expression has a type of its own and therefore
    // different code.
    auto l2 = TNotifyEvent::FromLambda([&hits](TObject*) { ++hits; });
    EXPECT_EQ(l1, l1again);
    EXPECT_FALSE(l1.SameCode(l2));
    THandler h;
    EXPECT_FALSE(l1.SameCode(TNotifyEvent(&h, &THandler::Click)));
    l1(nullptr);
    l2(nullptr);
    EXPECT_EQ(hits, 2);
}

TEST(DelegateTest, UnassignedEventIsNotCallable) {
    TNotifyEvent e;
    EXPECT_FALSE(e.Assigned());
    EXPECT_EQ(e, TNotifyEvent(nullptr));
    // Calling an event with no handler raises an error instead of passing silently, so callers
    // have to check Assigned first.
    EXPECT_THROW(e(nullptr), EInvalidOperation);
    THandler h;
    e = TNotifyEvent(&h, &THandler::Click);
    EXPECT_TRUE(e.Assigned());
    e.Clear();
    EXPECT_FALSE(e);
}

// ---- Value types -----------------------------------------------------------------------------

TEST(ShiftStateTest, KeyboardStateGivesModifiersAndButtons) {
    struct Case {
        std::vector<int> Keys;
        TShiftState Expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{VK_SHIFT}, {ssShift}},
        {{VK_CONTROL, VK_MENU}, {ssCtrl, ssAlt}},
        {{VK_LBUTTON, VK_RBUTTON, 0x04}, {ssLeft, ssRight, ssMiddle}},
    };
    for (const Case& c : cases) {
        // One byte for each virtual key, laid out as GetKeyboardState fills it.
        std::array<BYTE, 256> keys{};
        for (int k : c.Keys)
            keys[static_cast<std::size_t>(k)] = 0x80;
        keys['A'] = 0x80;       // other keys play no part
        keys[VK_ESCAPE] = 0x01; // toggled, not down
        EXPECT_EQ(KeyboardStateToShiftState(keys.data()), c.Expected);
    }
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. The point (10,
// 20) is therefore inside, while x = 30 or y = 40 is already outside.
TEST(RectTest, HalfOpenContainmentAndCopies) {
    TRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({30, 20}));
    EXPECT_FALSE(r.Contains({10, 40}));
    EXPECT_TRUE(TRect(5, 5, 5, 10).IsEmpty());
    // Returns a moved copy. The lines that follow still count from the original 10, 20, 30, 40.
    EXPECT_EQ(r.Offset(1, 2), TRect(11, 22, 31, 42));
    // Negative amounts shrink each side: 10 + 2 and 30 - 2 across, 20 + 3 and 40 - 3 down.
    EXPECT_EQ(r.Inflate(-2, -3), TRect(12, 23, 28, 37));
    // The two share only the edge x = 30. The overlap runs from 30 to 30 and has no width, so it
    // is empty.
    EXPECT_TRUE(r.Intersect(TRect(30, 0, 50, 50)).IsEmpty());
    RECT w = r;
    EXPECT_EQ(TRect(w), r);
}

TEST(ColorTest, NamedColoursRoundTrip) {
    std::string ident;
    ASSERT_TRUE(ColorToIdent(clBtnFace, ident));
    EXPECT_EQ(ident, "clBtnFace");
    TColor c = 0;
    // Colour names are looked up without regard to case.
    ASSERT_TRUE(IdentToColor("clcaptiontext", c));
    // A system colour is kept as its system index with the high byte set to 0xFF, not as a fixed
    // RGB value.
    EXPECT_EQ(c, static_cast<TColor>(0xFF000000u | COLOR_CAPTIONTEXT));
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    EXPECT_FALSE(IdentToColor("clNotAColour", c));
}

} // namespace
