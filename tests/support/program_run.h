#pragma once
// Running a built program as a person would start it, for the programs' own tests.

#include <string>
#include <vector>

namespace kivo::test {

struct ProgramRun {
    int Status = -1;                // the exit status; -1 when it did not exit normally
    std::vector<std::string> Lines; // standard output, a line each
};

// AText quoted for the shell.
std::string Quote(const std::string& AText);

// Runs AProgram with AArgs, with AEnv (e.g. "env -u DISPLAY") before it, and collects its
// standard output line by line.
ProgramRun RunProgramAt(const std::string& AProgram, const std::vector<std::string>& AArgs,
                        const std::string& AEnv = "");

} // namespace kivo::test
