// The PNG loader: a stream loads or raises; one that loads saves and loads again to the same
// pixels.
#include "fuzz_support.h"

#include "vcl/PngImage.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kivo::fuzz::StartDesktop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    kivo::fuzz::GdiBalance balance;
    TPngImage image;
    TMemoryStream stream(std::vector<std::uint8_t>(AData, AData + ASize));
    try {
        image.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (image.Pixels().size() != std::size_t(image.Width()) * image.Height() * 4)
        std::abort();
    const std::vector<std::uint8_t> encoded =
        EncodePng(image.Width(), image.Height(), image.Pixels().data());
    TPngImage again;
    TMemoryStream in(encoded);
    again.LoadFromStream(in);
    if (again.Pixels() != image.Pixels())
        std::abort();
    return 0;
}
