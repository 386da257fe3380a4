#pragma once
// What the programs' tests know about the program under test, and running it as a person would
// start it. Each program's test executable is built with DEMO_NAME naming its program; the
// shared suite (program_test.cpp) and the program's own tests read its facts from one table
// (demo_program.cpp), a row per program.

#include "image_compare.h"
#include "program_run.h"

#include "vcl/Graphics.h"
#include "vcl/Menus.h"

#include <string>
#include <vector>

namespace kivo::test {

// A frame look, as the program's options choose it and as the desktop settings hold it.
struct Look {
    std::string Name;
    std::vector<std::string> Options;
    bool Composition, Themes;
    bool Flat = false; // Windows 10 or 11, light or dark
};
extern const std::vector<Look> kLooks;
void PrintTo(const Look& ALook, std::ostream* AOut);

// Where the application menu opens in a look: under the application button's left edge, in
// window coordinates (the classic frame is a pixel wider and three pixels lower; the flat
// frames' eight pixels wide, the bar starting under their one-pixel top border).
TPoint ApplicationMenuCorner(const Look& ALook);

struct ProgramFacts {
    struct Command {
        int X;               // where the pointer finds it, at y 11 of the window
        std::string Caption; // in its message
        std::string Hint;
    };
    std::string Name;
    int WindowWidth, WindowHeight;      // with the frame, centred on the 1280 × 800 screen
    int BarAreaHeight;                  // the top of the window compared in pictures
    std::vector<std::string> TourSnaps; // in the tour's order
    // The tour's event lines; "{X Y}" stands for the screen point of window point (X, Y).
    std::vector<std::string> TourEvents;
    // The caption bar's command buttons, left to right, and points on its separators.
    std::vector<Command> Commands;
    std::vector<TPoint> Separators;
    // The message a command shows ("{}" for its caption), and whether the application menu's
    // items other than Exit show it too.
    std::string CommandMessage;
    bool MenuItemsShowMessages;

    // The window's top-left on the screen. The flat frames' window is 8 pixels wider and 9
    // higher around the same client area (a frame of 8 rather than 4, a caption of 23).
    int Width(const Look& ALook) const { return WindowWidth + (ALook.Flat ? 8 : 0); }
    int Height(const Look& ALook) const { return WindowHeight + (ALook.Flat ? 9 : 0); }
    int Left() const { return (1280 - WindowWidth) / 2; }
    int Top() const { return (800 - WindowHeight) / 2; }
    int Left(const Look& ALook) const { return (1280 - Width(ALook)) / 2; }
    int Top(const Look& ALook) const { return (800 - Height(ALook)) / 2; }
    // "X Y" of window point (AX, AY) on the screen.
    std::string At(int AX, int AY) const;
    std::string At(const Look& ALook, int AX, int AY) const;
    // An event line with its "{X Y}" points put on the screen.
    std::string Event(const std::string& ALine) const;
    std::string MessageFor(const std::string& ACaption) const;
};

// The program this executable tests.
const ProgramFacts& ThisProgram();

// The program under test, started as a person would start it.
ProgramRun RunProgram(const std::vector<std::string>& AArgs, const std::string& AEnv = "");
// The program on AScript, headless, its pictures in <name>/AName of the test output.
ProgramRun RunScript(const std::string& AName, const std::string& AScript,
                     const std::vector<std::string>& AOptions = {});
// Where RunScript's run AName put its pictures.
std::string ScriptOutput(const std::string& AName);

// ---- The form's parts ---------------------------------------------------------------------------

// Width and height of a picture's graphic; 0 × 0 when it has none.
std::pair<int, int> SizeOf(TPicture* APicture);
// The programs' pictures are 8-bit RGBA PNGs (as stored) with some pixels neither clear nor
// opaque.
void ExpectSoftRgbaPng(TPicture* APicture, int AWidth, int AHeight, const std::string& AWhat);
// The application menu every program has: New, Open, Save, Save As ..., a separator and Exit,
// with their shortcuts, bound to the form's fields AFields in that order.
void ExpectTheApplicationMenu(TPopupMenu* AMenu, const std::vector<TMenuItem*>& AFields);

// A transparent 32-bit canvas standing in for the caption bar a component paints on.
struct BarCanvas {
    TBitmap Bitmap;
    explicit BarCanvas(int AWidth = 260, int AHeight = 90);
    Image Read();
};

// ---- Pictures of the program --------------------------------------------------------------------

// The picture of AArea of a snap.
Image Crop(const Image& AScreen, const TRect& AArea);
// The window's caption bar and what opens under it; the screen's top, for a maximised window.
TRect WindowTopArea();
TRect WindowTopArea(const Look& ALook);
TRect ScreenTopArea();
// A tour picture of the maximised form, compared over the screen's top rather than the window's.
inline bool IsMaximizedSnap(const std::string& AName) {
    return AName.find("maximized") != std::string::npos;
}

} // namespace kivo::test
