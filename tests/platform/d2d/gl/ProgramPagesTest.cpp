// Giving pages back to the system: only whole, read-only pages of a file mapping go,
// and reading them afterwards gives the file's bytes again; other memory is left alone.
// For a resource, only pages inside the resource's own bytes go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ProgramPages.h"
#include "ResourcePages.h"
#include "Resources.h"

namespace {

constexpr std::size_t kPages = 64;

// Resident kilobytes of the mapping that starts at `address`, from /proc/self/smaps.
long ResidentKb(const void* address) {
  std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return -1;
  char line[512];
  bool inside = false;
  long kb = -1;
  while (std::fgets(line, sizeof line, smaps)) {
    unsigned long low = 0, high = 0;
    if (std::sscanf(line, "%lx-%lx ", &low, &high) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
      inside = reinterpret_cast<unsigned long>(address) >= low && reinterpret_cast<unsigned long>(address) < high;
      continue;
    }
    if (inside && std::sscanf(line, "Rss: %ld kB", &kb) == 1) break;
  }
  std::fclose(smaps);
  return kb;
}

// A temporary file of kPages pages of a known pattern, mapped as asked.
class MappedFile {
 public:
  MappedFile(int protection) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    std::string path = (std::filesystem::temp_directory_path() / "pryn-pages-XXXXXX").string();
    fd_ = mkstemp(path.data());
    unlink(path.c_str());
    bytes_.resize(page_ * kPages);
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>(i * 7 + i / 4096);
    if (write(fd_, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size())) std::abort();
    data_ = static_cast<char*>(mmap(nullptr, bytes_.size(), protection, MAP_PRIVATE, fd_, 0));
  }
  ~MappedFile() {
    munmap(data_, bytes_.size());
    close(fd_);
  }

  char* Data() const { return data_; }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Page() const { return page_; }
  bool Unchanged() const { return std::memcmp(data_, bytes_.data(), bytes_.size()) == 0; }

 private:
  std::size_t page_;
  int fd_ = -1;
  std::vector<char> bytes_;
  char* data_ = nullptr;
};

TEST(ProgramPages, ReadOnlyFilePagesLeaveResidentMemoryAndReadBackTheSame) {
  MappedFile file(PROT_READ);
  ASSERT_TRUE(file.Unchanged());  // every page touched, so resident
  const long before = ResidentKb(file.Data());
  ASSERT_GE(before, static_cast<long>(kPages * file.Page() / 1024));

  // From the middle of the first page to the middle of the last: whole pages only.
  EXPECT_TRUE(ReturnProgramPages(file.Data() + file.Page() / 2, file.Size() - file.Page()));
  const long after = ResidentKb(file.Data());
  EXPECT_LE(after, static_cast<long>(2 * file.Page() / 1024)) << "only the two partial pages stay";
  EXPECT_TRUE(file.Unchanged()) << "the pages are read again from the file";
}

TEST(ProgramPages, OtherMemoryIsLeftAlone) {
  {
    SCOPED_TRACE("heap memory, which would come back as zeros");
    std::vector<char> heap(kPages * 4096, 'x');
    EXPECT_FALSE(ReturnProgramPages(heap.data(), heap.size()));
    EXPECT_EQ(heap[heap.size() / 2], 'x');
  }
  {
    SCOPED_TRACE("a writable file mapping, whose written pages would lose what was written");
    MappedFile file(PROT_READ | PROT_WRITE);
    file.Data()[file.Page() * 3] = '!';
    EXPECT_FALSE(ReturnProgramPages(file.Data(), file.Size()));
    EXPECT_EQ(file.Data()[file.Page() * 3], '!');
  }
  {
    SCOPED_TRACE("a range running past the end of the mapping");
    MappedFile file(PROT_READ);
    EXPECT_FALSE(ReturnProgramPages(file.Data(), file.Size() + file.Page()));
  }
  EXPECT_FALSE(ReturnProgramPages(nullptr, std::size_t{4096} * 4));
}

