#pragma once
// Theme handles: OpenThemeData hands them out, CloseThemeData takes them back, and every
// theme call checks its handle here first.

#include "winapi/windows.h"

#include <string>

namespace winapi::detail {

struct ThemeData {
    std::u16string ClassName;           // lower case, e.g. "window"
    UINT Dpi = USER_DEFAULT_SCREEN_DPI; // the parts are drawn at it
};

// The data of a live theme handle, nullptr for anything else.
const ThemeData* LookupTheme(HTHEME ATheme);

} // namespace winapi::detail
