// The Debian package scripts/package made: its files checked by Debian's own checkers
// and read back, then the package installed for real with dpkg (through apt-get, which
// waits for the package lock), the installed program started on a private X server
// and its first frame compared with the picture, and the package purged again. The
// machine running these tests is one that may have packages installed and removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PackageFiles.h"
#include "ProgramHarness.h"
#include "Screen.h"
#include "Xvfb.h"

namespace {

namespace fs = std::filesystem;

const std::string kDeb = PRYN_PACKAGES_DIR "/" PRYN_DEB_FILE_NAME;
const std::string kMetainfo = "usr/share/metainfo/" PRYN_APPSTREAM_ID ".metainfo.xml";
const std::string kDesktopEntry = "usr/share/applications/pryn.desktop";
constexpr const char* kCaption = "Pryn Direct2D (zandr)";

// The width and height a PNG file's header gives; {0, 0} when it is no PNG file.
std::pair<int, int> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto be32 = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {be32(16), be32(20)};
}

// A control field of the package.
std::string Field(const std::string& name) {
  std::string value = RunCommand("dpkg-deb --field " + ShellQuote(kDeb) + " " + name).output;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The package unpacked once into a temporary folder, for reading its files.
class DebianPackageFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unpacked_ = new TemporaryFolder;
    const CommandResult unpack = RunCommand("dpkg-deb -x " + ShellQuote(kDeb) + " " + ShellQuote(Root()));
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
  }
  static void TearDownTestSuite() {
    delete unpacked_;
    unpacked_ = nullptr;
  }
  static std::string Root() { return unpacked_->Path().string(); }

  static TemporaryFolder* unpacked_;
};

TemporaryFolder* DebianPackageFiles::unpacked_ = nullptr;

TEST_F(DebianPackageFiles, HoldTheProgramItsMenuEntryIconsMetadataManualAndCopyright) {
  const std::vector<std::string> files = {
      "usr/bin/Pryn",
      kDesktopEntry,
      "usr/share/icons/hicolor/48x48/apps/pryn.png",
      "usr/share/icons/hicolor/64x64/apps/pryn.png",
      "usr/share/icons/hicolor/128x128/apps/pryn.png",
      "usr/share/icons/hicolor/256x256/apps/pryn.png",
      "usr/share/icons/hicolor/scalable/apps/pryn.svg",
      kMetainfo,
      "usr/share/man/man1/Pryn.1.gz",
      "usr/share/doc/pryn/copyright",
      "usr/share/doc/pryn/changelog.gz",
  };
  std::vector<std::string> expected;
  for (const std::string& file : files) {
    expected.push_back(file);
    for (fs::path folder = fs::path(file).parent_path(); !folder.empty(); folder = folder.parent_path())
      expected.push_back(folder.generic_string() + "/");
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(TreeListing(Root()), expected);

  const fs::perms program = fs::status(Root() + "/usr/bin/Pryn").permissions();
  EXPECT_NE(program & fs::perms::others_exec, fs::perms::none);
  // The menu entry starts the installed program.
  EXPECT_NE(FileBytes(Root() + "/" + kDesktopEntry).find("\nExec=Pryn\n"), std::string::npos);
}

// Each bitmap icon is rendered at its own size, and the scalable one is the drawing.
TEST_F(DebianPackageFiles, IconsAreTheDrawingAtEachSize) {
  for (int size : {48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const auto [width, height] = PngSize(FileBytes(Root() + "/usr/share/icons/hicolor/" + name + "/apps/pryn.png"));
    EXPECT_EQ(width, size) << name;
    EXPECT_EQ(height, size) << name;
  }
  const std::string svg = FileBytes(Root() + "/usr/share/icons/hicolor/scalable/apps/pryn.svg");
  EXPECT_FALSE(svg.empty());
  EXPECT_EQ(svg, FileBytes(PRYN_ICON_SVG));
}

// The project's one version and release date reach the package, the release notes
// and the manual page.
TEST_F(DebianPackageFiles, CarryTheProjectsVersionAndReleaseDate) {
  EXPECT_EQ(Field("Package"), "pryn");
  EXPECT_EQ(Field("Version"), PRYN_VERSION);
  EXPECT_EQ(Field("Architecture"), "amd64");
  const std::string metainfo = FileBytes(Root() + "/" + kMetainfo);
  EXPECT_NE(metainfo.find("<release version=\"" PRYN_VERSION "\" date=\"" PRYN_RELEASE_DATE "\">"), std::string::npos)
      << metainfo;
  const std::string manual = RunCommand("zcat " + ShellQuote(Root() + "/usr/share/man/man1/Pryn.1.gz")).output;
  EXPECT_EQ(manual.rfind(".TH PRYN 1 \"" PRYN_RELEASE_DATE "\" \"Pryn " PRYN_VERSION "\"", 0), 0u) << manual;
  const std::string changelog = RunCommand("zcat " + ShellQuote(Root() + "/usr/share/doc/pryn/changelog.gz")).output;
  EXPECT_EQ(changelog.rfind("pryn (" PRYN_VERSION ") ", 0), 0u) << changelog;
}

// Every library the program links comes from a package the package depends on, with
// the least version dpkg-shlibdeps found.
TEST_F(DebianPackageFiles, DependOnThePackagesOfEveryLibraryTheProgramLinks) {
  const std::string depends = Field("Depends");
  std::cout << "Depends: " << depends << "\n";
  std::set<std::string> dependedOn;
  std::istringstream items(depends);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t begin = item.find_first_not_of(' ');
    const std::size_t end = item.find_first_of(" (", begin);
    dependedOn.insert(item.substr(begin, end - begin));
    EXPECT_NE(item.find("(>= "), std::string::npos) << "no least version: " << item;
  }
  const CommandResult needed = RunCommand("objdump -p " + ShellQuote(Root() + "/usr/bin/Pryn"));
  ASSERT_EQ(needed.exitCode, 0) << needed.output;
  std::istringstream lines(needed.output);
  int libraries = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string tag, library;
    if (!(words >> tag >> library) || tag != "NEEDED") continue;
    ++libraries;
    // dpkg -S answers "package:arch: /path" for the machine's library of that name.
    const CommandResult owner = RunCommand("dpkg -S " + ShellQuote("*/x86_64-linux-gnu/" + library) + " | head -n 1");
    const std::string package = owner.output.substr(0, owner.output.find(':'));
    EXPECT_TRUE(dependedOn.count(package)) << library << " comes from " << package << ", not in Depends";
  }
  EXPECT_GE(libraries, 4);  // at least the C and C++ libraries and Qt's
}

