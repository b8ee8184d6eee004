// Components: named objects that own other components and destroy them.
//
// Implements: ownership (an owner destroys what it owns, last created first), Name,
// Loaded after a form resource has been read, and the published fields and methods
// a form declares for the form reader (TPublished).
// Leaves out: notifications, streaming of non-visual components, designer support.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "TPersistent.h"

namespace Vcl {

class TComponent;
class TWinControl;

// A form's published fields (components the form resource creates into them, with
// the field's class) and published methods (event handlers bound by name).
class TPublished {
 public:
  struct Field {
    String className;
    std::function<TComponent*(TComponent* owner)> create;
    std::function<void(TComponent*)> store;
  };

  // Declares `slot` as the field `name`; the reader creates a T into it.
  template <class T>
  void AddField(const String& name, T*& slot) {
    fields_[name] = Field{T::StaticClassName(), [](TComponent* owner) -> TComponent* { return new T(owner); },
                          [&slot](TComponent* c) { slot = static_cast<T*>(c); }};
  }

  // Declares the method `name` of `object`; an event property naming it gets a handler
  // of type Event (a std::function) that calls it.
  template <class Owner, class... Args>
  void AddMethod(const String& name, Owner* object, void (Owner::*method)(Args...)) {
    methods_[name] = std::function<void(Args...)>([object, method](Args... args) { (object->*method)(args...); });
  }

  const Field* FindField(const String& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
  }

  // The handler named `name` as an Event, or null when there is none or its
  // parameters do not match the event's.
  template <class Event>
  const Event* FindMethod(const String& name) const {
    const auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : std::any_cast<Event>(&it->second);
  }
  bool HasMethod(const String& name) const { return methods_.count(name) != 0; }

 private:
  std::map<String, Field> fields_;
  std::map<String, std::any> methods_;
};

class TComponent : public TPersistent {
 public:
  VCL_CLASS_NAME(TComponent)

  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(index); }

  // Called once every property of this component has been read from its form resource.
  virtual void Loaded() {}

  // Declares the published fields and methods the form reader binds by name.
  virtual void DefinePublished(TPublished&) {}

  // Called by the form reader with the component whose object encloses this one in
  // the form resource; controls take a windowed one as their parent.
  virtual void SetParentComponent(TComponent*) {}

  // Destroys every owned component, last created first.
  void DestroyComponents();

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

  String Name;

 private:
  void RemoveComponent(TComponent* component);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};

}  // namespace Vcl
