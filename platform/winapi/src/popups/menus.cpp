// HMENU objects, their items and the windows' system menus.
#include "popups/menu_model.h"

#include "windows/window_manager.h"

#include <cstdint>
#include <map>
#include <memory>

namespace winapi::detail {

namespace {

// Keeps menu objects in one table that owns them by handle, and a second table that ties windows
// to their system menus. Callers hold only handles: AddMenu issues them and FindMenu turns them
// back into objects, so a stale handle yields null. Submenus are linked by handle too, and
// destroying a menu takes its submenus with it through DestroyMenuTree. A system menu is built the
// first time GetSystemMenu is asked for it, and entries of vanished windows are swept out on later
// calls.
struct MenuTable {
    std::map<HMENU, std::unique_ptr<Menu>> Menus;
    std::uintptr_t Next = 0x30000;
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

HMENU AddMenu(std::unique_ptr<Menu> AMenu) {
    MenuTable& table = Table();
    const auto handle = reinterpret_cast<HMENU>(table.Next);
    // The first menu gets 0x30000, the next 0x30004. The counter is not wound back when a menu is
    // destroyed.
    table.Next += 4;
    table.Menus.emplace(handle, std::move(AMenu));
    return handle;
}

// A window's system menu lives as long as the window record it was made for: the desktop
// can be reset and hand out the same handle value again, and the weak reference notices.
struct SystemMenuEntry {
    std::weak_ptr<Window> Owner;
    HMENU Menu = nullptr;
};
// Entries hold just the handle; the menu itself belongs to Table(), so erasing an entry without
// DestroyMenuTree leaves its menu alive.
std::map<HWND, SystemMenuEntry>& SystemMenus() {
    static std::map<HWND, SystemMenuEntry> menus;
    return menus;
}

void DestroyMenuTree(HMENU AHandle, int ADepth) {
    auto& menus = Table().Menus;
    auto it = menus.find(AHandle);
    // A menu that lists itself (directly or deeper) must not loop for ever.
    if (it == menus.end() || ADepth > 64)
        return;
    // Taken out of the table before the children are visited: the recursion changes the map, while
    // the items being walked stay alive in this local. It also ends cycles early, since a submenu
    // that points back to this menu no longer finds it.
    std::unique_ptr<Menu> menu = std::move(it->second);
    menus.erase(it);
    for (const MenuItem& item : menu->Items)
        if (item.SubMenu)
            DestroyMenuTree(item.SubMenu, ADepth + 1);
}

// The real system destroys a window's system menu with the window; here the entries of windows
// that are gone go whenever the table is looked at, or they would collect for ever.
void DropSystemMenusOfGoneWindows() {
    auto& menus = SystemMenus();
    for (auto it = menus.begin(); it != menus.end();) {
        // The second test catches a system menu destroyed by another route, for example as the
        // submenu of some other menu. DestroyMenuTree then finds nothing and only the entry goes.
        if (it->second.Owner.expired() || !FindMenu(it->second.Menu)) {
            DestroyMenuTree(it->second.Menu, 0);
            it = menus.erase(it);
        } else {
            ++it;
        }
    }
}

// A null text makes a separator. AMenu must be a live handle, as the lookup is dereferenced
// unchecked.
void AppendItem(HMENU AMenu, UINT AId, const char16_t* AText, UINT AState = 0) {
    MenuItem item;
    item.Id = AId;
    item.State = AState;
    if (AText)
        item.Text = AText;
    else
        item.Separator = true;
    FindMenu(AMenu)->Items.push_back(std::move(item));
}

// Items start out enabled; UpdateSystemMenu sets their real state before GetSystemMenu hands the
// menu out.
HMENU MakeSystemMenu() {
    auto menu = std::make_unique<Menu>();
    menu->System = true;
    const HMENU handle = AddMenu(std::move(menu));
    AppendItem(handle, static_cast<UINT>(SC_RESTORE), u"&Restore");
    AppendItem(handle, static_cast<UINT>(SC_MOVE), u"&Move");
    AppendItem(handle, static_cast<UINT>(SC_SIZE), u"&Size");
    AppendItem(handle, static_cast<UINT>(SC_MINIMIZE), u"Mi&nimize");
    AppendItem(handle, static_cast<UINT>(SC_MAXIMIZE), u"Ma&ximize");
    AppendItem(handle, 0, nullptr);
    AppendItem(handle, static_cast<UINT>(SC_CLOSE), u"&Close\tAlt+F4");
    return handle;
}

// The system menu's items follow the window's state each time it is asked for, as the
// real system updates them before the menu shows.
void UpdateSystemMenu(Menu& AMenu, const Window& AWindow) {
    // A maximized window with all the style bits gets Restore and Minimize enabled, and Move, Size
    // and Maximize disabled.
    const bool maximized = AWindow.Show == ShowState::Maximized;
    const bool minimized = AWindow.Show == ShowState::Minimized;
    for (MenuItem& item : AMenu.Items) {
        bool enabled = true;
        switch (item.Id) {
        case SC_RESTORE:
            enabled = maximized || minimized;
            break;
        case SC_MOVE:
            enabled = !maximized;
            break;
        case SC_SIZE:
            enabled = !maximized && !minimized && (AWindow.Style & WS_THICKFRAME);
            break;
        case SC_MINIMIZE:
            enabled = !minimized && (AWindow.Style & WS_MINIMIZEBOX);
            break;
        case SC_MAXIMIZE:
            enabled = !maximized && (AWindow.Style & WS_MAXIMIZEBOX);
            break;
        default:
            break;
        }
        // Close keeps whatever state it has. For the others only the disabled bits change, so a
        // check mark survives.
        if (!item.Separator && item.Id != SC_CLOSE)
            item.State = enabled ? (item.State & ~MFS_DISABLED) : (item.State | MFS_DISABLED);
    }
}

} // namespace

std::u16string MenuItem::Caption() const {
    // Only the first tab splits: "&Close\tAlt+F4" gives "&Close" here and "Alt+F4" from Shortcut.
    // The '&' stays in.
    const auto tab = Text.find(u'\t');
    return tab == std::u16string::npos ? Text : Text.substr(0, tab);
}

std::u16string MenuItem::Shortcut() const {
    const auto tab = Text.find(u'\t');
    return tab == std::u16string::npos ? std::u16string() : Text.substr(tab + 1);
}

// The pointer is borrowed and lasts until the menu is destroyed; adding other menus doesn't move
// it, as the map holds each one through its own allocation.
Menu* FindMenu(HMENU AHandle) {
    auto& menus = Table().Menus;
    auto it = menus.find(AHandle);
    return it == menus.end() ? nullptr : it->second.get();
}

std::size_t LiveMenuCount() {
    // Swept first, or the menus of closed windows would still be counted. Submenus count as menus
    // of their own.
    DropSystemMenusOfGoneWindows();
    return Table().Menus.size();
}

std::u16string StripMnemonic(const std::u16string& ACaption) {
    std::u16string result;
    for (std::size_t i = 0; i < ACaption.size(); ++i) {
        // Skips the marker and takes the next character as it is, so "Save && E&xit" becomes "Save
        // & Exit". A lone '&' at the very end is dropped.
        if (ACaption[i] == u'&' && i + 1 < ACaption.size())
            ++i;
        else if (ACaption[i] == u'&')
            continue;
        result += ACaption[i];
    }
    return result;
}

char16_t MnemonicOf(const std::u16string& ACaption) {
    // Stops one short of the end, so a trailing '&' marks nothing. In "Save && E&xit" the pair is
    // stepped over whole and the result is 'x'; looking at its second '&' alone would wrongly give
    // a blank.
    for (std::size_t i = 0; i + 1 < ACaption.size(); ++i) {
        if (ACaption[i] != u'&')
            continue;
        if (ACaption[i + 1] == u'&') {
            ++i;
            continue;
        }
        char16_t c = ACaption[i + 1];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        return c;
    }
    return 0;
}

} // namespace winapi::detail

using namespace winapi::detail;

HMENU CreatePopupMenu() {
    return AddMenu(std::make_unique<Menu>());
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!FindMenu(hMenu))
        return FALSE;
    // The window's entry goes first, so the next GetSystemMenu builds a fresh default menu. The
    // break is needed because erasing invalidates the iterator.
    for (auto it = SystemMenus().begin(); it != SystemMenus().end(); ++it)
        if (it->second.Menu == hMenu) {
            SystemMenus().erase(it);
            break;
        }
    DestroyMenuTree(hMenu, 0);
    return TRUE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    Menu* menu = FindMenu(hMenu);
    // Bitmap and owner-drawn items are not part of this desktop.
    constexpr UINT Unsupported = 0x00000004 /* MF_BITMAP */ | 0x00000100 /* MF_OWNERDRAW */;
    if (!menu || (uFlags & Unsupported))
        return FALSE;
    MenuItem item;
    item.Separator = (uFlags & MF_SEPARATOR) != 0;
    if (uFlags & MF_POPUP) {
        // With MF_POPUP the id parameter carries the submenu's handle and Id stays 0. Only direct
        // self-nesting is refused here; longer loops are left to DestroyMenuTree.
        item.SubMenu = reinterpret_cast<HMENU>(uIDNewItem);
        if (!FindMenu(item.SubMenu) || item.SubMenu == hMenu)
            return FALSE;
    } else {
        item.Id = static_cast<UINT>(uIDNewItem);
    }
    if (uFlags & (MF_GRAYED | MF_DISABLED))
        item.State |= MFS_DISABLED;
    if (uFlags & MF_CHECKED)
        item.State |= MFS_CHECKED;
    if (!item.Separator && lpNewItem)
        item.Text = lpNewItem;
    menu->Items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, const MENUITEMINFOW* lpmi) {
    Menu* menu = FindMenu(hmenu);
    if (!menu || !lpmi || lpmi->cbSize != sizeof(MENUITEMINFOW))
        return FALSE;
    // By position, an index past the end appends: in a menu of three items, 1 inserts before the
    // second and 7 goes last.
    std::size_t position = menu->Items.size();
    if (fByPosition) {
        if (item < menu->Items.size())
            position = item;
    } else {
        // One past the append position stands for "not found", which fails the call. Separators
        // are passed over, since their id is usually 0 and would match a search for 0.
        position = menu->Items.size() + 1;
        for (std::size_t i = 0; i < menu->Items.size(); ++i)
            if (!menu->Items[i].Separator && menu->Items[i].Id == item) {
                position = i;
                break;
            }
        if (position > menu->Items.size())
            return FALSE;
    }
    // Built apart from the menu, so a refused submenu returns with the item list untouched.
    MenuItem entry;
    if (lpmi->fMask & MIIM_FTYPE)
        entry.Separator = (lpmi->fType & MFT_SEPARATOR) != 0;
    if (lpmi->fMask & MIIM_STATE)
        entry.State = lpmi->fState & (MFS_DISABLED | MFS_CHECKED);
    if (lpmi->fMask & MIIM_ID)
        entry.Id = lpmi->wID;
    if (lpmi->fMask & MIIM_SUBMENU) {
        if (lpmi->hSubMenu && (!FindMenu(lpmi->hSubMenu) || lpmi->hSubMenu == hmenu))
            return FALSE;
        entry.SubMenu = lpmi->hSubMenu;
    }
    // A non-zero cch is the exact number of characters read; with 0 the text must be
    // zero-terminated.
    if ((lpmi->fMask & MIIM_STRING) && lpmi->dwTypeData)
        entry.Text = lpmi->cch ? std::u16string(lpmi->dwTypeData, lpmi->cch)
                               : std::u16string(lpmi->dwTypeData);
    if (lpmi->fMask & MIIM_BITMAP)
        entry.Image = lpmi->hbmpItem;
    entry.Data = lpmi->dwItemData;
    if (entry.Separator)
        entry.Text.clear();
    menu->Items.insert(menu->Items.begin() + static_cast<std::ptrdiff_t>(position),
                       std::move(entry));
    return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
    const Menu* menu = FindMenu(hMenu);
    // -1 tells a bad handle from an empty menu, which gives 0.
    return menu ? static_cast<int>(menu->Items.size()) : -1;
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    auto window = WindowManager::Instance().Find(hWnd);
    DropSystemMenusOfGoneWindows();
    auto& menus = SystemMenus();
    if (!window)
        return nullptr;
    auto it = menus.find(hWnd);
    // The sweep removed expired owners; this catches an old window record that something still
    // keeps alive while its handle value already names a new window.
    if (it != menus.end() && it->second.Owner.lock() != window) {
        DestroyMenuTree(it->second.Menu, 0);
        menus.erase(it);
        it = menus.end();
    }
    // Nothing is rebuilt here. The old handle dies, and the next call without bRevert makes a new
    // menu under a new handle.
    if (bRevert) {
        // Back to the default menu; the real call returns NULL here.
        if (it != menus.end()) {
            DestroyMenuTree(it->second.Menu, 0);
            menus.erase(it);
        }
        return nullptr;
    }
    if (it == menus.end())
        it = menus.emplace(hWnd, SystemMenuEntry{window, MakeSystemMenu()}).first;
    // The unchecked dereference counts on the sweep above having dropped entries whose menu is
    // gone.
    UpdateSystemMenu(*FindMenu(it->second.Menu), *window);
    return it->second.Menu;
}

HMENU GetMenu(HWND) {
    return nullptr;
}
