#include "vcl/Menus.h"

#include "actions/MenuImages.h"
#include "winutil/Dpi.h"

#include <algorithm>

// ---- Shortcuts -------------------------------------------------------------------------------

namespace {
String KeyName(WORD AKey) {
    if ((AKey >= 'A' && AKey <= 'Z') || (AKey >= '0' && AKey <= '9'))
        return String(1, static_cast<char16_t>(AKey));
    if (AKey >= 0x70 && AKey <= 0x87) // VK_F1 .. VK_F24
        return u"F" + IntToStr(AKey - 0x70 + 1);
    switch (AKey) {
    case 0x08:
        return u"BkSp";
    case 0x09:
        return u"Tab";
    case 0x0D:
        return u"Enter";
    case 0x1B:
        return u"Esc";
    case 0x20:
        return u"Space";
    case 0x21:
        return u"PgUp";
    case 0x22:
        return u"PgDn";
    case 0x23:
        return u"End";
    case 0x24:
        return u"Home";
    case 0x25:
        return u"Left";
    case 0x26:
        return u"Up";
    case 0x27:
        return u"Right";
    case 0x28:
        return u"Down";
    case 0x2D:
        return u"Ins";
    case 0x2E:
        return u"Del";
    default:
        return {};
    }
}
} // namespace

String ShortCutToText(TShortCut AShortCut) {
    String key = KeyName(AShortCut & 0xFF);
    if (key.empty())
        return {};
    String result;
    if (AShortCut & scShift)
        result += u"Shift+";
    if (AShortCut & scCtrl)
        result += u"Ctrl+";
    if (AShortCut & scAlt)
        result += u"Alt+";
    return result + key;
}

TShortCut ShortCut(WORD AKey, TShiftState AShift) {
    if ((AKey & 0xFF00) != 0)
        return scNone;
    TShortCut result = AKey;
    if (AShift.Contains(ssShift))
        result |= scShift;
    if (AShift.Contains(ssCtrl))
        result |= scCtrl;
    if (AShift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

// ---- TMenuActionLink -------------------------------------------------------------------------

void TMenuActionLink::AssignClient(TObject* AClient) {
    FClient = As<TMenuItem>(AClient);
}

bool TMenuActionLink::IsAutoCheckLinked() {
    return TActionLink::IsAutoCheckLinked() && FClient->AutoCheck() == CustomAction()->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() &&
           SameCaption(FClient->Caption(), CustomAction()->Caption());
}
bool TMenuActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() &&
           FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}
// Only the code is compared: the same handler bound to another object is still the action's.
bool TMenuActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked() && Action() != nullptr &&
           FClient->OnClick().SameCode(Action()->OnExecute());
}

void TMenuActionLink::SetAutoCheck(bool AValue) {
    if (IsAutoCheckLinked())
        FClient->SetAutoCheck(AValue);
}
void TMenuActionLink::SetCaption(const String& AValue) {
    if (IsCaptionLinked())
        FClient->SetCaption(AValue);
}
void TMenuActionLink::SetChecked(bool AValue) {
    if (IsCheckedLinked())
        FClient->SetChecked(AValue);
}
void TMenuActionLink::SetEnabled(bool AValue) {
    if (IsEnabledLinked())
        FClient->SetEnabled(AValue);
}
void TMenuActionLink::SetHint(const String& AValue) {
    if (IsHintLinked())
        FClient->SetHint(AValue);
}
void TMenuActionLink::SetImageIndex(int AValue) {
    if (IsImageIndexLinked())
        FClient->SetImageIndex(AValue);
}
void TMenuActionLink::SetShortCut(TShortCut AValue) {
    if (IsShortCutLinked())
        FClient->SetShortCut(AValue);
}
void TMenuActionLink::SetVisible(bool AValue) {
    if (IsVisibleLinked())
        FClient->SetVisible(AValue);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& AValue) {
    if (IsOnExecuteLinked())
        FClient->SetOnClick(AValue);
}

// ---- TMenuItem -------------------------------------------------------------------------------

namespace {
UINT NextCommand() {
    // Commands live in 16 bits on the real platform (WM_COMMAND's low word); 0 means "none".
    static UINT next = 0;
    next = next % 0xFFFF + 1;
    return next;
}
} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

TMenuItem::~TMenuItem() {
    Destroying();
    Clear();
    if (FParent != nullptr)
        FParent->Remove(this);
    delete FActionLink;
    FActionLink = nullptr;
}

void TMenuItem::SetCaption(const String& AValue) {
    FCaption = AValue;
}
void TMenuItem::SetChecked(bool AValue) {
    FChecked = AValue;
}
void TMenuItem::SetEnabled(bool AValue) {
    FEnabled = AValue;
}
void TMenuItem::SetVisible(bool AValue) {
    FVisible = AValue;
}
void TMenuItem::SetAutoCheck(bool AValue) {
    FAutoCheck = AValue;
}
void TMenuItem::SetHint(const String& AValue) {
    FHint = AValue;
}
void TMenuItem::SetImageIndex(int AValue) {
    FImageIndex = AValue;
}
void TMenuItem::SetShortCut(TShortCut AValue) {
    FShortCut = AValue;
}

