// The form reader: components made from published fields or the class registry,
// properties and events set by name, parents and Loaded, and an EReadError with the
// resource's name and line for every fault, with nothing leaked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "TForm.h"
#include "TReader.h"
#include "TStatusBar.h"

using Vcl::EParserError;
using Vcl::EReadError;
using Vcl::ReadComponentResource;
using Vcl::TComponent;
using Vcl::TDfmValue;
using Vcl::TObject;
using Vcl::TPersistent;
using Vcl::TPublished;
using Vcl::TReader;

namespace {

// What the test components saw, in order: "Widget1.Parent=Form", "Form.Loaded", ...
std::vector<std::string> journal;
// Test components alive; zero once a form is destroyed, whatever went wrong in it.
int liveWidgets = 0;

using TTestNotifyEvent = std::function<void(TObject*)>;
// The resource spellings of these values, such as alTop, exist only in the tables that
// TTestWidget::ReadProperty hands to the reader, so a new value needs an entry there too.
enum class TTestAlign { None, Top, Client };
enum class TTestStyle { Bold, Italic };

// One item of a collection property, such as a status bar panel.
class TTestItem : public TPersistent {
 public:
  // Takes Width and leaves every other name to the base class, which is how an unknown property
  // inside an item ends as "Property Bevel does not exist".
  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override {
    if (name == "Width") {
      Width = reader.AsInteger(value);
    } else {
      TPersistent::ReadProperty(name, value, reader);
    }
  }
  // Stays 0 for an item that gives no Width, as the second panel in ConvertsEveryKindOfValue
  // expects.
  int Width = 0;
};

// A component with one property of each kind the reader converts.
class TTestWidget : public TComponent {
 public:
  // Supplies the name that ClassName() returns and that resources and the registry use for this
  // class.
  VCL_CLASS_NAME(TTestWidget)

  explicit TTestWidget(TComponent* owner) : TComponent(owner) { ++liveWidgets; }
  // TTestGadget and program::TTestWidget derive from this class, so their instances pass through
  // the same counter and need none of their own.
  ~TTestWidget() override { --liveWidgets; }

  // Picks the conversion by the full property name; a dotted name such as Font.Charset arrives as
  // one string, not as a nested object. Each value is assigned only after its conversion returns,
  // so a conversion that throws leaves the member as it was.
  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override {
    if (name == "Count") {
      Count = reader.AsInteger(value);
    } else if (name == "Ratio") {
      Ratio = reader.AsFloat(value);
    } else if (name == "Caption") {
      Caption = reader.AsString(value);
    } else if (name == "Enabled") {
      Enabled = reader.AsBoolean(value);
    } else if (name == "Align") {
      // Identifiers match the table without regard to case: ALCLIENT gives Client. One that is not
      // in the table, such as alSideways, is an invalid value for Align.
      Align = reader.AsEnum<TTestAlign>(
          value, {{"alNone", TTestAlign::None}, {"alTop", TTestAlign::Top}, {"alClient", TTestAlign::Client}});
    } else if (name == "Color") {
      // Takes a colour name or a number of up to 32 bits. $FF00000F and -16777201 are the same
      // 32-bit pattern, since 0xFF00000F - 0x100000000 = -16777201, and both must read as
      // clBtnFace.
      Color = reader.AsColor(value);
    } else if (name == "Font.Charset") {
      // A number is taken as it stands, even one missing from the table such as 129; an identifier
      // has to be in the table.
      Charset = reader.AsIntegerOrIdent(value, {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}});
    } else if (name == "Font.Style") {
      // The elements keep the order in which they are written: [fsItalic, fsBold] gives Italic,
      // then Bold.
      Style = reader.AsSetOf<TTestStyle>(value, {{"fsBold", TTestStyle::Bold}, {"fsItalic", TTestStyle::Italic}});
    } else if (name == "Tags") {
      Tags = reader.AsSet(value);
    } else if (name == "Lines.Strings") {
      Lines = reader.AsStrings(value);
    } else if (name == "Kind") {
      Kind = reader.AsIdent(value);
    } else if (name == "Data") {
      Data = reader.AsBinary(value);
    } else if (name == "Panels") {
      // The property replaces the whole collection, so items from an earlier value must not remain
      // in front of the new ones.
      Panels.clear();
      for (const Vcl::TDfmItem& item : reader.AsItems(value)) {
        // The item is added first and then filled in place. The reference from back() lasts only
        // until the next emplace_back, which may move the vector's storage, so each item has to be
        // read completely before another is added.
        Panels.emplace_back();
        reader.ReadProperties(Panels.back(), item.Properties);
      }
    } else if (name == "OnClick") {
      // The value is a method name, looked up among the methods the root published. The template
      // argument is the signature wanted here; a published method with other parameters is an
      // error that names OnClick.
      OnClick = reader.AsEvent<TTestNotifyEvent>(value);
    } else {
      // The base class handles the common properties, such as Name, and raises the error for a
      // name that nobody knows.
      TComponent::ReadProperty(name, value, reader);
    }
  }

