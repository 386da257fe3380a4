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
    if (!scripted)
        return detail::RunBody(AProgram, options, error) ? 0 : Fail(name, error, 1);
    std::vector<ScriptCommand> commands;
    std::string scriptName;
    bool playsTour = false;
    if (!detail::PrepareScript(name, AProgram, true, options, commands, scriptName, playsTour,
                               error))
        return Fail(name, error);

    detail::ScriptDriver driver(options, AProgram, std::move(commands));
    if (!driver.Start())
        return Fail(name, "cannot start the script on this system");
    const bool bodyRan = detail::RunBody(AProgram, options, error);
    driver.Stop();

    run.CommandsRun = driver.CommandsRun();
    if (!bodyRan)
        return Fail(name, error, 1);
    if (driver.Failed())
        return Fail(name, "script " + scriptName + ": " + driver.Error());
    if (playsTour)
        std::cout << name << ": the tour's pictures are in "
                  << detail::TextOf(std::filesystem::absolute(detail::PathOf(options.OutDir)))
                  << std::endl;
    return 0;
}

} // namespace host
