// A read-only stream over one of the module's resources.
//
// Implements: TResourceStream(instance, name, type), which reads the resource's bytes
// where they lie in the executable, without copying them, and raises EResNotFound
// "Resource <name> not found" when there is no such resource; writing raises
// EStreamError.
// Leaves out: the constructor taking a numeric id (CreateFromID).
#pragma once

#include "Resources.h"
#include "SysUtils.h"
#include "TStream.h"

namespace Vcl {

// Reads one resource of the module in place.
class TResourceStream : public TCustomMemoryStream {
 public:
  VCL_CLASS_NAME(TResourceStream)

  // Opens the resource `name` of `type` in `instance`; raises EResNotFound if absent.
  TResourceStream(HINSTANCE instance, const String& name, LPCSTR type);

  // Always raises EStreamError: resources are read-only.
  int Write(const void* buffer, int count) override;

  // Resources stay mapped for as long as the program runs.
  bool MemoryOutlivesStream() const override { return true; }
};

}  // namespace Vcl
