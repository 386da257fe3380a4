// Stock objects, brushes, object selection and deletion, memory DCs and bitmaps.
#include "gdi/gdi_internal.h"

#include <array>
#include <cstring>

using namespace winapi::detail;

namespace {

// Stock must be set before Add, which reads it to decide whether the object counts as live.
HGDIOBJ AddStock(std::unique_ptr<GdiObject> AObject) {
    AObject->Stock = true;
    return ObjectTable::Instance().Add(std::move(AObject));
}

// Builds a new object on each call; GetStockObject keeps the result so that this happens once per
// index. Indexes without a case give nullptr.
HGDIOBJ MakeStockObject(int AIndex) {
    switch (AIndex) {
    case WHITE_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(255, 255, 255), false));
    case LTGRAY_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(192, 192, 192), false));
    case GRAY_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(128, 128, 128), false));
    case DKGRAY_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(64, 64, 64), false));
    case BLACK_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(0, 0, 0), false));
    case NULL_BRUSH:
        return AddStock(std::make_unique<BrushObject>(RGB(0, 0, 0), true));
    case WHITE_PEN:
        return AddStock(std::make_unique<PenObject>(RGB(255, 255, 255), false));
    case BLACK_PEN:
        return AddStock(std::make_unique<PenObject>(RGB(0, 0, 0), false));
    case NULL_PEN:
        return AddStock(std::make_unique<PenObject>(RGB(0, 0, 0), true));
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        // An empty face name is the default sans face; the text code resolves it.
        LOGFONTW font{};
        // A negative lfHeight asks for a character height, a positive one for a cell height that
        // includes internal leading.
        font.lfHeight = AIndex == SYSTEM_FONT ? -13 : -11;
        font.lfWeight = AIndex == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        return AddStock(std::make_unique<FontObject>(font));
    }
    default:
        return nullptr;
    }
}

// GetStockObject sizes its cache with this, so it has to stay one above the highest index that
// MakeStockObject handles.
constexpr int StockCount = DEFAULT_GUI_FONT + 1;
constexpr int SysColorCount = 31;

// Holds the handle of the object a DC has selected, for each kind a DC can select.
HGDIOBJ* SelectionSlot(DeviceContext& ADC, ObjectKind AKind) {
    // Bitmaps, regions and DCs have no slot here: SelectObject handles the first two itself and
    // refuses a DC because of the nullptr.
    switch (AKind) {
    case ObjectKind::Brush:
        return reinterpret_cast<HGDIOBJ*>(&ADC.Brush);
    case ObjectKind::Pen:
        return reinterpret_cast<HGDIOBJ*>(&ADC.Pen);
    case ObjectKind::Font:
        return reinterpret_cast<HGDIOBJ*>(&ADC.Font);
    default:
        return nullptr;
    }
}

void DefaultSelection(DeviceContext& ADC) {
    ADC.Brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ADC.Pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    ADC.Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Makes ABitmap the target of a memory DC; the caller has checked that it may be selected.
void AttachBitmap(DeviceContext& ADC, HDC AHandle, HBITMAP ABitmap, BitmapObject& AObject) {
    // The outgoing bitmap is released first, so it can be selected elsewhere or deleted. A new DC
    // has a null Bitmap, for which Lookup finds nothing.
    if (auto* previous = Lookup<BitmapObject>(ADC.Bitmap, ObjectKind::Bitmap);
        previous && !previous->Stock)
        previous->SelectedInto = nullptr;
    // The stock bitmap sits in many memory DCs at once, so it never records an owner.
    if (!AObject.Stock)
        AObject.SelectedInto = AHandle;
    ADC.Bitmap = ABitmap;
    // Target shares ownership of the pixels. Width and Visible must follow the new bitmap, or
    // mirroring and clipping would still use the old size. Clip and Layout carry over unchanged.
    ADC.Target = AObject.Pixels;
    ADC.Origin = POINT{0, 0};
    ADC.Width = AObject.Pixels->Width();
    ADC.Visible = PixmanRegion(RECT{0, 0, AObject.Pixels->Width(), AObject.Pixels->Height()});
}

// Passes a failed Surface::Create on as a null handle, so callers need no check of their own.
HBITMAP AddBitmap(std::shared_ptr<Surface> ASurface, bool ADib) {
    if (!ASurface)
        return nullptr;
    return static_cast<HBITMAP>(
        ObjectTable::Instance().Add(std::make_unique<BitmapObject>(std::move(ASurface), ADib)));
}

} // namespace

namespace winapi::detail {

HBITMAP StockBitmap() {
    static HBITMAP bitmap = [] {
        auto object = std::make_unique<BitmapObject>(Surface::Create(1, 1), false);
        return static_cast<HBITMAP>(AddStock(std::move(object)));
    }();
    return bitmap;
}

} // namespace winapi::detail

// Objects are made on first request and then kept, so repeated calls return the same handle. An
// index in range but without an object stays null in the cache.
HGDIOBJ GetStockObject(int i) {
    static std::array<HGDIOBJ, StockCount> stock{};
    if (i < 0 || i >= StockCount)
        return nullptr;
    if (!stock[i])
        stock[i] = MakeStockObject(i);
    return stock[i];
}

