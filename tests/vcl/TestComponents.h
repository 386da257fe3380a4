/*
 * Gives the form reader and writer something to work on and records what they do.
 * RegisterTestClasses ties property names to the getters and setters of the classes, and has to
 * run before a form that uses them is read or written. While a form loads, setters and Loaded add
 * lines to the shared TestLog, so a test can check the order of events. Collections and widgets
 * also keep logs of their own for the notifications they get.
 */
#pragma once
// Small component classes of the tests' own, with one published property of every kind the
// form reader and writer carry, and a log of what happened to them in which order.

#include "vcl/Classes.h"

#include <string>
#include <vector>

// A static inside an inline function is one object for the whole program, made on first use. Its
// lines stay from one test to the next until someone clears them.
inline std::vector<std::string>& TestLog() {
    static std::vector<std::string> log;
    return log;
}

enum TTestKind { tkNone, tkSmall, tkLarge };
enum TTestStyle { tsBold, tsItalic, tsUnderline };
using TTestStyles = TSet<TTestStyle>;

// A nested object with properties of its own. The starting values of its name, size and colour
// match the defaults given in RegisterTestClasses; change them together, or a fresh font no longer
// counts as default.
class TTestFont : public TPersistent {
public:
    const String& Name() const { return FName; }
    void SetName(const String& AValue) { FName = AValue; }
    int Size() const { return FSize; }
    void SetSize(int AValue) { FSize = AValue; }
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { FColor = AValue; }
    TTestStyles Style() const { return FStyle; }
    void SetStyle(TTestStyles AValue) { FStyle = AValue; }

    void Assign(TPersistent* ASource) override {
        // Only another TTestFont can be copied; a null or foreign source is left to the base
        // class.
        if (auto* f = dynamic_cast<TTestFont*>(ASource)) {
            FName = f->FName;
            FSize = f->FSize;
            FColor = f->FColor;
            FStyle = f->FStyle;
            return;
        }
        TPersistent::Assign(ASource);
    }

private:
    String FName = u"Sans";
    int FSize = 8;
    TColor FColor = clWindowText;
    TTestStyles FStyle;
};

// Stands in for a picture: its data is opaque bytes.
class TTestPicture : public TPersistent {
public:
    const std::vector<std::uint8_t>& Data() const { return FData; }
    void SetData(const std::vector<std::uint8_t>& AValue) {
        // A first byte of 0xFF provokes an error in the setter. It is thrown before the
        // assignment, so the earlier data stays; empty data is accepted.
        if (!AValue.empty() && AValue[0] == 0xFF)
            throw EInvalidGraphic("Bad picture data");
        FData = AValue;
    }

private:
    std::vector<std::uint8_t> FData;
};

// TTestItem holds a pointer to this class, which is defined further down and itself owns items.
class TTestWidget;

// An item of a TTestItems collection. It owns its picture, while the link is a plain pointer to a
// widget that belongs to someone else.
class TTestItem : public TCollectionItem {
public:
    explicit TTestItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue) {
        // An unchanged value returns early, so it leaves no update in the collection's log.
        if (AValue == FCaption)
            return;
        FCaption = AValue;
        // The argument says whether all items are affected: a new caption concerns this item
        // alone, a new width passes true because it can move the others.
        Changed(false);
    }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) {
        if (AValue == FWidth)
            return;
        FWidth = AValue;
        Changed(true);
    }
    TTestWidget* Link() const { return FLink; }
    void SetLink(TTestWidget* AValue) { FLink = AValue; }
    TNotifyEvent OnClick;
    TTestPicture* Picture() const { return FPicture.get(); }
    String GetDisplayName() const override {
        // An item without a caption falls back on the name the base class gives it.
        return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption;
    }
    void Assign(TPersistent* ASource) override {
        if (auto* s = dynamic_cast<TTestItem*>(ASource)) {
            // Only caption and width are taken over. They go straight to the fields, so the
            // setters' Changed calls do not happen here.
            FCaption = s->FCaption;
            FWidth = s->FWidth;
            return;
        }
        TCollectionItem::Assign(ASource);
    }

