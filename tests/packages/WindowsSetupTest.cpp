// The Windows setup program and the portable zip scripts/package made, under Wine in
// a prefix of this test's own (scripts/wine-run with PRYN_WINEPREFIX), on a private X
// server: setup run silently as deployment tools run it, the installed files, the
// Start-menu shortcut and the Apps & features entry read back, the installed Pryn.exe
// started and its first frame compared with the picture, and the uninstaller run. Then
// what goes wrong on purpose: setup run over an installed copy, and setup and the
// uninstaller run while the program is running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PackageFiles.h"
#include "ProgramHarness.h"
#include "Screen.h"
#include "Xvfb.h"

namespace {

namespace fs = std::filesystem;

const std::string kSetup = PRYN_PACKAGES_DIR "/" PRYN_SETUP_FILE_NAME;
const std::string kZip = PRYN_PACKAGES_DIR "/" PRYN_ZIP_FILE_NAME;
constexpr const char* kCaption = "Pryn Direct2D (zandr)";
constexpr const char* kSetupCaption = "Pryn " PRYN_VERSION " Setup";
constexpr const char* kUninstallCaption = "Pryn " PRYN_VERSION " Uninstall";
const std::string kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pryn";
const std::string kInstallDir = "C:\\Program Files\\Pryn";
// Exit codes of the setup program and the uninstaller.
constexpr int kDone = 0;
constexpr int kStopped = 2;

// A registry key's values as `reg query` shows them: name -> {type, data}.
using RegistryValues = std::map<std::string, std::pair<std::string, std::string>>;

// `text` as UTF-16 little-endian, as Windows resources store strings.
std::string Utf16(const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return wide;
}

// A string of a program file's version resource: its key, a terminating NUL, padding
// to four bytes, then the value; "(none)" when it has no such string.
std::string VersionString(const std::string& program, const std::string& key) {
  const std::string version = RunCommand("wrestool -x --raw --type=16 " + ShellQuote(program)).output;
  std::size_t at = version.find(Utf16(key) + std::string(2, '\0'));
  if (at == std::string::npos) return "(none)";
  at += Utf16(key).size();
  while (at + 1 < version.size() && version[at] == '\0' && version[at + 1] == '\0') at += 2;
  std::string text;
  for (; at + 1 < version.size() && (version[at] || version[at + 1]); at += 2) text += version[at];
  return text;
}

class WindowsSetupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    server_ = new XvfbServer(1600, 1200);
    const CommandResult prepare = Wine("--prepare");
    ASSERT_EQ(prepare.exitCode, 0) << "could not make the Wine prefix: " << prepare.output;
    // Wine's own processes, started without a display while the prefix was made, go
    // first: they would give this test's programs a default screen size.
    Wine("--kill");
  }
  static void TearDownTestSuite() {
    Wine("--remove");
    delete server_;
    delete folder_;
    server_ = nullptr;
    folder_ = nullptr;
  }

  void SetUp() override {
    screen_ = std::make_unique<XScreen>(server_->Display().c_str());
    ASSERT_FALSE(Registered()) << "a copy is installed before the test";
    before_ = Snapshot();
  }
  // Whatever a test left running or installed goes, so the next one starts clean.
  void TearDown() override {
    Wine("--kill");
    if (Registered()) {
      Wine(ShellQuote(kInstallDir + "\\Uninstall.exe") + " /S");
      Wine("--wait");
    }
  }

  // scripts/wine-run with `arguments` (already quoted) in this test's prefix.
  static CommandResult Wine(const std::string& arguments) {
    return RunCommand("PRYN_WINEPREFIX=" + ShellQuote(Prefix().string()) + " DISPLAY=" + server_->Display() + " " +
                      ShellQuote(PRYN_WINE_RUN) + " " + arguments);
  }
  static fs::path Prefix() { return folder_->Path() / "prefix"; }
  static fs::path DriveC() { return Prefix() / "drive_c"; }
  static fs::path InstallDir() { return DriveC() / "Program Files" / "Pryn"; }
  static fs::path StartMenu() { return DriveC() / "ProgramData" / "Microsoft" / "Windows" / "Start Menu"; }
  static fs::path Shortcut() { return StartMenu() / "Programs" / "Pryn.lnk"; }

  // What an install adds to and an uninstall takes from: the programs' folder and the
  // Start menu.
  static std::vector<std::string> Snapshot() {
    std::vector<std::string> paths;
    for (const std::string& p : TreeListing(DriveC() / "Program Files")) paths.push_back("Program Files/" + p);
    for (const std::string& p : TreeListing(StartMenu())) paths.push_back("Start Menu/" + p);
    return paths;
  }

  // The uninstall entry's values; nothing when the key does not exist.
  static std::optional<RegistryValues> Registration() {
    const CommandResult query = Wine("reg query " + ShellQuote(kUninstallKey));
    if (query.exitCode != 0) return std::nullopt;
    RegistryValues values;
    std::istringstream lines(query.output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // "    Name    REG_SZ    data"
      const std::size_t type = line.find("    REG_");
      if (line.rfind("    ", 0) != 0 || type == std::string::npos) continue;
      const std::size_t typeEnd = line.find("    ", type + 4);
      values[line.substr(4, type - 4)] = {line.substr(type + 4, typeEnd - type - 4),
                                          typeEnd == std::string::npos ? "" : line.substr(typeEnd + 4)};
    }
    return values;
  }
  static bool Registered() { return Registration().has_value(); }

  // Marks the uninstall entry with a value of the test's own: a setup that really
  // replaces the installed copy takes it away with the old entry.
  static void MarkRegistration() {
    ASSERT_EQ(Wine("reg add " + ShellQuote(kUninstallKey) + " /v TestMark /d here /f").exitCode, 0);
  }

  static int RunSetupSilently() { return Wine(ShellQuote(kSetup) + " /S").exitCode; }

  // The uninstaller as Apps & features runs it: it copies itself away and returns at
  // once, and the copy does the work; this waits for the copy too.
  static void UninstallSilently() {
    Wine(ShellQuote(kInstallDir + "\\Uninstall.exe") + " /S");
    Wine("--wait");
  }

  // The registered quiet uninstall as a deployment tool runs it: the command line as
  // it is (a batch file passes it on unchanged), its exit code the result. -1 when
  // none is registered.
  static int RunQuietUninstall() {
    const std::optional<RegistryValues> values = Registration();
    if (!values || !values->count("QuietUninstallString")) return -1;
    std::ofstream(DriveC() / "pryn-uninstall.bat")
        << "@" << values->at("QuietUninstallString").second << "\r\n@exit /b %errorlevel%\r\n";
    return Wine("cmd /c 'C:\\pryn-uninstall.bat'").exitCode;
  }

  std::unique_ptr<RunningProgram> StartInstalledProgram() {
    auto program = std::make_unique<RunningProgram>(PRYN_WINE_RUN, server_->Display(),
                                                    std::vector<std::string>{"PRYN_WINEPREFIX=" + Prefix().string()},
                                                    std::vector<std::string>{kInstallDir + "\\Pryn.exe"});
    return program;
  }

  // Waits for a window titled `caption` and checks it is a message box, not a wizard
  // page: a line or two of text and a button. Saves what it shows as `screenshot`, and
  // returns the window.
  unsigned long ExpectMessageBox(const char* caption, const std::string& screenshot) {
    const unsigned long box = WaitForWindow(*screen_, caption, 60000);
    EXPECT_NE(box, 0u) << "no window titled " << caption;
    if (box == 0) return 0;
    const RootSize size = screen_->ClientSize(box);
    EXPECT_LT(size.height, 250) << "a wizard page, not a message box";
    SavePng(screen_->GrabWindow(box), size.width, size.height, screenshot);
    return box;
  }

  // Waits until no window is titled `caption`; false when one still is after 20 s.
  bool WaitForNoWindow(const char* caption) {
    for (int waited = 0; waited < 20000; waited += 100) {
      if (screen_->FindWindowByTitle(caption) == 0) return true;
      SleepMs(100);
    }
    return false;
  }

  static TemporaryFolder* folder_;
  static XvfbServer* server_;
  std::unique_ptr<XScreen> screen_;
  std::vector<std::string> before_;
};

