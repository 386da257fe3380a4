/*
 * Supplies the pixel memory, coordinate mapping and handle table that the GDI calls work on.
 * CreateSurfaceDC cuts the requested area to the surface, gives the DC its default stock objects
 * and files it in the table, which answers with a numeric handle. Later calls turn that number
 * back into a pointer through Find or LookupDC, and get nullptr once Remove has taken the entry
 * out. ObjectTable itself holds no data: its methods share the one TableState that State()
 * returns.
 */
#include "gdi/gdi_objects.h"
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace winapi::detail {

namespace {

// Handles start well above the small integers Windows code passes where a handle is expected
// (a system colour index + 1 for FillRect and class brushes), and are never reused, so a
// stale handle stays unknown for the life of the process.
constexpr std::uintptr_t FirstHandle = 0x10000;
constexpr std::uintptr_t HandleStep = 4;

// Big enough for any screen or image the program makes, small enough that a corrupt size
// from a resource fails instead of asking for gigabytes.
constexpr int MaxSurfaceSide = 32767;
// At four bytes a pixel this caps a surface at 256 MiB. 8192 × 8192 is exactly the limit and
// passes; 32767 × 32767 fails although each side is allowed.
constexpr long long MaxSurfacePixels = 64ll * 1024 * 1024;

// Each key in DCs also has an entry in Objects; Add and Remove keep the two in step, and
// IsSelectedInAnyDC relies on it when it calls at().
struct TableState {
    std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> Objects;
    std::unordered_set<std::uintptr_t> DCs; // searched when an object is to be deleted
    std::uintptr_t Next = FirstHandle;
    std::size_t Live = 0;
};

TableState& State() {
    static TableState state;
    return state;
}

bool IsDCKind(ObjectKind AKind) {
    return AKind == ObjectKind::DC || AKind == ObjectKind::MemoryDC;
}

} // namespace

// ---- Surface ------------------------------------------------------------------------------

std::shared_ptr<Surface> Surface::Create(int width, int height, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide ||
        static_cast<long long>(width) * height > MaxSurfacePixels)
        return nullptr;
    std::shared_ptr<Surface> surface(new Surface());
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The trailing () zeroes the pixels, so a new surface starts black with alpha 0. A failed
    // allocation yields nullptr here, not an exception.
    surface->FBits.reset(new (std::nothrow) std::uint32_t[count]());
    if (!surface->FBits)
        return nullptr;
    // Row(0) below computes its address from these fields, so they must be set before it is
    // called.
    surface->FWidth = width;
    surface->FHeight = height;
    surface->FBottomUp = bottomUp;
    // pixman always sees rows top-down: for bottom-up memory it starts at the last row in
    // memory (the top of the picture) and walks backwards with a negative stride.
    const int stride = width * 4;
    std::uint32_t* top = surface->Row(0);
    surface->FImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, top, bottomUp ? -stride : stride);
    if (!surface->FImage)
        return nullptr;
    return surface;
}

// The image only borrows the pixel memory. This body runs before FBits is destroyed, so the image
// goes first. FImage is null when Create gave up early.
Surface::~Surface() {
    if (FImage)
        pixman_image_unref(FImage);
}

// In a bottom-up surface of height 3, y = 0 gives memory row 2 and y = 2 gives row 0. y is not
// range-checked; the caller keeps it within 0 to FHeight - 1.
std::uint32_t* Surface::Row(int y) {
    const int memoryRow = FBottomUp ? FHeight - 1 - y : y;
    return FBits.get() + static_cast<std::size_t>(memoryRow) * static_cast<std::size_t>(FWidth);
}

const std::uint32_t* Surface::Row(int y) const {
    return const_cast<Surface*>(this)->Row(y);
}

// ---- DeviceContext ------------------------------------------------------------------------

RECT SurfaceBox::Clamped() const {
    const auto clamp = [](long long AValue) {
        return LONG(std::clamp(AValue, -FarCoordinate, FarCoordinate));
    };
    return RECT{clamp(Left), clamp(Top), clamp(Right), clamp(Bottom)};
}

// Works on a copy, so Visible stays as it was. Without a clip the whole visible area remains; a
// clip that is set but empty leaves nothing.
PixmanRegion DeviceContext::EffectiveClip() const {
    PixmanRegion result(Visible);
    if (Clip) {
        const PixmanRegion clip = ToSurface(*Clip);
        pixman_region32_intersect(result.get(), result.get(), clip.get());
    }
    return result;
}

// With Origin.x = 10 and Width = 100, logical 0 maps to 110 - 1 = 109 when mirrored and to 10
// otherwise.
long long DeviceContext::SurfaceX(long long AX) const {
    return Mirrored() ? Origin.x + (Width - 1 - AX) : Origin.x + AX;
}

