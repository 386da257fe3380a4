#pragma once
// The published-property registry: for each class, its published properties in declaration
// order (name, kind, getter, setter, default, stored rule), the class factory the form reader
// creates components with, and, for a form class, its published methods (event handlers
// bound by name) and published fields (set to the component of that name).
//
// Registering, in the .cpp that defines the class's constructor:
//
//   static const bool kRegistered = [] {
//       RegisterProperties<TKivoButton, TCollectionItem>()
//           .Component("Action", &TKivoButton::Action, &TKivoButton::SetAction)
//           .Boolean("Enabled", &TKivoButton::Enabled, &TKivoButton::SetEnabled, true)
//           .Stored([](const TKivoButton& B) { return !B.IsEnabledLinked(); })
//           .Integer("ImageIndex", &TKivoButton::ImageIndex, &TKivoButton::SetImageIndex, -1)
//           .Object("Picture", &TKivoButton::Picture)
//           .Event("OnClick", &TKivoButton::OnClick, &TKivoButton::SetOnClick);
//       return true;
//   }();
//
// The second template argument is the class whose published properties come first. Getters
// are const member functions, data members or callables taking the object; setters are
// member functions, data members or callables taking the object and the value. Stored,
// Deferred, NoDefault and Idents apply to the property registered last.

#include "vcl/Classes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

enum class TPropKind {
    Integer,
    Boolean,
    String,
    Enum,       // stored by identifier
    Set,        // [a, b]
    Color,      // an identifier when the colour has a name, else a number
    Component,  // a reference by name, resolved at the end of the read
    Event,      // a handler by method name on the root, resolved at the end
    Object,     // a nested persistent object: "Font.Name = ..."
    Collection, // "< item ... end >"
    Binary,     // "{ hex }"
};

struct TMethodEntry {
    std::string Name;
    std::type_index Signature;
    // Binds the method to ARoot; the std::any holds the TEvent of the method's signature.
    std::function<std::any(TObject* ARoot)> Bind;
};

struct TFieldEntry {
    std::string Name;
    // Sets the field of AOwner to AComponent (or nil); EInvalidCast when it has the wrong type.
    std::function<void(TObject* AOwner, TComponent* AComponent)> Set;
    std::function<TComponent*(TObject* AOwner)> Get;
};

struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;
    // Applied after references and handlers are resolved (a form's client size).
    bool Deferred = false;

    // Integer, Boolean, Enum, Set (the bits), Color.
    std::function<std::int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, std::int64_t)> SetOrd;
    std::optional<std::int64_t> DefaultOrd;
    std::optional<std::type_index> EnumType; // Enum and Set: whose identifiers
    // Integer: named values, read and written by name (DEFAULT_CHARSET, crHandPoint).
    std::vector<std::pair<std::string, std::int64_t>> Idents;

    std::function<String(TObject*)> GetStr;
    std::function<void(TObject*, const String&)> SetStr;

    std::function<std::vector<std::uint8_t>(TObject*)> GetBytes;
    std::function<void(TObject*, const std::vector<std::uint8_t>&)> SetBytes;

    // Object and Collection.
    std::function<TPersistent*(TObject*)> GetObject;

    std::function<TComponent*(TObject*)> GetComponent;
    std::function<void(TObject*, TComponent*)> SetComponent;
    std::function<bool(TComponent*)> AcceptsComponent;
    std::string RefClassName;

    std::optional<std::type_index> EventType;
    std::function<bool(TObject*)> EventAssigned;
    // True when the object's event is the given bound method (std::any of the TEvent).
    std::function<bool(TObject*, const std::any&)> EventEquals;
    // Assigns a bound method (an empty std::any unassigns); false when its signature is not
    // the event's.
    std::function<bool(TObject*, const std::any&)> SetEvent;

    // The class's own stored rule; the default rule (not at the default value, not empty,
    // assigned) applies as well.
    std::function<bool(TObject*)> StoredRule;

    // Whether the writer stores this property of AObject.
    bool IsStored(TObject* AObject) const;
};

struct TClassEntry {
    std::string Name;
    const std::type_info* Type = nullptr;
    std::optional<std::type_index> ParentType;
    bool (*IsInstance)(const TObject*) = nullptr;
    TComponent* (*CreateComponent)(TComponent* AOwner) = nullptr;
    std::vector<TPropInfo> Props; // this class's own, in declaration order
    std::vector<TMethodEntry> Methods;
    std::vector<TFieldEntry> Fields;
};

