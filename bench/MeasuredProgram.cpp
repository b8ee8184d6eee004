#include "MeasuredProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "ProgramHarness.h"
#include "Screen.h"
#include "XInput.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kFrameTimeout = std::chrono::seconds(10);
constexpr int kWholePanelTimeoutMs = 5000;
constexpr int kCloseTimeoutMs = 10000;

// From the start of one read-back of the probes to the start of the next, until the
// first frame: short, because it bounds the figure's resolution; not zero, so the
// driver leaves the processors to the program and the X server between read-backs
// (on two cores they share them). A read-back that takes longer delays the next.
constexpr auto kStartPollInterval = std::chrono::milliseconds(1);
// Between two reads of the program's memory while waiting for its whole picture.
constexpr auto kUploadPollInterval = std::chrono::milliseconds(2);
constexpr auto kFramePollInterval = std::chrono::microseconds(200);

// Probe squares of the panel (client pixels), its corners and its middle; the first
// frame counts as shown when all of them show the picture.
constexpr int kProbeSize = 8;
constexpr RootPoint kProbes[] = {{0, 0},
                                 {(kPanelWidth - kProbeSize) / 2, (kPanelHeight - kProbeSize) / 2},
                                 {kPanelWidth - kProbeSize, kPanelHeight - kProbeSize}};

// Where the pan's drag begins, client pixels; it moves left from there.
constexpr RootPoint kDragStart = {kPanelWidth - 60, kPanelHeight - 60};

// How far the resident file pages must fall below their most to count as the picture's
// pages given back: most of its 56 MiB, far more than any library unmaps.
constexpr double kGivenBackMiB = 40.0;
// Counted from the program's start, not from the call that waits, so a wait begun late has less
// time left.
constexpr auto kAllUploadedTimeout = std::chrono::seconds(20);

// Resident memory has settled when it falls by less than this between two reads this
// far apart; read at most this many times.
constexpr double kSettledMiB = 0.5;
constexpr auto kSettleInterval = std::chrono::milliseconds(20);
constexpr int kSettleReads = 25;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process that made `window`, as Qt announces it to window managers.
int WindowPid(const XScreen& screen, unsigned long window) {
  ::Display* display = screen.Display();
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  int pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands back format-32 items as C longs, which are 8 bytes on 64-bit Linux, hence the
    // cast to long. A property of another type or shape leaves -1, which StartToFirstFrameMs
    // rejects.
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = static_cast<int>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  return pid;
}

}  // namespace

MeasuredProgram::MeasuredProgram(const Contender& contender, const std::string& display, const XScreen& screen,
                                 XInput& input, const ReferencePicture& picture, const std::string& allocationCounter)
    : contender_(contender),
      display_(display),
      screen_(screen),
      input_(input),
      picture_(picture),
      allocationCounter_(allocationCounter) {}

MeasuredProgram::~MeasuredProgram() {
  // The program goes first, so it is no longer running when its counter file is unmapped and
  // deleted.
  program_.reset();
  if (counters_) munmap(const_cast<std::uint64_t*>(counters_), 2 * sizeof(std::uint64_t));
  if (!countFile_.empty()) unlink(countFile_.c_str());
}

MeasuredProgram::Allocations MeasuredProgram::AllocationsSoFar() const {
  if (!counters_) return {};
  // Slot 0 holds the count and slot 1 the bytes. The running program may be updating them, so each
  // is loaded atomically, but the pair is not one snapshot.
  return {static_cast<double>(__atomic_load_n(&counters_[0], __ATOMIC_RELAXED)),
          static_cast<double>(__atomic_load_n(&counters_[1], __ATOMIC_RELAXED))};
}

std::string MeasuredProgram::Describe(const std::string& what) {
  std::string text = contender_.name + ": " + what;
  if (program_) {
    const std::string said = program_->StandardError();
    if (!said.empty()) text += "; it said: " + said;
  }
  return text;
}

bool MeasuredProgram::ProbesShowPicture() const {
  const RootPoint origin = screen_.ClientOrigin(window_);
  for (const RootPoint& probe : kProbes) {
    try {
      // The comparison takes the picture's top-left relative to the grab's own corner. With a base
      // of 0,0 the middle probe sits at 329,272, so the picture starts at -329,-272 from it.
      const auto grab = screen_.GrabRoot(origin.x + probe.x, origin.y + probe.y, kProbeSize, kProbeSize);
      if (CountDifferences(grab, kProbeSize, kProbeSize, picture_, baseX_ - probe.x, baseY_ - probe.y) != 0)
        return false;
    } catch (const std::out_of_range&) {
      return false;  // not placed on the screen yet
    }
  }
  return true;
}

