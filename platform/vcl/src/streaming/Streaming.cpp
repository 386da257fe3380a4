/*
 * Reads and writes a tree of components as text in the "object ... end" syntax. For reading,
 * Parser turns the text into a tree of nodes that carry their positions, and TReader::Session
 * walks that tree, creating child components through the class registry and setting properties
 * through TPropInfo. References to components and methods wait in a list until the objects exist,
 * deferred properties follow them, and Loaded comes last. The session keeps pointers into the
 * syntax tree, so the tree must outlive it. TWriter::Session goes from live properties straight to
 * text without a tree, so a change of syntax concerns both it and Parser.
 */
#include "vcl/Streaming.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// The text is parsed completely before anything is created, so a syntax error or a truncated
// file builds nothing; then the tree is applied to live objects, and any failure there
// destroys what the read created.

namespace {

// Both numbers count from 1. Columns count bytes, not characters: a two-byte UTF-8 letter moves
// the column by 2, and a tab by 1.
struct Pos {
    int Line = 1;
    int Column = 1;
};

// Parser and reader both report through here, so an error carries the place in the text that
// caused it. Because it does not return, a call may end a function that has a result, as in
// EnumOrdinal.
[[noreturn]] void Fail(const Pos& APos, const std::string& AMessage) {
    throw EReadError(AMessage, APos.Line, APos.Column);
}

// ---- Syntax tree -----------------------------------------------------------------------------

struct PropNode;

struct ItemNode {
    Pos Where;
    // PropNode is still incomplete here, which std::vector allows for a member. The forward
    // declaration breaks the cycle of item, property and value, since a value may itself hold
    // items.
    std::vector<PropNode> Props;
};

// Type tells which of the fields below carries the value; the others keep their defaults. The
// parser judges by syntax alone, so True, nil, a colour name and a component name are all
// IdentValue until Apply looks at the kind of the property.
struct ValueNode {
    enum Kind { IntegerValue, StringValue, IdentValue, SetValue, BinaryValue, CollectionValue };
    Kind Type = IntegerValue;
    Pos Where;
    std::int64_t Int = 0;
    ::String Str;
    std::string Ident;
    // Each element keeps its own position, so a wrong name in a long set is reported where it
    // stands and not at the opening bracket.
    std::vector<std::pair<std::string, Pos>> Elements; // a set's identifiers
    std::vector<std::uint8_t> Bytes;
    std::vector<ItemNode> Items;
};

struct PropNode {
    Pos Where;
    std::string Name; // may be dotted: "Font.Name"
    ValueNode Value;
};

// Properties and children are kept in separate lists, so their interleaving in the text is lost:
// ReadBody sets an object's properties first and creates its children afterwards.
struct ObjectNode {
    Pos Where;
    // Empty for an unnamed object; NameWhere then keeps its default and must not be used for an
    // error.
    std::string Name;
    Pos NameWhere;
    Pos ClassWhere;
    std::string ClassName;
    std::vector<PropNode> Props;
    std::vector<ObjectNode> Children;
};

// Gives the words for the "found" half of the message that WrongType builds.
const char* KindName(ValueNode::Kind AKind) {
    switch (AKind) {
    case ValueNode::IntegerValue:
        return "an integer";
    case ValueNode::StringValue:
        return "a string";
    case ValueNode::IdentValue:
        return "an identifier";
    case ValueNode::SetValue:
        return "a set";
    case ValueNode::BinaryValue:
        return "binary data";
    case ValueNode::CollectionValue:
        return "a collection";
    }
    return "a value";
}

// ---- Lexer and parser ------------------------------------------------------------------------

// Objects and collections nest by recursion here, in the reader and in the tree's destructor;
// a limit far above any real form keeps hostile input from exhausting the stack.
constexpr int MaxNesting = 64;

// The length of the well-formed UTF-8 sequence at AText[AAt], or 0: overlong forms, surrogates
// and code points past U+10FFFF are not well formed.
std::size_t Utf8SequenceLength(std::string_view AText, std::size_t AAt) {
    // Reads 0 past the end of the text. Since 0 is below 0x80, a sequence cut off by the end fails
    // the tests for continuation bytes without a separate length check.
    auto byte = [&](std::size_t AIndex) -> unsigned {
        return AAt + AIndex < AText.size() ? static_cast<unsigned char>(AText[AAt + AIndex]) : 0;
    };
    const unsigned lead = byte(0);
    // An index at the end also reads 0 and gives 1 here, so the caller has to test for the end of
    // the text first, as ParseStringParts does.
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation bytes, so
    // two-byte sequences start at 0xC2. For example C3 A9 gives length 2, and A9 lies within 0x80
    // to 0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would encode a value under U+0800, which fits in two
        // bytes; after ED one above 9F would encode a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // The same narrowing for four bytes: F0 needs at least 90 to reach U+10000, and F4 allows
        // at most 8F, which ends at U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// A recursive descent parser with a few characters of lookahead and no separate token stage. It
// views the caller's text, which must stay valid while parsing; the nodes copy what they need, so
// the finished tree does not depend on that text. An instance holds the state of one parse.
class Parser {
public:
    explicit Parser(std::string_view AText) : FText(AText) {}

    ObjectNode ParseRoot() {
        // ParseObject records the current position as the object's place before it skips any
        // space, so leading space has to go first.
        SkipSpace();
        ObjectNode root = ParseObject();
        SkipSpace();
        if (!AtEnd())
            Fail(Here(), "Text after the end of the root object");
        return root;
    }

private:
    bool AtEnd() const { return FIndex >= FText.size(); }
    // Gives NUL past the end, so comparisons with a wanted character simply fail there. A NUL byte
    // in the text looks the same; code that has to tell them apart asks AtEnd.
    char Peek(std::size_t AAhead = 0) const {
        return FIndex + AAhead < FText.size() ? FText[FIndex + AAhead] : '\0';
    }
    Pos Here() const { return FPos; }

    // The one way forward through the text: FIndex and FPos move together, which Rewind relies on.
    // At the end it does nothing.
    void Advance() {
        if (AtEnd())
            return;
        if (FText[FIndex] == '\n') {
            ++FPos.Line;
            FPos.Column = 1;
        } else {
            ++FPos.Column;
        }
        ++FIndex;
    }

    void SkipSpace() {
        while (!AtEnd()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                Advance();
            else
                break;
        }
    }

    // Names the character at the current position, so callers skip space beforehand to report the
    // offending character and not a blank.
    [[noreturn]] void Unexpected(const std::string& AExpected) {
        if (AtEnd())
            Fail(Here(), "Unexpected end of resource, " + AExpected + " expected");
        Fail(Here(), std::string("'") + Peek() + "' found where " + AExpected + " was expected");
    }

    static bool IdentStart(char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
    }
    static bool IdentChar(char C) { return IdentStart(C) || (C >= '0' && C <= '9'); }
    static int HexDigit(char C) {
        if (C >= '0' && C <= '9')
            return C - '0';
        if (C >= 'a' && C <= 'f')
            return C - 'a' + 10;
        if (C >= 'A' && C <= 'F')
            return C - 'A' + 10;
        return -1;
    }

    // An identifier, dotted parts included ("Font.Name", "Other.Component").
    std::string ParseIdent(const char* AWhat) {
        SkipSpace();
        if (!IdentStart(Peek()))
            Unexpected(AWhat);
        std::string ident;
        // A dot belongs to the identifier only when a letter or underscore follows, so "Font.Name"
        // is read as one identifier while "Font." stops before the dot. The reader splits dotted
        // names later.
        while (IdentChar(Peek()) || (Peek() == '.' && IdentStart(Peek(1)))) {
            ident += Peek();
            Advance();
        }
        return ident;
    }

    // Only AIdent is folded to lower case, and only for ASCII letters, so AKeyword must be given
    // in lower case. "END" and "End" both match "end".
    static bool IsKeyword(const std::string& AIdent, const char* AKeyword) {
        if (AIdent.size() != std::char_traits<char>::length(AKeyword))
            return false;
        for (std::size_t i = 0; i < AIdent.size(); ++i) {
            char c = AIdent[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != AKeyword[i])
                return false;
        }
        return true;
    }

    void Expect(char AChar) {
        SkipSpace();
        if (Peek() != AChar)
            Unexpected(std::string("'") + AChar + "'");
        Advance();
    }

    // Counts one level of nesting for the duration of a parse call.
    class Level {
    public:
        // The destructor does not run when a constructor throws, so the count is taken back by
        // hand before failing. The root object counts as level 1: depth 64 is accepted and depth
        // 65 fails.
        Level(Parser& AParser, const Pos& AWhere) : FParser(AParser) {
            if (++FParser.FDepth > MaxNesting) {
                --FParser.FDepth;
                Fail(AWhere, "Objects and collections nested more than " +
                                 std::to_string(MaxNesting) + " deep");
            }
        }
        ~Level() { --FParser.FDepth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        Parser& FParser;
    };

    // Parses from the keyword through the matching "end". It calls itself for children, and the
    // position must already be at the keyword.
    ObjectNode ParseObject() {
        ObjectNode node;
        node.Where = Here();
        Level level(*this, node.Where);
        std::string keyword = ParseIdent("'object'");
        // "inherited" is accepted as another spelling of "object"; the tree does not record which
        // of them was used.
        if (!IsKeyword(keyword, "object") && !IsKeyword(keyword, "inherited"))
            Fail(node.Where, "'object' expected, found '" + keyword + "'");
        SkipSpace();
        // The first identifier may be a name or a class; only a following colon decides. "object
        // Button1: TButton" gives a name and a class, "object TButton" a class alone, so the
        // position is saved before it is read.
        Pos nameWhere = Here();
        std::string first = ParseIdent("a component name");
        SkipSpace();
        if (Peek() == ':') {
            Advance();
            node.Name = first;
            node.NameWhere = nameWhere;
            SkipSpace();
            node.ClassWhere = Here();
            node.ClassName = ParseIdent("a class name");
        } else {
            // An unnamed object: "object TClass".
            node.ClassWhere = nameWhere;
            node.ClassName = first;
        }
        // ParseIdent accepts dots, but in a reference a dot separates another root from its
        // component. A dotted component name could not be told from such a reference.
        if (node.Name.find('.') != std::string::npos)
            Fail(nameWhere, "'" + node.Name + "' is not a valid component name");
        for (;;) {
            SkipSpace();
            Pos where = Here();
            std::string ident = ParseIdent("a property, 'object' or 'end'");
            // The whole identifier is compared, so "end", "object" and "inherited" cannot be
            // property names by themselves, while a dotted name that merely starts with one of
            // them is still a property.
            if (IsKeyword(ident, "end"))
                return node;
            if (IsKeyword(ident, "object") || IsKeyword(ident, "inherited")) {
                // ParseObject reads the keyword itself, so the position returns to its start.
                Rewind(where);
                node.Children.push_back(ParseObject());
                continue;
            }
            node.Props.push_back(ParseProp(where, ident));
        }
    }

    // Identifiers hold no line break, so the difference in columns equals the number of bytes to
    // go back. With "object" read from column 3 the column is now 9, and FIndex moves back by 6.
    void Rewind(Pos AWhere) {
        // Only ever back to the start of the identifier just read on this line.
        FIndex -= static_cast<std::size_t>(FPos.Column - AWhere.Column);
        FPos = AWhere;
    }

    PropNode ParseProp(Pos AWhere, std::string AName) {
        PropNode prop;
        prop.Where = AWhere;
        prop.Name = std::move(AName);
        Expect('=');
        prop.Value = ParseValue();
        return prop;
    }

    // The first character settles the kind of value, and each branch hands over with that
    // character still unread. A "+" here begins a number; the "+" that joins strings is consumed
    // inside ParseString.
    ValueNode ParseValue() {
        SkipSpace();
        ValueNode v;
        v.Where = Here();
        char c = Peek();
        if (c == '\'' || c == '#') {
            v.Type = ValueNode::StringValue;
            v.Str = ParseString();
        } else if (c == '-' || c == '+' || c == '$' || (c >= '0' && c <= '9')) {
            v.Type = ValueNode::IntegerValue;
            v.Int = ParseInteger();
        } else if (IdentStart(c)) {
            v.Type = ValueNode::IdentValue;
            v.Ident = ParseIdent("a value");
        } else if (c == '[') {
            v.Type = ValueNode::SetValue;
            ParseSet(v);
        } else if (c == '{') {
            v.Type = ValueNode::BinaryValue;
            v.Bytes = ParseBinary();
        } else if (c == '<') {
            v.Type = ValueNode::CollectionValue;
            ParseCollection(v);
        } else {
            Unexpected("a value");
        }
        return v;
    }

    // 'text' with '' for a quote, #13 or #$0D for a character code, adjacent parts joined,
    // and parts on further lines joined with +.
    ::String ParseString() {
        ::String result;
        for (;;) {
            ParseStringParts(result);
            // The search for "+" may cross line ends, where Rewind would not work, so index and
            // position are both saved. Without a "+" they are restored and the string ends right
            // after its last part.
            std::size_t index = FIndex;
            Pos pos = FPos;
            SkipSpace();
            if (Peek() != '+') {
                FIndex = index;
                FPos = pos;
                return result;
            }
            Advance();
            SkipSpace();
            if (Peek() != '\'' && Peek() != '#')
                Unexpected("a string");
        }
    }

    void ParseStringParts(::String& AResult) {
        // Tells an empty string, which has a part between quotes, from no string at all: '' sets
        // it and gives empty text, while a missing part is an error.
        bool any = false;
        for (;;) {
            if (Peek() == '\'') {
                Pos start = Here();
                Advance();
                std::string utf8;
                for (;;) {
                    // Quoted text cannot span lines. The error points to the opening quote, since
                    // the place where the line ends says little about which string was left open.
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                        Fail(start, "Unterminated string");
                    if (Peek() == '\'') {
                        // A doubled quote stands for one quote character, so 'it''s' gives it's. A
                        // single one closes the part, and the outer loop looks for another part
                        // directly behind it.
                        if (Peek(1) == '\'') {
                            utf8 += '\'';
                            Advance();
                            Advance();
                            continue;
                        }
                        Advance();
                        break;
                    }
                    // Whole sequences are checked before they are copied, so FromUtf8 receives
                    // well-formed text. The continuation bytes are 0x80 or above and cannot be
                    // mistaken for a quote.
                    const std::size_t length = Utf8SequenceLength(FText, FIndex);
                    if (length == 0)
                        Fail(Here(), "Invalid UTF-8 in string");
                    for (std::size_t i = 0; i < length; ++i) {
                        utf8 += Peek();
                        Advance();
                    }
                }
                AResult += FromUtf8(utf8);
                any = true;
            } else if (Peek() == '#') {
                Pos start = Here();
                Advance();
                std::int64_t code = 0;
                bool digits = false;
                if (Peek() == '$') {
                    Advance();
                    // The bound on code ends the loop as soon as the value is too large, so a long
                    // run of digits cannot overflow it. #65536 leaves the loop with 65536 and
                    // fails below; #$0D gives 13.
                    while (HexDigit(Peek()) >= 0 && code <= 0xFFFF) {
                        code = code * 16 + HexDigit(Peek());
                        digits = true;
                        Advance();
                    }
                } else {
                    while (Peek() >= '0' && Peek() <= '9' && code <= 0xFFFF) {
                        code = code * 10 + (Peek() - '0');
                        digits = true;
                        Advance();
                    }
                }
                if (!digits || code > 0xFFFF)
                    Fail(start, "Invalid character code");
                // The code is one UTF-16 unit, not a code point. A character beyond U+FFFF is
                // written as two codes in a row, and appending both units restores the pair.
                AResult += static_cast<char16_t>(code);
                any = true;
            } else {
                if (!any)
                    Unexpected("a string");
                return;
            }
        }
    }

    // Accepts an optional sign, then decimal digits or "$" with hex digits. The magnitude is
    // gathered unsigned, so the lowest 64-bit value can be read although its magnitude does not
    // fit a signed integer.
    std::int64_t ParseInteger() {
        Pos start = Here();
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            Advance();
        }
        std::uint64_t value = 0;
        bool digits = false;
        constexpr std::uint64_t kLimit = std::uint64_t(1) << 63;
        if (Peek() == '$') {
            Advance();
            while (HexDigit(Peek()) >= 0) {
                // The limit is 2 to the 63rd, so value may be at most 2 to the 59th before another
                // hex digit. Times 16 plus 15 then still fits 64 unsigned bits, and the exact
                // range is tested after the loop.
                if (value > (kLimit >> 4))
                    Fail(start, "Integer out of range");
                value = value * 16 + static_cast<std::uint64_t>(HexDigit(Peek()));
                digits = true;
                Advance();
            }
        } else {
            while (Peek() >= '0' && Peek() <= '9') {
                if (value > kLimit / 10)
                    Fail(start, "Integer out of range");
                value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
                digits = true;
                Advance();
            }
        }
        if (!digits)
            Fail(start, "Invalid number");
        // Without this test "1.5" or "12abc" would stop after the digits, and the rest would be
        // taken for the next property.
        if (Peek() == '.' || IdentChar(Peek()))
            Fail(start, "Invalid number");
        // A magnitude of exactly 2 to the 63rd is valid with a minus sign only:
        // -9223372036854775808 passes, and the same digits without a sign fail.
        if (value > kLimit || (!negative && value == kLimit))
            Fail(start, "Integer out of range");
        // Negating while still unsigned is well defined for that lowest value, where negating the
        // signed number would overflow.
        return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    }

    void ParseSet(ValueNode& AValue) {
        Advance(); // [
        SkipSpace();
        // The empty set is handled first because the loop demands an element on each pass. For the
        // same reason a comma right before the closing bracket is an error.
        if (Peek() == ']') {
            Advance();
            return;
        }
        for (;;) {
            SkipSpace();
            Pos where = Here();
            AValue.Elements.emplace_back(ParseIdent("a set element"), where);
            SkipSpace();
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == ']') {
                Advance();
                return;
            }
            Unexpected("',' or ']'");
        }
    }

    std::vector<std::uint8_t> ParseBinary() {
        Pos start = Here();
        Advance(); // {
        std::vector<std::uint8_t> bytes;
        // Holds the first digit of a pair, or -1 when none is pending. Space is skipped between
        // digits, so a pair may even be split across lines: 4 and then F give 4 * 16 + 15 = 79.
        int high = -1;
        Pos highWhere;
        for (;;) {
            SkipSpace();
            if (AtEnd())
                Fail(Here(), "Unexpected end of resource in binary data started at line " +
                                 std::to_string(start.Line));
            if (Peek() == '}') {
                if (high >= 0)
                    Fail(highWhere, "Odd number of hex digits in binary data");
                Advance();
                return bytes;
            }
            int digit = HexDigit(Peek());
            if (digit < 0)
                Fail(Here(), std::string("Invalid hex digit '") + Peek() + "' in binary data");
            if (high < 0) {
                high = digit;
                highWhere = Here();
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
                high = -1;
            }
            Advance();
        }
    }

    // Expects "<" at the current position and reads "item ... end" blocks up to ">". Items hold
    // properties only; a nested collection comes back here through ParseProp and ParseValue, which
    // is why a collection counts as a level.
    void ParseCollection(ValueNode& AValue) {
        Level level(*this, Here());
        Advance(); // <
        for (;;) {
            SkipSpace();
            if (Peek() == '>') {
                Advance();
                return;
            }
            Pos where = Here();
            std::string ident = ParseIdent("'item' or '>'");
            if (!IsKeyword(ident, "item"))
                Fail(where, "'item' expected, found '" + ident + "'");
            ItemNode item;
            item.Where = where;
            for (;;) {
                SkipSpace();
                Pos propWhere = Here();
                std::string name = ParseIdent("a property or 'end'");
                if (IsKeyword(name, "end"))
                    break;
                item.Props.push_back(ParseProp(propWhere, name));
            }
            AValue.Items.push_back(std::move(item));
        }
    }

    std::string_view FText;
    std::size_t FIndex = 0;
    Pos FPos;
    int FDepth = 0;
};

// Compares names as SameText does, without regard to case. Component, enum, colour-free constant
// and True or False identifiers from the text go through here, so their spelling need not match
// the registered one.
bool SameIdentifier(std::string_view A, std::string_view B) {
    return SameText(FromUtf8(A), FromUtf8(B));
}

} // namespace

