// A pixman region as a value: every copy owns its own rectangles, so a DC's clip or a
// region object can be copied freely without aliasing another's storage.

#include "gdi/gdi_objects.h"

#include <new>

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

} // namespace winapi::detail
