// The system libraries the program loads itself come from the system folder, both with
// the loader's search flags and by their full path in the system folder, as on systems
// whose loader lacks the flags (Windows Vista, and 7 without its loader update): a
// d2d1.dll of the tests' own lies beside this test program, where a plain load finds
// it first (Wine is told to prefer a native copy, as Windows has no other), and is
// never the one loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Win32Windows.h"

namespace {

// The folder of a module's file (of this program for null), ending in a backslash.
std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  while (length > 0 && path[length - 1] != L'\\') --length;
  return std::wstring(path, length);
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length) + L"\\";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(SystemLibrary, ComesFromTheSystemFolderNeverFromTheProgramsOwn) {
  const std::wstring here = FolderOf(nullptr);
  ASSERT_TRUE(Exists(here + L"d2d1.dll")) << "the planted d2d1.dll is not beside the test";
  DeleteFileW((here + L"d2d1-was-loaded").c_str());
  const struct {
    const char* how;
    HMODULE (*load)(const wchar_t*);
  } ways[] = {{"by its full path", Native::LoadSystemLibraryByPath},
              {"as the system allows", Native::LoadSystemLibrary}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    HMODULE module = way.load(L"d2d1.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CompareStringOrdinal(FolderOf(module).c_str(), -1, SystemFolder().c_str(), -1, TRUE), CSTR_EQUAL);
    EXPECT_NE(GetProcAddress(module, "D2D1CreateFactory"), nullptr);
    FreeLibrary(module);
  }
  EXPECT_FALSE(Exists(here + L"d2d1-was-loaded")) << "the d2d1.dll beside the program was loaded";
  EXPECT_EQ(Native::LoadSystemLibraryByPath(L"no-such-library.dll"), nullptr);
  // A plain load, by name, does take the planted copy: the check above can tell.
  HMODULE plain = LoadLibraryW(L"d2d1.dll");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(CompareStringOrdinal(FolderOf(plain).c_str(), -1, here.c_str(), -1, TRUE), CSTR_EQUAL);
  EXPECT_TRUE(Exists(here + L"d2d1-was-loaded"));
  FreeLibrary(plain);
  DeleteFileW((here + L"d2d1-was-loaded").c_str());
}

}  // namespace
