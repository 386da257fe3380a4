#pragma once
// Drawing: fonts, brushes and pens that own their GDI handles, canvases that select them
// into a device context, and the graphics a picture can hold (bitmaps, and PNG images in
// vcl/PngImage.h).
//
// Handles are made on demand and freed on change and in the destructor. A canvas selects its
// font and brush when a drawing call needs them and puts the DC's original objects back when
// its handle changes or it is destroyed, so no GDI object outlives its owner.

#include "vcl/Classes.h"
#include "vcl/Streams.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TBitmap;

// The RGB value of a colour: system colours through GetSysColor, clNone and clDefault as
// the platform answers them (clNone white, clDefault black).
COLORREF ColorToRGB(TColor AColor);

// ---- Fonts, brushes, pens --------------------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;

// What fonts, brushes and pens share: a change notification.
class TGraphicsObject : public TPersistent {
public:
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }

protected:
    void Changed();

private:
    TNotifyEvent FOnChange;
};

class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;

    const String& Name() const { return FName; }
    void SetName(const String& AValue);
    // Pixels: negative is the character height, positive the cell height.
    int Height() const { return FHeight; }
    void SetHeight(int AValue);
    // Points at 96 DPI: Height = -Size * 96 / 72.
    int Size() const;
    void SetSize(int AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles AValue);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset AValue);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch AValue);

    // Made on demand from the properties; valid until the next change.
    HFONT Handle();
    // Takes the properties of a font handle (a copy of its LOGFONTW; the handle stays the
    // caller's).
    void SetHandle(HFONT AValue);
    LOGFONTW LogFont() const;

    void Assign(TPersistent* ASource) override;

private:
    void Change();
    void FreeHandle();

    String FName;
    int FHeight;
    TColor FColor;
    TFontStyles FStyle;
    TFontCharset FCharset;
    TFontPitch FPitch = fpDefault;
    HFONT FHandle = nullptr;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle AValue);
    // A solid brush of the colour, or the stock hollow brush for bsClear.
    HBRUSH Handle();

    void Assign(TPersistent* ASource) override;

private:
    void Change();
    void FreeHandle();

    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    HBRUSH FHandle = nullptr;
};

enum TPenStyle { psSolid, psClear };

// The platform draws no lines the components need; the pen only carries its settings.
class TPen : public TGraphicsObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    int Width() const { return FWidth; }
    void SetWidth(int AValue);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle AValue);
    void Assign(TPersistent* ASource) override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

// ---- TCanvas ---------------------------------------------------------------------------------

class TGraphic;

class TCanvas : public TPersistent {
public:
    TCanvas();
    // Puts the DC's original objects back; the DC itself belongs to whoever set it.
    ~TCanvas() override;

    // The DC to draw on, with the canvas's font and brush selected (and the text colour, the
    // background colour and mode set from them). A canvas that makes its own DC (a bitmap's)
    // makes it here. Raises OnChanging, as the caller is about to draw.
    HDC Handle();
    void SetHandle(HDC AValue);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() { return FFont.get(); }
    void SetFont(TFont* AValue) { FFont->Assign(AValue); }
    TBrush* Brush() { return FBrush.get(); }
    void SetBrush(TBrush* AValue) { FBrush->Assign(AValue); }
    TPen* Pen() { return FPen.get(); }
    void SetPen(TPen* AValue) { FPen->Assign(AValue); }

    // The graphic at its natural size with its top-left at (AX, AY); nothing for nil.
    void Draw(int AX, int AY, TGraphic* AGraphic);
    // The graphic scaled to ARect.
    void StretchDraw(const TRect& ARect, TGraphic* AGraphic);
    void FillRect(const TRect& ARect);
    void TextOut(int AX, int AY, const String& AText);
    // The text at (AX, AY), clipped to ARect; ARect is filled first unless the brush is clear.
    void TextRect(const TRect& ARect, int AX, int AY, const String& AText);
    SIZE TextExtent(const String& AText);
    int TextWidth(const String& AText) { return TextExtent(AText).cx; }
    int TextHeight(const String& AText) { return TextExtent(AText).cy; }
    TColor Pixels(int AX, int AY);
    void SetPixels(int AX, int AY, TColor AValue);

    // Before and after every drawing call.
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }
    const TNotifyEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TNotifyEvent& AValue) { FOnChanging = AValue; }

