// barshow: the caption-bar toolbar with per-button pictures. The host reads the options, sets
// up the desktop and, without a display, plays the tour below.

#include "Main.h"
#include "kBarshowTour.h"

#include "host/host.h"

int main(int argc, char** argv) {
    return host::RunProgram(argc, argv, kBarshowTour, [] {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo");
        Application->CreateForm(frmMain);
        Application->Run();
    });
}