namespace vcl::detail {
TClassEntry& ClassEntryFor(const std::type_info& AType);
void SetEnumNames(const std::type_info& AType, std::vector<std::string> ANames);
void RegisterFactory(const std::type_info& AType, TComponent* (*ACreate)(TComponent*));

template <class T> struct IsTSet : std::false_type {};
template <class E> struct IsTSet<TSet<E>> : std::true_type { using Enum = E; };
template <class T> struct IsTEvent : std::false_type {};
template <class S> struct IsTEvent<TEvent<S>> : std::true_type {};

template <class M> struct MethodTraits;
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Event = TEvent<R(A...)>;
};
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...) const> {
    using Class = C;
    using Event = TEvent<R(A...)>;
};

template <class T, class G> decltype(auto) Get(G AGetter, TObject* AObject) {
    return std::invoke(AGetter, *static_cast<T*>(AObject));
}

template <class T, class S, class V> void Set(S ASetter, TObject* AObject, V&& AValue) {
    T& obj = *static_cast<T*>(AObject);
    if constexpr (std::is_member_object_pointer_v<S>)
        obj.*ASetter = std::forward<V>(AValue);
    else
        std::invoke(ASetter, obj, std::forward<V>(AValue));
}

template <class V> V CheckedOrdinal(std::int64_t AValue) {
    if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> &&
                  sizeof(V) < sizeof(std::int64_t)) {
        if (AValue < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
            AValue > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
            throw EConvertError("Value " + std::to_string(AValue) + " is out of range");
    }
    return static_cast<V>(AValue);
}

template <class T> TComponent* CreateComponentOf(TComponent* AOwner) {
    return new T(AOwner);
}

template <class T> void RegisterFactoryIfCreatable() {
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent*>)
        RegisterFactory(typeid(T), &CreateComponentOf<T>);
}
} // namespace vcl::detail

// The identifiers of an enumeration, by ordinal ("taLeftJustify", "taRightJustify", ...).
template <class E> void RegisterEnum(std::vector<std::string> ANames) {
    vcl::detail::SetEnumNames(typeid(E), std::move(ANames));
}
// nullptr when the enumeration was not registered.
const std::vector<std::string>* EnumNames(std::type_index AType);

// Makes a component class creatable by name from a form resource.
template <class T> void RegisterClass() {
    static_assert(std::is_base_of_v<TComponent, T>);
    vcl::detail::RegisterFactory(typeid(T), &vcl::detail::CreateComponentOf<T>);
}

const TClassEntry* FindClassEntry(std::string_view AClassName);
// The most derived registered class of AObject, or nullptr.
const TClassEntry* FindClassEntry(const TObject* AObject);
// Published properties of AObject: its classes' from the base down, in declaration order.
// A class that registers a property again with the same name replaces it in place.
std::vector<const TPropInfo*> GetPropList(const TObject* AObject);
const TPropInfo* FindPropInfo(const TObject* AObject, std::string_view AName);
// Published methods and fields of AObject's classes, the most derived first.
const TMethodEntry* FindMethod(const TObject* AObject, std::string_view AName);
// The name of the published method of ARoot that AEvent of AObject is bound to, or "".
std::string FindMethodName(TObject* ARoot, TObject* AObject, const TPropInfo& AEvent);
const TFieldEntry* FindField(const TObject* AObject, std::string_view AName);