protected:
    // Called when Handle is asked for and none is set.
    virtual void CreateHandle() {}
    // Called on every Handle access, after CreateHandle.
    virtual void HandleAccessed() {}
    void Changing();
    void Changed();
    // The DC without selecting anything into it.
    HDC RequireHandle();
    // Puts back the original font and brush of the DC.
    void DeselectHandles();

private:
    void FontChanged(TObject* Sender);
    void BrushChanged(TObject* Sender);
    void RequireFont();
    void RequireBrush();

    HDC FHandle = nullptr;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;
    HGDIOBJ FOriginalFont = nullptr;  // set while our font is selected
    HGDIOBJ FOriginalBrush = nullptr; // set while our brush is selected
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};

// ---- TGraphic --------------------------------------------------------------------------------

// The largest width or height a picture read from a stream may have (a BMP or PNG file, picture
// data in a form resource, an image list's images). A larger one raises EInvalidGraphic before
// anything is allocated for its pixels; a graphic sized in code has no such limit.
constexpr int MaxResourceImageSide = 4096;

class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int AValue) = 0;
    virtual void SetHeight(int AValue) = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool AValue);
    bool Modified() const { return FModified; }
    void SetModified(bool AValue);

    // The graphic's own file format. A stream that is not one, or holds an image larger than
    // MaxResourceImageSide, raises EInvalidGraphic.
    virtual void LoadFromStream(TStream& AStream) = 0;
    virtual void SaveToStream(TStream& AStream) = 0;
    // What a picture's "Data" holds after the class name; the file format unless a class
    // says otherwise.
    virtual void ReadData(TStream& AStream) { LoadFromStream(AStream); }
    virtual void WriteData(TStream& AStream) { SaveToStream(AStream); }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }

protected:
    friend class TCanvas;
    // Draws into ARect of ACanvas, scaled when ARect is not the graphic's size.
    virtual void Draw(TCanvas* ACanvas, const TRect& ARect) = 0;
    virtual void Changed();

private:
    bool FTransparent = false;
    bool FModified = false;
    TNotifyEvent FOnChange;
};

// Graphic classes by name, as a picture's data names them.
using TGraphicFactory = TGraphic* (*)();
void RegisterGraphicClass(const std::string& AClassName, TGraphicFactory AFactory);
// A new graphic of that class, or nullptr when no class has the name.
std::unique_ptr<TGraphic> CreateGraphic(const std::string& AClassName);

// ---- TBitmap ---------------------------------------------------------------------------------

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode { tmAuto, tmFixed };

// A device-independent bitmap. pf32bit and pfDevice rows are the DIB section's own 32-bit
// rows. The platform's DIB sections are 32-bit only, so a lower depth keeps its rows in
// its own format (a row of 3 bytes a pixel for pf24bit, padded to 4 bytes; palette indices
// for pf1bit to pf8bit) and converts them to and from the 32-bit DIB its canvas draws on:
// rows changed through ScanLine reach the DIB at the next handle use, and canvas drawing
// reaches the rows at the next ScanLine. Row pointers stay valid until the size or format
// changes.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // A new bitmap of the size, filled with Canvas.Brush, with the old pixels copied in
    // at the top left. A negative height makes a top-down bitmap of that height.
    void SetWidth(int AValue) override;
    void SetHeight(int AValue) override;
    void SetSize(int AWidth, int AHeight);
    // True for a top-down bitmap, whose first row in memory is the top row.
    bool TopDown() const { return FTopDown; }

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels; a lower depth maps each colour to its nearest.
    void SetPixelFormat(TPixelFormat AValue);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    // afDefined to afPremultiplied premultiplies the pixels in place; the reverse undoes it.
    // From afIgnored the pixels are taken as they are.
    void SetAlphaFormat(TAlphaFormat AValue);

    // The row ARow counted from the top, in the pixel format's layout; EInvalidGraphic when
    // ARow is outside the bitmap.
    void* ScanLine(int ARow);
    // Bytes per row: the pixel format's bits per pixel times Width, padded to 4 bytes.
    int RowBytes() const;

    TCanvas* Canvas();
    // The DIB section (nullptr while empty).
    HBITMAP Handle();

    TColor TransparentColor();
    void SetTransparentColor(TColor AValue);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode AValue);

    // BMP files of 1, 4, 8, 16, 24 and 32 bits; saved in the bitmap's own depth.
    void LoadFromStream(TStream& AStream) override;
    void SaveToStream(TStream& AStream) override;
    // Picture data: a 32-bit byte count, then the BMP file.
    void ReadData(TStream& AStream) override;
    void WriteData(TStream& AStream) override;

    void Assign(TPersistent* ASource) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& ARect) override;