TemporaryFolder* WindowsSetupTest::folder_ = nullptr;
XvfbServer* WindowsSetupTest::server_ = nullptr;

TEST_F(WindowsSetupTest, InstallsSilentlyStartsWithTheExactPictureAndUninstallsWithoutATrace) {
  ASSERT_EQ(RunSetupSilently(), kDone);

  // The program, its licence and its readme, the uninstaller, and the shortcut to the
  // program.
  EXPECT_EQ(TreeListing(InstallDir()),
            (std::vector<std::string>{"LICENSE.txt", "Pryn.exe", "README.txt", "Uninstall.exe"}));
  const std::string installed = FileBytes(InstallDir() / "Pryn.exe");
  EXPECT_EQ(installed, RunCommand("unzip -p " + ShellQuote(kZip) + " '*/Pryn.exe'").output)
      << "the installed program is not the portable one";
  // The uninstaller is written from setup's own file and carries its version block:
  // it says it is both, not that it is setup.
  EXPECT_EQ(VersionString((InstallDir() / "Uninstall.exe").string(), "FileDescription"),
            "Pryn " PRYN_VERSION " setup and uninstaller");
  EXPECT_EQ(VersionString(kSetup, "FileDescription"), "Pryn " PRYN_VERSION " setup and uninstaller");
  const std::string shortcut = FileBytes(Shortcut());
  ASSERT_FALSE(shortcut.empty()) << Shortcut() << " is missing";
  EXPECT_NE(shortcut.find("Pryn\\Pryn.exe"), std::string::npos) << "the shortcut does not start the program";

  // Apps & features.
  const std::optional<RegistryValues> entry = Registration();
  ASSERT_TRUE(entry.has_value());
  const auto value = [&](const std::string& name) {
    const auto found = entry->find(name);
    return found == entry->end() ? std::pair<std::string, std::string>{} : found->second;
  };
  EXPECT_EQ(value("DisplayName"), (std::pair<std::string, std::string>{"REG_SZ", "Pryn"}));
  EXPECT_EQ(value("DisplayVersion"), (std::pair<std::string, std::string>{"REG_SZ", PRYN_VERSION}));
  EXPECT_EQ(value("Publisher"), (std::pair<std::string, std::string>{"REG_SZ", PRYN_VENDOR}));
  EXPECT_EQ(value("DisplayIcon"), (std::pair<std::string, std::string>{"REG_SZ", kInstallDir + "\\Pryn.exe,0"}));
  EXPECT_EQ(value("UninstallString"),
            (std::pair<std::string, std::string>{"REG_SZ", "\"" + kInstallDir + "\\Uninstall.exe\""}));
  EXPECT_EQ(
      value("QuietUninstallString"),
      (std::pair<std::string, std::string>{"REG_SZ", "\"" + kInstallDir + "\\Uninstall.exe\" /S _?=" + kInstallDir}));
  // The size in KiB of what was installed.
  ASSERT_EQ(value("EstimatedSize").first, "REG_DWORD");
  std::uintmax_t bytes = 0;
  for (const char* file : {"LICENSE.txt", "Pryn.exe", "README.txt", "Uninstall.exe"})
    bytes += fs::file_size(InstallDir() / file);
  const long kib = std::stol(value("EstimatedSize").second, nullptr, 16);
  EXPECT_NEAR(kib, static_cast<long>(bytes / 1024), 3) << bytes << " bytes installed";

  {
    const auto program = StartInstalledProgram();
    const unsigned long window = WaitForWindow(*screen_, kCaption, 60000);
    ASSERT_NE(window, 0u) << "no main window; the program said: " << program->StandardError();
    const ReferencePicture picture(PRYN_PICTURE);
    std::string first;
    EXPECT_EQ(WaitForPicture(*screen_, window, 0, 0, 667, 552, picture, 0, 0, 10000, &first), 0)
        << "the first frame is not the picture: " << first;
    RequestClose(*screen_, window);
    EXPECT_EQ(program->WaitForExit(20000), 0);
  }

  UninstallSilently();
  EXPECT_FALSE(Registered());
  EXPECT_FALSE(fs::exists(InstallDir()));
  EXPECT_FALSE(fs::exists(Shortcut()));
  EXPECT_EQ(Snapshot(), before_);
}