  // Both names go into the journal at the moment of the call, so the component and its parent must
  // have been named by then. A component without a name gives an entry such as ".Parent=Inner1".
  // The parent must not be null.
  void SetParentComponent(TComponent* parent) override {
    ParentComponent = parent;
    journal.push_back(Name + ".Parent=" + parent->Name);
  }
  void Loaded() override { journal.push_back(Name + ".Loaded"); }

  // The enclosing component in the resource, which need not be the owner: Inner1 has Loose1 here
  // but is owned by the form. The pointer is not owning.
  TComponent* ParentComponent = nullptr;
  int Count = 0;
  double Ratio = 0.0;
  String Caption;
  bool Enabled = false;
  TTestAlign Align = TTestAlign::None;
  TColor Color = 0;
  // Starts at -1 because 0 is a real result, the one for ANSI_CHARSET, and would otherwise look
  // like a property that was never read.
  int Charset = -1;
  std::vector<TTestStyle> Style;
  std::vector<String> Tags;
  std::vector<String> Lines;
  String Kind;
  std::vector<std::uint8_t> Data;
  std::vector<TTestItem> Panels;
  // Empty until a resource names a handler; calling it while empty throws std::bad_function_call,
  // so the tests check it first.
  TTestNotifyEvent OnClick;
};

// A second registered class, to mismatch a field's class.
class TTestGadget : public TTestWidget {
 public:
  VCL_CLASS_NAME(TTestGadget)
  using TTestWidget::TTestWidget;
};

}  // namespace

// The program's own class of the same name as a registered one, as the program's
// TPanel is to the platform's.
namespace program {
// Has the same class name as its base but is a different C++ type, so ClassName() can't tell the
// two apart and only a cast or the registered creator function can.
class TTestWidget : public ::TTestWidget {
 public:
  VCL_CLASS_NAME(TTestWidget)
  using ::TTestWidget::TTestWidget;
};
}  // namespace program

namespace {

// The root that the resources are read into. It publishes two component fields and three methods;
// the reader fills the fields and binds events to the methods by name.
class TTestForm : public TComponent {
 public:
  VCL_CLASS_NAME(TTestForm)

  explicit TTestForm(TComponent* owner) : TComponent(owner) {}

