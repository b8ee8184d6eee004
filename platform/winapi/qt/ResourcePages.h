// Inside the stand-in only: giving the pages of one of the program's resources back to
// the system once nothing needs them in memory any more (ProgramPages.h).
#pragma once

#include <cstddef>

// ReturnProgramPages for a range that lies wholly inside one of the program's embedded
// resources; anything else is refused. Other read-only pages of the executable are not
// all as the file has them: relocated data (RELRO) would lose its relocations.
bool ReturnResourcePages(const void* begin, std::size_t bytes);