// ---- Reader ----------------------------------------------------------------------------------

class TReader::Session {
public:
    explicit Session(TComponent* ARoot) : FRoot(ARoot) {}

    // The order is fixed: the objects are built, references resolved, csReading cleared, deferred
    // properties applied, and then Loaded is called. A failure in any step frees the created
    // components and goes on to the caller.
    void Run(const ObjectNode& ANode) {
        try {
            Begin(FRoot);
            // The root gets its name before the body is read, because ReadChild checks each
            // child's name against it. A resource without a root name leaves the present one
            // alone.
            if (!ANode.Name.empty() && ANode.Name != ::ToUtf8(FRoot->Name()))
                At(ANode.NameWhere, [&] { FRoot->SetName(UniqueRootName(ANode.Name)); });
            ReadBody(FRoot, ANode);
            ResolveFixups();
            for (TComponent* c : FLoaded)
                c->SetComponentStateItem(csReading, false);
            // Deferred setters run when the component tree is complete and csReading is off, so
            // they may depend on the other properties and on references. Passing true makes a
            // direct reference resolve at once, as the list of fixups has already been worked
            // through.
            for (const Deferred& d : FDeferred)
                At(d.Prop->Where, [&] { Apply(d.Target, *d.Info, *d.Prop, true); });
        } catch (...) {
            Abandon();
            throw;
        }
        // Loaded may attach components to the form: if it fails, what was read goes again.
        try {
            for (TComponent* c : FLoaded)
                if (!c->ComponentState().Contains(csDestroying))
                    c->Loaded();
        } catch (...) {
            Abandon();
            throw;
        }
    }

private:
    // A reference to a component or method, kept until the objects it may name exist. Value points
    // into the syntax tree.
    struct Fixup {
        TObject* Target;
        const TPropInfo* Info;
        const ValueNode* Value;
    };
    // Keeps the whole property node, since Apply needs its name and position for messages as well
    // as its value.
    struct Deferred {
        TObject* Target;
        const TPropInfo* Info;
        const PropNode* Prop;
    };