private:
    String FCaption;
    // The same -1 is the registered default, so an item whose width was never set counts as
    // default.
    int FWidth = -1;
    TTestWidget* FLink = nullptr;
    std::unique_ptr<TTestPicture> FPicture = std::make_unique<TTestPicture>();
};

// Logs the collection's notifications and update calls.
class TTestItems : public TOwnedCollection {
public:
    explicit TTestItems(TPersistent* AOwner)
        : TOwnedCollection(AOwner, TCollectionItemClass::Of<TTestItem>()) {}
    // The items are cleared here because Notify and Log still exist at this point. In the base
    // class destructor the override would no longer be reached and the log would be gone.
    ~TTestItems() override { Clear(); }
    TTestItem* Items(int AIndex) const {
        return static_cast<TTestItem*>(TCollection::Items(AIndex));
    }
    std::vector<std::string> Log;

    void Update(TCollectionItem* AItem) override {
        // A null item stands for a change to the whole collection, so the log tells "update(nil)"
        // from an update that names its item.
        Log.push_back(AItem == nullptr ? "update(nil)"
                                       : "update(" + ToUtf8(AItem->DisplayName()) + ")");
    }

protected:
    void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override {
        // Indexed by the notification's value, so the words must keep the order of
        // TCollectionNotification.
        static const char* names[] = {"added", "extracting", "deleting"};
        Log.push_back(std::string(names[AAction]) + "(" + std::to_string(AItem->ID()) + ")");
    }
};

// The main test component, with a property of nearly every kind. It counts its living instances,
// logs its loading and follows another widget through free notification.
class TTestWidget : public TComponent {
public:
    explicit TTestWidget(TComponent* AOwner) : TComponent(AOwner) { ++Live(); }
    // Letting go of the buddy withdraws the free notification, so the buddy does not later notify
    // a widget that is gone.
    ~TTestWidget() override {
        SetBuddy(nullptr);
        --Live();
    }
    // Constructions less destructions, derived panels and children included; a test can compare it
    // before and after to see whether everything was freed.
    static int& Live() {
        static int live = 0;
        return live;
    }

    int Count() const { return FCount; }
    void SetCount(int AValue) {
        FCount = AValue;
        // Each assignment is logged, even of an equal value. For a widget named "a" the line is
        // "a.Count reading" while it is being loaded and "a.Count" otherwise.
        TestLog().push_back(ToUtf8(Name()) + ".Count" +
                            (ComponentState().Contains(csReading) ? " reading" : ""));
    }
    // A 16-bit value with names for some values, as a cursor identifier has.
    short Small() const { return FSmall; }
    void SetSmall(short AValue) { FSmall = AValue; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue) { FCaption = AValue; }
    TTestKind Kind() const { return FKind; }
    void SetKind(TTestKind AValue) { FKind = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { FColor = AValue; }
    TTestFont* Font() const { return FFont.get(); }
    TTestItems* Items() const { return FItems.get(); }
    // A reference with free notification: cleared when the buddy is destroyed.
    TTestWidget* Buddy() const { return FBuddy; }
    // The old buddy is released before the new one is taken on, so at most one registration is
    // held. Setting the same buddy again withdraws and renews it, and null just clears it.
    void SetBuddy(TTestWidget* AValue) {
        if (FBuddy != nullptr)
            FBuddy->RemoveFreeNotification(this);
        FBuddy = AValue;
        if (FBuddy != nullptr)
            FBuddy->FreeNotification(this);
    }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& AValue) { FOnClick = AValue; }

