#pragma once
// A small desktop for window-manager tests: a fresh default profile, two window classes
// (with and without CS_DBLCLKS) whose procedure answers WM_NCHITTEST from the window's own
// rectangles, and a log of every message delivered, taken through the message hook.
//
// The procedure passes everything else to the window manager's own defaults rather than to
// DefWindowProcW, so these tests do not depend on the system frame.

#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace winapi::detail {
LRESULT WindowManagerDefault(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam);
}

namespace kivo::test {

struct Msg {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    bool operator==(const Msg&) const = default;
};

inline std::ostream& operator<<(std::ostream& AOut, const Msg& AMsg) {
    return AOut << "{hwnd " << AMsg.Window << ", msg 0x" << std::hex << AMsg.Message << ", w 0x"
                << AMsg.WParam << ", l 0x" << AMsg.LParam << std::dec << "}";
}

// A per-window override: return a value to answer the message, nothing to fall through.
using Override = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class Desktop : public ::testing::Test {
protected:
    static inline const WCHAR* PlainClass = u"KivoTestPlain";
    static inline const WCHAR* DblClkClass = u"KivoTestDblClk";

    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        Overrides().clear();
        for (auto [name, style] : {std::pair{PlainClass, 0u}, std::pair{DblClkClass, CS_DBLCLKS}}) {
            WNDCLASSW wc{};
            wc.style = style;
            wc.lpfnWndProc = &Desktop::Proc;
            wc.lpszClassName = name;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            ASSERT_NE(RegisterClassW(&wc), 0);
        }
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

    // A captioned, sizeable window of the default profile, hidden unless AStyle says so.
    HWND MakeWindow(int AX, int AY, int AW, int AH, DWORD AStyle = WS_OVERLAPPEDWINDOW,
                    const WCHAR* AClass = PlainClass, DWORD AExStyle = 0, HWND AOwner = nullptr) {
        return CreateWindowExW(AExStyle, AClass, u"Test", AStyle, AX, AY, AW, AH, AOwner, nullptr,
                               nullptr, nullptr);
    }

    // The log without the messages a test does not look at.
    std::vector<Msg> Log(std::initializer_list<UINT> AIgnore = {}) const {
        std::vector<Msg> out;
        for (const Msg& m : FLog)
            if (std::find(AIgnore.begin(), AIgnore.end(), m.Message) == AIgnore.end())
                out.push_back(m);
        return out;
    }
    std::vector<UINT> Messages(HWND AWindow = nullptr) const {
        std::vector<UINT> out;
        for (const Msg& m : FLog)
            if (!AWindow || m.Window == AWindow)
                out.push_back(m.Message);
        return out;
    }
    void ClearLog() { FLog.clear(); }

    static std::map<HWND, Override>& Overrides() {
        static std::map<HWND, Override> overrides;
        return overrides;
    }

    // Caption band of the window → HTCAPTION, client → HTCLIENT, the rest of the window →
    // HTBORDER.
    static LRESULT HitTest(HWND AWindow, LPARAM APoint) {
        POINT p{GET_X_LPARAM(APoint), GET_Y_LPARAM(APoint)};
        RECT window, client;
        GetWindowRect(AWindow, &window);
        GetClientRect(AWindow, &client);
        POINT origin{0, 0};
        ClientToScreen(AWindow, &origin);
        OffsetRect(&client, origin.x, origin.y);
        if (PtInRect(&client, p))
            return HTCLIENT;
        if (!PtInRect(&window, p))
            return HTNOWHERE;
        return p.y < client.top && p.y >= window.top + 4 ? HTCAPTION : HTBORDER;
    }

    static LRESULT Proc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        auto it = Overrides().find(AWindow);
        if (it != Overrides().end())
            if (auto result = it->second(AWindow, AMsg, AWParam, ALParam))
                return *result;
        if (AMsg == WM_NCHITTEST)
            return HitTest(AWindow, ALParam);
        return winapi::detail::WindowManagerDefault(AWindow, AMsg, AWParam, ALParam);
    }

    std::vector<Msg> FLog;
    std::size_t FStartObjects = 0;
};

inline bool SameRect(const RECT& A, const RECT& B) {
    return EqualRect(&A, &B) != FALSE;
}

inline LPARAM Pt(int AX, int AY) {
    return MAKELPARAM(WORD(SHORT(AX)), WORD(SHORT(AY)));
}
inline WPARAM W(HWND AWindow) {
    return reinterpret_cast<WPARAM>(AWindow);
}
inline LPARAM L(HWND AWindow) {
    return reinterpret_cast<LPARAM>(AWindow);
}

} // namespace kivo::test
