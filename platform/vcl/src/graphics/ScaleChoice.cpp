/*
 * Picks the image version whose stored scale matches the DPI exactly, and otherwise works out the
 * wanted size and looks for the best version to resample from.
 */
#include "graphics/ScaleChoice.h"

namespace vcl::detail {

ScaleChoice ChooseScaledVersion(const std::vector<ScaledVersion>& AVersions, UINT ADpi) {
    if (AVersions.empty())
        return {};
    const ScaledVersion& image = AVersions.front();
    const auto asItIs = [](const ScaledVersion& AVersion) {
        return ScaleChoice{AVersion.Percent, AVersion.Width, AVersion.Height, false};
    };
    if (ADpi <= USER_DEFAULT_SCREEN_DPI || image.Width <= 0 || image.Height <= 0)
        return asItIs(image);
    // Only a DPI that is a whole percentage can match a version by scale: 120 gives 12000 / 96 =
    // 125, while 110 leaves a remainder and skips the search.
    if ((ADpi * 100) % USER_DEFAULT_SCREEN_DPI == 0) {
        const int percent = static_cast<int>(ADpi * 100 / USER_DEFAULT_SCREEN_DPI);
        for (const ScaledVersion& version : AVersions)
            if (version.Percent == percent)
                return asItIs(version);
    }

    const int width = MulDiv(image.Width, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
    const int height = MulDiv(image.Height, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
    // The smallest that is large enough, else the largest.
    const ScaledVersion* source = nullptr;
    bool sourceFits = false;
    for (const ScaledVersion& version : AVersions) {
        const bool fits = width <= version.Width && height <= version.Height;
        // A version that fits displaces any that does not, then only a narrower fit wins. For a
        // wanted width of 125, widths 100, 150, 200 select 100, then 150, and keep 150.
        if (fits ? !sourceFits || version.Width < source->Width
                 : !sourceFits && (source == nullptr || version.Width > source->Width)) {
            source = &version;
            sourceFits = fits;
        }
    }
    if (source->Width == width && source->Height == height)
        return asItIs(*source);
    return ScaleChoice{source->Percent, width, height, true};
}

} // namespace vcl::detail
