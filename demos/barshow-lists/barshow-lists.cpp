// barshow-lists: the caption-bar toolbar driven by a 32-bit image list and actions. The host
// reads the options, sets up the desktop and, without a display, plays the tour below.

#include "Main.h"
#include "kBarshowListsTour.h"

#include "CaptionButtons.h"
#include "host/host.h"
#include "kProgramManifest.h"

int main(int argc, char** argv) {
    host::Program program;
    program.Manifest = kProgramManifest;
    program.DefaultTour = kBarshowListsTour;
    program.CaptionButtons = [] {
        return demos::CaptionButtonsOf(frmMain != nullptr ? frmMain->kivoToolbar : nullptr);
    };
    program.Body = [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo (using TImageList)");
        Application->CreateForm(frmMain);
        Application->Run();
    };
    return host::RunProgram(argc, argv, program);
}
