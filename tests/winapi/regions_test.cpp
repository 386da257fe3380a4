// Rectangles, region objects and DC clipping: the algebra, the failure values (which must
// leave everything untouched) and, through real fills, that drawing honours the clip.

#include "winapi/sim.h"
#include "winapi/windows.h"

// The window manager's way to make a DC whose logical origin is not the surface's corner.
#include "gdi/gdi_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

// RECT lives in the global namespace, so its printer must too for gtest to find it.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

#define EXPECT_RECT(expected, actual) EXPECT_PRED2(Same, expected, actual)

// A region handle released at scope exit.
class Region {
public:
    explicit Region(HRGN AHandle) : FHandle(AHandle) {}
    Region(int l, int t, int r, int b) : FHandle(CreateRectRgn(l, t, r, b)) {}
    ~Region() {
        if (FHandle)
            DeleteObject(FHandle);
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    operator HRGN() const { return FHandle; }
    RECT Box() const {
        RECT r{-7, -7, -7, -7};
        GetRgnBox(FHandle, &r);
        return r;
    }

private:
    HRGN FHandle;
};

// A handle that once named a region and has since been deleted.
HRGN DeletedRegion() {
    HRGN stale = CreateRectRgn(0, 0, 5, 5);
    DeleteObject(stale);
    return stale;
}

// ---- Rectangles --------------------------------------------------------------------------

struct RectPairCase {
    RECT A, B;
    BOOL IntersectResult;
    RECT Intersection;
    BOOL UnionResult;
    RECT Union;
};

TEST(Rects, IntersectAndUnionFollowHalfOpenRules) {
    const RectPairCase cases[] = {
        // overlapping
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
        // one inside the other
        {{0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}, TRUE, {0, 0, 10, 10}},
        // touching edges share no pixel
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},
        // disjoint
        {{0, 0, 2, 2}, {5, 5, 8, 8}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 8, 8}},
        // an empty source adds nothing to a union and meets nothing
        {{50, 50, 50, 60}, {0, 0, 10, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {20, 20, 10, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 10, 10}},
        // both empty
        {{3, 3, 3, 3}, {9, 9, 1, 1}, FALSE, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
        // negative coordinates
        {{-10, -10, 0, 0}, {-5, -20, 5, -5}, TRUE, {-5, -10, 0, -5}, TRUE, {-10, -20, 5, 0}},
    };
    for (const RectPairCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "A " << c.A << " B " << c.B);
        RECT out{-1, -1, -1, -1};
        EXPECT_EQ(c.IntersectResult, IntersectRect(&out, &c.A, &c.B));
        EXPECT_RECT(c.Intersection, out);
        out = RECT{-1, -1, -1, -1};
        EXPECT_EQ(c.IntersectResult, IntersectRect(&out, &c.B, &c.A));
        EXPECT_RECT(c.Intersection, out);
        out = RECT{-1, -1, -1, -1};
        EXPECT_EQ(c.UnionResult, UnionRect(&out, &c.A, &c.B));
        EXPECT_RECT(c.Union, out);
    }
}

TEST(Rects, DestinationMayBeASource) {
    RECT a{0, 0, 10, 10};
    const RECT b{5, 5, 15, 15};
    EXPECT_TRUE(IntersectRect(&a, &a, &b));
    EXPECT_RECT((RECT{5, 5, 10, 10}), a);
    RECT c{0, 0, 10, 10};
    EXPECT_TRUE(UnionRect(&c, &b, &c));
    EXPECT_RECT((RECT{0, 0, 15, 15}), c);
}

TEST(Rects, PointsOnTheRightAndBottomEdgesAreOutside) {
    const RECT r{10, 20, 30, 40};
    const struct {
        POINT P;
        BOOL Inside;
    } cases[] = {{{10, 20}, TRUE}, {{29, 39}, TRUE},  {{30, 39}, FALSE}, {{29, 40}, FALSE},
                 {{9, 25}, FALSE}, {{15, 19}, FALSE}, {{20, 30}, TRUE}};
    for (const auto& c : cases)
        EXPECT_EQ(c.Inside, PtInRect(&r, c.P)) << c.P.x << "," << c.P.y;
    const RECT inverted{30, 40, 10, 20};
    EXPECT_FALSE(PtInRect(&inverted, POINT{20, 30}));
}

