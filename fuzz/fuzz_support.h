#pragma once
// What the fuzz targets share. A reader may refuse its input only with the platform's own
// exceptions; anything else that escapes (std::bad_alloc, std::out_of_range, ...) is a finding,
// and libFuzzer reports it as a crash with the input that caused it.

#include "vcl/System.h"
#include "winapi/sim.h"

#include <cstdio>
#include <cstdlib>

namespace kivo::fuzz {

// A fresh default desktop, as the tests and the runner start from.
inline void StartDesktop() {
    sim::ResetSettings();
}

// Every GDI object a graphic made for one input is gone once the graphic is.
class GdiBalance {
public:
    GdiBalance() : FStart(sim::LiveGdiObjects()) {}
    ~GdiBalance() {
        const std::size_t now = sim::LiveGdiObjects();
        if (now != FStart) {
            std::fprintf(stderr, "GDI objects leaked: %zu before, %zu after\n", FStart, now);
            std::abort();
        }
    }
    GdiBalance(const GdiBalance&) = delete;
    GdiBalance& operator=(const GdiBalance&) = delete;

private:
    std::size_t FStart;
};

} // namespace kivo::fuzz
