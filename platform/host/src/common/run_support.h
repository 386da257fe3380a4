#pragma once
// What the hosts share around a run: the last run's record, failing with a message, reading the
// script and the tour's own folder.

#include "host/host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host::detail {

// A file name of the host's text (the command line, a script) as a path, and back. That text is
// what the system's narrow functions take: on Windows the process's code page (UTF-8 with the
// programs' manifest from Windows 10 1903, the legacy code page before), on the stand-in UTF-8.
// A path is never made from a narrow string directly: libstdc++ on Windows reads one as Latin-1,
// whatever the code page.
std::filesystem::path PathOf(const std::string& AText);
std::string TextOf(const std::filesystem::path& APath);

RunInfo& LastRunRecord();
// Reports AMessage on standard error (and in the run's record); returns the exit status, 2 for
// bad options or a bad script.
int Fail(const std::string& AProgramName, const std::string& AMessage, int AStatus = 2);
// Runs the program's body. An exception that leaves it (a form resource that cannot be read,
// say) ends the run with its message in AError instead of ending the process unexplained.
// With --rtl the process's windows are mirrored from here on.
bool RunBody(const Program& AProgram, const Options& AOptions, std::string& AError);
bool ReadFile(const std::string& APath, std::string& AText);
// A new, empty folder of this run's own under the temporary folder, named
// "<program>-tour-XXXXXX": two runs, or two users, never write into each other's pictures.
bool MakeTourFolder(const std::string& AProgramName, std::string& AFolder);
// The program's file name without folders (and without ".exe"), "program" when unknown.
std::string ProgramName(int AArgc, const char* const* AArgv);

// The script a run plays and its name for messages: --script, or else, when ATourWithout, the
// program's default tour (none: an empty script). A run that plays the tour without --out gets
// a new folder of its own for the pictures (ATour true); without either, --out is the current
// folder. The default tour is written at 96 DPI: its window points are scaled to the DPI the
// program sees (ScaleWindowPoints), as its window and everything in it grow with the scale,
// and for a window that reads left to right: in a mirrored one they are mirrored when played.
// False with a message for the user.
bool PrepareScript(const std::string& AProgramName, const Program& AProgram, bool ATourWithout,
                   Options& AOptions, std::vector<ScriptCommand>& ACommands,
                   std::string& AScriptName, bool& ATour, std::string& AError);

// The window points of "wmove" and "wclick", written at 96 DPI, at ADpi (rounded as MulDiv
// rounds); the screen points of "move" and "click" stay as they are.
void ScaleWindowPoints(std::vector<ScriptCommand>& ACommands, UINT ADpi);

} // namespace host::detail