TBasicAction* TMenuItem::Action() const {
    return FActionLink != nullptr ? FActionLink->Action() : nullptr;
}

void TMenuItem::SetAction(TBasicAction* AValue) {
    if (AValue == nullptr) {
        delete FActionLink;
        FActionLink = nullptr;
        return;
    }
    if (FActionLink == nullptr)
        FActionLink = new TMenuActionLink(this);
    FActionLink->SetAction(AValue);
    FActionLink->SetOnChange(TNotifyEvent(this, &TMenuItem::DoActionChange));
    // An action that is still being read keeps what the resource gave this item.
    ActionChange(AValue, AValue->ComponentState().Contains(csLoading));
    AValue->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* ASender) {
    if (ASender != nullptr && ASender == Action())
        ActionChange(ASender, false);
}

void TMenuItem::ActionChange(TObject* ASender, bool ACheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(ASender);
    if (action == nullptr)
        return;
    if (!ACheckDefaults || !FAutoCheck)
        SetAutoCheck(action->AutoCheck());
    if (!ACheckDefaults || FCaption.empty())
        SetCaption(action->Caption());
    if (!ACheckDefaults || !FChecked)
        SetChecked(action->Checked());
    if (!ACheckDefaults || FEnabled)
        SetEnabled(action->Enabled());
    if (!ACheckDefaults || FHint.empty())
        SetHint(action->Hint());
    if (!ACheckDefaults || FImageIndex == -1)
        SetImageIndex(action->ImageIndex());
    if (!ACheckDefaults || FShortCut == 0)
        SetShortCut(action->ShortCut());
    if (!ACheckDefaults || FVisible)
        SetVisible(action->Visible());
    if (!ACheckDefaults || !FOnClick.Assigned())
        FOnClick = action->OnExecute();
}

void TMenuItem::Click() {
    if (!FEnabled)
        return;
    // A linked AutoCheck is the action's: it flips Checked itself when it executes.
    if (FAutoCheck && !(Action() != nullptr && FActionLink->IsAutoCheckLinked()))
        SetChecked(!FChecked);
    TBasicAction* action = Action();
    if (FOnClick.Assigned() && action != nullptr && !(FOnClick == action->OnExecute()))
        FOnClick(this);
    else if (!ComponentState().Contains(csDesigning) && action != nullptr)
        FActionLink->Execute(this);
    else if (FOnClick.Assigned())
        FOnClick(this);
}

TMenuItem* TMenuItem::Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

void TMenuItem::Add(TMenuItem* AItem) {
    Insert(Count(), AItem);
}

void TMenuItem::Insert(int AIndex, TMenuItem* AItem) {
    if (AItem == nullptr)
        return;
    if (AItem == this || AItem->FMenu != nullptr)
        throw EInvalidOperation("A menu item cannot be inserted into itself");
    for (TMenuItem* p = this; p != nullptr; p = p->FParent)
        if (p == AItem)
            throw EInvalidOperation("A menu item cannot be inserted into its own sub-items");
    if (AItem->FParent == this && IndexOf(AItem) < AIndex)
        --AIndex;
    if (AItem->FParent != nullptr)
        AItem->FParent->Remove(AItem);
    if (AIndex < 0 || AIndex > Count())
        RaiseListIndexError(AIndex);
    FItems.insert(FItems.begin() + AIndex, AItem);
    AItem->FParent = this;
}

void TMenuItem::Delete(int AIndex) {
    TMenuItem* item = Items(AIndex);
    FItems.erase(FItems.begin() + AIndex);
    item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* AItem) {
    int index = IndexOf(AItem);
    if (index >= 0)
        Delete(index);
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* AItem) const {
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent != nullptr)
        item = item->FParent;
    return item->FMenu;
}

TMenuItem* TMenuItem::FindCommand(UINT ACommand) {
    if (ACommand == 0)
        return nullptr;
    if (FCommand == ACommand)
        return this;
    for (TMenuItem* item : FItems)
        if (TMenuItem* found = item->FindCommand(ACommand))
            return found;
    return nullptr;
}

TComponent* TMenuItem::GetParentComponent() const {
    if (FParent != nullptr && FParent->FMenu != nullptr)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* AParent) {
    if (AParent == nullptr) {
        if (FParent != nullptr)
            FParent->Remove(this);
    } else if (auto* menu = dynamic_cast<TMenu*>(AParent)) {
        menu->Items()->Add(this);
    } else {
        AParent->as<TMenuItem>()->Add(this);
    }
}

