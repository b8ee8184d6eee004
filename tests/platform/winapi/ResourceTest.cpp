// Resource lookup by type and name, and resource streams, in a program linked with
// the resource script but without the picture (as the build that checks the error
// for a missing picture is). The same on both systems but for the fixtures below.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Resources.h"
#include "SysUtils.h"
#include "TResourceStream.h"

namespace {

#ifdef _WIN32
// A module that is not the program's: a system library, which has no icon of ours.
HINSTANCE OtherModule() { return GetModuleHandleW(L"kernel32.dll"); }
// A resource whose bytes are its source file's as they are: the form. (The system keeps
// the icon as an icon directory and the version as a version block.)
constexpr const char* kStreamName = "TFORM3";
const LPCSTR kStreamType = RT_RCDATA;
constexpr int kSignatureAt = 0;
constexpr const char* kSignature = "object";
#else
// Stands for a module handle that is not the program's.
HINSTANCE OtherModule() {
  static int someOtherModule;
  return reinterpret_cast<HINSTANCE>(&someOtherModule);
}
// The icon, a PNG file as it is.
constexpr const char* kStreamName = "MAINICON";
const LPCSTR kStreamType = RT_GROUP_ICON;
constexpr int kSignatureAt = 1;
constexpr const char* kSignature = "PNG";
#endif

struct LookupCase {
  const char* what;
  HINSTANCE module;
  LPCSTR name;
  LPCSTR type;
  bool found;
};

TEST(ResourceLookup, FindsByTypeAndName) {
  const HINSTANCE otherModule = OtherModule();
  const LookupCase cases[] = {
      {"icon", HInstance, "MAINICON", RT_GROUP_ICON, true},
      {"name in another case", HInstance, "MainIcon", RT_GROUP_ICON, true},
      {"the program's module as null", nullptr, "MAINICON", RT_GROUP_ICON, true},
      {"numeric name", HInstance, MAKEINTRESOURCE(1), RT_VERSION, true},
      {"numeric name as #text", HInstance, "#1", RT_VERSION, true},
      {"numeric type as #text", HInstance, "MAINICON", "#14", true},
      {"wrong type", HInstance, "MAINICON", RT_RCDATA, false},
      {"wrong numeric name", HInstance, MAKEINTRESOURCE(2), RT_VERSION, false},
      {"number as plain text", HInstance, "1", RT_VERSION, false},
      {"prefix of a name", HInstance, "MAINICO", RT_GROUP_ICON, false},
      {"longer than a name", HInstance, "MAINICONS", RT_GROUP_ICON, false},
      {"left out of this build", HInstance, "PRYNIMG", RT_RCDATA, false},
      {"unknown name", HInstance, "NOSUCH", RT_RCDATA, false},
      {"another module", otherModule, "MAINICON", RT_GROUP_ICON, false},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(FindResource(c.module, c.name, c.type) != nullptr, c.found) << c.what;
  }
}

TEST(ResourceLookup, LanguageIsStoredAndMatchedExactly) {
  EXPECT_NE(FindResourceEx(HInstance, RT_GROUP_ICON, "MAINICON", 1042), nullptr);
  EXPECT_EQ(FindResourceEx(HInstance, RT_GROUP_ICON, "MAINICON", 1033), nullptr);
#ifndef _WIN32
  // On Windows the neutral language asks for the thread's language, falling back to any.
  EXPECT_EQ(FindResourceEx(HInstance, RT_GROUP_ICON, "MAINICON", 0), nullptr);
#endif
  EXPECT_EQ(FindResourceEx(HInstance, RT_GROUP_ICON, "MAINICON", 1042),
            FindResource(HInstance, "MAINICON", RT_GROUP_ICON));
}

#ifndef _WIN32
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<char> ResourceBytes(HRSRC resource) {
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(HInstance, resource)));
  return {bytes, bytes + SizeofResource(HInstance, resource)};
}

// Linux keeps every resource as its source file; Windows makes the icon an icon
// directory and the version a version block, as its resource compiler does.
TEST(ResourceLookup, BytesAreTheSourceFilesExactly) {
  HRSRC icon = FindResource(HInstance, "MAINICON", RT_GROUP_ICON);
  HRSRC version = FindResource(HInstance, MAKEINTRESOURCE(1), RT_VERSION);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(ResourceBytes(icon), FileBytes(PRYN_RESOURCES_DIR "/Pryn.png"));
  const std::vector<char> versionBytes = ResourceBytes(version);
  EXPECT_EQ(versionBytes, FileBytes(PRYN_RESOURCES_DIR "/Pryn.version"));
  const std::string text(versionBytes.begin(), versionBytes.end());
  EXPECT_NE(text.find("FileVersion=" PRYN_VERSION "\n"), std::string::npos);
  EXPECT_NE(text.find("ProductName=Pryn\n"), std::string::npos);
}
#endif

TEST(ResourceLookup, NullHandlesGiveNothing) {
  EXPECT_EQ(SizeofResource(HInstance, nullptr), 0u);
  EXPECT_EQ(LoadResource(HInstance, nullptr), nullptr);
  EXPECT_EQ(FindResource(HInstance, nullptr, RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(HInstance, "MAINICON", nullptr), nullptr);
}

TEST(ResourceStream, ReadsTheResourceWhereItLies) {
  HRSRC resource = FindResource(HInstance, kStreamName, kStreamType);
  ASSERT_NE(resource, nullptr);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(HInstance, resource)));
  const std::int64_t size = SizeofResource(HInstance, resource);

  Vcl::TResourceStream stream(HInstance, kStreamName, kStreamType);
  EXPECT_EQ(stream.Memory(), bytes) << "the stream must not copy the resource";
  EXPECT_EQ(stream.Size(), size);
  EXPECT_TRUE(stream.MemoryOutlivesStream());
  EXPECT_EQ(stream.Position(), 0);

  BYTE signature[8] = {};
  stream.ReadBuffer(signature, sizeof signature);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(signature) + kSignatureAt, std::strlen(kSignature)), kSignature);
  EXPECT_EQ(stream.Position(), 8);
  stream.Seek(-4, Vcl::soEnd);
  BYTE last[8] = {};
  EXPECT_EQ(stream.Read(last, sizeof last), 4);
  EXPECT_EQ(std::vector<BYTE>(last, last + 4), std::vector<BYTE>(bytes + size - 4, bytes + size));
  EXPECT_EQ(stream.Read(last, sizeof last), 0);
}

TEST(ResourceStream, IsReadOnly) {
  Vcl::TResourceStream stream(HInstance, "MAINICON", RT_GROUP_ICON);
  const BYTE byte = 0;
  try {
    stream.Write(&byte, 1);
    ADD_FAILURE() << "a resource stream took a write";
  } catch (const Vcl::EStreamError& e) {
    EXPECT_EQ(e.Message, "Can't write to a read-only resource stream");
  }
  EXPECT_THROW(stream.WriteBuffer(&byte, 1), Vcl::EStreamError);
}

TEST(ResourceStream, MissingResourceRaisesResNotFoundNamingIt) {
  struct Missing {
    const char* name;
    LPCSTR type;
  };
  for (const Missing& m :
       {Missing{"PRYNIMG", RT_RCDATA}, Missing{"MAINICON", RT_RCDATA}, Missing{"NOSUCH", RT_VERSION}}) {
    try {
      Vcl::TResourceStream stream(HInstance, m.name, m.type);
      ADD_FAILURE() << m.name << " was found";
    } catch (const Vcl::EResNotFound& e) {
      EXPECT_EQ(e.Message, std::string("Resource ") + m.name + " not found");
    }
  }
}

}  // namespace
