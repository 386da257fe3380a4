// The alpha and glow drawing routines, run against both builds of the components: the lists
// build draws 32-bit images directly, the other keys them like any image.
#include "KivoCommon.h"
#include "KivoUtils.h"

#include "image_compare.h"
#include "vcl/PngImage.h"
#include "vcl/TypInfo.h"
#if !defined(_WIN32)
#include "winapi/sim.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace {

constexpr bool kListsFlavour = KIVO_DIRECT_32BIT_IMAGES != 0;
const std::string kFlavourName = kListsFlavour ? "lists" : "plain";

// A pf32bit bitmap with every pixel AFill (0xAARRGGBB), written straight into the rows so the
// alpha is what the test says.
std::unique_ptr<TBitmap> Surface(int AWidth, int AHeight, std::uint32_t AFill) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(AWidth, AHeight);
    for (int y = 0; y < AHeight; ++y) {
        auto* row = static_cast<std::uint32_t*>(bitmap->ScanLine(y));
        std::fill(row, row + AWidth, AFill);
    }
    return bitmap;
}

std::uint32_t PixelAt(TBitmap& ABitmap, int AX, int AY) {
    return static_cast<const std::uint32_t*>(ABitmap.ScanLine(AY))[AX];
}

unsigned Alpha(std::uint32_t APixel) {
    return APixel >> 24;
}

kivo::test::Image Snapshot(TBitmap& ABitmap) {
    return kivo::test::ReadImage(ABitmap.Canvas()->Handle());
}

void SavePng(TBitmap& ABitmap, const std::string& AName) {
    kivo::test::WritePng(Snapshot(ABitmap),
                         kivo::test::OutputPath("kivo_utils/" + kFlavourName + "/" + AName));
}

// RGBA rows of a PNG image: one pixel a pixel colour, alpha as given.
std::vector<std::uint8_t> Rgba(const std::vector<std::uint32_t>& ARgbaPixels) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t p : ARgbaPixels)
        for (int shift : {24, 16, 8, 0})
            bytes.push_back(static_cast<std::uint8_t>(p >> shift));
    return bytes;
}

class KivoUtils : public ::testing::Test {
protected:
#if !defined(_WIN32)
    void SetUp() override {
        sim::ResetSettings();
    } // the real system's are not ours to reset
#endif
};

// ---- The colour key ----------------------------------------------------------------------------

// Pixels of the source image, left to right, and what lands on a transparent destination.
struct KeyCase {
    TColor Source;
    std::uint32_t Expected;
};
const KeyCase kKeyCases[] = {
    {clBlack, 0x00000000u},         // the key: transparent
    {RGB(0, 0, 1), 0xFF000001u},    // blue 1 is not black: opaque
    {RGB(1, 0, 0), 0xFF010000u},    // nor is red 1
    {clWhite, 0xFFFFFFFFu},         // opaque white
    {RGB(10, 20, 30), 0xFF0A141Eu}, // colour kept as it is
};
constexpr int kKeyCount = sizeof kKeyCases / sizeof kKeyCases[0];

// A 24-bit strip of the key cases, one pixel each, three rows high so the bottom-up walk of
// the key pass touches more than one row.
std::unique_ptr<TBitmap> KeyStrip() {
    auto strip = std::make_unique<TBitmap>();
    strip->SetPixelFormat(pf24bit);
    strip->SetSize(kKeyCount, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < kKeyCount; ++x)
            strip->Canvas()->SetPixels(x, y, kKeyCases[x].Source);
    return strip;
}

void ExpectKeyed(TBitmap& ADest, int AX, int AY) {
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < kKeyCount; ++x)
            EXPECT_EQ(PixelAt(ADest, AX + x, AY + y), kKeyCases[x].Expected)
                << "source colour " << std::hex << kKeyCases[x].Source << " row " << y;
}

