#include "TestComponents.h"

#include "vcl/Streaming.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Written in the writer's own layout, so reading it and writing it back gives it unchanged.
const char* const kForm = R"(object frmTest: TTestForm
  Caption = 'It''s a test'#13#10'second line'
  ClientWidth = 643
  object wgtFirst: TTestWidget
    Tag = -7
    Count = 3
    Caption = 'First'
    Kind = tkLarge
    Visible = False
    Color = clCaptionText
    Font.Name = 'Serif'
    Font.Size = 12
    Font.Style = [tsBold, tsUnderline]
    Items = <
      item
        Caption = 'Open'
        Link = wgtSecond
        Picture.Data = {
          0102AB}
        OnClick = ClickB
      end
      item
        Width = 20
      end>
    Buddy = wgtSecond
    OnClick = ClickA
  end
  object wgtSecond: TTestWidget
    Small = -5
    Color = 12345
  end
  object pnl: TTestPanel
    Small = smHand
    object chA: TTestChild
      Count = 1
    end
  end
end
)";

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        TestLog().clear();
        TTestWidget::Live() = 0;
    }
    void TearDown() override { EXPECT_EQ(TTestWidget::Live(), 0); }
};

TEST_F(StreamingTest, ReadsPropertiesReferencesAndHandlersInOrder) {
    TTestForm form;
    TReader::ReadRootComponent(&form, kForm);

    EXPECT_EQ(form.Name(), u"frmTest");
    EXPECT_EQ(form.Caption(), u"It's a test\r\nsecond line");
    EXPECT_EQ(form.ClientWidth(), 643);
    ASSERT_EQ(form.ComponentCount(), 4);
    TTestWidget* first = form.wgtFirst;
    TTestWidget* second = form.wgtSecond;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(form.Components(0), first);
    EXPECT_EQ(first->Owner(), &form);

    EXPECT_EQ(first->Tag(), -7);
    EXPECT_EQ(first->Count(), 3);
    EXPECT_EQ(first->Caption(), u"First");
    EXPECT_EQ(first->Kind(), tkLarge);
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(first->Color(), clCaptionText);
    EXPECT_EQ(first->Font()->Name(), u"Serif");
    EXPECT_EQ(first->Font()->Size(), 12);
    EXPECT_EQ(first->Font()->Style(), (TTestStyles{tsBold, tsUnderline}));
    EXPECT_EQ(second->Small(), -5);
    EXPECT_EQ(second->Color(), 12345);
    EXPECT_TRUE(second->Visible());

    ASSERT_EQ(first->Items()->Count(), 2);
    TTestItem* open = first->Items()->Items(0);
    EXPECT_EQ(open->Caption(), u"Open");
    EXPECT_EQ(open->Link(), second);
    EXPECT_EQ(open->Picture()->Data(), (std::vector<std::uint8_t>{0x01, 0x02, 0xAB}));
    EXPECT_EQ(first->Items()->Items(1)->Width(), 20);

    // A forward reference, resolved at the end; handlers bound to the form's methods.
    EXPECT_EQ(first->Buddy(), second);
    EXPECT_EQ(first->OnClick(), TNotifyEvent(&form, &TTestForm::ClickA));
    first->OnClick()(first);
    open->OnClick(open);
    EXPECT_EQ(TestLog().back(), "ClickB");

    // Nested objects are owned by the root and placed in their parent.
    auto* panel = dynamic_cast<TTestPanel*>(form.FindComponent(u"pnl"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Small(), -21);
    ASSERT_EQ(panel->Children.size(), 1u);
    EXPECT_EQ(panel->Children[0]->Owner(), &form);
    EXPECT_EQ(panel->Children[0]->Name(), u"chA");

    // Setters ran while reading; the deferred client width after the references were
    // resolved and reading had ended; then Loaded, root first, with everything in place.
    Log expected{"wgtFirst.Count reading",
                 "chA.Count reading",
                 "ClientWidth resolved",
                 "frmTest.Loaded",
                 "wgtFirst.Loaded",
                 "wgtSecond.Loaded",
                 "pnl.Loaded",
                 "chA.Loaded",
                 "ClickA",
                 "ClickB"};
    EXPECT_EQ(TestLog(), expected);
    EXPECT_TRUE(first->LoadedSawReferences);
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_TRUE(form.Components(i)->ComponentState().Empty());
    EXPECT_TRUE(form.ComponentState().Empty());
}

TEST_F(StreamingTest, WriterOutputReadsBackToTheSameForm) {
    TTestForm form;
    TReader::ReadRootComponent(&form, kForm);
    std::string written = TWriter::WriteRootComponent(&form);
    EXPECT_EQ(written, kForm);

    TTestForm again;
    TReader::ReadRootComponent(&again, written);
    EXPECT_EQ(TWriter::WriteRootComponent(&again), written);
    EXPECT_EQ(again.wgtFirst->Buddy(), again.wgtSecond);
    EXPECT_EQ(again.wgtFirst->Items()->Items(0)->OnClick, TNotifyEvent(&again, &TTestForm::ClickB));
}

TEST_F(StreamingTest, WriterStoresOnlyWhatItsStoredRulesSay) {
    TTestForm form;
    form.SetName(u"frm");
    auto* w = new TTestWidget(&form);
    w->SetName(u"w");
    w->SetCount(0);             // at its default
    w->SetVisible(true);        // at its default
    w->SetCaption(u"(linked)"); // the class's own rule keeps it out
    // A handler that is no published method, and a reference to an unnamed component,
    // cannot be stored.
    w->SetOnClick(TNotifyEvent::FromLambda([](TObject*) {}));
    auto* unnamed = new TTestWidget(&form);
    w->SetBuddy(unnamed);
    form.RemoveComponent(unnamed);
    std::string text = TWriter::WriteRootComponent(&form);
    EXPECT_EQ(text, "object frm: TTestForm\n"
                    "  ClientWidth = 0\n" // no default: always stored
                    "  object w: TTestWidget\n"
                    "  end\n"
                    "end\n");
    delete unnamed;
    EXPECT_EQ(w->Buddy(), nullptr);
}

TEST_F(StreamingTest, LongAndNonAsciiStringsRoundTrip) {
    String caption;
    for (int i = 0; i < 150; ++i)
        caption += static_cast<char16_t>(u'a' + i % 26);
    caption += u"\u00e9'\u4e2d\t";
    TTestForm form;
    form.SetName(u"frm");
    form.SetCaption(caption);
    std::string text = TWriter::WriteRootComponent(&form);
    EXPECT_NE(text.find(" +\n"), std::string::npos) << text;
    for (const char* line = text.c_str(); *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        EXPECT_LE(end - line, 80) << "a line too long in\n" << text;
        line = end + 1;
    }
    TTestForm back;
    TReader::ReadRootComponent(&back, text);
    EXPECT_EQ(back.Caption(), caption);
}

TEST_F(StreamingTest, BinaryDataSpansLinesAndReadsBack) {
    TTestForm form;
    form.SetName(u"frm");
    auto* w = new TTestWidget(&form);
    w->SetName(u"w");
    auto* item = static_cast<TTestItem*>(w->Items()->Add());
    std::vector<std::uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    item->Picture()->SetData(data);
    std::string text = TWriter::WriteRootComponent(&form);
    EXPECT_NE(text.find("Picture.Data = {\n"), std::string::npos);
    TTestForm back;
    TReader::ReadRootComponent(&back, text);
    EXPECT_EQ(back.wgtFirst, nullptr);
    auto* bw = dynamic_cast<TTestWidget*>(back.FindComponent(u"w"));
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->Items()->Items(0)->Picture()->Data(), data);
}

