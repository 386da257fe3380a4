// The process's GDI object count on the real system (winutil::LiveGdiObjects), after the
// objects the system makes for itself the first time a process draws.
#include "image_compare.h"

#include "winutil/GuiObjects.h"

#include <wincodec.h>

namespace kivo::test {

namespace {

// The system makes some objects of its own the first time a process draws (the display
// driver's, the default font's, the screen DC it caches for GetDC, the system colour brushes,
// the imaging component's);
// made once before the first count, they are not a test's.
void DrawOnce() {
    static const bool drawn = [] {
        // The imaging component (the PNG codec), whose first start in a process leaves objects
        // of the system's behind.
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            IWICImagingFactory* factory = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory,
                                           reinterpret_cast<void**>(&factory))))
                factory->Release();
            CoUninitialize();
        }
        // The system colour brushes, which Wine makes the first time each is asked for.
        for (int color = 0; color <= COLOR_MENUBAR; ++color)
            GetSysColorBrush(color);
        HDC screen = GetDC(nullptr);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
        HGDIOBJ old = SelectObject(dc, bitmap);
        TextOutW(dc, 0, 0, L"x", 1);
        // The first text in a face the system has not drawn yet (the library's default face).
        HFONT font =
            CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, L"x", 1, &extent);
        TextOutW(dc, 0, 0, L"x", 1);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return true;
    }();
    (void)drawn;
}

} // namespace

std::optional<std::size_t> LiveGdiObjects() {
    DrawOnce();
    return winutil::LiveGdiObjects();
}

} // namespace kivo::test