TEST_F(KivoUtils, KeyPassMakesOnlyPureBlackTransparent) {
    auto strip = KeyStrip();
    {
        SCOPED_TRACE("24-bit bitmap");
        auto dest = Surface(kKeyCount + 4, 7, 0);
        AlphaDrawGraphic(strip.get(), dest->Canvas(), 2, 3);
        ExpectKeyed(*dest, 2, 3);
        EXPECT_EQ(PixelAt(*dest, 1, 3), 0u) << "nothing left of the image";
        EXPECT_EQ(PixelAt(*dest, 2, 2), 0u) << "nothing above the image";
    }
    {
        SCOPED_TRACE("24-bit image list");
        TImageList list(nullptr);
        list.SetColorDepth(cd24Bit);
        list.SetWidth(kKeyCount);
        list.SetHeight(3);
        ASSERT_EQ(list.Add(strip.get(), nullptr), 0);
        auto dest = Surface(kKeyCount + 4, 7, 0);
        AlphaDrawImageListImage(&list, dest->Canvas(), 2, 3, 0, true);
        ExpectKeyed(*dest, 2, 3);
    }
}

TEST_F(KivoUtils, KeyedPixelsLeaveTheDestinationAsItWas) {
    // Transparent means untouched, also over an opaque background.
    auto strip = KeyStrip();
    auto dest = Surface(kKeyCount, 3, 0xFF336699u);
    AlphaDrawGraphic(strip.get(), dest->Canvas(), 0, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF336699u);
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0xFF000001u);
}

TEST_F(KivoUtils, TransparentColourOfABitmapBecomesTransparent) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(clFuchsia);
    bitmap->SetSize(4, 4);
    bitmap->Canvas()->SetPixels(1, 1, clRed);
    bitmap->SetTransparent(true); // the key colour is the bottom-left pixel's: fuchsia
    auto dest = Surface(4, 4, 0);
    AlphaDrawGraphic(bitmap.get(), dest->Canvas(), 0, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*dest, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*dest, 3, 3), 0u);
}

// ---- Image list indices ------------------------------------------------------------------------

TEST_F(KivoUtils, ImageListIndexOutsideTheListDrawsNothing) {
    TImageList list(nullptr);
    list.SetColorDepth(cd24Bit);
    list.SetWidth(2);
    list.SetHeight(2);
    auto images = std::make_unique<TBitmap>();
    images->SetPixelFormat(pf24bit);
    images->Canvas()->Brush()->SetColor(clRed);
    images->SetSize(4, 2);
    images->Canvas()->Brush()->SetColor(clLime);
    images->Canvas()->FillRect(Rect(2, 0, 4, 2));
    ASSERT_EQ(list.Add(images.get(), nullptr), 0);
    ASSERT_EQ(list.Count(), 2);

    struct {
        int Index;
        std::uint32_t Expected;
    } const cases[] = {
        {-1, 0x00000000u}, {0, 0xFFFF0000u}, {1, 0xFF00FF00u}, {2, 0x00000000u}, {99, 0u}};
    for (const auto& c : cases) {
        auto dest = Surface(2, 2, 0);
        AlphaDrawImageListImage(&list, dest->Canvas(), 0, 0, c.Index, true);
        EXPECT_EQ(PixelAt(*dest, 0, 0), c.Expected) << "index " << c.Index;
        EXPECT_EQ(PixelAt(*dest, 1, 1), c.Expected) << "index " << c.Index;
    }
}

// ---- 32-bit sources ----------------------------------------------------------------------------

// Four pixels: opaque red, half-transparent red, fully transparent, opaque black. The half
// pixel keeps its alpha only on a direct path; through the key it turns opaque (its
// premultiplied colour stays). Opaque black is not the key: the key compares alpha too.
const std::vector<std::uint32_t> kSoftEdge = {0xFF0000FFu, 0xFF000080u, 0x00000000u, 0x000000FFu};

struct SoftEdgeCase {
    const char* Source;
    bool Direct; // drawn with its own alpha
    std::function<void(TCanvas*)> Draw;
};

void ExpectSoftEdge(const SoftEdgeCase& ACase) {
    SCOPED_TRACE(ACase.Source);
    auto dest = Surface(4, 1, 0);
    ACase.Draw(dest->Canvas());
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFFFF0000u);
    const std::uint32_t half = PixelAt(*dest, 1, 0);
    if (ACase.Direct) {
        EXPECT_NEAR(Alpha(half), 128u, 1u);
    } else {
        EXPECT_EQ(Alpha(half), 255u);
    }
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 1) << "premultiplied red";
    EXPECT_EQ(PixelAt(*dest, 2, 0), 0u);
    EXPECT_EQ(PixelAt(*dest, 3, 0), 0xFF000000u);
}

