#include "TResourceStream.h"

namespace Vcl {

TResourceStream::TResourceStream(HINSTANCE instance, const String& name, LPCSTR type) {
  HRSRC resource = FindResource(instance, name.c_str(), type);
  if (resource == nullptr) throw EResNotFound("Resource " + name + " not found");
  // The bytes are in the executable's read-only data; Memory() hands them out as the
  // platform's untyped pointer, and nothing here writes through it.
  const void* bytes = LockResource(LoadResource(instance, resource));
  SetPointer(const_cast<void*>(bytes), SizeofResource(instance, resource));
}

int TResourceStream::Write(const void*, int) { throw EStreamError("Can't write to a read-only resource stream"); }

}  // namespace Vcl