  // Ties resource names to members. The declared type of a field's pointer decides which class is
  // created for it, so Special1 becomes a program::TTestWidget although the resource only says
  // TTestWidget. A handler missing from this list would be reported as a method that does not
  // exist.
  void DefinePublished(TPublished& published) override {
    published.AddField("Special1", Special1);
    published.AddField("Plain1", Plain1);
    published.AddMethod("FormCreate", this, &TTestForm::FormCreate);
    published.AddMethod("WidgetClick", this, &TTestForm::WidgetClick);
    // Published so that the lookup by name succeeds and the mismatch of parameters is what fails,
    // a different error from a missing method.
    published.AddMethod("WrongParameters", this, &TTestForm::WrongParameters);
  }

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override {
    if (name == "OnCreate") {
      OnCreate = reader.AsEvent<TTestNotifyEvent>(value);
    } else if (name == "Caption") {
      Caption = reader.AsString(value);
    } else {
      TComponent::ReadProperty(name, value, reader);
    }
  }
  void Loaded() override { journal.push_back(Name + ".Loaded"); }

  // The cast is not checked at run time, so the sender must be a TComponent; the tests pass the
  // form or a widget.
  void FormCreate(TObject* sender) { journal.push_back("FormCreate from " + static_cast<TComponent*>(sender)->Name); }
  void WidgetClick(TObject* sender) { journal.push_back("WidgetClick from " + static_cast<TComponent*>(sender)->Name); }
  // The extra int keeps it from fitting TTestNotifyEvent.
  void WrongParameters(TObject*, int) {}

  // The reader sets these two pointers, but the form owns the components through its component
  // list, so they are not deleted here.
  program::TTestWidget* Special1 = nullptr;
  ::TTestWidget* Plain1 = nullptr;
  String Caption;
  TTestNotifyEvent OnCreate;
};

// Gives each test a new form with an empty journal, and checks after each one that destroying the
// form destroyed every widget.
class FormReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs again for every test, which works because registering the same class under its name a
    // second time is accepted.
    Vcl::RegisterClasses<TTestWidget, TTestGadget>();
    // The journal is shared by all the tests in the process, so entries of an earlier test would
    // otherwise spoil the exact comparisons.
    journal.clear();
  }
  void TearDown() override {
    // The widgets belong to the form and go with it, so the count can only be checked after this.
    delete form;
    EXPECT_EQ(liveWidgets, 0);
  }

  // Reads into the existing form instead of creating one. The resource name is the one that error
  // messages quote.
  void Read(std::string_view text) { ReadComponentResource(form, "TTESTFORM", text); }

  // Has no owner, so the fixture must delete it. A test that wants another form deletes this one
  // and stores the new one here, for TearDown to delete.
  TTestForm* form = new TTestForm(nullptr);
};

// Searching the root's own list is enough to find nested components, because the root owns them
// all. Gives null if no component has the name, or if the first one that has it is not a
// TTestWidget.
TTestWidget* FindWidget(TComponent* owner, const std::string& name) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (owner->Components(i)->Name == name) return dynamic_cast<TTestWidget*>(owner->Components(i));
  }
  return nullptr;
}

// Covers each way a component comes about: Special1 and Plain1 have published fields, Loose1 and
// Inner1 have only the registry, and the innermost object has no name at all. The nesting also
// makes owner and parent differ.
const char* const kForm =
    "object Form: TTestForm\n"
    "  Caption = 'Test'\n"
    "  OnCreate = FormCreate\n"
    "  object Special1: TTestWidget\n"
    "    Count = 7\n"
    "    OnClick = WidgetClick\n"
    "  end\n"
    "  object Plain1: TTestWidget\n"
    "  end\n"
    "  object Loose1: TTestGadget\n"
    "    object Inner1: TTestWidget\n"
    "      object TTestWidget\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(FormReader, CreatesComponentsFromFieldsAndTheRegistryOwnedByTheRoot) {
  Read(kForm);
  EXPECT_EQ(form->Name, "Form");
  EXPECT_EQ(form->Caption, "Test");

  // The field's own class, although the registry has another class of that name.
  ASSERT_NE(form->Special1, nullptr);
  EXPECT_NE(dynamic_cast<program::TTestWidget*>(form->Special1), nullptr);
  EXPECT_EQ(form->Special1->Count, 7);
  ASSERT_NE(form->Plain1, nullptr);
  EXPECT_EQ(form->Plain1->ClassName(), "TTestWidget");

  // No field: the registry's class.
  TTestWidget* loose = FindWidget(form, "Loose1");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->ClassName(), "TTestGadget");
  // Inner1 has no field to choose its class, so it is the registered TTestWidget and not the
  // program's.
  EXPECT_EQ(dynamic_cast<program::TTestWidget*>(FindWidget(form, "Inner1")), nullptr);

  // Every component, however deeply nested, is owned by the root, in resource order.
  ASSERT_EQ(form->ComponentCount(), 5);
  // The empty name is the unnamed object inside Inner1. The count asserted above keeps the loop
  // within these five entries.
  const char* const names[] = {"Special1", "Plain1", "Loose1", "Inner1", ""};
  for (int i = 0; i < form->ComponentCount(); ++i) {
    EXPECT_EQ(form->Components(i)->Name, names[i]);
    EXPECT_EQ(form->Components(i)->Owner(), form);
  }
}

