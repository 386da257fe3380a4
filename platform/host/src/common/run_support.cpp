// What the hosts share around a run.
#include "common/run_support.h"

#include "winutil/Dpi.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

namespace host {

namespace detail {

RunInfo& LastRunRecord() {
    static RunInfo run;
    return run;
}

int Fail(const std::string& AProgramName, const std::string& AMessage, int AStatus) {
    std::cerr << AProgramName << ": " << AMessage << std::endl;
    LastRunRecord().Error = AMessage;
    LastRunRecord().ExitStatus = AStatus;
    return AStatus;
}

bool RunBody(const Program& AProgram, const Options& AOptions, std::string& AError) {
    if (!AProgram.Body)
        return true;
    // Before the program makes its first window, which takes the layout when it is made.
    if (AOptions.RightToLeft)
        SetProcessDefaultLayout(LAYOUT_RTL);
    try {
        AProgram.Body();
    } catch (const std::exception& e) {
        AError = e.what();
        return false;
    }
    return true;
}

bool ReadFile(const std::string& APath, std::string& AText) {
    std::ifstream in(PathOf(APath), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    AText = text.str();
    return !in.bad();
}

bool MakeTourFolder(const std::string& AProgramName, std::string& AFolder) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof(kLetters) - 2);
    // create_directory makes the folder only when it did not exist: a name another run took
    // first is never shared, the next try draws a new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix)
            c = kLetters[pick(random)];
        const std::filesystem::path folder = temp / PathOf(AProgramName + "-tour-" + suffix);
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            AFolder = TextOf(folder);
            return true;
        }
        if (error)
            return false;
    }
    return false;
}

std::string ProgramName(int AArgc, const char* const* AArgv) {
    if (AArgc < 1 || AArgv[0] == nullptr || *AArgv[0] == 0)
        return "program";
    return TextOf(PathOf(AArgv[0]).stem());
}

bool PrepareScript(const std::string& AProgramName, const Program& AProgram, bool ATourWithout,
                   Options& AOptions, std::vector<ScriptCommand>& ACommands,
                   std::string& AScriptName, bool& ATour, std::string& AError) {
    ATour = ATourWithout && AOptions.Script.empty() && !AProgram.DefaultTour.empty();
    if (AOptions.OutDir.empty() && ATour) {
        if (!MakeTourFolder(AProgramName, AOptions.OutDir)) {
            AError = "cannot make a folder for the tour's pictures";
            return false;
        }
    } else if (AOptions.OutDir.empty()) {
        AOptions.OutDir = ".";
    }
    std::string text;
    AScriptName = "default tour";
    if (!AOptions.Script.empty()) {
        AScriptName = AOptions.Script;
        if (!ReadFile(AOptions.Script, text)) {
            AError = "cannot read the script '" + AOptions.Script + "'";
            return false;
        }
    } else if (ATourWithout) {
        text = AProgram.DefaultTour;
    }
    if (!ParseScript(text, ACommands, AError)) {
        AError = "script " + AScriptName + ": " + AError;
        return false;
    }
    if (ATour) {
        ScaleWindowPoints(ACommands, winutil::SystemDpi());
        for (ScriptCommand& command : ACommands)
            command.FromCaptionStart = true;
    }
    return true;
}

void ScaleWindowPoints(std::vector<ScriptCommand>& ACommands, UINT ADpi) {
    for (ScriptCommand& command : ACommands)
        if (command.Type == ScriptCommand::Kind::WMove ||
            command.Type == ScriptCommand::Kind::WClick) {
            command.X = winutil::ScaleForDpi(command.X, ADpi);
            command.Y = winutil::ScaleForDpi(command.Y, ADpi);
        }
}

} // namespace detail

const RunInfo& LastRun() {
    return detail::LastRunRecord();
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

} // namespace host