struct Checker {
  const char* name;
  std::string command;  // %ROOT% is where the package is unpacked
};

void PrintTo(const Checker& c, std::ostream* os) { *os << c.name; }

class DebianPackageCheckers : public DebianPackageFiles, public ::testing::WithParamInterface<Checker> {};

// Debian's checkers pass the package, its AppStream metadata and its menu entry; what
// they say is printed, information and pedantic hints included.
TEST_P(DebianPackageCheckers, Pass) {
  std::string command = GetParam().command;
  for (std::size_t at; (at = command.find("%ROOT%")) != std::string::npos;) command.replace(at, 6, Root());
  const CommandResult result = RunCommand(command);
  std::cout << "$ " << command << "\n" << result.output << "(exit code " << result.exitCode << ")\n";
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Debian, DebianPackageCheckers,
    ::testing::Values(Checker{"lintian",
                              "lintian --fail-on error,warning --display-info --pedantic " + ShellQuote(kDeb)},
                      Checker{"appstreamcli", "appstreamcli validate --no-net --pedantic %ROOT%/" + kMetainfo},
                      Checker{"desktop_file_validate", "desktop-file-validate %ROOT%/" + kDesktopEntry}),
    [](const auto& info) { return std::string(info.param.name); });

// The package installed with dpkg: purged when a test ends, whatever happened.
class DebianPackageInstalled : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Installed()) {
      ASSERT_EQ(Purge().exitCode, 0) << "a copy left installed could not be purged";
    }
  }
  void TearDown() override {
    if (Installed()) Purge();
  }

  static bool Installed() { return RunCommand("dpkg-query -W -f='${Status}' pryn").output == "install ok installed"; }
  static CommandResult Install() {
    return RunCommand(
        AsRoot("env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "
               "--no-install-recommends " +
               ShellQuote(kDeb)));
  }
  static CommandResult Purge() {
    return RunCommand(AsRoot("env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y pryn"));
  }
};

TEST_F(DebianPackageInstalled, StartsWithTheExactPictureAndPurgesWithoutATrace) {
  // The package's paths, and which of them the machine has before it is installed.
  const CommandResult contents = RunCommand("dpkg-deb --fsys-tarfile " + ShellQuote(kDeb) + " | tar -t");
  ASSERT_EQ(contents.exitCode, 0) << contents.output;
  std::map<std::string, bool> existedBefore;
  std::istringstream lines(contents.output);
  for (std::string line; std::getline(lines, line);) {
    std::string path = line.substr(1);  // "./usr/bin/Pryn" -> "/usr/bin/Pryn"
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) continue;
    existedBefore[path] = fs::exists(fs::symlink_status(path));
    if (line.back() != '/') {
      ASSERT_FALSE(existedBefore[path]) << path << " is on the machine already";
    }
  }
  ASSERT_GE(existedBefore.size(), 10u);

  const CommandResult install = Install();
  ASSERT_EQ(install.exitCode, 0) << install.output;
  ASSERT_TRUE(Installed());
  EXPECT_EQ(RunCommand("dpkg-query -W -f='${Version}' pryn").output, PRYN_VERSION);

  {
    XvfbServer server(1600, 1200);
    XScreen screen(server.Display().c_str());
    RunningProgram program("/usr/bin/Pryn", server.Display());
    const unsigned long window = WaitForWindow(screen, kCaption, 30000);
    ASSERT_NE(window, 0u) << "no main window; the program said: " << program.StandardError();
    const ReferencePicture picture(PRYN_PICTURE);
    std::string first;
    EXPECT_EQ(WaitForPicture(screen, window, 0, 0, 667, 552, picture, 0, 0, 5000, &first), 0)
        << "the first frame is not the picture: " << first;
    RequestClose(screen, window);
    EXPECT_EQ(program.WaitForExit(10000), 0);
  }

  const CommandResult purge = Purge();
  ASSERT_EQ(purge.exitCode, 0) << purge.output;
  EXPECT_FALSE(Installed());
  EXPECT_EQ(RunCommand("dpkg-query -W -f='${Status}' pryn").output.find("config-files"), std::string::npos)
      << "a purged package keeps no configuration files either";
  // Nothing of the package is left: its files are gone, and of its folders exactly
  // those remain that were there before.
  for (const auto& [path, existed] : existedBefore) EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed) << path;
}

}  // namespace