// Comparing the whole journal fixes the order: every parent is set before the first Loaded, and
// the root is loaded before its components. The form has no Parent entry because TTestForm does
// not record one.
TEST_F(FormReader, GivesEachComponentItsEnclosingComponentThenLoadedOnceInCreationOrder) {
  Read(kForm);
  const std::vector<std::string> expected = {
      "Special1.Parent=Form",
      "Plain1.Parent=Form",
      "Loose1.Parent=Form",
      "Inner1.Parent=Loose1",
      ".Parent=Inner1",
      "Form.Loaded",
      "Special1.Loaded",
      "Plain1.Loaded",
      "Loose1.Loaded",
      "Inner1.Loaded",
      ".Loaded",
  };
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(FindWidget(form, "Inner1")->ParentComponent, FindWidget(form, "Loose1"));
}

TEST_F(FormReader, BindsEventsToTheRootsPublishedMethods) {
  Read(kForm);
  // Reading has already filled the journal with Parent and Loaded entries; only the two handler
  // calls should be left in it.
  journal.clear();
  ASSERT_TRUE(form->OnCreate);
  form->OnCreate(form);
  ASSERT_TRUE(form->Special1->OnClick);
  form->Special1->OnClick(form->Special1);
  EXPECT_EQ(journal, (std::vector<std::string>{"FormCreate from Form", "WidgetClick from Special1"}));
  // Plain1 names no handler, so its event must remain empty.
  EXPECT_FALSE(form->Plain1->OnClick);
}

TEST_F(FormReader, ConvertsEveryKindOfValue) {
  Read(
      "object Form: TTestForm\n"
      "  object Plain1: TTestWidget\n"
      "    Count = -2147483648\n"
      "    Ratio = 2.5\n"
      "    Caption = 'a'#13#10'b' +\n"
      "      'c'\n"
      "    Enabled = true\n"
      "    Align = ALCLIENT\n"
      "    Color = clBtnFace\n"
      "    Font.Charset = DEFAULT_CHARSET\n"
      "    Font.Style = [fsItalic, fsBold]\n"
      "    Tags = [x, y]\n"
      "    Lines.Strings = (\n"
      "      'one'\n"
      "      '')\n"
      "    Kind = Special\n"
      "    Data = {00FF}\n"
      "    Panels = <\n"
      "      item\n"
      "        Width = 50\n"
      "      end\n"
      "      item\n"
      "      end>\n"
      "  end\n"
      "end\n");
  const TTestWidget& w = *form->Plain1;
  // Written as a subtraction because 2147483648 does not fit in an int; this way the expected
  // value is itself an int.
  EXPECT_EQ(w.Count, -2147483647 - 1);
  EXPECT_EQ(w.Ratio, 2.5);
  // #13 and #10 are the characters for carriage return and line feed, and the + continues the
  // string on the next line, so 'a'#13#10'b' + 'c' is one string.
  EXPECT_EQ(w.Caption, "a\r\nbc");
  EXPECT_TRUE(w.Enabled);
  EXPECT_EQ(w.Align, TTestAlign::Client);
  EXPECT_EQ(w.Color, clBtnFace);
  EXPECT_EQ(w.Charset, 1);
  EXPECT_EQ(w.Style, (std::vector<TTestStyle>{TTestStyle::Italic, TTestStyle::Bold}));
  EXPECT_EQ(w.Tags, (std::vector<String>{"x", "y"}));
  // The empty string in the list counts as a line and must not be dropped.
  EXPECT_EQ(w.Lines, (std::vector<String>{"one", ""}));
  EXPECT_EQ(w.Kind, "Special");
  EXPECT_EQ(w.Data, (std::vector<std::uint8_t>{0x00, 0xFF}));
  ASSERT_EQ(w.Panels.size(), 2u);
  EXPECT_EQ(w.Panels[0].Width, 50);
  EXPECT_EQ(w.Panels[1].Width, 0);
}

