#pragma once
// Image lists: a strip of same-sized images drawn by index, and the change links through
// which the controls that use a list hear about its changes.

#include "vcl/Graphics.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class TCustomImageList;

// A control's subscription to an image list's changes.
class TChangeLink : public TObject {
public:
    TChangeLink() = default;
    // Leaves the list it is registered with.
    ~TChangeLink() override;

    TCustomImageList* Sender() const { return FSender; }
    void SetSender(TCustomImageList* AValue) { FSender = AValue; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }
    virtual void Change();

private:
    TCustomImageList* FSender = nullptr;
    TNotifyEvent FOnChange;
};

enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };
enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

// Images of Width × Height. A list of cd32Bit keeps each image's per-pixel alpha; the lower
// depths keep colour in that depth and a mask (opaque or transparent pixels).
class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Width() const { return FWidth; }
    // Changing the size or the colour depth clears the list.
    void SetWidth(int AValue);
    int Height() const { return FHeight; }
    void SetHeight(int AValue);
    TColorDepth ColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth AValue);
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor AValue);
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds AImage cut into Width-wide images, left to right; answers the index of the first.
    // Mask pixels that are white are transparent; without a mask, a cd32Bit list takes a
    // 32-bit image's alpha (all opaque when its alpha is all 0) and the others all opaque.
    int Add(TBitmap* AImage, TBitmap* AMask);
    // As Add, with the pixels of AMaskColor transparent (clDefault: the bottom-left pixel's).
    int AddMasked(TBitmap* AImage, TColor AMaskColor);
    // An image from 8-bit RGBA rows (a PNG's): alpha kept by cd32Bit, a lower depth keeps
    // pixels with alpha of at least 128 as opaque.
    int AddRgba(int AWidth, int AHeight, const std::vector<std::uint8_t>& ARgba);
    void Delete(int AIndex); // EListError when out of range
    void Clear();
    // The image as 8-bit RGBA (a lower depth: opaque or fully transparent pixels).
    std::vector<std::uint8_t> ImageRgba(int AIndex) const;

    // Nothing for an index outside the list. dsTransparent draws through the mask (or the
    // alpha); dsNormal fills the transparent part with BkColor unless it is clNone; itMask
    // draws the mask black on white. Disabled draws a greyed image: the 32-bit list in grey
    // with its alpha, the lower depths as the image's shape embossed in the button colours.
    void Draw(TCanvas* ACanvas, int AX, int AY, int AIndex, TDrawingStyle ADrawingStyle,
              TImageType AImageType, bool AEnabled = true);
    void Draw(TCanvas* ACanvas, int AX, int AY, int AIndex, bool AEnabled = true) {
        Draw(ACanvas, AX, AY, AIndex, dsTransparent, itImage, AEnabled);
    }

    void RegisterChanges(TChangeLink* AValue);
    void UnRegisterChanges(TChangeLink* AValue);
    // Tells every registered link; also OnChange. Drops the images resampled for other scales.
    virtual void Change();
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // The stored images: a 32-bit count, then each image as a 32-bit length and a PNG.
    std::vector<std::uint8_t> Bitmap() const;
    void SetBitmap(const std::vector<std::uint8_t>& AValue);

    // ---- Other scales
    // The images above are the list at 100 %, for 96 DPI. The list may also carry its images
    // made for other scales (APercent above 100, such as 150 and 200), a set per scale, each
    // image of the list's size at that scale: MulDiv(Width, APercent, 100) × MulDiv(Height,
    // APercent, 100). A set may hold fewer images than the list; an image it lacks is made from
    // the sets that hold it. They change nothing of Width, Height, Count, Draw or Bitmap.
    // Clear and a new size or colour depth drop them; Delete takes the image out of each set.

    // Adds to the set for APercent as AddRgba adds to the list (cut or padded to the size at
    // that scale); answers the image's index in that set.
    int AddScaledRgba(int APercent, int AWidth, int AHeight,
                      const std::vector<std::uint8_t>& ARgba);
    int ScaledCount(int APercent) const;
    // The set for APercent in the form of Bitmap(); empty data removes the set. Images of
    // another size than the one at that scale raise EInvalidGraphic and leave the list.
    std::vector<std::uint8_t> ScaledBitmap(int APercent) const;
    void SetScaledBitmap(int APercent, const std::vector<std::uint8_t>& AValue);
    // The form resource's data of the 150 % and 200 % sets.
    std::vector<std::uint8_t> Bitmap150() const { return ScaledBitmap(150); }
    void SetBitmap150(const std::vector<std::uint8_t>& AValue) { SetScaledBitmap(150, AValue); }
    std::vector<std::uint8_t> Bitmap200() const { return ScaledBitmap(200); }
    void SetBitmap200(const std::vector<std::uint8_t>& AValue) { SetScaledBitmap(200, AValue); }

    // The size an image is drawn at in a window at ADpi: MulDiv(Width, ADpi, 96) ×
    // MulDiv(Height, ADpi, 96); Width × Height at 96 DPI and below, as pictures.
    int WidthForDpi(UINT ADpi) const;
    int HeightForDpi(UINT ADpi) const;
    // Draw in a window at ADpi, choosing as TPicture::GraphicForDpi does: at 96 DPI as Draw;
    // the set made for that scale as it is; else the image of the smallest set at least as large
    // as the image at ADpi, resampled to that size (ResampleRgba), and only when none is that
    // large the largest, enlarged. A resampled image keeps the list's colour depth and is kept
    // until the list changes. The styles and disabled drawing are Draw's.
    void DrawForDpi(TCanvas* ACanvas, int AX, int AY, int AIndex, UINT ADpi,
                    TDrawingStyle ADrawingStyle, TImageType AImageType, bool AEnabled = true);
    void DrawForDpi(TCanvas* ACanvas, int AX, int AY, int AIndex, UINT ADpi, bool AEnabled = true) {
        DrawForDpi(ACanvas, AX, AY, AIndex, ADpi, dsTransparent, itImage, AEnabled);
    }
    // The image DrawForDpi draws at ADpi, as ImageRgba gives it: WidthForDpi × HeightForDpi.
    std::vector<std::uint8_t> ImageRgbaForDpi(int AIndex, UINT ADpi);

    // Copies the size, depth, colours and images, those of every scale included.
    void Assign(TPersistent* ASource) override;