    std::vector<std::string> Notifications;
    bool LoadedSawReferences = false;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override {
        TComponent::Notification(AComponent, AOperation);
        Notifications.push_back((AOperation == opInsert ? "insert " : "remove ") +
                                ToUtf8(AComponent->Name()));
        // The field is cleared directly and not through SetBuddy, which would call back into the
        // component being removed. Other components are logged but change nothing.
        if (AOperation == opRemove && AComponent == FBuddy)
            FBuddy = nullptr;
    }
    void Loaded() override {
        TComponent::Loaded();
        // Keeps what was already in place when Loaded ran; a buddy or a click handler alone is
        // enough to make it true.
        LoadedSawReferences = FBuddy != nullptr || FOnClick.Assigned();
        TestLog().push_back(ToUtf8(Name()) + ".Loaded");
    }

private:
    int FCount = 0;
    short FSmall = 0;
    String FCaption;
    TTestKind FKind = tkNone;
    bool FVisible = true;
    TColor FColor = clBtnFace;
    // Font and items are made with the widget and live as long as it does. Both are registered
    // with a getter only, so their properties are set on these existing objects.
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    std::unique_ptr<TTestItems> FItems = std::make_unique<TTestItems>(this);
    TTestWidget* FBuddy = nullptr;
    TNotifyEvent FOnClick;
};

// A widget that keeps nested children, as a menu keeps its items.
class TTestPanel : public TTestWidget {
public:
    using TTestWidget::TTestWidget;
    // The panel does not own these; TTestChild adds and removes itself in SetParentComponent.
    std::vector<TTestWidget*> Children;
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override {
        // The base class reports its children first, then come the panel's own in the order they
        // were added. AProc must not change the list while it is being walked.
        TTestWidget::GetChildren(AProc, ARoot);
        for (TTestWidget* c : Children)
            AProc(c);
    }
};

// A child that lives inside a panel in the resource.
class TTestChild : public TTestWidget {
public:
    using TTestWidget::TTestWidget;
    // Takes the child off its panel's list, which would otherwise keep a pointer to a destroyed
    // object.
    ~TTestChild() override { SetParentComponent(nullptr); }
    bool HasParent() const override { return FParent != nullptr; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* AParent) override {
        // Leaving the old panel before joining the new one keeps the child in one list at a time,
        // and naming the same panel again moves it to the end. A parent that is not a TTestPanel
        // gives null from the cast, so the child then has no parent.
        if (FParent != nullptr)
            std::erase(FParent->Children, this);
        FParent = dynamic_cast<TTestPanel*>(AParent);
        if (FParent != nullptr)
            FParent->Children.push_back(this);
    }

private:
    TTestPanel* FParent = nullptr;
};

// The root: published methods, fields, and a deferred client width applied after references.
class TTestForm : public TComponent {
public:
    explicit TTestForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Called from here, it runs while the object is still a TTestForm and its members are whole.
    ~TTestForm() override { Destroying(); }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue) { FCaption = AValue; }
    int ClientWidth() const { return FClientWidth; }
    void SetClientWidth(int AValue) {
        FClientWidth = AValue;
        // wgtFirst stays null until its field is bound, so it is tested first. A line "ClientWidth
        // reading resolved" shows that the buddy was set before the width was applied, though the
        // form was still loading.
        bool buddyResolved = wgtFirst != nullptr && wgtFirst->Buddy() != nullptr;
        TestLog().push_back(std::string("ClientWidth") +
                            (ComponentState().Contains(csReading) ? " reading" : "") +
                            (buddyResolved ? " resolved" : ""));
    }

    // Each handler writes its own name, so the log shows which one an event was bound to.
    void ClickA(TObject*) { TestLog().push_back("ClickA"); }
    void ClickB(TObject*) { TestLog().push_back("ClickB"); }
    void MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}

    // Bound by name through the Field entries below; the form only points to these widgets.
    TTestWidget* wgtFirst = nullptr;
    TTestWidget* wgtSecond = nullptr;

protected:
    void Loaded() override {
        TComponent::Loaded();
        TestLog().push_back(ToUtf8(Name()) + ".Loaded");
    }