// Mirroring swaps the roles of the two sides, so left comes from ARight and stays the smaller one.
// With Origin.x = 10 and Width = 100, [0, 5) becomes [105, 110), whose last pixel 109 is what
// SurfaceX gives for 0.
SurfaceBox DeviceContext::ToSurface(long long ALeft, long long ATop, long long ARight,
                                    long long ABottom) const {
    const long long left = Mirrored() ? Origin.x + Width - ARight : Origin.x + ALeft;
    const long long right = Mirrored() ? Origin.x + Width - ALeft : Origin.x + ARight;
    return SurfaceBox{left, ATop + Origin.y, right, ABottom + Origin.y};
}

PixmanRegion DeviceContext::ToSurface(const PixmanRegion& ALogical) const {
    if (!Mirrored()) {
        PixmanRegion moved(ALogical);
        pixman_region32_translate(moved.get(), Origin.x, Origin.y);
        return moved;
    }
    PixmanRegion mirrored = MirroredRegion(ALogical, (long long)Origin.x + Width);
    pixman_region32_translate(mirrored.get(), 0, Origin.y);
    return mirrored;
}

PixmanRegion DeviceContext::ToLogical(const PixmanRegion& ASurface) const {
    if (!Mirrored()) {
        PixmanRegion moved(ASurface);
        pixman_region32_translate(moved.get(), -Origin.x, -Origin.y);
        return moved;
    }
    // The same axis as in ToSurface undoes the mirroring: with an axis of 110, [105, 110) goes
    // back to [0, 5). Only the vertical shift changes sign.
    PixmanRegion mirrored = MirroredRegion(ASurface, (long long)Origin.x + Width);
    pixman_region32_translate(mirrored.get(), 0, -Origin.y);
    return mirrored;
}

// ---- ObjectTable --------------------------------------------------------------------------

ObjectTable& ObjectTable::Instance() {
    static ObjectTable table;
    return table;
}

// Takes ownership. Objects are held by pointer, so the address of one stays valid while the map
// grows, until Remove is called for it.
HGDIOBJ ObjectTable::Add(std::unique_ptr<GdiObject> AObject) {
    if (!AObject)
        return nullptr;
    TableState& state = State();
    const std::uintptr_t handle = state.Next;
    state.Next += HandleStep;
    if (!AObject->Stock)
        ++state.Live;
    if (IsDCKind(AObject->Kind))
        state.DCs.insert(handle);
    state.Objects.emplace(handle, std::move(AObject));
    return reinterpret_cast<HGDIOBJ>(handle);
}

GdiObject* ObjectTable::Find(HGDIOBJ AHandle) const {
    const TableState& state = State();
    auto it = state.Objects.find(reinterpret_cast<std::uintptr_t>(AHandle));
    return it == state.Objects.end() ? nullptr : it->second.get();
}

// Hands ownership back to the caller; dropping the result destroys the object. Erasing the key
// from DCs does nothing for other kinds.
std::unique_ptr<GdiObject> ObjectTable::Remove(HGDIOBJ AHandle) {
    TableState& state = State();
    const auto key = reinterpret_cast<std::uintptr_t>(AHandle);
    auto it = state.Objects.find(key);
    if (it == state.Objects.end())
        return nullptr;
    std::unique_ptr<GdiObject> object = std::move(it->second);
    state.Objects.erase(it);
    state.DCs.erase(key);
    if (!object->Stock)
        --state.Live;
    return object;
}

std::size_t ObjectTable::LiveCount() const {
    return State().Live;
}

// Walks every live DC, so the cost grows with their number, not with the number of objects.
bool IsSelectedInAnyDC(HGDIOBJ AHandle) {
    const TableState& state = State();
    for (std::uintptr_t key : state.DCs) {
        auto* dc = static_cast<const DeviceContext*>(state.Objects.at(key).get());
        if (dc->Brush == AHandle || dc->Pen == AHandle || dc->Font == AHandle ||
            dc->Bitmap == AHandle)
            return true;
    }
    return false;
}

DeviceContext* LookupDC(HDC AHandle) {
    GdiObject* object = ObjectTable::Instance().Find(AHandle);
    return object && IsDCKind(object->Kind) ? static_cast<DeviceContext*>(object) : nullptr;
}

HDC CreateSurfaceDC(std::shared_ptr<Surface> ATarget, POINT AOrigin, const RECT& AVisible,
                    HWND AWindow) {
    if (!ATarget)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>(ObjectKind::DC);
    const RECT bounds{0, 0, ATarget->Width(), ATarget->Height()};
    PixmanRegion visible(AVisible);
    PixmanRegion surfaceBounds(bounds);
    pixman_region32_intersect(visible.get(), visible.get(), surfaceBounds.get());
    dc->Target = std::move(ATarget);
    dc->Origin = AOrigin;
    // Taken from AVisible before it is cut to the surface, so a window partly off the surface
    // still mirrors within its full width. An inverted rectangle gives 0.
    dc->Width = std::max<LONG>(0, AVisible.right - AVisible.left);
    dc->Visible = visible;
    dc->Window = AWindow;
    dc->Brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->Pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return static_cast<HDC>(ObjectTable::Instance().Add(std::move(dc)));
}

} // namespace winapi::detail
