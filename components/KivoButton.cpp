/*
 * Keeps each caption-bar button's state, ties it to an action and turns changes into repaints. A
 * setter whose value shows on the bar stores it and calls Changed, which ends in
 * TKivoButtons::Update: with false that one button is repainted, with true the whole bar is
 * refreshed. Action values arrive one at a time through the link's setters or together through
 * ApplyAction. The toolbar's FHovered is shared state, which both the button's destructor and the
 * collection's Notify reset when the hovered button goes. An item enters the collection before its
 * button part exists, so FIncomplete blocks updates until the button's constructor has made the
 * pictures.
 */
#include "KivoButton.h"

#include "KivoCaptionBar.h"
#include "KivoToolbar.h"

#include <exception>

namespace cb = kivo::captionbar;

// ---- TKivoButtonActionLink -----------------------------------------------------------------

TKivoButtonActionLink::TKivoButtonActionLink(TObject* AClient) : TActionLink(AClient) {
    // A virtual call made by the base constructor cannot reach this class's override, so FClient
    // has to be set from here.
    AssignClient(AClient);
}

void TKivoButtonActionLink::AssignClient(TObject* AClient) {
    FClient = As<TKivoButton>(AClient);
}

TCustomAction* TKivoButtonActionLink::LinkedAction() const {
    return As<TCustomAction>(Action());
}

// Without an action nothing is linked; the checks below would otherwise read through nil.
bool TKivoButtonActionLink::IsOnExecuteLinked() {
    return Action() != nullptr && TActionLink::IsOnExecuteLinked() &&
           FClient->FOnClick.SameCode(LinkedAction()->OnExecute());
}

// Replaces the handler only while the button still runs the action's own; one assigned by hand
// stays. The field is written directly because a handler changes nothing on the bar.
void TKivoButtonActionLink::SetOnExecute(const TNotifyEvent& AValue) {
    if (IsOnExecuteLinked())
        FClient->FOnClick = AValue;
}

// The base test comes first, so LinkedAction() is read only after it has passed. Equal values
// count as linked: if the action says "Open" and the button was renamed "Go", the link is broken,
// and a later change of the action to "Save" leaves "Go" alone.
bool TKivoButtonActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() &&
           SameCaption(FClient->Caption(), LinkedAction()->Caption());
}

bool TKivoButtonActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && FClient->Checked() == LinkedAction()->Checked();
}

bool TKivoButtonActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == LinkedAction()->Enabled();
}

bool TKivoButtonActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient->Hint() == LinkedAction()->Hint();
}

bool TKivoButtonActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() &&
           FClient->ImageIndex() == LinkedAction()->ImageIndex();
}

bool TKivoButtonActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == LinkedAction()->Visible();
}

// Goes through the button's own setter, so an accepted value also triggers the repaint. The other
// value setters below work the same way.
void TKivoButtonActionLink::SetCaption(const String& AValue) {
    if (IsCaptionLinked())
        FClient->SetCaption(AValue);
}

void TKivoButtonActionLink::SetChecked(bool AValue) {
    if (IsCheckedLinked())
        FClient->SetChecked(AValue);
}

void TKivoButtonActionLink::SetEnabled(bool AValue) {
    if (IsEnabledLinked())
        FClient->SetEnabled(AValue);
}

void TKivoButtonActionLink::SetHint(const String& AValue) {
    if (IsHintLinked())
        FClient->SetHint(AValue);
}

void TKivoButtonActionLink::SetImageIndex(int AValue) {
    if (IsImageIndexLinked())
        FClient->SetImageIndex(AValue);
}

void TKivoButtonActionLink::SetVisible(bool AValue) {
    if (IsVisibleLinked())
        FClient->SetVisible(AValue);
}

// ---- TKivoButton ---------------------------------------------------------------------------