private:
    String FCaption;
    int FClientWidth = 0;
};

inline void RegisterTestClasses() {
    // The static makes the registration run once, however many tests call this function.
    static const bool registered = [] {
        // The names stand in the order of the enum's values: the third, tkLarge, has value 2. A
        // new value needs its name at the same place.
        RegisterEnum<TTestKind>({"tkNone", "tkSmall", "tkLarge"});
        RegisterEnum<TTestStyle>({"tsBold", "tsItalic", "tsUnderline"});
        // Stored belongs to the property named just before it: the name is written only when it
        // differs from "Sans", the value a new font starts with.
        RegisterProperties<TTestFont, TPersistent>()
            .String("Name", &TTestFont::Name, &TTestFont::SetName)
            .Stored([](const TTestFont& F) { return F.Name() != u"Sans"; })
            .Integer("Size", &TTestFont::Size, &TTestFont::SetSize, 8)
            .Color("Color", &TTestFont::Color, &TTestFont::SetColor, clWindowText)
            .Set("Style", &TTestFont::Style, &TTestFont::SetStyle);
        RegisterProperties<TTestPicture, TPersistent>().Binary("Data", &TTestPicture::Data,
                                                               &TTestPicture::SetData);
        RegisterProperties<TTestItem, TCollectionItem>()
            .String("Caption", &TTestItem::Caption, &TTestItem::SetCaption)
            .Integer("Width", &TTestItem::Width, &TTestItem::SetWidth, -1)
            .Component("Link", &TTestItem::Link, &TTestItem::SetLink)
            .Object("Picture", &TTestItem::Picture)
            .Event("OnClick", &TTestItem::OnClick, &TTestItem::OnClick);
        // Idents pairs numbers with names for Small, so -21 goes with smHand. A caption of
        // "(linked)" is held back from writing, which lets a test set a value that should not be
        // stored.
        RegisterProperties<TTestWidget, TComponent>()
            .Integer("Count", &TTestWidget::Count, &TTestWidget::SetCount, 0)
            .Integer("Small", &TTestWidget::Small, &TTestWidget::SetSmall, 0)
            .Idents({{"smHand", -21}, {"smArrow", -2}})
            .String("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption)
            .Stored([](const TTestWidget& W) { return W.Caption() != u"(linked)"; })
            .Enum("Kind", &TTestWidget::Kind, &TTestWidget::SetKind, tkNone)
            .Boolean("Visible", &TTestWidget::Visible, &TTestWidget::SetVisible, true)
            .Color("Color", &TTestWidget::Color, &TTestWidget::SetColor, clBtnFace)
            .Object("Font", &TTestWidget::Font)
            .Collection("Items", &TTestWidget::Items)
            .Component("Buddy", &TTestWidget::Buddy, &TTestWidget::SetBuddy)
            .Event("OnClick", &TTestWidget::OnClick, &TTestWidget::SetOnClick);
        // Panel and child add no properties; naming TTestWidget as the base links them to the
        // widget's.
        RegisterProperties<TTestPanel, TTestWidget>();
        RegisterProperties<TTestChild, TTestWidget>();
        // Deferred applies to ClientWidth, the entry before it, and makes its value wait until the
        // references are set. The methods and fields are listed under the names a form resource
        // uses for them.
        RegisterProperties<TTestForm, TComponent>()
            .String("Caption", &TTestForm::Caption, &TTestForm::SetCaption)
            .Integer("ClientWidth", &TTestForm::ClientWidth, &TTestForm::SetClientWidth)
            .Deferred()
            .Method("ClickA", &TTestForm::ClickA)
            .Method("ClickB", &TTestForm::ClickB)
            .Method("MouseDown", &TTestForm::MouseDown)
            .Field("wgtFirst", &TTestForm::wgtFirst)
            .Field("wgtSecond", &TTestForm::wgtSecond);
        return true;
    }();
    (void)registered;
}