    // A second instance of a form takes its name with _1, _2, ... when a sibling has it.
    String UniqueRootName(const std::string& AName) const {
        String name = FromUtf8(AName);
        TComponent* owner = FRoot->Owner();
        if (owner == nullptr)
            return name;
        String candidate = name;
        // With Form1 taken by a sibling, Form1_1 is tried, then Form1_2, and so on. A name held by
        // FRoot itself counts as free, since the root may keep it.
        for (int i = 1;; ++i) {
            TComponent* holder = owner->FindComponent(candidate);
            if (holder == nullptr || holder == FRoot)
                return candidate;
            candidate = name + u"_" + IntToStr(i);
        }
    }

    void Begin(TComponent* AComponent) {
        // Both flags are set before any property, so a setter can see that its component is still
        // being loaded. ReadChild calls this straight after creation for that reason.
        AComponent->SetComponentStateItem(csLoading, true);
        AComponent->SetComponentStateItem(csReading, true);
        FLoaded.push_back(AComponent);
    }

    // Runs AWork; a platform error from a setter becomes a read error at APos.
    template <class F> void At(const Pos& APos, F&& AWork) {
        try {
            AWork();
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            Fail(APos, e.what());
        }
    }

    // Leaves the root alive, because it belongs to the caller; properties already set on it are
    // not undone. Deleting in reverse order frees a nested child before the component it was
    // placed in.
    void Abandon() {
        // Created components are owned by the root: free them, last first.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
            delete *it;
        FCreated.clear();
        FRoot->SetComponentStateItem(csReading, false);
        FRoot->SetComponentStateItem(csLoading, false);
    }

