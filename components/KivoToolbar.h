#pragma once
// The caption-bar toolbar: a collection of buttons drawn into the non-client area of the
// form that owns the toolbar. The toolbar takes over the form's window procedure while it is
// attached, lays its buttons out edge to edge from the left frame, paints them over (or, on
// glass, instead of) the system's caption and turns the non-client mouse messages into hover,
// press and click.
//
// The unit is split over several sources: KivoButton.h/.cpp (the buttons, their collection
// and action link), KivoToolbar.cpp (attachment, properties), KivoToolbarLayout.cpp (geometry
// and hit testing), KivoToolbarPaint.cpp (painting) and KivoToolbarMessages.cpp (hover, press,
// click, hints). What the toolbar shares with the menu button, the form's window procedure
// among it, is the caption-bar engine's (KivoCaptionBar.h), which the toolbar holds as FBar.

#include "KivoButton.h"
#include "KivoCaptionBar.h"
#include "KivoCommon.h"

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <cstdint>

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

// Which rectangle of a button (or of the whole bar) a geometry query answers.
enum class TKivoButtonArea : std::uint8_t {
    Button, // where the picture is drawn and the mouse hits
    Cover,  // the whole slot in the bar
};

class TKivoToolbar : public TComponent, private IKivoCaptionBarClient {
public:
    explicit TKivoToolbar(TComponent* AOwner);
    ~TKivoToolbar() override;

    // Published, in the order a form resource stores them.
    bool AllowSystemMenu() const { return FBar.AllowSystemMenu(); }
    void SetAllowSystemMenu(bool AValue) { FBar.SetAllowSystemMenu(AValue); }
    // Windows 10 and later: a dark title bar while the user's app mode is dark.
    bool FollowAppMode() const { return FBar.FollowAppMode(); }
    void SetFollowAppMode(bool AValue) { FBar.SetFollowAppMode(AValue); }
    // F10, or Alt pressed and released alone, reaches the caption's buttons from the keyboard
    // on a form without a menu bar (see KivoCaptionKeyboard.cpp). False leaves those keys to
    // the system.
    bool KeyboardAccess() const { return FBar.KeyboardAccess(); }
    void SetKeyboardAccess(bool AValue) { FBar.SetKeyboardAccess(AValue); }
    // The form's frame is dark (FollowAppMode in the dark app mode): a drawing event that
    // draws text or highlights itself makes them read on a dark caption.
    bool DarkFrame() const { return FBar.DarkFrame(); }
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
    const TMouseEvent& OnMouseDown() const { return FBar.OnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& AValue) { FBar.OnMouseDown = AValue; }
    const TMouseMoveEvent& OnMouseMove() const { return FBar.OnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& AValue) { FBar.OnMouseMove = AValue; }
    const TMouseEvent& OnMouseUp() const { return FBar.OnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& AValue) { FBar.OnMouseUp = AValue; }
    TKivoShowCaptionPos ShowCaption() const { return FBar.ShowCaption(); }
    void SetShowCaption(TKivoShowCaptionPos AValue);
    TAlignment CaptionAlignment() const { return FBar.CaptionAlignment(); }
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
    bool Visible() const { return FBar.Visible(); }
    // Attaches or detaches on every call, also with the value it already has.
    void SetVisible(bool AValue);
    bool ShowHint() const { return FBar.ShowHint(); }
    void SetShowHint(bool AValue) { FBar.SetShowHint(AValue); }

    // Public run-time interface.
    bool CompositedDrawing() const { return FBar.Composited(); }
    bool SmallSizeDrawing() const { return FBar.SmallSize(); }
    TKivoButton* Hovered() const { return FHovered; }
    void SetHovered(TKivoButton* AValue);
    const String& FormCaption() const { return FBar.FormCaption(); }
    TFont* CaptionFont() const { return FBar.CaptionFont(); }

    // Geometry of the last layout, in window coordinates (GetDisplayRect: screen). Without a
    // button, the whole bar: from the first button's rectangle to the last one's right edge.
    TKivoButton* GetButtonAtXY(TPoint P) const;
    TKivoButton* GetButtonAtXY(int X, int Y) const { return GetButtonAtXY(TPoint(X, Y)); }
    TRect GetButtonRect(TKivoButton* AButton, TKivoButtonArea AArea) const;
    TRect GetDisplayRect(TKivoButton* AButton, TKivoButtonArea AArea) const;
    std::int32_t RealButtonWidth() const;
    std::int32_t RealButtonHeight() const;
    // The buttons' size in a window of these metrics (see TKivoButton::LaidOutSize).
    SIZE LaidOutSize(const TKivoCaptionMetrics& AMetrics) const;
    TKivoButton* FirstButton() const;
    TKivoButton* LastButton() const;

    // The caption-bar engine, for what it tells of the attachment.
    const TKivoCaptionBar& CaptionBar() const { return FBar; }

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
    virtual void RefreshCaptionBar(TKivoRefresh AWhat);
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
    // The frame is themed when not composited: the style or the theme services say.
    static bool StyleEnabled();

    TKivoCaptionBar FBar{this, this};

private:
    friend class TKivoButtons;
    friend class TKivoButton;

    // IKivoCaptionBarClient
    int CaptionButtonCount() const override;
    TKivoCaptionButton CaptionButton(int AIndex) const override;
    int CaptionButtonAt(TPoint AWindowPoint) const override;
    TRect CaptionBarArea() const override;
    bool WantsCaptionBar() const override;
    void HoverAt(int AIndex) override;
    void ActivationChanging() override;
    bool CursorOverButton(TCursor& ACursor) const override;
    int PressTarget() const override;
    bool Press(int AIndex) override;
    TPopupMenu* ButtonDropDownMenu(int AIndex) const override;
    int ReleaseTarget() const override;
    void Release(int AIndex) override;
    bool Click(int AIndex) override;
    void HitTestWhileCaptured(TPoint AWindowPoint) override;
    void RefreshBar(TKivoRefresh AWhat) override { RefreshCaptionBar(AWhat); }
    void PaintBar(int AIndex, bool AMaximized) override;
    void LayOutBar(bool AMaximized) override;
    void DrawBarButtons(TCanvas* ACanvas, int AIndex, TPoint AOrigin) override;
    void DrawBarText(TCanvas* ACanvas, const TRect& AWindow, bool AMaximized) override;

    TKivoButton* ButtonAt(int AIndex) const;
    int IndexOf(const TKivoButton* AButton) const;
    void ImagesChanged(TObject* Sender);
    TChangeLink* ImageChangeLink(int AIndex) const;

protected:
    TKivoAutoOffsetBtns FAutoOffsetBtns = kaoAllExceptFirst;
    TKivoButtons* FButtons = nullptr;
    TPoint FOffset;
    TPoint FMaxOffset;
    std::int32_t FButtonWidth = -1;
    std::int32_t FButtonHeight = -1;
    TKivoButtonEvent FOnClick;
    TKivoButtonEvent FOnHoverChange;
    TKivoButtonDrawEvent FOnDrawButton;
    TKivoButtonBeforeDrawEvent FOnBeforeDrawButton;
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
};

namespace kivo::detail {
// A form resource may name TKivoToolbar where none of the program's code refers to the class.
// The static library would then leave its unit out, registration and all, and the reader would
// not know the class; this reference keeps it in every program that includes the header (as
// KivoCommonEnumsRegistered does for the identifiers).
inline const bool KivoToolbarClassRegistered = (RegisterClass<TKivoToolbar>(), true);
} // namespace kivo::detail
