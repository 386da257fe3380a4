#include "vcl/System.h"

#include "winutil/Text.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>

std::string ToUtf8(const String& AText) {
    return winutil::ToUtf8(AText);
}
String FromUtf8(std::string_view AText) {
    return winutil::ToUtf16(AText);
}

String IntToStr(std::int64_t AValue) {
    return FromUtf8(std::to_string(AValue));
}

namespace {
char16_t FoldUpper(char16_t C) {
    if ((C >= u'a' && C <= u'z') || (C >= 0xE0 && C <= 0xFE && C != 0xF7))
        return static_cast<char16_t>(C - 0x20);
    return C;
}
char16_t FoldLower(char16_t C) {
    if ((C >= u'A' && C <= u'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7))
        return static_cast<char16_t>(C + 0x20);
    return C;
}
} // namespace

bool SameText(const String& A, const String& B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (FoldUpper(A[i]) != FoldUpper(B[i]))
            return false;
    return true;
}

String UpperCase(const String& AText) {
    String r = AText;
    for (char16_t& c : r)
        c = FoldUpper(c);
    return r;
}

String LowerCase(const String& AText) {
    String r = AText;
    for (char16_t& c : r)
        c = FoldLower(c);
    return r;
}

// ---- Class names -----------------------------------------------------------------------------

std::string ClassNameOf(const std::type_info& AType) {
    // Demangling is slow and the answer never changes: keep it per type.
    static std::mutex lock;
    static std::map<std::type_index, std::string> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(std::type_index(AType));
    if (it != cache.end())
        return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled != nullptr) ? demangled : AType.name();
    std::free(demangled);
    // "ns::(anonymous namespace)::TFoo" names TFoo; template arguments are not part of it.
    std::size_t angle = full.find('<');
    std::string head = angle == std::string::npos ? full : full.substr(0, angle);
    std::size_t colon = head.rfind("::");
    std::string name = colon == std::string::npos ? head : head.substr(colon + 2);
    cache.emplace(std::type_index(AType), name);
    return name;
}

void TObject::operator delete(TObject* AObject, std::destroying_delete_t) noexcept {
    AObject->BeforeDestruction();
    // The start of the allocation, which the destructors are about to make unreachable.
    void* storage = dynamic_cast<void*>(AObject);
    AObject->~TObject();
    ::operator delete(storage);
}

void* TObject::operator new(std::size_t ASize) {
    return ::operator new(ASize);
}

void TObject::operator delete(void* AStorage) noexcept {
    ::operator delete(AStorage);
}

String TObject::ClassName() const {
    return FromUtf8(ClassNameOf(typeid(*this)));
}
std::string TObject::ClassNameUtf8() const {
    return ClassNameOf(typeid(*this));
}

// ---- Exceptions ------------------------------------------------------------------------------

Exception::Exception(String AMessage) : FMessage(std::move(AMessage)), FWhat(::ToUtf8(FMessage)) {}

Exception::Exception(const std::string& AMessageUtf8)
    : FMessage(FromUtf8(AMessageUtf8)), FWhat(AMessageUtf8) {}

void Exception::SetMessage(const String& AValue) {
    FMessage = AValue;
    FWhat = ::ToUtf8(AValue);
}

EReadError::EReadError(const std::string& AMessageUtf8, int ALine, int AColumn)
    : Exception("Line " + std::to_string(ALine) + ", column " + std::to_string(AColumn) + ": " +
                AMessageUtf8),
      FLine(ALine), FColumn(AColumn) {}

void RaiseInvalidCast(const TObject* AObject, const std::type_info& ATarget) {
    std::string from = AObject != nullptr ? AObject->ClassNameUtf8() : std::string("nil");
    throw EInvalidCast("Invalid class typecast: " + from + " is not a " + ClassNameOf(ATarget));
}

void RaiseListIndexError(std::int64_t AIndex) {
    throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// ---- Shift state -----------------------------------------------------------------------------

TShiftState KeyboardStateToShiftState(const BYTE* AKeyState) {
    constexpr int kMiddleButton = 0x04; // VK_MBUTTON
    TShiftState s;
    auto down = [AKeyState](int AKey) { return (AKeyState[AKey] & 0x80) != 0; };
    if (down(VK_SHIFT))
        s.Include(ssShift);
    if (down(VK_CONTROL))
        s.Include(ssCtrl);
    if (down(VK_MENU))
        s.Include(ssAlt);
    if (down(VK_LBUTTON))
        s.Include(ssLeft);
    if (down(VK_RBUTTON))
        s.Include(ssRight);
    if (down(kMiddleButton))
        s.Include(ssMiddle);
    return s;
}

TShiftState KeyboardStateToShiftState() {
    std::array<BYTE, 256> keys{};
    if (!GetKeyboardState(keys.data()))
        return {};
    return KeyboardStateToShiftState(keys.data());
}

// ---- Colour names ----------------------------------------------------------------------------

namespace {
struct ColorName {
    TColor Color;
    const char* Name;
};
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
} // namespace

bool ColorToIdent(TColor AColor, std::string& AIdent) {
    for (const ColorName& c : kColorNames) {
        if (c.Color == AColor) {
            AIdent = c.Name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(std::string_view AIdent, TColor& AColor) {
    for (const ColorName& c : kColorNames) {
        if (SameText(FromUtf8(AIdent), FromUtf8(c.Name))) {
            AColor = c.Color;
            return true;
        }
    }
    return false;
}
