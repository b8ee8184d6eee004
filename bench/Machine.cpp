/*
 * Gathers one line per fact from /proc, uname and the clock; a field missing from /proc reads
 * "unknown", while a failed uname or load average drops its own line and leaves the others.
 */
#include "Machine.h"

#include <sys/utsname.h>

#include <ctime>
#include <fstream>
#include <thread>

namespace {

// The value after "key<spaces>:" of the first matching line of a /proc file.
std::string ProcField(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The key must begin the line, and /proc/cpuinfo repeats its block for each processor, so the
    // first block decides.
    if (line.rfind(key, 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto start = line.find_first_not_of(" \t", colon + 1);
    // A matching line with nothing after the colon gives an empty string, not "unknown".
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return "unknown";
}

}  // namespace

std::string DescribeMachine() {
  std::string text = "cpu: " + ProcField("/proc/cpuinfo", "model name") + ", " +
                     std::to_string(std::thread::hardware_concurrency()) + " logical processors\n";
  text += "memory: " + ProcField("/proc/meminfo", "MemTotal") + "\n";
  utsname name{};
  if (uname(&name) == 0) text += std::string("kernel: ") + name.sysname + " " + name.release + "\n";
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  if (loadavg >> one >> five >> fifteen)
    text += "load average before the run: " + one + " " + five + " " + fifteen + "\n";
  const std::time_t now = std::time(nullptr);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
  text += std::string("date: ") + date + "\n";
  return text;
}
