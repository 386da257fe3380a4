#pragma once
// How many GDI and USER objects this process holds, on the real system: what a leak check or a
// long run watches. (The stand-in counts its own objects: sim::LiveGdiObjects and
// sim::LiveUserObjects.)
//
// Windows answers GetGuiResources. Wine leaves that call unimplemented, and there the counts
// come from Wine's own tables: the GDI handle table the PEB names, and for USER objects this
// process's windows, menus, cursors and icons. Each count is empty where neither way works.

#include <cstddef>
#include <optional>

namespace winutil {

std::optional<std::size_t> LiveGdiObjects();

// Windows counts every USER object (windows, menus, cursors and icons, hooks, window position
// structures, ...); on Wine the count is of windows, menus, cursors and icons.
std::optional<std::size_t> LiveUserObjects();

} // namespace winutil
