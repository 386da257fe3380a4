// Reading and writing a form resource the size of the demonstration forms: one caption-bar
// item with six 116 x 21 RGBA PNG pictures, as the toolbar's application button has.

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "vcl/Streaming.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// Builds a small component tree, a form holding a bar whose collection has one button with six
// pictures, and times turning it into resource text and back. MakeResource registers the
// properties, fills a form and writes it once, and both benchmarks start from that text.
// Registration has to come before any reading or writing, which is why it is the first step there.
// The read benchmark fills a new form on each pass, while the write benchmark reads one form and
// writes it repeatedly.
class TBenchButton : public TCollectionItem {
public:
    explicit TBenchButton(TCollection* ACollection) : TCollectionItem(ACollection) {
        for (auto& p : FPictures)
            p = std::make_unique<TPicture>();
    }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue) { FCaption = AValue; }
    // AIndex must be 0 to 5, as it is not checked. The constructor fills each slot, so callers can
    // use the result without a null test.
    TPicture* Picture(int AIndex) const {
        return FPictures[static_cast<std::size_t>(AIndex)].get();
    }

private:
    String FCaption;
    std::array<std::unique_ptr<TPicture>, 6> FPictures;
};

class TBenchBar : public TComponent {
public:
    // The collection is given the item class TBenchButton, which is what makes the cast of Add()'s
    // result in MakeResource valid.
    explicit TBenchBar(TComponent* AOwner)
        : TComponent(AOwner), FButtons(std::make_unique<TOwnedCollection>(
                                  this, TCollectionItemClass::Of<TBenchButton>())) {}
    TOwnedCollection* Buttons() const { return FButtons.get(); }

private:
    std::unique_ptr<TOwnedCollection> FButtons;
};

class TBenchForm : public TComponent {
public:
    TBenchForm() : TComponent(nullptr) {}
    TBenchBar* bar = nullptr;
};

void Register() {
    // Both benchmarks reach this through MakeResource. The static initialiser runs the
    // registrations on the first call only.
    static const bool done = [] {
        auto picture = [](int AIndex) {
            // The index is captured by value because the getter outlives this call's parameter.
            return [AIndex](const TBenchButton& B) { return B.Picture(AIndex); };
        };
        RegisterProperties<TBenchButton, TCollectionItem>()
            .String("Caption", &TBenchButton::Caption, &TBenchButton::SetCaption)
            .Object("Picture", picture(0))
            .Object("PictureHovered", picture(1))
            .Object("PictureDown", picture(2))
            .Object("PictureSmall", picture(3))
            .Object("PictureSmallHovered", picture(4))
            .Object("PictureSmallDown", picture(5));
        RegisterProperties<TBenchBar, TComponent>().Collection("Buttons", &TBenchBar::Buttons);
        RegisterProperties<TBenchForm, TComponent>().Field("bar", &TBenchForm::bar);
        return true;
    }();
    (void)done;
}

// A soft gradient with a varying alpha, so the PNG data is of a realistic size.
std::string MakeResource() {
    Register();
    TBenchForm form;
    form.SetName(u"frmBench");
    auto* bar = new TBenchBar(&form);
    // The same name as the field registered for TBenchForm.
    bar->SetName(u"bar");
    auto* button = static_cast<TBenchButton*>(bar->Buttons()->Add());
    button->SetCaption(u"Demo app");
    for (int i = 0; i < 6; ++i) {
        constexpr int kWidth = 116, kHeight = 21;
        std::vector<std::uint8_t> rgba(kWidth * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kWidth + x) * 4)];
                // The i term makes the six pictures differ. Values past 255 wrap: x = 115 in
                // picture 5 gives 330, stored as 74.
                p[0] = static_cast<std::uint8_t>(x * 2 + i * 20);
                p[1] = static_cast<std::uint8_t>(y * 12);
                p[2] = static_cast<std::uint8_t>(255 - x * 2);
                p[3] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
            }
        }
        TPngImage png;
        png.SetPixels(kWidth, kHeight, std::move(rgba));
        button->Picture(i)->SetGraphic(&png);
    }
    return TWriter::WriteRootComponent(&form);
}

void BM_ReadFormResource(benchmark::State& AState) {
    const std::string text = MakeResource();
    for (auto _ : AState) {
        // Declared inside the loop so each read starts from an empty form. Making and destroying
        // the form is therefore timed too.
        TBenchForm form;
        TReader::ReadRootComponent(&form, text);
        benchmark::DoNotOptimize(form.bar);
    }
    AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * text.size()));
}
BENCHMARK(BM_ReadFormResource);

void BM_WriteFormResource(benchmark::State& AState) {
    const std::string text = MakeResource();
    TBenchForm form;
    // Relies on MakeResource above having registered the properties.
    TReader::ReadRootComponent(&form, text);
    for (auto _ : AState) {
        std::string written = TWriter::WriteRootComponent(&form);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteFormResource);

} // namespace

BENCHMARK_MAIN();
