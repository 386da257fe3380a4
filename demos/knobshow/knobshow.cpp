// knobshow: the application menu button on its own. The host reads the options, sets up the
// desktop and, without a display, plays the tour below.

#include "Main.h"
#include "kKnobshowTour.h"

#include "CaptionButtons.h"
#include "host/host.h"
#include "kProgramManifest.h"

int main(int argc, char** argv) {
    host::Program program;
    program.Manifest = kProgramManifest;
    program.DefaultTour = kKnobshowTour;
    program.CaptionButtons = [] {
        return demos::CaptionButtonsOf(Form4 != nullptr ? Form4->kivoMenuButton : nullptr);
    };
    program.Body = [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - MenuButton Demo");
        Application->CreateForm(Form4);
        Application->Run();
    };
    return host::RunProgram(argc, argv, program);
}