// One property of Plain1 at line 3, read on its own; `check` looks at the result.
struct ValueCase {
  // The property as written in the resource, name and value; the test puts it inside Plain1.
  const char* property;
  std::function<bool(const TTestWidget&)> check;
};

TEST_F(FormReader, AcceptsEachFormOfAValue) {
  // The numbers sit at the edges, such as 2147483647 for an integer, also written in hexadecimal
  // with a $. Several results equal the member's initial value, as with False and the empty lists;
  // those cases show that the form is accepted without an error.
  const ValueCase cases[] = {
      {"Count = 2147483647", [](const TTestWidget& w) { return w.Count == 2147483647; }},
      {"Count = $7FFFFFFF", [](const TTestWidget& w) { return w.Count == 0x7FFFFFFF; }},
      {"Ratio = 3", [](const TTestWidget& w) { return w.Ratio == 3.0; }},
      {"Ratio = -1.5E2", [](const TTestWidget& w) { return w.Ratio == -150.0; }},
      {"Enabled = False", [](const TTestWidget& w) { return !w.Enabled; }},
      {"Enabled = TRUE", [](const TTestWidget& w) { return w.Enabled; }},
      {"Color = clWhite", [](const TTestWidget& w) { return w.Color == clWhite; }},
      {"Color = clBlack", [](const TTestWidget& w) { return w.Color == clBlack; }},
      {"Color = clWindowText", [](const TTestWidget& w) { return w.Color == clWindowText; }},
      {"Color = clBtnText", [](const TTestWidget& w) { return w.Color == clBtnText; }},
      {"Color = clWindow", [](const TTestWidget& w) { return w.Color == clWindow; }},
      {"Color = $00FF8000", [](const TTestWidget& w) { return w.Color == 0x00FF8000; }},
      {"Color = $FF00000F", [](const TTestWidget& w) { return w.Color == clBtnFace; }},
      {"Color = -16777201", [](const TTestWidget& w) { return w.Color == clBtnFace; }},
      {"Font.Charset = 129", [](const TTestWidget& w) { return w.Charset == 129; }},
      {"Font.Charset = ansi_charset", [](const TTestWidget& w) { return w.Charset == 0; }},
      {"Font.Style = []", [](const TTestWidget& w) { return w.Style.empty(); }},
      {"Lines.Strings = ()", [](const TTestWidget& w) { return w.Lines.empty(); }},
      {"Panels = <>", [](const TTestWidget& w) { return w.Panels.empty(); }},
      {"Data = {}", [](const TTestWidget& w) { return w.Data.empty(); }},
      {"Name = 'Renamed'", [](const TTestWidget& w) { return w.Name == "Renamed"; }},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.property);
    // A new form for each case, so that no value or component of the previous case is still there.
    delete form;
    form = new TTestForm(nullptr);
    Read(std::string("object Form: TTestForm\n  object Plain1: TTestWidget\n    ") + c.property + "\n  end\nend\n");
    EXPECT_TRUE(c.check(*form->Plain1));
  }
}

