// The Debian package scripts/package made: its files checked by Debian's own checkers
// and read back, then the package installed for real with dpkg (through apt-get, which
// waits for the package lock), the installed program started on a private X server
// and its first frame compared with the picture, and the package purged again. The
// machine running these tests is one that may have packages installed and removed.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
      "usr/bin/pryn",
      kDesktopEntry,
      "usr/share/icons/hicolor/48x48/apps/pryn.png",
      "usr/share/icons/hicolor/64x64/apps/pryn.png",
      "usr/share/icons/hicolor/128x128/apps/pryn.png",
      "usr/share/icons/hicolor/256x256/apps/pryn.png",
      "usr/share/icons/hicolor/scalable/apps/pryn.svg",
      kMetainfo,
      "usr/share/man/man1/pryn.1.gz",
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

  const fs::perms program = fs::status(Root() + "/usr/bin/pryn").permissions();
  EXPECT_NE(program & fs::perms::others_exec, fs::perms::none);
  // The menu entry starts the installed program.
  EXPECT_NE(FileBytes(Root() + "/" + kDesktopEntry).find("\nExec=pryn\n"), std::string::npos);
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
  EXPECT_EQ(Field("Version"), PRYN_DEB_VERSION);
  EXPECT_EQ(Field("Architecture"), "amd64");
  const std::string metainfo = FileBytes(Root() + "/" + kMetainfo);
  EXPECT_NE(metainfo.find("<release version=\"" PRYN_VERSION "\" date=\"" PRYN_RELEASE_DATE "\">"), std::string::npos)
      << metainfo;
  const std::string manual = RunCommand("zcat " + ShellQuote(Root() + "/usr/share/man/man1/pryn.1.gz")).output;
  EXPECT_EQ(manual.rfind(".TH PRYN 1 \"" PRYN_RELEASE_DATE "\" \"Pryn " PRYN_VERSION "\"", 0), 0u) << manual;
  const std::string changelog = RunCommand("zcat " + ShellQuote(Root() + "/usr/share/doc/pryn/changelog.gz")).output;
  EXPECT_EQ(changelog.rfind("pryn (" PRYN_DEB_VERSION ") ", 0), 0u) << changelog;
}

// Every library the program links comes from a package the package depends on, with
// the least version dpkg-shlibdeps found (none where any version has what is used).
TEST_F(DebianPackageFiles, DependOnThePackagesOfEveryLibraryTheProgramLinks) {
  const std::string depends = Field("Depends");
  std::cout << "Depends: " << depends << "\n";
  std::set<std::string> dependedOn;
  std::istringstream items(depends);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t begin = item.find_first_not_of(' ');
    const std::size_t end = item.find_first_of(" (", begin);
    const std::string package = item.substr(begin, end - begin);
    dependedOn.insert(package);
    if (package.find("-abi") != std::string::npos) continue;  // Qt's private ABI (below): no library
    // Without a version only where the library's package has a symbols file, from
    // which dpkg-shlibdeps found that every version of it has what the program uses.
    if (item.find("(>= ") == std::string::npos) {
      EXPECT_EQ(RunCommand("dpkg-query --control-show " + ShellQuote(package) + " symbols").exitCode, 0)
          << "no least version: " << item;
    }
  }
  const CommandResult needed = RunCommand("objdump -p " + ShellQuote(Root() + "/usr/bin/pryn"));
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

// The program uses Qt's private ABI (its platform interface), so the package depends
// on exactly the Qt it was built with, by the name this release's Qt core library
// provides for it: apt then refuses the package beside another Qt.
TEST_F(DebianPackageFiles, DependOnExactlyTheQtItWasBuiltWith) {
  const std::string depends = Field("Depends");
  const std::string version = std::string("(= ") + qVersion() + ")";
  const CommandResult provides = RunCommand(
      "dpkg-query -W -f='${Provides}' \"$(dpkg -S '*/x86_64-linux-gnu/libQt6Core.so.6' | head -n 1 | cut -d: -f1)\"");
  ASSERT_EQ(provides.exitCode, 0) << provides.output;
  std::string abi;
  for (const char* name : {"qt6-base-abi ", "qt6-base-private-abi "})
    if (provides.output.find(name + version) != std::string::npos) abi = name + version;
  ASSERT_FALSE(abi.empty()) << "this Qt core library provides no private ABI of Qt " << qVersion() << ": "
                            << provides.output;
  EXPECT_NE(depends.find(abi), std::string::npos) << "Depends: " << depends << "\nnot: " << abi;
}

