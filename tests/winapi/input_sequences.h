#pragma once
// Building blocks of the message sequences simulated input produces, and a player for a list
// of input steps, shared by the input and the system-frame sequence tests.

#include "desktop_fixture.h"

#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <vector>

namespace kivo::test {

// A mouse move over APoint (screen) of AWindow where it hit-tests as the non-client AHit.
inline std::vector<Msg> MoveOverFrame(HWND AWindow, LPARAM APoint, UINT AHit) {
    return {
        {AWindow, WM_NCHITTEST, 0, APoint},
        {AWindow, WM_SETCURSOR, W(AWindow), MAKELPARAM(AHit, WM_MOUSEMOVE)},
        {AWindow, WM_NCMOUSEMOVE, AHit, APoint},
    };
}

// The start of a press at APoint on AWindow, which hit-tests as AHit there, while APrevious is
// the active window: the click activates AWindow before the button message.
inline std::vector<Msg> ClickActivation(HWND AWindow, HWND APrevious, LPARAM APoint, UINT AHit) {
    return {
        {AWindow, WM_NCHITTEST, 0, APoint},
        {AWindow, WM_MOUSEACTIVATE, W(AWindow), MAKELPARAM(AHit, WM_LBUTTONDOWN)},
        {APrevious, WM_NCACTIVATE, FALSE, 0},
        {APrevious, WM_ACTIVATE, WA_INACTIVE, L(AWindow)},
        {AWindow, WM_NCACTIVATE, TRUE, 0},
        {AWindow, WM_ACTIVATE, WA_CLICKACTIVE, L(APrevious)},
    };
}

inline std::vector<Msg> Join(std::vector<Msg> AFirst, const std::vector<Msg>& ASecond) {
    AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
    return AFirst;
}

struct InputStep {
    enum Kind { Move, Down, Up, DoubleClick, Key, Send } Type;
    int X = 0, Y = 0; // a point, a key, or a WM_SYSCOMMAND command
};

// Feeds the steps to the simulated input; Send delivers WM_SYSCOMMAND X to ASendTarget.
inline void Play(const std::vector<InputStep>& ASteps, HWND ASendTarget = nullptr) {
    for (const InputStep& step : ASteps) {
        switch (step.Type) {
        case InputStep::Move:
            sim::MouseMove(step.X, step.Y);
            break;
        case InputStep::Down:
            sim::MouseDown();
            break;
        case InputStep::Up:
            sim::MouseUp();
            break;
        case InputStep::DoubleClick:
            sim::DoubleClick();
            break;
        case InputStep::Key:
            sim::KeyDown(step.X);
            break;
        case InputStep::Send:
            SendMessageW(ASendTarget, WM_SYSCOMMAND, WPARAM(step.X), 0);
            break;
        }
    }
}

} // namespace kivo::test
