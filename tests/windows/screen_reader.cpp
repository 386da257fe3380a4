// A screen reader's view of a program, from a process of its own: starts the program, finds its
// main form, asks it for its title-bar object (AccessibleObjectFromWindow, OBJID_TITLEBAR),
// walks the children and checks them against the program's table, then runs the default
// action of the first button (a drop-down) and sees its menu open in the program.
//
//   screen_reader <program.exe> <barshow|barshow-lists|knobshow>
// The program is found as CreateProcess finds it: run from the program's folder, its file name.
//
// Exit status 0 when every check holds; each failed check is printed.

#include <windows.h>

#include <oleacc.h>

#include "winutil/Accessibility.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Expected {
    const wchar_t* Name; // nullptr: none
    long Role;
    long States; // these must be set
};

int gFailures = 0;

void Fail(const std::string& AWhat) {
    ++gFailures;
    std::printf("FAILED: %s\n", AWhat.c_str());
}

std::string Narrow(const wchar_t* AText) {
    std::string out;
    for (; AText != nullptr && *AText != 0; ++AText)
        out += *AText < 128 ? static_cast<char>(*AText) : '?';
    return out;
}

// The programs' bars, left to right.
std::vector<Expected> TableFor(const std::string& AProgram) {
    const long menu = STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_FOCUSABLE;
    const long push = STATE_SYSTEM_FOCUSABLE;
    if (AProgram == "knobshow")
        return {{L"Menu", ROLE_SYSTEM_BUTTONMENU, menu}};
    // barshow's separators show nothing and take no place on the screen: not listed.
    // barshow-lists' stand as high as the list's images: separators.
    std::vector<Expected> bar = {
        {L"Demo app", ROLE_SYSTEM_BUTTONMENU, menu}, {nullptr, ROLE_SYSTEM_SEPARATOR, 0},
        {L"New", ROLE_SYSTEM_PUSHBUTTON, push},      {L"Open", ROLE_SYSTEM_PUSHBUTTON, push},
        {L"Save", ROLE_SYSTEM_PUSHBUTTON, push},     {nullptr, ROLE_SYSTEM_SEPARATOR, 0},
        {L"Help", ROLE_SYSTEM_PUSHBUTTON, push}};
    if (AProgram == "barshow")
        bar = {bar[0], bar[2], bar[3], bar[4], bar[6]};
    return bar;
}

struct FindData {
    DWORD Process;
    const wchar_t* Class; // nullptr: a captioned top-level window
    HWND Found;
};

