// Objects whose properties can be read from a form resource.
//
// Implements: TPersistent::ReadProperty, the hook through which the form reader sets
// one property by name; each class handles its own names and hands the rest to its base.
// Leaves out: writing form resources, Assign.
#pragma once

#include "TObject.h"

namespace Vcl {

class TReader;
struct TDfmValue;

class TPersistent : public TObject {
 public:
  VCL_CLASS_NAME(TPersistent)

  // Sets the property `name` (dotted for nested objects: "Font.Name") from a form
  // resource; an unknown name is reported through the reader as an error.
  virtual void ReadProperty(const String& name, const TDfmValue& value, TReader& reader);
};

}  // namespace Vcl
