#pragma once
// Which version of an image to draw in a window at some DPI when the image comes in versions
// made for several scales. Pictures and image lists choose by this one rule, so a picture and
// an image-list image of the same art look alike at every scale.

#include "winutil/Win32.h"

#include <vector>

namespace vcl::detail {

// One version of an image: the scale it was made for (100 for the image itself) and its size.
struct ScaledVersion {
    int Percent = 100;
    int Width = 0;
    int Height = 0;
};

// The version to draw from and the size to draw at; Resampled when the two sizes differ.
struct ScaleChoice {
    int Percent = 100;
    int Width = 0;
    int Height = 0;
    bool Resampled = false;
};

// AVersions begins with the image itself (100 %). At 96 DPI or below, or for an empty image,
// the image as it is. Otherwise the version made for the scale ADpi stands for (120 is 125 %,
// 144 is 150 %), as it is; else the image's size at ADpi (MulDiv by ADpi / 96) taken from the
// smallest version at least that large, and only when none is that large from the largest.
ScaleChoice ChooseScaledVersion(const std::vector<ScaledVersion>& AVersions, UINT ADpi);

} // namespace vcl::detail