TKivoButton::TKivoButton(TCollection* ACollection) : TCollectionItem(ACollection) {
    // The order here is not the index order of GetPicture, where 3 is the small picture and 6 the
    // disabled one.
    TPicture** pictures[] = {&FPicture,          &FPictureHovered,      &FPictureDown,
                             &FPictureDisabled,  &FPictureSmall,        &FPictureSmallHovered,
                             &FPictureSmallDown, &FPictureSmallDisabled};
    for (TPicture** p : pictures)
        *p = new TPicture();
    // A second loop, so that all eight pictures exist before any change event can reach the
    // button.
    for (TPicture** p : pictures)
        (*p)->SetOnChange(TNotifyEvent(this, &TKivoButton::PictureChanged));

    // The collection held back its update while this button was only half made; a button
    // made outside an update bracket reports itself now that it is whole.
    if (auto* buttons = dynamic_cast<TKivoButtons*>(Collection());
        buttons != nullptr && buttons->FIncomplete == this) {
        // Must be reset before Changed, because Update returns at once while it is set.
        buttons->FIncomplete = nullptr;
        // Inside Add or Insert the update count is above zero, and their EndUpdate reports the new
        // button instead.
        if (buttons->UpdateCount() == 0)
            Changed(true);
    }
}

TKivoButton::~TKivoButton() {
    // A button that leaves by Clear, by a whole-collection assignment or by being freed gets
    // no deleting notification; the toolbar must not keep pointing at it.
    if (TKivoToolbar* toolbar = Toolbar(); toolbar != nullptr && toolbar->FHovered == this) {
        // A toolbar that is itself being destroyed only has its pointer reset; SetHovered is kept
        // for a living one.
        if (toolbar->ComponentState().Contains(csDestroying)) {
            toolbar->FHovered = nullptr;
        } else {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program.
            try {
                toolbar->SetHovered(nullptr);
            } catch (const std::exception& e) {
                // A destructor cannot pass it on; it is shown as a handler's error would be.
                toolbar->FHovered = nullptr;
                HandleWindowProcException(e);
            }
        }
    }
    // The field is emptied before the link is deleted, so Action() answers nil to anything that
    // asks during the link's destruction.
    TKivoButtonActionLink* link = FActionLink;
    FActionLink = nullptr;
    delete link;
    delete FPicture;
    delete FPictureHovered;
    delete FPictureDown;
    delete FPictureDisabled;
    delete FPictureSmall;
    delete FPictureSmallHovered;
    delete FPictureSmallDown;
    delete FPictureSmallDisabled;
}

// Gives nil for a button in no collection, and for a collection whose owner is not a toolbar.
// Callers have to test for it.
TKivoToolbar* TKivoButton::Toolbar() const {
    auto* buttons = dynamic_cast<TKivoButtons*>(Collection());
    return buttons != nullptr ? buttons->FKivoToolbar : nullptr;
}

// Copies the fields directly instead of through the setters, which would each ask for a repaint of
// a half-copied button.
void TKivoButton::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TKivoButton*>(ASource);
    if (source == nullptr) {
        TCollectionItem::Assign(ASource);
        return;
    }
    FImageIndex = source->FImageIndex;
    FData = source->FData;
    FEnabled = source->FEnabled;
    FChecked = source->FChecked;
    FVisible = source->FVisible;
    FState = source->FState;
    FTag = source->FTag;
    FCaption = source->FCaption;
    FHint = source->FHint;
    FButtonWidth = source->FButtonWidth;
    FButtonHeight = source->FButtonHeight;
    FDropDownMenu = source->FDropDownMenu;
    // The source may belong to another toolbar: this one must hear of the menu's end too.
    if (TKivoToolbar* toolbar = Toolbar(); toolbar != nullptr && FDropDownMenu != nullptr)
        FDropDownMenu->FreeNotification(toolbar);
    FOffset = source->FOffset;
    FHoverCursor = source->FHoverCursor;
    // The pictures follow the plain fields because their change events can refresh the bar at
    // once, and that refresh should already find the new sizes and state.
    for (int i = 0; i < 8; ++i)
        GetPicture(i)->Assign(source->GetPicture(i));
    // Comes after the copied fields because ApplyAction writes over them: all the linked values
    // normally, only those still at their default while the action is loading.
    SetAction(source->Action());
    // Without an action, SetAction has only dropped the old link and reported nothing, so the
    // refresh is requested here.
    if (FActionLink == nullptr)
        Changed(true);
}