    void ReadBody(TComponent* AComponent, const ObjectNode& ANode) {
        for (const PropNode& p : ANode.Props)
            ReadProp(AComponent, p);
        for (const ObjectNode& child : ANode.Children)
            ReadChild(AComponent, child);
    }

    // Ownership and parentage differ: the root owns the new component at whatever depth, while
    // AParent is the component whose block contains it. Name and parent are set before the
    // properties, so setters already find both.
    void ReadChild(TComponent* AParent, const ObjectNode& ANode) {
        const TClassEntry* entry = FindClassEntry(ANode.ClassName);
        if (entry == nullptr || entry->CreateComponent == nullptr)
            Fail(ANode.ClassWhere, "Class " + ANode.ClassName + " not found");
        TComponent* component = nullptr;
        At(ANode.ClassWhere, [&] { component = entry->CreateComponent(FRoot); });
        // Recorded before anything else can fail, so that Abandon frees the component if its name,
        // its parent or one of its properties raises an error.
        FCreated.push_back(component);
        Begin(component);
        if (!ANode.Name.empty()) {
            // A name must be unique within the root and differ from the root's own, which is
            // tested separately. Otherwise a reference to it would have two possible targets.
            if (FRoot->FindComponent(FromUtf8(ANode.Name)) != nullptr ||
                SameIdentifier(ANode.Name, ::ToUtf8(FRoot->Name())))
                Fail(ANode.NameWhere, "A component named " + ANode.Name + " already exists");
            At(ANode.NameWhere, [&] { component->SetName(FromUtf8(ANode.Name)); });
        }
        At(ANode.Where, [&] { component->SetParentComponent(AParent); });
        ReadBody(component, ANode);
    }

