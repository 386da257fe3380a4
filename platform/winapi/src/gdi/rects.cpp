// user32's rectangle helpers. Rectangles are half-open: a point is inside when
// left <= x < right and top <= y < bottom, and a rectangle whose right or bottom does not
// lie beyond its left or top is empty.
//
// Arithmetic on the coordinates wraps as 32-bit integers, as it does on the real platform;
// it is done in unsigned types so an extreme offset is defined behaviour, not an overflow.

#include "winapi/winuser.h"

namespace {

LONG WrapAdd(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<ULONG>(a) + static_cast<ULONG>(b));
}

LONG WrapSub(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<ULONG>(a) - static_cast<ULONG>(b));
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) {
    if (!lprc)
        return FALSE;
    *lprc = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

// A missing rectangle covers nothing, so it reports empty, as the real function does: a
// caller that skips drawing on an empty rectangle must not go on to draw with no rectangle.
BOOL IsRectEmpty(const RECT* lprc) {
    if (!lprc)
        return TRUE;
    return Empty(*lprc) ? TRUE : FALSE;
}

// Field by field, as the real function: two different empty rectangles are not equal.
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) {
    if (!lprc1 || !lprc2)
        return FALSE;
    return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
                   lprc1->bottom == lprc2->bottom
               ? TRUE
               : FALSE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc)
        return FALSE;
    lprc->left = WrapAdd(lprc->left, dx);
    lprc->right = WrapAdd(lprc->right, dx);
    lprc->top = WrapAdd(lprc->top, dy);
    lprc->bottom = WrapAdd(lprc->bottom, dy);
    return TRUE;
}

BOOL InflateRect(LPRECT lprc, int dx, int dy) {
    if (!lprc)
        return FALSE;
    lprc->left = WrapSub(lprc->left, dx);
    lprc->right = WrapAdd(lprc->right, dx);
    lprc->top = WrapSub(lprc->top, dy);
    lprc->bottom = WrapAdd(lprc->bottom, dy);
    return TRUE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    // Read both sources before writing: the destination may be one of them.
    const RECT a = *lprcSrc1;
    const RECT b = *lprcSrc2;
    const RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (Empty(a) || Empty(b) || Empty(r)) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

// An empty source adds nothing, whatever its coordinates; the result is empty (and FALSE)
// only when both are.
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    const RECT a = *lprcSrc1;
    const RECT b = *lprcSrc2;
    if (Empty(a) && Empty(b)) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (Empty(a)) {
        *lprcDst = b;
        return TRUE;
    }
    if (Empty(b)) {
        *lprcDst = a;
        return TRUE;
    }
    *lprcDst =
        RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
             a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
    return TRUE;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
    if (!lprc)
        return FALSE;
    return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
               ? TRUE
               : FALSE;
}
