/*
 * Gates the return of memory pages on the range lying inside one embedded resource.
 */
#include "ResourcePages.h"

#include "ProgramPages.h"
#include "Resources.h"

bool ReturnResourcePages(const void* begin, std::size_t bytes) {
  return InProgramResource(begin, bytes) && ReturnProgramPages(begin, bytes);
}

bool ReturnResourceRowParts(const void* lowest, std::size_t step, std::size_t rows, std::size_t from, std::size_t to) {
  if (!lowest || rows == 0 || from >= to || to > step) return false;
  // Three rows with step 100 and to 40 give a block of 240 bytes.
  return InProgramResource(lowest, step * (rows - 1) + to) && ReturnProgramRowParts(lowest, step, rows, from, to);
}