BOOL CALLBACK FindWindowOf(HWND AWnd, LPARAM AData) {
    auto* data = reinterpret_cast<FindData*>(AData);
    DWORD process = 0;
    GetWindowThreadProcessId(AWnd, &process);
    if (process != data->Process || !IsWindowVisible(AWnd))
        return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(AWnd, name, 64);
    const bool match = data->Class != nullptr
                           ? std::wstring(name) == data->Class
                           : (GetWindowLongW(AWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION &&
                                 std::wstring(name) != L"#32770";
    if (!match)
        return TRUE;
    data->Found = AWnd;
    return FALSE;
}

// The process's visible window of AClass (nullptr: its main form), waited for up to ASeconds.
HWND WaitForWindow(DWORD AProcess, const wchar_t* AClass, int ASeconds) {
    for (int i = 0; i < ASeconds * 20; ++i) {
        FindData data{AProcess, AClass, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&data));
        if (data.Found != nullptr)
            return data.Found;
        Sleep(50);
    }
    return nullptr;
}

void CheckTitleBar(HWND AForm, const std::vector<Expected>& ATable) {
    IAccessible* bar = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(AForm, static_cast<DWORD>(OBJID_TITLEBAR),
                                   winutil::IidAccessible, reinterpret_cast<void**>(&bar));
    if (FAILED(found) || bar == nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(found));
        Fail(std::string("no title-bar object: ") + code);
        return;
    }
    RECT window{};
    GetWindowRect(AForm, &window);
    long count = 0;
    bar->get_accChildCount(&count);
    if (count < static_cast<long>(ATable.size()))
        Fail("the title bar has " + std::to_string(count) + " children, fewer than the bar's " +
             std::to_string(ATable.size()));
    long lastRight = window.left;
    for (long i = 1; i <= count; ++i) {
        const std::string at = "child " + std::to_string(i) + ": ";
        BSTR name = nullptr;
        bar->get_accName(winutil::ChildVariant(i), &name);
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        bar->get_accRole(winutil::ChildVariant(i), &role);
        bar->get_accState(winutil::ChildVariant(i), &state);
        long x = 0, y = 0, w = 0, h = 0;
        const HRESULT located = bar->accLocation(&x, &y, &w, &h, winutil::ChildVariant(i));
        std::printf("%s'%s' role 0x%lx state 0x%lx at %ld %ld %ldx%ld\n", at.c_str(),
                    Narrow(name).c_str(), role.lVal, state.lVal, x, y, w, h);
        if (i <= static_cast<long>(ATable.size())) {
            const Expected& e = ATable[static_cast<std::size_t>(i - 1)];
            const std::wstring got = name != nullptr ? name : L"";
            if (got != (e.Name != nullptr ? e.Name : L""))
                Fail(at + "name '" + Narrow(name) + "', wanted '" + Narrow(e.Name) + "'");
            if (role.vt != VT_I4 || role.lVal != e.Role)
                Fail(at + "role " + std::to_string(role.lVal));
            if (state.vt != VT_I4 || (state.lVal & e.States) != e.States ||
                (state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0)
                Fail(at + "state " + std::to_string(state.lVal));
        }
        // On the screen, in the caption, left to right and side by side.
        if (located != S_OK || w <= 0 || h <= 0 || y < window.top || y + h > window.top + 60 ||
            x < lastRight - 1 || x + w > window.right)
            Fail(at + "not in the caption, left to right");
        else
            lastRight = x + w;
        // The point in the middle is this child.
        VARIANT hit;
        VariantInit(&hit);
        if (located == S_OK && w > 0 && h > 0 &&
            (bar->accHitTest(x + w / 2, y + h / 2, &hit) != S_OK || hit.vt != VT_I4 ||
             hit.lVal != i))
            Fail(at + "a hit test in its middle finds another child");
        SysFreeString(name);
        VariantClear(&role);
        VariantClear(&state);
    }

    // The first button's default action opens its menu in the program.
    BSTR action = nullptr;
    bar->get_accDefaultAction(winutil::ChildVariant(1), &action);
    if (action == nullptr || std::wstring(action) != L"Open")
        Fail("the first button's default action is '" + Narrow(action) + "', not 'Open'");
    SysFreeString(action);
    DWORD process = 0;
    GetWindowThreadProcessId(AForm, &process);
    if (bar->accDoDefaultAction(winutil::ChildVariant(1)) != S_OK)
        Fail("the default action was refused");
    else if (WaitForWindow(process, L"#32768", 10) == nullptr)
        Fail("no menu opened");
    bar->Release();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: screen_reader <program.exe> <program name>\n");
        return 2;
    }
    const std::string program = argv[2];
    const std::string exe = argv[1];
    CoInitialize(nullptr);

    // The program waits on a script of its own while the checks run, and is closed after them.
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring script = std::wstring(folder) + L"kivo-screen-reader.script";
    if (FILE* f = _wfopen(script.c_str(), L"wb")) {
        std::fputs("wait 60000\n", f);
        std::fclose(f);
    }
    std::wstring command =
        L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" --script \"" + script + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        std::printf("cannot start the program\n");
        return 2;
    }
    const HWND form = WaitForWindow(info.dwProcessId, nullptr, 60);
    if (form == nullptr) {
        Fail("the program's main form never showed");
    } else {
        Sleep(500); // shown, active and painted
        CheckTitleBar(form, TableFor(program));
        // The menu goes with Escape, the program with its form.
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
        Sleep(300);
        PostMessageW(form, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0) {
        Fail("the program did not end");
        TerminateProcess(info.hProcess, 3);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    DeleteFileW(script.c_str());
    CoUninitialize();
    std::printf("%s\n", gFailures == 0 ? "passed" : "failed");
    return gFailures == 0 ? 0 : 1;
}
