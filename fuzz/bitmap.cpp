// The bitmap reader (BMP files of every depth): a file loads or raises; one that loads is
// drawn, saved, and loads again to the same size and format.
#include "fuzz_support.h"

#include "vcl/Graphics.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kivo::fuzz::StartDesktop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    kivo::fuzz::GdiBalance balance;
    TBitmap bitmap;
    TMemoryStream stream(std::vector<std::uint8_t>(AData, AData + ASize));
    try {
        bitmap.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (bitmap.Empty())
        return 0;
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(8, 8);
    target.Canvas()->StretchDraw(Rect(0, 0, 8, 8), &bitmap);
    TMemoryStream saved;
    bitmap.SaveToStream(saved);
    TMemoryStream in(saved.Data());
    TBitmap again;
    again.LoadFromStream(in);
    if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height() ||
        again.PixelFormat() != bitmap.PixelFormat())
        std::abort();
    return 0;
}
