/*
 * Checks what a collection tells its owner and its log when items are added, changed, moved,
 * deleted or copied. The test collection writes a line for each notification, and most tests clear
 * that log, do one thing and compare the exact sequence. An update naming an item means that this
 * item alone changed, while update(nil) concerns the collection as a whole. Changes inside a
 * BeginUpdate and EndUpdate pair are gathered into one update, and Clear and Assign behave the
 * same way by themselves.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        widget->SetName(u"wgt");
    }
    TTestItems& Items() { return *widget->Items(); }
    // Adds first and sets the caption afterwards, so outside an update bracket one call logs the
    // addition, an update of the whole, and then an update of the item under its new caption.
    TTestItem* AddItem(const char16_t* ACaption) {
        auto* item = static_cast<TTestItem*>(Items().Add());
        item->SetCaption(ACaption);
        return item;
    }

    // Declared before the widget because members are initialised in this order and the widget
    // needs its owner. The form then frees the widget, so the fixture does not.
    TTestForm form;
    TTestWidget* widget = new TTestWidget(&form);
};

TEST_F(CollectionTest, AddAndItemChangesReachUpdate) {
    TTestItem* a = AddItem(u"a");
    EXPECT_EQ(Items().Log, (Log{"added(0)", "update(nil)", "update(a)"}));
    Items().Log.clear();
    a->SetWidth(10); // a change that concerns all items
    a->SetWidth(10); // unchanged: nothing
    EXPECT_EQ(Items().Log, (Log{"update(nil)"}));
    EXPECT_EQ(a->Collection(), &Items());
    // Ownership runs from the item to the collection to the widget. The name path checked further
    // down is put together along this chain.
    EXPECT_EQ(a->GetOwner(), &Items());
    EXPECT_EQ(Items().GetOwner(), widget);
}

TEST_F(CollectionTest, DeleteSendsDeletingThenExtractingThenOneUpdate) {
    AddItem(u"a");
    TTestItem* b = AddItem(u"b");
    Items().Log.clear();
    // Delete announces the item before removing it. Freeing an item directly, or clearing the
    // collection, leaves that first notification out.
    Items().Delete(1);
    EXPECT_EQ(Items().Log, (Log{"deleting(1)", "extracting(1)", "update(nil)"}));
    EXPECT_EQ(Items().Count(), 1);
    (void)b;
}

TEST_F(CollectionTest, ClearAndDirectFreeSendOnlyExtracting) {
    AddItem(u"a");
    AddItem(u"b");
    TTestItem* c = AddItem(u"c");
    Items().Log.clear();
    delete c;
    EXPECT_EQ(Items().Log, (Log{"extracting(2)", "update(nil)"}));
    Items().Log.clear();
    Items().Clear();
    // Clear works from the last item to the first, so the indexes logged are 1 and then 0, and the
    // update waits until both are gone.
    EXPECT_EQ(Items().Log, (Log{"extracting(1)", "extracting(0)", "update(nil)"}));
    EXPECT_EQ(Items().Count(), 0);
    Items().Log.clear();
    Items().Clear(); // empty: no update
    EXPECT_TRUE(Items().Log.empty());
}

// Brackets nest. The additions are logged as they happen, but the first EndUpdate only brings the
// depth from 2 to 1 and sends nothing. The second reaches 0 and sends a single update for two
// additions, two captions and a width.
TEST_F(CollectionTest, UpdateBracketsGiveOneUpdateAtTheOutermostEnd) {
    Items().BeginUpdate();
    Items().BeginUpdate();
    TTestItem* a = AddItem(u"a");
    a->SetWidth(3);
    AddItem(u"b");
    Items().EndUpdate();
    EXPECT_EQ(Items().Log, (Log{"added(0)", "added(1)"}));
    Items().EndUpdate();
    EXPECT_EQ(Items().Log, (Log{"added(0)", "added(1)", "update(nil)"}));
}

TEST_F(CollectionTest, IndexMovesAndInsertPlacesTheItem) {
    TTestItem* a = AddItem(u"a");
    TTestItem* b = AddItem(u"b");
    TTestItem* c = AddItem(u"c");
    Items().Log.clear();
    c->SetIndex(0);
    EXPECT_EQ(Items().Log, (Log{"update(nil)"}));
    EXPECT_EQ(Items().Items(0), c);
    EXPECT_EQ(Items().Items(1), a);
    EXPECT_EQ(b->Index(), 2);
    // With three items the valid positions are 0 to 2. The failed move must leave the item where
    // it was.
    EXPECT_THROW(c->SetIndex(3), EListError);
    EXPECT_EQ(c->Index(), 0);

    Items().Log.clear();
    auto* d = static_cast<TTestItem*>(Items().Insert(1));
    EXPECT_EQ(d->Index(), 1);
    // Insert appends and then moves: the item is added at index 3 with one update, and its move to
    // index 1 causes the second.
    EXPECT_EQ(Items().Log, (Log{"added(3)", "update(nil)", "update(nil)"}));
    // Out of range: nothing is made.
    EXPECT_THROW(Items().Insert(6), EListError);
    // The count checked next shows that a refused position leaves no stray item at the end, as
    // appending before checking would.
    EXPECT_THROW(Items().Insert(-1), EListError);
    EXPECT_EQ(Items().Count(), 4);
}

TEST_F(CollectionTest, ItemsOutOfRangeRaiseListError) {
    AddItem(u"a");
    EXPECT_THROW(Items().Items(1), EListError);
    EXPECT_THROW(Items().Items(-1), EListError);
    EXPECT_THROW(Items().Delete(5), EListError);
    // The first item made gets ID 0. Looking up an unknown ID gives null, whereas an index out of
    // range raises an error.
    EXPECT_EQ(Items().FindItemID(0), Items().Items(0));
    EXPECT_EQ(Items().FindItemID(7), nullptr);
}

TEST_F(CollectionTest, DisplayNameAndNamePath) {
    TTestItem* plain = AddItem(u"");
    TTestItem* named = AddItem(u"Open");
    // An item without a caption falls back on its class name, so it never appears blank.
    EXPECT_EQ(plain->DisplayName(), u"TTestItem");
    EXPECT_EQ(named->DisplayName(), u"Open");
    EXPECT_EQ(named->GetNamePath(), u"wgt.Items[1]");
}

TEST_F(CollectionTest, AssignCopiesItemsInOneUpdate) {
    AddItem(u"old");
    TTestWidget other(nullptr);
    auto* src = static_cast<TTestItem*>(other.Items()->Add());
    src->SetCaption(u"x");
    src->SetWidth(5);
    // A second item left at its defaults, so that the copy must come to two. The old item has to
    // be replaced, since keeping it would give three.
    other.Items()->Add();
    Items().Log.clear();
    Items().Assign(other.Items());
    EXPECT_EQ(Items().Count(), 2);
    EXPECT_EQ(Items().Items(0)->Caption(), u"x");
    EXPECT_EQ(Items().Items(0)->Width(), 5);
    // The log also holds the lines for removed and added items, so the updates alone are counted.
    EXPECT_EQ(std::count(Items().Log.begin(), Items().Log.end(), "update(nil)"), 1);
    TTestFont font;
    EXPECT_THROW(Items().Assign(&font), EConvertError);
}

TEST_F(CollectionTest, ItemMovesBetweenCollectionsOfItsClassOnly) {
    TTestItem* a = AddItem(u"a");
    TTestWidget other(nullptr);
    a->SetCollection(other.Items());
    EXPECT_EQ(Items().Count(), 0);
    // The same object is found in the new collection, so it was moved and not copied.
    EXPECT_EQ(other.Items()->Items(0), a);

    struct TOtherItem : TCollectionItem {
        using TCollectionItem::TCollectionItem;
    };
    // The collection is given the class of its items. It uses this both to refuse items of another
    // class and to know what Add has to create.
    TCollection foreign(TCollectionItemClass::Of<TOtherItem>());
    EXPECT_THROW(a->SetCollection(&foreign), EInvalidCast);
    // The class is checked before the item leaves its collection, so a refused move loses nothing.
    EXPECT_EQ(a->Collection(), other.Items());
    EXPECT_EQ(foreign.Add()->ClassName(), u"TOtherItem");
}

} // namespace
