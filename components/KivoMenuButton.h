#pragma once
// The application menu button: one button in the caption bar of the form that owns it, in
// place of the form's icon and caption, with a picture or image-list image for each state and
// size, a drop-down menu, a hint and a hover cursor, and the form's caption drawn beside it.
// While attached it takes over the form's window procedure, paints the button right after the
// system's own non-client painting and turns the non-client mouse messages into hover, press
// and click.
//
// The unit is split over several sources: KivoMenuButton.cpp (properties, attachment),
// KivoMenuButtonPaint.cpp (layout and painting) and KivoMenuButtonMessages.cpp (hover, press,
// click, hints). What the menu button shares with the toolbar, the form's window procedure
// among it, is the caption-bar engine's (KivoCaptionBar.h), which it holds as FBar.

#include "KivoCaptionBar.h"
#include "KivoCommon.h"

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <cstdint>

using TImageIndex = std::int32_t;

// Sender is the menu button. Rectangles are copies: a handler's changes do not reach the
// component.
using TKivoMenuButtonDrawEvent =
    TEvent<void(TObject* Sender, TCanvas* const TargetCanvas, TRect ARect)>;
// DefaultDrawing arrives as kddkDefault; the component reads it once the handler returns.
using TKivoMenuButtonBeforeDrawEvent =
    TEvent<void(TObject* Sender, TCanvas* const TargetCanvas, TRect ARect,
                TKivoDefaultDrawingKind& DefaultDrawing)>;

class TKivoMenuButton : public TComponent, private IKivoCaptionBarClient {
public:
    // The button's state: FState holds one of these.
    enum : std::uint8_t { StateNormal = 0, StateHovered = 1, StateDown = 2 };

    explicit TKivoMenuButton(TComponent* AOwner);
    ~TKivoMenuButton() override;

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
    std::int32_t ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(std::int32_t AValue);
    std::int32_t ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(std::int32_t AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    // Index 0 ImageIndex, 1 ImageIndexHover, 2 ImageIndexDown, 3 ImageIndexSmall,
    // 4 ImageIndexSmallHover, 5 ImageIndexSmallDown; -1 (and no effect) for any other index.
    TImageIndex GetImageIndex(int AIndex) const;
    void SetImageIndex(int AIndex, TImageIndex AValue);
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex AValue) { SetImageIndex(0, AValue); }
    TImageIndex ImageIndexHover() const { return FImageIndexHover; }
    void SetImageIndexHover(TImageIndex AValue) { SetImageIndex(1, AValue); }
    TImageIndex ImageIndexDown() const { return FImageIndexDown; }
    void SetImageIndexDown(TImageIndex AValue) { SetImageIndex(2, AValue); }
    TImageIndex ImageIndexSmall() const { return FImageIndexSmall; }
    void SetImageIndexSmall(TImageIndex AValue) { SetImageIndex(3, AValue); }
    TImageIndex ImageIndexSmallHover() const { return FImageIndexSmallHover; }
    void SetImageIndexSmallHover(TImageIndex AValue) { SetImageIndex(4, AValue); }
    TImageIndex ImageIndexSmallDown() const { return FImageIndexSmallDown; }
    void SetImageIndexSmallDown(TImageIndex AValue) { SetImageIndex(5, AValue); }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    // Index 0 Picture, 1 PictureHovered, 2 PictureDown, 3 PictureSmall, 4 PictureSmallHovered,
    // 5 PictureSmallDown, 6 PictureDisabled, 7 PictureSmallDisabled (the published order);
    // nil for any other index. The setter assigns into the component's own picture.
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
    std::int32_t OffsetX() const { return FOffset.X; }
    void SetOffsetX(std::int32_t AValue);
    std::int32_t OffsetY() const { return FOffset.Y; }
    void SetOffsetY(std::int32_t AValue);
    std::int32_t MaxOffsetX() const { return FMaxOffset.X; }
    void SetMaxOffsetX(std::int32_t AValue);
    std::int32_t MaxOffsetY() const { return FMaxOffset.Y; }
    void SetMaxOffsetY(std::int32_t AValue);
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& AValue) { FOnClick = AValue; }
    const TKivoMenuButtonBeforeDrawEvent& OnBeforeDrawButton() const { return FOnBeforeDrawButton; }
    void SetOnBeforeDrawButton(const TKivoMenuButtonBeforeDrawEvent& AValue) {
        FOnBeforeDrawButton = AValue;
    }
    const TKivoMenuButtonDrawEvent& OnDrawButton() const { return FOnDrawButton; }
    void SetOnDrawButton(const TKivoMenuButtonDrawEvent& AValue) { FOnDrawButton = AValue; }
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
    bool Visible() const { return FBar.Visible(); }
    // Attaches or detaches on every call, also with the value it already has.
    void SetVisible(bool AValue);
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* AValue);
    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue);
    bool ShowHint() const { return FBar.ShowHint(); }
    void SetShowHint(bool AValue) { FBar.SetShowHint(AValue); }
    TCursor HoverCursor() const { return FHoverCursor; }
    void SetHoverCursor(TCursor AValue) { FHoverCursor = AValue; }

    // Public run-time interface.
    bool CompositedDrawing() const { return FBar.Composited(); }
    bool SmallSizeDrawing() const { return FBar.SmallSize(); }
    std::uint8_t State() const { return FState; }
    const String& FormCaption() const { return FBar.FormCaption(); }
    TFont* CaptionFont() const { return FBar.CaptionFont(); }
    // The caption-bar engine, for what it tells of the attachment.
    const TKivoCaptionBar& CaptionBar() const { return FBar; }

    // Geometry of the last layout: window coordinates (GetButtonScreenRect: screen), empty
    // without the form's window.
    std::int32_t RealButtonWidth() const;
    std::int32_t RealButtonHeight() const;
    TRect GetButtonRect() const;
    TRect GetButtonScreenRect() const;
    // What the current state and size draw.
    TGraphic* GetButtonGraphic(bool AEnabled) const;
    int GetButtonImageIndex() const;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    // The virtual operations, in this slot order.
    virtual void UpdateCaptionFont();
    virtual void DrawImageListImage(TCustomImageList* AImages, TCanvas* ACanvas, int X, int Y,
                                    int AIndex, bool AEnabled);
    virtual void DrawGraphicImage(TCanvas* ACanvas, int X, int Y, bool AEnabled);
    virtual void UpdateButtonRects(bool AMaximized);
    virtual void PaintCaptionBar(bool AMaximized);
    // ARect: the whole window rectangle moved to the origin.
    virtual void DrawCaptionText(TCanvas* ACanvas, const TRect& ARect, bool AMaximized);
    virtual void UpdateHint();
    virtual void ReleaseHint();

