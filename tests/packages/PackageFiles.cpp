/*
 * Runs shell commands, reads files and folders, and checks release notes for the package tests. A
 * command is one string for the shell, so arguments go through ShellQuote before RunCommand runs
 * it and collects its output and exit code. ReadReleases parses the list that MissingReleaseNotes
 * then looks for in a text, with both sides squeezed so that line wrapping makes no difference.
 */
#include "PackageFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer;
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A shell ended by a signal is reported as 128 plus the signal's number: signal 9 gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ShellQuote(const std::string& value) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : value) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string AsRoot(const std::string& command) { return geteuid() == 0 ? command : "sudo -n " + command; }

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TreeListing(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  std::error_code error;
  if (!std::filesystem::exists(root, error)) return paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) path += '/';
    paths.push_back(path);
  }
  // Directory iteration has no set order; sorting lets callers compare listings directly.
  std::sort(paths.begin(), paths.end());
  return paths;
}

TemporaryFolder::TemporaryFolder() {
  // mkdtemp replaces the six X's in place, so the name has to be a modifiable string.
  std::string name = (std::filesystem::temp_directory_path() / "pryn-package-test-XXXXXX").string();
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string Squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string result;
  for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
  return result;
}

std::vector<Release> ReadReleases(const std::filesystem::path& path) {
  std::vector<Release> releases;
  std::istringstream lines(FileBytes(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("- ", 0) == 0) {
      // A note belongs to the last release line read; one that comes before any release is
      // dropped.
      if (!releases.empty()) releases.back().notes.push_back(line.substr(2));
    } else {
      std::istringstream fields(line);
      Release release;
      fields >> release.version >> release.date;
      releases.push_back(release);
    }
  }
  return releases;
}

std::string MissingReleaseNotes(const std::string& text, const std::vector<Release>& releases,
                                std::string (*heading)(const Release&)) {
  const std::string squeezed = Squeezed(text);
  std::string missing;
  std::size_t previous = 0;
  for (const Release& release : releases) {
    const std::size_t at = squeezed.find(Squeezed(heading(release)));
    // A heading found before the previous release's also counts as missing, which enforces the
    // order; previous then keeps its value.
    if (at == std::string::npos || at < previous) {
      missing += "no entry for " + release.version + " (after the one before it)\n";
      continue;
    }
    // The entry runs to the next release's heading.
    std::size_t end = squeezed.size();
    // The nearest later heading of any release ends the entry, so a missing or misplaced neighbour
    // cannot stretch it: with headings at 0, 40 and 90, the entry at 0 ends at 40.
    for (const Release& other : releases) {
      const std::size_t next = squeezed.find(Squeezed(heading(other)), at + 1);
      if (next != std::string::npos && next > at) end = std::min(end, next);
    }
    for (const std::string& note : release.notes) {
      const std::size_t found = squeezed.find(Squeezed(note), at);
      if (found == std::string::npos || found > end) missing += release.version + " lacks: " + note + "\n";
    }
    previous = at;
  }
  return missing;
}
