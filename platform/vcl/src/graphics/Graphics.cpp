// Fonts, brushes, pens, canvases, the graphic base and the helpers around them.
#include "vcl/Graphics.h"

#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"

#include <cmath>
#include <map>

using namespace vcl::detail;

// Keeps font, brush and pen settings, builds GDI fonts and brushes from them on demand and draws
// with these on a canvas's DC. When a setting that shapes a handle changes, the cached handle is
// emptied and a change event fires; the canvas answers by putting the DC's original object back,
// and its next drawing call selects a fresh handle. The drawing methods get the DC through
// RequireHandle, which creates it when there is none yet, and fire events before and after they
// paint. Beside this stand a table of graphic classes by name, a gradient fill and the
// registration of published properties at start-up.
COLORREF ColorToRGB(TColor AColor) {
    if (AColor == clNone || AColor == clDefault)
        return static_cast<COLORREF>(AColor) & 0x00FFFFFF;
    // A top byte of $FF marks a system colour whose low byte is the GetSysColor index: $FF000005
    // asks for index 5, COLOR_WINDOW. The lookup happens on each call, so the result follows the
    // system's current colours.
    if ((static_cast<std::uint32_t>(AColor) & 0xFF000000u) == 0xFF000000u)
        return GetSysColor(AColor & 0xFF) & 0x00FFFFFF;
    return static_cast<COLORREF>(AColor) & 0x00FFFFFF;
}

// ---- Work objects ----------------------------------------------------------------------------

namespace vcl::detail {

WorkBitmap::WorkBitmap(int AWidth, int AHeight) : Dib32DC(AWidth, AHeight) {
    if (AWidth > 0 && AHeight > 0 && !Valid())
        throw EInvalidGraphic("Out of system resources");
}

} // namespace vcl::detail

// ---- TGraphicsObject, TFont, TBrush, TPen ----------------------------------------------------

void TGraphicsObject::Changed() {
    if (FOnChange)
        FOnChange(this);
}

namespace {
// -Size * 96 / 72 and back, rounded as the system's MulDiv rounds: half away from zero.
int ScaleRounded(int ANumber, int ANumerator, int ADenominator) {
    // The product is taken in double, so a large height times 96 can't overflow an int.
    const double v = static_cast<double>(ANumber) * ANumerator / ADenominator;
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}
// Size and Height are tied by this fixed value, whatever the resolution of the DC the font is
// drawn on.
constexpr int PixelsPerInch = 96;
} // namespace

// A height of -11 is 8 points at 96 pixels per inch. No GDI font is made until Handle is first
// called.
TFont::TFont() : FName(u"Tahoma"), FHeight(-11), FColor(clWindowText), FCharset(DEFAULT_CHARSET) {}

TFont::~TFont() {
    FreeHandle();
}

// Tells no listener, so it fits the destructor; a setter has to go through Change, which lets a
// canvas deselect the handle first.
void TFont::FreeHandle() {
    if (FHandle) {
        DeleteObject(FHandle);
        FHandle = nullptr;
    }
}

// The listeners (a canvas that has the handle selected) hear of the change while the old
// handle still lives; it is freed after them, also when one of them raises.
void TFont::Change() {
    GdiObjectGuard old(FHandle);
    // Emptied before the listeners run, so one that asks for Handle gets a font built from the new
    // fields and not the one about to be deleted.
    FHandle = nullptr;
    Changed();
}

// An equal value keeps the cached handle and calls no listener; the other setters of single
// properties here follow the same rule.
void TFont::SetName(const String& AValue) {
    if (AValue != FName) {
        FName = AValue;
        Change();
    }
}

void TFont::SetHeight(int AValue) {
    if (AValue != FHeight) {
        FHeight = AValue;
        Change();
    }
}

// The sign flips because a negative height measures the characters and is the usual case: -11 * 72
// / 96 is -8.25, rounded to -8, so the size is 8. A positive cell height therefore reads as a
// negative size.
int TFont::Size() const {
    return -ScaleRounded(FHeight, 72, PixelsPerInch);
}

// Size 8 gives 10.67, rounded to 11, so the height becomes -11. The way back loses detail: heights
// -10 and -11 both read as size 8, and setting size 8 on a height of -10 changes it to -11.
void TFont::SetSize(int AValue) {
    SetHeight(-ScaleRounded(AValue, PixelsPerInch, 72));
}

