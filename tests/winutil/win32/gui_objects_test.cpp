// The process's GDI and USER object counts on the real system: each object made shows as one
// more, and as one less once it is gone. On Wine they come from Wine's own tables, not from
// GetGuiResources, and each kind of object is found a different way there.
#include "winutil/GuiObjects.h"
#include "winutil/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

struct ObjectCase {
    const char* Name;
    std::optional<std::size_t> (*Count)();
    std::function<void*()> Make;
    std::function<void(void*)> Destroy;
};

HWND MakeWindow(DWORD AStyle, HWND AParent) {
    return CreateWindowExW(0, L"STATIC", L"", AStyle, 0, 0, 10, 10, AParent, nullptr, nullptr,
                           nullptr);
}

void DestroyWindowOf(void* AWnd) {
    DestroyWindow(static_cast<HWND>(AWnd));
}

HICON MakeIcon() {
    BYTE andMask[16 * 16 / 8];
    BYTE xorMask[16 * 16 / 8] = {};
    std::fill(std::begin(andMask), std::end(andMask), BYTE{0xFF});
    return CreateIcon(nullptr, 16, 16, 1, 1, andMask, xorMask);
}

// The system makes objects of its own for a thread's first window (Wine: the input method's
// window); made once before the first count, they are not a case's.
void MakeAWindowOnce() {
    static const bool made = [] {
        DestroyWindow(MakeWindow(WS_POPUP, nullptr));
        return true;
    }();
    (void)made;
}

TEST(GuiObjects, EachObjectMadeCountsOneUntilItIsDestroyed) {
    MakeAWindowOnce();
    const HWND parent = MakeWindow(WS_POPUP, nullptr);
    ASSERT_NE(parent, nullptr);
    const ObjectCase cases[] = {
        {"a top-level window", &winutil::LiveUserObjects,
         [] { return static_cast<void*>(MakeWindow(WS_POPUP, nullptr)); }, &DestroyWindowOf},
        {"a child window", &winutil::LiveUserObjects,
         [parent] { return static_cast<void*>(MakeWindow(WS_CHILD, parent)); }, &DestroyWindowOf},
        {"a message-only window", &winutil::LiveUserObjects,
         [] { return static_cast<void*>(MakeWindow(0, HWND_MESSAGE)); }, &DestroyWindowOf},
        {"a menu", &winutil::LiveUserObjects, [] { return static_cast<void*>(CreatePopupMenu()); },
         [](void* AMenu) { DestroyMenu(static_cast<HMENU>(AMenu)); }},
        {"an icon", &winutil::LiveUserObjects, [] { return static_cast<void*>(MakeIcon()); },
         [](void* AIcon) { DestroyIcon(static_cast<HICON>(AIcon)); }},
        {"a brush", &winutil::LiveGdiObjects,
         [] { return static_cast<void*>(CreateSolidBrush(RGB(1, 2, 3))); },
         [](void* ABrush) { DeleteObject(static_cast<HBRUSH>(ABrush)); }},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::size_t> before = c.Count();
        ASSERT_TRUE(before.has_value()) << "the system cannot count them";
        void* object = c.Make();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(c.Count(), *before + 1);
        c.Destroy(object);
        EXPECT_EQ(c.Count(), before);
    }
    DestroyWindow(parent);
}

} // namespace