    // Follows a dotted name one part at a time. For "Font.Name" the first pass finds Font, moves
    // target to the object it holds and leaves "Name"; the second pass finds no dot and applies
    // the value to that object.
    void ReadProp(TObject* AObject, const PropNode& AProp) {
        TObject* target = AObject;
        std::string_view rest = AProp.Name;
        for (;;) {
            std::size_t dot = rest.find('.');
            std::string_view part = rest.substr(0, dot);
            const TPropInfo* info = FindPropInfo(target, part);
            if (info == nullptr)
                Fail(AProp.Where, "Property " + std::string(part) + " does not exist in " +
                                      target->ClassNameUtf8());
            if (dot == std::string_view::npos) {
                // Only the last part decides about deferral. The target stored is the nested
                // object already reached, so the path is not followed again later.
                if (info->Deferred)
                    FDeferred.push_back({target, info, &AProp});
                else
                    At(AProp.Where, [&] { Apply(target, *info, AProp, false); });
                return;
            }
            if (info->Kind != TPropKind::Object)
                Fail(AProp.Where, "Property " + std::string(part) + " has no sub-properties");
            TPersistent* nested = info->GetObject(target);
            if (nested == nullptr)
                Fail(AProp.Where, "Property " + std::string(part) + " holds no object");
            target = nested;
            rest = rest.substr(dot + 1);
        }
    }

    [[noreturn]] static void WrongType(const PropNode& AProp, const char* AExpected) {
        Fail(AProp.Value.Where, "Wrong value type for " + AProp.Name + ": " + AExpected +
                                    " expected, " + KindName(AProp.Value.Type) + " found");
    }

    // The place of a name in the registered list is its ordinal, so the order of that list is part
    // of the meaning: the third name gives 2.
    static std::int64_t EnumOrdinal(const TPropInfo& AInfo, const std::string& AIdent,
                                    const Pos& AWhere) {
        const std::vector<std::string>* names =
            AInfo.EnumType ? EnumNames(*AInfo.EnumType) : nullptr;
        if (names == nullptr)
            Fail(AWhere, "The identifiers of property " + AInfo.Name + " are not registered");
        for (std::size_t i = 0; i < names->size(); ++i)
            if (SameIdentifier((*names)[i], AIdent))
                return static_cast<std::int64_t>(i);
        Fail(AWhere, "Invalid value " + AIdent + " for property " + AInfo.Name);
    }

