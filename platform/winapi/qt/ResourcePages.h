// Inside the stand-in only: giving the pages of one of the program's resources back to
// the system once nothing needs them in memory any more (ProgramPages.h).
#pragma once

#include <cstddef>

// ReturnProgramPages for a range that lies wholly inside one of the program's embedded
// resources; anything else is refused. Other read-only pages of the executable are not
// all as the file has them: relocated data (RELRO) would lose its relocations.
bool ReturnResourcePages(const void* begin, std::size_t bytes);

// ReturnResourcePages for the same part of each of `rows` rows of pixels that lie `step`
// bytes apart from `lowest` (the first of them in memory): bytes [from, to) of each, `to`
// at most `step`; the whole rows, and what lies between them, when that part is
// [0, step). The block of rows must lie wholly inside one resource, and is checked once.
bool ReturnResourceRowParts(const void* lowest, std::size_t step, std::size_t rows, std::size_t from, std::size_t to);
