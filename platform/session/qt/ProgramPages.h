// Inside the stand-in only: giving the pages of the program's own image back to the
// system once nothing needs them in memory any more.
//
// Implements: ReturnProgramPages for a range of the executable's read-only, file-backed
// pages: they leave the process's resident memory and are read again from the file if
// touched later, and ReturnProgramRowParts for a part of each of a block of rows (for
// the pages of one of the program's resources only, the window system's
// ReturnResourcePages and ReturnResourceRowParts, ResourcePages.h); ReturnLibraryCode
// for the code of a shared library that start-up alone needed.
// Leaves out: any other memory. Dropping written or anonymous pages would lose their
// contents, so a range that is not wholly inside one read-only file mapping is left be,
// and so is a library's code mapping that holds a changed page.
#pragma once

#include <cstddef>
#include <string_view>

// Returns the whole pages inside [begin, begin + bytes) to the system when they are
// read-only pages of a file mapping; true when it did.
bool ReturnProgramPages(const void* begin, std::size_t bytes);

// ReturnProgramPages for the same part of each of `rows` rows that lie `step` bytes
// apart from `lowest` (the first of them in memory): bytes [from, to) of each, `to` at
// most `step`; the whole rows, and what lies between them, when that part is [0, step).
// The block of rows must lie wholly inside one read-only file mapping, checked once.
bool ReturnProgramRowParts(const void* lowest, std::size_t step, std::size_t rows, std::size_t from, std::size_t to);

// Returns the resident pages of the executable file mappings of the libraries whose
// file name begins with `fileNamePrefix` to the system; they stay in the page cache and
// come back on the next call into that code. A mapping with a page that differs from
// its file (a debugger's breakpoint) keeps all its pages. Returns the bytes that left
// resident memory.
std::size_t ReturnLibraryCode(std::string_view fileNamePrefix);