String TKivoButton::GetDisplayName() const {
    return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption;
}

TBasicAction* TKivoButton::Action() const {
    return FActionLink != nullptr ? FActionLink->Action() : nullptr;
}

// Passing nil removes the link but keeps the values last taken from the action. A new action
// reuses the existing link, which is created on first need and owned by the button.
void TKivoButton::SetAction(TBasicAction* AValue) {
    if (AValue == nullptr) {
        TKivoButtonActionLink* link = FActionLink;
        FActionLink = nullptr;
        delete link;
        return;
    }
    if (FActionLink == nullptr)
        FActionLink = ActionLinkClass()(this);
    FActionLink->SetAction(AValue);
    FActionLink->SetOnChange(TNotifyEvent(this, &TKivoButton::HandleActionChange));
    // While the action is still loading from its form resource, only values at their default are
    // filled in, so those already set on the button survive.
    ApplyAction(AValue, AValue->ComponentState().Contains(csLoading));
    // A collection item is not a component and cannot receive free notifications, so the toolbar
    // is registered to hear of the action's end.
    if (TKivoToolbar* toolbar = Toolbar())
        AValue->FreeNotification(toolbar);
}

// Ignores a sender that is not the current action. DefaultsOnly is false here, so values
// customised on the button are overwritten too.
void TKivoButton::HandleActionChange(TObject* Sender) {
    if (Sender != nullptr && Sender == static_cast<TObject*>(Action()))
        ApplyAction(Sender, false);
}

// The lambda captures nothing and therefore converts to the plain function pointer. A descendant
// can override this to supply its own link class.
TKivoButtonActionLinkClass TKivoButton::ActionLinkClass() const {
    return [](TKivoButton* AClient) { return new TKivoButtonActionLink(AClient); };
}

// With DefaultsOnly, a value is taken only where the button still has its initial one. Take a
// button with caption "Open" and ImageIndex -1, and an action with "Save" and 3: DefaultsOnly
// gives "Open" and 3, otherwise the result is "Save" and 3. Fields are written directly so that
// one notification at the end covers them all.
void TKivoButton::ApplyAction(TObject* Sender, bool DefaultsOnly) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (action == nullptr)
        return;
    if (!DefaultsOnly || FCaption.empty())
        FCaption = action->Caption();
    if (!DefaultsOnly || !FChecked)
        FChecked = action->Checked();
    if (!DefaultsOnly || FEnabled)
        FEnabled = action->Enabled();
    if (!DefaultsOnly || FHint.empty())
        FHint = action->Hint();
    if (!DefaultsOnly || FImageIndex == -1)
        FImageIndex = action->ImageIndex();
    if (!DefaultsOnly || !FOnClick.Assigned())
        FOnClick = action->OnExecute();
    // Visibility is handled last and through its setter: showing or hiding a button needs the full
    // refresh, which also covers the fields stored above, hence the return.
    if ((!DefaultsOnly || FVisible) && action->Visible() != FVisible) {
        SetVisible(action->Visible());
        return;
    }
    Changed(false);
}

void TKivoButton::SetEnabled(bool AValue) {
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    Changed(false);
}

void TKivoButton::SetChecked(bool AValue) {
    if (AValue == FChecked)
        return;
    FChecked = AValue;
    Changed(false);
}

void TKivoButton::SetVisible(bool AValue) {
    if (AValue == FVisible)
        return;
    FVisible = AValue;
    // The whole bar, since a button that appears or goes can shift its neighbours.
    Changed(true);
}

void TKivoButton::SetImageIndex(TImageIndex AValue) {
    if (AValue == FImageIndex)
        return;
    FImageIndex = AValue;
    Changed(false);
}

void TKivoButton::SetCaption(const String& AValue) {
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    Changed(false);
}

// The hint shows only in the hint window; the bar has nothing to repaint.
void TKivoButton::SetHint(const String& AValue) {
    if (AValue == FHint)
        return;
    FHint = AValue;
}

