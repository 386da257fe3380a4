#include "vcl/Classes.h"

#include <algorithm>

// ---- TPersistent -----------------------------------------------------------------------------

void TPersistent::Assign(TPersistent* ASource) {
    if (ASource != nullptr)
        ASource->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* ADest) {
    ADest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* ASource) const {
    std::string source = ASource != nullptr ? ASource->ClassNameUtf8() : std::string("nil");
    throw EConvertError("Cannot assign a " + source + " to a " + ClassNameUtf8());
}

String TPersistent::GetNamePath() const {
    String result = ClassName();
    if (TPersistent* owner = GetOwner()) {
        String path = owner->GetNamePath();
        if (!path.empty())
            result = path + u"." + result;
    }
    return result;
}

// ---- TComponent ------------------------------------------------------------------------------

namespace {
bool IsValidIdent(const String& AName) {
    if (AName.empty())
        return false;
    auto alpha = [](char16_t C) {
        return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C == u'_';
    };
    if (!alpha(AName[0]))
        return false;
    return std::all_of(AName.begin(), AName.end(),
                       [&](char16_t C) { return alpha(C) || (C >= u'0' && C <= u'9'); });
}

void EraseOne(std::vector<TComponent*>& AList, TComponent* AItem) {
    auto it = std::find(AList.begin(), AList.end(), AItem);
    if (it != AList.end())
        AList.erase(it);
}
} // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Those that asked to hear of this component's end hear it now, while they are whole.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        EraseOne(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        RemoveComponent(last);
        delete last;
    }
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    Destroying();
}

TComponent* TComponent::Components(int AIndex) const {
    if (AIndex < 0 || AIndex >= ComponentCount())
        RaiseListIndexError(AIndex);
    return FComponents[static_cast<std::size_t>(AIndex)];
}

int TComponent::ComponentIndex() const {
    if (FOwner == nullptr)
        return -1;
    auto it = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
    return static_cast<int>(it - FOwner->FComponents.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName))
            return c;
    return nullptr;
}

void TComponent::SetName(const String& AValue) {
    if (AValue == FName)
        return;
    if (!AValue.empty() && !IsValidIdent(AValue))
        throw EComponentError("'" + ::ToUtf8(AValue) + "' is not a valid component name");
    if (FOwner != nullptr && !AValue.empty() && !SameText(AValue, FName) &&
        FOwner->FindComponent(AValue) != nullptr)
        throw EComponentError("A component named " + ::ToUtf8(AValue) + " already exists");
    String old = FName;
    SetOwnerReference(false);
    FName = AValue;
    try {
        SetOwnerReference(true);
    } catch (...) {
        FName = old;
        SetOwnerReference(true);
        throw;
    }
}

// The owner's published field of this component's name points at it while it is owned.
void TComponent::SetOwnerReference(bool AOn) {
    if (FOwner == nullptr || FName.empty() || FOwner->FComponentState.Contains(csDestroying))
        return;
    const TFieldEntry* field = FindField(FOwner, ::ToUtf8(FName));
    if (field == nullptr)
        return;
    if (AOn)
        field->Set(FOwner, this);
    else if (field->Get(FOwner) == this)
        field->Set(FOwner, nullptr);
}

void TComponent::SetDesigning(bool AValue, bool AIncludeOwned) {
    SetComponentStateItem(csDesigning, AValue);
    if (AIncludeOwned)
        for (TComponent* c : FComponents)
            c->SetDesigning(AValue, true);
}

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::SetComponentStateItem(TComponentStateItem AItem, bool AOn) {
    if (AOn)
        FComponentState.Include(AItem);
    else
        FComponentState.Exclude(AItem);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    if (AComponent->FOwner != nullptr)
        AComponent->FOwner->RemoveComponent(AComponent);
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName) != nullptr)
        throw EComponentError("A component named " + ::ToUtf8(AComponent->FName) +
                              " already exists");
    InsertOwned(AComponent);
    try {
        AComponent->SetOwnerReference(true);
    } catch (...) {
        RemoveOwned(AComponent);
        throw;
    }
    if (FComponentState.Contains(csDesigning))
        AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->FOwner != this)
        return;
    AComponent->SetOwnerReference(false);
    RemoveOwned(AComponent);
    Notification(AComponent, opRemove);
}

