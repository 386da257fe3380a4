// The process's GDI and USER object counts on the real system, and on Wine.
#include "winutil/GuiObjects.h"

#include "winutil/Win32.h"

#include <winternl.h>

#include <cstdint>

namespace winutil {

namespace {

// GetGuiResources where the system implements it; empty on Wine, which answers 0 with
// ERROR_CALL_NOT_IMPLEMENTED.
std::optional<std::size_t> AskTheSystem(DWORD AKind) {
    SetLastError(ERROR_SUCCESS);
    const DWORD count = GetGuiResources(GetCurrentProcess(), AKind);
    if (count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED)
        return std::nullopt;
    return count;
}

// ---- GDI objects on Wine --------------------------------------------------------------------
// Wine keeps the process's GDI handle table where Windows kept it, in shared memory named by the
// PEB (GdiSharedHandleTable), one 24-byte entry per handle with its object type; the entries in
// use are the live objects.
struct GdiHandleEntry {
    std::uint64_t Object;
    std::uint32_t Owner;
    std::uint16_t Unique;
    std::uint8_t Type; // 0: a free entry
    std::uint8_t Flags;
    std::uint64_t UserPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);

constexpr std::size_t kGdiHandleEntries = 0x10000;
constexpr std::size_t kPebGdiSharedHandleTable = 0xF8; // x64

std::optional<std::size_t> CountGdiHandleTable() {
    PROCESS_BASIC_INFORMATION process{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process,
                                  sizeof process, nullptr) != 0 ||
        process.PebBaseAddress == nullptr)
        return std::nullopt;
    const auto* peb = reinterpret_cast<const std::uint8_t*>(process.PebBaseAddress);
    const auto* table =
        *reinterpret_cast<const GdiHandleEntry* const*>(peb + kPebGdiSharedHandleTable);
    if (table == nullptr)
        return std::nullopt;
    std::size_t live = 0;
    for (std::size_t i = 0; i < kGdiHandleEntries; ++i)
        live += table[i].Type != 0 ? 1 : 0;
    return live;
}

// ---- USER objects on Wine -------------------------------------------------------------------
// Wine's USER handles are an index into the process's table of its own objects in the low word
// and a generation in the high word, and a handle whose high word is 0 matches any generation.
// Menus, cursors and icons are looked up in that table alone, so probing every index with such
// a handle finds them (some 6 ms for the whole table). Windows are counted by enumerating them
// instead: for an index the process does not hold, a window lookup asks the Wine server, and
// probing the whole table that way takes over a second.
constexpr std::uintptr_t kFirstUserHandle = 0x0020;
constexpr std::uintptr_t kLastUserHandle = 0xFFEF;

// The user32 export that finds a cursor or icon by its handle without copying anything
// (GetIconInfo would make bitmaps for each one found).
using GetCursorFrameInfoFn = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

GetCursorFrameInfoFn CursorFrameInfo() {
    static const auto function = reinterpret_cast<GetCursorFrameInfoFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    return function;
}

std::size_t CountMenusAndIcons(GetCursorFrameInfoFn AIsIcon) {
    std::size_t live = 0;
    for (std::uintptr_t handle = kFirstUserHandle; handle <= kLastUserHandle; handle += 2) {
        DWORD rate = 0, steps = 0;
        if (IsMenu(reinterpret_cast<HMENU>(handle)) ||
            AIsIcon(reinterpret_cast<HCURSOR>(handle), 0, 0, &rate, &steps) != nullptr)
            ++live;
    }
    return live;
}

BOOL CALLBACK CountChild(HWND, LPARAM ACount) {
    ++*reinterpret_cast<std::size_t*>(ACount);
    return TRUE;
}

// A top-level window, with all its descendants, when it is this process's.
BOOL CALLBACK CountOwnTree(HWND AWnd, LPARAM ACount) {
    DWORD process = 0;
    GetWindowThreadProcessId(AWnd, &process);
    if (process == GetCurrentProcessId()) {
        CountChild(AWnd, ACount);
        EnumChildWindows(AWnd, &CountChild, ACount);
    }
    return TRUE;
}

// The top-level windows of the desktop and the message-only windows, with their children.
std::size_t CountOwnWindows() {
    std::size_t live = 0;
    EnumWindows(&CountOwnTree, reinterpret_cast<LPARAM>(&live));
    for (HWND wnd = nullptr; (wnd = FindWindowExW(HWND_MESSAGE, wnd, nullptr, nullptr));)
        CountOwnTree(wnd, reinterpret_cast<LPARAM>(&live));
    return live;
}

} // namespace

std::optional<std::size_t> LiveGdiObjects() {
    if (std::optional<std::size_t> count = AskTheSystem(GR_GDIOBJECTS))
        return count;
    return CountGdiHandleTable();
}

std::optional<std::size_t> LiveUserObjects() {
    if (std::optional<std::size_t> count = AskTheSystem(GR_USEROBJECTS))
        return count;
    GetCursorFrameInfoFn isIcon = CursorFrameInfo();
    if (isIcon == nullptr)
        return std::nullopt;
    return CountMenusAndIcons(isIcon) + CountOwnWindows();
}

} // namespace winutil
