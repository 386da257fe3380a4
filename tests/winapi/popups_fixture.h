#pragma once
// A desktop for popup tests: one active captioned owner window that logs its commands, the
// event lines, and an input provider that plays a list of steps, one per idle turn, the way
// the script runner feeds a modal loop.

#include "image_compare.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kivo::test {

class PopupDesktop : public ::testing::Test {
protected:
    static inline const WCHAR* OwnerClass = u"KivoTestPopupOwner";

    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        Commands().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PopupDesktop::OwnerProc;
        wc.lpszClassName = OwnerClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ASSERT_NE(RegisterClassW(&wc), 0);
        Owner = CreateWindowExW(0, OwnerClass, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(Owner, nullptr);
        SetForegroundWindow(Owner);
        sim::PumpMessages();
        sim::SetEventSink([this](const std::string& ALine) { Events.push_back(ALine); });
        sim::SetInputProvider([this] {
            if (FSteps.empty())
                return false;
            auto step = std::move(FSteps.front());
            FSteps.pop_front();
            step();
            return true;
        });
        FStartObjects = sim::LiveGdiObjects();
    }

    void TearDown() override {
        sim::SetInputProvider({});
        sim::SetEventSink({});
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        sim::ResetDesktop();
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects);
    }

    // Adds steps the provider plays, one each time the loop has nothing to do.
    void Then(std::function<void()> AStep) { FSteps.push_back(std::move(AStep)); }
    bool StepsLeft() const { return !FSteps.empty(); }

    // The topmost visible window: the open popup.
    static HWND TopWindow() {
        for (HWND wnd : sim::WindowsInZOrder())
            if (IsWindowVisible(wnd))
                return wnd;
        return nullptr;
    }
    static RECT RectOf(HWND AWnd) {
        RECT r{};
        GetWindowRect(AWnd, &r);
        return r;
    }

    // The screen as composed now (after painting what is due).
    static Image Screen() {
        for (HWND wnd : sim::WindowsInZOrder())
            if (IsWindowVisible(wnd))
                UpdateWindow(wnd);
        sim::ComposeScreen();
        const sim::Settings& s = sim::GetSettings();
        Image image;
        image.Width = s.ScreenWidth;
        image.Height = s.ScreenHeight;
        const std::uint32_t* pixels = sim::ScreenPixels();
        image.Pixels.assign(pixels, pixels + std::size_t(image.Width) * image.Height);
        return image;
    }
    static Image Crop(const Image& AImage, const RECT& ARect) {
        Image out;
        out.Width = ARect.right - ARect.left;
        out.Height = ARect.bottom - ARect.top;
        for (int y = ARect.top; y < ARect.bottom; ++y)
            for (int x = ARect.left; x < ARect.right; ++x)
                out.Pixels.push_back(AImage.At(x, y));
        return out;
    }
    static std::uint32_t Rgb(COLORREF AColor) {
        return (std::uint32_t(GetRValue(AColor)) << 16) | (std::uint32_t(GetGValue(AColor)) << 8) |
               GetBValue(AColor);
    }

    static std::vector<WPARAM>& Commands() {
        static std::vector<WPARAM> commands;
        return commands;
    }

    static LRESULT OwnerProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        if (AMsg == WM_COMMAND) {
            Commands().push_back(AWParam);
            return 0;
        }
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }

    HWND Owner = nullptr;
    std::vector<std::string> Events;

private:
    std::deque<std::function<void()>> FSteps;
    std::size_t FStartObjects = 0;
};

} // namespace kivo::test
