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
