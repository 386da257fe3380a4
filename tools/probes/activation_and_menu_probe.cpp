// A probe of the real Win32 behaviour the stand-in follows, for a Win32 implementation (Wine
// under Xvfb here). Cross-compile and run it on a fresh prefix:
//
//   x86_64-w64-mingw32-g++ -O1 -static -o probe.exe activation_and_menu_probe.cpp -luser32 -lgdi32
//   WINEPREFIX=$(mktemp -d) xvfb-run -a wine explorer /desktop=probe,1280x800 probe.exe
//
// Wine's own desktop window keeps activation and the frame inside Wine, as on Windows, rather
// than leaving them to an X window manager (Xvfb has none).
//
// It answers, in the log it writes to probe.log (and standard output):
//   1. After a popup menu from TrackPopupMenu closes with the cursor still over a window (its
//      client, then its caption), does that window get a mouse move with no real movement?
//   2. A press on the caption of an inactive window: in what order do WM_MOUSEACTIVATE,
//      WM_NCACTIVATE, WM_ACTIVATE, WM_SETCURSOR and WM_NCLBUTTONDOWN arrive, what does
//      DefWindowProc answer to WM_MOUSEACTIVATE there, and is the window activated when its
//      procedure keeps the press from DefWindowProc (as a caption-bar button does)?
#define UNICODE
#define _UNICODE
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

FILE* gLog = nullptr;
HWND gA = nullptr, gB = nullptr;
int gStep = 0;
bool gMenuOpen = false;
bool gKeepCaptionPress = false; // B answers WM_NCLBUTTONDOWN itself

void Log(const char* AFormat, ...) {
    char line[512];
    va_list args;
    va_start(args, AFormat);
    vsnprintf(line, sizeof line, AFormat, args);
    va_end(args);
    char stamped[600];
    snprintf(stamped, sizeof stamped, "%6lu %s", GetTickCount() % 1000000, line);
    std::fputs(stamped, gLog);
    std::fputs(stamped, stdout);
    std::fflush(gLog);
    std::fflush(stdout);
}

const char* Name(UINT AMsg) {
    switch (AMsg) {
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_NCMOUSEMOVE:
        return "WM_NCMOUSEMOVE";
    case WM_NCHITTEST:
        return "WM_NCHITTEST";
    case WM_SETCURSOR:
        return "WM_SETCURSOR";
    case WM_MOUSEACTIVATE:
        return "WM_MOUSEACTIVATE";
    case WM_NCACTIVATE:
        return "WM_NCACTIVATE";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_NCLBUTTONDOWN:
        return "WM_NCLBUTTONDOWN";
    case WM_NCLBUTTONUP:
        return "WM_NCLBUTTONUP";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    case WM_ENTERSIZEMOVE:
        return "WM_ENTERSIZEMOVE";
    case WM_EXITSIZEMOVE:
        return "WM_EXITSIZEMOVE";
    case WM_CAPTURECHANGED:
        return "WM_CAPTURECHANGED";
    case WM_WINDOWPOSCHANGING:
        return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED:
        return "WM_WINDOWPOSCHANGED";
    case WM_ENTERMENULOOP:
        return "WM_ENTERMENULOOP";
    case WM_EXITMENULOOP:
        return "WM_EXITMENULOOP";
    case WM_MOUSELEAVE:
        return "WM_MOUSELEAVE";
    case WM_NCMOUSELEAVE:
        return "WM_NCMOUSELEAVE";
    default:
        return nullptr;
    }
}

const char* WindowName(HWND AWnd) {
    return AWnd == gA ? "A" : AWnd == gB ? "B" : "?";
}

void Next(int AStep, UINT AAfter) {
    gStep = AStep;
    SetTimer(gA, 1, AAfter, nullptr);
}