// Setup run again over an installed copy asks first; silently it takes the default
// answer, removes the copy with its own uninstaller and installs afresh; a copy
// without its uninstaller it installs over.
TEST_F(WindowsSetupTest, SetupOverAnInstalledCopyAsksThenReplacesItThroughItsUninstaller) {
  ASSERT_EQ(RunSetupSilently(), kDone);
  const std::vector<std::string> installed = Snapshot();
  ASSERT_NO_FATAL_FAILURE(MarkRegistration());

  // Asked, the user cancels: nothing changes.
  {
    RunningProgram setup(PRYN_WINE_RUN, server_->Display(), {"PRYN_WINEPREFIX=" + Prefix().string()}, {kSetup});
    const unsigned long box = ExpectMessageBox(kSetupCaption, "pryn-setup-over-installed-copy.png");
    ASSERT_NE(box, 0u);
    RequestClose(*screen_, box);  // closing the question cancels
    EXPECT_EQ(setup.WaitForExit(20000), kStopped);
    EXPECT_TRUE(WaitForNoWindow(kSetupCaption)) << "setup went on after the user cancelled";
  }
  ASSERT_TRUE(Registered());
  EXPECT_EQ(Registration()->count("TestMark"), 1u) << "the installed copy was touched";
  EXPECT_EQ(Snapshot(), installed);

  // Silently: replaced.
  EXPECT_EQ(RunSetupSilently(), kDone);
  ASSERT_TRUE(Registered());
  EXPECT_EQ(Registration()->count("TestMark"), 0u) << "the old copy's entry was not removed first";
  EXPECT_EQ(Registration()->at("DisplayVersion").second, PRYN_VERSION);
  EXPECT_EQ(Snapshot(), installed);

  // A copy whose uninstaller was deleted by hand is installed over, whole again.
  ASSERT_TRUE(fs::remove(InstallDir() / "Uninstall.exe"));
  EXPECT_EQ(RunSetupSilently(), kDone);
  EXPECT_EQ(Snapshot(), installed);

  UninstallSilently();
  EXPECT_FALSE(Registered());
  EXPECT_EQ(Snapshot(), before_);
}

