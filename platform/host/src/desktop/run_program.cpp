// RunProgram: options, script, the chosen host, and the exit status.
#include "common/run_support.h"
#include "session.h"
#include "window_host.h"

#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winapi/sim.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace host {

using detail::Fail;

namespace {

// Puts the desktop hooks back however the program's body leaves.
struct HostHooks {
    sim::MessageBoxMode PreviousMode = sim::GetMessageBoxMode();
    ~HostHooks() {
        sim::SetInputProvider({});
        sim::SetMessageHook({});
        sim::SetMessageBoxMode(PreviousMode);
    }
};

// Puts the desktop options into sim::GetSettings().
void ApplyOptions(const Options& AOptions) {
    sim::Settings& settings = sim::GetSettings();
    settings.Composition = AOptions.Composition;
    settings.Themes = AOptions.Themes;
    sim::SelectRelease(AOptions.VersionMajor, AOptions.VersionMinor, AOptions.Build);
    settings.AppsUseLightTheme = AOptions.AppsUseLightTheme;
    if (AOptions.ScreenWidth > 0) {
        settings.ScreenWidth = AOptions.ScreenWidth;
        settings.ScreenHeight = AOptions.ScreenHeight;
    }
    settings.Dpi = AOptions.Dpi;
    settings.Second = {AOptions.SecondMonitor.Width, AOptions.SecondMonitor.Height,
                       AOptions.SecondMonitor.Dpi};
}

// What the program's manifest declares, fixed before it runs.
void DeclareAwareness(const Program& AProgram) {
    ManifestDpiAwareness awareness{};
    if (AProgram.Manifest.empty() || !ReadManifestDpiAwareness(AProgram.Manifest, awareness))
        return;
    constexpr sim::DpiAwareness kAwareness[] = {
        sim::DpiAwareness::Unaware, sim::DpiAwareness::System, sim::DpiAwareness::PerMonitor,
        sim::DpiAwareness::PerMonitorV2}; // in ManifestDpiAwareness's order
    sim::DeclareDpiAwareness(kAwareness[static_cast<int>(awareness)]);
}

} // namespace

int RunProgram(int AArgc, const char* const* AArgv, const Program& AProgram) {
    detail::LastRunRecord() = RunInfo{};
    RunInfo& run = detail::LastRunRecord();
    const std::string programName = detail::ProgramName(AArgc, AArgv);
    const char* name = programName.c_str();
    Options options;
    std::string error;
    if (!ParseOptions(AArgc, AArgv, options, error))
        return Fail(name, error);
    ApplyOptions(options);
    DeclareAwareness(AProgram);

    const bool windowed = !options.Headless && detail::WindowHostAvailable();
    std::vector<ScriptCommand> commands;
    std::string scriptName;
    bool playsTour = false;
    if (!detail::PrepareScript(programName, AProgram, !windowed, options, commands, scriptName,
                               playsTour, error))
        return Fail(name, error);

    detail::Session session(options, AProgram, std::move(commands));
    HostHooks hooks;
    sim::SetMessageHook(
        [&session](HWND AWnd, UINT AMsg, WPARAM, LPARAM) { session.Observe(AWnd, AMsg); });

    std::unique_ptr<detail::WindowHost> window;
    if (windowed) {
        window = std::make_unique<detail::WindowHost>(session, !options.Script.empty());
        if (!window->Open(name))
            return Fail(name, "cannot open the window");
        // A person answers message boxes in the window.
        sim::SetMessageBoxMode(sim::MessageBoxMode::Modal);
        sim::SetInputProvider([&window] { return window->Step(); });
    } else {
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        sim::SetInputProvider([&session] {
            if (session.Failed() || session.MainClosed())
                return false;
            if (session.HasNextCommand())
                return session.RunNextCommand();
            // The script has ended: close the main form once; after that input has ended.
            return !session.CloseRequested() && session.CloseMainForm();
        });
    }

    const bool bodyRan = detail::RunBody(AProgram, options, error);

    run.Windowed = windowed;
    run.FramesPresented = window ? window->FramesPresented() : 0;
    if (window) {
        run.WindowTitle = window->Title();
        run.CursorsShown = window->CursorsShown();
    }
    run.CommandsRun = session.CommandsRun();
    if (!bodyRan)
        return Fail(name, error, 1);
    if (session.Failed())
        return Fail(name, "script " + scriptName + ": " + session.Error());
    if (playsTour)
        std::cout << programName << ": the tour's pictures are in "
                  << std::filesystem::absolute(options.OutDir).string() << std::endl;
    return 0;
}

} // namespace host
