#include "ProgramPages.h"

#include "Resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Whether [begin, end) lies inside one mapping of /proc/self/maps that maps a file
// (it has a path) and may not be written.
bool InReadOnlyFileMapping(std::uintptr_t begin, std::uintptr_t end) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  bool found = false;
  char line[512];
  while (!found && std::fgets(line, sizeof line, maps)) {
    unsigned long low = 0, high = 0, inode = 0;
    char permissions[8] = {};
    char path[256] = {};
    // low-high perms offset dev inode path
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %255s", &low, &high, permissions, &inode, path) < 4) continue;
    if (begin < low || end > high) continue;
    found = permissions[1] != 'w' && inode != 0 && path[0] == '/';
    break;
  }
  std::fclose(maps);
  return found;
}

}  // namespace

bool ReturnProgramPages(const void* begin, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Only whole pages: the ones at either end may hold other data.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t last = (start + bytes) / page * page;
  if (!begin || last <= first || !InReadOnlyFileMapping(start, start + bytes)) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0;
}

bool ReturnResourcePages(const void* begin, std::size_t bytes) {
  return InProgramResource(begin, bytes) && ReturnProgramPages(begin, bytes);
}