void TMenuItem::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    std::vector<TMenuItem*> items = FItems;
    for (TMenuItem* item : items)
        if (item->Owner() == ARoot)
            AProc(item);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent != nullptr && AComponent == Action())
        SetAction(nullptr);
}

bool TMenuItem::IsCaptionStored() const {
    return FActionLink == nullptr || !FActionLink->IsCaptionLinked();
}
bool TMenuItem::IsCheckedStored() const {
    return FActionLink == nullptr || !FActionLink->IsCheckedLinked();
}
bool TMenuItem::IsEnabledStored() const {
    return FActionLink == nullptr || !FActionLink->IsEnabledLinked();
}
bool TMenuItem::IsHintStored() const {
    return FActionLink == nullptr || !FActionLink->IsHintLinked();
}
bool TMenuItem::IsImageIndexStored() const {
    return FActionLink == nullptr || !FActionLink->IsImageIndexLinked();
}
bool TMenuItem::IsShortCutStored() const {
    return FActionLink == nullptr || !FActionLink->IsShortCutLinked();
}
bool TMenuItem::IsVisibleStored() const {
    return FActionLink == nullptr || !FActionLink->IsVisibleLinked();
}
bool TMenuItem::IsAutoCheckStored() const {
    return FActionLink == nullptr || !FActionLink->IsAutoCheckLinked();
}
bool TMenuItem::IsOnClickStored() const {
    return FActionLink == nullptr || !FActionLink->IsOnExecuteLinked();
}

// ---- TMenu -----------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    Destroying();
    // The sub-items belong to the form; the root frees them, as the menu's tree goes with it.
    TMenuItem* root = FItems;
    root->Clear();
    root->FMenu = nullptr;
    delete root;
    FItems = nullptr;
    SetImages(nullptr);
}

void TMenu::SetImages(TCustomImageList* AValue) {
    if (AValue == FImages)
        return;
    if (FImages != nullptr)
        ImageListComponent(FImages)->RemoveFreeNotification(this);
    FImages = AValue;
    if (FImages != nullptr)
        ImageListComponent(FImages)->FreeNotification(this);
}

void TMenu::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
    FItems->GetChildren(AProc, ARoot);
}

bool TMenu::DispatchCommand(UINT ACommand) {
    TMenuItem* item = FindItem(ACommand);
    if (item == nullptr || item == FItems)
        return false;
    item->Click();
    return true;
}

void TMenu::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && FImages != nullptr && AComponent == ImageListComponent(FImages))
        FImages = nullptr;
}

// ---- TPopupMenu ------------------------------------------------------------------------------

namespace {
// The system menus and item images made for one popup; all released when it goes.
class SystemMenuBuilder {
public:
    // The items' images for a menu shown at ADpi.
    SystemMenuBuilder(TCustomImageList* AImages, UINT ADpi) : FImages(AImages), FDpi(ADpi) {}
    SystemMenuBuilder(const SystemMenuBuilder&) = delete;
    SystemMenuBuilder& operator=(const SystemMenuBuilder&) = delete;
    ~SystemMenuBuilder() {
        // Sub-menus first are not needed: DestroyMenu of the top menu destroys its sub-menus.
        if (FTop != nullptr)
            DestroyMenu(FTop);
        for (HBITMAP bitmap : FBitmaps)
            DeleteObject(bitmap);
    }

    HMENU Build(const TMenuItem* ARoot) {
        FTop = BuildLevel(ARoot);
        return FTop;
    }

private:
    HMENU BuildLevel(const TMenuItem* AParent) {
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr)
            throw EInvalidOperation("Out of system resources: no popup menu");
        try {
            UINT position = 0;
            for (int i = 0; i < AParent->Count(); ++i) {
                const TMenuItem* item = AParent->Items(i);
                if (!item->Visible())
                    continue;
                Append(menu, position++, item);
            }
        } catch (...) {
            DestroyMenu(menu);
            throw;
        }
        return menu;
    }