TEST_F(StreamingTest, ASecondInstanceOfARootTakesAFreeName) {
    TComponent application(nullptr);
    auto* first = new TTestForm(&application);
    auto* second = new TTestForm(&application);
    auto* third = new TTestForm(&application);
    for (TTestForm* f : {first, second, third})
        TReader::ReadRootComponent(f, "object frmTest: TTestForm\nend\n");
    EXPECT_EQ(first->Name(), u"frmTest");
    EXPECT_EQ(second->Name(), u"frmTest_1");
    EXPECT_EQ(third->Name(), u"frmTest_2");
}

TEST_F(StreamingTest, ReferencesIntoAnotherRootOfTheSameOwnerRoundTrip) {
    TComponent application(nullptr);
    auto* other = new TTestForm(&application);
    other->SetName(u"frmOther");
    auto* target = new TTestWidget(other);
    target->SetName(u"wgtShared");
    auto* form = new TTestForm(&application);
    form->SetName(u"frmTest");
    auto* w = new TTestWidget(form);
    w->SetName(u"w");
    w->SetBuddy(target);
    std::string text = TWriter::WriteRootComponent(form);
    EXPECT_NE(text.find("Buddy = frmOther.wgtShared\n"), std::string::npos) << text;
    delete form;

    auto* again = new TTestForm(&application);
    TReader::ReadRootComponent(again, text);
    auto* back = dynamic_cast<TTestWidget*>(again->FindComponent(u"w"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Buddy(), target);
    // Another root's component is free-notified across owners.
    delete other;
    EXPECT_EQ(back->Buddy(), nullptr);
}

TEST_F(StreamingTest, ReadComponentCreatesTheRootFromItsClass) {
    TComponent* made = TReader::ReadComponent("object w: TTestWidget\n  Count = 2\nend\n", nullptr);
    auto* w = dynamic_cast<TTestWidget*>(made);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Count(), 2);
    delete made;
}

