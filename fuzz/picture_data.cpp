// The picture data of a TPicture property (the graphic's class name, then its data), as the
// form reader hands it over; a picture that loads is drawn and written back.
#include "fuzz_support.h"

#include "vcl/Graphics.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kivo::fuzz::StartDesktop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    kivo::fuzz::GdiBalance balance;
    TPicture picture;
    try {
        picture.SetData(std::vector<std::uint8_t>(AData, AData + ASize));
    } catch (const Exception&) {
        return 0;
    }
    if (picture.Graphic() == nullptr)
        return 0;
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(24, 24);
    target.Canvas()->StretchDraw(Rect(0, 0, 24, 24), picture.Graphic());
    const std::vector<std::uint8_t> written = picture.Data();
    TPicture again;
    again.SetData(written); // what was written must read back
    return 0;
}
