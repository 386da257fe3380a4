#pragma once
// The toolbar's buttons: TKivoButton (one picture button of the caption bar), its collection
// TKivoButtons and the link that binds a button to an action. The toolbar that owns the
// collection lays them out, paints them and turns the mouse into their clicks.

#include "KivoCaptionLayout.h"
#include "KivoCommon.h"

#include "vcl/ActnList.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

#include <cstdint>

class TKivoButton;
class TKivoButtons;
class TKivoButtonActionLink;
class TKivoToolbar;

using TImageIndex = std::int32_t;

// ---- TKivoButtonActionLink ---------------------------------------------------------------------

// Binds a button to a TCustomAction. Each setter follows the action only while the button
// still shows what the action supplied (the action calls it before storing the new value).
class TKivoButtonActionLink : public TActionLink {
public:
    explicit TKivoButtonActionLink(TObject* AClient);

protected:
    void AssignClient(TObject* AClient) override;

public:
    bool IsOnExecuteLinked() override;
    void SetOnExecute(const TNotifyEvent& AValue) override;
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsVisibleLinked() override;
    void SetCaption(const String& AValue) override;
    void SetChecked(bool AValue) override;
    void SetEnabled(bool AValue) override;
    void SetHint(const String& AValue) override;
    void SetImageIndex(int AValue) override;
    void SetVisible(bool AValue) override;

protected:
    TKivoButton* FClient = nullptr;

private:
    // The action for the comparisons, checked: a link is only ever made for a TCustomAction
    // client, and anything else is a programming error that must not pass silently.
    TCustomAction* LinkedAction() const;
};

// What ActionLinkClass answers: how to make the link for a button.
using TKivoButtonActionLinkClass = TKivoButtonActionLink* (*)(TKivoButton* AClient);

// ---- TKivoButton -------------------------------------------------------------------------------

class TKivoButton : public TCollectionItem {
public:
    explicit TKivoButton(TCollection* ACollection);
    ~TKivoButton() override;

    void Assign(TPersistent* ASource) override;
    String GetDisplayName() const override;

    // Published, in the order a form resource stores them.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex AValue);
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t AValue) { FTag = AValue; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue);
    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue);
    std::int32_t ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(std::int32_t AValue);
    std::int32_t ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(std::int32_t AValue);
    // Index 0 Picture, 1 PictureHovered, 2 PictureDown, 3 PictureSmall, 4 PictureSmallHovered,
    // 5 PictureSmallDown, 6 PictureDisabled, 7 PictureSmallDisabled (the published order);
    // nil for any other index. The setter assigns into the button's own picture.
    TPicture* GetPicture(int AIndex) const;
    void SetPicture(int AIndex, TPicture* AValue);
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* AValue) { SetPicture(0, AValue); }
    TPicture* PictureHovered() const { return FPictureHovered; }
    void SetPictureHovered(TPicture* AValue) { SetPicture(1, AValue); }
    TPicture* PictureDown() const { return FPictureDown; }
    void SetPictureDown(TPicture* AValue) { SetPicture(2, AValue); }
    TPicture* PictureSmall() const { return FPictureSmall; }
    void SetPictureSmall(TPicture* AValue) { SetPicture(3, AValue); }
    TPicture* PictureSmallHovered() const { return FPictureSmallHovered; }
    void SetPictureSmallHovered(TPicture* AValue) { SetPicture(4, AValue); }
    TPicture* PictureSmallDown() const { return FPictureSmallDown; }
    void SetPictureSmallDown(TPicture* AValue) { SetPicture(5, AValue); }
    TPicture* PictureDisabled() const { return FPictureDisabled; }
    void SetPictureDisabled(TPicture* AValue) { SetPicture(6, AValue); }
    TPicture* PictureSmallDisabled() const { return FPictureSmallDisabled; }
    void SetPictureSmallDisabled(TPicture* AValue) { SetPicture(7, AValue); }
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* AValue);
    std::int32_t OffsetX() const { return FOffset.X; }
    void SetOffsetX(std::int32_t AValue);
    std::int32_t OffsetY() const { return FOffset.Y; }
    void SetOffsetY(std::int32_t AValue);
    TCursor HoverCursor() const { return FHoverCursor; }
    void SetHoverCursor(TCursor AValue) { FHoverCursor = AValue; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& AValue) { FOnClick = AValue; }

    // Public, not published.
    void* Data() const { return FData; }
    void SetData(void* AValue) { FData = AValue; }
    TKivoButtonState State() const { return FState; }
    void SetState(TKivoButtonState AValue);
    std::int32_t RealButtonWidth() const;
    std::int32_t RealButtonHeight() const;
    // The size the layout gives the button in a window of these metrics: ButtonWidth and
    // ButtonHeight (at 96 DPI) at the window's DPI, else its picture's (at the window's scale)
    // or the toolbar's.
    SIZE LaidOutSize(const TKivoCaptionMetrics& AMetrics) const;
    bool HasImage() const;

    // The stored rules: a value the action supplies is not written to a form resource.
    bool IsCaptionStored() const;
    bool IsCheckedStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsImageIndexStored() const;
    bool IsVisibleStored() const;
    bool IsOnClickStored() const;

    // The toolbar of the collection this button is in, or nil.
    TKivoToolbar* Toolbar() const;