TEST(Rects, SimpleEditsAndEmptiness) {
    RECT r{};
    EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
    EXPECT_RECT((RECT{1, 2, 3, 4}), r);
    EXPECT_TRUE(OffsetRect(&r, 10, -2));
    EXPECT_RECT((RECT{11, 0, 13, 2}), r);
    EXPECT_TRUE(InflateRect(&r, 1, 3));
    EXPECT_RECT((RECT{10, -3, 14, 5}), r);
    EXPECT_TRUE(InflateRect(&r, -2, -4)); // deflating past the middle inverts, as on Windows
    EXPECT_RECT((RECT{12, 1, 12, 1}), r);
    EXPECT_TRUE(IsRectEmpty(&r));

    RECT copy{};
    EXPECT_TRUE(CopyRect(&copy, &r));
    EXPECT_TRUE(EqualRect(&copy, &r));
    // Equality is field by field: two empty rectangles elsewhere are different rectangles.
    const RECT otherEmpty{0, 0, 0, 0};
    EXPECT_FALSE(EqualRect(&copy, &otherEmpty));
    EXPECT_TRUE(SetRectEmpty(&copy));
    EXPECT_TRUE(EqualRect(&copy, &otherEmpty));

    const RECT cases[] = {{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {5, 5, 4, 6}, {5, 5, 6, 4}};
    const BOOL empty[] = {FALSE, TRUE, TRUE, TRUE, TRUE};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(empty[i], IsRectEmpty(&cases[i])) << cases[i];
}

TEST(Rects, OffsetsWrapAroundInsteadOfOverflowing) {
    RECT r{INT_MAX - 1, 0, INT_MAX, 1};
    EXPECT_TRUE(OffsetRect(&r, 2, 0));
    EXPECT_EQ(INT_MIN, r.left);
    EXPECT_EQ(INT_MIN + 1, r.right);
    RECT s{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(InflateRect(&s, 1, 1));
    EXPECT_RECT((RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN}), s);
}

TEST(Rects, NullPointersAreRefused) {
    RECT r{1, 2, 3, 4};
    const RECT other{0, 0, 5, 5};
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(SetRectEmpty(nullptr));
    EXPECT_FALSE(CopyRect(nullptr, &r));
    EXPECT_FALSE(CopyRect(&r, nullptr));
    EXPECT_FALSE(EqualRect(nullptr, &r));
    EXPECT_FALSE(EqualRect(&r, nullptr));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_FALSE(IntersectRect(nullptr, &r, &other));
    EXPECT_FALSE(IntersectRect(&r, nullptr, &other));
    EXPECT_FALSE(UnionRect(nullptr, &r, &other));
    EXPECT_FALSE(UnionRect(&r, &other, nullptr));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
    EXPECT_RECT((RECT{1, 2, 3, 4}), r); // a refused call writes nothing
    // No rectangle covers nothing: a caller that skips empty rectangles skips this one too.
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

// ---- Region objects ----------------------------------------------------------------------

struct CombineCase {
    const char* Name;
    int Mode;
    int Type;
    RECT Box;
    std::vector<POINT> Inside;
    std::vector<POINT> Outside;
};

// Two overlapping squares: A = [0,10)², B = [5,15)².
TEST(Regions, CombineModesOnOverlappingSquares) {
    const CombineCase cases[] = {
        {"and", RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {{5, 5}, {9, 9}}, {{4, 5}, {10, 10}}},
        {"or",
         RGN_OR,
         COMPLEXREGION,
         {0, 0, 15, 15},
         {{0, 0}, {14, 14}, {9, 12}},
         {{14, 0}, {0, 14}, {15, 15}}},
        {"diff",
         RGN_DIFF,
         COMPLEXREGION,
         {0, 0, 10, 10},
         {{0, 0}, {4, 9}, {9, 4}},
         {{5, 5}, {9, 9}}},
        {"xor",
         RGN_XOR,
         COMPLEXREGION,
         {0, 0, 15, 15},
         {{0, 0}, {14, 14}, {4, 9}, {10, 5}},
         {{5, 5}, {9, 9}, {14, 0}}},
        {"copy", RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{0, 0}, {9, 9}}, {{10, 10}, {10, 0}}},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Region a(0, 0, 10, 10), b(5, 5, 15, 15), dst(100, 100, 101, 101);
        EXPECT_EQ(c.Type, CombineRgn(dst, a, b, c.Mode));
        EXPECT_RECT(c.Box, dst.Box());
        for (const POINT& p : c.Inside)
            EXPECT_TRUE(PtInRegion(dst, p.x, p.y)) << p.x << "," << p.y;
        for (const POINT& p : c.Outside)
            EXPECT_FALSE(PtInRegion(dst, p.x, p.y)) << p.x << "," << p.y;
        // the sources are left as they were
        EXPECT_RECT((RECT{0, 0, 10, 10}), a.Box());
        EXPECT_RECT((RECT{5, 5, 15, 15}), b.Box());
    }
}

TEST(Regions, CombineResultTypesForDisjointAndEqualSources) {
    const struct {
        int Mode;
        RECT A, B;
        int Type;
    } cases[] = {
        {RGN_AND, {0, 0, 5, 5}, {5, 0, 10, 5}, NULLREGION},
        {RGN_OR, {0, 0, 5, 5}, {5, 0, 10, 5}, SIMPLEREGION}, // side by side merge into one band
        {RGN_OR, {0, 0, 5, 5}, {6, 0, 10, 5}, COMPLEXREGION},
        {RGN_DIFF, {0, 0, 5, 5}, {0, 0, 5, 5}, NULLREGION},
        {RGN_DIFF, {0, 0, 10, 5}, {5, 0, 10, 5}, SIMPLEREGION},
        {RGN_XOR, {0, 0, 5, 5}, {0, 0, 5, 5}, NULLREGION},
        {RGN_AND, {0, 0, 5, 5}, {3, 3, 3, 3}, NULLREGION}, // an empty region meets nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.Mode << " A " << c.A << " B " << c.B);
        Region a(CreateRectRgnIndirect(&c.A)), b(CreateRectRgnIndirect(&c.B)), dst(0, 0, 1, 1);
        EXPECT_EQ(c.Type, CombineRgn(dst, a, b, c.Mode));
        if (c.Type == NULLREGION) {
            EXPECT_RECT((RECT{0, 0, 0, 0}), dst.Box());
        }
    }
}

// The way a caption bar builds the region the system may paint: Clip := Update - Clip.
TEST(Regions, DestinationMayAliasEitherSource) {
    Region update(0, 0, 100, 30), clip(10, 0, 90, 30);
    EXPECT_EQ(COMPLEXREGION, CombineRgn(clip, update, clip, RGN_DIFF));
    EXPECT_TRUE(PtInRegion(clip, 5, 5));
    EXPECT_TRUE(PtInRegion(clip, 95, 5));
    EXPECT_FALSE(PtInRegion(clip, 50, 5));

    Region a(0, 0, 10, 10), b(5, 5, 15, 15);
    EXPECT_EQ(SIMPLEREGION, CombineRgn(a, a, b, RGN_AND));
    EXPECT_RECT((RECT{5, 5, 10, 10}), a.Box());
    EXPECT_EQ(NULLREGION, CombineRgn(b, b, b, RGN_XOR));
}

// Every combination of random rectangle pairs against a per-pixel model. The seed of a
// failing round is printed; set it as the only round to replay it.
TEST(Regions, CombineAgreesWithPixelModel) {
    constexpr int N = 12;
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> coord(-1, N + 1);
    for (int round = 0; round < 200; ++round) {
        const unsigned seed = rng();
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 local(seed);
        auto pick = [&] { return RECT{coord(local), coord(local), coord(local), coord(local)}; };
        // Each source is the union of two rectangles, so sources are themselves complex.
        const RECT ra1 = pick(), ra2 = pick(), rb1 = pick(), rb2 = pick();
        Region a(CreateRectRgnIndirect(&ra1)), a2(CreateRectRgnIndirect(&ra2));
        Region b(CreateRectRgnIndirect(&rb1)), b2(CreateRectRgnIndirect(&rb2));
        ASSERT_NE(ERROR, CombineRgn(a, a, a2, RGN_OR));
        ASSERT_NE(ERROR, CombineRgn(b, b, b2, RGN_OR));
        auto in = [](const RECT& r, int x, int y) {
            // corners in any order name the same rectangle
            const int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
            const int t = std::min(r.top, r.bottom), bt = std::max(r.top, r.bottom);
            return x >= l && x < rt && y >= t && y < bt;
        };
        for (int mode : {RGN_AND, RGN_OR, RGN_DIFF, RGN_XOR, RGN_COPY}) {
            Region dst(0, 0, 0, 0);
            const int type = CombineRgn(dst, a, b, mode);
            ASSERT_NE(ERROR, type);
            bool any = false;
            for (int y = -2; y < N + 2; ++y) {
                for (int x = -2; x < N + 2; ++x) {
                    const bool pa = in(ra1, x, y) || in(ra2, x, y);
                    const bool pb = in(rb1, x, y) || in(rb2, x, y);
                    bool expected = false;
                    switch (mode) {
                    case RGN_AND:
                        expected = pa && pb;
                        break;
                    case RGN_OR:
                        expected = pa || pb;
                        break;
                    case RGN_DIFF:
                        expected = pa && !pb;
                        break;
                    case RGN_XOR:
                        expected = pa != pb;
                        break;
                    case RGN_COPY:
                        expected = pa;
                        break;
                    }
                    any = any || expected;
                    ASSERT_EQ(expected, PtInRegion(dst, x, y) != FALSE)
                        << "mode " << mode << " at " << x << "," << y;
                }
            }
            EXPECT_EQ(any, type != NULLREGION) << "mode " << mode;
        }
    }
}

TEST(Regions, CreationNormalisesInvertedCornersAndKeepsEmptyEmpty) {
    const struct {
        RECT In;
        int Type;
        RECT Box;
    } cases[] = {
        {{0, 0, 10, 10}, SIMPLEREGION, {0, 0, 10, 10}},
        {{10, 20, 0, 5}, SIMPLEREGION, {0, 5, 10, 20}},
        {{-5, 7, -15, -7}, SIMPLEREGION, {-15, -7, -5, 7}},
        {{4, 4, 4, 9}, NULLREGION, {0, 0, 0, 0}},
        {{4, 9, 8, 9}, NULLREGION, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.In);
        Region indirect(CreateRectRgnIndirect(&c.In));
        Region direct(c.In.left, c.In.top, c.In.right, c.In.bottom);
        RECT box{};
        EXPECT_EQ(c.Type, GetRgnBox(indirect, &box));
        EXPECT_RECT(c.Box, box);
        EXPECT_TRUE(EqualRgn(indirect, direct));
        Region target(50, 50, 60, 60);
        EXPECT_TRUE(SetRectRgn(target, c.In.left, c.In.top, c.In.right, c.In.bottom));
        EXPECT_TRUE(EqualRgn(target, direct));
    }
    EXPECT_EQ(nullptr, CreateRectRgnIndirect(nullptr));
}

TEST(Regions, QueriesAndOffset) {
    Region r(0, 0, 10, 10), hole(3, 3, 6, 6);
    ASSERT_EQ(COMPLEXREGION, CombineRgn(r, r, hole, RGN_DIFF));

    const struct {
        RECT Probe;
        BOOL Hit;
    } probes[] = {
        {{3, 3, 6, 6}, FALSE},    // exactly the hole
        {{2, 2, 4, 4}, TRUE},     // overlaps the ring
        {{10, 0, 20, 10}, FALSE}, // touches the right edge only
        {{-5, -5, 0, 0}, FALSE},  // touches the corner only
        {{9, 9, 20, 20}, TRUE},   // the last pixel
        {{6, 6, 3, 3}, FALSE},    // the hole with its corners swapped
        {{20, 20, -1, -1}, TRUE}, // everything, corners swapped
        {{5, 5, 5, 20}, FALSE},   // empty probes meet nothing
    };
    for (const auto& p : probes)
        EXPECT_EQ(p.Hit, RectInRegion(r, &p.Probe)) << p.Probe;

    EXPECT_EQ(COMPLEXREGION, OffsetRgn(r, 100, -10));
    EXPECT_RECT((RECT{100, -10, 110, 0}), r.Box());
    EXPECT_TRUE(PtInRegion(r, 100, -10));
    EXPECT_FALSE(PtInRegion(r, 104, -6));
    EXPECT_FALSE(PtInRegion(r, 110, -5));

    Region a(0, 0, 4, 4), b(0, 0, 2, 4), c(2, 0, 4, 4);
    ASSERT_EQ(SIMPLEREGION, CombineRgn(b, b, c, RGN_OR));
    EXPECT_TRUE(EqualRgn(a, b));
    Region empty1(0, 0, 0, 0), empty2(7, 7, 7, 9);
    EXPECT_TRUE(EqualRgn(empty1, empty2));
    EXPECT_FALSE(EqualRgn(a, empty1));
    Region far1(20, 20, 30, 30), far2(40, 40, 50, 50);
    ASSERT_EQ(NULLREGION, CombineRgn(far1, far1, far2, RGN_AND)); // emptied by an operation
    EXPECT_TRUE(EqualRgn(far1, empty1));
}

TEST(Regions, BadHandlesAndModesFailAndChangeNothing) {
    Region dst(1, 2, 3, 4), a(0, 0, 10, 10), b(5, 5, 15, 15);
    const HRGN stale = DeletedRegion();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3)); // a live handle of the wrong kind
    const HRGN wrongKind = reinterpret_cast<HRGN>(brush);

    const struct {
        const char* Name;
        HRGN Dst, A, B;
        int Mode;
    } cases[] = {
        {"unknown mode 0", dst, a, b, 0},
        {"unknown mode 6", dst, a, b, 6},
        {"null dst", nullptr, a, b, RGN_OR},
        {"null src1", dst, nullptr, b, RGN_OR},
        {"null src2", dst, a, nullptr, RGN_AND},
        {"stale dst", stale, a, b, RGN_OR},
        {"stale src1", dst, stale, b, RGN_COPY},
        {"stale src2", dst, a, stale, RGN_XOR},
        {"brush as src2", dst, a, wrongKind, RGN_DIFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ERROR, CombineRgn(c.Dst, c.A, c.B, c.Mode));
        EXPECT_RECT((RECT{1, 2, 3, 4}), dst.Box());
    }
    // A copy does not need the second source at all.
    EXPECT_EQ(SIMPLEREGION, CombineRgn(dst, a, nullptr, RGN_COPY));
    EXPECT_RECT((RECT{0, 0, 10, 10}), dst.Box());

    const RECT probe{0, 0, 5, 5};
    RECT box{9, 9, 9, 9};
    for (HRGN bad : {static_cast<HRGN>(nullptr), stale, wrongKind}) {
        EXPECT_FALSE(RectInRegion(bad, &probe));
        EXPECT_FALSE(PtInRegion(bad, 1, 1));
        EXPECT_EQ(ERROR, OffsetRgn(bad, 1, 1));
        EXPECT_EQ(ERROR, GetRgnBox(bad, &box));
        EXPECT_FALSE(SetRectRgn(bad, 0, 0, 1, 1));
        EXPECT_EQ(ERROR, EqualRgn(bad, a));
        EXPECT_EQ(ERROR, EqualRgn(a, bad));
    }
    EXPECT_RECT((RECT{9, 9, 9, 9}), box);
    EXPECT_FALSE(RectInRegion(a, nullptr));
    EXPECT_EQ(ERROR, GetRgnBox(a, nullptr));
    DeleteObject(brush);
}

