/*
 * Keeps an action's state and its clients in step through links. A change goes from the action to
 * its registered links first, then into the action's own field, and last to OnChange. Running goes
 * the other way: a link records the triggering component on the action, calls Execute and clears
 * the component afterwards. Action and link point at each other, and registering or unregistering
 * changes both ends together. Action lists hold their actions in order and delete them when
 * destroyed. A static initializer at the end registers the published properties.
 */
#include "vcl/ActnList.h"

#include "vcl/ImgList.h"

#include <algorithm>

// Drops single ampersands and turns a doubled one into one literal ampersand: "&File" gives
// "File", and "Cut && &Paste" gives "Cut & Paste". A lone ampersand at the very end is dropped
// too.
String StripHotkey(const String& AText) {
    String result;
    result.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] == u'&') {
            // The length test comes first, so a trailing ampersand never reads past the end of the
            // text.
            if (i + 1 < AText.size() && AText[i + 1] == u'&') {
                result += u'&';
                // Skips the second half of the pair, which would otherwise be taken as the start
                // of another hotkey mark.
                ++i;
            }
            continue;
        }
        result += AText[i];
    }
    return result;
}

// The hotkey marks are taken out of both sides first, so "&Open" and "O&pen" compare as the same
// caption.
bool SameCaption(const String& A, const String& B) {
    return SameText(StripHotkey(A), StripHotkey(B));
}

// ---- TBasicAction ----------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
    // A client's Notification compares its Action with this one and frees its link, which
    // unregisters here: that has to happen while this part of the object still stands. The
    // owner tells the siblings (the usual case: all on one form), so it lets go first. The
    // free notifications come from ~TComponent, too late to reach this part: the remaining
    // links are cut now, and those clients find their Action nil.
    Destroying();
    if (Owner() != nullptr)
        Owner()->RemoveComponent(this);
    // Takes back the free notification asked of the component, which may outlive this action and
    // would otherwise still notify it.
    SetActionComponent(nullptr);
    // Each call erases the last entry, so the loop ends with an empty list and every link's
    // FAction set to nil.
    while (!FClients.empty())
        UnRegisterChanges(FClients.back());
}

// The result tells whether a handler was there to call, not whether it achieved anything.
bool TBasicAction::Execute() {
    if (!FOnExecute.Assigned())
        return false;
    FOnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!FOnUpdate.Assigned())
        return false;
    FOnUpdate(this);
    return true;
}

// The links get the new handler while FOnExecute still holds the old one, so a link can tell
// whether its client was following the action. Setting the same handler again notifies nobody.
void TBasicAction::SetOnExecute(const TNotifyEvent& AValue) {
    if (AValue == FOnExecute)
        return;
    // A copy: a link's setter may make its client drop the link.
    std::vector<TBasicActionLink*> links = FClients;
    for (TBasicActionLink* link : links)
        link->SetOnExecute(AValue);
    FOnExecute = AValue;
    if (FOnChange.Assigned())
        FOnChange(this);
}

// The action doesn't own this component. It asks for a free notification so that Notification can
// clear the pointer if the component dies first, and withdraws the request from the previous one.
void TBasicAction::SetActionComponent(TComponent* AValue) {
    if (AValue == FActionComponent)
        return;
    if (FActionComponent != nullptr)
        FActionComponent->RemoveFreeNotification(this);
    FActionComponent = AValue;
    if (FActionComponent != nullptr)
        FActionComponent->FreeNotification(this);
}

// Nil and already registered links are ignored, so a link is in FClients at most once and is told
// of a change once. The link must have left its former action before this, as SetAction ensures,
// because FAction is overwritten here.
void TBasicAction::RegisterChanges(TBasicActionLink* ALink) {
    if (ALink == nullptr || std::find(FClients.begin(), FClients.end(), ALink) != FClients.end())
        return;
    FClients.push_back(ALink);
    ALink->FAction = this;
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* ALink) {
    auto it = std::find(FClients.begin(), FClients.end(), ALink);
    // A link that isn't registered here is left alone, so its FAction, perhaps another action,
    // stays as it is.
    if (it == FClients.end())
        return;
    FClients.erase(it);
    ALink->FAction = nullptr;
}

