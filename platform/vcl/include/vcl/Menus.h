#pragma once
// Menu items and popup menus. A TPopupMenu is a tree of TMenuItem components kept under its
// Items root; Popup turns the tree into a system menu, runs the system's modal menu loop and,
// once the menu has closed, clicks the chosen item.
//
// In a form resource the items are owned by the form and written nested inside the menu
// (and sub-items inside their item):
//
//   object pumMainMenu: TPopupMenu
//     Images = ilButtons
//     object miNew: TMenuItem
//       Action = acNew
//     end
//     object miN1: TMenuItem
//       Caption = '-'
//     end
//   end

#include "vcl/ActnList.h"

#include <vector>

class TMenu;
class TMenuItem;
class TCustomImageList;

// "Ctrl+N", "Alt+F4", "Shift+Ctrl+S", "F1"; empty for scNone.
String ShortCutToText(TShortCut AShortCut);
TShortCut ShortCut(WORD AKey, TShiftState AShift);

// The link of a menu item: a property follows the action while the item still shows the
// action's value (a caption that differs only in '&' markers or letter case counts as shown).
class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

    bool IsAutoCheckLinked() override;
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;

    void SetAutoCheck(bool AValue) override;
    void SetCaption(const String& AValue) override;
    void SetChecked(bool AValue) override;
    void SetEnabled(bool AValue) override;
    void SetHint(const String& AValue) override;
    void SetImageIndex(int AValue) override;
    void SetShortCut(TShortCut AValue) override;
    void SetVisible(bool AValue) override;
    void SetOnExecute(const TNotifyEvent& AValue) override;

protected:
    void AssignClient(TObject* AClient) override;
    TMenuItem* FClient = nullptr;
};

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    // Frees its sub-items and leaves its parent item.
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue);
    // A caption of "-" draws a separator line.
    bool IsLine() const { return FCaption == u"-"; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool AValue);
    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AValue);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut AValue);
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& AValue) { FOnClick = AValue; }

    TBasicAction* Action() const;
    // Links the item to AValue (nil unlinks; the item keeps what the action gave it).
    void SetAction(TBasicAction* AValue);
    TMenuActionLink* ActionLink() const { return FActionLink; }

    // When enabled: AutoCheck flips Checked (unless the action does that), then OnClick when
    // it is a handler of its own, else the action, else OnClick.
    virtual void Click();

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int AIndex) const; // EListError when out of range
    // Appends AItem (taking it from any other parent).
    void Add(TMenuItem* AItem);
    // Puts AItem at AIndex (0..Count); EListError when out of range.
    void Insert(int AIndex, TMenuItem* AItem);
    // Takes the item at AIndex out of this one without freeing it.
    void Delete(int AIndex);
    void Remove(TMenuItem* AItem);
    // Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* AItem) const;
    TMenuItem* Parent() const { return FParent; }
    // The menu whose tree holds this item, nil when none.
    TMenu* GetParentMenu() const;
    // The command number a system menu reports for this item; unique for the process.
    UINT Command() const { return FCommand; }
    // The item with that command in this one's tree (this one included), or nil.
    TMenuItem* FindCommand(UINT ACommand);

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* AParent) override;
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

    // The stored rules: a property that comes from the action is not written.
    bool IsCaptionStored() const;
    bool IsCheckedStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsImageIndexStored() const;
    bool IsShortCutStored() const;
    bool IsVisibleStored() const;
    bool IsAutoCheckStored() const;
    bool IsOnClickStored() const;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    // Copies the action's values into the item; with ACheckDefaults only where the item still
    // has its default (an action met while the form is being read).
    virtual void ActionChange(TObject* ASender, bool ACheckDefaults);

private:
    friend class TMenu;
    void DoActionChange(TObject* ASender);

    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    String FHint;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    TNotifyEvent FOnClick;
    TMenuActionLink* FActionLink = nullptr;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on a menu's root item
    UINT FCommand = 0;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root item; the menu's own items are its sub-items.
    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);

    // The items of the menu, written nested inside it.
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;
    // The item with that command anywhere in the menu, or nil.
    TMenuItem* FindItem(UINT ACommand) const { return FItems->FindCommand(ACommand); }
    // Clicks the item with that command; false when there is none (it may have been freed).
    bool DispatchCommand(UINT ACommand);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

    // Shows the menu at screen point (AX, AY) and returns when the menu has closed; then
    // clicks the chosen item, if any. OnPopup runs first. The point is the menu's top-left
    // corner, or as Alignment says. With BiDiMode bdRightToLeft the menu is laid out right to
    // left and its alignment mirrors: paLeft puts its right edge at AX, where a right-to-left
    // reader starts; bdRightToLeftNoAlign lays it out so but keeps the alignment's side.
    virtual void Popup(int AX, int AY);
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment AValue) { FAlignment = AValue; }
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode AValue) { FBiDiMode = AValue; }
    const TNotifyEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNotifyEvent& AValue) { FOnPopup = AValue; }
    // The component the menu was last popped up for (set by the caller), nil by default.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* AValue);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    // TrackPopupMenu's horizontal flags for Alignment and BiDiMode.
    UINT TrackFlags() const;

private:
    TNotifyEvent FOnPopup;
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    TBiDiMode FBiDiMode = bdLeftToRight;
};