TEST(Regions, EveryRegionIsCountedAndReleased) {
    const std::size_t before = sim::LiveGdiObjects();
    HRGN a = CreateRectRgn(0, 0, 5, 5);
    HRGN b = CreateRectRgn(0, 0, 0, 0); // an empty region is still an object
    EXPECT_EQ(before + 2, sim::LiveGdiObjects());
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(before, sim::LiveGdiObjects());
}

// ---- Clipping on device contexts ---------------------------------------------------------

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// A 40 x 30 memory DC with its own bitmap, painted blue.
class ClipTest : public ::testing::Test {
protected:
    static constexpr int W = 40, H = 30;

    void SetUp() override {
        FDC = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, FDC);
        FBitmap = CreateCompatibleBitmap(FDC, W, H);
        ASSERT_NE(nullptr, FBitmap);
        FOldBitmap = SelectObject(FDC, FBitmap);
        Fill(Blue);
    }
    void TearDown() override {
        SelectObject(FDC, FOldBitmap);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }

    // Fills the whole DC; the clip decides what changes.
    void Fill(COLORREF AColor) {
        HBRUSH brush = CreateSolidBrush(AColor);
        const RECT all{-100, -100, 100, 100};
        FillRect(FDC, &all, brush);
        DeleteObject(brush);
    }

    // Each pixel red where `expected` says, blue elsewhere. GetPixel, as on Windows, sees
    // only what the clip lets through, so the clip is lifted for the reading and put back.
    template <class Pred> void ExpectRed(Pred expected) {
        Region saved(0, 0, 0, 0);
        const int hadClip = GetClipRgn(FDC, saved);
        ASSERT_NE(-1, hadClip);
        SelectClipRgn(FDC, nullptr);
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const COLORREF want = expected(x, y) ? Red : Blue;
                const COLORREF got = GetPixel(FDC, x, y);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
            }
        }
        EXPECT_EQ(0, wrong);
        if (hadClip == 1)
            SelectClipRgn(FDC, saved);
    }

    RECT ClipBox() {
        RECT r{-7, -7, -7, -7};
        GetClipBox(FDC, &r);
        return r;
    }

    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