// A negative value means no width of its own; the picture or the toolbar then supplies it. Zero is
// a real width.
void TKivoButton::SetButtonWidth(std::int32_t AValue) {
    if (AValue == FButtonWidth)
        return;
    FButtonWidth = AValue;
    Changed(true);
}

void TKivoButton::SetButtonHeight(std::int32_t AValue) {
    if (AValue == FButtonHeight)
        return;
    FButtonHeight = AValue;
    Changed(true);
}

// Assign and the named picture setters rely on these numbers, so a renumbering has to change them
// all together.
TPicture* TKivoButton::GetPicture(int AIndex) const {
    switch (AIndex) {
    case 0:
        return FPicture;
    case 1:
        return FPictureHovered;
    case 2:
        return FPictureDown;
    case 3:
        return FPictureSmall;
    case 4:
        return FPictureSmallHovered;
    case 5:
        return FPictureSmallDown;
    case 6:
        return FPictureDisabled;
    case 7:
        return FPictureSmallDisabled;
    default:
        return nullptr;
    }
}

// The button keeps its own picture objects; the picture's change event does the refresh.
void TKivoButton::SetPicture(int AIndex, TPicture* AValue) {
    // An index outside 0 to 7 yields nil and is silently ignored.
    if (TPicture* picture = GetPicture(AIndex))
        picture->Assign(AValue);
}

// The button only refers to the menu and never frees it, so the toolbar asks to be told when the
// menu is destroyed.
void TKivoButton::SetDropDownMenu(TPopupMenu* AValue) {
    FDropDownMenu = AValue;
    if (AValue != nullptr) {
        if (TKivoToolbar* toolbar = Toolbar())
            AValue->FreeNotification(toolbar);
    }
}

void TKivoButton::SetOffsetX(std::int32_t AValue) {
    if (AValue == FOffset.X)
        return;
    FOffset.X = AValue;
    Changed(false);
}

void TKivoButton::SetOffsetY(std::int32_t AValue) {
    if (AValue == FOffset.Y)
        return;
    FOffset.Y = AValue;
    Changed(false);
}

void TKivoButton::SetState(TKivoButtonState AValue) {
    if (AValue == FState)
        return;
    FState = AValue;
    Changed(false);
}

// The whole bar is refreshed because a new picture can change the button's size when no explicit
// one is set.
void TKivoButton::PictureChanged(TObject*) {
    Changed(true);
}

// Looks for the first source that has a width: the explicit value, the normal picture, the
// toolbar, then 0. The result is not scaled to a window's DPI, unlike LaidOutSize. Hovered and
// pressed pictures are not consulted, so the width does not change with the mouse.
std::int32_t TKivoButton::RealButtonWidth() const {
    if (FButtonWidth >= 0)
        return FButtonWidth;
    if (TGraphic* graphic = FPicture->Graphic())
        return graphic->Width();
    TKivoToolbar* toolbar = Toolbar();
    return toolbar != nullptr ? toolbar->RealButtonWidth() : 0;
}

SIZE TKivoButton::LaidOutSize(const TKivoCaptionMetrics& AMetrics) const {
    SIZE own{};
    // The fallback is looked up if either side is unset. With width 20, height -1 and a 24 × 16
    // picture, own is 24 × 16 and at 96 DPI the button becomes 20 × 16. With both sides set, own
    // stays zero and is not needed.
    if (FButtonWidth < 0 || FButtonHeight < 0) {
        if (TGraphic* graphic = FPicture->GraphicForDpi(static_cast<UINT>(AMetrics.Dpi)))
            own = {graphic->Width(), graphic->Height()};
        else if (const TKivoToolbar* toolbar = Toolbar())
            own = toolbar->LaidOutSize(AMetrics);
    }
    return AMetrics.ButtonSize(FButtonWidth, FButtonHeight, own);
}

// Resolved independently of the width, so one side can be explicit while the other comes from the
// picture.
std::int32_t TKivoButton::RealButtonHeight() const {
    if (FButtonHeight >= 0)
        return FButtonHeight;
    if (TGraphic* graphic = FPicture->Graphic())
        return graphic->Height();
    TKivoToolbar* toolbar = Toolbar();
    return toolbar != nullptr ? toolbar->RealButtonHeight() : 0;
}

