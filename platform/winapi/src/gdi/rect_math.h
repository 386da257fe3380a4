#pragma once
// Rectangle arithmetic the desktop's internals share. Half-open, as RECT is everywhere: a
// rectangle is empty when right <= left or bottom <= top.

#include "winapi/windows.h"

#include <algorithm>

namespace winapi::detail {

[[nodiscard]] inline bool Empty(const RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}

// The common part of A and B; an empty result is the zero rectangle.
[[nodiscard]] inline RECT Intersect(const RECT& A, const RECT& B) {
    const RECT r{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
                 std::min(A.bottom, B.bottom)};
    return Empty(r) ? RECT{} : r;
}

[[nodiscard]] inline RECT Offset(const RECT& R, int ADx, int ADy) {
    return {R.left + ADx, R.top + ADy, R.right + ADx, R.bottom + ADy};
}
[[nodiscard]] inline RECT Offset(const RECT& R, POINT ABy) {
    return Offset(R, ABy.x, ABy.y);
}

// R grown by ABy on every side.
[[nodiscard]] inline RECT Inflate(const RECT& R, int ABy) {
    return {R.left - ABy, R.top - ABy, R.right + ABy, R.bottom + ABy};
}

} // namespace winapi::detail