struct ErrorCase {
  const char* name;
  const char* resource;
  int line;
  const char* message;  // after "Error in form resource TTESTFORM, line N: "
};

TEST_F(FormReader, ReportsEveryFaultWithResourceAndLineAndLeaksNothing) {
  const ErrorCase cases[] = {
      {"root of another class", "object Form: TOtherForm\nend", 1,
       "The resource describes a TOtherForm, not a TTestForm"},
      {"unknown class",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n  end\n  object X: TNoSuchClass\n  end\nend", 4,
       "Class TNoSuchClass not found"},
      {"unknown class of an unnamed object", "object Form: TTestForm\n\n  object TNoSuchClass\n  end\nend", 3,
       "Class TNoSuchClass not found"},
      {"field of another class", "object Form: TTestForm\n  object Special1: TTestGadget\n  end\nend", 2,
       "Field Special1 is a TTestWidget, not a TTestGadget"},
      {"duplicate name",
       "object Form: TTestForm\n  object A1: TTestWidget\n  end\n  object A1: TTestWidget\n  end\nend", 4,
       "A component named A1 already exists"},
      {"unknown property of the root", "object Form: TTestForm\n  Caption = 'x'\n  Colour = clWhite\nend", 3,
       "Property Colour does not exist"},
      {"unknown property of a component",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Count = 1\n    Font.Size = 9\n  end\nend", 4,
       "Property Font.Size does not exist"},
      {"unknown property of an item",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Panels = <\n      item\n        Width = 5\n"
       "        Bevel = pbNone\n      end>\n  end\nend",
       6, "Property Bevel does not exist"},
      {"after an item, the line of the property",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n"
       "    Panels = <\n      item\n      end>\n    Count = 'x'\n  end\nend",
       6, "Invalid property value for Count"},
      {"unknown enum value", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Align = alSideways\n  end\nend",
       3, "Invalid property value for Align"},
      {"unknown set element",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Font.Style = [fsBold, fsWide]\n  end\nend", 3,
       "Invalid property value for Font.Style"},
      {"unknown colour", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Color = clHotPink\n  end\nend", 3,
       "Invalid property value for Color"},
      {"colour beyond 32 bits",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Color = $100000000\n  end\nend", 3,
       "Invalid property value for Color"},
      {"unknown charset",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Font.Charset = KLINGON_CHARSET\n  end\nend", 3,
       "Invalid property value for Font.Charset"},
      {"integer too large", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Count = 2147483648\n  end\nend",
       3, "Invalid property value for Count"},
      {"integer too small", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Count = -2147483649\n  end\nend",
       3, "Invalid property value for Count"},
      {"string for integer", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Count = '5'\n  end\nend", 3,
       "Invalid property value for Count"},
      {"float for integer", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Count = 1.5\n  end\nend", 3,
       "Invalid property value for Count"},
      {"string for float", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Ratio = 'x'\n  end\nend", 3,
       "Invalid property value for Ratio"},
      {"identifier for string", "object Form: TTestForm\n  Caption = Test\nend", 2,
       "Invalid property value for Caption"},
      {"not a boolean", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Enabled = Yes\n  end\nend", 3,
       "Invalid property value for Enabled"},
      {"number for boolean", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Enabled = 1\n  end\nend", 3,
       "Invalid property value for Enabled"},
      {"string for identifier",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Kind = 'Special'\n  end\nend", 3,
       "Invalid property value for Kind"},
      {"list holding a number",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    Lines.Strings = (\n      'a'\n"
       "      5)\n  end\nend",
       3, "Invalid property value for Lines.Strings"},
      {"string for a list", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Lines.Strings = 'a'\n  end\nend",
       3, "Invalid property value for Lines.Strings"},
      {"list for a set", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Tags = (x)\n  end\nend", 3,
       "Invalid property value for Tags"},
      {"list for items", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Panels = ()\n  end\nend", 3,
       "Invalid property value for Panels"},
      {"string for binary", "object Form: TTestForm\n  object Plain1: TTestWidget\n    Data = '00'\n  end\nend", 3,
       "Invalid property value for Data"},
      {"missing method", "object Form: TTestForm\n  OnCreate = FormCreated\nend", 2,
       "Method FormCreated does not exist"},
      {"method of the wrong type",
       "object Form: TTestForm\n  object Plain1: TTestWidget\n    OnClick = WrongParameters\n  end\nend", 3,
       "Method WrongParameters has the wrong parameters for OnClick"},
      {"string for a method", "object Form: TTestForm\n  OnCreate = 'FormCreate'\nend", 2,
       "Invalid property value for OnCreate"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    delete form;
    // Looks back at the previous case: the widgets it made before its error must have gone with
    // its form.
    ASSERT_EQ(liveWidgets, 0);
    form = new TTestForm(nullptr);
    // The search for Loaded below must see only what this case wrote.
    journal.clear();
    try {
      Read(c.resource);
      ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
      // Compares the whole message, so the resource name, the line and the wording are all fixed
      // by the table.
      EXPECT_EQ(e.Message, "Error in form resource TTESTFORM, line " + std::to_string(c.line) + ": " + c.message);
    }
    // A resource that fails is never reported as loaded.
    for (const std::string& entry : journal) EXPECT_EQ(entry.find("Loaded"), std::string::npos) << entry;
  }
}

// The fault lies in the innermost object, after both widgets exist, so neither may depend on the
// read finishing in order to be owned.
TEST_F(FormReader, ComponentsMadeBeforeAnErrorBelongToTheRoot) {
  EXPECT_THROW(Read("object Form: TTestForm\n"
                    "  object Special1: TTestWidget\n"
                    "    object Inner1: TTestWidget\n"
                    "      Count = 1\n"
                    "      Bogus = 2\n"
                    "    end\n"
                    "  end\n"
                    "end\n"),
               EReadError);
  // Special1 and Inner1 are both still alive after the exception; the reader does not undo them.
  EXPECT_EQ(liveWidgets, 2);
  EXPECT_EQ(form->ComponentCount(), 2);
  // The published field is already set when the error occurs and points to the component that the
  // form owns.
  EXPECT_EQ(form->Special1, form->Components(0));
  // TearDown destroys the form and checks that both went with it.
}

// A fault in the text itself arrives as EParserError and not as EReadError, yet its message starts
// with the same resource name and line.
TEST_F(FormReader, PassesSyntaxErrorsOnAsParserErrors) {
  try {
    Read("object Form: TTestForm\n  Caption = 'unterminated\nend\n");
    ADD_FAILURE() << "read without error";
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message, "Error in form resource TTESTFORM, line 2: Unterminated string");
  }
  EXPECT_EQ(form->ComponentCount(), 0);
}

// A lookup gives the function that creates the class, so comparing its address shows which C++
// class holds the name. Registering the same class again changes nothing; another class with the
// same name throws, and the first one keeps its place.
TEST_F(FormReader, RegistryKeepsOneClassPerName) {
  EXPECT_EQ(Vcl::GetClass("TTestWidget"), &Vcl::CreateComponentOf<TTestWidget>);
  EXPECT_EQ(Vcl::GetClass("TNoSuchClass"), nullptr);
  EXPECT_NO_THROW(Vcl::RegisterClass<TTestWidget>());
  EXPECT_THROW(Vcl::RegisterClass<program::TTestWidget>(), Vcl::Exception);
  EXPECT_EQ(Vcl::GetClass("TTestWidget"), &Vcl::CreateComponentOf<TTestWidget>);
}

// A form with the platform's controls, for the sizes a resource gives real controls.
class TGeometryForm : public Vcl::TForm {
 public:
  VCL_CLASS_NAME(TGeometryForm)
  using TForm::TForm;
};

// Reading lays controls out, which asks the screen for its density: on Linux, Qt's
// offscreen platform answers without a display; the Windows build asks the system.
class ControlGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // The final 0 leaves a platform that is already set in the environment as it is.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    // The forms here publish no field for the bars, so their class has to come from the registry.
    Vcl::RegisterClasses<Vcl::TStatusBar>();
  }
  void TearDown() override { delete form; }

  void Read(const std::string& text) { ReadComponentResource(form, "TGEOMETRYFORM", text); }

  TGeometryForm* form = new TGeometryForm(nullptr);
};