// Lets the cursor's own move arrive and be handled before the probe goes on.
void Settle() {
    const DWORD until = GetTickCount() + 250;
    while (GetTickCount() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

void MenuAt(POINT ACursor, const char* AWhere) {
    Log("--- the cursor goes over A's %s\n", AWhere);
    SetCursorPos(ACursor.x, ACursor.y);
    Settle();
    Log("--- menu opens away from the cursor, which rests over A's %s\n", AWhere);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Item");
    SetTimer(gA, 2, 300, nullptr); // ends the menu from inside its loop
    gMenuOpen = true;
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, ACursor.x + 60,
                   ACursor.y + 60, 0, gA, nullptr);
    gMenuOpen = false;
    DestroyMenu(menu);
    POINT now{};
    GetCursorPos(&now);
    Log("--- TrackPopupMenu returned; cursor still at (%ld, %ld)\n", now.x, now.y);
}

void ClickCaptionOfB(bool AKeep) {
    gKeepCaptionPress = AKeep;
    RECT r{};
    GetWindowRect(gB, &r);
    const POINT at{r.left + 120, r.top + GetSystemMetrics(SM_CYFRAME) + 8};
    Log("--- the cursor goes over B's caption\n");
    SetCursorPos(at.x, at.y);
    Settle();
    Log("--- press and release on B's caption while A is active%s\n",
        AKeep ? "; B keeps the press from DefWindowProc" : "");
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

LRESULT CALLBACK Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (const char* name = Name(AMsg)) {
        if (AMsg == WM_SETCURSOR)
            Log("%s %s hit %d mouse 0x%x\n", WindowName(AWnd), name, (int)(short)LOWORD(ALParam),
                HIWORD(ALParam));
        else if (AMsg == WM_NCHITTEST)
            ; // one per mouse event: left out to keep the log readable
        else
            Log("%s %s w 0x%llx\n", WindowName(AWnd), name, (unsigned long long)AWParam);
    }
    if (AMsg == WM_MOUSEACTIVATE) {
        const LRESULT answer = DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
        Log("%s DefWindowProc answers WM_MOUSEACTIVATE (hit %d, mouse 0x%x) with %d\n",
            WindowName(AWnd), (int)(short)LOWORD(ALParam), HIWORD(ALParam), (int)answer);
        return answer;
    }
    if (AMsg == WM_NCLBUTTONDOWN && AWnd == gB && gKeepCaptionPress) {
        Log("B keeps WM_NCLBUTTONDOWN; active window now %s\n", WindowName(GetActiveWindow()));
        return 0;
    }
    if (AMsg == WM_TIMER && AWParam == 2) {
        KillTimer(AWnd, 2);
        Log("--- EndMenu\n");
        EndMenu();
        return 0;
    }
    if (AMsg == WM_TIMER && AWParam == 1 && !gMenuOpen) {
        KillTimer(AWnd, 1);
        RECT r{};
        GetWindowRect(gA, &r);
        switch (gStep) {
        case 0:
            SetForegroundWindow(gA);
            Next(1, 300);
            break;
        case 1:
            MenuAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, "client");
            Next(2, 500);
            break;
        case 2:
            MenuAt({r.left + 120, r.top + GetSystemMetrics(SM_CYFRAME) + 8}, "caption");
            Next(3, 500);
            break;
        case 3:
            ClickCaptionOfB(false);
            Next(4, 800);
            break;
        case 4:
            Log("--- A is made active again\n");
            SetForegroundWindow(gA);
            Next(5, 300);
            break;
        case 5:
            ClickCaptionOfB(true);
            Next(6, 800);
            break;
        default:
            Log("--- done; active window %s\n", WindowName(GetActiveWindow()));
            PostQuitMessage(0);
            break;
        }
        return 0;
    }
    if (AMsg == WM_DESTROY && AWnd == gA)
        PostQuitMessage(0);
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

} // namespace

int main() {
    gLog = std::fopen("probe.log", "w");
    if (!gLog)
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Probe";
    RegisterClassW(&wc);
    gB = CreateWindowExW(0, L"Probe", L"B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 560, 100, 400, 300,
                         nullptr, nullptr, wc.hInstance, nullptr);
    gA = CreateWindowExW(0, L"Probe", L"A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                         nullptr, nullptr, wc.hInstance, nullptr);
    Next(0, 500);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::fclose(gLog);
    return 0;
}