private:
    class TBitmapCanvas;
    friend class TBitmapCanvas;
    struct Storage;

    void Resize(int AWidth, int AHeight, bool ATopDown);
    std::unique_ptr<Storage> Allocate(int AWidth, int AHeight, bool ATopDown,
                                      TPixelFormat AFormat) const;
    void Install(std::unique_ptr<Storage> AStorage, int AWidth, int AHeight, bool ATopDown,
                 TPixelFormat AFormat);
    std::uint8_t* DibRow(int ARow) const;
    std::uint8_t* OwnRow(int ARow) const;
    // Brings the rows in the pixel format and the DIB together.
    void SyncRowsFromDib();
    void SyncDibFromRows();
    void EncodeAll();
    void DecodeAll();
    // The DIB holds the pixels as the pixel format gives them: ready to be drawn or read.
    void PrepareDib();
    HDC SourceDC();
    void CanvasAccessed();
    void CanvasChanged(TObject* Sender);
    bool HasOwnRows() const;

    int FWidth = 0;
    int FHeight = 0;
    bool FTopDown = false;
    TPixelFormat FPixelFormat = pfDevice;
    TAlphaFormat FAlphaFormat = afIgnored;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<Storage> FStorage;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

// ---- TPicture --------------------------------------------------------------------------------

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Stores a copy of AValue (nil clears the picture).
    void SetGraphic(TGraphic* AValue);
    // The graphic as a bitmap; a picture without a graphic (or with another kind) gets a
    // new empty bitmap.
    TBitmap* Bitmap();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The graphic class name as a length-prefixed string, then the graphic's data; empty
    // when there is no graphic. An unknown class name or a broken image raises
    // EInvalidGraphic and leaves the picture as it was.
    std::vector<std::uint8_t> Data() const;
    void SetData(const std::vector<std::uint8_t>& AValue);

    // ---- Other scales
    // The graphic is the picture at 100 %, for 96 DPI. A picture may also carry versions drawn
    // for other scales (APercent above 100, such as 150 and 200), each at its own size: copies
    // are kept, nil removes one. They change nothing of Graphic(), Width() or Height().
    void SetScaledGraphic(int APercent, TGraphic* AValue);
    TGraphic* ScaledGraphic(int APercent) const;
    // What to draw in a window at ADpi: Graphic() at 96; the version made for that scale when
    // there is one (used as it is); otherwise the smallest version at least as large as the
    // graphic scaled to ADpi (the graphic itself among them), resampled to that size, and only
    // when none is that large the largest, enlarged. Nil without a graphic. A resampled one
    // is an RGBA TPngImage, kept until the picture changes.
    TGraphic* GraphicForDpi(UINT ADpi) const;
    // The form resource's data of the 150 % and 200 % versions, in the form of Data().
    std::vector<std::uint8_t> Data150() const { return ScaledData(150); }
    void SetData150(const std::vector<std::uint8_t>& AValue) { SetScaledData(150, AValue); }
    std::vector<std::uint8_t> Data200() const { return ScaledData(200); }
    void SetData200(const std::vector<std::uint8_t>& AValue) { SetScaledData(200, AValue); }

    // Copies the graphic and every scaled version of another picture.
    void Assign(TPersistent* ASource) override;

    // Raised on every change of the picture or of its graphic.
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }

protected:
    void AssignTo(TPersistent* ADest) override;

private:
    void Changed(TObject* Sender);
    void TakeGraphic(std::unique_ptr<TGraphic> AGraphic);
    std::vector<std::uint8_t> ScaledData(int APercent) const;
    void SetScaledData(int APercent, const std::vector<std::uint8_t>& AValue);

    std::unique_ptr<TGraphic> FGraphic;
    std::map<int, std::unique_ptr<TGraphic>> FScaled;             // by percent
    mutable std::map<UINT, std::unique_ptr<TGraphic>> FResampled; // by DPI
    TNotifyEvent FOnChange;
};

// ---- Gradients -------------------------------------------------------------------------------

enum TGradientDirection { gdHorizontal, gdVertical };

// From AStartColor at the left (or top) of ARect to AEndColor at its right (or bottom).
void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection ADirection);
