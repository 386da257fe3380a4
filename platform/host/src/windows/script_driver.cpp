// A script played on the real system.
#include "windows/script_driver.h"

#include "common/run_support.h"
#include "vcl/Forms.h"
#include "vcl/PngImage.h"
#include "winutil/GuiObjects.h"
#include "winutil/Text.h"

#include <psapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace host::detail {

namespace {

constexpr UINT kTickMs = 10;
// After each command: time for the system to deliver the input and the program to answer it.
constexpr DWORD kSettleMs = 40;
// The longest the first command waits for the main form to come up.
constexpr DWORD kStartLimitMs = 5000;
constexpr const wchar_t* kMenuClass = L"#32768";
constexpr const wchar_t* kDialogClass = L"#32770";
constexpr const wchar_t* kOtherClass = L"KivoHostOtherProgram";
constexpr int kMessageTextId = 0xFFFF; // the message box's text control

ScriptDriver* gDriver = nullptr;

void EmitLine(const std::string& ALine) {
    std::cout << ALine << std::endl; // flushed: a script runner's reader sees it at once
}

std::wstring ClassOf(HWND AWnd) {
    wchar_t name[64] = {};
    GetClassNameW(AWnd, name, 64);
    return name;
}

std::u16string TextOf(HWND AWnd) {
    const int length = GetWindowTextLengthW(AWnd);
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    const int got = GetWindowTextW(AWnd, winutil::Wide(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// Event lines are one line: line breaks become blanks.
std::string OneLine(std::u16string AText) {
    for (char16_t& c : AText)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return winutil::ToUtf8(AText);
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND AWnd, LPARAM AList) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The real system's message boxes are dialogs, whatever their styles.
bool IsMainFormWindow(HWND AWnd) {
    return IsMainFormCandidate(AWnd) && ClassOf(AWnd) != kDialogClass;
}

void SendMouseButtons(std::initializer_list<DWORD> AFlags) {
    std::vector<INPUT> inputs;
    for (DWORD flag : AFlags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flag;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A menu item's caption as a script names it: as written, without its '&' marks, or either of
// those without the shortcut text after a tab.
bool CaptionMatches(const std::u16string& ACaption, const std::u16string& AWanted) {
    auto stripMnemonic = [](const std::u16string& AText) {
        std::u16string result;
        for (std::size_t i = 0; i < AText.size(); ++i) {
            if (AText[i] == u'&' && i + 1 < AText.size())
                ++i;
            result += AText[i];
        }
        return result;
    };
    const std::u16string beforeTab = ACaption.substr(0, ACaption.find(u'\t'));
    return ACaption == AWanted || stripMnemonic(ACaption) == AWanted || beforeTab == AWanted ||
           stripMnemonic(beforeTab) == AWanted;
}

LRESULT CALLBACK OtherWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

} // namespace

ScriptDriver::ScriptDriver(const Options& AOptions, const Program& AProgram,
                           std::vector<ScriptCommand> ACommands)
    : ScriptTarget(AProgram), FOptions(AOptions), FCommands(std::move(ACommands)) {}

ScriptDriver::~ScriptDriver() {
    Stop();
    if (FOther && IsWindow(FOther))
        DestroyWindow(FOther);
    UnregisterClassW(kOtherClass, GetModuleHandleW(nullptr));
}

bool ScriptDriver::Start() {
    gDriver = this;
    FWatch = SetWindowsHookExW(WH_CALLWNDPROC, &WatchProc, nullptr, GetCurrentThreadId());
    FTimer = SetTimer(nullptr, 0, kTickMs, &TimerProc);
    FResumeAt = FStartedAt = GetTickCount();
    return FWatch != nullptr && FTimer != 0;
}

void ScriptDriver::Stop() {
    if (FTimer) {
        KillTimer(nullptr, FTimer);
        FTimer = 0;
    }
    if (FWatch) {
        UnhookWindowsHookEx(FWatch);
        FWatch = nullptr;
    }
    if (gDriver == this)
        gDriver = nullptr;
}

void CALLBACK ScriptDriver::TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (gDriver != nullptr)
        gDriver->Tick();
}

LRESULT CALLBACK ScriptDriver::WatchProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && gDriver != nullptr) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(ALParam);
        ScriptDriver& driver = *gDriver;
        if (!driver.FMain &&
            (message->message == WM_SHOWWINDOW || message->message == WM_WINDOWPOSCHANGED ||
             message->message == WM_ACTIVATE))
            driver.MainForm();
        if (message->message == WM_DESTROY && message->hwnd == driver.FMain &&
            !driver.FMainClosed) {
            driver.FMainClosed = true;
            driver.FMain = nullptr;
            EmitLine("closed");
        }
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

HWND ScriptDriver::MainForm() {
    if (FMainClosed)
        return nullptr;
    if (FMain && IsWindow(FMain))
        return FMain;
    FMain = nullptr;
    if (FProgram.MainForm) {
        FMain = FProgram.MainForm();
    } else if (TCustomForm* form = Application != nullptr ? Application->MainForm() : nullptr;
               form != nullptr && form->HandleAllocated()) {
        FMain = form->Handle();
    } else {
        for (HWND wnd : ThreadWindows())
            if (wnd != FOther && IsMainFormWindow(wnd)) {
                FMain = wnd;
                break;
            }
    }
    return FMain;
}

HWND ScriptDriver::OtherWindow() {
    if (FOther && IsWindow(FOther))
        return FOther;
    WNDCLASSW cls{};
    cls.lpfnWndProc = OtherWindowProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = kOtherClass;
    RegisterClassW(&cls);
    // Another program's window taking the focus: a real one, which can be active, kept off
    // the screen so that pictures do not show it.
    FOther = CreateWindowExW(WS_EX_TOOLWINDOW, kOtherClass, L"", WS_POPUP | WS_VISIBLE, -200, -200,
                             1, 1, nullptr, nullptr, cls.hInstance, nullptr);
    return FOther;
}

void ScriptDriver::ReportPopups() {
    for (HWND wnd : ThreadWindows()) {
        const std::wstring cls = ClassOf(wnd);
        const bool visible = IsWindowVisible(wnd) != FALSE;
        if (cls == kMenuClass) {
            if (!visible) {
                FMenusShown.erase(wnd);
            } else if (FMenusShown.insert(wnd).second) {
                RECT r{};
                GetWindowRect(wnd, &r);
                EmitLine("menu: " + std::to_string(r.left) + " " + std::to_string(r.top));
            }
        } else if (cls == TOOLTIPS_CLASSW) {
            if (!visible) {
                FHintsShown.erase(wnd);
                continue;
            }
            RECT r{};
            GetWindowRect(wnd, &r);
            const std::u16string text = TextOf(wnd);
            const std::wstring key = std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                                     L" " + std::wstring(text.begin(), text.end());
            auto [at, added] = FHintsShown.emplace(wnd, key);
            if (added || at->second != key) {
                at->second = key;
                EmitLine("hint: " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                         OneLine(text));
            }
        }
    }
    for (auto it = FMenusShown.begin(); it != FMenusShown.end();)
        it = IsWindow(*it) ? std::next(it) : FMenusShown.erase(it);
    for (auto it = FHintsShown.begin(); it != FHintsShown.end();)
        it = IsWindow(it->first) ? std::next(it) : FHintsShown.erase(it);
}

// A script run answers every message box at once, as its default button would be pressed.
bool ScriptDriver::AnswerMessageBoxes() {
    bool answered = false;
    for (HWND wnd : ThreadWindows()) {
        if (!IsWindowVisible(wnd) || ClassOf(wnd) != kDialogClass ||
            !FMessageBoxesAnswered.insert(wnd).second)
            continue;
        std::u16string text;
        if (HWND label = GetDlgItem(wnd, kMessageTextId))
            text = TextOf(label);
        EmitLine("message: " + OneLine(text));
        PostMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        answered = true;
    }
    for (auto it = FMessageBoxesAnswered.begin(); it != FMessageBoxesAnswered.end();)
        it = IsWindow(*it) ? std::next(it) : FMessageBoxesAnswered.erase(it);
    return answered;
}

void ScriptDriver::Tick() {
    if (FBusy)
        return;
    FBusy = true;
    ReportPopups();
    // The next command waits until an answered message box has closed.
    if (AnswerMessageBoxes()) {
        const DWORD settled = GetTickCount() + kSettleMs;
        if (static_cast<LONG>(FResumeAt - settled) < 0)
            FResumeAt = settled;
    }
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(now - FResumeAt) >= 0 && !Failed() && (FNext > 0 || MainFormReady())) {
        if (FNext < FCommands.size()) {
            const ScriptCommand& command = FCommands[FNext++];
            ++FCommandsRun;
            FResumeAt = GetTickCount() + kSettleMs;
            if (!RunScriptCommand(*this, command, FOptions.OutDir, FError))
                CloseMainForm();
        } else if (!CloseRequested()) {
            // The script has ended: close the main form once.
            CloseMainForm();
        }
    }
    if (FMainClosed)
        Stop();
    FBusy = false;
}

// The first command waits for the program to be up: its main form shown, active and painted
// (a tick comes only once the thread has no paint left to do). How long the system takes to
// activate a new window varies; a script's first point, hover and picture would otherwise
// meet a form that is still coming up. Past kStartLimitMs the script starts anyway, and its
// lines tell what it met.
bool ScriptDriver::MainFormReady() {
    if (GetTickCount() - FStartedAt >= kStartLimitMs)
        return true;
    HWND main = MainForm();
    return main != nullptr && IsWindowVisible(main) && GetForegroundWindow() == main &&
           !GetUpdateRect(main, nullptr, FALSE);
}

bool ScriptDriver::Snap(const std::string& AName) {
    for (HWND wnd : ThreadWindows())
        if (IsWindowVisible(wnd))
            UpdateWindow(wnd);
    GdiFlush();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = memory != nullptr && bitmap != nullptr;
    std::vector<std::uint8_t> rgba;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT) != FALSE;
        GdiFlush();
        SelectObject(memory, old);
        if (ok) {
            const auto* p = static_cast<const std::uint8_t*>(bits);
            rgba.resize(std::size_t(width) * height * 4);
            for (std::size_t i = 0; i < rgba.size(); i += 4) {
                rgba[i] = p[i + 2];
                rgba[i + 1] = p[i + 1];
                rgba[i + 2] = p[i];
                rgba[i + 3] = 0xFF;
            }
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!ok)
        return false;
    std::error_code ignored; // a folder that cannot be made shows as the write failing
    const std::filesystem::path folder = PathOf(FOptions.OutDir);
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = folder / PathOf(AName + ".png");
    std::vector<std::uint8_t> png;
    try {
        png = EncodePng(width, height, rgba.data());
    } catch (const Exception&) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

bool ScriptDriver::ChooseMenuItem(const std::string& ACaption) {
    const std::u16string wanted = winutil::ToUtf16(ACaption);
    for (HWND wnd : ThreadWindows()) {
        if (!IsWindowVisible(wnd) || ClassOf(wnd) != kMenuClass)
            continue;
        auto menu = reinterpret_cast<HMENU>(SendMessageW(wnd, MN_GETHMENU, 0, 0));
        const int count = menu ? GetMenuItemCount(menu) : 0;
        for (int i = 0; i < count; ++i) {
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            if (state & (MF_SEPARATOR | MF_DISABLED | MF_GRAYED))
                continue;
            char16_t caption[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), winutil::Wide(caption), 256, MF_BYPOSITION);
            if (!CaptionMatches(caption, wanted))
                continue;
            RECT r{};
            if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &r))
                return false;
            SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMouseButtons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
            return true;
        }
    }
    return false;
}

