#pragma once
// A desktop for popup tests, driven as the script runner drives a program (see
// ScriptedDesktop), with one active captioned owner window that logs its commands.

#include "image_compare.h"
#include "scripted_desktop.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::test {

class PopupDesktop : public ScriptedDesktop {
protected:
    static inline const WCHAR* OwnerClass = u"KivoTestPopupOwner";

    void SetUp() override {
        ScriptedDesktop::SetUp();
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
        FStartObjects = sim::LiveGdiObjects();
    }

    void TearDown() override {
        ScriptedDesktop::TearDown();
        EXPECT_EQ(sim::LiveGdiObjects(), FStartObjects);
    }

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

private:
    std::size_t FStartObjects = 0;
};

} // namespace kivo::test
