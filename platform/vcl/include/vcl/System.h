#pragma once
// The ground floor of the component library: strings, the root object, exceptions, sets,
// geometry, colours and event delegates. Everything above (components, graphics, forms)
// stands on these.

#include "winutil/Win32.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

// ---- Strings ---------------------------------------------------------------------------------

// UTF-16, as the platform's wide functions take it.
using String = std::u16string;

std::string ToUtf8(const String& AText);
String FromUtf8(std::string_view AText);
String IntToStr(std::int64_t AValue);
// Case-insensitive comparison (ASCII letters and the Latin-1 range fold; others compare as is).
bool SameText(const String& A, const String& B);
String UpperCase(const String& AText);
String LowerCase(const String& AText);

// ---- Root object -----------------------------------------------------------------------------

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The name of the most derived class, as it is written in a form resource.
    String ClassName() const;
    std::string ClassNameUtf8() const;

    // Runs when the object is freed, before any destructor: the object is still whole, with
    // its most derived class's overrides and fields in place. A class that must let go of
    // something whose last calls reach back into the derived parts (a window whose last
    // messages reach the handlers of a form's own class) does it here. Overrides call the base.
    virtual void BeforeDestruction() {}
    // Freeing an object with delete, from anywhere (its owner, Release, the application at
    // the end of a program, or a program's own delete), runs BeforeDestruction first: this
    // delete takes over from the delete expression while the object is still whole, then
    // runs the destructors and gives the memory back. (An object that is not made with new,
    // a member or a local, has only its destructors run.) No class of the library is
    // over-aligned, so the plain allocation functions are the matching ones.
    static void operator delete(TObject* AObject, std::destroying_delete_t) noexcept;
    // The pair the destroying delete stands for: new, and the delete of the memory of an
    // object whose constructor raised (which a destroying delete cannot be, having no object).
    // (Out of line, all three: where the compiler sees into them it pairs the global functions
    // inside with the class's own and reports a mismatch that is not there.)
    static void* operator new(std::size_t ASize);
    static void operator delete(void* AStorage) noexcept;

    template <class T> bool InheritsFrom() const { return dynamic_cast<const T*>(this) != nullptr; }
    template <class T> bool is() const { return InheritsFrom<T>(); }
    // A checked cast: raises EInvalidCast when the object is not a T. A null object stays null.
    template <class T> T* as();
    template <class T> const T* as() const;
};

// The class name of a C++ type as ClassName reports it (namespace and template noise removed).
std::string ClassNameOf(const std::type_info& AType);

// ---- Exceptions ------------------------------------------------------------------------------

class Exception : public std::exception {
public:
    explicit Exception(String AMessage);
    explicit Exception(const std::string& AMessageUtf8);
    explicit Exception(const char* AMessageUtf8) : Exception(std::string(AMessageUtf8)) {}
    const String& Message() const { return FMessage; }
    void SetMessage(const String& AValue);
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    String FMessage;
    std::string FWhat;
};

// A list or collection index out of range.
class EListError : public Exception {
public:
    using Exception::Exception;
};
// "Cannot assign a X to a Y" and other conversions that have no meaning.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};
// A component name that is invalid or already taken among its siblings.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
// A broken image stream or an operation a graphic does not support.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
// Calling something that cannot be done in the object's state (an unassigned event, ...).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
// Bad form-resource input; Line and Column are 1-based and point at the offending token.
class EReadError : public Exception {
public:
    EReadError(const std::string& AMessageUtf8, int ALine, int AColumn);
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    int FLine;
    int FColumn;
};

[[noreturn]] void RaiseInvalidCast(const TObject* AObject, const std::type_info& ATarget);
[[noreturn]] void RaiseListIndexError(std::int64_t AIndex);

template <class T> T* TObject::as() {
    T* p = dynamic_cast<T*>(this);
    if (p == nullptr)
        RaiseInvalidCast(this, typeid(T));
    return p;
}

template <class T> const T* TObject::as() const {
    const T* p = dynamic_cast<const T*>(this);
    if (p == nullptr)
        RaiseInvalidCast(this, typeid(T));
    return p;
}