    // Checks the syntactic kind of the value against the kind of the property, then calls the
    // matching setter. ANow tells whether a component or event reference is resolved immediately
    // or added to the fixups.
    void Apply(TObject* ATarget, const TPropInfo& AInfo, const PropNode& AProp, bool ANow) {
        const ValueNode& v = AProp.Value;
        switch (AInfo.Kind) {
        case TPropKind::Integer:
            // An identifier counts only if the property registers named constants; without any it
            // falls through and is reported as a wrong type. A plain number is accepted in both
            // cases.
            if (v.Type == ValueNode::IdentValue && !AInfo.Idents.empty()) {
                auto named =
                    std::find_if(AInfo.Idents.begin(), AInfo.Idents.end(),
                                 [&](const auto& I) { return SameIdentifier(I.first, v.Ident); });
                if (named == AInfo.Idents.end())
                    Fail(v.Where, "Invalid value " + v.Ident + " for property " + AInfo.Name);
                AInfo.SetOrd(ATarget, named->second);
                return;
            }
            if (v.Type != ValueNode::IntegerValue)
                WrongType(AProp, "an integer");
            AInfo.SetOrd(ATarget, v.Int);
            return;
        case TPropKind::Boolean:
            if (v.Type != ValueNode::IdentValue ||
                !(SameIdentifier(v.Ident, "True") || SameIdentifier(v.Ident, "False")))
                WrongType(AProp, "True or False");
            AInfo.SetOrd(ATarget, SameIdentifier(v.Ident, "True") ? 1 : 0);
            return;
        case TPropKind::Enum:
            if (v.Type != ValueNode::IdentValue)
                WrongType(AProp, "an identifier");
            AInfo.SetOrd(ATarget, EnumOrdinal(AInfo, v.Ident, v.Where));
            return;
        case TPropKind::Set: {
            if (v.Type != ValueNode::SetValue)
                WrongType(AProp, "a set");
            // Each ordinal sets one bit, so elements 0 and 2 give 1 + 4 = 5, and a repeated
            // element changes nothing. The limit of 64 keeps the shift within the width of the
            // integer.
            std::uint64_t bits = 0;
            for (const auto& [ident, where] : v.Elements) {
                std::int64_t ordinal = EnumOrdinal(AInfo, ident, where);
                if (ordinal >= 64)
                    Fail(where, "Set element " + ident + " out of range");
                bits |= std::uint64_t(1) << ordinal;
            }
            AInfo.SetOrd(ATarget, static_cast<std::int64_t>(bits));
            return;
        }
        case TPropKind::Color: {
            TColor color = 0;
            if (v.Type == ValueNode::IntegerValue) {
                AInfo.SetOrd(ATarget, v.Int);
            } else if (v.Type == ValueNode::IdentValue) {
                if (!IdentToColor(v.Ident, color))
                    Fail(v.Where, "Invalid colour " + v.Ident);
                AInfo.SetOrd(ATarget, color);
            } else {
                WrongType(AProp, "a colour");
            }
            return;
        }
        case TPropKind::String:
            if (v.Type != ValueNode::StringValue)
                WrongType(AProp, "a string");
            AInfo.SetStr(ATarget, v.Str);
            return;
        case TPropKind::Binary:
            if (v.Type != ValueNode::BinaryValue)
                WrongType(AProp, "binary data");
            AInfo.SetBytes(ATarget, v.Bytes);
            return;
        case TPropKind::Component:
        case TPropKind::Event:
            if (v.Type != ValueNode::IdentValue)
                WrongType(AProp,
                          AInfo.Kind == TPropKind::Event ? "a method name" : "a component name");
            if (ANow)
                Resolve({ATarget, &AInfo, &v});
            else
                FFixups.push_back({ATarget, &AInfo, &v});
            return;
        case TPropKind::Collection:
            if (v.Type != ValueNode::CollectionValue)
                WrongType(AProp, "a collection");
            ReadCollection(ATarget, AInfo, AProp);
            return;
        case TPropKind::Object:
            // An object property cannot be assigned as a whole; its parts are given by dotted
            // names, which ReadProp follows without coming here for the object itself.
            WrongType(AProp, "sub-properties");
        }
    }

    void ReadCollection(TObject* ATarget, const TPropInfo& AInfo, const PropNode& AProp) {
        auto* collection = dynamic_cast<TCollection*>(AInfo.GetObject(ATarget));
        if (collection == nullptr)
            Fail(AProp.Where, "Property " + AProp.Name + " holds no collection");
        // Reading it again would free items that pending references point into.
        if (!FCollectionsRead.insert(collection).second)
            Fail(AProp.Where, "Collection " + AProp.Name + " is given twice");
        collection->BeginUpdate();
        try {
            // The text replaces what the collection held, including items its owner's constructor
            // may have added; otherwise reading would append to them.
            collection->Clear();
            for (const ItemNode& item : AProp.Value.Items) {
                TCollectionItem* made = nullptr;
                At(item.Where, [&] { made = collection->Add(); });
                for (const PropNode& p : item.Props)
                    ReadProp(made, p);
            }
        } catch (...) {
            // BeginUpdate must be matched on the failing path too, so EndUpdate is called before
            // the error goes on.
            collection->EndUpdate();
            throw;
        }
        collection->EndUpdate();
    }

    // Runs after the whole tree is read, so forward references work. Assignments happen in the
    // order of the text, each error reported at the identifier.
    void ResolveFixups() {
        for (const Fixup& f : FFixups)
            At(f.Value->Where, [&] { Resolve(f); });
        FFixups.clear();
    }

    // "name" is the root or one of its components; "Other.name" a component of another
    // root with the same owner (another form of the application), as the writer writes it.
    TComponent* FindReference(const std::string& AName) const {
        std::size_t dot = AName.find('.');
        if (dot == std::string::npos) {
            if (SameIdentifier(AName, ::ToUtf8(FRoot->Name())))
                return FRoot;
            return FRoot->FindComponent(FromUtf8(AName));
        }
        // At most one dot is allowed, and without an owner there is no place to look for another
        // root. The null result becomes "Unresolved reference" in Resolve.
        if (AName.find('.', dot + 1) != std::string::npos || FRoot->Owner() == nullptr)
            return nullptr;
        TComponent* other = FRoot->Owner()->FindComponent(FromUtf8(AName.substr(0, dot)));
        return other != nullptr ? other->FindComponent(FromUtf8(AName.substr(dot + 1))) : nullptr;
    }

    void Resolve(const Fixup& AFixup) {
        const ValueNode& v = *AFixup.Value;
        const TPropInfo& info = *AFixup.Info;
        // "nil" is tested before any lookup and clears the property: a component property gets a
        // null pointer, an event an empty std::any.
        bool nil = SameIdentifier(v.Ident, "nil");
        if (info.Kind == TPropKind::Component) {
            TComponent* found = nullptr;
            if (!nil) {
                found = FindReference(v.Ident);
                if (found == nullptr)
                    Fail(v.Where, "Unresolved reference to " + v.Ident);
                // The type is checked before SetComponent is called, so a reference to a component
                // of the wrong class ends as a read error at the identifier.
                if (!info.AcceptsComponent(found))
                    Fail(v.Where, v.Ident + " is a " + found->ClassNameUtf8() + ", not a " +
                                      info.RefClassName);
            }
            info.SetComponent(AFixup.Target, found);
            return;
        }
        if (nil) {
            info.SetEvent(AFixup.Target, std::any());
            return;
        }
        const TMethodEntry* method = FindMethod(FRoot, v.Ident);
        if (method == nullptr)
            Fail(v.Where, "Method " + v.Ident + " not found in " + FRoot->ClassNameUtf8());
        // The method is looked up in the root's class and bound to the root, even when the event
        // belongs to a nested component. SetEvent answers false when the bound method does not fit
        // the event's type.
        if (!info.SetEvent(AFixup.Target, method->Bind(FRoot)))
            Fail(v.Where, "Method " + v.Ident + " does not match event " + info.Name);
    }

