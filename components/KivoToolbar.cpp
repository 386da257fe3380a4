/*
 * Ties a caption toolbar's lifetime, image lists and layout settings to the caption-bar engine
 * held in FBar. SetVisible hands the engine a method bound to NewFormWndProc, and the form's
 * messages come back through that method into FBar.WindowProc. The layout and image setters ignore
 * an unchanged value; otherwise they store the new one first and then ask for a refresh, so the
 * redraw sees the new state. Image lists, drop-down menus and actions belong to others, and
 * Notification drops the references when one of them is removed. The six image lists are addressed
 * by slot numbers 0 to 5, whose order the accessors and the change links share.
 */
#include "KivoToolbar.h"

#include "KivoCaptionBar.h"

#include "winutil/WindowsVersion.h"

#include <exception>

namespace cb = kivo::captionbar;

// ---- TKivoToolbar --------------------------------------------------------------------------

TKivoToolbar::TKivoToolbar(TComponent* AOwner) : TComponent(AOwner) {
    // Addresses of the fields, not their values, so that the loop below can fill the still empty
    // pointers. One handler serves all six links, because a change in any list leads to the same
    // repaint.
    TChangeLink** links[] = {&FImagesChangeLink,           &FHoverImagesChangeLink,
                             &FDownImagesChangeLink,       &FSmallImagesChangeLink,
                             &FSmallHoverImagesChangeLink, &FSmallDownImagesChangeLink};
    for (TChangeLink** link : links) {
        *link = new TChangeLink();
        (*link)->SetOnChange(TNotifyEvent(this, &TKivoToolbar::ImagesChanged));
    }
    // Until this assignment FButtons is null and WantsCaptionBar answers False.
    FButtons = new TKivoButtons(this);
    // A virtual call from a constructor stays in this class: a descendant's override of
    // UpdateCaptionFont does not run here.
    UpdateCaptionFont();
}

TKivoToolbar::~TKivoToolbar() {
    // Button and collection updates must see the toolbar going before anything is freed.
    Destroying();
    try {
        SetVisible(false);
    } catch (const std::exception& e) {
        // The window procedure is restored before anything that can raise; what raised (a
        // repaint's handler) is shown, as a destructor cannot pass it on.
        HandleWindowProcException(e);
    }
    // As a virtual call in a destructor, this reaches this class's ReleaseHint, never a
    // descendant's override.
    ReleaseHint();
    delete FImagesChangeLink;
    delete FHoverImagesChangeLink;
    delete FDownImagesChangeLink;
    delete FSmallImagesChangeLink;
    delete FSmallHoverImagesChangeLink;
    delete FSmallDownImagesChangeLink;
    FImagesChangeLink = FHoverImagesChangeLink = FDownImagesChangeLink = nullptr;
    FSmallImagesChangeLink = FSmallHoverImagesChangeLink = FSmallDownImagesChangeLink = nullptr;
    // The field is cleared before the collection is deleted, so that calls arriving while the
    // buttons go find null: WantsCaptionBar then answers False and Notification stops before its
    // button loop.
    TKivoButtons* buttons = FButtons;
    FButtons = nullptr;
    delete buttons;
}

void TKivoToolbar::Loaded() {
    TComponent::Loaded();
    // Passing the stored value again is not idle, as SetVisible attaches or detaches even when
    // nothing changed. By now the buttons have been read from the form, so WantsCaptionBar can
    // count them.
    SetVisible(Visible());
}

void TKivoToolbar::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove || AComponent == nullptr)
        return;
    if (FBar.Forget(AComponent))
        return; // the hint window, freed by its owner, the application
    // Every slot, in slot order: one list may sit in several of them.
    bool wasImageList = false;
    // No early exit after a match: a list held in slots 0 and 3 is cleared from both, with one
    // refresh for each.
    for (int i = 0; i < 6; ++i) {
        if (GetImageList(i) != nullptr && GetImageList(i) == AComponent) {
            SetImageList(i, nullptr);
            wasImageList = true;
        }
    }
    // An image list is neither a menu nor an action, so the buttons need no look once a slot has
    // matched.
    if (wasImageList || FButtons == nullptr)
        return;
    // Compared by address: the component may be past its own class's destructor by now.
    for (int i = 0; i < FButtons->Count(); ++i) {
        // The loop runs on after a match, since several buttons may share one menu or action.
        TKivoButton* button = FButtons->GetItem(i);
        if (button->FDropDownMenu != nullptr && button->FDropDownMenu == AComponent)
            button->SetDropDownMenu(nullptr);
        if (button->Action() != nullptr && button->Action() == AComponent)
            button->SetAction(nullptr);
    }
}

