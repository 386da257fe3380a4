// A pixman region as a value: every copy owns its own rectangles, so a DC's clip or a
// region object can be copied freely without aliasing another's storage.

#include "gdi/gdi_objects.h"

#include <algorithm>
#include <new>
#include <vector>

namespace winapi::detail {

PixmanRegion::PixmanRegion() {
    pixman_region32_init(&FRegion);
}

PixmanRegion::PixmanRegion(const RECT& r) {
    // Half-open, as every rectangle here: one whose right or bottom does not lie beyond its
    // left or top covers nothing. Callers that follow GDI and swap inverted corners do so
    // before they get here.
    if (r.right <= r.left || r.bottom <= r.top) {
        pixman_region32_init(&FRegion);
        return;
    }
    // The extent is taken in 64 bits: right - left of two extreme LONGs does not fit in one.
    const auto width = static_cast<unsigned int>(std::int64_t{r.right} - r.left);
    const auto height = static_cast<unsigned int>(std::int64_t{r.bottom} - r.top);
    pixman_region32_init_rect(&FRegion, r.left, r.top, width, height);
}

PixmanRegion::PixmanRegion(const PixmanRegion& other) {
    pixman_region32_init(&FRegion);
    if (!pixman_region32_copy(&FRegion, &other.FRegion))
        throw std::bad_alloc();
}

PixmanRegion& PixmanRegion::operator=(const PixmanRegion& other) {
    if (this != &other && !pixman_region32_copy(&FRegion, &other.FRegion))
        throw std::bad_alloc();
    return *this;
}

PixmanRegion::~PixmanRegion() {
    pixman_region32_fini(&FRegion);
}

bool PixmanRegion::Empty() const {
    return !pixman_region32_not_empty(&FRegion);
}

RECT PixmanRegion::Extents() const {
    if (Empty())
        return RECT{0, 0, 0, 0};
    const pixman_box32_t* box = pixman_region32_extents(&FRegion);
    return RECT{box->x1, box->y1, box->x2, box->y2};
}

PixmanRegion MirroredRegion(const PixmanRegion& ARegion, long long AAxis) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(ARegion.get(), &count);
    // Mirroring keeps each band's boxes apart and in their bands, only in reverse order; the
    // clamp is monotonic, so boxes it squeezes at the far edge stay apart (or become empty).
    const auto clamp = [](long long AValue) {
        return std::int32_t(std::clamp(AValue, -FarCoordinate, FarCoordinate));
    };
    std::vector<pixman_box32_t> mirrored;
    mirrored.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& b = boxes[i];
        const pixman_box32_t m{clamp(AAxis - b.x2), b.y1, clamp(AAxis - b.x1), b.y2};
        if (m.x1 < m.x2)
            mirrored.push_back(m);
    }
    pixman_region32_t built;
    if (!pixman_region32_init_rects(&built, mirrored.data(), int(mirrored.size()))) {
        pixman_region32_fini(&built);
        throw std::bad_alloc();
    }
    PixmanRegion result;
    const bool copied = pixman_region32_copy(result.get(), &built);
    pixman_region32_fini(&built);
    if (!copied)
        throw std::bad_alloc();
    return result;
}

} // namespace winapi::detail
