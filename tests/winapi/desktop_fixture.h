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

// What every window-manager fixture shares: a fresh default profile, per-window overrides of
// the test procedures, a log of every message delivered (taken through the message hook), and
// the GDI object count back at its start when the test ends.
class LoggedDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        Overrides().clear();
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

    static void RegisterTestClass(const WCHAR* AName, WNDPROC AProc, UINT AStyle, int ABackground) {
        WNDCLASSW wc{};
        wc.style = AStyle;
        wc.lpfnWndProc = AProc;
        wc.lpszClassName = AName;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(ABackground) + 1);
        ASSERT_NE(RegisterClassW(&wc), 0);
    }

    static std::map<HWND, Override>& Overrides() {
        static std::map<HWND, Override> overrides;
        return overrides;
    }
    // The answer of AWindow's override, if it has one that answers this message.
    static std::optional<LRESULT> Overridden(HWND AWindow, UINT AMsg, WPARAM AWParam,
                                             LPARAM ALParam) {
        auto it = Overrides().find(AWindow);
        if (it == Overrides().end())
            return std::nullopt;
        return it->second(AWindow, AMsg, AWParam, ALParam);
    }

    // The log without the messages a test does not look at.
    std::vector<Msg> Log(std::initializer_list<UINT> AIgnore = {}) const {
        std::vector<Msg> out;
        for (const Msg& m : FLog)
            if (std::find(AIgnore.begin(), AIgnore.end(), m.Message) == AIgnore.end())
                out.push_back(m);
        return out;
    }
    // The log restricted to the messages a sequence test looks at.
    std::vector<Msg> Seen(std::initializer_list<UINT> AKeep) const {
        std::vector<Msg> out;
        for (const Msg& m : FLog)
            if (std::find(AKeep.begin(), AKeep.end(), m.Message) != AKeep.end())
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

    std::vector<Msg> FLog;
    std::size_t FStartObjects = 0;
};

class Desktop : public LoggedDesktop {
protected:
    static inline const WCHAR* PlainClass = u"KivoTestPlain";
    static inline const WCHAR* DblClkClass = u"KivoTestDblClk";

    void SetUp() override {
        LoggedDesktop::SetUp();
        RegisterTestClass(PlainClass, &Desktop::Proc, 0, COLOR_BTNFACE);
        RegisterTestClass(DblClkClass, &Desktop::Proc, CS_DBLCLKS, COLOR_BTNFACE);
    }

    // A captioned, sizeable window of the default profile, hidden unless AStyle says so.
    HWND MakeWindow(int AX, int AY, int AW, int AH, DWORD AStyle = WS_OVERLAPPEDWINDOW,
                    const WCHAR* AClass = PlainClass, DWORD AExStyle = 0, HWND AOwner = nullptr) {
        return CreateWindowExW(AExStyle, AClass, u"Test", AStyle, AX, AY, AW, AH, AOwner, nullptr,
                               nullptr, nullptr);
    }

    // Caption band of the window → HTCAPTION, client → HTCLIENT, the rest of the window →
    // HTBORDER.
    static LRESULT HitTest(HWND AWindow, LPARAM APoint) {
        POINT p{GET_X_LPARAM(APoint), GET_Y_LPARAM(APoint)};
        RECT window, client;
        GetWindowRect(AWindow, &window);
        GetClientRect(AWindow, &client);
        // As a rectangle, which maps right in a mirrored window too.
        MapWindowPoints(AWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (PtInRect(&client, p))
            return HTCLIENT;
        if (!PtInRect(&window, p))
            return HTNOWHERE;
        return p.y < client.top && p.y >= window.top + 4 ? HTCAPTION : HTBORDER;
    }

    static LRESULT Proc(HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        if (auto result = Overridden(AWindow, AMsg, AWParam, ALParam))
            return *result;
        if (AMsg == WM_NCHITTEST)
            return HitTest(AWindow, ALParam);
        return winapi::detail::WindowManagerDefault(AWindow, AMsg, AWParam, ALParam);
    }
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