    TComponent* FRoot;
    std::vector<TComponent*> FLoaded;  // the root, then each created component in order
    std::vector<TComponent*> FCreated; // what Abandon frees
    std::vector<Fixup> FFixups;
    std::vector<Deferred> FDeferred;
    std::set<TCollection*> FCollectionsRead;
};

// Fills an existing root that stays the caller's. Parsing and the check of the class come before
// the session starts, so a failure in either leaves ARoot untouched. The node lives until Run
// returns, as the session's pointers require.
void TReader::ReadRootComponent(TComponent* ARoot, std::string_view AText) {
    ObjectNode node = Parser(AText).ParseRoot();
    if (!SameIdentifier(node.ClassName, ARoot->ClassNameUtf8()))
        Fail(node.ClassWhere, "Resource of class " + node.ClassName + " cannot be read into a " +
                                  ARoot->ClassNameUtf8());
    Session(ARoot).Run(node);
}

TComponent* TReader::ReadComponent(std::string_view AText, TComponent* AOwner) {
    ObjectNode node = Parser(AText).ParseRoot();
    const TClassEntry* entry = FindClassEntry(node.ClassName);
    if (entry == nullptr || entry->CreateComponent == nullptr)
        Fail(node.ClassWhere, "Class " + node.ClassName + " not found");
    // Run frees the children it created when it fails, but not the root; the unique_ptr does that
    // while the exception leaves. On success the pointer is released to the caller.
    std::unique_ptr<TComponent> root(entry->CreateComponent(AOwner));
    Session(root.get()).Run(node);
    return root.release();
}

// ---- Writer ----------------------------------------------------------------------------------

class TWriter::Session {
public:
    explicit Session(TComponent* ARoot) : FRoot(ARoot) {}

    std::string Run() {
        WriteObject(FRoot, 0);
        // The text is moved out, so a session serves for a single Run.
        return std::move(FOut);
    }

private:
    void Line(int AIndent, const std::string& AText) {
        FOut.append(static_cast<std::size_t>(AIndent), ' ');
        FOut += AText;
        FOut += '\n';
    }

    // Writes the header, the properties, the children indented by two more, and "end". An unnamed
    // component gets a header with the class alone, the form ParseObject recognises by the missing
    // colon.
    void WriteObject(TComponent* AComponent, int AIndent) {
        std::string header = "object ";
        if (!AComponent->Name().empty())
            header += ::ToUtf8(AComponent->Name()) + ": ";
        Line(AIndent, header + AComponent->ClassNameUtf8());
        // csWriting covers only the component's own properties. It is cleared on failure as well,
        // so an exception from a getter does not leave the component marked, and it is off again
        // before the children are written.
        AComponent->SetComponentStateItem(csWriting, true);
        try {
            WriteProps(AComponent, AIndent + 2, "");
        } catch (...) {
            AComponent->SetComponentStateItem(csWriting, false);
            throw;
        }
        AComponent->SetComponentStateItem(csWriting, false);
        AComponent->GetChildren([&](TComponent* AChild) { WriteObject(AChild, AIndent + 2); },
                                FRoot);
        Line(AIndent, "end");
    }

    // Writes the stored properties of one object. APrefix carries the path for nested objects: for
    // Font it becomes "Font.", so the inner property is written as "Font.Name", the form ReadProp
    // follows.
    void WriteProps(TObject* AObject, int AIndent, const std::string& APrefix) {
        for (const TPropInfo* p : GetPropList(AObject)) {
            if (!p->IsStored(AObject))
                continue;
            std::string name = APrefix + p->Name;
            switch (p->Kind) {
            case TPropKind::Integer: {
                std::int64_t value = p->GetOrd(AObject);
                // A registered constant is preferred to the bare number, and the first with an
                // equal value wins. Either form is accepted when read.
                auto named = std::find_if(p->Idents.begin(), p->Idents.end(),
                                          [&](const auto& I) { return I.second == value; });
                Line(AIndent,
                     name + " = " +
                         (named != p->Idents.end() ? named->first : std::to_string(value)));
                break;
            }
            case TPropKind::Boolean:
                Line(AIndent, name + (p->GetOrd(AObject) != 0 ? " = True" : " = False"));
                break;
            case TPropKind::Enum:
                Line(AIndent, name + " = " + EnumIdent(*p, p->GetOrd(AObject)));
                break;
            case TPropKind::Set: {
                auto bits = static_cast<std::uint64_t>(p->GetOrd(AObject));
                std::string text;
                // Bits are tested from the lowest up, so the elements come out in ordinal order: 5
                // writes the names for 0 and 2. No bits give "[]", which ParseSet accepts; a bit
                // without a name makes EnumIdent throw.
                for (int i = 0; i < 64; ++i) {
                    if ((bits & (std::uint64_t(1) << i)) == 0)
                        continue;
                    text += (text.empty() ? "" : ", ") + EnumIdent(*p, i);
                }
                Line(AIndent, name + " = [" + text + "]");
                break;
            }
            case TPropKind::Color: {
                std::string ident;
                auto color = static_cast<TColor>(p->GetOrd(AObject));
                Line(AIndent,
                     name + " = " + (ColorToIdent(color, ident) ? ident : std::to_string(color)));
                break;
            }
            case TPropKind::String:
                WriteString(AIndent, name, p->GetStr(AObject));
                break;
            case TPropKind::Binary:
                WriteBinary(AIndent, name, p->GetBytes(AObject));
                break;
            case TPropKind::Component: {
                std::string ref = ReferenceName(p->GetComponent(AObject));
                // A null component or one without a usable name writes no line at all, so reading
                // leaves the property as the component set it up.
                if (!ref.empty())
                    Line(AIndent, name + " = " + ref);
                break;
            }
            case TPropKind::Event: {
                // A handler that is no published method of the root cannot be stored.
                std::string method = FindMethodName(FRoot, AObject, *p);
                if (!method.empty())
                    Line(AIndent, name + " = " + method);
                break;
            }
            case TPropKind::Object:
                WriteProps(p->GetObject(AObject), AIndent, name + ".");
                break;
            case TPropKind::Collection:
                WriteCollection(AIndent, name, dynamic_cast<TCollection*>(p->GetObject(AObject)));
                break;
            }
        }
    }