TBasicActionLink* TBasicAction::Clients(int AIndex) const {
    // With three clients, indexes 0 to 2 pass; -1 and 3 raise the list index error.
    if (AIndex < 0 || AIndex >= ClientCount())
        RaiseListIndexError(AIndex);
    return FClients[static_cast<std::size_t>(AIndex)];
}

// Tells the links that the action changed as a whole, whereas the property setters pass on one
// value.
void TBasicAction::Change() {
    if (FOnChange.Assigned())
        FOnChange(this);
    std::vector<TBasicActionLink*> links = FClients;
    // An earlier link's Change may unregister or free a later one. The copy keeps the iteration
    // valid, and looking each link up in the live list keeps a dropped one from being called.
    // Links registered meanwhile are not called in this round.
    for (TBasicActionLink* link : links)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
            link->Change();
}

void TBasicAction::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FActionComponent)
        FActionComponent = nullptr;
}

// ---- TContainedAction ------------------------------------------------------------------------

TContainedAction::~TContainedAction() {
    // Leaves the list before the base destructors run, so the list never keeps a pointer to a
    // half-destroyed action.
    if (FActionList != nullptr)
        FActionList->RemoveAction(this);
}

void TContainedAction::SetActionList(TCustomActionList* AValue) {
    if (AValue == FActionList)
        return;
    if (FActionList != nullptr)
        FActionList->RemoveAction(this);
    // AddAction sets FActionList; this setter never writes the field itself.
    if (AValue != nullptr)
        AValue->AddAction(this);
}

int TContainedAction::Index() const {
    return FActionList == nullptr ? -1 : FActionList->IndexOfAction(this);
}

// Moves the action within its list; without a list the call does nothing. Only existing positions
// are accepted, so in a list of four the last valid value is 3.
void TContainedAction::SetIndex(int AValue) {
    if (FActionList == nullptr)
        return;
    auto& list = FActionList->FActions;
    int current = Index();
    if (AValue < 0 || AValue >= static_cast<int>(list.size()))
        RaiseListIndexError(AValue);
    if (current == AValue)
        return;
    // AValue is the final position, counted after the removal. Moving A to 2 in A B C D first
    // leaves B C D, then gives B C A D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + AValue, this);
}

TComponent* TContainedAction::GetParentComponent() const {
    return FActionList;
}

void TContainedAction::SetParentComponent(TComponent* AParent) {
    // Nil is handled apart, since the cast below is called on the parent itself.
    if (AParent == nullptr) {
        SetActionList(nullptr);
        return;
    }
    SetActionList(AParent->as<TCustomActionList>());
}

// ---- TCustomAction ---------------------------------------------------------------------------

namespace {
// Each setter tells the links first, then stores: a link compares its client with the value
// the action had until now.
template <class V, class F>
void Propagate(std::vector<TBasicActionLink*> AClients, const V& AValue, F ASetter) {
    for (TBasicActionLink* link : AClients)
        if (auto* actionLink = dynamic_cast<TActionLink*>(link))
            (actionLink->*ASetter)(AValue);
}
} // namespace

