// What `scripts/run` does on a machine without a display: starts the program on a
// private X server, drags the picture as a user would, and saves screenshots from
// before and after the drag.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ProgramHarness.h"
#include "Screen.h"
#include "XInput.h"
#include "Xvfb.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);

  XvfbServer server(1280, 800);
  XScreen screen(server.Display().c_str());
  XInput input(server.Display().c_str());
  RunningProgram pryn(program, server.Display());
  const unsigned long window = WaitForWindow(screen, "Pryn Direct2D (zandr)", 30000);
  if (!window) {
    std::fprintf(stderr, "The program showed no window. It said:\n%s", pryn.StandardError().c_str());
    return 1;
  }
  const auto save = [&](const char* name) {
    SleepMs(300);  // let the last frame reach the screen
    const RootSize size = screen.ClientSize(window);
    const std::filesystem::path path = folder / name;
    SavePng(screen.GrabWindow(window), size.width, size.height, path.string());
    std::printf("  %s\n", path.c_str());
  };

  std::printf("Screenshots:\n");
  save("1-start.png");
  // A drag with the left button from (400, 300) to (150, 120), in small steps.
  const RootPoint origin = screen.ClientOrigin(window);
  input.MoveTo(origin.x + 400, origin.y + 300);
  input.Press(1);
  for (int step = 1; step <= 25; ++step) {
    input.MoveTo(origin.x + 400 - step * 10, origin.y + 300 - step * 36 / 5);
    SleepMs(10);
  }
  save("2-during-drag.png");
  input.Release(1);
  save("3-after-drag.png");

  RequestClose(screen, window);
  const int code = pryn.WaitForExit(10000);
  std::printf("The program closed with exit code %d.\n", code);
  return code == 0 ? 0 : 1;
}
