#pragma once
// The theme data of a window class, closed on every path.

#include "winutil/Win32.h"

namespace winutil {

class ThemeData {
public:
    ThemeData(HWND AWindow, LPCWSTR AClassList) : FTheme(OpenThemeData(AWindow, AClassList)) {}
    ~ThemeData() {
        if (FTheme != nullptr)
            CloseThemeData(FTheme);
    }
    ThemeData(const ThemeData&) = delete;
    ThemeData& operator=(const ThemeData&) = delete;

    // Null when visual styles are off or the class has no theme.
    HTHEME Get() const { return FTheme; }

private:
    HTHEME FTheme;
};

} // namespace winutil
