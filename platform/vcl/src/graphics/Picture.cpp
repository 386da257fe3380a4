// TPicture: one owned graphic of any registered class, and its form-resource data.
#include "vcl/Graphics.h"

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
    if (FOnChange)
        FOnChange(this);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> AGraphic) {
    if (AGraphic)
        AGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    FGraphic = std::move(AGraphic);
}

void TPicture::SetGraphic(TGraphic* AValue) {
    if (AValue == FGraphic.get() && AValue != nullptr)
        return;
    std::unique_ptr<TGraphic> copy;
    if (AValue != nullptr) {
        copy = CreateGraphic(AValue->ClassNameUtf8());
        if (!copy)
            throw EInvalidGraphic("Unknown picture format " + AValue->ClassNameUtf8());
        copy->Assign(AValue);
    }
    TakeGraphic(std::move(copy));
    Changed(this);
}

TBitmap* TPicture::Bitmap() {
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return bitmap;
    TakeGraphic(std::make_unique<TBitmap>());
    Changed(this);
    return static_cast<TBitmap*>(FGraphic.get());
}

std::vector<std::uint8_t> TPicture::Data() const {
    std::vector<std::uint8_t> data;
    if (!FGraphic)
        return data;
    const std::string name = FGraphic->ClassNameUtf8();
    if (name.size() > 255)
        throw EInvalidGraphic("Picture class name too long: " + name);
    TMemoryStream stream;
    const auto length = static_cast<std::uint8_t>(name.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteBuffer(name.data(), name.size());
    FGraphic->WriteData(stream);
    return stream.TakeData();
}

void TPicture::SetData(const std::vector<std::uint8_t>& AValue) {
    if (AValue.empty()) {
        TakeGraphic(nullptr);
        Changed(this);
        return;
    }
    const std::size_t length = AValue[0];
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
    TakeGraphic(std::move(graphic));
    Changed(this);
}

void TPicture::Assign(TPersistent* ASource) {
    if (ASource == nullptr) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(ASource)) {
        if (picture != this)
            SetGraphic(picture->Graphic());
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
const bool kRegistered = [] {
    RegisterProperties<TPicture>().Binary("Data", &TPicture::Data, &TPicture::SetData);
    return true;
}();
} // namespace
