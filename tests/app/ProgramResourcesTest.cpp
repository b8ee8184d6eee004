// What the program carries in its own file besides the picture: the form resource,
// the main icon, the version information and the manifest.
#include <gtest/gtest.h>

#include <string>

#include "Resources.h"

namespace {

std::string Text(LPCSTR name, LPCSTR type) {
  const HRSRC found = FindResource(HInstance, name, type);
  if (!found) return {};
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(HInstance, found)));
  return std::string(bytes, SizeofResource(HInstance, found));
}

TEST(ProgramResources, FormIconVersionAndManifest) {
  EXPECT_EQ(Text("TFORM3", RT_RCDATA).rfind("object Form3: TForm3", 0), 0u);
  EXPECT_EQ(Text("MAINICON", RT_GROUP_ICON).substr(1, 3), "PNG");
  const std::string version = Text(MAKEINTRESOURCE(1), RT_VERSION);
  EXPECT_NE(version.find("FileVersion=" PRYN_VERSION "\n"), std::string::npos) << version;
  EXPECT_NE(version.find("ProductName=Pryn"), std::string::npos) << version;
  EXPECT_NE(version.find("OriginalFilename=Pryn.exe\n"), std::string::npos) << version;
  const std::string manifest = Text(MAKEINTRESOURCE(1), RT_MANIFEST);
  // The ordered list: Windows 10 before 1703 knows only the second.
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor<"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm<"), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

}  // namespace
