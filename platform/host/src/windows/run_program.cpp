// RunProgram on Windows: an ordinary GUI program with the real message loop; with --script (or
// --headless, which plays the default tour) the script driver gives it real input.
#include "common/run_support.h"
#include "windows/script_driver.h"

#include <filesystem>
#include <iostream>

namespace host {

using detail::Fail;

int RunProgram(int AArgc, const char* const* AArgv, const Program& AProgram) {
    detail::LastRunRecord() = RunInfo{};
    RunInfo& run = detail::LastRunRecord();
    const std::string name = detail::ProgramName(AArgc, AArgv);
    Options options;
    std::string error;
    if (!ParseOptions(AArgc, AArgv, options, error))
        return Fail(name, error);
    if (!options.DesktopOnlyOption.empty())
        return Fail(name, "option " + options.DesktopOnlyOption +
                              " is for the simulated desktop only; on Windows the system's own "
                              "settings apply");

    const bool scripted = options.Headless || !options.Script.empty();
    if (!scripted) {
        if (AProgram.Body)
            AProgram.Body();
        return 0;
    }
    const bool playsTour = options.Script.empty() && !AProgram.DefaultTour.empty();
    if (options.OutDir.empty() && playsTour) {
        if (!detail::MakeTourFolder(name, options.OutDir))
            return Fail(name, "cannot make a folder for the tour's pictures");
    } else if (options.OutDir.empty()) {
        options.OutDir = ".";
    }
    std::string scriptText = AProgram.DefaultTour;
    std::string scriptName = "default tour";
    if (!options.Script.empty()) {
        scriptName = options.Script;
        if (!detail::ReadFile(options.Script, scriptText))
            return Fail(name, "cannot read the script '" + options.Script + "'");
    }
    std::vector<ScriptCommand> commands;
    if (!ParseScript(scriptText, commands, error))
        return Fail(name, "script " + scriptName + ": " + error);

    detail::ScriptDriver driver(options, AProgram, std::move(commands));
    if (!driver.Start())
        return Fail(name, "cannot start the script on this system");
    if (AProgram.Body)
        AProgram.Body();
    driver.Stop();

    run.CommandsRun = driver.CommandsRun();
    if (driver.Failed())
        return Fail(name, "script " + scriptName + ": " + driver.Error());
    if (playsTour)
        std::cout << name << ": the tour's pictures are in "
                  << std::filesystem::absolute(options.OutDir).string() << std::endl;
    return 0;
}

} // namespace host
