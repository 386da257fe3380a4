#pragma once
// The component model: persistent objects, components with owners and free notification,
// and collections of items. The published-property registry that the form reader and writer
// use is in vcl/TypInfo.h, included at the end of this header.

#include "vcl/System.h"

#include <cstdint>
#include <functional>
#include <vector>

class TComponent;
class TCollection;

// ---- TPersistent -----------------------------------------------------------------------------

class TPersistent : public TObject {
public:
    // Copies ASource into this object. The base asks ASource to assign itself to this one
    // (AssignTo), and that fails with EConvertError "Cannot assign a X to a Y".
    virtual void Assign(TPersistent* ASource);
    // The path by which a designer or a message names this object ("frmMain.Buttons[2]").
    virtual String GetNamePath() const;
    // The object that owns this one in the naming sense (a collection's component, ...).
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* ADest);
    [[noreturn]] void AssignError(const TPersistent* ASource) const;
};

// ---- TComponent ------------------------------------------------------------------------------

enum TComponentStateItem {
    csLoading,    // between creation by the reader and Loaded
    csReading,    // while the reader assigns stored properties
    csWriting,    // while the writer stores it
    csDestroying, // its destruction has begun
    csDesigning,  // it is being edited by a designer
    csUpdating,
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TReader;
class TWriter;

using TGetChildProc = std::function<void(TComponent* AChild)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    // Notifies every component that asked for free notification, then destroys the owned
    // components, last first, and leaves the owner.
    ~TComponent() override;
    // Marks this component and all it owns as being destroyed, before any destructor runs.
    void BeforeDestruction() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int AIndex) const; // EListError when out of range
    int ComponentIndex() const;               // index in the owner's list, -1 without owner
    // The owned component with that name (case-insensitive), or nil.
    TComponent* FindComponent(const String& AName) const;

    const String& Name() const { return FName; }
    // An identifier, unique among the owner's components; EComponentError otherwise.
    virtual void SetName(const String& AValue);
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t AValue) { FTag = AValue; }

    TComponentState ComponentState() const { return FComponentState; }
    void SetDesigning(bool AValue, bool AIncludeOwned = true);
    // Marks this component and all it owns as being destroyed. The destructor does it; a
    // class whose own destructor needs its components to know should call it first.
    void Destroying();

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // AComponent's Notification(this, opRemove) runs when this component is destroyed, and
    // this one's when AComponent is. Siblings with the same owner are told through the owner.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Streaming: a component that lives inside another in the resource (a menu item in its
    // menu, a control in its parent) has a parent component besides its owner.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* AParent);
    // The components written nested inside this one. The base gives, for the root, every
    // owned component without a parent; other components have no children.
    virtual void GetChildren(const TGetChildProc& AProc, TComponent* ARoot);

    String GetNamePath() const override { return FName; }
    TPersistent* GetOwner() const override { return FOwner; }

protected:
    // opInsert when a component joins this one's owned list; opRemove when a component
    // leaves it or one this component asked about is destroyed. Overrides call the base,
    // which passes it on to the owned components.
    virtual void Notification(TComponent* AComponent, TOperation AOperation);
    // After the reader has set every stored property and resolved every reference.
    virtual void Loaded();

    void SetComponentStateItem(TComponentStateItem AItem, bool AOn);

private:
    friend class TReader;
    friend class TWriter;

    void InsertOwned(TComponent* AComponent);
    void RemoveOwned(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void SetOwnerReference(bool AOn);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;   // owned, in insertion order
    std::vector<TComponent*> FFreeNotifies; // two-way: each side lists the other
    String FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState;
};

// ---- TCollection -----------------------------------------------------------------------------

class TCollectionItem;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// The class of a collection's items: its type and how to make one.
struct TCollectionItemClass {
    const std::type_info* Type = nullptr;
    TCollectionItem* (*Create)(TCollection* ACollection) = nullptr;
    bool (*Accepts)(const TCollectionItem* AItem) = nullptr;

    template <class T> static TCollectionItemClass Of() {
        return {&typeid(T), [](TCollection* C) -> TCollectionItem* { return new T(C); },
                [](const TCollectionItem* I) { return dynamic_cast<const T*>(I) != nullptr; }};
    }
};

class TCollectionItem : public TPersistent {
public:
    // Joins ACollection at its end (cnAdded, then an update of all items).
    explicit TCollectionItem(TCollection* ACollection);
    // Leaves its collection (cnExtracting, then an update of all items).
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    void SetCollection(TCollection* AValue);
    int ID() const { return FID; }
    int Index() const;
    // Moves the item; raises EListError when AValue is outside the collection.
    virtual void SetIndex(int AValue);

    // The name a designer lists; the class name unless a class has a better one.
    virtual String GetDisplayName() const { return ClassName(); }
    String DisplayName() const { return GetDisplayName(); }
    String GetNamePath() const override;
    TPersistent* GetOwner() const override;

protected:
    // Reports a change: to the whole collection (Update(nil)) or to this item only
    // (Update(this)); nothing while the collection is inside BeginUpdate/EndUpdate.
    void Changed(bool AAllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
public:
    explicit TCollection(const TCollectionItemClass& AItemClass);
    // Frees the items without update calls. C++ runs no overrides from here: a collection
    // that needs its Notify for the items' removal clears itself in its own destructor.
    ~TCollection() override;

    const TCollectionItemClass& ItemClass() const { return FItemClass; }
    TCollectionItem* Add();
    // A new item at AIndex (0..Count); EListError before anything is made when out of range.
    TCollectionItem* Insert(int AIndex);
    // cnDeleting, then the item is freed (cnExtracting and an update).
    void Delete(int AIndex);
    // Frees every item, last first, inside one BeginUpdate/EndUpdate.
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int AIndex) const; // EListError when out of range
    void SetItems(int AIndex, TCollectionItem* AValue) { Items(AIndex)->Assign(AValue); }
    TCollectionItem* FindItemID(int AID) const;

    void BeginUpdate() { ++FUpdateCount; }
    // Ends one bracket; the outermost end sends one Update(nil).
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void Assign(TPersistent* ASource) override;
    String GetNamePath() const override;
    // The name of the published property of the owner that holds this collection.
    String PropName() const;

    // Called with nil when all items changed, with the item when only it did.
    virtual void Update(TCollectionItem* AItem);

protected:
    virtual void Notify(TCollectionItem* AItem, TCollectionNotification AAction);
    // Update(nil) unless inside an update bracket.
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* AItem);
    void RemoveItem(TCollectionItem* AItem);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};

// A collection whose owner is given at construction (what GetOwner returns).
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* AOwner, const TCollectionItemClass& AItemClass)
        : TCollection(AItemClass), FOwner(AOwner) {}
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

#include "vcl/TypInfo.h"
