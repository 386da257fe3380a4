// A probe of a WS_EX_LAYOUTRTL window's frame and of right-to-left popup menus on a Win32
// implementation (Wine under Xvfb here). Cross-compile and run it:
//
//   x86_64-w64-mingw32-g++ -O1 -static -o rtlframe.exe rtl_frame_probe.cpp -luser32 -lgdi32 \
//       -ldwmapi
//   cd /work/main; source scripts/wine-env.sh; wine rtlframe.exe
//
// It prints the hit-test codes along a mirrored window's caption and borders, the caption
// button bounds DWM reports, and where TrackPopupMenu puts a menu (and where its item text
// lies inside it) for each horizontal alignment with and without TPM_LAYOUTRTL, for a plain
// and a mirrored owner; then where the system menu of a mirrored window opens, and which
// side a right-to-left menu's submenu opens to.
//
// What Wine 8 showed:
//   - Caption row of a 300-wide window: HTCLOSE, HTMAXBUTTON, HTMINBUTTON from the left end,
//     HTCAPTION, then HTSYSMENU at the right end; HTLEFT on the physical left border,
//     HTRIGHT on the right, HTTOPLEFT at the top left corner. Wine mirrors one pixel off
//     (close [4, 26) mirrored against [275, 296) left to right); the stand-in mirrors exactly,
//     [l, r) to [W - r, W - l).
//   - DWMWA_CAPTION_BUTTON_BOUNDS fails (Wine has no composition there).
//   - TrackPopupMenu: TPM_LAYOUTRTL exchanges the left and right alignments: with
//     TPM_LEFTALIGN the menu's right edge is at x, with TPM_RIGHTALIGN its left edge;
//     centred stays centred. Without the flag a mirrored owner changes nothing. In the
//     right-to-left menu the item text is at the right end.
//   - The system menu of a mirrored window (Alt+Space) opens right-to-left with its right
//     edge at the icon's right edge (the frame's width inside the window's), under the caption.
//   - A right-to-left menu's submenu opens to the left of its item (Left arrow opens it).
#define UNICODE
#define _UNICODE
#include <dwmapi.h>
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

HWND gOwner = nullptr;
int gStep = 0;

LRESULT CALLBACK Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

std::vector<HWND> MenuWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND AWnd, LPARAM AList) -> BOOL {
            WCHAR name[32]{};
            GetClassNameW(AWnd, name, 32);
            if (lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(AWnd))
                reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The columns of the first item's row where text pixels are dark, relative to the menu.
void TextExtent(HWND AMenu, const RECT& ARect) {
    const int w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, ARect.left, ARect.top, SRCCOPY);
    int first = -1, last = -1;
    for (int y = 2; y < 20 && y < h; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const COLORREF c = GetPixel(mem, x, y);
            if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) {
                if (first < 0 || x < first)
                    first = x;
                if (x > last)
                    last = x;
            }
        }
    std::printf("    dark pixels of the first item: x %d..%d of %d\n", first, last, w);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    (void)AMenu;
}

void CALLBACK Report(HWND, UINT, UINT_PTR AId, DWORD) {
    KillTimer(nullptr, AId);
    for (HWND menu : MenuWindows()) {
        RECT r{};
        GetWindowRect(menu, &r);
        std::printf("    menu window %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        TextExtent(menu, r);
    }
    EndMenu();
}

// Opens the submenu from the keyboard with AKey, then reports both menus.
void CALLBACK OpenSub(HWND, UINT, UINT_PTR AId, DWORD) {
    KillTimer(nullptr, AId);
    std::vector<HWND> menus = MenuWindows();
    if (menus.empty())
        return;
    PostMessageW(menus[0], WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menus[0], WM_KEYDOWN, gStep ? VK_LEFT : VK_RIGHT, 0);
    SetTimer(nullptr, 0, 300, Report);
}

void Track(const char* AWhat, UINT AFlags, HWND AOwner, HMENU AMenu, int AX, int AY,
           TIMERPROC AProc = Report) {
    std::printf("  %s at %d %d\n", AWhat, AX, AY);
    SetTimer(nullptr, 0, 300, AProc);
    TrackPopupMenu(AMenu, AFlags | TPM_RETURNCMD, AX, AY, 0, AOwner, nullptr);
}

void HitRow(HWND AWnd, const char* AWhat, int AY) {
    RECT wr{};
    GetWindowRect(AWnd, &wr);
    std::printf("  %s (y %d):", AWhat, AY);
    LRESULT last = -999;
    for (int x = wr.left; x < wr.right; ++x) {
        const LRESULT hit = SendMessageW(AWnd, WM_NCHITTEST, 0, MAKELPARAM(x, AY));
        if (hit != last)
            std::printf(" [%ld]%d", x - wr.left, (int)hit);
        last = hit;
    }
    std::printf("\n");
}

} // namespace