// A file of kPages pages mapped executable, as a library's code is; named so that
// ReturnLibraryCode can pick it by its prefix. Made in the working folder: /tmp may
// not allow executable mappings.
class MappedCode {
 public:
  // `changedPage` >= 0: that page is written through a writable mapping first, as a
  // debugger's breakpoint would be, and the mapping then made read-only and executable.
  explicit MappedCode(int changedPage = -1) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    char path[] = "pryn-code-XXXXXX";
    fd_ = mkstemp(path);
    unlink(path);
    bytes_.resize(page_ * kPages);
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>(i * 13 + i / 4096);
    if (write(fd_, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size())) std::abort();
    const int protection = changedPage >= 0 ? PROT_READ | PROT_WRITE : PROT_READ | PROT_EXEC;
    void* data = mmap(nullptr, bytes_.size(), protection, MAP_PRIVATE, fd_, 0);
    data_ = data == MAP_FAILED ? nullptr : static_cast<char*>(data);
    if (data_ && changedPage >= 0) {
      data_[page_ * static_cast<std::size_t>(changedPage)] = '!';
      bytes_[page_ * static_cast<std::size_t>(changedPage)] = '!';
      if (mprotect(data_, bytes_.size(), PROT_READ | PROT_EXEC) != 0) std::abort();
    }
  }
  ~MappedCode() {
    if (data_) munmap(data_, bytes_.size());
    close(fd_);
  }

  char* Data() const { return data_; }
  bool Same() const { return std::memcmp(data_, bytes_.data(), bytes_.size()) == 0; }

 private:
  std::size_t page_;
  int fd_ = -1;
  std::vector<char> bytes_;
  char* data_ = nullptr;
};

TEST(LibraryCode, ResidentCodePagesOfTheNamedLibraryLeaveAndComeBackTheSame) {
  MappedCode code;
  ASSERT_NE(code.Data(), nullptr) << "no executable mapping of a file in the working folder";
  ASSERT_TRUE(code.Same());  // every page touched, so resident
  const long before = ResidentKb(code.Data());
  ASSERT_GE(before, static_cast<long>(kPages * 4));

  EXPECT_EQ(ReturnLibraryCode("pryn-code-other"), 0u) << "another name keeps its pages";
  EXPECT_EQ(ResidentKb(code.Data()), before);

  EXPECT_GE(ReturnLibraryCode("pryn-code-"), static_cast<std::size_t>(before) * 1024);
  EXPECT_EQ(ResidentKb(code.Data()), 0);
  EXPECT_TRUE(code.Same()) << "the pages are read again from the file";
}

TEST(LibraryCode, AMappingWithAChangedPageKeepsItsPages) {
  MappedCode code(3);
  ASSERT_NE(code.Data(), nullptr);
  ASSERT_TRUE(code.Same());
  ReturnLibraryCode("pryn-code-");
  EXPECT_EQ(code.Data()[3 * sysconf(_SC_PAGESIZE)], '!');
  EXPECT_TRUE(code.Same());
  EXPECT_GT(ResidentKb(code.Data()), 0);
}

// The program's tables of pointers: relocated when the program starts, then made
// read-only (RELRO), so they sit in read-only pages of the executable's file mapping
// without being what the file holds.
const char* const kRelocated[] = {"one", "two", "three"};

// The bounds of the mapping in /proc/self/maps that holds `address`.
std::pair<std::uintptr_t, std::uintptr_t> MappingOf(const void* address) {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  std::pair<std::uintptr_t, std::uintptr_t> found{0, 0};
  char line[512];
  while (maps && std::fgets(line, sizeof line, maps)) {
    unsigned long low = 0, high = 0;
    if (std::sscanf(line, "%lx-%lx", &low, &high) == 2 && reinterpret_cast<std::uintptr_t>(address) >= low &&
        reinterpret_cast<std::uintptr_t>(address) < high) {
      found = {low, high};
      break;
    }
  }
  if (maps) std::fclose(maps);
  return found;
}