// Checked cast that lets nil through, as "Obj as TClass" does.
template <class T, class U> T* As(U* AObject) {
    if (AObject == nullptr)
        return nullptr;
    return AObject->template as<T>();
}

// ---- Sets ------------------------------------------------------------------------------------

// A set of up to 64 enumerators (ordinal 0..63), the value type behind TShiftState,
// TFontStyles and the like. Stored in a form resource as [a, b].
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> AItems) {
        for (E e : AItems)
            FBits |= Bit(e);
    }
    static constexpr TSet FromBits(std::uint64_t ABits) {
        TSet s;
        s.FBits = ABits;
        return s;
    }
    constexpr std::uint64_t Bits() const { return FBits; }
    constexpr bool Contains(E AItem) const { return (FBits & Bit(AItem)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E AItem) {
        FBits |= Bit(AItem);
        return *this;
    }
    constexpr TSet& Exclude(E AItem) {
        FBits &= ~Bit(AItem);
        return *this;
    }
    constexpr TSet operator+(TSet B) const { return FromBits(FBits | B.FBits); }
    constexpr TSet operator-(TSet B) const { return FromBits(FBits & ~B.FBits); }
    constexpr TSet operator*(TSet B) const { return FromBits(FBits & B.FBits); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint64_t Bit(E AItem) {
        return std::uint64_t(1) << static_cast<unsigned>(AItem);
    }
    std::uint64_t FBits = 0;
};

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// The modifier keys and mouse buttons that are down in a 256-byte key-state array.
TShiftState KeyboardStateToShiftState(const BYTE* AKeyState);
// The same from the system's current keyboard state.
TShiftState KeyboardStateToShiftState();

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Which way a control or a menu reads: bdRightToLeft mirrors its layout and alignment,
// bdRightToLeftNoAlign only its reading order and layout, bdRightToLeftReadingOnly only its
// reading order.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// ---- Geometry --------------------------------------------------------------------------------

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(std::int32_t AX, std::int32_t AY) : X(AX), Y(AY) {}
    constexpr TPoint(const POINT& APoint) : X(APoint.x), Y(APoint.y) {}
    constexpr operator POINT() const { return POINT{X, Y}; }
    constexpr bool operator==(const TPoint&) const = default;
};