TEST_F(ClipTest, WithoutClipTheWholeBitmapIsReachable) {
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetClipBox(FDC, &box));
    EXPECT_RECT((RECT{0, 0, W, H}), box);
    Region probe(1, 1, 2, 2);
    EXPECT_EQ(0, GetClipRgn(FDC, probe));
    EXPECT_RECT((RECT{1, 1, 2, 2}), probe.Box()); // untouched when there is no clip
}

TEST_F(ClipTest, ExcludeClipRectCutsAHole) {
    EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(FDC, 10, 5, 20, 15));
    EXPECT_RECT((RECT{0, 0, W, H}), ClipBox());
    Fill(Red);
    ExpectRed([](int x, int y) { return !(x >= 10 && x < 20 && y >= 5 && y < 15); });

    // The clip handed back is in the DC's coordinates and is a copy.
    Region got(0, 0, 0, 0);
    EXPECT_EQ(1, GetClipRgn(FDC, got));
    EXPECT_TRUE(PtInRegion(got, 9, 5));
    EXPECT_FALSE(PtInRegion(got, 10, 5));
    EXPECT_TRUE(PtInRegion(got, 20, 14));
    OffsetRgn(got, 5, 5);
    EXPECT_RECT((RECT{0, 0, W, H}), ClipBox());
}