public:
    virtual void Repaint();

protected:
    void NewFormWndProc(TMessage& Message);
    void SetState(std::uint8_t AValue);
    void RefreshCaptionBar(TKivoRefresh AWhat);
    void ImagesChange(TObject* Sender);
    void PictureChange(TObject* Sender);

    TKivoCaptionBar FBar{this, this};

private:
    // The image and the two drawing events at (X, Y) of ACanvas; ARect is the button
    // rectangle in the canvas's coordinates.
    void DrawButton(TCanvas* ACanvas, int X, int Y, const TRect& ARect);

    // IKivoCaptionBarClient: the one button, index 0.
    int CaptionButtonCount() const override { return 1; }
    TKivoCaptionButton CaptionButton(int AIndex) const override;
    int CaptionButtonAt(TPoint AWindowPoint) const override;
    TRect CaptionBarArea() const override { return FCvrRect; }
    bool WantsCaptionBar() const override { return true; }
    void HoverAt(int AIndex) override;
    void ActivationChanging() override { FState = StateNormal; }
    bool CursorOverButton(TCursor& ACursor) const override;
    int PressTarget() const override;
    bool Press(int AIndex) override;
    TPopupMenu* ButtonDropDownMenu(int) const override { return FDropDownMenu; }
    int ReleaseTarget() const override;
    void Release(int AIndex) override;
    bool Click(int AIndex) override;
    void HitTestWhileCaptured(TPoint) override {}
    void RefreshBar(TKivoRefresh AWhat) override { RefreshCaptionBar(AWhat); }
    void PaintBar(int, bool AMaximized) override { PaintCaptionBar(AMaximized); }
    void LayOutBar(bool AMaximized) override { UpdateButtonRects(AMaximized); }
    void DrawBarButtons(TCanvas* ACanvas, int AIndex, TPoint AOrigin) override;
    void DrawBarText(TCanvas* ACanvas, const TRect& AWindow, bool AMaximized) override {
        DrawCaptionText(ACanvas, AWindow, AMaximized);
    }

protected:
    TRect FBtnRect;
    TRect FCvrRect;
    TPoint FOffset;
    TPoint FMaxOffset;
    std::uint8_t FState = StateNormal;
    TCustomImageList* FImages = nullptr;
    TChangeLink* FImagesChangeLink = nullptr;
    TNotifyEvent FOnClick;
    TKivoMenuButtonDrawEvent FOnDrawButton;
    TKivoMenuButtonBeforeDrawEvent FOnBeforeDrawButton;
    TImageIndex FImageIndex = -1;
    TImageIndex FImageIndexHover = -1;
    TImageIndex FImageIndexDown = -1;
    TImageIndex FImageIndexSmall = -1;
    TImageIndex FImageIndexSmallHover = -1;
    TImageIndex FImageIndexSmallDown = -1;
    std::int32_t FButtonWidth = -1;
    std::int32_t FButtonHeight = -1;
    bool FEnabled = true;
    TPicture* FPicture = nullptr;
    TPicture* FPictureHovered = nullptr;
    TPicture* FPictureDown = nullptr;
    TPicture* FPictureDisabled = nullptr;
    TPicture* FPictureSmall = nullptr;
    TPicture* FPictureSmallHovered = nullptr;
    TPicture* FPictureSmallDown = nullptr;
    TPicture* FPictureSmallDisabled = nullptr;
    TPopupMenu* FDropDownMenu = nullptr;
    String FHint;
    TCursor FHoverCursor = crDefault;
};

namespace kivo::detail {
// See KivoToolbarClassRegistered: keeps the class in a program whose form resource names it
// while its code does not.
inline const bool KivoMenuButtonClassRegistered = (RegisterClass<TKivoMenuButton>(), true);
} // namespace kivo::detail