// Positions and sizes beyond what the window system's 16-bit client coordinates hold
// are errors of the resource, not sizes that overflow the layout further on.
TEST_F(ControlGeometry, OutOfRangeSizesAndPositionsAreErrorsAtTheirLine) {
  struct Case {
    const char* property;
    const char* object;  // "form" or "bar"
  };
  const Case cases[] = {
      {"ClientHeight = -2147483647", "form"},
      {"ClientHeight = -1", "form"},
      {"ClientWidth = 32768", "form"},
      {"Width = -1", "form"},
      {"Height = 2147483647", "bar"},
      {"Top = -32769", "bar"},
      {"Left = 32768", "bar"},
      {"Font.Height = 32768", "bar"},
      {"Font.Height = -32768", "form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    delete form;
    form = new TGeometryForm(nullptr);
    const bool onForm = std::string(c.object) == "form";
    const std::string text = std::string("object F: TGeometryForm\n  ClientWidth = 100\n") +
                             (onForm ? std::string("  ") + c.property + "\n" : "") +
                             "  object Bar: TStatusBar\n    Height = 19\n" +
                             (onForm ? "" : std::string("    ") + c.property + "\n") + "  end\nend\n";
    // The property name is the text before the first space, so "ClientHeight = -1" gives
    // ClientHeight.
    const std::string name = std::string(c.property).substr(0, std::string(c.property).find(' '));
    try {
      Read(text);
      ADD_FAILURE() << "read without error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, "Error in form resource TGEOMETRYFORM, line " + std::to_string(onForm ? 3 : 5) +
                               ": Invalid property value for " + name);
    }
  }
}