TEST_F(ClipTest, ExcludingAStripAtTheEdgeLeavesASimpleClip) {
    // The caption bar keeps the caption buttons' strip at the right clear like this.
    EXPECT_EQ(SIMPLEREGION, ExcludeClipRect(FDC, 30, 0, W, H));
    EXPECT_RECT((RECT{0, 0, 30, H}), ClipBox());
    EXPECT_EQ(SIMPLEREGION, ExcludeClipRect(FDC, 100, 100, 50, 50)); // outside, corners swapped
    EXPECT_RECT((RECT{0, 0, 30, H}), ClipBox());
    EXPECT_EQ(NULLREGION, ExcludeClipRect(FDC, -1, -1, W, H));
    EXPECT_RECT((RECT{0, 0, 0, 0}), ClipBox());
    Fill(Red);
    ExpectRed([](int, int) { return false; });
}

TEST_F(ClipTest, IntersectClipRectNarrowsStepByStep) {
    EXPECT_EQ(SIMPLEREGION, IntersectClipRect(FDC, 5, 5, 35, 25));
    EXPECT_RECT((RECT{5, 5, 35, 25}), ClipBox());
    EXPECT_EQ(SIMPLEREGION, IntersectClipRect(FDC, 30, 20, 0, 0)); // corners swapped
    EXPECT_RECT((RECT{5, 5, 30, 20}), ClipBox());
    EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(FDC, 10, 10, 15, 15));
    Fill(Red);
    ExpectRed([](int x, int y) {
        const bool inBox = x >= 5 && x < 30 && y >= 5 && y < 20;
        const bool inHole = x >= 10 && x < 15 && y >= 10 && y < 15;
        return inBox && !inHole;
    });
    EXPECT_EQ(NULLREGION, IntersectClipRect(FDC, 100, 100, 110, 110));
    EXPECT_RECT((RECT{0, 0, 0, 0}), ClipBox());
}

