/*
 * Starts a program as a child process, collects its standard error through a pipe, and watches and
 * drives its windows through an X connection. The constructor of RunningProgram builds the
 * environment before it forks; the methods that wait or read then share one non-blocking pipe end,
 * which DrainStandardError empties into stderr_. The exit code is kept once the child is reaped,
 * and the destructor goes by it. The waits for a window and for its pixels poll against a
 * steady-clock deadline.
 */
#include "ProgramHarness.h"

// Qt before Xlib: Xlib's macros (Status, CursorShape...) break Qt's headers.
#include <QImage>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

RunningProgram::RunningProgram(const std::string& executable, const std::string& display,
                               const std::vector<std::string>& environment, const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    // The test session's own display and Qt settings must not reach the child, or its result would
    // depend on where the tests run.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("QT_", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  // The extra entries replace those of the same name.
  for (const std::string& e : environment) {
    // The name keeps its '=', so "QT_A=1" replaces "QT_A=0" but leaves "QT_AB=0" alone. An entry
    // needs that '=': without it npos + 1 wraps to 0, and the empty name matches all entries.
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
    env.push_back(e);
  }

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers a parent that ends after the prctl call; this check covers one that
    // ended between fork and prctl.
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    // These pointers lead into the strings of env, which must stay unchanged until execve.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execve(executable.c_str(), argv.data(), envp.data());
    // Reached when execve fails; WaitForExit then returns 127. _exit skips the exit handlers and
    // buffers copied from the test process.
    _exit(127);
  }
  pid_ = pid;
  // While the parent held a write end, the pipe would never report its end, and
  // WaitForStandardError could not notice a child that has gone.
  close(fds[1]);
  stderrFd_ = fds[0];
  fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
}

RunningProgram::~RunningProgram() {
  // A reaped child's process id may belong to another process, so the kill depends on no exit code
  // having been collected.
  if (pid_ > 0 && exitCode_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stderrFd_ >= 0) close(stderrFd_);
}

// Reads until the pipe is empty or at its end. The two are not told apart here;
// WaitForStandardError does that with poll.
void RunningProgram::DrainStandardError() {
  char buffer[4096];
  ssize_t n;
  while (stderrFd_ >= 0 && (n = read(stderrFd_, buffer, sizeof buffer)) > 0) stderr_.append(buffer, n);
}

int RunningProgram::WaitForExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (exitCode_ < 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A program ended by SIGKILL (9) gives 137. Storing the code ends the loop and lets later
      // calls answer without another waitpid.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // A child that fills the pipe blocks in its write and would never exit, so the pipe is emptied
    // while waiting.
    DrainStandardError();
    if (Clock::now() > deadline) return -1;
    SleepMs(20);
  }
  // Picks up what was written between the last round and the exit.
  DrainStandardError();
  return exitCode_;
}

std::size_t RunningProgram::StandardErrorSize() {
  DrainStandardError();
  return stderr_.size();
}

std::string RunningProgram::StandardError() {
  DrainStandardError();
  return stderr_;
}

bool RunningProgram::WaitForStandardError(const std::string& text, int timeoutMs) {
  return WaitForStandardError(std::vector<std::string>{text}, timeoutMs);
}

bool RunningProgram::WaitForStandardError(const std::vector<std::string>& texts, int timeoutMs, std::size_t from) {
  // Searches all the text collected so far, so a text that arrives in two pieces is still found.
  const auto said = [&] {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return stderr_.find(text, from) != std::string::npos; });
  };
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  DrainStandardError();
  while (!said() && stderrFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{stderrFd_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    const std::size_t before = stderr_.size();
    DrainStandardError();
    // A hang-up can be reported while bytes are still unread, so it ends the wait only when a
    // drain brought nothing new.
    if (stderr_.size() == before && (fd.revents & (POLLHUP | POLLERR))) break;  // closed without it
  }
  return said();
}

