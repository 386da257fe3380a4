// A probe of how a Win32 implementation (Wine under Xvfb here) mirrors a right-to-left device
// context and the coordinates of a WS_EX_LAYOUTRTL window. Cross-compile and run it:
//
//   x86_64-w64-mingw32-g++ -O1 -static -o rtl.exe rtl_layout_probe.cpp -luser32 -lgdi32 -lmsimg32
//   cd /work/main; source scripts/wine-env.sh; wine rtl.exe
//
// It prints, for a 12-pixel-wide memory DC with LAYOUT_RTL, where each drawing operation lands
// (one character a pixel column, read straight from the DIB's bits), then the coordinate
// mapping, the layout of the DCs and the mouse messages of a mirrored window.
//
// What Wine 8 showed (the stand-in follows it but where noted):
//   - SetLayout answers the previous layout, GDI_ERROR (0xFFFFFFFF) for a bad DC.
//   - A point x lands at W - 1 - x and a rectangle [l, r) at [W - r, W - l): FillRect, SetPixel,
//     a pen line, clip regions (GetClipBox and GetClipRgn answer them unmirrored).
//   - BitBlt, StretchBlt, AlphaBlend and DrawIconEx mirror the picture into the mirrored
//     rectangle; DI_NOMIRROR changes nothing. With LAYOUT_BITMAPORIENTATIONPRESERVED the
//     picture keeps its orientation but lands one pixel left of the mirrored rectangle (the
//     stand-in puts it in the rectangle). A mirrored source read into a plain DC reads
//     mirrored; mirrored into mirrored keeps the picture.
//   - Text is placed mirrored (TextOut's cell, DrawText's DT_LEFT at the right end), one pixel
//     left of the mirrored rectangle again, and its glyphs are not mirrored.
//   - A WS_EX_LAYOUTRTL window: GetWindowRect and GetClientRect as usual; ClientToScreen(0, 0)
//     is the client area's right edge (client x = client.right - screen x, so the rightmost
//     pixel column is x 1); MapWindowPoints answers the negated offset (-client.right) and
//     swaps two points taken as a rectangle, not three; GetDC, GetWindowDC, GetDCEx and
//     BeginPaint answer LAYOUT_RTL; InvalidateRect of client [0, 10) paints the right end and
//     GetUpdateRect and rcPaint say [0, 10); WM_MOUSEMOVE carries the mirrored client point,
//     WM_NCHITTEST and WM_NCMOUSEMOVE the screen point, and HTLEFT stays on the left border.
//   - SetProcessDefaultLayout(LAYOUT_RTL) mirrors the windows made with no owner (popups too),
//     not the owned ones. Wine takes any value there (8 too); Microsoft documents 0 and
//     LAYOUT_RTL, which the stand-in follows.
#define UNICODE
#define _UNICODE
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int W = 12;
constexpr COLORREF kPaper = RGB(255, 255, 255);

struct Canvas {
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    DWORD* Bits = nullptr;
    int Width = W, Height = 1;
};

Canvas MakeCanvas(int AWidth = W, int AHeight = 1) {
    Canvas c;
    c.Width = AWidth;
    c.Height = AHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = AWidth;
    bi.bmiHeader.biHeight = -AHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    c.Bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    c.Bits = static_cast<DWORD*>(bits);
    c.DC = CreateCompatibleDC(nullptr);
    SelectObject(c.DC, c.Bitmap);
    RECT all{0, 0, AWidth, AHeight};
    HBRUSH paper = CreateSolidBrush(kPaper);
    FillRect(c.DC, &all, paper);
    DeleteObject(paper);
    return c;
}

void Free(Canvas& c) {
    DeleteDC(c.DC);
    DeleteObject(c.Bitmap);
}

// One letter a colour: . paper, R G B Y the four source colours, k black, other ?
char Letter(DWORD APixel) {
    switch (APixel & 0xFFFFFF) {
    case 0xFFFFFF:
        return '.';
    case 0xFF0000:
        return 'R';
    case 0x00FF00:
        return 'G';
    case 0x0000FF:
        return 'B';
    case 0xFFFF00:
        return 'Y';
    case 0x000000:
        return 'k';
    default:
        return (APixel & 0xFFFFFF) < 0x808080 ? 'x' : '-';
    }
}

