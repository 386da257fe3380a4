// Region objects and the clip region of device contexts.
//
// Every operation first checks all of its handles and arguments and computes its result
// into a separate region; only then does it replace the target. A call that fails (a stale
// handle, an unknown mode, an allocation failure inside pixman) therefore leaves every
// region and every DC exactly as it was.
//
// A DC keeps its clip in logical coordinates (DeviceContext::Clip); drawing reaches
// Visible ∩ Clip on the surface (moved by the origin, and mirrored in a DC with LAYOUT_RTL).
// The results of the clip calls describe that reachable part, seen in logical coordinates, as
// the real GDI reports the region drawing is limited to.

#include "gdi/gdi_objects.h"

#include <utility>

using winapi::detail::DeviceContext;
using winapi::detail::Lookup;
using winapi::detail::LookupDC;
using winapi::detail::ObjectKind;
using winapi::detail::ObjectTable;
using winapi::detail::PixmanRegion;
using winapi::detail::RegionObject;

namespace {

RegionObject* LookupRegion(HRGN AHandle) {
    return Lookup<RegionObject>(AHandle, ObjectKind::Region);
}

int RegionType(const PixmanRegion& ARegion) {
    switch (pixman_region32_n_rects(ARegion.get())) {
    case 0:
        return NULLREGION;
    case 1:
        return SIMPLEREGION;
    default:
        return COMPLEXREGION;
    }
}

// GDI accepts the corners of a rectangle in either order.
RECT Ordered(int x1, int y1, int x2, int y2) {
    RECT r{x1, y1, x2, y2};
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

// The whole area a DC may draw on, in its logical coordinates.
PixmanRegion LogicalArea(const DeviceContext& ADC) {
    return ADC.ToLogical(ADC.Visible);
}

// What drawing through the DC reaches, in its logical coordinates.
PixmanRegion LogicalEffectiveClip(const DeviceContext& ADC) {
    return ADC.ToLogical(ADC.EffectiveClip());
}

bool Combine(PixmanRegion& AResult, const PixmanRegion& A, const PixmanRegion& B, int AMode) {
    switch (AMode) {
    case RGN_AND:
        return pixman_region32_intersect(AResult.get(), A.get(), B.get());
    case RGN_OR:
        return pixman_region32_union(AResult.get(), A.get(), B.get());
    case RGN_DIFF:
        return pixman_region32_subtract(AResult.get(), A.get(), B.get());
    case RGN_XOR: {
        // pixman has no symmetric difference: (A - B) ∪ (B - A).
        PixmanRegion onlyB;
        return pixman_region32_subtract(AResult.get(), A.get(), B.get()) &&
               pixman_region32_subtract(onlyB.get(), B.get(), A.get()) &&
               pixman_region32_union(AResult.get(), AResult.get(), onlyB.get());
    }
    default:
        return false;
    }
}

// Replaces a DC's clip with Clip op Rect; the DC's whole area stands in for a missing clip.
int ChangeClip(HDC hdc, int left, int top, int right, int bottom, int AMode) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    const PixmanRegion current = dc->Clip ? *dc->Clip : LogicalArea(*dc);
    PixmanRegion next;
    if (!Combine(next, current, PixmanRegion(Ordered(left, top, right, bottom)), AMode))
        return ERROR;
    dc->Clip = std::move(next);
    return RegionType(LogicalEffectiveClip(*dc));
}

} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto region = std::make_unique<RegionObject>();
    region->Region = PixmanRegion(Ordered(x1, y1, x2, y2));
    return static_cast<HRGN>(ObjectTable::Instance().Add(std::move(region)));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect)
        return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    RegionObject* dst = LookupRegion(hrgnDst);
    RegionObject* src1 = LookupRegion(hrgnSrc1);
    if (!dst || !src1)
        return ERROR;
    if (iMode == RGN_COPY) {
        // The second source plays no part in a copy and is not looked at.
        dst->Region = src1->Region;
        return RegionType(dst->Region);
    }
    RegionObject* src2 = LookupRegion(hrgnSrc2);
    if (!src2)
        return ERROR;
    // The destination may be one of the sources; the result is built apart and swapped in.
    PixmanRegion result;
    if (!Combine(result, src1->Region, src2->Region, iMode))
        return ERROR;
    dst->Region = std::move(result);
    return RegionType(dst->Region);
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) {
    const RegionObject* region = LookupRegion(hrgn);
    if (!region || !lprect)
        return FALSE;
    const RECT r = Ordered(lprect->left, lprect->top, lprect->right, lprect->bottom);
    if (r.left == r.right || r.top == r.bottom)
        return FALSE;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    return pixman_region32_contains_rectangle(region->Region.get(), &box) != PIXMAN_REGION_OUT
               ? TRUE
               : FALSE;
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    const RegionObject* region = LookupRegion(hrgn);
    if (!region)
        return FALSE;
    return pixman_region32_contains_point(region->Region.get(), x, y, nullptr) ? TRUE : FALSE;
}

int OffsetRgn(HRGN hrgn, int x, int y) {
    RegionObject* region = LookupRegion(hrgn);
    if (!region)
        return ERROR;
    pixman_region32_translate(region->Region.get(), x, y);
    return RegionType(region->Region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    const RegionObject* region = LookupRegion(hrgn);
    if (!region || !lprc)
        return ERROR;
    *lprc = region->Region.Extents();
    return RegionType(region->Region);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    RegionObject* region = LookupRegion(hrgn);
    if (!region)
        return FALSE;
    region->Region = PixmanRegion(Ordered(left, top, right, bottom));
    return TRUE;
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    const RegionObject* a = LookupRegion(hrgn1);
    const RegionObject* b = LookupRegion(hrgn2);
    if (!a || !b)
        return ERROR;
    // pixman keeps stale extents in a region an operation has emptied, and compares them;
    // to GDI all empty regions are the same region.
    if (a->Region.Empty() || b->Region.Empty())
        return a->Region.Empty() && b->Region.Empty() ? TRUE : FALSE;
    return pixman_region32_equal(a->Region.get(), b->Region.get()) ? TRUE : FALSE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    if (!hrgn) {
        dc->Clip.reset();
    } else {
        const RegionObject* region = LookupRegion(hrgn);
        if (!region)
            return ERROR;
        dc->Clip = region->Region;
    }
    return RegionType(LogicalEffectiveClip(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ChangeClip(hdc, left, top, right, bottom, RGN_DIFF);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ChangeClip(hdc, left, top, right, bottom, RGN_AND);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc || !lprect)
        return ERROR;
    const PixmanRegion reach = LogicalEffectiveClip(*dc);
    *lprect = reach.Extents();
    return RegionType(reach);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    const DeviceContext* dc = LookupDC(hdc);
    RegionObject* region = LookupRegion(hrgn);
    if (!dc || !region)
        return -1;
    if (!dc->Clip)
        return 0;
    region->Region = *dc->Clip;
    return 1;
}