TEST_F(KivoUtils, PartialAlphaSurvivesOnlyTheDirectPaths) {
    TImageList list32(nullptr), list24(nullptr);
    for (TImageList* list : {&list32, &list24}) {
        list->SetColorDepth(list == &list32 ? cd32Bit : cd24Bit);
        list->SetWidth(4);
        list->SetHeight(1);
        list->AddRgba(4, 1, Rgba(kSoftEdge));
    }
    TPngImage png;
    png.SetPixels(4, 1, Rgba(kSoftEdge));
    TBitmap bitmap32;
    bitmap32.Assign(&png); // pf32bit, afDefined
    ASSERT_EQ(bitmap32.PixelFormat(), pf32bit);
    ASSERT_EQ(bitmap32.AlphaFormat(), afDefined);

    const SoftEdgeCase cases[] = {
        {"cd32Bit image list", kListsFlavour,
         [&](TCanvas* C) { AlphaDrawImageListImage(&list32, C, 0, 0, 0, true); }},
        {"pf32bit bitmap", kListsFlavour,
         [&](TCanvas* C) { AlphaDrawGraphic(&bitmap32, C, 0, 0); }},
        {"PNG image", true, [&](TCanvas* C) { AlphaDrawGraphic(&png, C, 0, 0); }},
    };
    for (const auto& c : cases)
        ExpectSoftEdge(c);

    // A lower depth has no soft edge to keep: at least half opaque is opaque.
    auto dest = Surface(4, 1, 0);
    AlphaDrawImageListImage(&list24, dest->Canvas(), 0, 0, 0, true);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*dest, 2, 0), 0u);
    EXPECT_EQ(PixelAt(*dest, 3, 0), 0u) << "a lower depth's black is the key";
}

TEST_F(KivoUtils, NilGraphicDrawsNothing) {
    auto dest = Surface(2, 2, 0xFF112233u);
    AlphaDrawGraphic(nullptr, dest->Canvas(), 0, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF112233u);
}

// ---- Composited and glowing text ---------------------------------------------------------------

const String kCaption = u"Kivo Toolbar";
constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

