#include "KivoMenuButton.h"

#include "KivoCaptionBar.h"

#include "winutil/WindowsVersion.h"

#include <exception>

namespace cb = kivo::captionbar;

TKivoMenuButton::TKivoMenuButton(TComponent* AOwner) : TComponent(AOwner) {
    FImagesChangeLink = new TChangeLink();
    FImagesChangeLink->SetOnChange(TNotifyEvent(this, &TKivoMenuButton::ImagesChange));
    TPicture** pictures[] = {&FPicture,          &FPictureHovered,      &FPictureDown,
                             &FPictureDisabled,  &FPictureSmall,        &FPictureSmallHovered,
                             &FPictureSmallDown, &FPictureSmallDisabled};
    for (TPicture** p : pictures)
        *p = new TPicture();
    for (TPicture** p : pictures)
        (*p)->SetOnChange(TNotifyEvent(this, &TKivoMenuButton::PictureChange));
    UpdateCaptionFont();
}

TKivoMenuButton::~TKivoMenuButton() {
    // Picture and list changes must see the component going before anything is freed.
    Destroying();
    try {
        SetVisible(false);
    } catch (const std::exception& e) {
        // The window procedure is given back before anything that can raise; what raised (a
        // repaint's handler) is shown, as a destructor cannot pass it on.
        HandleWindowProcException(e);
    }
    ReleaseHint();
    if (FImages != nullptr && FImagesChangeLink->Sender() == FImages)
        FImages->UnRegisterChanges(FImagesChangeLink);
    delete FImagesChangeLink;
    FImagesChangeLink = nullptr;
    TPicture** pictures[] = {&FPicture,          &FPictureHovered,      &FPictureDown,
                             &FPictureDisabled,  &FPictureSmall,        &FPictureSmallHovered,
                             &FPictureSmallDown, &FPictureSmallDisabled};
    for (TPicture** p : pictures) {
        TPicture* picture = *p;
        *p = nullptr;
        delete picture;
    }
}

void TKivoMenuButton::Loaded() {
    TComponent::Loaded();
    SetVisible(Visible());
}

void TKivoMenuButton::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation != opRemove || AComponent == nullptr)
        return;
    if (FBar.Forget(AComponent))
        return; // the hint window, freed by its owner, the application
    if (FImages != nullptr && FImages == AComponent) {
        SetImages(nullptr);
        return;
    }
    cb::Forget(FDropDownMenu, AComponent);
}

void TKivoMenuButton::UpdateCaptionFont() {
    FBar.LoadCaptionFont();
}

void TKivoMenuButton::RefreshCaptionBar(TKivoRefresh AWhat) {
    FBar.Refresh(AWhat);
}

