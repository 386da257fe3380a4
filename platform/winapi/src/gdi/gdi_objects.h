#pragma once
// The GDI object model behind the handles: one table maps every live handle to its object,
// so a null, stale or wrongly typed handle is always recognised and refused.
//
// Coordinates: a device context draws into a Surface. Logical (0, 0) of the DC lies at
// `origin` of the surface (a window DC: the window's top-left; a client DC: the client
// area's top-left; a memory DC: the bitmap's top-left). `visible` is the part of the
// surface the DC may touch at all, in surface coordinates; `clip`, when set, is the
// selected clip region in logical coordinates. Drawing reaches visible ∩ (clip + origin).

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

struct DeviceContext : GdiObject {
    explicit DeviceContext(ObjectKind AKind) : GdiObject(AKind) {}
    std::shared_ptr<Surface> Target;
    POINT Origin{0, 0};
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

    // visible ∩ (clip + origin), in surface coordinates.
    PixmanRegion EffectiveClip() const;
};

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

// A device context for a window's surface; the window manager makes these.
HDC CreateSurfaceDC(std::shared_ptr<Surface> ATarget, POINT AOrigin, const RECT& AVisible,
                    HWND AWindow);

} // namespace winapi::detail