// Each index from 0 to 30 keeps one handle for good; only the colour inside the brush is
// refreshed. A handle obtained earlier therefore shows the new colour too, once this is called
// again for that index.
HBRUSH GetSysColorBrush(int nIndex) {
    static std::array<HBRUSH, SysColorCount> brushes{};
    if (nIndex < 0 || nIndex >= SysColorCount)
        return nullptr;
    if (!brushes[nIndex])
        brushes[nIndex] = static_cast<HBRUSH>(
            AddStock(std::make_unique<BrushObject>(GetSysColor(nIndex), false)));
    // The system colours can change under a running program (a test switching profiles);
    // the brush follows them as the real one does.
    Lookup<BrushObject>(brushes[nIndex], ObjectKind::Brush)->Color = GetSysColor(nIndex);
    return brushes[nIndex];
}

// Only the three colour bytes are kept: 0xFF123456 is stored as 0x00123456.
HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(
        ObjectTable::Instance().Add(std::make_unique<BrushObject>(color & 0x00FFFFFF, false)));
}

// The kind of the object decides what selecting means. Brushes, pens and fonts go into their slot
// and may be in several DCs at once; a bitmap also changes what the DC draws into. Except for
// regions, the result is the previous object, which callers normally select back before deleting
// their own.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = LookupDC(hdc);
    GdiObject* object = ObjectTable::Instance().Find(h);
    if (!dc || !object)
        return nullptr;
    switch (object->Kind) {
    case ObjectKind::Region:
        // Selecting a region sets a copy of it as the clip region and answers its complexity.
        return reinterpret_cast<HGDIOBJ>(
            static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    case ObjectKind::Bitmap: {
        auto* bitmap = static_cast<BitmapObject*>(object);
        if (dc->Kind != ObjectKind::MemoryDC)
            return nullptr;
        // Must come before the ownership test below, which would refuse the bitmap because this
        // very DC already holds it.
        if (dc->Bitmap == h)
            return h;
        if (!bitmap->Stock && bitmap->SelectedInto)
            return nullptr; // a bitmap lives in one memory DC at a time
        HGDIOBJ previous = dc->Bitmap;
        AttachBitmap(*dc, hdc, static_cast<HBITMAP>(h), *bitmap);
        return previous;
    }
    default: {
        HGDIOBJ* slot = SelectionSlot(*dc, object->Kind);
        if (!slot)
            return nullptr;
        HGDIOBJ previous = *slot;
        *slot = h;
        return previous;
    }
    }
}

// A bitmap records its DC in SelectedInto, so one test is enough; brushes, pens and fonts keep no
// such record and need the search through all DCs. A region is copied when selected, so its handle
// is in no DC and the search lets it go.
BOOL DeleteObject(HGDIOBJ ho) {
    GdiObject* object = ObjectTable::Instance().Find(ho);
    if (!object)
        return FALSE;
    if (object->Stock)
        return TRUE; // as on Windows: deleting a stock object is allowed and does nothing
    switch (object->Kind) {
    case ObjectKind::DC:
    case ObjectKind::MemoryDC:
        return FALSE; // DCs go through DeleteDC or ReleaseDC
    case ObjectKind::Bitmap:
        // Refused while selected: the DC would otherwise draw into freed pixels.
        if (static_cast<BitmapObject*>(object)->SelectedInto)
            return FALSE;
        break;
    default:
        if (IsSelectedInAnyDC(ho))
            return FALSE;
        break;
    }
    // The returned owner is dropped at once, which destroys the object. From here on the handle is
    // unknown, and a second delete answers FALSE.
    ObjectTable::Instance().Remove(ho);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
    GdiObject* object = ObjectTable::Instance().Find(h);
    if (!object)
        return 0;
    switch (object->Kind) {
    case ObjectKind::DC:
        return OBJ_DC;
    case ObjectKind::MemoryDC:
        return OBJ_MEMDC;
    case ObjectKind::Bitmap:
        return OBJ_BITMAP;
    case ObjectKind::Brush:
        return OBJ_BRUSH;
    case ObjectKind::Pen:
        return OBJ_PEN;
    case ObjectKind::Font:
        return OBJ_FONT;
    case ObjectKind::Region:
        return OBJ_REGION;
    }
    return 0;
}

