#include "ResourcePages.h"

#include "ProgramPages.h"
#include "Resources.h"

bool ReturnResourcePages(const void* begin, std::size_t bytes) {
  return InProgramResource(begin, bytes) && ReturnProgramPages(begin, bytes);
}
