// RunProgram: options, script, the chosen host, and the exit status.
#include "session.h"
#include "window_host.h"

#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <stdlib.h> // mkdtemp

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace host {

namespace {

RunInfo gLastRun;

// Puts the desktop hooks back however the program's body leaves.
struct HostHooks {
    sim::MessageBoxMode PreviousMode = sim::GetMessageBoxMode();
    ~HostHooks() {
        sim::SetInputProvider({});
        sim::SetMessageHook({});
        sim::SetMessageBoxMode(PreviousMode);
    }
};

int Fail(const char* AProgramName, const std::string& AMessage) {
    std::cerr << AProgramName << ": " << AMessage << std::endl;
    gLastRun.Error = AMessage;
    gLastRun.ExitStatus = 2;
    return 2;
}

bool ReadFile(const std::string& APath, std::string& AText) {
    std::ifstream in(APath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    AText = text.str();
    return !in.bad();
}

// A new, empty folder of this run's own for the tour's pictures: two runs, or two users, never
// write into each other's pictures.
bool MakeTourFolder(const std::string& AProgramName, std::string& AFolder) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    std::string pattern = (temp / (AProgramName + "-tour-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    AFolder = pattern;
    return true;
}

std::string ProgramName(int AArgc, const char* const* AArgv) {
    if (AArgc < 1 || AArgv[0] == nullptr || *AArgv[0] == 0)
        return "program";
    return std::filesystem::path(AArgv[0]).filename().string();
}

} // namespace

const RunInfo& LastRun() {
    return gLastRun;
}

int RunProgram(int AArgc, const char* const* AArgv, std::function<void()> ABody) {
    Program program;
    program.Body = std::move(ABody);
    return RunProgram(AArgc, AArgv, program);
}

int RunProgram(int AArgc, const char* const* AArgv, std::string_view ADefaultTour,
               std::function<void()> ABody) {
    Program program;
    program.Body = std::move(ABody);
    program.DefaultTour = ADefaultTour;
    return RunProgram(AArgc, AArgv, program);
}

int RunProgram(int AArgc, const char* const* AArgv, const Program& AProgram) {
    gLastRun = RunInfo{};
    const std::string programName = ProgramName(AArgc, AArgv);
    const char* name = programName.c_str();
    Options options;
    std::string error;
    if (!ParseOptions(AArgc, AArgv, options, error))
        return Fail(name, error);
    ApplyOptions(options);

    const bool windowed = !options.Headless && detail::WindowHostAvailable();
    const bool playsTour = !windowed && options.Script.empty() && !AProgram.DefaultTour.empty();
    if (options.OutDir.empty() && playsTour) {
        if (!MakeTourFolder(programName, options.OutDir))
            return Fail(name, "cannot make a folder for the tour's pictures");
    } else if (options.OutDir.empty()) {
        options.OutDir = ".";
    }
    std::string scriptText;
    std::string scriptName = "default tour";
    if (!options.Script.empty()) {
        scriptName = options.Script;
        if (!ReadFile(options.Script, scriptText))
            return Fail(name, "cannot read the script '" + options.Script + "'");
    } else if (!windowed) {
        scriptText = AProgram.DefaultTour;
    }
    std::vector<ScriptCommand> commands;
    if (!ParseScript(scriptText, commands, error))
        return Fail(name, "script " + scriptName + ": " + error);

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

    if (AProgram.Body)
        AProgram.Body();

    gLastRun.Windowed = windowed;
    gLastRun.FramesPresented = window ? window->FramesPresented() : 0;
    if (window) {
        gLastRun.WindowTitle = window->Title();
        gLastRun.CursorsShown = window->CursorsShown();
    }
    gLastRun.CommandsRun = session.CommandsRun();
    if (session.Failed())
        return Fail(name, "script " + scriptName + ": " + session.Error());
    if (playsTour)
        std::cout << programName << ": the tour's pictures are in "
                  << std::filesystem::absolute(options.OutDir).string() << std::endl;
    return 0;
}

} // namespace host
