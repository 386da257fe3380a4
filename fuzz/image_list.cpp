// The image-list stream (the Bitmap property: a count, then each image as a length-prefixed
// PNG). The first byte picks the list's cell size and colour depth, as the properties before
// Bitmap in a form resource would; a list that reads is drawn and written back.
#include "fuzz_support.h"

#include "vcl/ImgList.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kivo::fuzz::StartDesktop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    if (ASize == 0)
        return 0;
    kivo::fuzz::GdiBalance balance;
    static const int kSides[] = {16, 32, 24, 48};
    static const TColorDepth kDepths[] = {cd32Bit, cd24Bit, cd8Bit, cd4Bit};
    TImageList list(nullptr);
    list.SetColorDepth(kDepths[AData[0] & 3]);
    list.SetWidth(kSides[(AData[0] >> 2) & 3]);
    list.SetHeight(kSides[(AData[0] >> 4) & 3]);
    try {
        list.SetBitmap(std::vector<std::uint8_t>(AData + 1, AData + ASize));
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(list.Width(), list.Height());
    for (int i = 0; i < list.Count(); ++i)
        list.Draw(target.Canvas(), 0, 0, i, i % 2 == 0);
    TImageList again(nullptr);
    again.SetColorDepth(list.ColorDepth());
    again.SetWidth(list.Width());
    again.SetHeight(list.Height());
    again.SetBitmap(list.Bitmap()); // what was written must read back
    if (again.Count() != list.Count())
        std::abort();
    return 0;
}