// The licence is the MIT licence, LICENSE's text word for word, in the copyright file
// Debian's tools read (where it is called Expat) and in the AppStream metadata.
TEST_F(DebianPackageFiles, CarryTheMitLicence) {
  const std::string copyright = FileBytes(Root() + "/usr/share/doc/pryn/copyright");
  ASSERT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 The Pryn developers\nLicense: Expat\n"), std::string::npos)
      << copyright;
  // The stand-alone licence paragraph: its lines indented by a space, " ." for an
  // empty one.
  const std::size_t paragraph = copyright.find("\n\nLicense: Expat\n");
  ASSERT_NE(paragraph, std::string::npos) << copyright;
  std::istringstream lines(copyright.substr(paragraph + 17));
  std::string text;
  for (std::string line; std::getline(lines, line);) text += (line == " ." ? "" : line.substr(1)) + "\n";
  const std::string licence = FileBytes(PRYN_LICENSE_FILE);
  const std::size_t body = licence.find("Permission is hereby granted");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(text, licence.substr(body));
  EXPECT_NE(licence.find("Copyright (c) 2026 The Pryn developers\n"), std::string::npos);

  EXPECT_NE(FileBytes(Root() + "/" + kMetainfo).find("<project_license>MIT</project_license>"), std::string::npos);
}

// The newest entry is the package's own version, which names its Debian release.
std::string ChangelogHeading(const Release& release) {
  return "pryn (" + (release.version == PRYN_VERSION ? std::string(PRYN_DEB_VERSION) : release.version) + ") unstable;";
}
std::string AppStreamHeading(const Release& release) {
  return "<release version=\"" + release.version + "\" date=\"" + release.date + "\">";
}

// The change log and the AppStream metadata list every release of the list of
// releases, newest first, each with what it brings.
TEST_F(DebianPackageFiles, ReleaseNotesAreTheListOfReleases) {
  const std::vector<Release> releases = ReadReleases(PRYN_RELEASES_FILE);
  ASSERT_FALSE(releases.empty());
  EXPECT_EQ(releases.front().version, PRYN_VERSION);
  const std::string changelog = RunCommand("zcat " + ShellQuote(Root() + "/usr/share/doc/pryn/changelog.gz")).output;
  EXPECT_EQ(MissingReleaseNotes(changelog, releases, ChangelogHeading), "") << changelog;
  const std::string metainfo = FileBytes(Root() + "/" + kMetainfo);
  EXPECT_EQ(MissingReleaseNotes(metainfo, releases, AppStreamHeading), "") << metainfo;
  // No address that leads nowhere: the project has no web site yet.
  EXPECT_EQ(metainfo.find("example.org"), std::string::npos) << metainfo;
}

// A fontconfig configuration of the fonts of `packages` only (installed on this
// machine), with the system's rules, caching into `cache`.
std::string FontConfiguration(const std::vector<std::string>& packages, const fs::path& cache) {
  std::set<std::string> folders;
  for (const std::string& package : packages) {
    std::istringstream files(RunCommand("dpkg -L " + ShellQuote(package)).output);
    for (std::string file; std::getline(files, file);) {
      const std::string extension = fs::path(file).extension().string();
      if (extension == ".ttf" || extension == ".otf" || extension == ".ttc") {
        folders.insert(fs::path(file).parent_path().string());
      }
    }
  }
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  for (const std::string& folder : folders) xml += "  <dir>" + folder + "</dir>\n";
  xml += "  <cachedir>" + cache.string() + "</cachedir>\n";
  xml += "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
  return xml;
}

// The package recommends a Korean font and Qt's Wayland plugin. With only the fonts a
// bare system has (those every Qt program brings: DejaVu) and the font recommended
// first, every character of the memo's text has a real glyph; without it the Korean
// ones have none and show as boxes.
TEST_F(DebianPackageFiles, RecommendAFontThatDrawsTheMemosTextAndQtsWaylandPlugin) {
  const std::string recommends = Field("Recommends");
  std::cout << "Recommends: " << recommends << "\n";
  std::vector<std::string> groups;
  std::istringstream items(recommends);
  for (std::string item; std::getline(items, item, ',');) groups.push_back(Squeezed(item));
  EXPECT_NE(std::find(groups.begin(), groups.end(), "qt6-wayland"), groups.end()) << recommends;
  const auto fonts =
      std::find_if(groups.begin(), groups.end(), [](const std::string& g) { return g.rfind("fonts-", 0) == 0; });
  ASSERT_NE(fonts, groups.end()) << "no font recommended: " << recommends;
  const std::string font = fonts->substr(0, fonts->find(' '));
  ASSERT_EQ(RunCommand("dpkg-query -W " + ShellQuote(font)).exitCode, 0) << font << " is not on this machine";

  TemporaryFolder folder;
  const auto glyphs = [&](const std::vector<std::string>& packages) {
    const fs::path configuration = folder.Path() / "fonts.conf";
    std::ofstream(configuration) << FontConfiguration(packages, folder.Path() / "cache");
    const CommandResult result = RunCommand("FONTCONFIG_FILE=" + ShellQuote(configuration.string()) + " " +
                                            ShellQuote(PRYN_MEMO_GLYPHS) + " " + ShellQuote(PRYN_FORM_RESOURCE));
    std::cout << "With the fonts of";
    for (const std::string& p : packages) std::cout << " " << p;
    std::cout << ":\n" << result.output;
    return result.exitCode;
  };
  EXPECT_EQ(glyphs({"fonts-dejavu-core"}), 1) << "a bare system draws the memo's Korean text without a Korean font?";
  EXPECT_EQ(glyphs({"fonts-dejavu-core", font}), 0) << "some of the memo's text has no glyph with " << font;
}