// ---- Malformed resources ---------------------------------------------------------------------

struct BadCase {
    const char* Name;
    std::string Text;
    int Line;
    int Column;
};

// Line 3 holds the case, inside a component that has already been created.
std::string InFirst(const std::string& ALine) {
    return "object frmTest: TTestForm\n  object wgtFirst: TTestWidget\n    " + ALine +
           "\n  end\n  object wgtSecond: TTestWidget\n  end\nend\n";
}

// The root with ACount objects nested in it, one a line from line 2.
std::string NestedObjects(int ACount) {
    std::string text = "object frmTest: TTestForm\n";
    for (int i = 0; i < ACount; ++i)
        text += "object w" + std::to_string(i) + ": TTestWidget\n";
    for (int i = 0; i <= ACount; ++i)
        text += "end\n";
    return text;
}

// ACount collections, each in the item of the one before.
std::string NestedCollections(int ACount) {
    std::string text;
    for (int i = 0; i < ACount; ++i)
        text += "Items = <item ";
    for (int i = 0; i < ACount; ++i)
        text += "end>";
    return text;
}

std::vector<BadCase> BadCases() {
    return {
        {"unknown class", InFirst("object x: TNoSuchClass end"), 3, 15},
        {"unknown property", InFirst("Bogus = 1"), 3, 5},
        {"unknown sub-property", InFirst("Font.Bogus = 1"), 3, 5},
        {"sub-property of a plain value", InFirst("Count.Size = 1"), 3, 5},
        {"string for integer", InFirst("Count = 'three'"), 3, 13},
        {"integer for string", InFirst("Caption = 3"), 3, 15},
        {"not a boolean", InFirst("Visible = Maybe"), 3, 15},
        {"unknown enumerator", InFirst("Kind = tkHuge"), 3, 12},
        {"unknown set element", InFirst("Font.Style = [tsBold, tsStrike]"), 3, 27},
        {"unknown colour", InFirst("Color = clPlaid"), 3, 13},
        {"unknown value name", InFirst("Small = smPlaid"), 3, 13},
        {"name for a plain integer", InFirst("Count = smHand"), 3, 13},
        {"out of the setter's range", InFirst("Small = 40000"), 3, 5},
        {"integer overflow", InFirst("Count = 99999999999999999999"), 3, 13},
        {"float", InFirst("Count = 1.5"), 3, 13},
        {"collection for object", InFirst("Font = <>"), 3, 12},
        {"broken hex", InFirst("Items = <item Picture.Data = {01G2} end>"), 3, 37},
        {"odd hex", InFirst("Items = <item Picture.Data = {012} end>"), 3, 37},
        {"setter rejects data", InFirst("Items = <item Picture.Data = {FF} end>"), 3, 19},
        {"collection twice", InFirst("Items = <> Items = <>"), 3, 16},
        {"not an item", InFirst("Items = <thing end>"), 3, 14},
        {"unterminated string", InFirst("Caption = 'open"), 3, 15},
        {"bad character code", InFirst("Caption = #x"), 3, 15},
        {"dangling reference", InFirst("Buddy = wgtNobody"), 3, 13},
        {"dangling reference into another root", InFirst("Buddy = frmOther.wgtX"), 3, 13},
        {"reference of the wrong class", InFirst("Items = <item Link = frmTest end>"), 3, 26},
        {"unknown method", InFirst("OnClick = NoSuchMethod"), 3, 15},
        {"method of another signature", InFirst("OnClick = MouseDown"), 3, 15},
        {"duplicate name", InFirst("object wgtSecond: TTestWidget end"), 5, 10},
        {"duplicate of the root's name", InFirst("object frmTest: TTestWidget end"), 3, 12},
        {"invalid name", InFirst("object _ok: TTestWidget end object 1x: TTestWidget end"), 3, 40},
        {"missing =", InFirst("Count 3"), 3, 11},
        {"truncated file",
         "object frmTest: TTestForm\n  object wgtFirst: TTestWidget\n    Count = 1\n", 4, 1},
        {"truncated binary", "object frmTest: TTestForm\n  Caption = 'x'\n  Data = {0102", 3, 15},
        {"text after the end", "object frmTest: TTestForm\nend\nend\n", 3, 1},
        {"wrong root class", "object frmTest: TTestWidget\nend\n", 1, 17},
        {"not an object", "thing frmTest: TTestForm\nend\n", 1, 1},
        {"empty", "", 1, 1},
        // The root and 63 objects are the most that nest; the 64th is refused where it starts.
        {"objects nested too deep", NestedObjects(64), 65, 1},
        // Two objects and 62 collections; the 63rd '<' is past the limit.
        {"collections nested too deep", InFirst(NestedCollections(63)), 3, 5 + 62 * 14 + 8},
        {"lone UTF-8 continuation byte", InFirst("Caption = 'a\x80'"), 3, 17},
        {"overlong UTF-8", InFirst("Caption = 'a\xC0\xAF'"), 3, 17},
        {"UTF-8 of a surrogate", InFirst("Caption = 'a\xED\xA0\x80'"), 3, 17},
        {"UTF-8 past U+10FFFF", InFirst("Caption = 'a\xF4\x90\x80\x80'"), 3, 17},
        {"truncated UTF-8 sequence", InFirst("Caption = 'a\xE2\x82'"), 3, 17},
    };
}

