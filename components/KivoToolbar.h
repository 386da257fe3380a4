#pragma once
// The caption-bar toolbar: a collection of buttons drawn into the non-client area of the
// form that owns the toolbar. The toolbar takes over the form's window procedure while it is
// attached, lays its buttons out edge to edge from the left frame, paints them over (or, on
// glass, instead of) the system's caption and turns the non-client mouse messages into hover,
// press and click.
//
// The unit is split over several sources: KivoToolbar.cpp (buttons, collection, action link,
// attachment, properties), KivoToolbarLayout.cpp (geometry and hit testing),
// KivoToolbarPaint.cpp (painting) and KivoToolbarMessages.cpp (window procedure, hover,
// hints).

#include "KivoCommon.h"

#include "vcl/ActnList.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <cstdint>

class TKivoButton;
class TKivoButtons;
class TKivoButtonActionLink;
class TKivoToolbar;

using TImageIndex = std::int32_t;

// Sender is the toolbar. For OnClick AButton is the clicked button; for OnHoverChange the
// newly hovered one, or nil when the pointer left every button.
using TKivoButtonEvent = TEvent<void(TObject* Sender, TKivoButton* AButton)>;
// Rectangles are copies: a handler's changes do not reach the toolbar.
using TKivoButtonDrawEvent =
    TEvent<void(TObject* Sender, TKivoButton* AButton, TCanvas* const TargetCanvas, TRect BtnRect,
                TRect BarRect)>;
// DefaultDrawing arrives as kddkDefault; the toolbar reads it once the handler returns.
using TKivoButtonBeforeDrawEvent =
    TEvent<void(TObject* Sender, TKivoButton* AButton, TCanvas* const TargetCanvas, TRect BtnRect,
                TRect BarRect, TKivoDefaultDrawingKind& DefaultDrawing)>;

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

// ---- TKivoToolbar ------------------------------------------------------------------------------

class TKivoToolbar : public TComponent {
public:
    explicit TKivoToolbar(TComponent* AOwner);
    ~TKivoToolbar() override;

    // Published, in the order a form resource stores them.
    bool AllowSystemMenu() const { return FAllowSystemMenu; }
    void SetAllowSystemMenu(bool AValue) { FAllowSystemMenu = AValue; }
    TKivoAutoOffsetBtns AutoOffsetBtns() const { return FAutoOffsetBtns; }
    void SetAutoOffsetBtns(TKivoAutoOffsetBtns AValue);
    TKivoButtons* Buttons() const { return FButtons; }
    void SetButtons(TKivoButtons* AValue);
    std::int32_t OffsetX() const { return FOffset.X; }
    void SetOffsetX(std::int32_t AValue);
    std::int32_t OffsetY() const { return FOffset.Y; }
    void SetOffsetY(std::int32_t AValue);
    std::int32_t MaxOffsetX() const { return FMaxOffset.X; }
    void SetMaxOffsetX(std::int32_t AValue);
    std::int32_t MaxOffsetY() const { return FMaxOffset.Y; }
    void SetMaxOffsetY(std::int32_t AValue);
    const TKivoButtonEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TKivoButtonEvent& AValue) { FOnClick = AValue; }
    const TKivoButtonEvent& OnHoverChange() const { return FOnHoverChange; }
    void SetOnHoverChange(const TKivoButtonEvent& AValue) { FOnHoverChange = AValue; }
    const TKivoButtonBeforeDrawEvent& OnBeforeDrawButton() const { return FOnBeforeDrawButton; }
    void SetOnBeforeDrawButton(const TKivoButtonBeforeDrawEvent& AValue) {
        FOnBeforeDrawButton = AValue;
    }
    const TKivoButtonDrawEvent& OnDrawButton() const { return FOnDrawButton; }
    void SetOnDrawButton(const TKivoButtonDrawEvent& AValue) { FOnDrawButton = AValue; }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& AValue) { FOnMouseDown = AValue; }
    const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& AValue) { FOnMouseMove = AValue; }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& AValue) { FOnMouseUp = AValue; }
    TKivoShowCaptionPos ShowCaption() const { return FShowCaption; }
    void SetShowCaption(TKivoShowCaptionPos AValue);
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment AValue);
    // Index 0 Images, 1 HoverImages, 2 DownImages, 3 SmallImages, 4 SmallHoverImages,
    // 5 SmallDownImages; nil (and no effect) for any other index.
    TCustomImageList* GetImageList(int AIndex) const;
    void SetImageList(int AIndex, TCustomImageList* AValue);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue) { SetImageList(0, AValue); }
    TCustomImageList* HoverImages() const { return FHoverImages; }
    void SetHoverImages(TCustomImageList* AValue) { SetImageList(1, AValue); }
    TCustomImageList* DownImages() const { return FDownImages; }
    void SetDownImages(TCustomImageList* AValue) { SetImageList(2, AValue); }
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* AValue) { SetImageList(3, AValue); }
    TCustomImageList* SmallHoverImages() const { return FSmallHoverImages; }
    void SetSmallHoverImages(TCustomImageList* AValue) { SetImageList(4, AValue); }
    TCustomImageList* SmallDownImages() const { return FSmallDownImages; }
    void SetSmallDownImages(TCustomImageList* AValue) { SetImageList(5, AValue); }
    std::int32_t ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(std::int32_t AValue);
    std::int32_t ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(std::int32_t AValue);
    bool Visible() const { return FVisible; }
    // Attaches or detaches on every call, also with the value it already has.
    void SetVisible(bool AValue);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool AValue);

    // Public run-time interface.
    bool CompositedDrawing() const { return FCompositedDraw; }
    bool SmallSizeDrawing() const { return FSmallSizeDraw; }
    TKivoButton* Hovered() const { return FHovered; }
    void SetHovered(TKivoButton* AValue);
    const String& FormCaption() const { return FFormCaption; }
    TFont* CaptionFont() const { return FCaptionFont; }

    // Geometry of the last layout, in window coordinates (GetDisplayRect: screen).
    TKivoButton* GetButtonAtXY(TPoint P) const;
    TKivoButton* GetButtonAtXY(int X, int Y) const { return GetButtonAtXY(TPoint(X, Y)); }
    TRect GetButtonRect(TKivoButton* AButton, bool CaptionBarRect) const;
    TRect GetDisplayRect(TKivoButton* AButton, bool CaptionBarRect) const;
    std::int32_t RealButtonWidth() const;
    std::int32_t RealButtonHeight() const;
    TKivoButton* FirstButton() const;
    TKivoButton* LastButton() const;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    // The virtual operations, in this slot order.
    virtual void NewFormWndProc(TMessage& Message);
    virtual void UpdateCaptionFont();
    virtual void DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                    int AIndex, bool AEnabled);
    virtual void DrawGraphicImage(TGraphic* AGraphic, TCanvas* ACanvas, int X, int Y);
    virtual TCustomImageList* GetButtonImages(TKivoButton* AButton);
    virtual TGraphic* GetButtonGraphic(TKivoButton* AButton);
    virtual void RefreshCaptionBar(bool AActivate, bool ACheckHandle);
    virtual bool UpdateButtonRects(bool AMaximized);
    // AOffset: the buffer's origin in window coordinates (classic), nil when composited.
    virtual void DrawButton(TKivoButton* AButton, TCanvas* ACanvas, const TPoint* AOffset);
    virtual void DrawCaptionText(TCanvas* ACanvas, TRect ARect, bool AMaximized);
    virtual void PaintCaptionBar(TKivoButton* AButton, bool AMaximized);
    virtual void UpdateHint();
    virtual void ReleaseHint();