private:
    struct Image {
        std::vector<std::uint32_t> Bgra; // top-down, of the size of its set; alpha straight
    };
    using ImageSet = std::vector<Image>;
    static int ScaledSide(int ASide, int APercent);
    Image Quantize(Image AImage, int AWidth) const;
    Image CellFromRgba(int AWidth, int AHeight, const std::vector<std::uint8_t>& ARgba,
                       int ACellWidth, int ACellHeight) const;
    std::vector<std::uint8_t> DataOf(const ImageSet& ASet, int AWidth, int AHeight) const;
    ImageSet ImagesFromData(const std::vector<std::uint8_t>& AValue, int AWidth, int AHeight) const;
    // The image of the set chosen for ADpi, resampled when that is needed, and its size.
    const Image& ImageForDpi(int AIndex, UINT ADpi, int& AWidth, int& AHeight);
    void Drawn(HDC ADC, int AX, int AY, const Image& AImage, int AWidth, int AHeight,
               TDrawingStyle AStyle, TImageType AType, bool AEnabled) const;

    int FWidth = 16;
    int FHeight = 16;
    TColorDepth FColorDepth = cdDeviceDependent;
    TColor FBkColor = clNone;
    ImageSet FImages;
    std::map<int, ImageSet> FScaled;                  // by percent
    std::map<std::pair<UINT, int>, Image> FResampled; // by DPI and index
    std::vector<TChangeLink*> FLinks;
    TNotifyEvent FOnChange;
    int FUpdateCount = 0;
    bool FChanged = false;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};
