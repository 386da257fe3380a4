// barshow: the program body, run under the host, which reads the options, sets up the desktop
// and plays the default tour when there is no display.

#include "Main.h"
#include "kBarshowTour.h"

#include "host/host.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Without a script and an output folder of its own, the tour's pictures go to a folder of
    // their own rather than into whatever folder the program was started from.
    host::Options options;
    std::string error;
    std::vector<const char*> args(argv, argv + argc);
    const bool parsed = host::ParseOptions(argc, argv, options, error);
    bool outGiven = false;
    for (int i = 1; i < argc; ++i)
        outGiven = outGiven || std::string(argv[i]) == "--out";
    const std::string tourDir = (std::filesystem::temp_directory_path() / "barshow-tour").string();
    if (parsed && options.Script.empty() && !outGiven) {
        args.push_back("--out");
        args.push_back(tourDir.c_str());
        options.OutDir = tourDir;
    }

    host::Program program;
    program.Body = [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo");
        Application->CreateForm(frmMain);
        Application->Run();
    };
    program.MainForm = []() -> HWND {
        return frmMain != nullptr && frmMain->HandleAllocated() ? frmMain->Handle() : nullptr;
    };
    program.DefaultTour = std::string(kBarshowTour);
    const int status = host::RunProgram(static_cast<int>(args.size()), args.data(), program);
    const host::RunInfo& run = host::LastRun();
    if (status == 0 && !run.Windowed && options.Script.empty())
        std::cout << "barshow: the tour's pictures are in "
                  << std::filesystem::absolute(options.OutDir).string() << std::endl;
    return status;
}
