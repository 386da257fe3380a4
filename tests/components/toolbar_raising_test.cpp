// A form whose toolbar handlers all raise: every error reaches the application's exception
// handler once, nothing leaks, and the bar works as before once the handlers stop raising.
#include "toolbar_paint_fixture.h"

#include "winapi/desktop.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using kivo::test::PaintDesktop;

namespace {

class ToolbarRaising : public PaintDesktop {
protected:
    // Sets every toolbar event to a handler that records its call and raises an Exception
    // named after it while its name is in Raising.
    void HandleEveryEvent() {
        auto handler = [this](const char* AName) {
            return [this, AName] {
                Called.push_back(AName);
                if (Raising.count(AName) != 0)
                    throw Exception(AName);
            };
        };
        Toolbar->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
            [h = handler("draw")](TObject*, TKivoButton*, TCanvas*, TRect, TRect) { h(); }));
        Toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
            [h = handler("before-draw")](TObject*, TKivoButton*, TCanvas*, TRect, TRect,
                                         TKivoDefaultDrawingKind&) { h(); }));
        Toolbar->SetOnClick(
            TKivoButtonEvent::FromLambda([h = handler("click")](TObject*, TKivoButton*) { h(); }));
        Toolbar->SetOnHoverChange(
            TKivoButtonEvent::FromLambda([h = handler("hover")](TObject*, TKivoButton*) { h(); }));
        Toolbar->SetOnMouseDown(TMouseEvent::FromLambda(
            [h = handler("mouse-down")](TObject*, TMouseButton, TShiftState, int, int) { h(); }));
        Toolbar->SetOnMouseMove(TMouseMoveEvent::FromLambda(
            [h = handler("mouse-move")](TObject*, TShiftState, int, int) { h(); }));
        Toolbar->SetOnMouseUp(TMouseEvent::FromLambda(
            [h = handler("mouse-up")](TObject*, TMouseButton, TShiftState, int, int) { h(); }));
        Application->SetOnException(TExceptionEvent::FromLambda(
            [this](TObject*, const std::exception& E) { Reported.push_back(E.what()); }));
    }

    // The calls of raising handlers: each must have been reported once, in order.
    std::vector<std::string> RaisingCalls() const {
        std::vector<std::string> calls;
        for (const std::string& c : Called)
            if (Raising.count(c) != 0)
                calls.push_back(c);
        return calls;
    }

    // With nothing raising: hover, press and release on a button click it once, and the bar
    // is at rest afterwards.
    void ExpectTheBarWorks() {
        Raising.clear();
        Called.clear();
        Reported.clear();
        Wait();
        MoveTo(Centre(Button(2)));
        EXPECT_EQ(Toolbar->Hovered(), Button(2));
        Press();
        EXPECT_EQ(Button(2)->State(), kbsDown);
        Release();
        Wait();
        EXPECT_EQ(std::count(Called.begin(), Called.end(), "click"), 1);
        EXPECT_EQ(Button(2)->State(), kbsNormal);
        MoveTo(AtWindow(200, 100));
        EXPECT_EQ(Toolbar->Hovered(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(Reported.empty());
    }

    std::set<std::string> Raising;
    std::vector<std::string> Called;
    std::vector<std::string> Reported;
};

// A repaint of the frame through the system, as a window that was covered gets one.
void RepaintFrame(HWND AWnd) {
    RedrawWindow(AWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    sim::PumpMessages();
}

// One handler raises at a time, on the step that reaches it.
TEST_F(ToolbarRaising, EachRaisingHandlerIsReportedOnceAndTheBarKeepsWorking) {
    struct Case {
        const char* Handler;
        std::function<void(ToolbarRaising&)> Before; // brings the bar to the step
        std::function<void(ToolbarRaising&)> Step;   // the step that reaches the handler
        bool Held = false;                           // the button is still down after it
    };
    auto none = [](ToolbarRaising&) {};
    auto onto = [](ToolbarRaising& T) { T.MoveTo(T.Centre(T.Button(1))); };
    auto press = [&](ToolbarRaising& T) {
        onto(T);
        T.Press();
    };
    const Case cases[] = {
        {"draw", none, onto},
        {"before-draw", none, onto},
        {"draw", onto, [](ToolbarRaising& T) { RepaintFrame(T.Window()); }},
        {"hover", none, onto},
        {"mouse-move", onto,
         [](ToolbarRaising& T) {
             T.MoveTo(POINT{T.Centre(T.Button(1)).x + 1, T.Centre(T.Button(1)).y});
         }},
        {"mouse-down", onto, [](ToolbarRaising& T) { T.Press(); }, true},
        {"mouse-up", press, [](ToolbarRaising& T) { T.Release(); }},
        {"click", press, [](ToolbarRaising& T) { T.Release(); }},
    };
    for (const bool glass : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(glass ? "glass, " : "classic, ") + c.Handler);
            UseLook(glass, glass);
            Attach(3, 40);
            MoveTo(AtWindow(200, 100)); // the client area
            Wait();
            const std::size_t objects = sim::LiveGdiObjects();
            HandleEveryEvent();
            c.Before(*this);
            Raising = {c.Handler};
            Called.clear();
            Reported.clear();
            c.Step(*this);
            EXPECT_EQ(Reported, std::vector<std::string>{c.Handler});
            EXPECT_EQ(RaisingCalls(), Reported);
            if (c.Held)
                Release();
            ExpectTheBarWorks();
            EXPECT_EQ(sim::LiveGdiObjects(), objects) << "GDI objects leaked";
            delete Form;
        }
    }
}

// Every handler raises at once, through a person's moves over the bar: whatever each step
// reaches is reported once, and the bar works again as soon as the handlers stop raising.
TEST_F(ToolbarRaising, AllHandlersRaisingAtOnce) {
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "classic");
        UseLook(glass, glass);
        Attach(3, 40);
        MoveTo(AtWindow(200, 100));
        Wait();
        const std::size_t objects = sim::LiveGdiObjects();
        HandleEveryEvent();
        Raising = {"draw", "before-draw", "click", "hover", "mouse-down", "mouse-move", "mouse-up"};
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"move onto a button", [&] { MoveTo(Centre(Button(1))); }},
            {"move within it",
             [&] {
                 MoveTo(POINT{Centre(Button(1)).x + 1, Centre(Button(1)).y});
             }},
            {"press", [&] { Press(); }},
            {"release", [&] { Release(); }},
            {"move to another", [&] { MoveTo(Centre(Button(2))); }},
            {"repaint", [&] { RepaintFrame(Window()); }},
            {"move away", [&] { MoveTo(AtWindow(200, 100)); }},
        };
        std::set<std::string> seen;
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(name);
            Called.clear();
            Reported.clear();
            Wait();
            step();
            EXPECT_EQ(RaisingCalls(), Reported);
            seen.insert(Reported.begin(), Reported.end());
        }
        EXPECT_FALSE(seen.empty());
        ExpectTheBarWorks();
        EXPECT_EQ(sim::LiveGdiObjects(), objects) << "GDI objects leaked";
        delete Form;
    }
}

} // namespace
