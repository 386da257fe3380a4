#pragma once
// Running a program. Every program takes the same options:
//
//   <program> [--headless] [--rtl] [--script FILE] [--out DIR]
//             [--composition on|off] [--themes on|off]
//             [--windows-version 6.0|6.1|10.0|10.0.BUILD] [--app-mode light|dark]
//             [--screen WIDTHxHEIGHT] [--dpi 96..480] [--second-monitor WIDTHxHEIGHT@DPI]
//
// --windows-version 10.0 is Windows 10 (build 19045), 10.0.22000 and later builds Windows 11;
// both always compose (--composition off and --themes off are refused with them). --app-mode
// is the user's app mode there, light unless given.
//
// --screen sets the primary monitor's size (1280x800 unless given) and --dpi its DPI (96 is
// 100 %, 144 is 150 %); --second-monitor adds a monitor to the right of it, e.g. 1280x800@192.
//
// --rtl mirrors the program's windows, as for a right-to-left reader: the process's default
// layout is LAYOUT_RTL before the program makes them (SetProcessDefaultLayout), so every window
// without an owner is made WS_EX_LAYOUTRTL. A script's window points stay physical: x counts
// from the window's left edge as it shows; the default tour's are mirrored, so the tour finds
// the same places in a mirrored window.
//
// On the simulated desktop: without --headless and with a display the window host shows the
// simulated screen in an SDL window and feeds the real mouse and keyboard into it; otherwise
// the headless runner plays the script (or the program's default tour) and writes pictures
// with "snap". Both install the one input provider every modal loop waits on
// (sim::SetInputProvider).
//
// On Windows the program runs on the real system with its real message loop; a script (or
// --headless, the default tour) is played with the system's input injection and the same
// event lines. The options that choose the simulated desktop's settings are refused.

#include "winutil/Win32.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Options {
    bool Headless = false;
    bool RightToLeft = false; // --rtl
    std::string Script; // empty: none
    std::string OutDir; // empty: not given (the tour's own fresh folder, or the current one)
    bool Composition = true;
    bool Themes = true;
    DWORD VersionMajor = 6, VersionMinor = 1;
    DWORD Build = 0; // 0: the release's usual build
    bool AppsUseLightTheme = true;
    int ScreenWidth = 0, ScreenHeight = 0; // the primary monitor's; 0: the desktop's own
    UINT Dpi = 96;
    struct Monitor {
        int Width = 0, Height = 0; // 0: none
        UINT Dpi = 96;
    };
    Monitor SecondMonitor;
    // The first option given that only the simulated desktop honours (--composition, --themes,
    // --windows-version, --app-mode, --screen, --dpi, --second-monitor), empty when none: the real
    // system's own settings cannot be chosen.
    std::string DesktopOnlyOption;
};

// Reads the options after argv[0]. False, with a message for the user, on an unknown
// option, a missing value or a value out of its set.
bool ParseOptions(int AArgc, const char* const* AArgv, Options& AOptions, std::string& AError);

struct ScriptCommand {
    enum class Kind {
        Move,
        WMove,
        Press,
        Release,
        Click,
        WClick,
        DblClick,
        Wait,
        Activate,
        Deactivate,
        Maximize,
        Restore,
        Choose,
        Dismiss,
        Snap,
        Close,
        Stats,
        Layout,
        Setting,
        Key
    };
    Kind Type = Kind::Move;
    int Line = 0; // 1-based
    int X = 0, Y = 0;
    unsigned Milliseconds = 0;
    std::string Text; // choose: the caption (UTF-8); snap: the picture's name; setting: its name
    int Value = 0;    // setting: 1 on, light; 0 off, dark; the caption font's height
    std::vector<int> Keys; // key: the virtual keys pressed in this order, released in reverse
    // wmove, wclick: X counts from the caption's start, the right edge in a mirrored window (the
    // default tour's points, written for a window that reads left to right); else from the
    // window's left edge.
    bool FromCaptionStart = false;
};

// Parses a whole script. False at the first unknown command or malformed line, with a
// message that names the line ("line 3: ...").
bool ParseScript(const std::string& AText, std::vector<ScriptCommand>& ACommands,
                 std::string& AError);

// A button of the main form's caption bar, as the "layout" script command reports it.
struct CaptionButton {
    enum class Kind {
        Command,  // a press runs a command
        Menu,     // a press opens a menu
        Separator // a gap between groups, nothing to press
    };
    RECT Rect{}; // in the main form's window rectangle
    Kind Type = Kind::Command;
};

struct Program {
    // Runs the program: creates its windows and runs its message loop; returns when the
    // main form has closed (or input has ended).
    std::function<void()> Body;
    // Optional: the main form. Otherwise the application's main form, or else the first
    // visible captioned top-level window.
    std::function<HWND()> MainForm;
    // Optional: the script a headless run without --script plays (empty: close at once).
    std::string DefaultTour;
    // Optional: the buttons of the main form's caption bar, left to right, where the last
    // layout put them. A script that finds its way by the form's own layout (the soak, the
    // pictures of the README) reads them with "layout".
    std::function<std::vector<CaptionButton>()> CaptionButtons;
    // Optional: the program's application manifest (its XML text). On the simulated desktop
    // the host reads the DPI awareness it declares before the program starts, as the loader
    // of the real system reads the manifest the program carries.
    std::string Manifest;
};

// The DPI awareness an application manifest declares: the first value of its dpiAwareness
// element that the system knows ("PerMonitorV2", "PerMonitor", "System", "Unaware"), else its
// dpiAware element ("true/pm" or "per monitor": per monitor; "true": system). False when it
// declares none.
enum class ManifestDpiAwareness { Unaware, System, PerMonitor, PerMonitorV2 };
bool ReadManifestDpiAwareness(std::string_view AManifest, ManifestDpiAwareness& AAwareness);

// Parses the options, sets up the desktop, runs the program under the chosen host and
// returns the exit status: 0 on success, 1 when an exception left the program's body, 2 for
// bad options or a bad script (with a message on standard error).
//
// A headless run without --script plays the default tour. Its pictures go to --out or, when
// none is given, to a new folder of the run's own under the temporary folder; the last line
// on standard output names it ("barshow: the tour's pictures are in DIR").
int RunProgram(int AArgc, const char* const* AArgv, const Program& AProgram);
int RunProgram(int AArgc, const char* const* AArgv, std::function<void()> ABody);
// The usual program body: its default tour and the five steps that create and run its forms.
int RunProgram(int AArgc, const char* const* AArgv, std::string_view ADefaultTour,
               std::function<void()> ABody);

// What the last run did, for tests and diagnostics.
struct RunInfo {
    bool Windowed = false;         // the SDL window host ran
    int FramesPresented = 0;       // frames the window host put on its window
    int CommandsRun = 0;           // script commands the runner executed
    std::string WindowTitle;       // the window host's title when the run ended
    std::vector<int> CursorsShown; // simulated cursors (IDC_*) the window host showed, in order
    int ExitStatus = 0;
    std::string Error; // what was reported on standard error, empty when nothing
};
const RunInfo& LastRun();

} // namespace host