// The largest sizes a resource may give, scaled up from a density of 1 pixel per inch
// and stacked by alignment far past the 32-bit range: every bar still lies above the
// form's bottom edge, where the sums would otherwise wrap round to far below it.
TEST_F(ControlGeometry, AlignmentOfHugeScaledSizesDoesNotWrap) {
  // A density of 1 makes the scale factor equal to the screen's density: at 96 pixels per inch a
  // height of 32767 becomes 3145632.
  std::string text = "object F: TGeometryForm\n  ClientWidth = 32767\n  ClientHeight = 32767\n  PixelsPerInch = 1\n";
  // At that size the sum of the heights passes 2147483647 at the 683rd bar, so 1000 bars go well
  // beyond it.
  constexpr int kBars = 1000;  // 1000 x 32767 x 96 is about 3.1e9 pixels
  // The bars have no names, so a thousand of them can't clash as duplicates.
  for (int i = 0; i < kBars; ++i) text += "  object TStatusBar\n    Height = 32767\n  end\n";
  Read(text + "end\n");
  ASSERT_EQ(form->ComponentCount(), kBars);
  for (int i = 0; i < kBars; ++i) {
    const auto* bar = static_cast<Vcl::TControl*>(form->Components(i));
    // Without scaling the heights would add up to only 32767000, which fits in 32 bits, and the
    // test would never reach the range it is about.
    ASSERT_GT(bar->Height(), 32767);  // scaled to the screen's density
    // The sum is made in 64 bits so that the check itself can't wrap round and hide a bar that
    // lies too low.
    ASSERT_LE(std::int64_t{bar->Top()} + bar->Height(), form->ClientHeight()) << "bar " << i;
  }
}

}  // namespace
