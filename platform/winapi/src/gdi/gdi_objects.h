#pragma once
// The GDI object model behind the handles: one table maps every live handle to its object,
// so a null, stale or wrongly typed handle is always recognised and refused.
//
// Coordinates: a device context draws into a Surface. Logical (0, 0) of the DC lies at
// `origin` of the surface (a window DC: the window's top-left; a client DC: the client
// area's top-left; a memory DC: the bitmap's top-left). `visible` is the part of the
// surface the DC may touch at all, in surface coordinates; `clip`, when set, is the
// selected clip region in logical coordinates. Drawing reaches visible ∩ surface(clip).
//
// With LAYOUT_RTL the DC's x axis is mirrored within its width W (the window's, the client
// area's, the bitmap's): logical pixel x is surface pixel origin.x + W - 1 - x, so a logical
// rectangle [l, r) covers [origin.x + W - r, origin.x + W - l). Every drawing operation, the
// clip and the results of the clip calls go through DeviceContext's mapping functions, the
// one place the origin and the layout enter; with layout 0 they are a plain translation.

#include "winapi/windows.h"

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace winapi::detail {

// A pixman region with value semantics.
class PixmanRegion {
public:
    PixmanRegion();
    explicit PixmanRegion(const RECT& r);
    PixmanRegion(const PixmanRegion& other);
    PixmanRegion& operator=(const PixmanRegion& other);
    ~PixmanRegion();

    pixman_region32_t* get() { return &FRegion; }
    const pixman_region32_t* get() const { return &FRegion; }
    bool Empty() const;
    RECT Extents() const;

private:
    pixman_region32_t FRegion;
};

// A 32-bit B,G,R,A surface (little-endian a8r8g8b8 to pixman). Rows are stored top-down
// or, for a bottom-up device-independent bitmap, bottom-up; Row(y) always means the
// y-th row from the top.
class Surface {
public:
    static std::shared_ptr<Surface> Create(int width, int height, bool bottomUp = false);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool BottomUp() const { return FBottomUp; }
    pixman_image_t* Image() const { return FImage; }
    std::uint32_t* Row(int y);
    const std::uint32_t* Row(int y) const;
    void* Bits() { return FBits.get(); } // the memory as a DIB's owner sees it
    int Stride() const { return FWidth * 4; }

private:
    Surface() = default;
    int FWidth = 0;
    int FHeight = 0;
    bool FBottomUp = false;
    std::unique_ptr<std::uint32_t[]> FBits;
    pixman_image_t* FImage = nullptr;
};

enum class ObjectKind { DC, MemoryDC, Bitmap, Brush, Pen, Font, Region };

struct GdiObject {
    explicit GdiObject(ObjectKind AKind) : Kind(AKind) {}
    virtual ~GdiObject() = default;
    ObjectKind Kind;
    bool Stock = false; // stock objects are never deleted and never counted
};

struct BrushObject : GdiObject {
    BrushObject(COLORREF AColor, bool AHollow)
        : GdiObject(ObjectKind::Brush), Color(AColor), Hollow(AHollow) {}
    COLORREF Color;
    bool Hollow;
};

struct PenObject : GdiObject {
    PenObject(COLORREF AColor, bool ANull)
        : GdiObject(ObjectKind::Pen), Color(AColor), Null(ANull) {}
    COLORREF Color;
    bool Null;
};

struct BitmapObject : GdiObject {
    explicit BitmapObject(std::shared_ptr<Surface> ASurface, bool ADib)
        : GdiObject(ObjectKind::Bitmap), Pixels(std::move(ASurface)), Dib(ADib) {}
    std::shared_ptr<Surface> Pixels;
    bool Dib;
    HDC SelectedInto = nullptr;
};

struct FontObject : GdiObject {
    explicit FontObject(const LOGFONTW& ALogFont)
        : GdiObject(ObjectKind::Font), LogFont(ALogFont) {}
    LOGFONTW LogFont;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(ObjectKind::Region) {}
    PixmanRegion Region;
};

// Far enough outside any surface (sides are at most 32767) that clamping a coordinate to it
// changes nothing visible, near enough that pixman's 32-bit coordinates never overflow.
constexpr long long FarCoordinate = 1 << 20;

// A rectangle in surface coordinates, wide enough for any logical rectangle mapped onto a
// surface; Clamped() gives it as a RECT that pixman's 32-bit coordinates take safely.
struct SurfaceBox {
    long long Left = 0, Top = 0, Right = 0, Bottom = 0;
    [[nodiscard]] RECT Clamped() const;
};

struct DeviceContext : GdiObject {
    explicit DeviceContext(ObjectKind AKind) : GdiObject(AKind) {}
    std::shared_ptr<Surface> Target;
    POINT Origin{0, 0};
    int Width = 0;                    // what LAYOUT_RTL mirrors within
    DWORD Layout = 0;                 // LAYOUT_RTL, LAYOUT_BITMAPORIENTATIONPRESERVED
    PixmanRegion Visible;             // surface coordinates
    std::optional<PixmanRegion> Clip; // logical coordinates
    HBRUSH Brush = nullptr;
    HPEN Pen = nullptr;
    HFONT Font = nullptr;
    HBITMAP Bitmap = nullptr; // memory DCs only
    COLORREF TextColor = RGB(0, 0, 0);
    COLORREF BkColor = RGB(255, 255, 255);
    int BkMode = OPAQUE;
    HWND Window = nullptr; // the window a window or client DC belongs to

    // visible ∩ surface(clip), in surface coordinates.
    PixmanRegion EffectiveClip() const;

    // ---- The mapping from logical to surface coordinates
    bool Mirrored() const { return (Layout & LAYOUT_RTL) != 0; }
    // A picture copied into or out of the DC reads mirrored: LAYOUT_RTL without
    // LAYOUT_BITMAPORIENTATIONPRESERVED. A copy between two DCs that both mirror pictures
    // keeps the picture as it is.
    bool MirrorsPictures() const {
        return Mirrored() && !(Layout & LAYOUT_BITMAPORIENTATIONPRESERVED);
    }
    // Where logical pixel (AX, AY) lies on the surface.
    long long SurfaceX(long long AX) const;
    long long SurfaceY(long long AY) const { return AY + Origin.y; }
    // Where the logical rectangle [ALeft, ARight) × [ATop, ABottom) lies on the surface; the
    // caller has put its corners in order.
    SurfaceBox ToSurface(long long ALeft, long long ATop, long long ARight,
                         long long ABottom) const;
    SurfaceBox ToSurface(const RECT& ALogical) const {
        return ToSurface(ALogical.left, ALogical.top, ALogical.right, ALogical.bottom);
    }
    // A region between logical and surface coordinates (the clip, and what the clip calls
    // report). The mapping is its own inverse but for the origin.
    PixmanRegion ToSurface(const PixmanRegion& ALogical) const;
    PixmanRegion ToLogical(const PixmanRegion& ASurface) const;
};

// ARegion mirrored about the vertical line x = AAxis / 2: a box [x1, x2) becomes
// [AAxis - x2, AAxis - x1), clamped where it would leave pixman's range.
PixmanRegion MirroredRegion(const PixmanRegion& ARegion, long long AAxis);

// The handle table. Handles are small numbers, never addresses, so a stale handle can
// never reach freed memory.
class ObjectTable {
public:
    static ObjectTable& Instance();
    HGDIOBJ Add(std::unique_ptr<GdiObject> AObject);
    GdiObject* Find(HGDIOBJ AHandle) const;
    std::unique_ptr<GdiObject> Remove(HGDIOBJ AHandle);
    std::size_t LiveCount() const; // every object that is not a stock object
};

// The object behind a handle when it is live and of the kind asked for, else nullptr.
template <class T> T* Lookup(HANDLE AHandle, ObjectKind AKind) {
    GdiObject* object = ObjectTable::Instance().Find(AHandle);
    return object && object->Kind == AKind ? static_cast<T*>(object) : nullptr;
}
DeviceContext* LookupDC(HDC AHandle); // a window, client, screen or memory DC

// A device context for a window's surface; the window manager makes these. AVisible is the
// DC's area on the surface: its width is the one LAYOUT_RTL mirrors within.
HDC CreateSurfaceDC(std::shared_ptr<Surface> ATarget, POINT AOrigin, const RECT& AVisible,
                    HWND AWindow);

} // namespace winapi::detail