void TKivoMenuButton::Repaint() {
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

// The engine attaches while the component is visible and owned by a form.
void TKivoMenuButton::SetVisible(bool AValue) {
    FBar.SetVisible(AValue, TWndMethod(this, &TKivoMenuButton::NewFormWndProc));
}

void TKivoMenuButton::NewFormWndProc(TMessage& Message) {
    FBar.WindowProc(Message);
}

void TKivoMenuButton::ImagesChange(TObject* Sender) {
    if (Sender == FImages && !ComponentState().Contains(csDestroying))
        PaintCaptionBar(false);
}

void TKivoMenuButton::PictureChange(TObject*) {
    if (!ComponentState().Contains(csDestroying))
        PaintCaptionBar(false);
}

TImageIndex TKivoMenuButton::GetImageIndex(int AIndex) const {
    const TImageIndex values[] = {FImageIndex,      FImageIndexHover,      FImageIndexDown,
                                  FImageIndexSmall, FImageIndexSmallHover, FImageIndexSmallDown};
    return AIndex >= 0 && AIndex < 6 ? values[AIndex] : -1;
}

void TKivoMenuButton::SetImageIndex(int AIndex, TImageIndex AValue) {
    TImageIndex* const slots[] = {&FImageIndex,      &FImageIndexHover,      &FImageIndexDown,
                                  &FImageIndexSmall, &FImageIndexSmallHover, &FImageIndexSmallDown};
    if (AIndex < 0 || AIndex >= 6)
        return;
    *slots[AIndex] = AValue;
    if (FImages != nullptr)
        PaintCaptionBar(false);
}

TPicture* TKivoMenuButton::GetPicture(int AIndex) const {
    TPicture* const pictures[] = {FPicture,         FPictureHovered,      FPictureDown,
                                  FPictureSmall,    FPictureSmallHovered, FPictureSmallDown,
                                  FPictureDisabled, FPictureSmallDisabled};
    return AIndex >= 0 && AIndex < 8 ? pictures[AIndex] : nullptr;
}

void TKivoMenuButton::SetPicture(int AIndex, TPicture* AValue) {
    if (TPicture* picture = GetPicture(AIndex))
        picture->Assign(AValue);
}

void TKivoMenuButton::SetImages(TCustomImageList* AValue) {
    if (AValue == FImages)
        return;
    // A list that is being destroyed has let its links go already and is no longer a list by
    // the time its free notification clears the reference.
    if (FImages != nullptr && FImagesChangeLink->Sender() == FImages)
        FImages->UnRegisterChanges(FImagesChangeLink);
    FImages = AValue;
    if (AValue != nullptr) {
        AValue->RegisterChanges(FImagesChangeLink);
        AValue->FreeNotification(this);
    }
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetButtonWidth(std::int32_t AValue) {
    if (AValue == FButtonWidth)
        return;
    FButtonWidth = AValue;
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoMenuButton::SetButtonHeight(std::int32_t AValue) {
    if (AValue == FButtonHeight)
        return;
    FButtonHeight = AValue;
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoMenuButton::SetEnabled(bool AValue) {
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoMenuButton::SetOffsetX(std::int32_t AValue) {
    if (AValue == FOffset.X)
        return;
    FOffset.X = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetOffsetY(std::int32_t AValue) {
    if (AValue == FOffset.Y)
        return;
    FOffset.Y = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetMaxOffsetX(std::int32_t AValue) {
    if (AValue == FMaxOffset.X)
        return;
    FMaxOffset.X = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetMaxOffsetY(std::int32_t AValue) {
    if (AValue == FMaxOffset.Y)
        return;
    FMaxOffset.Y = AValue;
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetShowCaption(TKivoShowCaptionPos AValue) {
    if (AValue == ShowCaption())
        return;
    FBar.SetShowCaption(AValue);
    RefreshCaptionBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoMenuButton::SetCaptionAlignment(TAlignment AValue) {
    if (AValue == CaptionAlignment())
        return;
    FBar.SetCaptionAlignment(AValue);
    RefreshCaptionBar(TKivoRefresh::Frame);
}

void TKivoMenuButton::SetDropDownMenu(TPopupMenu* AValue) {
    FDropDownMenu = AValue;
    if (AValue != nullptr)
        AValue->FreeNotification(this);
}

void TKivoMenuButton::SetHint(const String& AValue) {
    if (AValue != FHint)
        FHint = AValue;
}

// ---- Published properties --------------------------------------------------------------------

namespace {

const bool kMenuButtonRegistered = [] {
    using M = TKivoMenuButton;
    RegisterProperties<M, TComponent>()
        .Boolean("AllowSystemMenu", &M::AllowSystemMenu, &M::SetAllowSystemMenu, true)
        .Integer("ButtonWidth", &M::ButtonWidth, &M::SetButtonWidth, -1)
        .Integer("ButtonHeight", &M::ButtonHeight, &M::SetButtonHeight, -1)
        .Boolean("Enabled", &M::Enabled, &M::SetEnabled, true)
        .Boolean("FollowAppMode", &M::FollowAppMode, &M::SetFollowAppMode, false)
        .Boolean("KeyboardAccess", &M::KeyboardAccess, &M::SetKeyboardAccess, true)
        .Integer("ImageIndex", &M::ImageIndex,
                 static_cast<void (M::*)(TImageIndex)>(&M::SetImageIndex), -1)
        .Integer("ImageIndexHover", &M::ImageIndexHover, &M::SetImageIndexHover, -1)
        .Integer("ImageIndexDown", &M::ImageIndexDown, &M::SetImageIndexDown, -1)
        .Integer("ImageIndexSmall", &M::ImageIndexSmall, &M::SetImageIndexSmall, -1)
        .Integer("ImageIndexSmallHover", &M::ImageIndexSmallHover, &M::SetImageIndexSmallHover, -1)
        .Integer("ImageIndexSmallDown", &M::ImageIndexSmallDown, &M::SetImageIndexSmallDown, -1)
        .Component("Images", &M::Images, &M::SetImages)
        .Object("Picture", &M::Picture)
        .Object("PictureHovered", &M::PictureHovered)
        .Object("PictureDown", &M::PictureDown)
        .Object("PictureSmall", &M::PictureSmall)
        .Object("PictureSmallHovered", &M::PictureSmallHovered)
        .Object("PictureSmallDown", &M::PictureSmallDown)
        .Object("PictureDisabled", &M::PictureDisabled)
        .Object("PictureSmallDisabled", &M::PictureSmallDisabled)
        .Integer("OffsetX", &M::OffsetX, &M::SetOffsetX, 0)
        .Integer("OffsetY", &M::OffsetY, &M::SetOffsetY, 0)
        .Integer("MaxOffsetX", &M::MaxOffsetX, &M::SetMaxOffsetX, 0)
        .Integer("MaxOffsetY", &M::MaxOffsetY, &M::SetMaxOffsetY, 0)
        .Event("OnClick", &M::OnClick, &M::SetOnClick)
        .Event("OnBeforeDrawButton", &M::OnBeforeDrawButton, &M::SetOnBeforeDrawButton)
        .Event("OnDrawButton", &M::OnDrawButton, &M::SetOnDrawButton)
        .Event("OnMouseDown", &M::OnMouseDown, &M::SetOnMouseDown)
        .Event("OnMouseMove", &M::OnMouseMove, &M::SetOnMouseMove)
        .Event("OnMouseUp", &M::OnMouseUp, &M::SetOnMouseUp)
        .Enum("ShowCaption", &M::ShowCaption, &M::SetShowCaption, kscpNone)
        .Enum("CaptionAlignment", &M::CaptionAlignment, &M::SetCaptionAlignment, taCenter)
        .Boolean("Visible", &M::Visible, &M::SetVisible, true)
        .Component("DropDownMenu", &M::DropDownMenu, &M::SetDropDownMenu)
        .String("Hint", &M::Hint, &M::SetHint)
        .Boolean("ShowHint", &M::ShowHint, &M::SetShowHint, false)
        .Integer("HoverCursor", &M::HoverCursor, &M::SetHoverCursor, 0)
        .Idents(kivo::captionbar::CursorIdents());
    RegisterClass<TKivoMenuButton>();
    return true;
}();

} // namespace