template <class T, class Base = void> class RegisterProperties {
public:
    RegisterProperties() : FEntry(vcl::detail::ClassEntryFor(typeid(T))) {
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>);
            FEntry.ParentType = std::type_index(typeid(Base));
            vcl::detail::ClassEntryFor(typeid(Base));
        }
        FEntry.IsInstance = [](const TObject* O) { return dynamic_cast<const T*>(O) != nullptr; };
        vcl::detail::RegisterFactoryIfCreatable<T>();
    }

    template <class G, class S>
    RegisterProperties& Integer(const char* AName, G AGet, S ASet,
                                std::optional<std::int64_t> ADefault = std::nullopt) {
        using V = std::decay_t<decltype(vcl::detail::Get<T>(AGet, nullptr))>;
        static_assert(std::is_integral_v<V>);
        TPropInfo& p = Add(AName, TPropKind::Integer);
        p.GetOrd = [AGet](TObject* O) {
            return static_cast<std::int64_t>(vcl::detail::Get<T>(AGet, O));
        };
        p.SetOrd = [ASet](TObject* O, std::int64_t A) {
            vcl::detail::Set<T>(ASet, O, vcl::detail::CheckedOrdinal<V>(A));
        };
        p.DefaultOrd = ADefault;
        return *this;
    }

    template <class G, class S>
    RegisterProperties& Boolean(const char* AName, G AGet, S ASet,
                                std::optional<bool> ADefault = std::nullopt) {
        TPropInfo& p = Add(AName, TPropKind::Boolean);
        p.GetOrd = [AGet](TObject* O) -> std::int64_t {
            return vcl::detail::Get<T>(AGet, O) ? 1 : 0;
        };
        p.SetOrd = [ASet](TObject* O, std::int64_t A) { vcl::detail::Set<T>(ASet, O, A != 0); };
        if (ADefault)
            p.DefaultOrd = *ADefault ? 1 : 0;
        return *this;
    }

    // Stored when not empty.
    template <class G, class S> RegisterProperties& String(const char* AName, G AGet, S ASet) {
        TPropInfo& p = Add(AName, TPropKind::String);
        p.GetStr = [AGet](TObject* O) -> ::String { return vcl::detail::Get<T>(AGet, O); };
        p.SetStr = [ASet](TObject* O, const ::String& A) { vcl::detail::Set<T>(ASet, O, A); };
        return *this;
    }

    // The enumeration's identifiers come from RegisterEnum<E>.
    template <class G, class S, class E = std::decay_t<std::invoke_result_t<G, const T&>>>
    RegisterProperties& Enum(const char* AName, G AGet, S ASet,
                             std::optional<std::type_identity_t<E>> ADefault = std::nullopt) {
        static_assert(std::is_enum_v<E>);
        TPropInfo& p = Add(AName, TPropKind::Enum);
        p.EnumType = std::type_index(typeid(E));
        p.GetOrd = [AGet](TObject* O) {
            return static_cast<std::int64_t>(vcl::detail::Get<T>(AGet, O));
        };
        p.SetOrd = [ASet](TObject* O, std::int64_t A) {
            vcl::detail::Set<T>(ASet, O, static_cast<E>(A));
        };
        if (ADefault)
            p.DefaultOrd = static_cast<std::int64_t>(*ADefault);
        return *this;
    }

    // A TSet<E>; stored when it differs from ADefault (empty unless given).
    template <class G, class S, class V = std::decay_t<std::invoke_result_t<G, const T&>>>
    RegisterProperties& Set(const char* AName, G AGet, S ASet,
                            std::type_identity_t<V> ADefault = V()) {
        static_assert(vcl::detail::IsTSet<V>::value);
        TPropInfo& p = Add(AName, TPropKind::Set);
        p.EnumType = std::type_index(typeid(typename vcl::detail::IsTSet<V>::Enum));
        p.GetOrd = [AGet](TObject* O) {
            return static_cast<std::int64_t>(vcl::detail::Get<T>(AGet, O).Bits());
        };
        p.SetOrd = [ASet](TObject* O, std::int64_t A) {
            vcl::detail::Set<T>(ASet, O, V::FromBits(static_cast<std::uint64_t>(A)));
        };
        p.DefaultOrd = static_cast<std::int64_t>(ADefault.Bits());
        return *this;
    }

    template <class G, class S>
    RegisterProperties& Color(const char* AName, G AGet, S ASet,
                              std::optional<TColor> ADefault = std::nullopt) {
        TPropInfo& p = Add(AName, TPropKind::Color);
        p.GetOrd = [AGet](TObject* O) {
            return static_cast<std::int64_t>(vcl::detail::Get<T>(AGet, O));
        };
        p.SetOrd = [ASet](TObject* O, std::int64_t A) {
            vcl::detail::Set<T>(ASet, O, vcl::detail::CheckedOrdinal<TColor>(A));
        };
        if (ADefault)
            p.DefaultOrd = *ADefault;
        return *this;
    }

    // A reference to a component of class U (the getter's pointee); stored when assigned.
    template <class G, class S,
              class U = std::remove_pointer_t<std::decay_t<std::invoke_result_t<G, const T&>>>>
    RegisterProperties& Component(const char* AName, G AGet, S ASet) {
        static_assert(std::is_base_of_v<TComponent, U>);
        TPropInfo& p = Add(AName, TPropKind::Component);
        p.GetComponent = [AGet](TObject* O) -> TComponent* { return vcl::detail::Get<T>(AGet, O); };
        p.SetComponent = [ASet](TObject* O, TComponent* A) {
            vcl::detail::Set<T>(ASet, O, A == nullptr ? nullptr : A->template as<U>());
        };
        p.AcceptsComponent = [](TComponent* A) { return dynamic_cast<U*>(A) != nullptr; };
        p.RefClassName = ClassNameOf(typeid(U));
        return *this;
    }

    // A TEvent; stored as the name of the root's published method it is bound to.
    template <class G, class S, class E = std::decay_t<std::invoke_result_t<G, const T&>>>
    RegisterProperties& Event(const char* AName, G AGet, S ASet) {
        static_assert(vcl::detail::IsTEvent<E>::value);
        TPropInfo& p = Add(AName, TPropKind::Event);
        p.EventType = std::type_index(typeid(E));
        p.EventAssigned = [AGet](TObject* O) { return vcl::detail::Get<T>(AGet, O).Assigned(); };
        p.EventEquals = [AGet](TObject* O, const std::any& A) {
            const E* e = std::any_cast<E>(&A);
            return e != nullptr && *e == vcl::detail::Get<T>(AGet, O);
        };
        p.SetEvent = [ASet](TObject* O, const std::any& A) {
            if (!A.has_value()) {
                vcl::detail::Set<T>(ASet, O, E());
                return true;
            }
            const E* e = std::any_cast<E>(&A);
            if (e == nullptr)
                return false;
            vcl::detail::Set<T>(ASet, O, *e);
            return true;
        };
        return *this;
    }

    // A nested persistent object owned by the instance (Font, Picture): its own published
    // properties are stored as "Font.Name".
    template <class G> RegisterProperties& Object(const char* AName, G AGet) {
        TPropInfo& p = Add(AName, TPropKind::Object);
        p.GetObject = [AGet](TObject* O) -> TPersistent* { return vcl::detail::Get<T>(AGet, O); };
        return *this;
    }

    // A collection owned by the instance; stored as < item ... end > when not empty.
    template <class G> RegisterProperties& Collection(const char* AName, G AGet) {
        TPropInfo& p = Add(AName, TPropKind::Collection);
        p.GetObject = [AGet](TObject* O) -> TPersistent* { return vcl::detail::Get<T>(AGet, O); };
        return *this;
    }

    // Binary data ("Picture.Data"); stored when not empty.
    template <class G, class S> RegisterProperties& Binary(const char* AName, G AGet, S ASet) {
        TPropInfo& p = Add(AName, TPropKind::Binary);
        p.GetBytes = [AGet](TObject* O) -> std::vector<std::uint8_t> {
            return vcl::detail::Get<T>(AGet, O);
        };
        p.SetBytes = [ASet](TObject* O, const std::vector<std::uint8_t>& A) {
            vcl::detail::Set<T>(ASet, O, A);
        };
        return *this;
    }

    // The class's own stored rule for the last property: a predicate on const T&.
    template <class P> RegisterProperties& Stored(P APredicate) {
        Last().StoredRule = [APredicate](TObject* O) {
            return static_cast<bool>(std::invoke(APredicate, *static_cast<const T*>(O)));
        };
        return *this;
    }
    // The last property is written whatever its value.
    RegisterProperties& NoDefault() {
        Last().DefaultOrd.reset();
        return *this;
    }
    // Names for values of the last (integer) property; the writer uses the first name of a
    // value, the reader accepts any of them.
    RegisterProperties& Idents(std::vector<std::pair<std::string, std::int64_t>> AIdents) {
        Last().Idents = std::move(AIdents);
        return *this;
    }
    RegisterProperties& Deferred() {
        Last().Deferred = true;
        return *this;
    }

    // A published method: an event handler that a resource can bind by name.
    template <class M> RegisterProperties& Method(const char* AName, M AMethod) {
        using Traits = vcl::detail::MethodTraits<M>;
        using Ev = typename Traits::Event;
        FEntry.Methods.push_back(
            {AName, std::type_index(typeid(Ev)), [AMethod](TObject* ARoot) -> std::any {
                 return Ev(ARoot->template as<T>(), AMethod);
             }});
        return *this;
    }

    // A published field: set to the owned component of that name when it is inserted or
    // renamed, cleared when it leaves. Also makes U creatable by name.
    template <class U> RegisterProperties& Field(const char* AName, U* T::*AField) {
        static_assert(std::is_base_of_v<TComponent, U>);
        vcl::detail::RegisterFactoryIfCreatable<U>();
        FEntry.Fields.push_back({AName,
                                 [AField](TObject* AOwner, TComponent* AComponent) {
                                     static_cast<T*>(AOwner)->*AField = As<U>(AComponent);
                                 },
                                 [AField](TObject* AOwner) -> TComponent* {
                                     return static_cast<T*>(AOwner)->*AField;
                                 }});
        return *this;
    }

private:
    TPropInfo& Add(const char* AName, TPropKind AKind) {
        for (TPropInfo& p : FEntry.Props) {
            if (p.Name == AName) {
                p = TPropInfo();
                p.Name = AName;
                p.Kind = AKind;
                FLast = &p - FEntry.Props.data();
                return p;
            }
        }
        FEntry.Props.push_back(TPropInfo());
        FEntry.Props.back().Name = AName;
        FEntry.Props.back().Kind = AKind;
        FLast = FEntry.Props.size() - 1;
        return FEntry.Props.back();
    }
    TPropInfo& Last() {
        if (FLast >= FEntry.Props.size())
            throw EInvalidOperation("No property registered yet");
        return FEntry.Props[FLast];
    }

    TClassEntry& FEntry;
    std::size_t FLast = static_cast<std::size_t>(-1);
};
