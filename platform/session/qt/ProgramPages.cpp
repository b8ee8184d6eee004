#include "ProgramPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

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

bool ReturnProgramRowParts(const void* lowest, std::size_t step, std::size_t rows, std::size_t from, std::size_t to) {
  if (!lowest || rows == 0 || from >= to || to > step) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(lowest);
  const std::size_t bytes = step * (rows - 1) + to;
  if (!InReadOnlyFileMapping(start, start + bytes)) return false;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Only whole pages: the ones at either end may hold bytes still wanted.
  const auto advise = [page](std::uintptr_t begin, std::uintptr_t end) {
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    return last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0;
  };
  if (from == 0 && to == step) return advise(start, start + bytes);
  bool all = true;
  for (std::size_t row = 0; row < rows; ++row) all = advise(start + row * step + from, start + row * step + to) && all;
  return all;
}

std::size_t ReturnLibraryCode(std::string_view fileNamePrefix) {
  struct TMapping {
    std::uintptr_t low = 0, high = 0;
    bool candidate = false;  // executable, private, of a file with the prefix
    bool changed = false;    // holds pages that differ from the file
    std::size_t residentBytes = 0;
  };
  std::vector<TMapping> mappings;
  std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return 0;
  char line[768];
  while (std::fgets(line, sizeof line, smaps)) {
    unsigned long low = 0, high = 0;
    char permissions[8] = {};
    char path[512] = {};
    // A mapping's first line: low-high perms offset dev inode [path]; its fields follow.
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %511s", &low, &high, permissions, path) >= 3 &&
        std::strchr(line, '-') < std::strchr(line, ' ')) {
      const char* slash = std::strrchr(path, '/');
      const std::string_view name = slash ? std::string_view(slash + 1) : std::string_view();
      const bool candidate =
          std::strcmp(permissions, "r-xp") == 0 && name.substr(0, fileNamePrefix.size()) == fileNamePrefix;
      mappings.push_back({low, high, candidate, false, 0});
      continue;
    }
    if (mappings.empty() || !mappings.back().candidate) continue;
    unsigned long kb = 0;
    if (std::sscanf(line, "Rss: %lu kB", &kb) == 1) mappings.back().residentBytes = kb * 1024;
    // A page written in a private file mapping is a copy of its own, counted as anonymous.
    if (std::sscanf(line, "Anonymous: %lu kB", &kb) == 1 && kb > 0) mappings.back().changed = true;
  }
  std::fclose(smaps);

  std::size_t returned = 0;
  for (const TMapping& m : mappings) {
    if (!m.candidate || m.changed || m.residentBytes == 0) continue;
    if (madvise(reinterpret_cast<void*>(m.low), m.high - m.low, MADV_DONTNEED) == 0) returned += m.residentBytes;
  }
  return returned;
}