// While the installed program runs, setup and the uninstaller stop before they change
// anything: silently with exit code 2, otherwise with a message box.
TEST_F(WindowsSetupTest, WhileTheProgramRunsSetupAndUninstallStopAndChangeNothing) {
  ASSERT_EQ(RunSetupSilently(), kDone);
  const std::vector<std::string> installed = Snapshot();
  const std::string program = FileBytes(InstallDir() / "Pryn.exe");
  ASSERT_NO_FATAL_FAILURE(MarkRegistration());

  const auto running = StartInstalledProgram();
  const unsigned long window = WaitForWindow(*screen_, kCaption, 60000);
  ASSERT_NE(window, 0u) << "no main window; the program said: " << running->StandardError();

  EXPECT_EQ(RunSetupSilently(), kStopped);
  EXPECT_EQ(RunQuietUninstall(), kStopped);
  {
    RunningProgram uninstall(PRYN_WINE_RUN, server_->Display(), {"PRYN_WINEPREFIX=" + Prefix().string()},
                             {kInstallDir + "\\Uninstall.exe"});
    const unsigned long box = ExpectMessageBox(kUninstallCaption, "pryn-uninstall-while-running.png");
    ASSERT_NE(box, 0u);
    RequestClose(*screen_, box);
    EXPECT_TRUE(WaitForNoWindow(kUninstallCaption)) << "the uninstaller went on";
  }

  EXPECT_EQ(screen_->FindWindowByTitle(kCaption), window) << "the program is still running";
  ASSERT_TRUE(Registered());
  EXPECT_EQ(Registration()->count("TestMark"), 1u) << "the installed copy's entry was touched";
  EXPECT_EQ(Snapshot(), installed);
  EXPECT_EQ(FileBytes(InstallDir() / "Pryn.exe"), program);

  // Once the program has ended, the uninstaller removes everything.
  RequestClose(*screen_, window);
  EXPECT_EQ(running->WaitForExit(20000), 0);
  EXPECT_EQ(RunQuietUninstall(), kDone);
  EXPECT_FALSE(Registered());
  // Run in place, the uninstaller cannot delete its own running file: a copy of it
  // does, with the folder, once it has ended. This waits for every program of the
  // prefix to end, that copy too.
  Wine("--wait");
  EXPECT_FALSE(fs::exists(InstallDir()));
  EXPECT_EQ(Snapshot(), before_);
}