void TComponent::InsertOwned(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveOwned(TComponent* AComponent) {
    EraseOne(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    // Siblings hear of each other through their owner's Notification.
    if (FOwner != nullptr && AComponent->FOwner == FOwner)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
        return;
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    EraseOne(FFreeNotifies, AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation AOperation) {
    if (AOperation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // A handler may free components: walk by index and re-check the bound each step.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        if (i >= ComponentCount())
            continue;
        TComponent* c = FComponents[static_cast<std::size_t>(i)];
        if (c != AComponent)
            c->Notification(AComponent, AOperation);
    }
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    if (ARoot != this)
        return;
    // A copy: a visitor may reorder the owned list.
    std::vector<TComponent*> owned = FComponents;
    for (TComponent* c : owned)
        if (!c->HasParent())
            AProc(c);
}

// ---- TCollectionItem -------------------------------------------------------------------------

// The class check waits for Add or SetCollection: while this constructor runs, the item is
// not yet of its final class.
TCollectionItem::TCollectionItem(TCollection* ACollection) {
    if (ACollection != nullptr)
        ACollection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* AValue) {
    if (AValue == FCollection)
        return;
    if (AValue != nullptr && AValue->FItemClass.Accepts != nullptr &&
        !AValue->FItemClass.Accepts(this))
        RaiseInvalidCast(this, *AValue->FItemClass.Type);
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
    if (AValue != nullptr)
        AValue->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (FCollection == nullptr)
        return -1;
    const auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int AValue) {
    int current = Index();
    if (current < 0 || current == AValue)
        return;
    auto& items = FCollection->FItems;
    if (AValue < 0 || AValue >= static_cast<int>(items.size()))
        RaiseListIndexError(AValue);
    items.erase(items.begin() + current);
    items.insert(items.begin() + AValue, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AAllItems) {
    if (FCollection != nullptr && FCollection->FUpdateCount == 0)
        FCollection->Update(AAllItems ? nullptr : this);
}

String TCollectionItem::GetNamePath() const {
    if (FCollection == nullptr)
        return ClassName();
    return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

// ---- TCollection -----------------------------------------------------------------------------

TCollection::TCollection(const TCollectionItemClass& AItemClass) : FItemClass(AItemClass) {}

TCollection::~TCollection() {
    FUpdateCount = 1;
    Clear();
}

TCollectionItem* TCollection::Add() {
    return FItemClass.Create(this);
}

TCollectionItem* TCollection::Insert(int AIndex) {
    if (AIndex < 0 || AIndex > Count())
        RaiseListIndexError(AIndex);
    TCollectionItem* item = Add();
    item->SetIndex(AIndex);
    return item;
}

void TCollection::Delete(int AIndex) {
    TCollectionItem* item = Items(AIndex);
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

TCollectionItem* TCollection::FindItemID(int AID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == AID)
            return item;
    return nullptr;
}

void TCollection::EndUpdate() {
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TCollection*>(ASource);
    if (source == nullptr) {
        TPersistent::Assign(ASource);
        return;
    }
    if (source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : source->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TCollection::PropName() const {
    TPersistent* owner = GetOwner();
    if (owner == nullptr)
        return {};
    for (const TPropInfo* p : GetPropList(owner))
        if (p->Kind == TPropKind::Collection && p->GetObject(owner) == this)
            return FromUtf8(p->Name);
    return {};
}

String TCollection::GetNamePath() const {
    TPersistent* owner = GetOwner();
    if (owner == nullptr)
        return ClassName();
    String path = owner->GetNamePath();
    String prop = PropName();
    if (path.empty() || prop.empty())
        return ClassName();
    return path + u"." + prop;
}

void TCollection::InsertItem(TCollectionItem* AItem) {
    FItems.push_back(AItem);
    AItem->FCollection = this;
    AItem->FID = FNextID++;
    Notify(AItem, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* AItem) {
    Notify(AItem, cnExtracting);
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    if (it != FItems.end())
        FItems.erase(it);
    AItem->FCollection = nullptr;
    Changed();
}