public:
    virtual bool ButtonHasIndexOf(TKivoButton* AButton, int Index) const;
    virtual void Repaint();

protected:
    // The frame is themed when not composited: in barshow-lists the active style services
    // decide, in barshow and knobshow the theme services.
    static bool StyleEnabled();
    // The form as a window, or nil when detached or its handle is not allocated.
    TCustomForm* AttachedFormWithHandle() const;

private:
    friend class TKivoButtons;
    friend class TKivoButton;

    // AAttaching False for a detach: the form then gets no own non-client painting on the
    // glass, whatever Visible says (the last button may have gone while Visible stays True).
    void UpdateCompositedDraw(bool AAttaching = true);
    void ImagesChanged(TObject* Sender);
    TChangeLink* ImageChangeLink(int AIndex) const;

protected:
    TCustomForm* FForm = nullptr;
    TWndMethod FFormWndProc;
    String FFormCaption;
    bool FCompositedDraw = false;
    bool FSmallSizeDraw = false;
    bool FAllowSystemMenu = true;
    TKivoAutoOffsetBtns FAutoOffsetBtns = kaoAllExceptFirst;
    bool FVisible = true;
    TKivoButtons* FButtons = nullptr;
    bool FShowHint = false;
    TPoint FOffset;
    TPoint FMaxOffset;
    TKivoShowCaptionPos FShowCaption = kscpNone;
    TAlignment FCaptionAlignment = taCenter;
    std::int32_t FButtonWidth = -1;
    std::int32_t FButtonHeight = -1;
    TKivoButtonEvent FOnClick;
    TKivoButtonEvent FOnHoverChange;
    TKivoButtonDrawEvent FOnDrawButton;
    TKivoButtonBeforeDrawEvent FOnBeforeDrawButton;
    TMouseEvent FOnMouseDown;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseUp;
    TKivoButton* FHovered = nullptr;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FHoverImages = nullptr;
    TCustomImageList* FDownImages = nullptr;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FSmallHoverImages = nullptr;
    TCustomImageList* FSmallDownImages = nullptr;
    TChangeLink* FImagesChangeLink = nullptr;
    TChangeLink* FHoverImagesChangeLink = nullptr;
    TChangeLink* FDownImagesChangeLink = nullptr;
    TChangeLink* FSmallImagesChangeLink = nullptr;
    TChangeLink* FSmallHoverImagesChangeLink = nullptr;
    TChangeLink* FSmallDownImagesChangeLink = nullptr;
    THintWindow* FHintWindow = nullptr;
    TFont* FCaptionFont = nullptr;
};

namespace kivo::detail {
// A form resource may name TKivoToolbar where none of the program's code refers to the class.
// The static library would then leave its unit out, registration and all, and the reader would
// not know the class; this reference keeps it in every program that includes the header (as
// KivoCommonEnumsRegistered does for the identifiers).
inline const bool KivoToolbarClassRegistered = (RegisterClass<TKivoToolbar>(), true);
} // namespace kivo::detail
