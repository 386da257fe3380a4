// barshow: the caption-bar toolbar with per-button pictures. The host reads the options, sets
// up the desktop and, without a display, plays the tour below.

#include "Main.h"
#include "kBarshowTour.h"

#include "CaptionButtons.h"
#include "host/host.h"
#include "kProgramManifest.h"

int main(int argc, char** argv) {
    host::Program program;
    program.Manifest = kProgramManifest;
    program.DefaultTour = kBarshowTour;
    program.CaptionButtons = [] {
        return demos::CaptionButtonsOf(frmMain != nullptr ? frmMain->kivoToolbar : nullptr);
    };
    program.Body = [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo");
        Application->CreateForm(frmMain);
        Application->Run();
    };
    return host::RunProgram(argc, argv, program);
}
