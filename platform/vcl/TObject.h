// The root of the class library's class tree.
//
// Implements: TObject with its class name, and VCL_CLASS_NAME, which gives a class
// the name the form reader knows it by.
// Leaves out: run-time type information beyond the class name; published members are
// declared to the form reader explicitly (TPublished).
#pragma once

#include "SysUtils.h"

// Declares the class's name as form resources spell it.
#define VCL_CLASS_NAME(Name)                          \
  static ::String StaticClassName() { return #Name; } \
  ::String ClassName() const override { return #Name; }

namespace Vcl {

class TObject {
 public:
  virtual ~TObject() = default;
  virtual String ClassName() const { return "TObject"; }
};

}  // namespace Vcl
