// The built program losing its display connection while it starts: the X server or
// the Wayland compositor ends at moments spread over the program's first second, when
// Qt sets up its connection, the start-up thread makes the GL context, the window
// comes up or the first frames are drawn. Each time the program ends by itself, with
// one line on standard error and exit code 1 (Qt's for a broken connection), or 0 when
// it never got a connection (the program's own start-up error, "Could not open a
// display"); never with a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramHarness.h"
#include "TempFolder.h"
#include "Weston.h"
#include "Xvfb.h"

namespace {

// A spread of moments the server ends at: try i waits
// begin + (i * step) % spread milliseconds after the start, so that the moments cover
// the span in steps finer than any of its phases.
struct Moments {
  const char* name;
  bool wayland;  // the program is a client of weston, else of an X server
  int tries;
  int beginMs;
  int spreadMs;
  int stepMs;  // prime to spreadMs: no two tries wait alike
};

void PrintTo(const Moments& m, std::ostream* os) { *os << m.name; }

const Moments kMoments[] = {
    // The whole first second.
    {"FirstSecond", false, 40, 0, 1000, 379},
    // Densely, the moments in which Qt opens its connection and sets it up, where a
    // server that ends leaves its last bytes unread behind a closed socket, and a write
    // meets a closed socket.
    {"WhileQtSetsUpItsConnection", false, 32, 10, 120, 7},
    // The same on Wayland, where the compositor ends.
    {"WaylandFirstSecondAndAHalf", true, 30, 0, 1500, 53},
    {"WhileQtSetsUpItsWaylandConnection", true, 24, 0, 160, 7},
};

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

class LostDisplay : public ::testing::TestWithParam<Moments> {};

TEST_P(LostDisplay, EndsCleanlyWhenTheServerEndsAtAnyMomentOfStartUp) {
  const Moments& moments = GetParam();
  // Qt's complaint about a missing runtime folder would be a line of its own; this
  // run's own (mkdtemp makes it the owner's alone, as a runtime folder must be).
  const TTempFolder runtime("pryn-lost-display");
  for (int i = 0; i < moments.tries; ++i) {
    const int waitMs = moments.beginMs + (i * moments.stepMs) % moments.spreadMs;
    std::unique_ptr<XvfbServer> xServer;
    std::unique_ptr<WestonServer> compositor;
    std::string display;
    std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime.Path().string()};
    if (moments.wayland) {
      compositor = std::make_unique<WestonServer>(WestonServer::Options{});
      environment = compositor->ClientEnvironment();
    } else {
      xServer = std::make_unique<XvfbServer>(1280, 1024);
      display = xServer->Display();
    }
    RunningProgram program(PRYN_EXE, display, environment);
    SleepMs(waitMs);
    // The server ends: every client's connection is closed.
    xServer.reset();
    compositor.reset();
    const int code = program.WaitForExit(20000);
    const std::string said = program.StandardError();
    SCOPED_TRACE("server ended " + std::to_string(waitMs) + " ms after the start; the program said:\n" + said);
    ASSERT_NE(code, -1) << "the program did not end";
    EXPECT_LT(code, 128) << "the program crashed";
    EXPECT_TRUE(code == 1 || code == 0) << "exit code " << code;
    EXPECT_EQ(Lines(said), 1);
    if (code == 1) {
      EXPECT_NE(said.find(moments.wayland ? "Wayland connection" : "X11 connection"), std::string::npos);
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Program, LostDisplay, ::testing::ValuesIn(kMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