void ScriptDriver::MoveTo(int AX, int AY) {
    SetCursorPos(AX, AY);
}

void ScriptDriver::Press() {
    SendMouseButtons({MOUSEEVENTF_LEFTDOWN});
}

void ScriptDriver::Release() {
    SendMouseButtons({MOUSEEVENTF_LEFTUP});
}

void ScriptDriver::DoubleClick() {
    SendMouseButtons(
        {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void ScriptDriver::Wait(unsigned AMilliseconds) {
    FResumeAt = GetTickCount() + AMilliseconds;
}

void ScriptDriver::Keys(const std::vector<int>& AKeys) {
    std::vector<INPUT> inputs;
    auto add = [&](int AKey, DWORD AFlags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(AKey);
        input.ki.dwFlags = AFlags;
        inputs.push_back(input);
    };
    for (int key : AKeys)
        add(key, 0);
    for (auto key = AKeys.rbegin(); key != AKeys.rend(); ++key)
        add(*key, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool ScriptDriver::MenuOpen() {
    for (HWND wnd : ThreadWindows())
        if (IsWindowVisible(wnd) && ClassOf(wnd) == kMenuClass)
            return true;
    return false;
}

void ScriptDriver::DismissMenu() {
    Keys({VK_ESCAPE});
}

void ScriptDriver::Emit(const std::string& ALine) {
    EmitLine(ALine);
}

bool ScriptDriver::ChangeSetting(const ScriptCommand&, std::string& AReason) {
    AReason = "on Windows the settings are the user's; only the simulated desktop changes them";
    return false;
}

ProcessStats ScriptDriver::Stats() {
    ProcessStats stats;
    stats.GdiObjects = winutil::LiveGdiObjects();
    stats.UserObjects = winutil::LiveUserObjects();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory))) {
        stats.ResidentKb = static_cast<long>(memory.WorkingSetSize / 1024);
        stats.PeakKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    return stats;
}

} // namespace host::detail
