// The shared Win32 helpers, used through nothing but their own headers and the Windows
// declarations, as code built against the real API uses them.
#include "winutil/Dib32.h"
#include "winutil/GdiGuards.h"
#include "winutil/Text.h"
#include "winutil/WindowsVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using winutil::ToUtf16;
using winutil::ToUtf8;

TEST(GdiGuards, ObjectsAreDeletedAndSelectionsUndoneOnEveryPath) {
    // The raw handles are declared outside the try block so that they can still be examined after
    // the guards have been destroyed.
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ original = nullptr;
    try {
        // Declaration order matters: unwinding destroys in reverse, so the selection is undone
        // first, then the DC, the brush and finally the bitmap go. GDI does not delete a bitmap
        // properly while it is selected into a DC.
        winutil::BitmapObject bitmapGuard(winutil::CreateDib32(4, 4, nullptr));
        winutil::BrushObject brushGuard(CreateSolidBrush(RGB(1, 2, 3)));
        winutil::MemoryDC memory;
        brush = brushGuard.Get();
        bitmap = bitmapGuard.Get();
        dc = memory.Get();
        original = GetCurrentObject(dc, OBJ_BITMAP);
        winutil::SelectedObject selected(dc, bitmap);
        ASSERT_TRUE(selected.Selected());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
        throw std::runtime_error("a handler raised");
    } catch (const std::runtime_error&) {
    }
    // The bitmap left the DC before either was deleted: both are gone, nothing was refused.
    EXPECT_EQ(GetObjectType(brush), 0u);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_NE(original, nullptr);
}

TEST(GdiGuards, ReleaseHandsTheObjectOverAndMoveKeepsOneOwner) {
    winutil::RegionObject first(CreateRectRgn(0, 0, 2, 2));
    winutil::RegionObject second(std::move(first));
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    // After Release the guard is empty and the caller owns the region, hence the explicit
    // DeleteObject below. The type check in between shows that the handle is still alive.
    HRGN region = second.Release();
    EXPECT_FALSE(second);
    EXPECT_EQ(GetObjectType(region), static_cast<DWORD>(OBJ_REGION));
    DeleteObject(region);
}

TEST(GdiGuards, ClipGuardNarrowsTheClipAndRestoresTheOneBefore) {
    winutil::Dib32DC dib(10, 10);
    ASSERT_TRUE(dib.Valid());
    HRGN outer = CreateRectRgn(0, 0, 8, 8);
    // SelectClipRgn works on a copy of the region, so the original can be deleted at once.
    SelectClipRgn(dib.DC(), outer);
    DeleteObject(outer);
    {
        // Clip (0,0)-(8,8) intersected with (4,4)-(10,10) leaves (4,4)-(8,8).
        winutil::ClipGuard clip(dib.DC(), CreateRectRgn(4, 4, 10, 10));
        RECT box{};
        ASSERT_NE(GetClipBox(dib.DC(), &box), ERROR);
        EXPECT_EQ(box.left, 4);
        EXPECT_EQ(box.top, 4);
        EXPECT_EQ(box.right, 8); // intersected with the clip that was there
        EXPECT_EQ(box.bottom, 8);
    }
    // With the guard gone the clip must be 8 wide again, not the full 10 of the bitmap, which
    // would mean it had been removed instead of restored.
    RECT box{};
    GetClipBox(dib.DC(), &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 8);
}

TEST(Dib32, RowsRunTopDownWhicheverWayTheMemoryRuns) {
    for (bool bottomUp : {false, true}) {
        winutil::Dib32DC dib(3, 2, bottomUp);
        ASSERT_TRUE(dib.Valid());
        // Right and bottom edges are exclusive, so this fills row 0 alone.
        RECT top{0, 0, 3, 1};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dib.DC(), &top, red);
        DeleteObject(red);
        // COLORREF keeps red in the low byte, while a 32-bit DIB pixel has it in bits 16 to 23, so
        // RGB(255, 0, 0) reads back as 0xFF0000. The mask ignores the top byte, which is not part
        // of the colour.
        EXPECT_EQ(dib.Row(0)[0] & 0xFFFFFFu, 0xFF0000u) << "bottom-up " << bottomUp;
        EXPECT_EQ(dib.Row(1)[0] & 0xFFFFFFu, 0u) << "bottom-up " << bottomUp;
    }
    EXPECT_FALSE(winutil::Dib32DC(0, 5).Valid());
}

TEST(Text, ConvertsBothWaysAndReplacesWhatHasNoForm) {
    struct Case {
        std::string Utf8;
        std::u16string Utf16;
    };
    const Case both[] = {
        {"", u""},
        {"Save As ...", u"Save As ..."},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x80\xA6", u"\u2026"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
    };
    for (const Case& c : both) {
        EXPECT_EQ(ToUtf16(c.Utf8), c.Utf16) << c.Utf8;
        EXPECT_EQ(ToUtf8(c.Utf16), c.Utf8) << c.Utf8;
    }
    // The literal is split because a hex escape takes every hex digit that follows, and "b" would
    // be read as part of it.
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b"),
              u"a\uFFFDb");                                          // not a lead byte
    EXPECT_EQ(ToUtf16("\xC0\xAF"), u"\uFFFD");                       // overlong
    EXPECT_EQ(ToUtf16("\xE2\x80"), u"\uFFFD");                       // cut short
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(WindowsVersion, ReportsTheRunningSystem) {
    const OSVERSIONINFOW info = winutil::WindowsVersion();
    EXPECT_GE(info.dwMajorVersion, 5u);
    // Vista is version 6.0; comparing the two answers also requires false on every other version.
    EXPECT_EQ(winutil::IsWindowsVista(), info.dwMajorVersion == 6 && info.dwMinorVersion == 0);
}

} // namespace