protected:
    virtual void ApplyAction(TObject* Sender, bool DefaultsOnly);
    virtual TKivoButtonActionLinkClass ActionLinkClass() const;

private:
    friend class TKivoToolbar;
    friend class TKivoButtons;
    friend class TKivoButtonActionLink;

    void PictureChanged(TObject* Sender);
    void HandleActionChange(TObject* Sender);

    TRect FBtnRect;
    TRect FCvrRect;
    TKivoButtonState FState = kbsNormal;
    TImageIndex FImageIndex = -1;
    bool FEnabled = true;
    bool FChecked = false;
    bool FVisible = true;
    std::int32_t FTag = 0;
    void* FData = nullptr;
    String FCaption;
    String FHint;
    TPicture* FPicture = nullptr;
    TPicture* FPictureHovered = nullptr;
    TPicture* FPictureDown = nullptr;
    TPicture* FPictureDisabled = nullptr;
    TPicture* FPictureSmall = nullptr;
    TPicture* FPictureSmallHovered = nullptr;
    TPicture* FPictureSmallDown = nullptr;
    TPicture* FPictureSmallDisabled = nullptr;
    std::int32_t FButtonWidth = -1;
    std::int32_t FButtonHeight = -1;
    TPopupMenu* FDropDownMenu = nullptr;
    TPoint FOffset;
    TCursor FHoverCursor = crDefault;
    TNotifyEvent FOnClick;
    TKivoButtonActionLink* FActionLink = nullptr;
};

// ---- TKivoButtons ------------------------------------------------------------------------------

class TKivoButtons : public TCollection {
public:
    explicit TKivoButtons(TPersistent* AOwner);
    ~TKivoButtons() override;

    TKivoToolbar* Toolbar() const { return FKivoToolbar; }
    TKivoButton* Items(int AIndex) const { return GetItem(AIndex); }
    TKivoButton* operator[](int AIndex) const { return GetItem(AIndex); }
    TKivoButton* Add();
    TKivoButton* Insert(int AIndex);
    void Delete(int AIndex);
    void Move(int ACurrIndex, int ANewIndex);

    TPersistent* GetOwner() const override { return FOwner; }
    void Update(TCollectionItem* AItem) override;

    virtual TKivoButton* GetItem(int AIndex) const;
    virtual void SetItem(int AIndex, TKivoButton* AValue);

protected:
    void Notify(TCollectionItem* AItem, TCollectionNotification AAction) override;

private:
    friend class TKivoButton;

    TPersistent* FOwner;
    TKivoToolbar* FKivoToolbar;
    // An item whose TKivoButton part is not constructed yet: the platform inserts an item
    // from the item's base constructor, before the button has its fields, so no update may
    // look at the collection until the button's own constructor has run.
    TCollectionItem* FIncomplete = nullptr;
};