double MeasuredProgram::StartToFirstFrameMs() {
  const auto start = Clock::now();
  start_ = start;
  std::vector<std::string> environment;
  if (!allocationCounter_.empty()) {
    char path[] = "/tmp/pryn-bench-allocations-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || ftruncate(fd, 2 * sizeof(std::uint64_t)) != 0) throw std::runtime_error("no file for counting");
    void* mapped = mmap(nullptr, 2 * sizeof(std::uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) throw std::runtime_error("cannot map the allocation counters");
    countFile_ = path;
    counters_ = static_cast<const std::uint64_t*>(mapped);
    environment = {"LD_PRELOAD=" + allocationCounter_, "PRYN_ALLOC_COUNT=" + countFile_};
  }
  if (contender_.reportsStartup) environment.push_back("QT_LOGGING_RULES=pryn.startup.debug=true");
  program_ = std::make_unique<RunningProgram>(contender_.executable, display_, environment, contender_.arguments);
  auto nextExitCheck = start;
  auto nextSample = start;
  int samples = 0;
  for (;;) {
    ++samples;
    if (!window_) {
      window_ = screen_.FindWindowByTitle(contender_.title, contender_.offsetInTitle);
      if (window_ && contender_.offsetInTitle &&
          std::sscanf(screen_.Title(window_).c_str() + contender_.title.size(), "%d,%d", &baseX_, &baseY_) != 2)
        window_ = 0;  // the title is not complete yet
    }
    if (window_ && ProbesShowPicture()) break;
    const auto now = Clock::now();
    if (now - start > kStartTimeout) throw std::runtime_error(Describe("no picture on screen after 60 s"));
    if (now >= nextExitCheck) {
      if (program_->WaitForExit(0) >= 0) throw std::runtime_error(Describe("ended before showing the picture"));
      nextExitCheck = now + std::chrono::milliseconds(100);
    }
    nextSample = std::max(nextSample + kStartPollInterval, Clock::now());
    std::this_thread::sleep_until(nextSample);
  }
  const double elapsed = MillisecondsSince(start);
  sampleIntervalMs_ = elapsed / samples;
  pid_ = WindowPid(screen_, window_);
  if (pid_ <= 0) throw std::runtime_error(Describe("its window does not name its process (_NET_WM_PID)"));
  firstFrameMs_ = elapsed;
  if (!contender_.uploadsAfterFirstFrame) allUploadedMs_ = elapsed;
  mostFileMiB_ = FileResidentMiB();
  return elapsed;
}

double MeasuredProgram::FileResidentMiB() const {
  std::ifstream statm("/proc/" + std::to_string(pid_) + "/statm");
  long size = 0, resident = 0, shared = 0;
  if (!(statm >> size >> resident >> shared)) return 0;
  // statm counts in pages: with 4096-byte pages, 14336 shared pages make 56 MiB.
  return static_cast<double>(shared) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool MeasuredProgram::AllUploaded() {
  if (allUploadedMs_ >= 0) return true;
  if (contender_.reportsStartup) {
    // The program says when its device drew its first frame, which it does once every
    // tile is up; the driver's clock is the program's.
    const double startMs = std::chrono::duration<double, std::milli>(start_.time_since_epoch()).count();
    for (const StartupReport& report : ParseStartupReports(program_->StandardError()))
      if (report.key == "tiles") allUploadedMs_ = std::max(report.monotonicMs - startMs, firstFrameMs_);
    return allUploadedMs_ >= 0;
  }
  const double file = FileResidentMiB();
  mostFileMiB_ = std::max(mostFileMiB_, file);
  if (file < mostFileMiB_ - kGivenBackMiB) allUploadedMs_ = MillisecondsSince(start_);
  return allUploadedMs_ >= 0;
}

double MeasuredProgram::StartToAllUploadedMs() {
  while (!AllUploaded()) {
    if (Clock::now() - start_ > kAllUploadedTimeout)
      throw std::runtime_error(Describe("the picture's pages were not given back within 20 s of the start"));
    std::this_thread::sleep_for(kUploadPollInterval);
  }
  return allUploadedMs_;
}

double MeasuredProgram::StatusMiB(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon keeps a field from matching a longer name that begins with it. "VmRSS:  204800 kB"
    // gives 200, as stod skips the blanks and stops at the unit.
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;  // in kB
  }
  throw std::runtime_error(contender_.name + ": no " + field + " for process " + std::to_string(pid_));
}

double MeasuredProgram::ResidentMiB() const { return StatusMiB("VmRSS"); }

double MeasuredProgram::SettledResidentMiB() const {
  double resident = ResidentMiB();
  for (int i = 0; i < kSettleReads; ++i) {
    std::this_thread::sleep_for(kSettleInterval);
    const double now = ResidentMiB();
    // Reads of 200, 150 and 149.8 go on after the fall of 50 and return 149.8 after the fall of
    // 0.2. A rise also ends the loop, and the lower of the two reads is returned.
    if (now > resident - kSettledMiB) return std::min(resident, now);
    resident = now;
  }
  return resident;
}

double MeasuredProgram::ProcessorMs() const {
  // Each thread's time on a processor, in nanoseconds, is the first field of its
  // schedstat; threads that ended are not counted (the program's never end mid-pan).
  double nanoseconds = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double running = 0;
    if (schedstat >> running) nanoseconds += running;
  }
  if (error) throw std::runtime_error(contender_.name + ": no threads of process " + std::to_string(pid_));
  return nanoseconds / 1e6;
}