TEST_F(ClipTest, SelectClipRgnCopiesTheRegionAndZeroRemovesIt) {
    Region l(0, 0, 10, H), r(30, 0, W, H);
    ASSERT_EQ(COMPLEXREGION, CombineRgn(l, l, r, RGN_OR));
    EXPECT_EQ(COMPLEXREGION, SelectClipRgn(FDC, l));
    // Changing or deleting the caller's region afterwards does not move the clip.
    SetRectRgn(l, 0, 0, 1, 1);
    EXPECT_RECT((RECT{0, 0, W, H}), ClipBox());
    Fill(Red);
    ExpectRed([](int x, int) { return x < 10 || x >= 30; });

    // A region reaching beyond the bitmap is reported as far as drawing can reach.
    Region big(-50, 10, 500, 20);
    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(FDC, big));
    EXPECT_RECT((RECT{0, 10, W, 20}), ClipBox());
    Region got(0, 0, 0, 0);
    EXPECT_EQ(1, GetClipRgn(FDC, got));
    EXPECT_RECT((RECT{-50, 10, 500, 20}), got.Box());

    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(FDC, nullptr));
    EXPECT_RECT((RECT{0, 0, W, H}), ClipBox());
    EXPECT_EQ(0, GetClipRgn(FDC, got));
    Fill(Blue);
    ExpectRed([](int, int) { return false; });
}

