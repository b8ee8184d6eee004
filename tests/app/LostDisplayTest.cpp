// The built program losing its X11 connection while it starts: the X server ends at
// moments spread over the program's first second, when Qt sets up its connection, the
// start-up thread makes the GL context, the window comes up or the first frames are
// drawn. Each time the program ends by itself, with one line on standard error and
// exit code 1 (Qt's for a broken connection), or 0 when it never got a connection
// (the program's own start-up error, "Could not open a display"); never with a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ProgramHarness.h"
#include "Xvfb.h"

namespace {

// Tries, and the spread of the moments the server ends at: try i waits
// (i * kStep) % kSpreadMs milliseconds after the start, so the moments cover the whole
// first second in steps finer than any of its phases.
constexpr int kTries = 40;
constexpr int kSpreadMs = 1000;
constexpr int kStep = 379;  // prime to kSpreadMs: no two tries wait alike

int Lines(const std::string& text) {
  int lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) ++lines;
    start = end + 1;
  }
  return lines;
}

TEST(LostDisplay, EndsCleanlyWhenTheServerEndsAtAnyMomentOfStartUp) {
  // Qt's complaint about a missing runtime folder would be a line of its own.
  const std::filesystem::path runtime = std::filesystem::temp_directory_path() / "pryn-lost-display";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  for (int i = 0; i < kTries; ++i) {
    const int waitMs = (i * kStep) % kSpreadMs;
    auto server = std::make_unique<XvfbServer>(1280, 1024);
    RunningProgram program(PRYN_EXE, server->Display(), {"XDG_RUNTIME_DIR=" + runtime.string()});
    SleepMs(waitMs);
    server.reset();  // the server ends: every client's connection is closed
    const int code = program.WaitForExit(20000);
    const std::string said = program.StandardError();
    SCOPED_TRACE("server ended " + std::to_string(waitMs) + " ms after the start; the program said:\n" + said);
    ASSERT_NE(code, -1) << "the program did not end";
    EXPECT_LT(code, 128) << "the program crashed";
    EXPECT_TRUE(code == 1 || code == 0) << "exit code " << code;
    EXPECT_EQ(Lines(said), 1);
    if (code == 1) {
      EXPECT_NE(said.find("X11 connection"), std::string::npos);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