double MeasuredProgram::PeakResidentMiB() const { return StatusMiB("VmHWM"); }

std::string MeasuredProgram::WholePanelDifference(int panned) const {
  std::string first;
  // Waits for a match up to the timeout, so a frame still on its way is not reported as a
  // difference.
  const int differences = WaitForPicture(screen_, window_, 0, 0, kPanelWidth, kPanelHeight, picture_, baseX_ - panned,
                                         baseY_, kWholePanelTimeoutMs, &first);
  if (differences == 0) return {};
  return std::to_string(differences) + " pixels differ, the first " + first;
}

std::vector<double> MeasuredProgram::PanStepsMs(int steps, const PanStrip& strip, int panned,
                                                std::vector<bool>* whileUploading) {
  // The drag moves left from x 607, so this keeps the pointer from passing the panel's left edge.
  if (panned + steps > kDragStart.x) throw std::runtime_error("a pan of more steps than the panel is wide");
  const RootPoint origin = screen_.ClientOrigin(window_);
  // A later pan takes up where the earlier one left the pointer: after 100 steps the press is at x
  // 507.
  const int fromX = kDragStart.x - panned;
  input_.MoveTo(origin.x + fromX, origin.y + kDragStart.y);
  input_.Press(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the press is handled before the first move

  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(steps));
  for (int step = 1; step <= steps; ++step) {
    // Done before the clock starts, so reading /proc is not part of the step's time.
    if (whileUploading) whileUploading->push_back(!AllUploaded());
    const auto start = Clock::now();
    input_.MoveTo(origin.x + fromX - step, origin.y + kDragStart.y);
    // With base 0, 100 steps already panned and step 3, the picture's left edge belongs at -103.
    // The next move waits until the strip shows exactly that, so moves cannot merge into one
    // frame.
    const int offsetX = baseX_ - panned - step;
    for (;;) {
      const auto grab = screen_.GrabRoot(origin.x + strip.x, origin.y + strip.y, strip.width, strip.height);
      if (CountDifferences(grab, strip.width, strip.height, picture_, offsetX - strip.x, baseY_ - strip.y) == 0) break;
      if (Clock::now() - start > kFrameTimeout) {
        // The button is released before throwing, or it would stay pressed on the X server.
        input_.Release(1);
        throw std::runtime_error(Describe("no frame 10 s after pan step " + std::to_string(step)));
      }
      std::this_thread::sleep_for(kFramePollInterval);
    }
    times.push_back(MillisecondsSince(start));
  }
  input_.Release(1);
  return times;
}

std::vector<std::pair<std::string, double>> MeasuredProgram::StartupPhasesMs() {
  std::vector<std::pair<std::string, double>> phases;
  if (!program_) return phases;
  // The driver's clock is the program's: both read the monotonic clock.
  const double startMs = std::chrono::duration<double, std::milli>(start_.time_since_epoch()).count();
  for (const StartupReport& report : ParseStartupReports(program_->StandardError()))
    phases.emplace_back(report.key, report.monotonicMs - startMs);
  return phases;
}

int MeasuredProgram::Close() {
  if (!program_) return -1;
  if (window_) RequestClose(screen_, window_);
  const int code = program_->WaitForExit(kCloseTimeoutMs);
  // Destroying the object kills the program and drops its output, so no phases can be read
  // afterwards. After a normal exit it is kept, for StartupPhasesMs.
  if (code < 0) program_.reset();
  window_ = 0;
  return code;
}