bool TCustomAction::Execute() {
    // The update runs before the enabled test, so an OnUpdate handler can still enable or disable
    // the action for this very call.
    Update();
    if (!FEnabled)
        return false;
    if (FAutoCheck)
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

void TCustomAction::SetCaption(const String& AValue) {
    if (AValue == FCaption)
        return;
    Propagate(FClients, AValue, &TActionLink::SetCaption);
    FCaption = AValue;
    PropertyChanged();
}

void TCustomAction::SetChecked(bool AValue) {
    if (AValue == FChecked)
        return;
    Propagate(FClients, AValue, &TActionLink::SetChecked);
    FChecked = AValue;
    PropertyChanged();
}

void TCustomAction::SetEnabled(bool AValue) {
    if (AValue == FEnabled)
        return;
    Propagate(FClients, AValue, &TActionLink::SetEnabled);
    FEnabled = AValue;
    PropertyChanged();
}

void TCustomAction::SetHint(const String& AValue) {
    if (AValue == FHint)
        return;
    Propagate(FClients, AValue, &TActionLink::SetHint);
    FHint = AValue;
    PropertyChanged();
}

void TCustomAction::SetImageIndex(int AValue) {
    if (AValue == FImageIndex)
        return;
    Propagate(FClients, AValue, &TActionLink::SetImageIndex);
    FImageIndex = AValue;
    PropertyChanged();
}

void TCustomAction::SetShortCut(TShortCut AValue) {
    if (AValue == FShortCut)
        return;
    Propagate(FClients, AValue, &TActionLink::SetShortCut);
    FShortCut = AValue;
    PropertyChanged();
}

void TCustomAction::SetVisible(bool AValue) {
    if (AValue == FVisible)
        return;
    Propagate(FClients, AValue, &TActionLink::SetVisible);
    FVisible = AValue;
    PropertyChanged();
}

void TCustomAction::SetAutoCheck(bool AValue) {
    if (AValue == FAutoCheck)
        return;
    Propagate(FClients, AValue, &TActionLink::SetAutoCheck);
    FAutoCheck = AValue;
    PropertyChanged();
}

void TCustomAction::SetOnExecute(const TNotifyEvent& AValue) {
    TBasicAction::SetOnExecute(AValue);
}

// Raises OnChange only. The links already got the new value from Propagate, and calling Change
// here would make them take everything over a second time.
void TCustomAction::PropertyChanged() {
    if (FOnChange.Assigned())
        FOnChange(this);
}

void TCustomAction::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TCustomAction*>(ASource);
    if (source == nullptr) {
        TContainedAction::Assign(ASource);
        return;
    }
    // The fields are written directly rather than through the setters, so the links aren't told of
    // each one separately.
    FCaption = source->FCaption;
    FChecked = source->FChecked;
    FEnabled = source->FEnabled;
    FHint = source->FHint;
    FImageIndex = source->FImageIndex;
    FShortCut = source->FShortCut;
    FVisible = source->FVisible;
    FAutoCheck = source->FAutoCheck;
    TBasicAction::SetOnExecute(source->OnExecute());
    // The clients take everything over again, as after any change of the action as a whole.
    Change();
}

// ---- TCustomActionList -----------------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
    Destroying();
    // Deleting an action makes its destructor call RemoveAction, which takes it out of FActions;
    // that is what ends this loop. Actions are deleted here whoever their Owner is.
    while (!FActions.empty())
        delete FActions.back();
    SetImages(nullptr);
}

TContainedAction* TCustomActionList::Actions(int AIndex) const {
    if (AIndex < 0 || AIndex >= ActionCount())
        RaiseListIndexError(AIndex);
    return FActions[static_cast<std::size_t>(AIndex)];
}

void TCustomActionList::AddAction(TContainedAction* AAction) {
    if (AAction == nullptr || AAction->FActionList == this)
        return;
    // An action belongs to one list at a time, so it leaves the old list before it joins this one
    // at the end.
    if (AAction->FActionList != nullptr)
        AAction->FActionList->RemoveAction(AAction);
    FActions.push_back(AAction);
    AAction->FActionList = this;
    AAction->FreeNotification(this);
}

// Undoes AddAction in full: the entry, the back pointer and the free notification. An action not
// in this list is ignored, so callers needn't check first.
void TCustomActionList::RemoveAction(TContainedAction* AAction) {
    auto it = std::find(FActions.begin(), FActions.end(), AAction);
    if (it == FActions.end())
        return;
    FActions.erase(it);
    AAction->FActionList = nullptr;
    AAction->RemoveFreeNotification(this);
}

int TCustomActionList::IndexOfAction(const TContainedAction* AAction) const {
    auto it = std::find(FActions.begin(), FActions.end(), AAction);
    return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

// The image list is only referred to, not owned. The free notification lets Notification clear
// FImages when it is destroyed.
void TCustomActionList::SetImages(TCustomImageList* AValue) {
    if (AValue == FImages)
        return;
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(this);
    FImages = AValue;
    if (FImages != nullptr)
        FImages->FreeNotification(this);
}

void TCustomActionList::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    std::vector<TContainedAction*> actions = FActions;
    // Reports only the actions owned by ARoot. The copy keeps the loop valid if AProc alters the
    // list.
    for (TContainedAction* action : actions)
        if (action->Owner() == ARoot)
            AProc(action);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (auto* action = dynamic_cast<TContainedAction*>(AComponent))
        RemoveAction(action);
}