unsigned long WaitForWindow(const XScreen& screen, const std::string& title, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    if (unsigned long window = screen.FindWindowByTitle(title)) return window;
    SleepMs(50);
  }
  return 0;
}

int WaitForPicture(const XScreen& screen, unsigned long window, int x, int y, int w, int h,
                   const ReferencePicture& picture, int offsetX, int offsetY, int timeoutMs,
                   std::string* firstDifference, std::vector<std::uint32_t>* lastGrab) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int differences = 0;
  do {
    // Asked for anew each round, so a window that moves between grabs is still read at its current
    // place.
    const RootPoint origin = screen.ClientOrigin(window);
    auto grab = screen.GrabRoot(origin.x + x, origin.y + y, w, h);
    differences = CountDifferences(grab, w, h, picture, offsetX, offsetY, firstDifference);
    if (lastGrab) *lastGrab = std::move(grab);
    if (differences == 0) break;
    SleepMs(30);
  } while (Clock::now() < deadline);
  return differences;
}

int WaitForFirstFrame(const XScreen& screen, unsigned long window, int x, int y, int w, int h,
                      const ReferencePicture& picture, int offsetX, int offsetY, int timeoutMs,
                      std::string* firstDifference, std::vector<std::uint32_t>* lastGrab) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    const RootPoint origin = screen.ClientOrigin(window);
    auto grab = screen.GrabRoot(origin.x + x, origin.y + y, w, h);
    // One differing pixel is enough to count as a frame, even one that is half painted; a
    // one-pixel area is always plain.
    const bool plain = std::all_of(grab.begin(), grab.end(), [&](std::uint32_t p) { return p == grab.front(); });
    if (!plain) {
      const int differences = CountDifferences(grab, w, h, picture, offsetX, offsetY, firstDifference);
      if (lastGrab) *lastGrab = std::move(grab);
      return differences;
    }
    SleepMs(5);
  } while (Clock::now() < deadline);
  if (firstDifference) *firstDifference = "nothing but one colour was shown";
  // The same count as a frame with all pixels wrong; firstDifference tells the two apart.
  return w * h;
}

std::vector<StartupReport> ParseStartupReports(const std::string& standardError) {
  // pryn.startup: KEY: what ended, N ms after main (monotonic T ms)
  static constexpr char kPrefix[] = "pryn.startup: ";
  static constexpr char kClock[] = "(monotonic ";
  std::vector<StartupReport> reports;
  std::istringstream lines(standardError);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(kPrefix, 0) != 0) continue;
    // The search starts after the prefix, whose own colon would match otherwise. "pryn.startup:
    // form: shown, 12 ms after main (monotonic 345.5 ms)" gives the key "form" and 345.5.
    const std::size_t keyEnd = line.find(':', sizeof kPrefix - 1);
    const std::size_t clock = line.rfind(kClock);
    if (keyEnd == std::string::npos || clock == std::string::npos) continue;
    StartupReport report;
    report.key = line.substr(sizeof kPrefix - 1, keyEnd - (sizeof kPrefix - 1));
    char* end = nullptr;
    const char* number = line.c_str() + clock + sizeof kClock - 1;
    report.monotonicMs = std::strtod(number, &end);
    // Drops a line without a number or cut off before " ms)", such as one still being written.
    if (end == number || std::strncmp(end, " ms)", 4) != 0) continue;
    reports.push_back(report);
  }
  return reports;
}

void RequestClose(const XScreen& screen, unsigned long window) {
  ::Display* d = screen.Display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window.
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

void ResizeWindow(const XScreen& screen, unsigned long window, int width, int height) {
  XResizeWindow(screen.Display(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Returns once the server has handled the request; the program may not have repainted yet.
  XSync(screen.Display(), False);
}

void SavePng(const std::vector<std::uint32_t>& grab, int w, int h, const std::string& path) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // Format_RGB32 expects the top byte to be 0xFF. The grab must hold w * h pixels, row by row.
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | grab[static_cast<std::size_t>(y) * w + x];
  }
  if (!image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
}
