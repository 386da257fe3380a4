// Must not build: a component or a program that reaches for what only the simulation has
// (here its settings) would not build for Windows, and does not build here either. The tests
// layers.* build this file against a layer and expect the header not to be found.
#include "winapi/sim.h"

int SimulatedScreenWidth() {
    return sim::GetSettings().ScreenWidth;
}