// With a null pv it answers the size needed, so a caller can ask first and allocate after. A
// buffer that is too small gets nothing and the answer is 0; a larger one is filled only up to the
// size of the structure. Kinds other than bitmap and font give 0.
int GetObjectW(HANDLE h, int c, LPVOID pv) {
    GdiObject* object = ObjectTable::Instance().Find(h);
    if (!object || c < 0)
        return 0;
    if (object->Kind == ObjectKind::Bitmap) {
        auto* bitmap = static_cast<BitmapObject*>(object);
        if (!pv)
            return sizeof(BITMAP);
        if (c < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = bitmap->Pixels->Width();
        info.bmHeight = bitmap->Pixels->Height();
        info.bmWidthBytes = bitmap->Pixels->Stride();
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        // Only a DIB section exposes its pixels. For a bottom-up one the pointer starts at the
        // bottom row of the picture.
        info.bmBits = bitmap->Dib ? bitmap->Pixels->Bits() : nullptr;
        std::memcpy(pv, &info, sizeof info);
        return sizeof(BITMAP);
    }
    if (object->Kind == ObjectKind::Font) {
        if (!pv)
            return sizeof(LOGFONTW);
        if (c < static_cast<int>(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(pv, &static_cast<FontObject*>(object)->LogFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

// Window and client DCs answer null for OBJ_BITMAP, since only memory DCs have a bitmap selected.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BRUSH:
        return dc->Brush;
    case OBJ_PEN:
        return dc->Pen;
    case OBJ_FONT:
        return dc->Font;
    case OBJ_BITMAP:
        return dc->Bitmap;
    default:
        return nullptr;
    }
}

// A null hdc is accepted, a stale one is not. The source DC is only checked: its colours, layout
// and selection are not taken over.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !LookupDC(hdc))
        return nullptr;
    auto dc = std::make_unique<DeviceContext>(ObjectKind::MemoryDC);
    DefaultSelection(*dc);
    // The table takes the unique_ptr in the next step, but the object stays at its address, so
    // this reference remains valid. The DC has to be added first because AttachBitmap needs its
    // handle.
    DeviceContext& ref = *dc;
    HDC handle = static_cast<HDC>(ObjectTable::Instance().Add(std::move(dc)));
    HBITMAP stock = StockBitmap();
    AttachBitmap(ref, handle, stock, *Lookup<BitmapObject>(stock, ObjectKind::Bitmap));
    return handle;
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // Must happen before Remove frees the DC; otherwise the bitmap would keep naming a dead DC and
    // could be neither selected nor deleted again. The stock bitmap records no owner, so the
    // comparison leaves it alone.
    if (auto* bitmap = Lookup<BitmapObject>(dc->Bitmap, ObjectKind::Bitmap);
        bitmap && bitmap->SelectedInto == hdc)
        bitmap->SelectedInto = nullptr;
    ObjectTable::Instance().Remove(hdc);
    return TRUE;
}

// Needs a live DC, unlike CreateCompatibleDC, but takes nothing from it: the surface has 32 bits a
// pixel whatever the DC is.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (!LookupDC(hdc) || cx < 0 || cy < 0)
        return nullptr;
    if (cx == 0 || cy == 0)
        return StockBitmap(); // as Windows answers an empty request: the stock 1×1 bitmap
    return AddBitmap(Surface::Create(cx, cy), false);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         HANDLE hSection, DWORD offset) {
    (void)offset;
    // Cleared before the checks, so a caller never finds an old pointer there after a failure.
    if (ppvBits)
        *ppvBits = nullptr;
    if ((hdc && !LookupDC(hdc)) || !pbmi || usage != DIB_RGB_COLORS || hSection)
        return nullptr;
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    // Only uncompressed 32-bit images are taken, as that is the one format a Surface stores.
    // INT32_MIN is refused because negating it below would overflow.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == INT32_MIN)
        return nullptr;
    // The sign of biHeight gives the row order: 5 means five rows stored bottom-up, -5 five rows
    // stored top-down.
    const bool bottomUp = header.biHeight > 0;
    const int height = bottomUp ? header.biHeight : -header.biHeight;
    std::shared_ptr<Surface> surface = Surface::Create(header.biWidth, height, bottomUp);
    if (!surface)
        return nullptr;
    // Read before the surface is moved away. The move passes on only the ownership, so the address
    // stays good as long as the bitmap or a DC drawing into it holds the surface.
    void* bits = surface->Bits();
    HBITMAP bitmap = AddBitmap(std::move(surface), true);
    if (bitmap && ppvBits)
        *ppvBits = bits;
    return bitmap;
}

// CLR_INVALID marks a bad DC; otherwise the previous colour comes back so that the caller can
// restore it.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->TextColor;
    dc->TextColor = color;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->TextColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->BkColor;
    dc->BkColor = color;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->BkColor : CLR_INVALID;
}

// 0 is neither of the two modes, so it can stand for failure. An unknown mode leaves the current
// one in place.
int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->BkMode;
    dc->BkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->BkMode : 0;
}

// Any other flag refuses the whole call and leaves the layout as it was. The mapping functions
// read Layout on each use, so a change moves later drawing at once, and a clip already set is
// mirrored too because it is kept in logical coordinates. With Width = 100 and origin 0, turning
// on LAYOUT_RTL moves logical pixel 0 from surface column 0 to 99.
DWORD SetLayout(HDC hdc, DWORD l) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (l & ~(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)))
        return GDI_ERROR;
    const DWORD previous = dc->Layout;
    dc->Layout = l;
    return previous;
}

// 0 is a valid layout, plain left to right, so failure needs the separate value GDI_ERROR.
DWORD GetLayout(HDC hdc) {
    const DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->Layout : GDI_ERROR;
}