TEST_F(ClipTest, BadHandlesFailAndLeaveTheClipAlone) {
    ASSERT_EQ(SIMPLEREGION, IntersectClipRect(FDC, 0, 0, 20, 20));
    const HRGN stale = DeletedRegion();
    HDC staleDC = CreateCompatibleDC(nullptr);
    DeleteDC(staleDC);
    Region region(0, 0, 5, 5);
    RECT box{9, 9, 9, 9};

    EXPECT_EQ(ERROR, SelectClipRgn(FDC, stale));
    EXPECT_EQ(ERROR, SelectClipRgn(FDC, reinterpret_cast<HRGN>(FBitmap)));
    EXPECT_RECT((RECT{0, 0, 20, 20}), ClipBox());
    EXPECT_EQ(-1, GetClipRgn(FDC, stale));
    EXPECT_EQ(-1, GetClipRgn(FDC, nullptr));
    EXPECT_EQ(ERROR, GetClipBox(FDC, nullptr));

    for (HDC bad : {static_cast<HDC>(nullptr), staleDC, reinterpret_cast<HDC>(FBitmap)}) {
        EXPECT_EQ(ERROR, SelectClipRgn(bad, region));
        EXPECT_EQ(ERROR, SelectClipRgn(bad, nullptr));
        EXPECT_EQ(ERROR, ExcludeClipRect(bad, 0, 0, 5, 5));
        EXPECT_EQ(ERROR, IntersectClipRect(bad, 0, 0, 5, 5));
        EXPECT_EQ(ERROR, GetClipBox(bad, &box));
        EXPECT_EQ(-1, GetClipRgn(bad, region));
    }
    EXPECT_RECT((RECT{9, 9, 9, 9}), box);
    EXPECT_RECT((RECT{0, 0, 5, 5}), region.Box());
    EXPECT_RECT((RECT{0, 0, 20, 20}), ClipBox());
}

// A DC whose logical origin lies inside its surface and which may touch only part of it,
// as a client DC of a framed window: clip calls speak logical coordinates, drawing lands at
// origin + logical, and nothing reaches outside the visible part.
TEST(OffsetDCClip, ClipIsLogicalAndStaysInsideTheVisibleArea) {
    constexpr int W = 50, H = 40;
    std::shared_ptr<winapi::detail::Surface> surface = winapi::detail::Surface::Create(W, H);
    ASSERT_TRUE(surface);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            surface->Row(y)[x] = 0xFF0000FF; // opaque blue
    const POINT origin{5, 8};
    const RECT visible{5, 8, 45, 38}; // 40 x 30 from the origin
    HDC dc = winapi::detail::CreateSurfaceDC(surface, origin, visible, nullptr);
    ASSERT_NE(nullptr, dc);

    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetClipBox(dc, &box));
    EXPECT_RECT((RECT{0, 0, 40, 30}), box);
    // With no clip yet the exclusion starts from the whole logical area, so this strip and
    // the hole leave the rest of the area reachable and nothing beyond it.
    EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(dc, 10, 10, 20, 20));
    EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(dc, 35, -100, 200, 100));
    EXPECT_EQ(COMPLEXREGION, GetClipBox(dc, &box));
    EXPECT_RECT((RECT{0, 0, 35, 30}), box);

    HBRUSH red = CreateSolidBrush(Red);
    const RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, red);
    DeleteObject(red);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int lx = x - origin.x, ly = y - origin.y;
            const bool reach = lx >= 0 && lx < 35 && ly >= 0 && ly < 30 &&
                               !(lx >= 10 && lx < 20 && ly >= 10 && ly < 20);
            const std::uint32_t px = surface->Row(y)[x] & 0x00FFFFFF;
            ASSERT_EQ(reach ? 0x00FF0000u : 0x000000FFu, px) << "surface " << x << "," << y;
        }
    }
    DeleteDC(dc);
}

} // namespace
