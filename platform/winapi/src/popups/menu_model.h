#pragma once
// Menus behind HMENU handles. A handle is a number from a counter that never repeats, so a
// destroyed menu's handle is refused for ever instead of reaching another menu.

#include "winapi/windows.h"

#include <cstddef>
#include <string>
#include <vector>

namespace winapi::detail {

struct MenuItem {
    bool Separator = false;
    UINT State = 0; // MFS_DISABLED (any of its bits), MFS_CHECKED
    UINT Id = 0;
    HMENU SubMenu = nullptr;
    std::u16string Text; // "Caption\tShortcut"
    HBITMAP Image = nullptr;
    ULONG_PTR Data = 0;

    bool Disabled() const { return (State & MFS_DISABLED) != 0; }
    bool Checked() const { return (State & MFS_CHECKED) != 0; }
    std::u16string Caption() const;  // before the tab
    std::u16string Shortcut() const; // after the tab, empty when none
};

struct Menu {
    std::vector<MenuItem> Items;
    bool System = false; // a window's system menu
};

// The menu behind a handle, nullptr for a null, destroyed or unknown one.
Menu* FindMenu(HMENU AHandle);
// The menus alive, the system menus of live windows among them.
std::size_t LiveMenuCount();

// The caption with its '&' markers taken out ("&&" stays as one '&').
std::u16string StripMnemonic(const std::u16string& ACaption);
// The lower-cased character after a single '&', 0 when there is none.
char16_t MnemonicOf(const std::u16string& ACaption);

} // namespace winapi::detail
