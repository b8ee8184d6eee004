// Reads a form resource into a tree of components.
// (Interface being written; see platform/vcl/DfmParser.h.)
#pragma once

#include "SysUtils.h"

namespace Vcl {

struct TDfmValue;

class TReader {
 public:
  String AsString(const TDfmValue& value);
  [[noreturn]] void UnknownProperty(const String& name);
};

}  // namespace Vcl