int main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Probe";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    RegisterClassW(&wc);
    HWND ltr = CreateWindowExW(0, L"Probe", L"LTR", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300,
                               200, nullptr, nullptr, wc.hInstance, nullptr);
    HWND rtl = CreateWindowExW(WS_EX_LAYOUTRTL, L"Probe", L"Mirrored caption text",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                               nullptr, wc.hInstance, nullptr);
    gOwner = rtl;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);

    std::printf("== frame of a mirrored window at 100 100, 300 x 200\n");
    RECT wr{};
    GetWindowRect(rtl, &wr);
    const int frame = GetSystemMetrics(SM_CYFRAME);
    HitRow(rtl, "caption", wr.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2);
    HitRow(rtl, "middle", wr.top + 100);
    HitRow(rtl, "top border", wr.top + 1);
    HitRow(ltr, "caption (LTR window)", wr.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2);

    RECT bounds{};
    const HRESULT hr =
        DwmGetWindowAttribute(rtl, DWMWA_CAPTION_BUTTON_BOUNDS, &bounds, sizeof bounds);
    std::printf("DWMWA_CAPTION_BUTTON_BOUNDS hr 0x%08lx %ld %ld %ld %ld\n", (unsigned long)hr,
                bounds.left, bounds.top, bounds.right, bounds.bottom);

    std::printf("== popup menus\n");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 11, L"Sub item");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Item one");
    AppendMenuW(menu, MF_STRING, 2, L"Second\tCtrl+S");
    AppendMenuW(menu, MF_POPUP, (UINT_PTR)sub, L"More");
    struct {
        const char* Name;
        UINT Flags;
    } cases[] = {{"left", TPM_LEFTALIGN},
                 {"right", TPM_RIGHTALIGN},
                 {"centre", TPM_CENTERALIGN},
                 {"left | RTL", TPM_LEFTALIGN | TPM_LAYOUTRTL},
                 {"right | RTL", TPM_RIGHTALIGN | TPM_LAYOUTRTL},
                 {"centre | RTL", TPM_CENTERALIGN | TPM_LAYOUTRTL}};
    for (auto& c : cases) {
        char what[80];
        std::snprintf(what, sizeof what, "%s, plain owner", c.Name);
        Track(what, c.Flags, ltr, menu, 600, 400);
        std::snprintf(what, sizeof what, "%s, mirrored owner", c.Name);
        Track(what, c.Flags, rtl, menu, 600, 400);
    }
    std::printf("== submenus (first item a submenu)\n");
    HMENU withSub = CreatePopupMenu();
    HMENU sub2 = CreatePopupMenu();
    AppendMenuW(sub2, MF_STRING, 21, L"Inner");
    AppendMenuW(withSub, MF_POPUP, (UINT_PTR)sub2, L"Opens");
    AppendMenuW(withSub, MF_STRING, 22, L"Plain");
    gStep = 0;
    Track("LTR, Right opens", 0, ltr, withSub, 600, 400, OpenSub);
    gStep = 1;
    Track("RTL, Left opens", TPM_LAYOUTRTL, ltr, withSub, 600, 400, OpenSub);
    gStep = 0;
    Track("RTL, Right opens", TPM_LAYOUTRTL, ltr, withSub, 600, 400, OpenSub);

    std::printf("== system menu of the mirrored window (Alt+Space), window %ld..%ld\n", wr.left,
                wr.right);
    SetForegroundWindow(rtl);
    SetTimer(nullptr, 0, 300, Report);
    SendMessageW(rtl, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    std::printf("== system menu of the plain window (Alt+Space)\n");
    SetForegroundWindow(ltr);
    SetTimer(nullptr, 0, 300, Report);
    SendMessageW(ltr, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    DestroyWindow(rtl);
    DestroyWindow(ltr);
    return 0;
}