TEST_F(StreamingTest, MalformedResourcesRaiseReadErrorsAndLeaveNothingBehind) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.Name);
        TTestForm form;
        try {
            TReader::ReadRootComponent(&form, c.Text);
            ADD_FAILURE() << "no error for: " << c.Name;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), c.Line) << e.what();
            EXPECT_EQ(e.Column(), c.Column) << e.what();
            std::string where =
                "Line " + std::to_string(c.Line) + ", column " + std::to_string(c.Column) + ": ";
            EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
        }
        EXPECT_EQ(form.ComponentCount(), 0);
        EXPECT_EQ(form.wgtFirst, nullptr);
        EXPECT_EQ(form.wgtSecond, nullptr);
        EXPECT_EQ(TTestWidget::Live(), 0);
        EXPECT_FALSE(form.ComponentState().Contains(csLoading));
        EXPECT_FALSE(form.ComponentState().Contains(csReading));
    }
}

TEST_F(StreamingTest, NestingUpToTheLimitAndWellFormedUtf8Read) {
    TTestForm form;
    TReader::ReadRootComponent(&form, NestedObjects(63));
    EXPECT_EQ(form.ComponentCount(), 63);

    TTestForm text;
    TReader::ReadRootComponent(&text, InFirst("Caption = '\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80'"));
    EXPECT_EQ(text.wgtFirst->Caption(), u"\u00e9\u4e2d\U0001F600");
}

TEST_F(StreamingTest, FailingLoadedFreesWhatWasRead) {
    struct TFailing : TTestWidget {
        using TTestWidget::TTestWidget;
        void Loaded() override { throw EInvalidOperation("cannot attach"); }
    };
    RegisterClass<TFailing>();
    TTestForm form;
    EXPECT_THROW(TReader::ReadRootComponent(&form, "object f: TTestForm\n"
                                                   "  object a: TTestWidget\n  end\n"
                                                   "  object b: TFailing\n  end\n"
                                                   "end\n"),
                 EInvalidOperation);
    EXPECT_EQ(form.ComponentCount(), 0);
}

} // namespace