std::string ReadmeHeading(const Release& release) { return release.version + " (" + release.date + ")"; }

// The portable zip: one folder with the program, its licence and a readme that lists
// every release.
TEST(PortableZip, HoldsOneFolderWithTheProgramItsLicenceAndAReadme) {
  const CommandResult listing = RunCommand("unzip -Z1 " + ShellQuote(kZip));
  ASSERT_EQ(listing.exitCode, 0) << listing.output;
  const std::string folder = fs::path(PRYN_ZIP_FILE_NAME).stem().string();
  std::vector<std::string> files;
  std::istringstream names(listing.output);
  for (std::string name; std::getline(names, name);) files.push_back(name);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{folder + "/LICENSE.txt", folder + "/Pryn.exe", folder + "/README.txt"}));
  const std::string readme = RunCommand("unzip -p " + ShellQuote(kZip) + " '*/README.txt'").output;
  EXPECT_EQ(readme.rfind("Pryn " PRYN_VERSION "\r\n", 0), 0u) << readme;
  EXPECT_EQ(MissingReleaseNotes(readme, ReadReleases(PRYN_RELEASES_FILE), ReadmeHeading), "") << readme;
  // The licence as Windows' editors show it: LICENSE with CRLF line ends.
  std::string licence;
  for (const char c : FileBytes(PRYN_LICENSE_FILE)) licence += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(RunCommand("unzip -p " + ShellQuote(kZip) + " '*/LICENSE.txt'").output, licence);
  const std::string program = RunCommand("unzip -p " + ShellQuote(kZip) + " '*/Pryn.exe'").output;
  EXPECT_EQ(program.rfind("MZ", 0), 0u);
  EXPECT_GT(program.size(), 59100246u) << "the program carries the picture";
}

// The program in the zip carries its icon at 16, 24, 32, 48 and 256 px, and the
// project's version in its version resource.
TEST(PortableZip, ProgramCarriesItsIconAtEverySizeAndTheProjectsVersion) {
  TemporaryFolder folder;
  const std::string program = (folder.Path() / "Pryn.exe").string();
  ASSERT_EQ(RunCommand("unzip -p " + ShellQuote(kZip) + " '*/Pryn.exe' > " + ShellQuote(program)).exitCode, 0);
  const std::string icon = (folder.Path() / "MAINICON.ico").string();
  const CommandResult extract =
      RunCommand("wrestool -x --type=14 --name=MAINICON -o " + ShellQuote(icon) + " " + ShellQuote(program));
  ASSERT_EQ(extract.exitCode, 0) << extract.output;
  const CommandResult images = RunCommand("icotool -l " + ShellQuote(icon));
  ASSERT_EQ(images.exitCode, 0) << images.output;
  std::vector<std::string> sizes;
  std::istringstream lines(images.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t width = line.find("--width=");
    const std::size_t height = line.find("--height=");
    if (width == std::string::npos || height == std::string::npos) continue;
    sizes.push_back(line.substr(width + 8, line.find(' ', width) - width - 8) + "x" +
                    line.substr(height + 9, line.find(' ', height) - height - 9));
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"16x16", "24x24", "32x32", "48x48", "256x256"}));

  const auto value = [&](const std::string& key) { return VersionString(program, key); };
  EXPECT_EQ(value("FileVersion"), PRYN_VERSION);
  EXPECT_EQ(value("ProductVersion"), PRYN_VERSION);
  EXPECT_EQ(value("ProductName"), "Pryn");
  EXPECT_EQ(value("CompanyName"), PRYN_VENDOR);
  EXPECT_EQ(value("LegalCopyright"), "Copyright (c) 2026 The Pryn developers");
  // The block is in English (U.S.), the language its texts are in, with Unicode text.
  const std::string version = RunCommand("wrestool -x --raw --type=16 " + ShellQuote(program)).output;
  EXPECT_NE(version.find(Utf16("040904B0")), std::string::npos);
}

}  // namespace
