#pragma once
// Scope guards for GDI objects and device contexts: whatever a drawing call creates, selects
// or borrows is given back on every path out of it, a raised one included.

#include "winutil/Win32.h"

#include <utility>

namespace winutil {

// Owns one GDI object (font, brush, pen, bitmap, region) and deletes it.
template <class THandle> class GdiObject {
public:
    explicit GdiObject(THandle AHandle = nullptr) : FHandle(AHandle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& AOther) noexcept : FHandle(std::exchange(AOther.FHandle, nullptr)) {}
    GdiObject& operator=(GdiObject&& AOther) noexcept {
        if (this != &AOther)
            Reset(std::exchange(AOther.FHandle, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    THandle Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != nullptr; }
    // Gives the object up to the caller, who deletes it.
    [[nodiscard]] THandle Release() { return std::exchange(FHandle, nullptr); }
    void Reset(THandle AHandle = nullptr) {
        if (FHandle != nullptr)
            DeleteObject(FHandle);
        FHandle = AHandle;
    }

private:
    THandle FHandle;
};

using FontObject = GdiObject<HFONT>;
using BrushObject = GdiObject<HBRUSH>;
using BitmapObject = GdiObject<HBITMAP>;
using RegionObject = GdiObject<HRGN>;

// A device context borrowed from a window and released to it: the whole window's
// (GetWindowDC) or the client area's (GetDC), or the screen's with a null window.
class WindowDC {
public:
    enum class Area { Window, Client };
    explicit WindowDC(HWND AWindow, Area AArea = Area::Window)
        : FWindow(AWindow), FDC(AArea == Area::Window ? GetWindowDC(AWindow) : GetDC(AWindow)) {}
    ~WindowDC() {
        if (FDC != nullptr)
            ReleaseDC(FWindow, FDC);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
};

// A memory DC compatible with ACompatible (the screen when null), deleted at the end.
class MemoryDC {
public:
    explicit MemoryDC(HDC ACompatible = nullptr) : FDC(CreateCompatibleDC(ACompatible)) {}
    ~MemoryDC() {
        if (FDC != nullptr)
            DeleteDC(FDC);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Get() const { return FDC; }

private:
    HDC FDC;
};

// An object selected into a DC for the guard's life; the DC gets its previous object back.
// Declare it after the guards of the DC and of the object, so it ends before they do.
class SelectedObject {
public:
    SelectedObject(HDC ADC, HGDIOBJ AObject)
        : FDC(ADC),
          FOld(ADC != nullptr && AObject != nullptr ? SelectObject(ADC, AObject) : nullptr) {}
    ~SelectedObject() {
        if (FOld != nullptr)
            SelectObject(FDC, FOld);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // False when nothing was selected (no DC, no object, or the DC refused it).
    bool Selected() const { return FOld != nullptr; }

private:
    HDC FDC;
    HGDIOBJ FOld;
};

// An off-screen buffer: a bitmap compatible with ACompatible, selected into a memory DC of
// its own. The bitmap leaves the DC before either is deleted.
class BufferDC {
public:
    BufferDC(HDC ACompatible, int AWidth, int AHeight)
        : FBitmap(CreateCompatibleBitmap(ACompatible, AWidth, AHeight)), FDC(ACompatible),
          FSelected(FDC.Get(), FBitmap.Get()) {}
    BufferDC(const BufferDC&) = delete;
    BufferDC& operator=(const BufferDC&) = delete;

    // False when the system refused the bitmap or the DC: draw nothing then.
    bool Valid() const { return FSelected.Selected(); }
    HDC DC() const { return FDC.Get(); }
    HBITMAP Bitmap() const { return FBitmap.Get(); }

private:
    BitmapObject FBitmap;
    MemoryDC FDC;
    SelectedObject FSelected;
};

// Narrows a DC's clip to ARegion (logical coordinates; the guard takes the region) for the
// guard's life; the clip the DC had before, or none, comes back at the end.
class ClipGuard {
public:
    ClipGuard(HDC ADC, HRGN ARegion) : FDC(ADC), FSaved(CreateRectRgn(0, 0, 0, 0)) {
        FHadClip = GetClipRgn(FDC, FSaved) == 1;
        if (FHadClip)
            CombineRgn(ARegion, ARegion, FSaved, RGN_AND);
        SelectClipRgn(FDC, ARegion);
        DeleteObject(ARegion);
    }
    ~ClipGuard() {
        SelectClipRgn(FDC, FHadClip ? FSaved : nullptr);
        DeleteObject(FSaved);
    }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    HDC FDC;
    HRGN FSaved;
    bool FHadClip = false;
};

} // namespace winutil