    // The counterpart of EnumOrdinal. An ordinal without a name raises an error instead of being
    // written as a number, because Apply accepts identifiers alone for enums and sets.
    static std::string EnumIdent(const TPropInfo& AInfo, std::int64_t AOrdinal) {
        const std::vector<std::string>* names =
            AInfo.EnumType ? EnumNames(*AInfo.EnumType) : nullptr;
        if (names == nullptr || AOrdinal < 0 ||
            AOrdinal >= static_cast<std::int64_t>(names->size()))
            throw EConvertError("Property " + AInfo.Name + " has no identifier for value " +
                                std::to_string(AOrdinal));
        return (*names)[static_cast<std::size_t>(AOrdinal)];
    }

    // A component of the root is named alone; one of another owner with its owner's name.
    std::string ReferenceName(TComponent* AComponent) const {
        if (AComponent == nullptr || AComponent->Name().empty())
            return {};
        if (AComponent == FRoot || AComponent->Owner() == FRoot)
            return ::ToUtf8(AComponent->Name());
        // This gives the "Other.name" form that FindReference takes apart again. It needs a named
        // owner, and without one the empty result makes WriteProps leave the property out.
        if (AComponent->Owner() != nullptr && !AComponent->Owner()->Name().empty())
            return ::ToUtf8(AComponent->Owner()->Name()) + "." + ::ToUtf8(AComponent->Name());
        return {};
    }

    // Printable ASCII goes between quotes, everything else as #code; a long string is split
    // into parts joined with + on the following lines.
    void WriteString(int AIndent, const std::string& AName, const String& AValue) {
        constexpr std::size_t kPartWidth = 64;
        // The last entry is the part being filled. quoted tells whether a quote is open in it, and
        // goes back to false before a new part starts.
        std::vector<std::string> parts(1);
        bool quoted = false;
        for (char16_t c : AValue) {
            std::string& part = parts.back();
            // A carriage return and line feed between A and B are written as 'A'#13#10'B'. Text
            // after a code begins with a new quote, so a digit in the text cannot run into the
            // number before it.
            if (c >= 0x20 && c < 0x7F) {
                if (!quoted) {
                    part += '\'';
                    quoted = true;
                }
                part += static_cast<char>(c);
                if (c == u'\'')
                    part += '\'';
            } else {
                if (quoted) {
                    part += '\'';
                    quoted = false;
                }
                // The loop goes over UTF-16 units, so a character beyond U+FFFF becomes two codes,
                // which ParseStringParts joins again.
                part += "#" + std::to_string(static_cast<unsigned>(c));
            }
            // Tested after a whole character, so neither a doubled quote nor a #code is ever cut
            // in two. With plain letters, the opening quote and 63 letters make 64; the closing
            // quote is added and the next letter starts a new part.
            if (part.size() >= kPartWidth) {
                if (quoted) {
                    part += '\'';
                    quoted = false;
                }
                parts.emplace_back();
            }
        }
        if (quoted)
            parts.back() += '\'';
        // A split right at the last character leaves an empty part behind, which would put a "+"
        // with nothing after it into the text. An empty string loses its single part here too and
        // is written as ''.
        if (parts.back().empty())
            parts.pop_back();
        if (parts.empty()) {
            Line(AIndent, AName + " = ''");
            return;
        }
        if (parts.size() == 1) {
            Line(AIndent, AName + " = " + parts[0]);
            return;
        }
        Line(AIndent, AName + " = ");
        // Each part but the last ends with " +", which tells ParseString to go on with the next
        // line.
        for (std::size_t i = 0; i < parts.size(); ++i)
            Line(AIndent + 2, parts[i] + (i + 1 < parts.size() ? " +" : ""));
    }

    void WriteBinary(int AIndent, const std::string& AName,
                     const std::vector<std::uint8_t>& AData) {
        static const char kHex[] = "0123456789ABCDEF";
        constexpr std::size_t kBytesPerLine = 32;
        Line(AIndent, AName + " = {");
        for (std::size_t i = 0; i < AData.size(); i += kBytesPerLine) {
            std::string text;
            // The high half of a byte comes first, as ParseBinary expects: 79 is written as 4F. A
            // line holds up to 32 bytes, so 40 bytes take a line of 64 digits and one of 16, with
            // the brace after the last.
            for (std::size_t j = i; j < std::min(AData.size(), i + kBytesPerLine); ++j) {
                text += kHex[AData[j] >> 4];
                text += kHex[AData[j] & 15];
            }
            if (i + kBytesPerLine >= AData.size())
                text += '}';
            Line(AIndent + 2, text);
        }
    }

    // A null collection writes nothing, while an empty one writes "<>", which clears the
    // collection when read. Item properties start with an empty prefix, because their names are
    // relative to the item.
    void WriteCollection(int AIndent, const std::string& AName, TCollection* ACollection) {
        if (ACollection == nullptr)
            return;
        if (ACollection->Count() == 0) {
            Line(AIndent, AName + " = <>");
            return;
        }
        Line(AIndent, AName + " = <");
        for (int i = 0; i < ACollection->Count(); ++i) {
            Line(AIndent + 2, "item");
            WriteProps(ACollection->Items(i), AIndent + 4, "");
            // The bracket closes on the line of the last "end". The parser needs no space there,
            // since an identifier stops before ">".
            Line(AIndent + 2, i + 1 < ACollection->Count() ? "end" : "end>");
        }
    }

    TComponent* FRoot;
    std::string FOut;
};

std::string TWriter::WriteRootComponent(TComponent* ARoot) {
    return Session(ARoot).Run();
}
