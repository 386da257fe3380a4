#include "vcl/TypInfo.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TClassEntry>> ByType;
    std::unordered_map<std::string, TClassEntry*> ByName;
    std::unordered_map<std::type_index, std::vector<std::string>> Enums;
};

// Registration runs from static initialisers in any order: the registry is made on first use.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

const TClassEntry* EntryOfType(std::type_index AType) {
    auto& byType = GetRegistry().ByType;
    auto it = byType.find(AType);
    return it == byType.end() ? nullptr : it->second.get();
}

const TClassEntry* ParentOf(const TClassEntry* AEntry) {
    return AEntry->ParentType ? EntryOfType(*AEntry->ParentType) : nullptr;
}

int Depth(const TClassEntry* AEntry) {
    int depth = 0;
    for (const TClassEntry* e = AEntry; e != nullptr; e = ParentOf(e))
        ++depth;
    return depth;
}

bool SameIdent(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i) {
        char a = A[i], b = B[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// The chain of AObject's registered classes, most derived first.
std::vector<const TClassEntry*> Chain(const TObject* AObject) {
    std::vector<const TClassEntry*> chain;
    for (const TClassEntry* e = FindClassEntry(AObject); e != nullptr; e = ParentOf(e))
        chain.push_back(e);
    return chain;
}

const bool kBaseRegistered = [] {
    RegisterProperties<TComponent>().Integer("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
    RegisterEnum<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
    RegisterEnum<TMouseButton>({"mbLeft", "mbRight", "mbMiddle"});
    RegisterEnum<TShiftStateItem>(
        {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"});
    return true;
}();
} // namespace

namespace vcl::detail {
TClassEntry& ClassEntryFor(const std::type_info& AType) {
    Registry& r = GetRegistry();
    auto& slot = r.ByType[std::type_index(AType)];
    if (!slot) {
        slot = std::make_unique<TClassEntry>();
        slot->Name = ClassNameOf(AType);
        slot->Type = &AType;
        r.ByName[slot->Name] = slot.get();
    }
    return *slot;
}

void SetEnumNames(const std::type_info& AType, std::vector<std::string> ANames) {
    GetRegistry().Enums[std::type_index(AType)] = std::move(ANames);
}

void RegisterFactory(const std::type_info& AType, TComponent* (*ACreate)(TComponent*)) {
    ClassEntryFor(AType).CreateComponent = ACreate;
}
} // namespace vcl::detail

const std::vector<std::string>* EnumNames(std::type_index AType) {
    auto& enums = GetRegistry().Enums;
    auto it = enums.find(AType);
    return it == enums.end() ? nullptr : &it->second;
}

const TClassEntry* FindClassEntry(std::string_view AClassName) {
    auto& byName = GetRegistry().ByName;
    auto it = byName.find(std::string(AClassName));
    if (it != byName.end())
        return it->second;
    for (auto& [name, entry] : byName)
        if (SameIdent(name, AClassName))
            return entry;
    return nullptr;
}

const TClassEntry* FindClassEntry(const TObject* AObject) {
    if (AObject == nullptr)
        return nullptr;
    // An entry made only for a factory knows no parent; it does not stand for the class's
    // published properties, so the nearest registered ancestor does.
    const TClassEntry* exact = EntryOfType(std::type_index(typeid(*AObject)));
    if (exact != nullptr && exact->IsInstance != nullptr)
        return exact;
    const TClassEntry* best = nullptr;
    int bestDepth = 0;
    for (auto& [type, entry] : GetRegistry().ByType) {
        if (entry->IsInstance == nullptr || !entry->IsInstance(AObject))
            continue;
        int depth = Depth(entry.get());
        if (depth > bestDepth) {
            best = entry.get();
            bestDepth = depth;
        }
    }
    return best;
}

std::vector<const TPropInfo*> GetPropList(const TObject* AObject) {
    std::vector<const TClassEntry*> chain = Chain(AObject);
    std::vector<const TPropInfo*> props;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const TPropInfo& p : (*it)->Props) {
            auto same = std::find_if(props.begin(), props.end(),
                                     [&](const TPropInfo* q) { return q->Name == p.Name; });
            if (same != props.end())
                *same = &p;
            else
                props.push_back(&p);
        }
    }
    return props;
}

const TPropInfo* FindPropInfo(const TObject* AObject, std::string_view AName) {
    for (const TPropInfo* p : GetPropList(AObject))
        if (SameIdent(p->Name, AName))
            return p;
    return nullptr;
}

const TMethodEntry* FindMethod(const TObject* AObject, std::string_view AName) {
    for (const TClassEntry* e : Chain(AObject))
        for (const TMethodEntry& m : e->Methods)
            if (SameIdent(m.Name, AName))
                return &m;
    return nullptr;
}

std::string FindMethodName(TObject* ARoot, TObject* AObject, const TPropInfo& AEvent) {
    if (AEvent.Kind != TPropKind::Event || !AEvent.EventType)
        return {};
    for (const TClassEntry* e : Chain(ARoot))
        for (const TMethodEntry& m : e->Methods)
            if (m.Signature == *AEvent.EventType && AEvent.EventEquals(AObject, m.Bind(ARoot)))
                return m.Name;
    return {};
}

const TFieldEntry* FindField(const TObject* AObject, std::string_view AName) {
    for (const TClassEntry* e : Chain(AObject))
        for (const TFieldEntry& f : e->Fields)
            if (SameIdent(f.Name, AName))
                return &f;
    return nullptr;
}

bool TPropInfo::IsStored(TObject* AObject) const {
    if (StoredRule && !StoredRule(AObject))
        return false;
    switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
    case TPropKind::Color:
        return !DefaultOrd || GetOrd(AObject) != *DefaultOrd;
    case TPropKind::String:
        return !GetStr(AObject).empty();
    case TPropKind::Binary:
        return !GetBytes(AObject).empty();
    case TPropKind::Component:
        return GetComponent(AObject) != nullptr;
    case TPropKind::Event:
        return EventAssigned(AObject);
    case TPropKind::Object:
        return GetObject(AObject) != nullptr;
    case TPropKind::Collection: {
        auto* collection = dynamic_cast<TCollection*>(GetObject(AObject));
        return collection != nullptr && collection->Count() > 0;
    }
    }
    return false;
}
