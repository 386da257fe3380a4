// The GDI object model: handles, stock objects, selection, deletion and the live count.
#include "gdi_test_canvas.h"

#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using kivo::test::DibCanvas;

namespace {

// Checks a GDI implementation through its Windows API calls: which handles are alive, what each
// call answers on success and failure, and which pixels drawing leaves behind. The fixture records
// the live object count before a test body and compares it afterwards, so a GdiObjects test must
// release every counted object it creates. Since deletion is refused while an object is selected,
// the tests put the previous object back, or delete the DC, before deleting a bitmap or brush. The
// last two tests use no fixture and cover text conversion and the event sink.
class GdiObjects : public ::testing::Test {
protected:
    // The baseline is read for each test instead of assuming zero, so objects that were already
    // alive do not matter.
    void SetUp() override { FStartObjects = sim::LiveGdiObjects(); }
    // Runs after the test body's locals, such as a DibCanvas, have been destroyed. Whatever still
    // differs from the baseline was left alive or released once too often by the test.
    void TearDown() override { EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects); }
    std::size_t FStartObjects = 0;
};

TEST_F(GdiObjects, StockObjectsAreStableUncountedAndSurviveDeletion) {
    struct Stock {
        int Index;
        DWORD Type;
    };
    const Stock stocks[] = {
        {WHITE_BRUSH, OBJ_BRUSH},  {LTGRAY_BRUSH, OBJ_BRUSH},    {GRAY_BRUSH, OBJ_BRUSH},
        {DKGRAY_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH},     {NULL_BRUSH, OBJ_BRUSH},
        {WHITE_PEN, OBJ_PEN},      {BLACK_PEN, OBJ_PEN},         {NULL_PEN, OBJ_PEN},
        {SYSTEM_FONT, OBJ_FONT},   {DEFAULT_GUI_FONT, OBJ_FONT},
    };
    // The type is asked again after DeleteObject: a TRUE answer alone would not show whether the
    // shared object had been destroyed for its other users.
    for (const Stock& stock : stocks) {
        HGDIOBJ object = GetStockObject(stock.Index);
        ASSERT_NE(object, nullptr) << stock.Index;
        EXPECT_EQ(GetStockObject(stock.Index), object);
        EXPECT_EQ(GetObjectType(object), stock.Type) << stock.Index;
        EXPECT_TRUE(DeleteObject(object)) << "Windows allows deleting a stock object";
        EXPECT_EQ(GetObjectType(object), stock.Type) << "and it stays alive";
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(9), nullptr); // no such stock object
    LOGFONTW font{};
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font), int(sizeof font));
    // A negative lfHeight gives the character height rather than the cell height.
    EXPECT_LT(font.lfHeight, 0);

    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH);
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetSysColorBrush(31), nullptr);
    DibCanvas canvas(1, 1);
    const RECT rect{0, 0, 1, 1};
    // Painting with the brush after its deletion call shows that it still works, beyond merely
    // reporting its type.
    FillRect(canvas.DC, &rect, face);
    EXPECT_EQ(GetPixel(canvas.DC, 0, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(GdiObjects, DeletedHandlesAreDeadForeverAndNeverReused) {
    HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects + 1);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_FALSE(DeleteObject(first));
    EXPECT_EQ(GetObjectType(first), 0u);
    // The brushes are kept alive together, so a freed slot would have 50 chances to come back
    // under the old handle value.
    std::vector<HBRUSH> later;
    for (int i = 0; i < 50; ++i) {
        later.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        EXPECT_NE(later.back(), first);
    }
    EXPECT_EQ(GetObjectType(first), 0u);
    for (HBRUSH brush : later)
        EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiObjects, MemoryDCStartsWithAOneByOneBitmapAndSwapsSelections) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    // Only the DC itself is counted. Its initial 1×1 bitmap and its stock brush, pen and font add
    // nothing.
    EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects + 1);
    HGDIOBJ initial = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(initial, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));

    HBITMAP bitmap = CreateCompatibleBitmap(dc, 7, 5);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 5);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // 7 pixels of 32 bits take 7 × 4 = 28 bytes per row.
    EXPECT_EQ(info.bmWidthBytes, 28);
    EXPECT_EQ(info.bmBits, nullptr); // only a DIB section shows its bits
    EXPECT_EQ(SelectObject(dc, bitmap), initial);
    // (6, 4) is the last pixel of the 7×5 bitmap. In the next check x = 7 is one past the right
    // edge, so it gives CLR_INVALID rather than a colour.
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0, 0, 0)); // zeroed
    EXPECT_EQ(GetPixel(dc, 7, 4), CLR_INVALID);

    // One bitmap, one memory DC: a second DC may not select it while the first holds it.
    HDC second = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap)); // refused while selected
    // Restoring the initial bitmap releases the 7×5 one, and only then can the second DC take it.
    // That selection answers the same initial handle, because both DCs start with one shared 1×1
    // bitmap.
    EXPECT_EQ(SelectObject(dc, initial), bitmap);
    EXPECT_EQ(SelectObject(second, bitmap), initial);
    EXPECT_TRUE(DeleteDC(second)); // deleting the DC frees the bitmap for deletion
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(GdiObjects, SelectObjectAnswersThePreviousObjectOfItsKind) {
    DibCanvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(canvas.DC, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(canvas.DC, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(canvas.DC, GetStockObject(DEFAULT_GUI_FONT)),
              GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(canvas.DC, OBJ_BRUSH), brush);
    EXPECT_FALSE(DeleteObject(brush)) << "a selected brush must outlive its selection";
    // Selecting another brush ends the hold on this one, which is why the DeleteObject refused
    // above now succeeds.
    EXPECT_EQ(SelectObject(canvas.DC, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(brush));

    // A region is a clip: selecting it answers its complexity and clips what follows.
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    // For a region the return value is a complexity code cast to a handle, so it must not be kept
    // and selected back like a previous object.
    EXPECT_EQ(SelectObject(canvas.DC, region), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
    EXPECT_TRUE(DeleteObject(region)); // the DC holds a copy
    const RECT all{0, 0, 4, 4};
    FillRect(canvas.DC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The region's right and bottom edges are exclusive: 0,0–2,2 covers pixels 0 and 1 on each
    // axis. So (1, 1) is painted and (2, 2) keeps its zero.
    EXPECT_EQ(canvas.At(1, 1), 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(2, 2), 0u);
    SelectClipRgn(canvas.DC, nullptr);
}

TEST_F(GdiObjects, DibSectionsExposeTheirBitsAndRefuseWhatTheyCannotHold) {
    BITMAPINFO info{};
    // The negative height asks for a top-down bitmap, with the first row at the start of the bits.
    // GetObjectW reports the height without the sign, as 2.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    BITMAP bitmap{};
    ASSERT_EQ(GetObjectW(dib, sizeof bitmap, &bitmap), int(sizeof bitmap));
    EXPECT_EQ(bitmap.bmBits, bits);
    EXPECT_EQ(bitmap.bmHeight, 2);
    // A null buffer asks for the size needed. A buffer even one byte short gets 0 instead of a
    // partly filled structure.
    EXPECT_EQ(GetObjectW(dib, 0, nullptr), int(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(dib, sizeof bitmap - 1, &bitmap), 0);
    EXPECT_TRUE(DeleteObject(dib));

    struct Case {
        const char* Name;
        BITMAPINFOHEADER Header;
        UINT Usage;
    };
    const BITMAPINFOHEADER good = info.bmiHeader;
    // Works on a copy of the valid header, so a rejected case can only be due to the fields its
    // lambda changes.
    auto with = [&](auto change) {
        BITMAPINFOHEADER header = good;
        change(header);
        return header;
    };
    // The huge case would need 2^20 × 2^20 pixels of 4 bytes, which is 2^42 bytes and far beyond
    // 32-bit arithmetic. The last case keeps the valid header, so only its usage value can cause
    // the refusal.
    const Case cases[] = {
        {"24 bits", with([](auto& h) { h.biBitCount = 24; }), DIB_RGB_COLORS},
        {"bit fields", with([](auto& h) { h.biCompression = 3; }), DIB_RGB_COLORS},
        {"zero width", with([](auto& h) { h.biWidth = 0; }), DIB_RGB_COLORS},
        {"negative width", with([](auto& h) { h.biWidth = -3; }), DIB_RGB_COLORS},
        {"zero height", with([](auto& h) { h.biHeight = 0; }), DIB_RGB_COLORS},
        {"short header", with([](auto& h) { h.biSize = 12; }), DIB_RGB_COLORS},
        {"huge", with([](auto& h) { h.biWidth = 1 << 20, h.biHeight = 1 << 20; }), DIB_RGB_COLORS},
        {"palette usage", good, 1},
    };
    for (const Case& c : cases) {
        BITMAPINFO bad{};
        bad.bmiHeader = c.Header;
        // Starts from a non-null value, so the null check below proves that the failing call
        // cleared the output pointer.
        bits = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bad, c.Usage, &bits, nullptr, 0), nullptr) << c.Name;
        EXPECT_EQ(bits, nullptr) << c.Name;
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(GdiObjects, BadHandlesAndSizesAnswerTheFailureValue) {
    HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    HBRUSH deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ garbage = reinterpret_cast<HGDIOBJ>(0x12345678);

    // Covers null, two handles that were once valid, and a value never handed out. The dead brush
    // also reaches the DC calls as a handle of the wrong kind.
    for (HGDIOBJ bad : {HGDIOBJ(nullptr), HGDIOBJ(dead), HGDIOBJ(deadBrush), garbage}) {
        EXPECT_EQ(GetObjectType(bad), 0u);
        EXPECT_FALSE(DeleteObject(bad));
        EXPECT_EQ(SelectObject(dc, bad), nullptr);
        BITMAP info{};
        EXPECT_EQ(GetObjectW(bad, sizeof info, &info), 0);
        EXPECT_EQ(SelectObject(static_cast<HDC>(bad), GetStockObject(BLACK_BRUSH)), nullptr);
        EXPECT_EQ(GetCurrentObject(static_cast<HDC>(bad), OBJ_BRUSH), nullptr);
        // Null is swapped for the dead DC here because CreateCompatibleDC accepts null and would
        // create a real DC, which would then upset the count.
        EXPECT_EQ(CreateCompatibleDC(static_cast<HDC>(bad == nullptr ? dead : bad)), nullptr);
        EXPECT_EQ(CreateCompatibleBitmap(static_cast<HDC>(bad), 4, 4), nullptr);
        EXPECT_FALSE(DeleteDC(static_cast<HDC>(bad)));
        EXPECT_EQ(SetTextColor(static_cast<HDC>(bad), 0), CLR_INVALID);
        EXPECT_EQ(GetBkColor(static_cast<HDC>(bad)), CLR_INVALID);
        EXPECT_EQ(SetBkMode(static_cast<HDC>(bad), TRANSPARENT), 0);
    }
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 4, -1), nullptr);
    // An empty request gets the shared 1×1 bitmap, which is not counted.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
    EXPECT_EQ(GetObjectType(empty), OBJ_BITMAP);
    // The refusal leaves the DC alive, as the successful DeleteDC at the end shows.
    EXPECT_FALSE(DeleteObject(dc)) << "a DC is not deleted through DeleteObject";
    EXPECT_EQ(GetCurrentObject(dc, 99), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiObjects, DCStateRoundTrips) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Each setter answers the value it replaces, so the first calls also reveal the defaults:
    // black text, white background, opaque mode.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0); // not a mode
    // The rejected mode 7 left the earlier setting in place.
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteDC(dc);
}

// What a paint handler does, step by step; afterwards the count is back where it started.
TEST_F(GdiObjects, PaintLikeSequenceReturnsTheObjectCount) {
    DibCanvas screen(16, 8);
    // Taken after the canvas exists, so its own objects are part of this baseline. The three added
    // next are the DC, the bitmap and the brush.
    const std::size_t before = sim::LiveGdiObjects();
    HDC memory = CreateCompatibleDC(screen.DC);
    HBITMAP buffer = CreateCompatibleBitmap(screen.DC, 16, 8);
    HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
    EXPECT_EQ(sim::LiveGdiObjects(), before + 3);
    HGDIOBJ oldBitmap = SelectObject(memory, buffer);
    HGDIOBJ oldBrush = SelectObject(memory, brush);
    const RECT rect{2, 2, 10, 6};
    FillRect(memory, &rect, brush);
    BitBlt(screen.DC, 0, 0, 16, 8, memory, 0, 0, SRCCOPY);
    // Both old objects go back before the deletions, which would otherwise be refused for the
    // brush and the buffer.
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldBitmap);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(buffer));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(sim::LiveGdiObjects(), before);
    // (5, 3) lies inside the filled rectangle 2,2–10,6 and (1, 1) outside. The canvas stores
    // pixels as 0x00RRGGBB, so 200, 100, 50 reads C8, 64, 32, whereas a COLORREF has red in the
    // low byte.
    EXPECT_EQ(screen.At(5, 3), 0x00C86432u);
    EXPECT_EQ(screen.At(1, 1), 0u);
}

TEST(SimSupport, Utf8AndUtf16ConvertBothWaysIncludingSurrogatesAndBadInput) {
    // The text needs UTF-8 sequences of one, two, three and four bytes; the last character is a
    // surrogate pair in UTF-16.
    const std::u16string text = u"Kivo \u00e9\u20ac \U0001F600";
    EXPECT_EQ(winutil::ToUtf16(winutil::ToUtf8(text)), text);
    EXPECT_EQ(winutil::ToUtf8(u"\u00e9"), "\xc3\xa9");
    EXPECT_EQ(winutil::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd"); // lone half
    // The literal is split because a hex escape takes every hex digit that follows, and b would be
    // read as part of it.
    EXPECT_EQ(winutil::ToUtf16("a\xff"
                               "b"),
              u"a\uFFFDb");
    // C0 AF is a two-byte spelling of the slash, 2F. The whole pair yields one replacement
    // character, as do the first two bytes of the three-byte euro sign below.
    EXPECT_EQ(winutil::ToUtf16("\xc0\xaf"), u"\uFFFD"); // overlong
    EXPECT_EQ(winutil::ToUtf16("\xe2\x82"), u"\uFFFD"); // truncated
}

TEST(SimSupport, EventLinesGoToTheSinkWhenOneIsSet) {
    std::vector<std::string> lines;
    sim::SetEventSink([&](const std::string& line) { lines.push_back(line); });
    sim::EmitEvent("menu: 10 20");
    sim::EmitEvent("closed");
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns; a later event would otherwise write to a destroyed object.
    sim::SetEventSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: 10 20", "closed"}));
}

} // namespace