    void Append(HMENU AMenu, UINT APosition, const TMenuItem* AItem) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        if (AItem->IsLine()) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
            InsertMenuItemW(AMenu, APosition, TRUE, &info);
            return;
        }
        String text = AItem->Caption();
        String shortcut = ShortCutToText(AItem->ShortCut());
        if (!shortcut.empty())
            text += u"\t" + shortcut;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        info.fType = MFT_STRING;
        info.wID = AItem->Command();
        info.fState =
            (AItem->Enabled() ? MFS_ENABLED : MFS_DISABLED) | (AItem->Checked() ? MFS_CHECKED : 0u);
        info.dwTypeData = reinterpret_cast<LPWSTR>(text.data());
        info.cch = static_cast<UINT>(text.size());
        if (AItem->Count() > 0) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = BuildLevel(AItem);
        }
        if (HBITMAP image = MenuItemImage(FImages, AItem->ImageIndex(), FDpi)) {
            FBitmaps.push_back(image);
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = image;
        }
        if (!InsertMenuItemW(AMenu, APosition, TRUE, &info)) {
            if (info.hSubMenu != nullptr)
                DestroyMenu(info.hSubMenu);
            throw EInvalidOperation("The menu item could not be added to the system menu");
        }
    }

    TCustomImageList* FImages;
    UINT FDpi;
    HMENU FTop = nullptr;
    std::vector<HBITMAP> FBitmaps;
};
// The hidden window a popup menu reports to while it is open, so that the menu loop's
// messages do not reach whatever form happens to be active. It stands where the menu opens,
// so that it has the DPI of that monitor, the DPI the menu is drawn at.
class MenuOwnerWindow {
public:
    MenuOwnerWindow(int AX, int AY) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.lpszClassName = winutil::Wide(kClassName);
        RegisterClassW(&cls); // fails harmlessly when the class exists
        FHandle = CreateWindowExW(WS_EX_TOOLWINDOW, winutil::Wide(kClassName), winutil::Wide(u""),
                                  WS_POPUP, AX, AY, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (FHandle == nullptr)
            throw EInvalidOperation("Out of system resources: no window for the popup menu");
    }
    MenuOwnerWindow(const MenuOwnerWindow&) = delete;
    MenuOwnerWindow& operator=(const MenuOwnerWindow&) = delete;
    ~MenuOwnerWindow() {
        if (IsWindow(FHandle))
            DestroyWindow(FHandle);
    }
    HWND Handle() const { return FHandle; }

private:
    static constexpr const char16_t* kClassName = u"TPUtilWindow";
    HWND FHandle = nullptr;
};

} // namespace

UINT TPopupMenu::TrackFlags() const {
    // A menu laid out right to left (TPM_LAYOUTRTL) takes the alignment flags mirrored, as the
    // system does: TPM_LEFTALIGN puts its right edge at the point, where its reader starts.
    // That is what bdRightToLeft wants of paLeft; bdRightToLeftNoAlign keeps the alignment's
    // physical side and so asks for the other flag; bdRightToLeftReadingOnly changes nothing of
    // the layout.
    const bool layout = FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
    TPopupAlignment alignment = FAlignment;
    if (FBiDiMode == bdRightToLeftNoAlign && alignment != paCenter)
        alignment = alignment == paLeft ? paRight : paLeft;
    const UINT flags = alignment == paLeft    ? TPM_LEFTALIGN
                       : alignment == paRight ? TPM_RIGHTALIGN
                                              : TPM_CENTERALIGN;
    return layout ? flags | TPM_LAYOUTRTL : flags;
}

void TPopupMenu::Popup(int AX, int AY) {
    if (FOnPopup.Assigned())
        FOnPopup(this);
    UINT command = 0;
    {
        MenuOwnerWindow owner(AX, AY);
        SystemMenuBuilder builder(Images(), winutil::DpiForWindow(owner.Handle()));
        HMENU menu = builder.Build(Items());
        command = static_cast<UINT>(
            TrackPopupMenu(menu, TrackFlags() | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, AX,
                           AY, 0, owner.Handle(), nullptr));
    }
    // The item is looked up afresh: the menu loop may have run code that freed it.
    if (command != 0)
        DispatchCommand(command);
}

void TPopupMenu::SetPopupComponent(TComponent* AValue) {
    if (AValue == FPopupComponent)
        return;
    if (FPopupComponent != nullptr)
        FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = AValue;
    if (FPopupComponent != nullptr)
        FPopupComponent->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation AOperation) {
    TMenu::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

// ---- Published properties --------------------------------------------------------------------

static const bool kMenusRegistered = [] {
    RegisterProperties<TMenuItem, TComponent>()
        .Component("Action", &TMenuItem::Action, &TMenuItem::SetAction)
        .Boolean("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
        .Stored(&TMenuItem::IsAutoCheckStored)
        .String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Stored(&TMenuItem::IsCaptionStored)
        .Boolean("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
        .Stored(&TMenuItem::IsCheckedStored)
        .Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
        .Stored(&TMenuItem::IsEnabledStored)
        .String("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
        .Stored(&TMenuItem::IsHintStored)
        .Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
        .Stored(&TMenuItem::IsImageIndexStored)
        .Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0)
        .Stored(&TMenuItem::IsShortCutStored)
        .Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
        .Stored(&TMenuItem::IsVisibleStored)
        .Event("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick)
        .Stored(&TMenuItem::IsOnClickStored);
    RegisterMenuImagesProperty();
    RegisterProperties<TPopupMenu, TMenu>().Event("OnPopup", &TPopupMenu::OnPopup,
                                                  &TPopupMenu::SetOnPopup);
    return true;
}();