void Row(const char* AWhat, const Canvas& c, int AY = 0) {
    char line[256];
    int n = 0;
    for (int x = 0; x < c.Width && n < 250; ++x)
        line[n++] = Letter(c.Bits[AY * c.Width + x]);
    line[n] = 0;
    std::printf("%-58s |%s|\n", AWhat, line);
}

// A 4×1 picture R G B Y (left to right), premultiplied and opaque.
Canvas Picture() {
    Canvas p = MakeCanvas(4, 1);
    const DWORD colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    std::memcpy(p.Bits, colours, sizeof colours);
    return p;
}

void Fill(HDC ADC, int l, int r, COLORREF AColour) {
    RECT rc{l, 0, r, 1};
    HBRUSH b = CreateSolidBrush(AColour);
    FillRect(ADC, &rc, b);
    DeleteObject(b);
}

void DrawingOps() {
    std::printf("== drawing on a %d-wide memory DC (physical columns 0..%d, left to right)\n", W,
                W - 1);
    {
        Canvas c = MakeCanvas();
        DWORD before = SetLayout(c.DC, LAYOUT_RTL);
        std::printf("SetLayout(RTL) returned %lu, GetLayout %lu\n", before, GetLayout(c.DC));
        std::printf("SetLayout(RTL|PRESERVED) returned %lu\n",
                    SetLayout(c.DC, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
        std::printf("SetLayout(0) returned %lu\n", SetLayout(c.DC, 0));
        std::printf("SetLayout(bad dc) returned 0x%lx\n", SetLayout((HDC)0x1234, LAYOUT_RTL));
        std::printf("GetLayout(bad dc) returned 0x%lx\n", GetLayout((HDC)0x1234));
        Free(c);
    }
    {
        Canvas c = MakeCanvas();
        SetLayout(c.DC, LAYOUT_RTL);
        Fill(c.DC, 1, 4, RGB(255, 0, 0));
        Row("FillRect [1,4) red", c);
        Free(c);
    }
    {
        Canvas c = MakeCanvas();
        SetLayout(c.DC, LAYOUT_RTL);
        SetPixel(c.DC, 0, 0, RGB(255, 0, 0));
        SetPixel(c.DC, 3, 0, RGB(0, 0, 255));
        Row("SetPixel 0 red, 3 blue", c);
        std::printf("GetPixel(0) 0x%06lx\n", GetPixel(c.DC, 0, 0));
        Free(c);
    }
    {
        Canvas c = MakeCanvas();
        SetLayout(c.DC, LAYOUT_RTL);
        MoveToEx(c.DC, 1, 0, nullptr);
        LineTo(c.DC, 4, 0);
        Row("pen line 1 -> 4 (black)", c);
        Free(c);
    }
    for (DWORD layout :
         {DWORD(LAYOUT_RTL), DWORD(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)}) {
        const char* tag = layout == LAYOUT_RTL ? "" : " PRESERVED";
        char what[96];
        {
            Canvas c = MakeCanvas();
            Canvas p = Picture();
            SetLayout(c.DC, layout);
            BitBlt(c.DC, 1, 0, 4, 1, p.DC, 0, 0, SRCCOPY);
            std::snprintf(what, sizeof what, "BitBlt RGBY at 1%s", tag);
            Row(what, c);
            Free(p);
            Free(c);
        }
        {
            Canvas c = MakeCanvas();
            Canvas p = Picture();
            SetLayout(c.DC, layout);
            BitBlt(c.DC, 1, 0, 2, 1, p.DC, 1, 0, SRCCOPY);
            std::snprintf(what, sizeof what, "BitBlt GB (source x 1, 2 wide) at 1%s", tag);
            Row(what, c);
            Free(p);
            Free(c);
        }
        {
            Canvas c = MakeCanvas();
            Canvas p = Picture();
            SetLayout(c.DC, layout);
            StretchBlt(c.DC, 1, 0, 8, 1, p.DC, 0, 0, 4, 1, SRCCOPY);
            std::snprintf(what, sizeof what, "StretchBlt RGBY at 1, 8 wide%s", tag);
            Row(what, c);
            Free(p);
            Free(c);
        }
        {
            Canvas c = MakeCanvas();
            Canvas p = Picture();
            SetLayout(c.DC, layout);
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(c.DC, 1, 0, 4, 1, p.DC, 0, 0, 4, 1, bf);
            std::snprintf(what, sizeof what, "AlphaBlend RGBY at 1%s", tag);
            Row(what, c);
            Free(p);
            Free(c);
        }
    }
    {
        // Source mirrored, destination plain, and both mirrored.
        Canvas c = MakeCanvas();
        Canvas p = Picture();
        SetLayout(p.DC, LAYOUT_RTL);
        BitBlt(c.DC, 1, 0, 4, 1, p.DC, 0, 0, SRCCOPY);
        Row("BitBlt from a mirrored source to a plain DC at 1", c);
        Free(c);
        c = MakeCanvas();
        SetLayout(c.DC, LAYOUT_RTL);
        BitBlt(c.DC, 1, 0, 4, 1, p.DC, 0, 0, SRCCOPY);
        Row("BitBlt mirrored source to mirrored DC at 1", c);
        Free(c);
        Free(p);
    }
    {
        // An icon from the picture (its mask all opaque).
        Canvas p = Picture();
        HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
        {
            HDC m = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(m, mask);
            PatBlt(m, 0, 0, 4, 1, BLACKNESS);
            SelectObject(m, old);
            DeleteDC(m);
        }
        HBITMAP colour = CreateBitmap(4, 1, 1, 32, p.Bits);
        ICONINFO ii{TRUE, 0, 0, mask, colour};
        HICON icon = CreateIconIndirect(&ii);
        for (UINT flags : {UINT(DI_NORMAL), UINT(DI_NORMAL | DI_NOMIRROR)}) {
            for (DWORD layout :
                 {DWORD(LAYOUT_RTL), DWORD(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)}) {
                Canvas c = MakeCanvas();
                SetLayout(c.DC, layout);
                DrawIconEx(c.DC, 1, 0, icon, 4, 1, 0, nullptr, flags);
                char what[96];
                std::snprintf(what, sizeof what, "DrawIconEx RGBY at 1%s%s",
                              flags & DI_NOMIRROR ? " DI_NOMIRROR" : "",
                              layout & LAYOUT_BITMAPORIENTATIONPRESERVED ? " PRESERVED" : "");
                Row(what, c);
                Free(c);
            }
        }
        DestroyIcon(icon);
        DeleteObject(colour);
        DeleteObject(mask);
        Free(p);
    }
    {
        Canvas c = MakeCanvas();
        SetLayout(c.DC, LAYOUT_RTL);
        HRGN r = CreateRectRgn(0, 0, 3, 1);
        SelectClipRgn(c.DC, r);
        Fill(c.DC, 0, W, RGB(0, 0, 255));
        Row("clip region [0,3), FillRect everything blue", c);
        RECT box{};
        GetClipBox(c.DC, &box);
        std::printf("GetClipBox %ld %ld %ld %ld\n", box.left, box.top, box.right, box.bottom);
        HRGN back = CreateRectRgn(0, 0, 0, 0);
        GetClipRgn(c.DC, back);
        GetRgnBox(back, &box);
        std::printf("GetClipRgn box %ld %ld %ld %ld\n", box.left, box.top, box.right, box.bottom);
        DeleteObject(back);
        DeleteObject(r);
        SelectClipRgn(c.DC, nullptr);
        ExcludeClipRect(c.DC, 0, 0, 2, 1);
        Fill(c.DC, 0, W, RGB(255, 0, 0));
        Row("then no clip, ExcludeClipRect [0,2), FillRect red", c);
        GetClipBox(c.DC, &box);
        std::printf("GetClipBox %ld %ld %ld %ld\n", box.left, box.top, box.right, box.bottom);
        Free(c);
    }
    {
        // Text: where the box goes and whether glyphs read mirrored. "L" on a tall canvas.
        for (DWORD layout : {DWORD(0), DWORD(LAYOUT_RTL)}) {
            Canvas c = MakeCanvas(40, 20);
            SetLayout(c.DC, layout);
            HFONT f = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                  NONANTIALIASED_QUALITY, 0, L"Tahoma");
            SelectObject(c.DC, f);
            SetBkMode(c.DC, TRANSPARENT);
            TextOutW(c.DC, 2, 2, L"L", 1);
            SIZE size{};
            GetTextExtentPoint32W(c.DC, L"L", 1, &size);
            std::printf("TextOut \"L\" at 2 layout %lu (extent %ld):\n", layout, size.cx);
            for (int y = 2; y < 18; y += 3) {
                char what[32];
                std::snprintf(what, sizeof what, "  row %d", y);
                Row(what, c, y);
            }
            RECT r{0, 0, 40, 20};
            Canvas d = MakeCanvas(40, 20);
            SetLayout(d.DC, layout);
            SelectObject(d.DC, f);
            SetBkMode(d.DC, TRANSPARENT);
            DrawTextW(d.DC, L"L", 1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            std::printf("DrawText \"L\" DT_LEFT in [0,40) layout %lu:\n", layout);
            Row("  row 10", d, 10);
            SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
            SelectObject(d.DC, GetStockObject(SYSTEM_FONT));
            DeleteObject(f);
            Free(c);
            Free(d);
        }
    }
}

// ---- Windows --------------------------------------------------------------------------------

HWND gRtl = nullptr;
bool gLogMouse = false;

LRESULT CALLBACK Proc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (gLogMouse && AWnd == gRtl) {
        const int x = (short)LOWORD(ALParam), y = (short)HIWORD(ALParam);
        switch (AMsg) {
        case WM_MOUSEMOVE:
            std::printf("  WM_MOUSEMOVE %d %d\n", x, y);
            break;
        case WM_LBUTTONDOWN:
            std::printf("  WM_LBUTTONDOWN %d %d\n", x, y);
            break;
        case WM_NCHITTEST: {
            const LRESULT hit = DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
            std::printf("  WM_NCHITTEST %d %d -> %d\n", x, y, (int)hit);
            return hit;
        }
        case WM_NCMOUSEMOVE:
            std::printf("  WM_NCMOUSEMOVE hit %d at %d %d\n", (int)AWParam, x, y);
            break;
        default:
            break;
        }
    }
    if (AMsg == WM_PAINT && AWnd == gRtl) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(AWnd, &ps);
        RECT box{};
        GetClipBox(dc, &box);
        std::printf("  WM_PAINT: BeginPaint layout %lu rcPaint %ld %ld %ld %ld clip box %ld %ld "
                    "%ld %ld\n",
                    GetLayout(dc), ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                    ps.rcPaint.bottom, box.left, box.top, box.right, box.bottom);
        RECT all{0, 0, 1000, 1000};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        EndPaint(AWnd, &ps);
        return 0;
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

void Pump(int AMilliseconds) {
    const DWORD until = GetTickCount() + AMilliseconds;
    while (GetTickCount() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

void Print(const char* AWhat, POINT p) {
    std::printf("%-52s %ld %ld\n", AWhat, p.x, p.y);
}

void Windows() {
    std::printf("== windows\n");
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Probe";
    RegisterClassW(&wc);
    HWND ltr = CreateWindowExW(0, L"Probe", L"LTR", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300,
                               200, nullptr, nullptr, wc.hInstance, nullptr);
    gRtl = CreateWindowExW(WS_EX_LAYOUTRTL, L"Probe", L"RTL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                           100, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    Pump(400);
    RECT wr{}, cr{};
    GetWindowRect(gRtl, &wr);
    GetClientRect(gRtl, &cr);
    std::printf("GetWindowRect %ld %ld %ld %ld, GetClientRect %ld %ld %ld %ld\n", wr.left, wr.top,
                wr.right, wr.bottom, cr.left, cr.top, cr.right, cr.bottom);
    POINT p{0, 0};
    ClientToScreen(gRtl, &p);
    Print("ClientToScreen(0, 0)", p);
    p = {cr.right - 1, 0};
    ClientToScreen(gRtl, &p);
    Print("ClientToScreen(width - 1, 0)", p);
    p = {10, 5};
    ClientToScreen(gRtl, &p);
    Print("ClientToScreen(10, 5)", p);
    POINT s = p;
    ScreenToClient(gRtl, &s);
    Print("ScreenToClient of that", s);
    POINT one[1] = {{10, 5}};
    int ret = MapWindowPoints(gRtl, nullptr, one, 1);
    std::printf("MapWindowPoints(rtl, 0, {10,5}, 1) -> %ld %ld, returns %d %d\n", one[0].x,
                one[0].y, (short)LOWORD(ret), (short)HIWORD(ret));
    RECT r{10, 5, 30, 15};
    ret = MapWindowPoints(gRtl, nullptr, reinterpret_cast<POINT*>(&r), 2);
    std::printf("MapWindowPoints(rtl, 0, rect 10 5 30 15, 2) -> %ld %ld %ld %ld\n", r.left, r.top,
                r.right, r.bottom);
    POINT three[3] = {{10, 5}, {30, 15}, {0, 0}};
    MapWindowPoints(gRtl, nullptr, three, 3);
    std::printf("MapWindowPoints(rtl, 0, 3 points) -> %ld %ld, %ld %ld, %ld %ld\n", three[0].x,
                three[0].y, three[1].x, three[1].y, three[2].x, three[2].y);
    r = {10, 5, 30, 15};
    MapWindowPoints(gRtl, ltr, reinterpret_cast<POINT*>(&r), 2);
    std::printf("MapWindowPoints(rtl, ltr, rect 10 5 30 15, 2) -> %ld %ld %ld %ld\n", r.left, r.top,
                r.right, r.bottom);
    r = {10, 5, 30, 15};
    MapWindowPoints(gRtl, gRtl, reinterpret_cast<POINT*>(&r), 2);
    std::printf("MapWindowPoints(rtl, rtl, rect 10 5 30 15, 2) -> %ld %ld %ld %ld\n", r.left, r.top,
                r.right, r.bottom);
    POINT q[1] = {{wr.left + 20, wr.top + 40}};
    MapWindowPoints(nullptr, gRtl, q, 1);
    std::printf("MapWindowPoints(0, rtl, screen %ld %ld) -> %ld %ld\n", wr.left + 20, wr.top + 40,
                q[0].x, q[0].y);

    HDC dc = GetDC(gRtl);
    std::printf("GetDC layout %lu\n", GetLayout(dc));
    ReleaseDC(gRtl, dc);
    dc = GetWindowDC(gRtl);
    std::printf("GetWindowDC layout %lu\n", GetLayout(dc));
    ReleaseDC(gRtl, dc);
    dc = GetDCEx(gRtl, nullptr, DCX_CACHE);
    std::printf("GetDCEx layout %lu\n", GetLayout(dc));
    ReleaseDC(gRtl, dc);
    dc = GetDC(ltr);
    std::printf("GetDC of the LTR window: layout %lu\n", GetLayout(dc));
    ReleaseDC(ltr, dc);

    {
        // Physical pixels of the client through a DC set back to layout 0.
        dc = GetDC(gRtl);
        SetLayout(dc, 0);
        RECT all{0, 0, cr.right, cr.bottom};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ReleaseDC(gRtl, dc);
        dc = GetDC(gRtl);
        RECT three{0, 0, 3, 3};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &three, blue);
        DeleteObject(blue);
        ReleaseDC(gRtl, dc);
        dc = GetDC(gRtl);
        SetLayout(dc, 0);
        std::printf("client DC FillRect [0,3): physical columns 0..2, width-4..width-1:");
        for (int x :
             {0, 1, 2, (int)cr.right - 4, (int)cr.right - 3, (int)cr.right - 2, (int)cr.right - 1})
            std::printf(" %c", GetPixel(dc, x, 1) == RGB(0, 0, 255) ? 'B' : '.');
        std::printf("\n");
        RECT none{0, 0, cr.right, cr.bottom};
        FillRect(dc, &none, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ReleaseDC(gRtl, dc);
    }
    std::printf("-- invalidating client [0,10) x [0,10) of the RTL window\n");
    ValidateRect(gRtl, nullptr);
    RECT strip{0, 0, 10, 10};
    InvalidateRect(gRtl, &strip, FALSE);
    RECT upd{};
    GetUpdateRect(gRtl, &upd, FALSE);
    std::printf("GetUpdateRect %ld %ld %ld %ld\n", upd.left, upd.top, upd.right, upd.bottom);
    UpdateWindow(gRtl);
    Pump(200);
    dc = GetDC(gRtl);
    SetLayout(dc, 0);
    std::printf("physical client columns 0..2 and width-3..width-1 at row 5:");
    for (int x : {0, 1, 2, (int)cr.right - 3, (int)cr.right - 2, (int)cr.right - 1})
        std::printf(" %c", GetPixel(dc, x, 5) == RGB(255, 0, 0) ? 'R' : '.');
    std::printf("\n");
    ReleaseDC(gRtl, dc);

    std::printf("-- mouse over the RTL window\n");
    POINT c0{0, 0};
    ClientToScreen(gRtl, &c0);
    RECT clientScreen{};
    {
        // The client area on the screen from the window's own frame sizes.
        WINDOWINFO wi{sizeof wi};
        GetWindowInfo(gRtl, &wi);
        clientScreen = wi.rcClient;
        std::printf("rcClient (screen) %ld %ld %ld %ld\n", clientScreen.left, clientScreen.top,
                    clientScreen.right, clientScreen.bottom);
    }
    SetForegroundWindow(gRtl);
    Pump(200);
    gLogMouse = true;
    for (int x : {(int)clientScreen.left, (int)clientScreen.left + 1, (int)clientScreen.right - 1,
                  (int)wr.left + 2, (int)wr.right - 3}) {
        const int y = (int)clientScreen.top + 20;
        std::printf(" cursor to screen %d %d\n", x, y);
        SetCursorPos(x, y);
        Pump(150);
    }
    std::printf(" cursor to the caption, screen %ld %ld\n", wr.left + 60, wr.top + 12);
    SetCursorPos(wr.left + 60, wr.top + 12);
    Pump(150);
    gLogMouse = false;

    std::printf("-- SetProcessDefaultLayout\n");
    DWORD layout = 99;
    GetProcessDefaultLayout(&layout);
    std::printf("GetProcessDefaultLayout %lu\n", layout);
    std::printf("SetProcessDefaultLayout(RTL) %d\n", SetProcessDefaultLayout(LAYOUT_RTL));
    std::printf("SetProcessDefaultLayout(8) %d\n", SetProcessDefaultLayout(8));
    GetProcessDefaultLayout(&layout);
    std::printf("GetProcessDefaultLayout %lu\n", layout);
    SetProcessDefaultLayout(LAYOUT_RTL);
    HWND top = CreateWindowExW(0, L"Probe", L"top", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, wc.hInstance, nullptr);
    HWND owned = CreateWindowExW(0, L"Probe", L"owned", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, ltr,
                                 nullptr, wc.hInstance, nullptr);
    HWND popup = CreateWindowExW(0, L"Probe", L"popup", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    std::printf("exstyle: unowned 0x%lx, owned 0x%lx, unowned popup 0x%lx\n",
                (DWORD)GetWindowLongW(top, GWL_EXSTYLE), (DWORD)GetWindowLongW(owned, GWL_EXSTYLE),
                (DWORD)GetWindowLongW(popup, GWL_EXSTYLE));
    SetProcessDefaultLayout(0);
    DestroyWindow(popup);
    DestroyWindow(owned);
    DestroyWindow(top);
    DestroyWindow(gRtl);
    DestroyWindow(ltr);
}

} // namespace

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    DrawingOps();
    Windows();
    return 0;
}
