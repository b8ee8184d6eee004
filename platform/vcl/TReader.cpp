/*
 * Turns form resource text into a tree of components under an existing root. The parsed objects
 * are walked depth first: a component is created, named, given its parent and then its properties,
 * before its children are read. Values reach a component through its ReadProperty, which calls
 * back into the conversions here. FLine and FPropertyName follow the walk so that an error can say
 * where it happened. Errors are thrown and end the read; Loaded runs only after the whole tree is
 * read.
 */
#include "TReader.h"

#include <limits>
#include <map>

namespace Vcl {
namespace {

std::map<String, TComponentClass>& ClassRegistry() {
  // Built on first use, so classes can be registered during static initialisation of other source
  // files.
  static std::map<String, TComponentClass> registry;
  return registry;
}

}  // namespace

void RegisterComponentClass(const String& className, TComponentClass create) {
  // emplace leaves an existing entry alone, so registering the same class twice changes nothing;
  // only a different creator under a taken name raises.
  const auto [it, inserted] = ClassRegistry().emplace(className, create);
  if (!inserted && it->second != create) throw Exception("A class named " + className + " already exists");
}

TComponentClass GetClass(const String& className) {
  const auto it = ClassRegistry().find(className);
  return it == ClassRegistry().end() ? nullptr : it->second;
}

void ReadComponentResource(TComponent* root, const String& resourceName, std::string_view text) {
  // Parsing finishes before the root is touched, so malformed text leaves it unchanged.
  const TDfmObject object = ParseDfm(text, resourceName);
  TReader(root, resourceName).ReadRootComponent(object);
}

TReader::TReader(TComponent* root, String resourceName) : FRoot(root), FResourceName(std::move(resourceName)) {
  FRoot->DefinePublished(FPublished);
}

void TReader::ReadRootComponent(const TDfmObject& object) {
  FLine = object.Line;
  if (object.ClassName != FRoot->ClassName()) {
    Error("The resource describes a " + object.ClassName + ", not a " + FRoot->ClassName());
  }
  if (!object.Name.empty()) FRoot->Name = object.Name;
  // The root goes first, so its Loaded runs before its children's; an error before the loop below
  // means no Loaded runs at all.
  FLoaded.push_back(FRoot);
  ReadProperties(*FRoot, object.Properties);
  for (const TDfmObject& child : object.Children) ReadComponent(child, FRoot);
  // Only now is every component there, so Loaded may look at its siblings.
  for (TComponent* component : FLoaded) component->Loaded();
}

void TReader::ReadComponent(const TDfmObject& object, TComponent* parent) {
  FLine = object.Line;
  FPropertyName.clear();
  TComponent* component = CreateComponent(object);
  component->Name = object.Name;
  FLoaded.push_back(component);
  // Done before the properties, so they are read with the parent already set.
  component->SetParentComponent(parent);
  ReadProperties(*component, object.Properties);
  for (const TDfmObject& child : object.Children) ReadComponent(child, component);
}

// Created with the root as owner before anything else can fail, so that the root's
// destruction frees it whatever happens later in the resource.
TComponent* TReader::CreateComponent(const TDfmObject& object) {
  if (!object.Name.empty()) {
    // Components are created with the root as owner, so this finds a duplicate at any depth of the
    // tree, not just among siblings. Unnamed objects skip the check.
    for (int i = 0; i < FRoot->ComponentCount(); ++i) {
      if (FRoot->Components(i)->Name == object.Name) Error("A component named " + object.Name + " already exists");
    }
    if (const TPublished::Field* field = FPublished.FindField(object.Name)) {
      // The names must match exactly: a derived class is refused too, since the field's own
      // creator makes the object.
      if (field->className != object.ClassName) {
        Error("Field " + object.Name + " is a " + field->className + ", not a " + object.ClassName);
      }
      TComponent* component = field->create(FRoot);
      field->store(component);
      return component;
    }
  }
  const TComponentClass create = GetClass(object.ClassName);
  if (!create) Error("Class " + object.ClassName + " not found");
  return create(FRoot);
}

void TReader::ReadProperties(TPersistent& target, const std::vector<TDfmProperty>& properties) {
  const int outerLine = FLine;
  const String outerName = FPropertyName;
  for (const TDfmProperty& property : properties) {
    FLine = property.Line;
    FPropertyName = property.Name;
    target.ReadProperty(property.Name, property.Value, *this);
  }
  FLine = outerLine;
  FPropertyName = outerName;
}

int TReader::AsInteger(const TDfmValue& value) {
  // Checked before the cast, which would otherwise change the value: 2147483647 passes, 2147483648
  // is refused.
  if (value.Kind != TDfmValueKind::Integer || value.Integer < std::numeric_limits<int>::min() ||
      value.Integer > std::numeric_limits<int>::max()) {
    InvalidValue();
  }
  return static_cast<int>(value.Integer);
}

int TReader::AsIntegerIn(const TDfmValue& value, int min, int max) {
  const int result = AsInteger(value);
  if (result < min || result > max) InvalidValue();
  return result;
}

double TReader::AsFloat(const TDfmValue& value) {
  if (value.Kind == TDfmValueKind::Float) return value.Float;
  if (value.Kind == TDfmValueKind::Integer) return static_cast<double>(value.Integer);
  InvalidValue();
}

String TReader::AsString(const TDfmValue& value) {
  if (value.Kind != TDfmValueKind::String) InvalidValue();
  return value.Text;
}

bool TReader::AsBoolean(const TDfmValue& value) { return AsEnum<bool>(value, {{"True", true}, {"False", false}}); }

String TReader::AsIdent(const TDfmValue& value) {
  if (value.Kind != TDfmValueKind::Identifier) InvalidValue();
  return value.Text;
}

std::vector<String> TReader::AsStrings(const TDfmValue& value) {
  if (value.Kind != TDfmValueKind::List) InvalidValue();
  std::vector<String> strings;
  strings.reserve(value.Elements.size());
  for (const TDfmValue& element : value.Elements) strings.push_back(AsString(element));
  return strings;
}

std::vector<String> TReader::AsSet(const TDfmValue& value) {
  if (value.Kind != TDfmValueKind::Set) InvalidValue();
  return value.Names;
}

const std::vector<TDfmItem>& TReader::AsItems(const TDfmValue& value) {
  // The result refers into the value, so it must not be used after the parsed value is gone.
  if (value.Kind != TDfmValueKind::Items) InvalidValue();
  return value.Items;
}

const std::vector<std::uint8_t>& TReader::AsBinary(const TDfmValue& value) {
  if (value.Kind != TDfmValueKind::Binary) InvalidValue();
  return value.Bytes;
}

TColor TReader::AsColor(const TDfmValue& value) {
  if (value.Kind == TDfmValueKind::Integer) {
    // Negative numbers are system colours written out ($FF00000F is -16777201).
    if (value.Integer < std::numeric_limits<std::int32_t>::min() ||
        value.Integer > std::numeric_limits<std::uint32_t>::max()) {
      InvalidValue();
    }
    // Both spellings end as the same 32 bits: 4278190095 and -16777201 each become $FF00000F.
    return static_cast<TColor>(static_cast<std::uint32_t>(value.Integer));
  }
  return AsEnum<TColor>(value, {{"clBlack", clBlack},
                                {"clWhite", clWhite},
                                {"clBtnFace", clBtnFace},
                                {"clWindowText", clWindowText},
                                {"clBtnText", clBtnText},
                                {"clWindow", clWindow}});
}

int TReader::AsIntegerOrIdent(const TDfmValue& value, std::initializer_list<std::pair<const char*, int>> names) {
  // A number is not checked against the names; only an identifier must be one of them.
  if (value.Kind == TDfmValueKind::Integer) return AsInteger(value);
  return AsEnum<int>(value, names);
}

void TReader::UnknownProperty(const String& name) { Error("Property " + name + " does not exist"); }

void TReader::Error(const String& message) {
  throw EReadError(FormResourceErrorMessage(FResourceName, FLine, message));
}

void TReader::InvalidValue() {
  Error(FPropertyName.empty() ? String("Invalid property value") : "Invalid property value for " + FPropertyName);
}

void TReader::MethodError(const String& name) {
  // AsEvent looks for the exact event type, so a name found here was published with other
  // parameters.
  if (FPublished.HasMethod(name)) Error("Method " + name + " has the wrong parameters for " + FPropertyName);
  Error("Method " + name + " does not exist");
}

bool TReader::SameIdent(const String& a, const char* b) {
  const std::string_view other(b);
  if (a.size() != other.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale, so TRUE matches True while other bytes must
    // be equal.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(other[i])) return false;
  }
  return true;
}

}  // namespace Vcl