struct Checker {
  const char* name;
  std::string command;  // %ROOT% is where the package is unpacked
};

void PrintTo(const Checker& c, std::ostream* os) { *os << c.name; }

class DebianPackageCheckers : public DebianPackageFiles, public ::testing::WithParamInterface<Checker> {};

// Debian's checkers pass the package, its AppStream metadata and its menu entry, with
// nothing to say: not even information, pedantic or experimental hints.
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
                              "lintian --fail-on error,warning,info,pedantic,experimental --display-info "
                              "--display-experimental --pedantic " +
                                  ShellQuote(kDeb)},
                      Checker{"appstreamcli", "appstreamcli validate --no-net --pedantic %ROOT%/" + kMetainfo},
                      Checker{"desktop_file_validate", "desktop-file-validate %ROOT%/" + kDesktopEntry}),
    [](const auto& info) { return std::string(info.param.name); });

// The package installed with dpkg, and purged when the test ends, whatever happened;
// only a copy the test installed itself. The package is the machine's, not the run's:
// runs on one machine take turns at it (a lock every run takes), and a `pryn` that is
// there already, a user's or another program's, is left alone and fails the test.
class DebianPackageInstalled : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = open(kDpkgDatabase, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock_, 0) << "cannot open " << kDpkgDatabase;
    ASSERT_EQ(flock(lock_, LOCK_EX), 0) << "cannot lock " << kDpkgDatabase;
    const std::string status = Status();
    ASSERT_TRUE(status.empty() || status.find("not-installed") != std::string::npos)
        << "a pryn package is on this machine already (dpkg: \"" << status
        << "\"); the test installs and purges its own, so it leaves that one alone and fails: remove it "
           "(apt-get purge pryn) to run this test";
  }
  void TearDown() override {
    if (installedHere_ && Installed()) Purge();
    if (lock_ >= 0) close(lock_);  // lets the next run have its turn
  }

  // What dpkg knows of the package; empty when it knows nothing of it.
  static std::string Status() {
    const CommandResult status = RunCommand("dpkg-query -W -f='${Status}' pryn 2>/dev/null");
    return status.exitCode == 0 ? status.output : "";
  }
  static bool Installed() { return Status() == "install ok installed"; }
  CommandResult Install() {
    installedHere_ = true;
    return RunCommand(
        AsRoot("env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "
               "--no-install-recommends " +
               ShellQuote(kDeb)));
  }
  static CommandResult Purge() {
    return RunCommand(AsRoot("env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y pryn"));
  }

 private:
  // The package database the test installs into and purges from: every run on the
  // machine (or in the same system, a chroot having its own) locks it whole with flock
  // for the test's time, whoever runs it and from whichever checkout. dpkg's own locks
  // are fcntl locks on files inside it, which flock does not touch, so the test's
  // installs go on while it holds this; no file is made for it.
  static constexpr const char* kDpkgDatabase = "/var/lib/dpkg";
  int lock_ = -1;
  bool installedHere_ = false;
};

TEST_F(DebianPackageInstalled, StartsWithTheExactPictureAndPurgesWithoutATrace) {
  // The package's paths, and which of them the machine has before it is installed.
  const CommandResult contents = RunCommand("dpkg-deb --fsys-tarfile " + ShellQuote(kDeb) + " | tar -t");
  ASSERT_EQ(contents.exitCode, 0) << contents.output;
  std::map<std::string, bool> existedBefore;
  std::istringstream lines(contents.output);
  for (std::string line; std::getline(lines, line);) {
    std::string path = line.substr(1);  // "./usr/bin/pryn" -> "/usr/bin/pryn"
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
  EXPECT_EQ(RunCommand("dpkg-query -W -f='${Version}' pryn").output, PRYN_DEB_VERSION);

  // The command is `pryn`, in lower case, found on the path; there is no `Pryn`.
  EXPECT_EQ(RunCommand("command -v pryn").output, "/usr/bin/pryn\n");
  EXPECT_NE(RunCommand("command -v Pryn").exitCode, 0);

  {
    XvfbServer server(1600, 1200);
    XScreen screen(server.Display().c_str());
    RunningProgram program("/usr/bin/pryn", server.Display());
    const unsigned long window = WaitForWindow(screen, kCaption, 30000);
    ASSERT_NE(window, 0u) << "no main window; the program said: " << program.StandardError();
    // The menu entry names the window's class, so a desktop matches the window to it.
    const std::string windowClass =
        RunCommand("xprop -display " + server.Display() + " -id " + std::to_string(window) + " WM_CLASS").output;
    const std::string entry = FileBytes("/" + kDesktopEntry);
    const std::size_t named = entry.find("\nStartupWMClass=");
    ASSERT_NE(named, std::string::npos) << entry;
    const std::string startupClass = entry.substr(named + 16, entry.find('\n', named + 1) - named - 16);
    EXPECT_EQ(windowClass, "WM_CLASS(STRING) = \"pryn\", \"" + startupClass + "\"\n");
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
