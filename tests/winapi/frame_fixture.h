#pragma once
// A desktop whose windows use DefWindowProcW, the system's frame: a fresh default profile, one
// window class with a white background, per-window overrides of the procedure and a log of
// every message delivered.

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

class FrameDesktop : public ::testing::Test {
protected:
    static inline const WCHAR* FrameClass = u"KivoFrameTest";

    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        Overrides().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &FrameDesktop::Proc;
        wc.lpszClassName = FrameClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ASSERT_NE(RegisterClassW(&wc), 0);
        sim::SetMessageHook([this](HWND h, UINT m, WPARAM w, LPARAM l) {
            FLog.push_back({h, m, w, l});
        });
        FStartObjects = sim::LiveGdiObjects();
    }

    void TearDown() override {
        sim::ResetDesktop();
        Overrides().clear();
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects);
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

    // The log restricted to the messages a sequence test looks at.
    std::vector<Msg> Seen(std::initializer_list<UINT> AKeep) const {
        std::vector<Msg> out;
        for (const Msg& m : FLog)
            if (std::find(AKeep.begin(), AKeep.end(), m.Message) != AKeep.end())
                out.push_back(m);
        return out;
    }
    void ClearLog() { FLog.clear(); }

    static std::map<HWND, Override>& Overrides() {
        static std::map<HWND, Override> overrides;
        return overrides;
    }

    static LRESULT Proc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        auto it = Overrides().find(AWindow);
        if (it != Overrides().end())
            if (auto result = it->second(AWindow, AMsg, AWParam, ALParam))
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

    std::vector<Msg> FLog;
    std::size_t FStartObjects = 0;
};

} // namespace kivo::test