TEST(ResourcePages, OnlyPagesInsideAResourceGoBack) {
  const HRSRC picture = FindResource(HInstance, "PRYNIMG", RT_RCDATA);
  ASSERT_NE(picture, nullptr);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(HInstance, picture)));
  const std::size_t size = SizeofResource(HInstance, picture);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  ASSERT_GT(size, 64 * page);
  const std::vector<char> copy(data, data + 64 * page);

  EXPECT_FALSE(ReturnResourcePages(data - 4 * page, 8 * page)) << "begins before the resource";
  EXPECT_FALSE(ReturnResourcePages(data + size - 4 * page, 8 * page)) << "runs past its end";
  const auto relro = MappingOf(&kRelocated[1]);
  ASSERT_LT(relro.first, relro.second);
  EXPECT_FALSE(ReturnResourcePages(reinterpret_cast<const void*>(relro.first), relro.second - relro.first))
      << "relocated read-only data";
  EXPECT_STREQ(kRelocated[1], "two");
  MappedFile file(PROT_READ);
  EXPECT_FALSE(ReturnResourcePages(file.Data(), file.Size())) << "a read-only file mapping that is no resource";
  EXPECT_FALSE(ReturnResourcePages(nullptr, 4 * page));

  EXPECT_TRUE(ReturnResourcePages(data, 64 * page)) << "the resource's own pages";
  EXPECT_EQ(std::memcmp(data, copy.data(), copy.size()), 0) << "read again from the executable";
}

// Whether the page at `address` is mapped in this process now (/proc/self/pagemap).
bool Present(const void* address) {
  std::FILE* pagemap = std::fopen("/proc/self/pagemap", "rb");
  if (!pagemap) return true;
  const auto page = static_cast<long>(sysconf(_SC_PAGESIZE));
  std::uint64_t entry = 0;
  const bool read =
      std::fseek(pagemap, static_cast<long>(reinterpret_cast<std::uintptr_t>(address) / page) * 8, SEEK_SET) == 0 &&
      std::fread(&entry, sizeof entry, 1, pagemap) == 1;
  std::fclose(pagemap);
  return !read || (entry >> 63) != 0;
}

// Parts of rows of a resource: the whole pages inside each row's part go, the pages
// around them stay; whole rows go as one block; a block past the resource, or parts
// that are no part of a row, go nowhere.
TEST(ResourcePages, PartsOfRowsGoBackPageByPage) {
  const HRSRC picture = FindResource(HInstance, "PRYNIMG", RT_RCDATA);
  ASSERT_NE(picture, nullptr);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(HInstance, picture)));
  const std::size_t size = SizeofResource(HInstance, picture);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto aligned = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const char* rows = reinterpret_cast<const char*>(aligned) + page;  // rows of three pages
  const std::size_t step = 3 * page;
  ASSERT_GT(size, 32 * page);
  const std::vector<char> copy(rows, rows + 8 * step);
  const auto touch = [&] {
    volatile char sum = 0;
    for (std::size_t at = 0; at < 8 * step; at += page) sum = sum + rows[at];
  };

  touch();
  // The part: from just before the rows' second page to just past its end.
  EXPECT_TRUE(ReturnResourceRowParts(rows, step, 4, page - 10, 2 * page + 100));
  for (std::size_t row = 0; row < 4; ++row) {
    EXPECT_TRUE(Present(rows + row * step)) << "row " << row << "'s first page holds bytes before the part";
    EXPECT_FALSE(Present(rows + row * step + page)) << "row " << row << "'s second page is inside the part";
    EXPECT_TRUE(Present(rows + row * step + 2 * page)) << "row " << row << "'s third page runs past the part";
  }
  EXPECT_TRUE(Present(rows + 4 * step + page)) << "a row after the four";

  touch();
  EXPECT_TRUE(ReturnResourceRowParts(rows, step, 4, 0, step));
  for (std::size_t at = 0; at < 4 * step; at += page) EXPECT_FALSE(Present(rows + at)) << "whole rows, at " << at;
  EXPECT_TRUE(Present(rows + 4 * step)) << "the page after the four rows";

  touch();
  EXPECT_FALSE(ReturnResourceRowParts(data + size - 2 * step, step, 4, 0, step)) << "rows past the resource's end";
  EXPECT_FALSE(ReturnResourceRowParts(rows, step, 4, 2 * page, page)) << "a part that ends before it begins";
  EXPECT_FALSE(ReturnResourceRowParts(rows, step, 4, 0, step + 1)) << "a part longer than a row";
  EXPECT_FALSE(ReturnResourceRowParts(rows, step, 0, 0, step)) << "no rows";
  for (std::size_t at = 0; at < 8 * step; at += page) EXPECT_TRUE(Present(rows + at)) << "refused, at " << at;
  EXPECT_EQ(std::memcmp(rows, copy.data(), copy.size()), 0) << "read again from the executable";
}

}  // namespace