TEST_F(KivoUtils, CompositedTextWithAnEmptyRectangleDrawsNothing) {
    struct {
        const char* Name;
        TRect Rect;
        UINT Format;
        bool Measures;
    } const cases[] = {
        {"empty at the origin", TRect(), kFormat, false},
        {"no height", Rect(5, 5, 80, 5), kFormat, false},
        {"inverted", Rect(80, 5, 5, 30), kFormat, false},
        {"empty, measuring", TRect(), kFormat | DT_CALCRECT, true},
        {"inverted, measuring", Rect(80, 5, 5, 30), DT_LEFT | DT_SINGLELINE | DT_CALCRECT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto dest = Surface(120, 40, 0);
        TRect rect = c.Rect;
        const HRESULT result =
            DrawCompositedText(dest->Canvas()->Handle(), kCaption, rect, c.Format, clBlack, 10);
        EXPECT_EQ(result, 0);
        if (c.Measures) {
            EXPECT_GT(rect.Width(), 20) << "the text's width was measured";
            EXPECT_GT(rect.Height(), 5);
        } else {
            EXPECT_EQ(rect, c.Rect);
        }
        const kivo::test::Image image = Snapshot(*dest);
        EXPECT_EQ(std::count(image.Pixels.begin(), image.Pixels.end(), 0u),
                  static_cast<long>(image.Pixels.size()))
            << "nothing was drawn";
    }
    // And the same call with room does draw, in true alpha.
    auto dest = Surface(120, 40, 0);
    TRect rect = Rect(4, 4, 116, 36);
    EXPECT_EQ(DrawCompositedText(dest->Canvas()->Handle(), kCaption, rect, kFormat, clBlack, 0),
              S_OK);
    const kivo::test::Image image = Snapshot(*dest);
    EXPECT_GT(std::count_if(image.Pixels.begin(), image.Pixels.end(),
                            [](std::uint32_t P) { return Alpha(P) == 255; }),
              10);
}

// Pixels of AImage that differ from APlain, split by where they are.
struct Changes {
    int InsideRect = 0; // inside the text rectangle
    int InGlowBand = 0; // outside it, within GlowSize of it
    int Beyond = 0;     // further out
};
Changes CountChanges(const kivo::test::Image& AImage, std::uint32_t APlain, const TRect& ARect,
                     int AGlowSize) {
    Changes c;
    const TRect band = ARect.Inflate(AGlowSize, AGlowSize);
    for (int y = 0; y < AImage.Height; ++y)
        for (int x = 0; x < AImage.Width; ++x) {
            if (AImage.At(x, y) == APlain)
                continue;
            if (ARect.Contains(Point(x, y)))
                ++c.InsideRect;
            else if (band.Contains(Point(x, y)))
                ++c.InGlowBand;
            else
                ++c.Beyond;
        }
    return c;
}

// Drawn straight onto a transparent bitmap: the picture DrawGlowText must reproduce, as over
// transparent black the blend of a composed picture is that picture.
kivo::test::Image DirectText(int AWidth, int AHeight, TRect ARect, TColor AColor, int AGlowSize) {
    auto dest = Surface(AWidth, AHeight, 0);
    HDC dc = dest->Canvas()->Handle();
    TFont font;
    HGDIOBJ old = SelectObject(dc, font.Handle());
    DrawCompositedText(dc, kCaption, ARect, kFormat, AColor, AGlowSize);
    SelectObject(dc, old);
    return Snapshot(*dest);
}

TEST_F(KivoUtils, GlowTextLandsWhereDirectTextWould) {
    const TRect rect = Rect(30, 25, 150, 47);
    for (int glow : {0, 10}) {
        SCOPED_TRACE("glow " + std::to_string(glow));
        auto dest = Surface(180, 72, 0);
        DrawGlowText(dest->Canvas(), kCaption, rect, kFormat, clNavy, glow, false);
        const kivo::test::Image glowing = Snapshot(*dest);
        const kivo::test::Image direct = DirectText(180, 72, rect, clNavy, glow);
        ASSERT_EQ(glowing.Pixels.size(), direct.Pixels.size());
        int different = 0;
        for (int y = 0; y < glowing.Height; ++y)
            for (int x = 0; x < glowing.Width; ++x) {
                // The work bitmap ends GlowSize beyond the rectangle; a halo reaching past it
                // is cut there.
                if (!rect.Inflate(glow, glow).Contains(Point(x, y)))
                    continue;
                different += glowing.At(x, y) != direct.At(x, y);
            }
        EXPECT_EQ(different, 0) << "same place, same way up";
        SavePng(*dest, "glow" + std::to_string(glow) + ".png");
    }
}

TEST_F(KivoUtils, GlowStaysWithinGlowSizeOfTheRectangle) {
    // An opaque background shows every touched pixel, also ones the blend only tints.
    constexpr std::uint32_t kBackground = 0xFF4080C0u;
    const TRect rect = Rect(40, 30, 160, 52);
    struct {
        int Glow;
        bool Double;
        bool ExpectBand;
    } const cases[] = {{0, false, false}, {0, true, false}, {10, false, true}, {10, true, true}};
    kivo::test::Image single10, double10, plain0;
    for (const auto& c : cases) {
        SCOPED_TRACE("glow " + std::to_string(c.Glow) + (c.Double ? " double" : ""));
        auto dest = Surface(200, 82, kBackground);
        dest->Canvas()->Font()->SetHeight(-14);
        DrawGlowText(dest->Canvas(), kCaption, rect, kFormat, clBlack, c.Glow, c.Double);
        const kivo::test::Image image = Snapshot(*dest);
        const Changes changes = CountChanges(image, kBackground, rect, c.Glow);
        EXPECT_GT(changes.InsideRect, 50) << "the text itself";
        EXPECT_EQ(changes.Beyond, 0) << "nothing further than GlowSize from the rectangle";
        if (c.ExpectBand) {
            EXPECT_GT(changes.InGlowBand, 100) << "the halo around the rectangle";
        }
        if (c.Glow == 0 && !c.Double)
            plain0 = image;
        if (c.Glow == 0 && c.Double) {
            EXPECT_EQ(image.Pixels, plain0.Pixels) << "no double glow without a glow";
        }
        if (c.Glow == 10)
            (c.Double ? double10 : single10) = image;
        SavePng(*dest, "band_glow" + std::to_string(c.Glow) + (c.Double ? "_double" : "") + ".png");
    }
    // The white underlay lightens the halo: at the band's middle, above the text, the
    // double glow is brighter than the single one.
    long lighter = 0;
    for (int x = rect.Left; x < rect.Right; ++x) {
        const int y = rect.Top - 5;
        lighter += static_cast<long>(double10.At(x, y) & 0xFF) -
                   static_cast<long>(single10.At(x, y) & 0xFF);
    }
    EXPECT_GT(lighter, 0);
}

TEST_F(KivoUtils, GlowTextLeavesTheCanvasAsItWas) {
    auto dest = Surface(100, 40, 0);
    TCanvas* canvas = dest->Canvas();
    canvas->Font()->SetColor(clRed);
    canvas->Brush()->SetColor(clYellow);
    DrawGlowText(canvas, kCaption, Rect(5, 5, 95, 35), kFormat, clBlue, 5, true);
    EXPECT_EQ(canvas->Font()->Color(), clRed);
    EXPECT_EQ(canvas->Brush()->Color(), clYellow);
    EXPECT_EQ(canvas->Brush()->Style(), bsSolid);
}

TEST_F(KivoUtils, GlowTextStaysInsideTheRectangleWithoutRoomToGlow) {
    // An empty rectangle draws nothing; a negative glow shrinks the work bitmap, and one larger
    // than the rectangle leaves nothing to draw on.
    constexpr std::uint32_t kBackground = 0xFF808080u;
    struct {
        TRect Rect;
        int Glow;
        TRect MayChange;
    } const cases[] = {
        {Rect(30, 10, 30, 20), 10, TRect()},
        {Rect(10, 5, 70, 25), -3, Rect(10, 5, 70, 25)},
        {Rect(10, 5, 70, 25), -50, TRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("glow " + std::to_string(c.Glow));
        auto dest = Surface(80, 30, kBackground);
        DrawGlowText(dest->Canvas(), kCaption, c.Rect, kFormat, clBlack, c.Glow, true);
        const Changes changes = CountChanges(Snapshot(*dest), kBackground, c.MayChange, 0);
        EXPECT_EQ(changes.Beyond, 0);
    }
}

// ---- Contrast ----------------------------------------------------------------------------------

TEST_F(KivoUtils, ContrastColour) {
    struct {
        TColor Color;
        TColor Expected;
    } const cases[] = {
        {clWhite, 0x000000},
        {clBlack, 0xFFFFFF},
        {static_cast<TColor>(RGB(128, 128, 129)), static_cast<TColor>(RGB(255, 255, 0))},
        {static_cast<TColor>(RGB(129, 0, 200)), static_cast<TColor>(RGB(0, 255, 0))},
        {clWindow, 0x000000}, // a system colour is resolved first: white by default
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContrastColor(c.Color), c.Expected) << std::hex << c.Color;

    EXPECT_EQ(ContrastChannel(0), 255);
    EXPECT_EQ(ContrastChannel(128), 255);
    EXPECT_EQ(ContrastChannel(129), 0);
    EXPECT_EQ(ContrastChannel(255), 0);
}

// ---- The shared enumerations ------------------------------------------------------------------

TEST(KivoCommon, EnumerationsAreOneByteAndKnownToTheFormReaderByIdentifier) {
    static_assert(sizeof(TKivoButtonState) == 1 && sizeof(TKivoDefaultDrawingKind) == 1 &&
                  sizeof(TKivoShowCaptionPos) == 1 && sizeof(TKivoAutoOffsetBtns) == 1);
    struct {
        std::type_index Type;
        std::vector<std::string> Names;
    } const cases[] = {
        {typeid(TKivoButtonState), {"kbsNormal", "kbsDown"}},
        {typeid(TKivoDefaultDrawingKind), {"kddkDefault", "kddkNone", "kddkNonComposite"}},
        {typeid(TKivoShowCaptionPos),
         {"kscpNone", "kscpHidden", "kscpBeforeButtons", "kscpAfterButtons"}},
        {typeid(TKivoAutoOffsetBtns), {"kaoAllExceptFirst", "kaoAll", "kaoNone"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string>* names = EnumNames(c.Type);
        ASSERT_NE(names, nullptr) << c.Type.name();
        EXPECT_EQ(*names, c.Names);
    }
    EXPECT_EQ(kscpAfterButtons, 3);
    EXPECT_EQ(kaoNone, 2);
}

// ---- Nothing leaks -----------------------------------------------------------------------------

// A canvas whose device is gone: asking it for a handle raises.
class TDeadCanvas : public TCanvas {
protected:
    void CreateHandle() override { throw EInvalidOperation("Canvas does not allow drawing"); }
};

// A graphic that raises while it draws.
class TRaisingGraphic : public TGraphic {
public:
    int Width() const override { return 8; }
    int Height() const override { return 8; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}

protected:
    void Draw(TCanvas*, const TRect&) override { throw EInvalidGraphic("Broken image"); }
};

struct LeakCase {
    const char* Name;
    bool Raises;
    std::function<void()> Run;
};

TEST_F(KivoUtils, EveryRoutineFreesWhatItMadeAlsoWhenOneRaises) {
    TImageList list(nullptr);
    list.SetColorDepth(cd24Bit);
    list.SetWidth(4);
    list.SetHeight(4);
    auto image = Surface(4, 4, 0xFF00FF00u);
    list.Add(image.get(), nullptr);
    auto bitmap24 = std::make_unique<TBitmap>();
    bitmap24->SetPixelFormat(pf24bit);
    bitmap24->SetSize(6, 6);
    TPngImage png;
    png.SetPixels(4, 1, Rgba(kSoftEdge));
    TRaisingGraphic raising;
    auto dest = Surface(64, 32, 0);
    TDeadCanvas dead;
    // Warm the caches that belong to the objects drawn and drawn on, not to the routines:
    // the destination's DC and font, a bitmap's own DC, the theme.
    DrawGlowText(dest->Canvas(), kCaption, Rect(4, 4, 60, 28), kFormat, clBlack, 4, true);
    dest->Canvas()->Draw(0, 0, bitmap24.get());

    const LeakCase cases[] = {
        {"image list image", false,
         [&] { AlphaDrawImageListImage(&list, dest->Canvas(), 1, 1, 0, true); }},
        {"image list image onto a dead canvas", true,
         [&] { AlphaDrawImageListImage(&list, &dead, 1, 1, 0, false); }},
        {"24-bit bitmap", false, [&] { AlphaDrawGraphic(bitmap24.get(), dest->Canvas(), 2, 2); }},
        {"24-bit bitmap onto a dead canvas", true,
         [&] { AlphaDrawGraphic(bitmap24.get(), &dead, 2, 2); }},
        {"PNG", false, [&] { AlphaDrawGraphic(&png, dest->Canvas(), 2, 2); }},
        {"graphic that raises", true, [&] { AlphaDrawGraphic(&raising, dest->Canvas(), 0, 0); }},
        {"composited text", false,
         [&] {
             TRect r = Rect(2, 2, 60, 30);
             DrawCompositedText(dest->Canvas()->Handle(), kCaption, r, kFormat, clBlack, 6);
         }},
        {"glow text", false,
         [&] {
             DrawGlowText(dest->Canvas(), kCaption, Rect(10, 8, 50, 24), kFormat, clBlack, 10,
                          true);
         }},
        {"glow text onto a dead canvas", true,
         [&] { DrawGlowText(&dead, kCaption, Rect(10, 8, 50, 24), kFormat, clBlack, 10, true); }},
        {"contrast colour", false, [] { (void)ContrastColor(clBtnFace); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<std::size_t> before = kivo::test::LiveGdiObjects();
        ASSERT_TRUE(before) << "this system does not tell the GDI object count";
        if (c.Raises) {
            EXPECT_THROW(c.Run(), Exception);
        } else {
            EXPECT_NO_THROW(c.Run());
        }
        EXPECT_EQ(kivo::test::LiveGdiObjects(), before);
    }
}

} // namespace
