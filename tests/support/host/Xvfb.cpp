#include "Xvfb.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(20);

// Reads the display number Xvfb writes to `fd` once it is listening.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;  // the server exited before naming its display
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

bool OpensDisplay(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("Xvfb: pipe failed");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The server inherits the pipe's writing end, where it names its display.
  server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                {}, "/", "/dev/null");
  close(fds[1]);
  const std::string number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    server_.Stop();
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  }
  display_ = ":" + number;
  server_.AwaitReady([&] { return OpensDisplay(display_); }, Clock::now() + kStartTimeout,
                     "Xvfb on " + display_ + " accepts no connections");
}

XvfbServer::~XvfbServer() = default;  // the server stops with server_

void EnsureXvfb(int width, int height) {
  // Destroyed at process exit, after any Qt application object created later.
  static std::unique_ptr<XvfbServer> server;
  if (server) return;
  server = std::make_unique<XvfbServer>(width, height);
  setenv("DISPLAY", server->Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}
