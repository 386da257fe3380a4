// A run's script, main form and host event lines.
#include "session.h"

#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/Text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace host::detail {

namespace {

constexpr const WCHAR* OtherClassName = u"KivoHostOtherProgram";

LRESULT OtherWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

} // namespace

void ComposeUpToDate() {
    for (HWND wnd : sim::WindowsInZOrder())
        if (IsWindowVisible(wnd))
            UpdateWindow(wnd);
    sim::ComposeScreen();
}

Session::Session(const Options& AOptions, const Program& AProgram,
                 std::vector<ScriptCommand> ACommands)
    : ScriptTarget(AProgram), FOptions(AOptions), FCommands(std::move(ACommands)) {}

Session::~Session() {
    if (FOther && IsWindow(FOther))
        DestroyWindow(FOther);
    UnregisterClassW(OtherClassName, nullptr);
}

HWND Session::FindMainForm() const {
    if (FProgram.MainForm)
        return FProgram.MainForm();
    if (TCustomForm* form = Application != nullptr ? Application->MainForm() : nullptr;
        form != nullptr && form->HandleAllocated())
        return form->Handle();
    for (HWND wnd : sim::WindowsInZOrder())
        if (wnd != FOther && IsMainFormCandidate(wnd))
            return wnd;
    return nullptr;
}

HWND Session::MainForm() {
    if (FMainClosed)
        return nullptr;
    if (!FMain || !IsWindow(FMain))
        FMain = FindMainForm();
    return FMain;
}

void Session::Observe(HWND AWnd, UINT AMsg) {
    if (FMainClosed)
        return;
    if (!FMain && (AMsg == WM_SHOWWINDOW || AMsg == WM_WINDOWPOSCHANGED || AMsg == WM_ACTIVATE))
        FMain = FindMainForm();
    if (AMsg == WM_DESTROY && AWnd == FMain) {
        FMainClosed = true;
        FMain = nullptr;
        sim::EmitEvent("closed");
    }
}

HWND Session::OtherWindow() {
    if (FOther && IsWindow(FOther))
        return FOther;
    WNDCLASSW cls{};
    cls.lpfnWndProc = OtherWindowProc;
    cls.lpszClassName = OtherClassName;
    RegisterClassW(&cls);
    // Hidden and captionless: it stands for the window of another program taking the focus.
    FOther = CreateWindowExW(WS_EX_TOOLWINDOW, OtherClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, nullptr, nullptr);
    return FOther;
}

bool Session::Snap(const std::string& AName) {
    ComposeUpToDate();
    std::error_code ignored; // a folder that cannot be made shows as the write failing
    std::filesystem::create_directories(FOptions.OutDir, ignored);
    const std::filesystem::path path = std::filesystem::path(FOptions.OutDir) / (AName + ".png");
    return sim::WriteScreenPng(path.string());
}

namespace {

// The process's resident memory and its peak, in kilobytes, from /proc (0 where unknown).
void ResidentMemory(long& ACurrentKb, long& APeakKb) {
    ACurrentKb = APeakKb = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            ACurrentKb = std::atol(line.c_str() + 6);
        else if (line.rfind("VmHWM:", 0) == 0)
            APeakKb = std::atol(line.c_str() + 6);
    }
}

} // namespace

bool Session::RunNextCommand() {
    const ScriptCommand& command = FCommands[FNext++]; // first: a command may re-enter the host
    ++FCommandsRun;
    std::string error;
    if (!RunScriptCommand(*this, command, FOptions.OutDir, error))
        FError = error;
    return !Failed();
}

void Session::MoveTo(int AX, int AY) {
    // A script's points are the program's own, as on the real system.
    SetCursorPos(AX, AY);
}

void Session::Press() {
    sim::MouseDown();
}

void Session::Release() {
    sim::MouseUp();
}

void Session::DoubleClick() {
    sim::DoubleClick();
}

void Session::Wait(unsigned AMilliseconds) {
    sim::AdvanceClock(AMilliseconds);
}

void Session::Keys(const std::vector<int>& AKeys) {
    for (int key : AKeys)
        sim::KeyDown(key);
    for (auto key = AKeys.rbegin(); key != AKeys.rend(); ++key)
        sim::KeyUp(*key);
}

bool Session::MenuOpen() {
    return sim::MenuOpen();
}

bool Session::ChooseMenuItem(const std::string& ACaption) {
    return sim::ChooseMenuItem(winutil::ToUtf16(ACaption));
}

void Session::DismissMenu() {
    sim::DismissMenu();
}

void Session::Emit(const std::string& ALine) {
    sim::EmitEvent(ALine);
}

bool Session::ChangeSetting(const ScriptCommand& ACommand, std::string& AReason) {
    const std::string& name = ACommand.Text;
    const bool on = ACommand.Value != 0;
    const sim::Settings& settings = sim::GetSettings();
    if ((name == "themes" || name == "composition") && sim::FlatFrames()) {
        AReason = "Windows 10 and 11 always have composition and visual styles on";
        return false;
    }
    if (name == "composition" && settings.VersionMajor < 6) {
        AReason = "there is no composition before Windows Vista";
        return false;
    }
    if (name == "app-mode" && !sim::FlatFrames()) {
        AReason = "there is no app mode before Windows 10";
        return false;
    }
    // Nothing is told when the setting already has the value, as on the real system.
    if (name == "themes")
        sim::ChangeThemes(on);
    else if (name == "composition")
        sim::ChangeComposition(on);
    else if (name == "app-mode")
        sim::ChangeAppMode(on);
    else
        sim::ChangeCaptionFont(ACommand.Value);
    sim::PumpMessages();
    return true;
}

ProcessStats Session::Stats() {
    ProcessStats stats;
    stats.GdiObjects = sim::LiveGdiObjects();
    stats.UserObjects = sim::LiveUserObjects();
    ResidentMemory(stats.ResidentKb, stats.PeakKb);
    return stats;
}

} // namespace host::detail