// ---- Action links ----------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink() {
    // Tells an Execute of this link still on the stack that its object is gone, through a flag
    // living in that call's frame.
    if (FFreedDuringExecute != nullptr)
        *FFreedDuringExecute = true;
    if (FAction != nullptr)
        FAction->UnRegisterChanges(this);
}

// Leaves the old action before joining the new one. FAction is set by the two registration calls,
// not here, so both ends always agree.
void TBasicActionLink::SetAction(TBasicAction* AValue) {
    if (AValue == FAction)
        return;
    if (FAction != nullptr)
        FAction->UnRegisterChanges(this);
    if (AValue != nullptr)
        AValue->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (FAction == nullptr)
        return false;
    // Kept in a local, because FAction may be nil or another action once the handler has returned.
    TBasicAction* action = FAction;
    action->SetActionComponent(AComponent);
    // The handler may free the action (the link then forgets it) or the client with this
    // very link: afterwards the action is touched only while this link is alive and still
    // holds it.
    bool freed = false;
    FFreedDuringExecute = &freed;
    // Cleans up after the handler. The freed flag is tested first, since it is a local and can be
    // read even when this link no longer exists; any member access before that test would touch
    // freed memory.
    const auto finish = [&] {
        if (freed)
            return;
        FFreedDuringExecute = nullptr;
        if (FAction == action)
            action->SetActionComponent(nullptr);
    };
    bool handled;
    try {
        handled = action->Execute();
    } catch (...) {
        // A handler that throws gets the same cleanup, so the action doesn't keep a stale
        // component, and the exception goes on to the caller.
        finish();
        throw;
    }
    finish();
    return handled;
}

bool TBasicActionLink::Update() {
    return FAction != nullptr && FAction->Update();
}

void TBasicActionLink::Change() {
    if (FOnChange.Assigned())
        FOnChange(FAction);
}

// Gives nil both when there is no action and when the action isn't a TCustomAction.
TCustomAction* TActionLink::CustomAction() const {
    return dynamic_cast<TCustomAction*>(Action());
}

// At this level, every Is...Linked test only asks whether a TCustomAction is attached; no client
// value is compared.
bool TActionLink::IsAutoCheckLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsCaptionLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsCheckedLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsEnabledLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsHintLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsImageIndexLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsShortCutLinked() {
    return CustomAction() != nullptr;
}
bool TActionLink::IsVisibleLinked() {
    return CustomAction() != nullptr;
}

// ---- Published properties --------------------------------------------------------------------

static const bool kActionsRegistered = [] {
    RegisterProperties<TBasicAction, TComponent>();
    RegisterProperties<TContainedAction, TBasicAction>().String(
        "Category", &TContainedAction::Category, &TContainedAction::SetCategory);
    RegisterProperties<TCustomAction, TContainedAction>();
    RegisterProperties<TAction, TCustomAction>()
        .Boolean("AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck, false)
        .String("Caption", &TAction::Caption, &TAction::SetCaption)
        .Boolean("Checked", &TAction::Checked, &TAction::SetChecked, false)
        .Boolean("Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
        .String("Hint", &TAction::Hint, &TAction::SetHint)
        .Integer("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex, -1)
        .Integer("ShortCut", &TAction::ShortCut, &TAction::SetShortCut, 0)
        .Boolean("Visible", &TAction::Visible, &TAction::SetVisible, true)
        .Event("OnExecute", &TAction::OnExecute, &TAction::SetOnExecute)
        .Event("OnUpdate", &TAction::OnUpdate, &TAction::SetOnUpdate);
    RegisterProperties<TCustomActionList, TComponent>();
    RegisterProperties<TActionList, TCustomActionList>().Component("Images", &TActionList::Images,
                                                                   &TActionList::SetImages);
    return true;
}();