void TFont::SetColor(TColor AValue) {
    if (AValue != FColor) {
        FColor = AValue;
        // The canvas still reacts by deselecting the font; its next RequireFont selects the same
        // handle again and sets the new text colour.
        Changed(); // the colour is no part of the handle
    }
}

void TFont::SetStyle(TFontStyles AValue) {
    if (AValue != FStyle) {
        FStyle = AValue;
        Change();
    }
}

void TFont::SetCharset(TFontCharset AValue) {
    if (AValue != FCharset) {
        FCharset = AValue;
        Change();
    }
}

void TFont::SetPitch(TFontPitch AValue) {
    if (AValue != FPitch) {
        FPitch = AValue;
        Change();
    }
}

// Built from the fields alone, without touching the cached handle. Members not set here, such as
// width and rotation, stay 0, which leaves them to the system.
LOGFONTW TFont::LogFont() const {
    LOGFONTW font{};
    font.lfHeight = FHeight;
    font.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
    font.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
    font.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
    font.lfCharSet = FCharset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = static_cast<BYTE>(FPitch == fpFixed ? 1 : FPitch == fpVariable ? 2 : 0);
    // At most 31 characters are copied, so the zeroed last element still ends the name.
    const std::size_t length = std::min<std::size_t>(FName.size(), LF_FACESIZE - 1);
    for (std::size_t i = 0; i < length; ++i)
        font.lfFaceName[i] = static_cast<WCHAR>(FName[i]);
    return font;
}

// Created at the first call and kept until the next Change. The font owns the handle: callers must
// not delete it, nor keep it past a change of the font.
HFONT TFont::Handle() {
    if (!FHandle) {
        const LOGFONTW font = LogFont();
        FHandle = CreateFontIndirectW(&font);
    }
    return FHandle;
}

// Copies the description out of the given font and does not keep the handle, which stays the
// caller's. The colour is left alone, since a LOGFONTW has none.
void TFont::SetHandle(HFONT AValue) {
    LOGFONTW font{};
    // The byte count tells a font from other GDI objects and from a handle that can't be read. The
    // test comes before any field is written, so a refusal leaves the font as it was.
    if (GetObjectW(AValue, sizeof font, &font) != sizeof font)
        throw EInvalidGraphic("Invalid font handle");
    String name;
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i] != 0; ++i)
        name += static_cast<char16_t>(font.lfFaceName[i]);
    TFontStyles style;
    // Weights collapse to two: a semibold 600 reads as not bold, and LogFont then asks for 400.
    if (font.lfWeight >= FW_BOLD)
        style.Include(fsBold);
    if (font.lfItalic)
        style.Include(fsItalic);
    if (font.lfUnderline)
        style.Include(fsUnderline);
    if (font.lfStrikeOut)
        style.Include(fsStrikeOut);
    FName = name;
    FHeight = font.lfHeight;
    FStyle = style;
    FCharset = font.lfCharSet;
    // The low two bits hold the pitch and the higher ones the family, so $22, a variable-pitch
    // Swiss font, gives 2.
    FPitch = (font.lfPitchAndFamily & 3) == 1   ? fpFixed
             : (font.lfPitchAndFamily & 3) == 2 ? fpVariable
                                                : fpDefault;
    Change();
}

// Writes the fields directly and calls Change once, so listeners hear of one change and not one
// per property. The handle isn't shared: this font builds its own. A source that is no font goes
// to the base class.
void TFont::Assign(TPersistent* ASource) {
    if (auto* source = dynamic_cast<TFont*>(ASource)) {
        if (source == this)
            return;
        FName = source->FName;
        FHeight = source->FHeight;
        FColor = source->FColor;
        FStyle = source->FStyle;
        FCharset = source->FCharset;
        FPitch = source->FPitch;
        Change();
        return;
    }
    TPersistent::Assign(ASource);
}

TBrush::~TBrush() {
    FreeHandle();
}

void TBrush::FreeHandle() {
    if (FHandle) {
        DeleteObject(FHandle);
        FHandle = nullptr;
    }
}

// Works in the order of TFont::Change: empty the field, tell the listeners, then let the old brush
// go once the canvas has deselected it.
void TBrush::Change() {
    GdiObjectGuard old(FHandle);
    FHandle = nullptr;
    Changed();
}

void TBrush::SetColor(TColor AValue) {
    // The same colour still matters to a clear brush: a clear white brush given white turns solid.
    if (AValue == FColor && FStyle != bsClear)
        return;
    FColor = AValue;
    // Giving a clear brush a colour makes it solid, as the platform does.
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Change();
}

