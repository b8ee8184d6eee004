// What the package tests share: running commands, reading files and folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a command did: its exit code and what it wrote (standard output and standard
// error together).
struct CommandResult {
  int exitCode = -1;
  std::string output;
};

// Runs `command` with /bin/sh and waits for it to end.
CommandResult RunCommand(const std::string& command);

// `value` quoted for the shell.
std::string ShellQuote(const std::string& value);

// `command` as root: as it is when this process is root, through sudo otherwise.
std::string AsRoot(const std::string& command);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

// Every path below `root`, relative to it and sorted; folders end in '/'. Empty when
// `root` does not exist.
std::vector<std::string> TreeListing(const std::filesystem::path& root);

// `text` with every run of white space made one space, and none at either end: the
// same words however a file wraps them.
std::string Squeezed(const std::string& text);

// One release of the list of releases (packaging/releases.txt): its version, its date
// and what it brings, one note an item.
struct Release {
  std::string version;
  std::string date;
  std::vector<std::string> notes;
};

// The releases of the list at `path`, newest first, as the list gives them.
std::vector<Release> ReadReleases(const std::filesystem::path& path);

// Checks that `text` names every release of `releases`, newest first, each with every
// one of its notes: `heading` gives the text that starts a release's entry. Empty when
// it does; else what is missing.
std::string MissingReleaseNotes(const std::string& text, const std::vector<Release>& releases,
                                std::string (*heading)(const Release&));

// A fresh folder in the temporary folder, removed with everything in it when this
// object is destroyed.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