bool TKivoToolbar::StyleEnabled() {
    return cb::StyleEnabled();
}

void TKivoToolbar::UpdateCaptionFont() {
    FBar.LoadCaptionFont();
}

void TKivoToolbar::RefreshCaptionBar(TKivoRefresh AWhat) {
    FBar.Refresh(AWhat);
}

void TKivoToolbar::Repaint() {
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

TKivoButton* TKivoToolbar::FirstButton() const {
    return FButtons->Count() > 0 ? FButtons->GetItem(0) : nullptr;
}

TKivoButton* TKivoToolbar::LastButton() const {
    return FButtons->Count() > 0 ? FButtons->GetItem(FButtons->Count() - 1) : nullptr;
}

// The range is checked before GetItem is called, so any Index may be passed, and a nil AButton
// matches nothing.
bool TKivoToolbar::ButtonHasIndexOf(TKivoButton* AButton, int Index) const {
    return AButton != nullptr && Index >= 0 && Index < FButtons->Count() &&
           FButtons->GetItem(Index) == AButton;
}

// The engine attaches while the toolbar is visible, owned by a form and holds a button.
void TKivoToolbar::SetVisible(bool AValue) {
    // The bound method calls NewFormWndProc virtually, so a descendant's override sees the form's
    // messages before the engine does.
    FBar.SetVisible(AValue, TWndMethod(this, &TKivoToolbar::NewFormWndProc));
}

bool TKivoToolbar::WantsCaptionBar() const {
    return FButtons != nullptr && FButtons->Count() > 0;
}

void TKivoToolbar::NewFormWndProc(TMessage& Message) {
    FBar.WindowProc(Message);
}

void TKivoToolbar::ImagesChanged(TObject*) {
    // A list may still report changes while the toolbar is being destroyed, and painting then
    // would use parts that are going away. The nil button asks for no particular one.
    if (!ComponentState().Contains(csDestroying))
        PaintCaptionBar(nullptr, false);
}

TCustomImageList* TKivoToolbar::GetImageList(int AIndex) const {
    switch (AIndex) {
    case 0:
        return FImages;
    case 1:
        return FHoverImages;
    case 2:
        return FDownImages;
    case 3:
        return FSmallImages;
    case 4:
        return FSmallHoverImages;
    case 5:
        return FSmallDownImages;
    default:
        return nullptr;
    }
}

// The order must match GetImageList and the slots table in SetImageList; otherwise a list would be
// registered with one slot's link and unregistered with another's.
TChangeLink* TKivoToolbar::ImageChangeLink(int AIndex) const {
    TChangeLink* const links[] = {FImagesChangeLink,           FHoverImagesChangeLink,
                                  FDownImagesChangeLink,       FSmallImagesChangeLink,
                                  FSmallHoverImagesChangeLink, FSmallDownImagesChangeLink};
    return AIndex >= 0 && AIndex < 6 ? links[AIndex] : nullptr;
}

void TKivoToolbar::SetImageList(int AIndex, TCustomImageList* AValue) {
    TCustomImageList** const slots[] = {&FImages,      &FHoverImages,      &FDownImages,
                                        &FSmallImages, &FSmallHoverImages, &FSmallDownImages};
    if (AIndex < 0 || AIndex >= 6)
        return;
    // A reference to the field itself, so that the assignment below changes the member and not a
    // copy in the table.
    TCustomImageList*& slot = *slots[AIndex];
    if (AValue == slot)
        return;
    TChangeLink* link = ImageChangeLink(AIndex);
    // A list that is being destroyed has let its links go already and is no longer a list
    // by the time its free notification clears the slot.
    if (slot != nullptr && link->Sender() == slot)
        slot->UnRegisterChanges(link);
    slot = AValue;
    if (AValue != nullptr) {
        // The link reports changes in the list's images; the free notification reports its
        // destruction, upon which Notification clears the slot.
        AValue->RegisterChanges(link);
        AValue->FreeNotification(this);
    }
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetAutoOffsetBtns(TKivoAutoOffsetBtns AValue) {
    if (AValue == FAutoOffsetBtns)
        return;
    FAutoOffsetBtns = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetButtons(TKivoButtons* AValue) {
    // Copies the contents into the toolbar's own collection. FButtons keeps its address, and
    // AValue stays with the caller.
    FButtons->Assign(AValue);
}

void TKivoToolbar::SetOffsetX(std::int32_t AValue) {
    if (AValue == FOffset.X)
        return;
    FOffset.X = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetOffsetY(std::int32_t AValue) {
    if (AValue == FOffset.Y)
        return;
    FOffset.Y = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetMaxOffsetX(std::int32_t AValue) {
    if (AValue == FMaxOffset.X)
        return;
    FMaxOffset.X = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetMaxOffsetY(std::int32_t AValue) {
    if (AValue == FMaxOffset.Y)
        return;
    FMaxOffset.Y = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoToolbar::SetShowCaption(TKivoShowCaptionPos AValue) {
    // The engine holds this value, so the comparison goes through the getter and there is no field
    // here to keep in step.
    if (AValue == ShowCaption())
        return;
    FBar.SetShowCaption(AValue);
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoToolbar::SetCaptionAlignment(TAlignment AValue) {
    if (AValue == CaptionAlignment())
        return;
    FBar.SetCaptionAlignment(AValue);
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoToolbar::SetButtonWidth(std::int32_t AValue) {
    if (AValue == FButtonWidth)
        return;
    FButtonWidth = AValue;
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoToolbar::SetButtonHeight(std::int32_t AValue) {
    if (AValue == FButtonHeight)
        return;
    FButtonHeight = AValue;
    RefreshCaptionBar(TKivoRefresh::Frame);
}

// ---- Published properties --------------------------------------------------------------------

namespace {

// Initialising this constant runs the registration during static initialisation, before any form
// is read.
const bool kToolbarRegistered = [] {
    using T = TKivoToolbar;
    // The chain follows the order in which a form resource stores the properties. The last
    // argument is the default and must equal the initial value in the class, such as -1 for
    // FButtonWidth: VCL streaming leaves out a property at its default, so a mismatch would change
    // the value on reload.
    RegisterProperties<T, TComponent>()
        .Boolean("AllowSystemMenu", &T::AllowSystemMenu, &T::SetAllowSystemMenu, true)
        .Enum("AutoOffsetBtns", &T::AutoOffsetBtns, &T::SetAutoOffsetBtns, kaoAllExceptFirst)
        .Collection("Buttons", &T::Buttons)
        .Boolean("FollowAppMode", &T::FollowAppMode, &T::SetFollowAppMode, false)
        .Boolean("KeyboardAccess", &T::KeyboardAccess, &T::SetKeyboardAccess, true)
        .Integer("OffsetX", &T::OffsetX, &T::SetOffsetX, 0)
        .Integer("OffsetY", &T::OffsetY, &T::SetOffsetY, 0)
        .Integer("MaxOffsetX", &T::MaxOffsetX, &T::SetMaxOffsetX, 0)
        .Integer("MaxOffsetY", &T::MaxOffsetY, &T::SetMaxOffsetY, 0)
        .Event("OnClick", &T::OnClick, &T::SetOnClick)
        .Event("OnHoverChange", &T::OnHoverChange, &T::SetOnHoverChange)
        .Event("OnBeforeDrawButton", &T::OnBeforeDrawButton, &T::SetOnBeforeDrawButton)
        .Event("OnDrawButton", &T::OnDrawButton, &T::SetOnDrawButton)
        .Event("OnMouseDown", &T::OnMouseDown, &T::SetOnMouseDown)
        .Event("OnMouseMove", &T::OnMouseMove, &T::SetOnMouseMove)
        .Event("OnMouseUp", &T::OnMouseUp, &T::SetOnMouseUp)
        .Enum("ShowCaption", &T::ShowCaption, &T::SetShowCaption, kscpNone)
        .Enum("CaptionAlignment", &T::CaptionAlignment, &T::SetCaptionAlignment, taCenter)
        .Component("Images", &T::Images, &T::SetImages)
        .Component("HoverImages", &T::HoverImages, &T::SetHoverImages)
        .Component("DownImages", &T::DownImages, &T::SetDownImages)
        .Component("SmallImages", &T::SmallImages, &T::SetSmallImages)
        .Component("SmallHoverImages", &T::SmallHoverImages, &T::SetSmallHoverImages)
        .Component("SmallDownImages", &T::SmallDownImages, &T::SetSmallDownImages)
        .Integer("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth, -1)
        .Integer("ButtonHeight", &T::ButtonHeight, &T::SetButtonHeight, -1)
        .Boolean("Visible", &T::Visible, &T::SetVisible, true)
        .Boolean("ShowHint", &T::ShowHint, &T::SetShowHint, false);
    // The header's KivoToolbarClassRegistered makes the same call, so the class is registered more
    // than once, and neither call may rely on being first.
    RegisterClass<TKivoToolbar>();
    return true;
}();

} // namespace
