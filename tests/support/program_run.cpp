/*
 * Runs a program through the shell with popen and gathers its output and exit status.
 */
#include "program_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace kivo::test {

// An inner quote closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& AText) {
    std::string quoted = "'";
    for (char c : AText)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgramAt(const std::string& AProgram, const std::vector<std::string>& AArgs,
                        const std::string& AEnv) {
    // AEnv stays unquoted so that the shell splits it into words.
    std::string command = AEnv + " " + Quote(AProgram);
    for (const std::string& a : AArgs)
        command += " " + Quote(a);
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    // The newline is dropped, and a last line without one still counts.
    for (std::string line; std::getline(lines, line);)
        run.Lines.push_back(line);
    return run;
}

} // namespace kivo::test
