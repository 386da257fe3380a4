// The process's GDI object count on the real system.
//
// Windows answers GetGuiResources. Wine leaves that call unimplemented (0 and
// ERROR_CALL_NOT_IMPLEMENTED) but keeps the process's GDI handle table where Windows kept it,
// in shared memory named by the PEB (GdiSharedHandleTable), one 24-byte entry per handle with
// its object type; counting the entries in use gives the same number the leak checks need.
#include "image_compare.h"

#include <wincodec.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

namespace kivo::test {

namespace {

struct HandleEntry {
    std::uint64_t Object;
    std::uint32_t Owner;
    std::uint16_t Unique;
    std::uint8_t Type; // 0: a free entry
    std::uint8_t Flags;
    std::uint64_t UserPointer;
};
static_assert(sizeof(HandleEntry) == 24);

constexpr std::size_t HandleTableEntries = 0x10000;
constexpr std::size_t PebGdiSharedHandleTable = 0xF8; // x64

std::optional<std::size_t> CountHandleTable() {
    PROCESS_BASIC_INFORMATION process{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process,
                                  sizeof process, nullptr) != 0 ||
        process.PebBaseAddress == nullptr)
        return std::nullopt;
    const auto* peb = reinterpret_cast<const std::uint8_t*>(process.PebBaseAddress);
    const auto* table = *reinterpret_cast<const HandleEntry* const*>(peb + PebGdiSharedHandleTable);
    if (table == nullptr)
        return std::nullopt;
    std::size_t live = 0;
    for (std::size_t i = 0; i < HandleTableEntries; ++i)
        live += table[i].Type != 0 ? 1 : 0;
    return live;
}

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
    SetLastError(ERROR_SUCCESS);
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
        return count;
    return CountHandleTable();
}

} // namespace kivo::test