// A non-negative index is enough; whether an image exists at that index is not checked here.
bool TKivoButton::HasImage() const {
    return FPicture->Graphic() != nullptr || FImageIndex >= 0;
}

// Uses the same test as the link's setter, so a caption that differs from the action's is written
// to the form resource and also stops following the action.
bool TKivoButton::IsCaptionStored() const {
    return FActionLink == nullptr || !FActionLink->IsCaptionLinked();
}

bool TKivoButton::IsCheckedStored() const {
    return FActionLink == nullptr || !FActionLink->IsCheckedLinked();
}

bool TKivoButton::IsEnabledStored() const {
    return FActionLink == nullptr || !FActionLink->IsEnabledLinked();
}

bool TKivoButton::IsHintStored() const {
    return FActionLink == nullptr || !FActionLink->IsHintLinked();
}

bool TKivoButton::IsImageIndexStored() const {
    return FActionLink == nullptr || !FActionLink->IsImageIndexLinked();
}

bool TKivoButton::IsVisibleStored() const {
    return FActionLink == nullptr || !FActionLink->IsVisibleLinked();
}

bool TKivoButton::IsOnClickStored() const {
    return FActionLink == nullptr || !FActionLink->IsOnExecuteLinked();
}

// ---- TKivoButtons --------------------------------------------------------------------------

TKivoButtons::TKivoButtons(TPersistent* AOwner)
    : TCollection(TCollectionItemClass::Of<TKivoButton>()), FOwner(AOwner),
      FKivoToolbar(dynamic_cast<TKivoToolbar*>(AOwner)) {}

// The platform's destructor frees the items without calling this class's Notify; clearing
// here lets every button leave while the collection is still a TKivoButtons.
TKivoButtons::~TKivoButtons() {
    // Never paired with EndUpdate: the collection is going away, and the open bracket keeps Clear
    // from requesting a refresh.
    BeginUpdate();
    Clear();
}

