// The form reader: builds a root component's children from its form resource.
//
// Implements: ReadComponentResource (parse, create each component from the root's
// published field of that name or from the class registry, set its parent and its
// properties, bind events to the root's published methods, then Loaded on every one),
// the value conversions a component's ReadProperty uses, and the class registry.
// Leaves out: writing form resources, inherited form resources (an `inherited` object
// is read like `object`), references between components by name, and the lenient
// modes that skip unknown properties: every fault is an EReadError naming the
// resource and the line, or an EParserError for malformed text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "DfmParser.h"
#include "SystemTypes.h"
#include "TComponent.h"

namespace Vcl {

// Makes a component of one class, owned by `owner`.
using TComponentClass = TComponent* (*)(TComponent* owner);

// Makes the registry's component of class T; the address identifies the class.
template <class T>
TComponent* CreateComponentOf(TComponent* owner) {
  return new T(owner);
}

// Registers a class by name for objects of the form resource that no published field
// declares; registering another class under a taken name raises Exception.
void RegisterComponentClass(const String& className, TComponentClass create);

// Registers T under T::StaticClassName().
template <class T>
void RegisterClass() {
  RegisterComponentClass(T::StaticClassName(), &CreateComponentOf<T>);
}

// Registers each of the classes.
template <class... T>
void RegisterClasses() {
  (RegisterClass<T>(), ...);
}

// The registered class of that name, or null.
TComponentClass GetClass(const String& className);

// Reads `text`, the form resource `resourceName`, into `root`, whose class name must be
// the resource's root class. Components made before an error stay owned by `root`.
void ReadComponentResource(TComponent* root, const String& resourceName, std::string_view text);

class TReader {
 public:
  // A reader for form resource `resourceName` whose handlers are `root`'s published methods.
  TReader(TComponent* root, String resourceName);

  // Reads the parsed resource `object` into the root: its properties, its children, Loaded.
  void ReadRootComponent(const TDfmObject& object);

  // Sets each property on `target` in order; component code uses it for collection items.
  void ReadProperties(TPersistent& target, const std::vector<TDfmProperty>& properties);

  // Conversions of the value of the property being read; each raises EReadError at
  // that property's line when the value has the wrong kind or is out of range.

  // A whole number in the range of a 32-bit signed integer.
  int AsInteger(const TDfmValue& value);
  // A whole number from `min` to `max`.
  int AsIntegerIn(const TDfmValue& value, int min, int max);
  // A float or a whole number.
  double AsFloat(const TDfmValue& value);
  // A string, as UTF-8.
  String AsString(const TDfmValue& value);
  // The identifier True or False, in any letter case.
  bool AsBoolean(const TDfmValue& value);
  // An identifier, as written.
  String AsIdent(const TDfmValue& value);
  // A list of strings, `( 'a' 'b' )`; TStrings properties (`Lines.Strings`) use it.
  std::vector<String> AsStrings(const TDfmValue& value);
  // A set's identifiers, `[fsBold, fsItalic]`, in resource order.
  std::vector<String> AsSet(const TDfmValue& value);
  // The items of a collection value, `< item … end >`; `<>` gives none.
  const std::vector<TDfmItem>& AsItems(const TDfmValue& value);
  // The bytes of a binary value `{ … }`.
  const std::vector<std::uint8_t>& AsBinary(const TDfmValue& value);
  // A colour constant (clBtnFace, clWindowText, clBtnText, clWindow, clWhite, clBlack)
  // or a number, such as $00FF8000, that fits in 32 bits.
  TColor AsColor(const TDfmValue& value);
  // A whole number, or one of `names` standing for one (Font.Charset = DEFAULT_CHARSET).
  int AsIntegerOrIdent(const TDfmValue& value, std::initializer_list<std::pair<const char*, int>> names);

  // One of `names`, compared without regard to letter case.
  template <class E>
  E AsEnum(const TDfmValue& value, std::initializer_list<std::pair<const char*, E>> names) {
    const String ident = AsIdent(value);
    for (const auto& [name, result] : names) {
      if (SameIdent(ident, name)) return result;
    }
    InvalidValue();
  }

  // A set whose every element is one of `names`.
  template <class E>
  std::vector<E> AsSetOf(const TDfmValue& value, std::initializer_list<std::pair<const char*, E>> names) {
    std::vector<E> result;
    for (const String& element : AsSet(value)) {
      bool known = false;
      for (const auto& [name, item] : names) {
        if (SameIdent(element, name)) {
          result.push_back(item);
          known = true;
          break;
        }
      }
      if (!known) InvalidValue();
    }
    return result;
  }

  // The root's published method named by the value, as an Event (a std::function with
  // exactly the event's parameters).
  template <class Event>
  Event AsEvent(const TDfmValue& value) {
    const String name = AsIdent(value);
    if (const Event* handler = FPublished.FindMethod<Event>(name)) return *handler;
    MethodError(name);
  }

  // Raised by TPersistent for a property name no class in the chain knows.
  [[noreturn]] void UnknownProperty(const String& name);
  // Raises EReadError with `message` at the line being read.
  [[noreturn]] void Error(const String& message);
  // Raises "Invalid property value" for the property being read.
  [[noreturn]] void InvalidValue();

  TComponent* Root() const { return FRoot; }
  const String& ResourceName() const { return FResourceName; }
  // The 1-based line of the property or object being read.
  int Line() const { return FLine; }

 private:
  static bool SameIdent(const String& a, const char* b);
  [[noreturn]] void MethodError(const String& name);
  void ReadComponent(const TDfmObject& object, TComponent* parent);
  TComponent* CreateComponent(const TDfmObject& object);

  TComponent* FRoot;
  String FResourceName;
  TPublished FPublished;
  std::vector<TComponent*> FLoaded;  // in creation order, the root first
  String FPropertyName;              // of the property being read, for messages
  int FLine = 0;
};

}  // namespace Vcl
