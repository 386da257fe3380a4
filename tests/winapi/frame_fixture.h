#pragma once
// A desktop whose windows use DefWindowProcW, the system's frame: the shared logged desktop
// with one window class on a white background.

#include "desktop_fixture.h"
#include "image_compare.h"

#include "winapi/desktop.h"
#include "winapi/dwmapi.h"
#include "winapi/sim.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

namespace kivo::test {

// Classic: themes and composition off; themed: themes on, composition off; composited: both on.
enum class Look { Classic, Themed, Composited };

class FrameDesktop : public LoggedDesktop {
protected:
    static inline const WCHAR* FrameClass = u"KivoFrameTest";

    void SetUp() override {
        LoggedDesktop::SetUp();
        RegisterTestClass(FrameClass, &FrameDesktop::Proc, 0, COLOR_WINDOW);
    }

    static void SetLook(Look ALook) {
        sim::GetSettings().Themes = ALook != Look::Classic;
        sim::GetSettings().Composition = ALook == Look::Composited;
    }

    HWND MakeWindow(int AX, int AY, int AW, int AH, DWORD AStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                    DWORD AExStyle = 0, const WCHAR* AText = u"Frame Test") {
        HWND h = CreateWindowExW(AExStyle, FrameClass, AText, AStyle, AX, AY, AW, AH, nullptr,
                                 nullptr, nullptr, nullptr);
        sim::PumpMessages();
        return h;
    }

    static LRESULT Proc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        if (auto result = Overridden(AWindow, AMsg, AWParam, ALParam))
            return *result;
        return DefWindowProcW(AWindow, AMsg, AWParam, ALParam);
    }

    // The whole window surface, read through a window DC.
    static Image WindowImage(HWND AWindow) {
        HDC dc = GetWindowDC(AWindow);
        Image image = ReadImage(dc);
        ReleaseDC(AWindow, dc);
        return image;
    }

    static Image ScreenImage() {
        sim::ComposeScreen();
        HDC dc = GetDC(nullptr);
        Image image = ReadImage(dc);
        ReleaseDC(nullptr, dc);
        return image;
    }
};

} // namespace kivo::test