// The colour survives a spell as bsClear, so going back to bsSolid brings it back.
void TBrush::SetStyle(TBrushStyle AValue) {
    if (AValue != FStyle) {
        FStyle = AValue;
        Change();
    }
}

// The stock brush for bsClear belongs to the system and stays out of FHandle, which holds the
// brush that Change and FreeHandle delete. A solid brush is made at the first call and kept until
// the next change.
HBRUSH TBrush::Handle() {
    if (FStyle == bsClear)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (!FHandle)
        FHandle = CreateSolidBrush(ColorToRGB(FColor));
    return FHandle;
}

void TBrush::Assign(TPersistent* ASource) {
    if (auto* source = dynamic_cast<TBrush*>(ASource)) {
        if (source == this)
            return;
        FColor = source->FColor;
        FStyle = source->FStyle;
        Change();
        return;
    }
    TPersistent::Assign(ASource);
}

// No handle is cached for a pen here, so its setters only have to notify.
void TPen::SetColor(TColor AValue) {
    if (AValue != FColor) {
        FColor = AValue;
        Changed();
    }
}

void TPen::SetWidth(int AValue) {
    if (AValue != FWidth) {
        FWidth = AValue;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle AValue) {
    if (AValue != FStyle) {
        FStyle = AValue;
        Changed();
    }
}

void TPen::Assign(TPersistent* ASource) {
    if (auto* source = dynamic_cast<TPen*>(ASource)) {
        FColor = source->FColor;
        FWidth = source->FWidth;
        FStyle = source->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(ASource);
}

// ---- TCanvas ---------------------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()) {
    // These two handlers make the DC let go of a font or brush before its handle is deleted; GDI
    // does not properly delete an object that is still selected into a DC.
    FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
    FBrush->SetOnChange(TNotifyEvent(this, &TCanvas::BrushChanged));
}

// Runs before the font and brush members are destroyed, so their handles are out of the DC when
// they are deleted. The DC itself is not released here.
TCanvas::~TCanvas() {
    DeselectHandles();
}

// As the platform does: handing the handle out counts as a change to come, and the DC gets
// the canvas's font and brush, so drawing straight on the handle uses them.
HDC TCanvas::Handle() {
    // Fired before the DC is fetched or changed. No Changed follows, because the canvas can't tell
    // when the caller has finished drawing.
    Changing();
    RequireFont();
    RequireBrush();
    return FHandle;
}

// CreateHandle may leave FHandle null, and the second test turns that into an exception.
// HandleAccessed runs on each call, also for a DC that already existed, so one TextOut reaches it
// three times.
HDC TCanvas::RequireHandle() {
    if (!FHandle)
        CreateHandle();
    if (!FHandle)
        throw EInvalidOperation("Canvas does not allow drawing");
    HandleAccessed();
    return FHandle;
}

void TCanvas::SetHandle(HDC AValue) {
    if (AValue != FHandle) {
        // The saved originals belong to the old DC, so they go back into it before the handle is
        // replaced. Neither DC is deleted, and null simply detaches the canvas.
        DeselectHandles();
        FHandle = AValue;
    }
}

// A saved original also serves as the flag that the canvas's own object is selected. Both are
// cleared even without a DC, so the next drawing call selects afresh.
void TCanvas::DeselectHandles() {
    if (FHandle) {
        if (FOriginalFont)
            SelectObject(FHandle, FOriginalFont);
        if (FOriginalBrush)
            SelectObject(FHandle, FOriginalBrush);
    }
    FOriginalFont = nullptr;
    FOriginalBrush = nullptr;
}

// Called from within TFont::Change, while the old handle still exists. Clearing FOriginalFont is
// what makes the next RequireFont select the new one.
void TCanvas::FontChanged(TObject*) {
    if (FHandle && FOriginalFont) {
        SelectObject(FHandle, FOriginalFont);
        FOriginalFont = nullptr;
    }
}

void TCanvas::BrushChanged(TObject*) {
    if (FHandle && FOriginalBrush) {
        SelectObject(FHandle, FOriginalBrush);
        FOriginalBrush = nullptr;
    }
}

// SelectObject returns the object it replaces, and that is saved only at the first selection;
// saving again would record the canvas's own font as the original. The text colour has no such
// flag and is set on each call.
void TCanvas::RequireFont() {
    HDC dc = RequireHandle();
    if (!FOriginalFont)
        FOriginalFont = SelectObject(dc, FFont->Handle());
    SetTextColor(dc, ColorToRGB(FFont->Color()));
}

void TCanvas::RequireBrush() {
    HDC dc = RequireHandle();
    if (!FOriginalBrush)
        FOriginalBrush = SelectObject(dc, FBrush->Handle());
    // The background mode governs text: with a clear brush the pixels between the strokes keep
    // what was there, otherwise they take the brush colour.
    if (FBrush->Style() == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkColor(dc, ColorToRGB(FBrush->Color()));
        SetBkMode(dc, OPAQUE);
    }
}

void TCanvas::Changing() {
    if (FOnChanging)
        FOnChanging(this);
}

void TCanvas::Changed() {
    if (FOnChange)
        FOnChange(this);
}

void TCanvas::Draw(int AX, int AY, TGraphic* AGraphic) {
    // Leaves before Changing, so a missing or empty graphic raises no events.
    if (AGraphic == nullptr || AGraphic->Empty())
        return;
    Changing();
    AGraphic->Draw(this, Bounds(AX, AY, AGraphic->Width(), AGraphic->Height()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& ARect, TGraphic* AGraphic) {
    if (AGraphic == nullptr || AGraphic->Empty() || ARect.IsEmpty())
        return;
    Changing();
    AGraphic->Draw(this, ARect);
    Changed();
}

// The brush is handed to GDI directly and needs no selection, so RequireBrush isn't called. The
// right and bottom edges of the rectangle are not painted.
void TCanvas::FillRect(const TRect& ARect) {
    if (FBrush->Style() == bsClear)
        return;
    Changing();
    const RECT r = ARect;
    ::FillRect(RequireHandle(), &r, FBrush->Handle());
    Changed();
}

void TCanvas::TextOut(int AX, int AY, const String& AText) {
    Changing();
    RequireFont();
    RequireBrush();
    ::TextOutW(RequireHandle(), AX, AY, reinterpret_cast<LPCWSTR>(AText.c_str()),
               static_cast<int>(AText.size()));
    Changed();
}

void TCanvas::TextRect(const TRect& ARect, int AX, int AY, const String& AText) {
    Changing();
    RequireFont();
    RequireBrush();
    // With ETO_OPAQUE the whole rectangle is filled with the background colour that RequireBrush
    // has just set; a clear brush leaves it alone. Text outside the rectangle is cut off in both
    // cases.
    UINT options = ETO_CLIPPED;
    if (FBrush->Style() != bsClear)
        options |= ETO_OPAQUE;
    const RECT r = ARect;
    ::ExtTextOutW(RequireHandle(), AX, AY, options, &r, reinterpret_cast<LPCWSTR>(AText.c_str()),
                  static_cast<UINT>(AText.size()), nullptr);
    Changed();
}

// Measuring depends on the font but not the brush and paints nothing, so there are no change
// events. A failed measurement leaves 0 by 0.
SIZE TCanvas::TextExtent(const String& AText) {
    RequireFont();
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(RequireHandle(), reinterpret_cast<LPCWSTR>(AText.c_str()),
                            static_cast<int>(AText.size()), &size);
    return size;
}

// For a point outside the clipping region GetPixel gives CLR_INVALID, $FFFFFFFF, which is passed
// on as the colour.
TColor TCanvas::Pixels(int AX, int AY) {
    return static_cast<TColor>(::GetPixel(RequireHandle(), AX, AY));
}

void TCanvas::SetPixels(int AX, int AY, TColor AValue) {
    Changing();
    ::SetPixel(RequireHandle(), AX, AY, ColorToRGB(AValue));
    Changed();
}

// ---- TGraphic and the class registry ---------------------------------------------------------

void TGraphic::SetTransparent(bool AValue) {
    if (AValue != FTransparent) {
        FTransparent = AValue;
        Changed();
    }
}

// Not symmetrical: true goes through Changed and calls the listener, false only clears the flag in
// silence.
void TGraphic::SetModified(bool AValue) {
    if (AValue)
        Changed();
    else
        FModified = false;
}

void TGraphic::Changed() {
    // Set before the listener runs, so the listener sees the flag and may clear it.
    FModified = true;
    if (FOnChange)
        FOnChange(this);
}

namespace {
// The platform's own graphic classes are known from the start, so a picture in a form
// resource can name them whatever else the program links.
std::map<std::string, TGraphicFactory>& GraphicClasses() {
    // A local static is built at the first use, so registrations made during static initialisation
    // elsewhere find the map ready in any order.
    static std::map<std::string, TGraphicFactory> classes{
        {"TBitmap", []() -> TGraphic* { return new TBitmap(); }},
        {"TPngImage", []() -> TGraphic* { return new TPngImage(); }},
    };
    return classes;
}
} // namespace

// A name registered again replaces the earlier factory, the built-in ones included.
void RegisterGraphicClass(const std::string& AClassName, TGraphicFactory AFactory) {
    GraphicClasses()[AClassName] = AFactory;
}

// An unknown name gives null and no exception, so the caller has to test the result. The object
// the factory makes is owned by the returned pointer.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& AClassName) {
    auto& classes = GraphicClasses();
    auto it = classes.find(AClassName);
    if (it == classes.end())
        return nullptr;
    return std::unique_ptr<TGraphic>(it->second());
}

// ---- Gradients -------------------------------------------------------------------------------

void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection ADirection) {
    const COLORREF start = ColorToRGB(AStartColor), end = ColorToRGB(AEndColor);
    auto vertex = [](LONG AX, LONG AY, COLORREF AColor) {
        // GradientFill takes 16-bit channels with the 8-bit value in the high byte: red $80
        // becomes $8000. Green already sits in bits 8 to 15 and is only masked.
        return TRIVERTEX{AX,
                         AY,
                         static_cast<COLOR16>((AColor & 0xFF) << 8),
                         static_cast<COLOR16>(AColor & 0xFF00),
                         static_cast<COLOR16>(((AColor >> 16) & 0xFF) << 8),
                         0};
    };
    TRIVERTEX vertices[2] = {vertex(ARect.Left, ARect.Top, start),
                             vertex(ARect.Right, ARect.Bottom, end)};
    // Indexes into the vertices: the first is the upper-left corner, the second the lower-right.
    GRADIENT_RECT mesh{0, 1};
    ::GradientFill(ACanvas->Handle(), vertices, 2, &mesh, 1,
                   ADirection == gdHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// ---- Published properties --------------------------------------------------------------------

namespace {
// Initialising this constant is what runs the registrations, before main; its value carries no
// information.
const bool kRegistered = [] {
    RegisterEnum<TFontStyle>({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    RegisterEnum<TFontPitch>({"fpDefault", "fpVariable", "fpFixed"});
    RegisterEnum<TBrushStyle>({"bsSolid", "bsClear"});
    RegisterEnum<TPenStyle>({"psSolid", "psClear"});
    RegisterProperties<TFont>()
        .Integer("Charset", &TFont::Charset, &TFont::SetCharset)
        .Idents({{"ANSI_CHARSET", 0},
                 {"DEFAULT_CHARSET", 1},
                 {"SYMBOL_CHARSET", 2},
                 {"MAC_CHARSET", 77},
                 {"SHIFTJIS_CHARSET", 128},
                 {"HANGEUL_CHARSET", 129},
                 {"JOHAB_CHARSET", 130},
                 {"GB2312_CHARSET", 134},
                 {"CHINESEBIG5_CHARSET", 136},
                 {"GREEK_CHARSET", 161},
                 {"TURKISH_CHARSET", 162},
                 {"VIETNAMESE_CHARSET", 163},
                 {"HEBREW_CHARSET", 177},
                 {"ARABIC_CHARSET", 178},
                 {"BALTIC_CHARSET", 186},
                 {"RUSSIAN_CHARSET", 204},
                 {"THAI_CHARSET", 222},
                 {"EASTEUROPE_CHARSET", 238},
                 {"OEM_CHARSET", 255}})
        .Color("Color", &TFont::Color, &TFont::SetColor)
        .Integer("Height", &TFont::Height, &TFont::SetHeight)
        .String("Name", &TFont::Name, &TFont::SetName)
        .Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, fpDefault)
        .Integer("Size", &TFont::Size, &TFont::SetSize)
        .Stored([](const TFont&) { return false; }) // Height says it
        .Set("Style", &TFont::Style, &TFont::SetStyle)
        .NoDefault();
    RegisterProperties<TBrush>()
        .Color("Color", &TBrush::Color, &TBrush::SetColor, clWhite)
        .Enum("Style", &TBrush::Style, &TBrush::SetStyle, bsSolid);
    RegisterProperties<TPen>()
        .Color("Color", &TPen::Color, &TPen::SetColor, clBlack)
        .Enum("Style", &TPen::Style, &TPen::SetStyle, psSolid)
        .Integer("Width", &TPen::Width, &TPen::SetWidth, 1);
    return true;
}();
} // namespace