// The bracket holds back updates while the item is inserted and constructed, so a new button
// causes one refresh, at EndUpdate.
TKivoButton* TKivoButtons::Add() {
    BeginUpdate();
    TKivoButton* button;
    try {
        button = As<TKivoButton>(TCollection::Add());
    } catch (...) {
        // The bracket must close on failure too; a count left above zero would suppress every
        // later update of the collection.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return button;
}

TKivoButton* TKivoButtons::Insert(int AIndex) {
    BeginUpdate();
    TKivoButton* button;
    try {
        button = As<TKivoButton>(TCollection::Insert(AIndex));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return button;
}

void TKivoButtons::Delete(int AIndex) {
    TCollection::Delete(AIndex);
}

void TKivoButtons::Move(int ACurrIndex, int ANewIndex) {
    GetItem(ACurrIndex)->SetIndex(ANewIndex);
}

TKivoButton* TKivoButtons::GetItem(int AIndex) const {
    return TCollection::Items(AIndex)->as<TKivoButton>();
}

void TKivoButtons::SetItem(int AIndex, TKivoButton* AValue) {
    TCollection::SetItems(AIndex, AValue);
}

// Keeps FIncomplete and the toolbar's FHovered from pointing at an item that has left.
void TKivoButtons::Notify(TCollectionItem* AItem, TCollectionNotification AAction) {
    switch (AAction) {
    case cnAdded:
        // Told from the item's base constructor: its button part does not exist yet.
        if (dynamic_cast<TKivoButton*>(AItem) == nullptr)
            FIncomplete = AItem;
        break;
    case cnDeleting:
        // At this point the button is still whole, so the hover can be ended the normal way,
        // through SetHovered.
        if (FKivoToolbar != nullptr && FKivoToolbar->FHovered != nullptr &&
            AItem == FKivoToolbar->FHovered)
            FKivoToolbar->SetHovered(nullptr);
        break;
    case cnExtracting:
        if (AItem == FIncomplete)
            FIncomplete = nullptr;
        // A whole button moved out of the collection (the freed ones cleared it already).
        if (FKivoToolbar != nullptr && FKivoToolbar->FHovered != nullptr &&
            AItem == FKivoToolbar->FHovered) {
            // The cast tells the two cases apart: once ~TKivoButton has finished, only the base
            // part of the item remains and the cast gives nil. Such an item must not be handled as
            // a button any more, so the pointer is simply reset.
            if (dynamic_cast<TKivoButton*>(AItem) != nullptr)
                FKivoToolbar->SetHovered(nullptr);
            else
                FKivoToolbar->FHovered = nullptr;
        }
        break;
    }
    TCollection::Notify(AItem, AAction);
}

// Called with one item for a change confined to it, or with nil for the whole collection.
// SetCaption therefore ends in PaintCaptionBar for its button, and SetButtonWidth in
// RefreshCaptionBar.
void TKivoButtons::Update(TCollectionItem* AItem) {
    if (FIncomplete != nullptr || FKivoToolbar == nullptr)
        return;
    TKivoToolbar* toolbar = FKivoToolbar;
    // Without a form, or with the form or the toolbar being destroyed, there is nothing left to
    // paint on.
    TCustomForm* form = toolbar->FBar.Form();
    if (toolbar->ComponentState().Contains(csDestroying) || form == nullptr ||
        form->ComponentState().Contains(csDestroying))
        return;
    if (AItem != nullptr)
        toolbar->PaintCaptionBar(AItem->as<TKivoButton>(), false);
    else if (Count() == 0)
        toolbar->SetVisible(toolbar->Visible());
    else
        toolbar->RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

// ---- Published properties --------------------------------------------------------------------

namespace {

// Initialising this constant runs the registration at program start; the value itself carries no
// information.
const bool kButtonRegistered = [] {
    using B = TKivoButton;
    // Each Stored call applies to the property named just before it. The defaults must match the
    // field initialisers in the header: a value equal to its default is left out of the form
    // resource, and loading then keeps what the constructor set. ImageIndex, for example, is -1 in
    // both places.
    RegisterProperties<B, TCollectionItem>()
        .Component("Action", &B::Action, &B::SetAction)
        .Boolean("Enabled", &B::Enabled, &B::SetEnabled, true)
        .Stored(&B::IsEnabledStored)
        .Boolean("Checked", &B::Checked, &B::SetChecked, false)
        .Stored(&B::IsCheckedStored)
        .Boolean("Visible", &B::Visible, &B::SetVisible, true)
        .Stored(&B::IsVisibleStored)
        .Integer("ImageIndex", &B::ImageIndex, &B::SetImageIndex, -1)
        .Stored(&B::IsImageIndexStored)
        .Integer("Tag", &B::Tag, &B::SetTag)
        .String("Caption", &B::Caption, &B::SetCaption)
        .Stored(&B::IsCaptionStored)
        .String("Hint", &B::Hint, &B::SetHint)
        .Stored(&B::IsHintStored)
        .Integer("ButtonWidth", &B::ButtonWidth, &B::SetButtonWidth, -1)
        .Integer("ButtonHeight", &B::ButtonHeight, &B::SetButtonHeight, -1)
        .Object("Picture", &B::Picture)
        .Object("PictureHovered", &B::PictureHovered)
        .Object("PictureDown", &B::PictureDown)
        .Object("PictureSmall", &B::PictureSmall)
        .Object("PictureSmallHovered", &B::PictureSmallHovered)
        .Object("PictureSmallDown", &B::PictureSmallDown)
        .Object("PictureDisabled", &B::PictureDisabled)
        .Object("PictureSmallDisabled", &B::PictureSmallDisabled)
        .Component("DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu)
        .Integer("OffsetX", &B::OffsetX, &B::SetOffsetX, 0)
        .Integer("OffsetY", &B::OffsetY, &B::SetOffsetY, 0)
        .Integer("HoverCursor", &B::HoverCursor, &B::SetHoverCursor, 0)
        .Idents(cb::CursorIdents())
        .Event("OnClick", &B::OnClick, &B::SetOnClick)
        .Stored(&B::IsOnClickStored);
    return true;
}();

} // namespace