// Half-open: it holds a point when Left <= x < Right and Top <= y < Bottom and is empty
// when Right <= Left or Bottom <= Top.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight,
                    std::int32_t ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    constexpr TRect(TPoint ATopLeft, TPoint ABottomRight)
        : Left(ATopLeft.X), Top(ATopLeft.Y), Right(ABottomRight.X), Bottom(ABottomRight.Y) {}
    constexpr TRect(const RECT& ARect)
        : Left(ARect.left), Top(ARect.top), Right(ARect.right), Bottom(ARect.bottom) {}
    constexpr operator RECT() const { return RECT{Left, Top, Right, Bottom}; }

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint P) const {
        return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
    }
    [[nodiscard]] constexpr TRect Offset(std::int32_t DX, std::int32_t DY) const {
        return {Left + DX, Top + DY, Right + DX, Bottom + DY};
    }
    // Grows by DX on the left and right and DY on the top and bottom (negative shrinks).
    [[nodiscard]] constexpr TRect Inflate(std::int32_t DX, std::int32_t DY) const {
        return {Left - DX, Top - DY, Right + DX, Bottom + DY};
    }
    // The common part; an empty rectangle at the origin when there is none.
    [[nodiscard]] constexpr TRect Intersect(const TRect& R) const {
        TRect t{Left > R.Left ? Left : R.Left, Top > R.Top ? Top : R.Top,
                Right < R.Right ? Right : R.Right, Bottom < R.Bottom ? Bottom : R.Bottom};
        return t.IsEmpty() ? TRect{} : t;
    }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(std::int32_t AX, std::int32_t AY) {
    return {AX, AY};
}
constexpr TRect Rect(std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight,
                     std::int32_t ABottom) {
    return {ALeft, ATop, ARight, ABottom};
}
constexpr TRect Bounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth,
                       std::int32_t AHeight) {
    return {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
}

// ---- Colours ---------------------------------------------------------------------------------

// $00BBGGRR for an explicit colour; clSystemColor | COLOR_index for a system colour, which
// ColorToRGB resolves.
using TColor = std::int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SystemColor(int AIndex) {
    return clSystemColor | AIndex;
}

inline constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
inline constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
inline constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
inline constexpr TColor clMenu = SystemColor(COLOR_MENU);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
inline constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
inline constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
inline constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
inline constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
inline constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
inline constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
inline constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
inline constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
inline constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
inline constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
inline constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
inline constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
inline constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
inline constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
inline constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The identifier of a named colour ("clBtnFace"); false when the colour has no name.
bool ColorToIdent(TColor AColor, std::string& AIdent);
bool IdentToColor(std::string_view AIdent, TColor& AColor);

// ---- Event delegates -------------------------------------------------------------------------

// What identifies the code of a delegate: a per-class tag and the member-function pointer's
// bytes for a bound method, a per-lambda-type tag for a bound lambda. Two different methods,
// or two different lambda expressions, never share a code.
struct TMethodCode {
    const void* Tag = nullptr;
    unsigned char Bytes[2 * sizeof(void*)] = {};
    bool operator==(const TMethodCode& B) const {
        return Tag == B.Tag && std::memcmp(Bytes, B.Bytes, sizeof Bytes) == 0;
    }
    bool IsNull() const { return Tag == nullptr; }
};

namespace vcl::detail {
template <class T> struct CodeTag {
    static inline char Tag = 0; // writable, so no linker folds two tags together
};
} // namespace vcl::detail

template <class Signature> class TEvent;

// An event: an object and a method of it (or a lambda), called only when assigned.
template <class R, class... Args> class TEvent<R(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // TNotifyEvent(this, &TfrmMain::miExitClick)
    template <class T, class C, class M>
    TEvent(T* AObject, M C::*AMethod) requires std::is_base_of_v<C, T> {
        using Method = M C::*;
        static_assert(std::is_member_function_pointer_v<Method>);
        static_assert(sizeof(Method) <= sizeof(TMethodCode::Bytes));
        static_assert(std::is_trivially_copyable_v<Method>);
        FData = static_cast<C*>(AObject);
        FCode.Tag = &vcl::detail::CodeTag<Method>::Tag;
        std::memcpy(FCode.Bytes, &AMethod, sizeof(Method));
        FInvoke = [](const TEvent& E, Args... AArgs) -> R {
            Method m;
            std::memcpy(&m, E.FCode.Bytes, sizeof(Method));
            return (static_cast<C*>(E.FData)->*m)(std::forward<Args>(AArgs)...);
        };
    }

    // A lambda or other callable; AObject is the object it stands for (compared with ==).
    template <class F>
        static TEvent FromLambda(F&&AFunc,
                                 const void*AObject = nullptr) requires std::is_invocable_r_v < R,
        std::decay_t<F>
    &, Args... > {
        using L = std::decay_t<F>;
        TEvent e;
        e.FData = const_cast<void*>(AObject);
        e.FState = std::make_shared<L>(std::forward<F>(AFunc));
        e.FCode.Tag = &vcl::detail::CodeTag<L>::Tag;
        e.FInvoke = [](const TEvent& E, Args... AArgs) -> R {
            return (*static_cast<L*>(E.FState.get()))(std::forward<Args>(AArgs)...);
        };
        return e;
    }

    bool Assigned() const { return FInvoke != nullptr; }
    explicit operator bool() const { return Assigned(); }
    void Clear() { *this = TEvent(); }

    // Raises EInvalidOperation when unassigned: test Assigned() first, as callers must.
    R operator()(Args... AArgs) const {
        if (FInvoke == nullptr)
            throw EInvalidOperation("Event handler is not assigned");
        return FInvoke(*this, std::forward<Args>(AArgs)...);
    }

    void* Data() const { return FData; }
    const TMethodCode& Code() const { return FCode; }
    bool SameCode(const TEvent& B) const { return FCode == B.FCode; }
    bool operator==(const TEvent& B) const { return FData == B.FData && FCode == B.FCode; }

private:
    void* FData = nullptr;
    TMethodCode FCode;
    std::shared_ptr<void> FState;
    R (*FInvoke)(const TEvent&, Args...) = nullptr;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;
using TMouseEvent =
    TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
