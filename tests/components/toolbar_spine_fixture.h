#pragma once
// A fresh desktop per test (the simulated one reset, or the real system's), a real form with
// its window, and a toolbar subclass that opens the protected operations and counts the two
// ways a change reaches the bar: one button repainted (PaintCaptionBar with that button) or
// the whole bar refreshed (RefreshCaptionBar). Its own namespace keeps it apart from the painting
// tests' fixture.

#include "KivoToolbar.h"
#include "message_log.h"

#include "vcl/Forms.h"
#if !defined(_WIN32)
#include "winapi/desktop.h"
#endif

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kivo::spine_test {

class TProbeToolbar : public TKivoToolbar {
public:
    explicit TProbeToolbar(TComponent* AOwner) : TKivoToolbar(AOwner) {}

    using TKivoToolbar::Loaded;
    using TKivoToolbar::UpdateButtonRects;

    TCustomForm* AttachedForm() const { return FBar.Form(); }
    const TWndMethod& SavedWndProc() const { return FBar.FormWndProc(); }
    TWndMethod OwnWndProc() { return TWndMethod(this, &TProbeToolbar::NewFormWndProc); }

    std::vector<TKivoButton*> Painted; // PaintCaptionBar calls with a button
    int PaintedWhole = 0;              // PaintCaptionBar calls with nil
    int Refreshed = 0;                 // RefreshCaptionBar calls
    // What each RefreshCaptionBar call refreshed, in order.
    std::vector<TKivoRefresh> RefreshFlags;
    void ResetCounts() {
        Painted.clear();
        PaintedWhole = 0;
        Refreshed = 0;
        RefreshFlags.clear();
    }

protected:
    void PaintCaptionBar(TKivoButton* AButton, bool AMaximized) override {
        if (AButton != nullptr)
            Painted.push_back(AButton);
        else
            ++PaintedWhole;
        TKivoToolbar::PaintCaptionBar(AButton, AMaximized);
    }
    void RefreshCaptionBar(TKivoRefresh AWhat) override {
        ++Refreshed;
        RefreshFlags.push_back(AWhat);
        TKivoToolbar::RefreshCaptionBar(AWhat);
    }
};

using kivo::test::MessageLog;

class SpineDesktop : public ::testing::Test {
protected:
    // On the real system the desktop and its settings are the system's: only the forms are
    // the test's own.
    void SetUp() override {
#if !defined(_WIN32)
        sim::ResetSettings();
        sim::ResetDesktop();
#endif
        Application->Initialize();
    }

    void TearDown() override {
        Application->DestroyForms();
#if !defined(_WIN32)
        sim::ResetDesktop();
#endif
    }

    // A form owned by the application, its window made by the client size.
    TForm* NewForm(const String& ACaption = u"Kivo form") {
        auto* form = new TForm(Application);
        form->SetCaption(ACaption);
        form->SetClientWidth(400);
        form->SetClientHeight(200);
        return form;
    }

    // A toolbar on AForm with buttons of the given sizes; not attached yet.
    static TProbeToolbar* NewToolbar(TForm* AForm, std::vector<std::pair<int, int>> ASizes) {
        auto* toolbar = new TProbeToolbar(AForm);
        for (auto [w, h] : ASizes) {
            TKivoButton* button = toolbar->Buttons()->Add();
            button->SetButtonWidth(w);
            button->SetButtonHeight(h);
        }
        return toolbar;
    }

    // Outlives the forms: TearDown frees them while their procedures may still log.
    MessageLog Log;
};

} // namespace kivo::spine_test
