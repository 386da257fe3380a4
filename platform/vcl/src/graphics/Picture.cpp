// TPicture: one owned graphic of any registered class, its versions for other scales, and
// their form-resource data.
#include "vcl/Graphics.h"

#include "vcl/PngImage.h"

#include "graphics/ScaleChoice.h"

#include <algorithm>

using vcl::detail::ChooseScaledVersion;
using vcl::detail::ScaleChoice;
using vcl::detail::ScaledVersion;

namespace {

// The class name as a length-prefixed string, then the graphic's data; empty for nil.
std::vector<std::uint8_t> GraphicData(TGraphic* AGraphic) {
    std::vector<std::uint8_t> data;
    // Nil becomes empty data, which GraphicFromData reads back as nil, so a picture without a
    // graphic survives the round trip.
    if (AGraphic == nullptr)
        return data;
    const std::string name = AGraphic->ClassNameUtf8();
    // The length is stored in a single byte, so a longer name could not be written without being
    // cut. A 7-letter name takes bytes 0 to 7, and the graphic's own data starts at byte 8.
    if (name.size() > 255)
        throw EInvalidGraphic("Picture class name too long: " + name);
    TMemoryStream stream;
    const auto length = static_cast<std::uint8_t>(name.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteBuffer(name.data(), name.size());
    AGraphic->WriteData(stream);
    return stream.TakeData();
}

// The graphic such data describes; nil for empty data.
std::unique_ptr<TGraphic> GraphicFromData(const std::vector<std::uint8_t>& AValue) {
    if (AValue.empty())
        return nullptr;
    const std::size_t length = AValue[0];
    // Checked before the name is sliced out: with a length byte of 7 the data needs at least 8
    // bytes. Exactly 8 passes, and ReadData then gets an empty stream.
    if (length == 0 || 1 + length > AValue.size())
        throw EInvalidGraphic("Picture data is not valid");
    const std::string name(AValue.begin() + 1,
                           AValue.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    std::unique_ptr<TGraphic> graphic = CreateGraphic(name);
    if (!graphic)
        throw EInvalidGraphic("Unknown picture format " + name);
    TMemoryStream stream(std::vector<std::uint8_t>(
        AValue.begin() + 1 + static_cast<std::ptrdiff_t>(length), AValue.end()));
    graphic->ReadData(stream);
    return graphic;
}

// Builds a fresh object of the same registered class and fills it through Assign, so the caller
// keeps its own graphic. Nil gives nil; a class that CreateGraphic doesn't know raises
// EInvalidGraphic.
std::unique_ptr<TGraphic> CopyOf(TGraphic* AValue) {
    if (AValue == nullptr)
        return nullptr;
    std::unique_ptr<TGraphic> copy = CreateGraphic(AValue->ClassNameUtf8());
    if (!copy)
        throw EInvalidGraphic("Unknown picture format " + AValue->ClassNameUtf8());
    copy->Assign(AValue);
    return copy;
}

} // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

// Runs both as the change handler of the owned graphics and by direct call from the setters. The
// resampled images derive from those graphics, so they are dropped before FOnChange lets a
// listener ask for new ones. Pointers to resampled images from GraphicForDpi die here.
void TPicture::Changed(TObject*) {
    FResampled.clear();
    if (FOnChange)
        FOnChange(this);
}

// Hooks the change handler and takes ownership, which frees the previous graphic. It doesn't
// notify, so every caller follows it with Changed, or stale resampled images would remain.
void TPicture::TakeGraphic(std::unique_ptr<TGraphic> AGraphic) {
    if (AGraphic)
        AGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    FGraphic = std::move(AGraphic);
}

void TPicture::SetGraphic(TGraphic* AValue) {
    if (AValue == FGraphic.get() && AValue != nullptr)
        return;
    // The copy is complete before the old graphic is released, so if CopyOf throws, the picture is
    // unchanged.
    TakeGraphic(CopyOf(AValue));
    Changed(this);
}

// Never returns nil: a graphic of another class, or none, is replaced by a new empty bitmap and
// the change is reported. Calling this on a picture that holds a PNG therefore discards the PNG.
TBitmap* TPicture::Bitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return bitmap;
    TakeGraphic(std::make_unique<TBitmap>());
    Changed(this);
    return static_cast<TBitmap*>(FGraphic.get());
}

std::vector<std::uint8_t> TPicture::Data() const {
    return GraphicData(FGraphic.get());
}

void TPicture::SetData(const std::vector<std::uint8_t>& AValue) {
    TakeGraphic(GraphicFromData(AValue));
    Changed(this);
}

// ---- Other scales ------------------------------------------------------------------------------

void TPicture::SetScaledGraphic(int APercent, TGraphic* AValue) {
    // 100 is the key GraphicForDpi gives to FGraphic itself, so it can't also be a key in FScaled.
    if (APercent <= 100)
        throw EInvalidGraphic("A picture's other scales are above 100 %");
    auto it = FScaled.find(APercent);
    if (it != FScaled.end() && it->second.get() == AValue)
        return;
    if (std::unique_ptr<TGraphic> copy = CopyOf(AValue)) {
        copy->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
        FScaled[APercent] = std::move(copy);
    } else {
        // A nil graphic removes the version; Assign relies on this.
        FScaled.erase(APercent);
    }
    Changed(this);
}

TGraphic* TPicture::ScaledGraphic(int APercent) const {
    auto it = FScaled.find(APercent);
    return it != FScaled.end() ? it->second.get() : nullptr;
}

std::vector<std::uint8_t> TPicture::ScaledData(int APercent) const {
    return GraphicData(ScaledGraphic(APercent));
}

void TPicture::SetScaledData(int APercent, const std::vector<std::uint8_t>& AValue) {
    std::unique_ptr<TGraphic> graphic = GraphicFromData(AValue);
    // SetScaledGraphic stores its own copy, so the decoded graphic is only a temporary. Empty data
    // decodes to nil and removes the version.
    SetScaledGraphic(APercent, graphic.get());
}

// Picks the best version for the DPI and resamples it only when the choice asks for that. The
// picture keeps ownership of whatever is returned.
TGraphic* TPicture::GraphicForDpi(UINT ADpi) const {
    if (!FGraphic)
        return nullptr;
    std::vector<ScaledVersion> versions{{100, FGraphic->Width(), FGraphic->Height()}};
    for (const auto& entry : FScaled)
        versions.push_back({entry.first, entry.second->Width(), entry.second->Height()});
    const ScaleChoice choice = ChooseScaledVersion(versions, ADpi);
    TGraphic* source = choice.Percent == 100 ? FGraphic.get() : ScaledGraphic(choice.Percent);
    if (!choice.Resampled)
        return source;
    // The cache is keyed by DPI alone, which holds because Changed empties it whenever a source
    // graphic changes.
    if (auto it = FResampled.find(ADpi); it != FResampled.end())
        return it->second.get();
    TPngImage png;
    png.Assign(source);
    auto resampled = std::make_unique<TPngImage>();
    resampled->SetPixels(
        choice.Width, choice.Height,
        ResampleRgba(png.Pixels(), png.Width(), png.Height(), choice.Width, choice.Height));
    TGraphic* result = resampled.get();
    FResampled[ADpi] = std::move(resampled);
    return result;
}

void TPicture::Assign(TPersistent* ASource) {
    if (ASource == nullptr) {
        SetGraphic(nullptr);
        // Each call erases the first entry, so the loop ends, and each one also reports a change.
        while (!FScaled.empty())
            SetScaledGraphic(FScaled.begin()->first, nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(ASource)) {
        if (picture == this)
            return;
        SetGraphic(picture->Graphic());
        // The percents are gathered first because SetScaledGraphic alters FScaled, which must not
        // happen while iterating over it. Taking both sides also removes versions the source
        // lacks: with 150 here and 200 in the source, 150 gets nil and is erased, and 200 is
        // copied.
        std::vector<int> percents;
        for (const auto& entry : FScaled)
            percents.push_back(entry.first);
        for (const auto& entry : picture->FScaled)
            percents.push_back(entry.first);
        for (int percent : percents)
            SetScaledGraphic(percent, picture->ScaledGraphic(percent));
    } else if (auto* graphic = dynamic_cast<TGraphic*>(ASource)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(ASource);
    }
}

void TPicture::AssignTo(TPersistent* ADest) {
    if (auto* graphic = dynamic_cast<TGraphic*>(ADest); graphic && FGraphic) {
        graphic->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(ADest);
}

namespace {
// The initializer runs during static initialization and registers the properties as a side effect;
// the value only gives it something to initialize.
const bool kRegistered = [] {
    RegisterProperties<TPicture>()
        .Binary("Data", &TPicture::Data, &TPicture::SetData)
        .Binary("Data150", &TPicture::Data150, &TPicture::SetData150)
        .Binary("Data200", &TPicture::Data200, &TPicture::SetData200);
    return true;
}();
} // namespace
