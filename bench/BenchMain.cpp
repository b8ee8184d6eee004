// pryn_bench: measures what users feel of the program against three baselines of our
// own and feh, all in one run on one private X server, so that each figure is read as
// a ratio: time from process start to the first frame, peak memory at that moment, and
// time from a one-pixel mouse move to the frame that shows the picture moved.
//
//   pryn_bench [--runs N] [--warmups N] [--steps N] [--before PROGRAM] [--cpus N|LIST]
//
// --before adds another build of the program (of an earlier commit, say) as a last
// column, measured in the same turns as the others. --cpus runs everything (the X
// server, the driver and every program) on N of the processors this process may use,
// the first N of them, or on those of LIST ("2,3" or "2-3"), as taskset would.
//
// Progress goes to standard error, the table to standard output.
#include <X11/Xlib.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Machine.h"
#include "MeasuredProgram.h"
#include "PanStrip.h"
#include "ProgramHarness.h"
#include "ResultTable.h"
#include "Screen.h"
#include "Statistics.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

struct Options {
  int runs = 9;        // measured starts of each program
  int warmups = 1;     // starts of each program before those, not counted
  int steps = 150;     // one-pixel pan steps in each measured start
  std::string before;  // another build of the program to compare with, or empty
  std::string cpus;    // a count or a list of processors to run on; empty for all
};

// The screen of the benchmark's X server, large enough for every window at (0, 0).
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;
constexpr int kMaxSteps = 500;

// Pan steps made at once after the first frame, while a program that uploads after
// its first frame is still at it.
constexpr int kEarlySteps = 40;

// Everything measured of one program over the measured starts.
struct Samples {
  std::vector<double> firstFrameMs;
  std::vector<double> peakMiB;
  std::vector<double> allUploadedMs;
  std::vector<double> allUploadedMiB;
  std::vector<double> highestMiB;  // per start: the peak resident memory once all is up
  std::vector<double> panStepMs;
  std::vector<double> sampleIntervalMs;    // per start: how often the probes were read
  std::vector<double> processorMsPerStep;  // per start: the program's processor time
  std::vector<double> earlyLongestMs;      // per start: the longest early step while uploading
  std::vector<double> earlyStepMs;         // every early step while uploading, of all starts
  std::vector<double> earlyLongestPerPan;  // per start: its longest early step over its pan median
  std::vector<double> allocationsPerStep;  // per start, over its pan once the picture is up
  std::vector<double> allocatedBytesPerStep;
  // Per start: the start-up phases the program reported, each with the milliseconds
  // from the start to its end, in the program's order.
  std::vector<std::vector<std::pair<std::string, double>>> startupPhasesMs;
  std::string failure;  // why its figures are missing or not comparable
};

int ParseCount(const char* text, const char* option, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high)
    throw std::invalid_argument(std::string(option) + " takes a number from " + std::to_string(low) + " to " +
                                std::to_string(high));
  return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc)
      throw std::invalid_argument(
          "usage: pryn_bench [--runs N] [--warmups N] [--steps N] [--before PROGRAM] [--cpus N|LIST]");
    const char* value = argv[++i];
    if (option == "--runs")
      options.runs = ParseCount(value, "--runs", 1, 100);
    else if (option == "--warmups")
      options.warmups = ParseCount(value, "--warmups", 0, 10);
    else if (option == "--steps")
      options.steps = ParseCount(value, "--steps", 1, kMaxSteps);
    else if (option == "--before")
      options.before = value;
    else if (option == "--cpus")
      options.cpus = value;
    else
      throw std::invalid_argument("unknown option " + option);
  }
  return options;
}

// Restricts this process, and so everything it starts from now on, to the processors
// `cpus` names (see the file's comment); returns them as a list ("2,3").
std::string RunOnProcessors(const std::string& cpus) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) throw std::runtime_error("cannot read the processors");
  std::vector<int> chosen;
  if (cpus.find_first_of(",-") == std::string::npos) {
    const int count = ParseCount(cpus.c_str(), "--cpus", 1, CPU_SETSIZE);
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(chosen.size()) < count; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) chosen.push_back(cpu);
    if (static_cast<int>(chosen.size()) < count)
      throw std::invalid_argument("--cpus " + cpus + ": only " + std::to_string(chosen.size()) + " processors here");
  } else {
    std::size_t at = 0;
    while (at <= cpus.size()) {
      const std::size_t end = std::min(cpus.find(',', at), cpus.size());
      const std::string range = cpus.substr(at, end - at);
      const std::size_t dash = range.find('-');
      const int low = ParseCount(range.substr(0, dash).c_str(), "--cpus", 0, CPU_SETSIZE - 1);
      const int high =
          dash == std::string::npos ? low : ParseCount(range.substr(dash + 1).c_str(), "--cpus", low, CPU_SETSIZE - 1);
      for (int cpu = low; cpu <= high; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
          throw std::invalid_argument("--cpus: processor " + std::to_string(cpu) + " is not ours");
        chosen.push_back(cpu);
      }
      at = end + 1;
    }
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string list;
  for (const int cpu : chosen) {
    CPU_SET(cpu, &set);
    if (!list.empty()) list += ',';
    list += std::to_string(cpu);
  }
  if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("cannot run on processors " + list);
  return list;
}

// Reads a file once so that the first measured start does not pay for the disk.
void ReadIntoPageCache(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path + "; build it first");
  std::vector<char> buffer(1 << 20);
  while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0) {
  }
}

// Looking for a window by its title walks windows that other clients create and
// destroy meanwhile, so BadWindow is expected there; and a program that dies while it
// is being read fails by its timeout. Neither is a reason for Xlib to end the benchmark.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// One start of `contender`: adds its figures to `samples` unless `counted` is false.
void MeasureOnce(const Contender& contender, const XvfbServer& server, const XScreen& screen, XInput& input,
                 const ReferencePicture& picture, const Options& options, bool counted, Samples& samples) {
  MeasuredProgram program(contender, server.Display(), screen, input, picture,
                          contender.pans ? PRYN_ALLOC_COUNT_LIB : "");
  const double firstFrameMs = program.StartToFirstFrameMs();
  const double peakMiB = program.PeakResidentMiB();
  const int early = contender.pans ? kEarlySteps : 0;
  const int steps = contender.pans ? options.steps : 0;
  const PanStrip strip =
      ChoosePanStrip(picture, early + steps, kPanelWidth, kPanelHeight / 2, program.BaseX(), program.BaseY());
  // At once, while the rest of the picture may still be going up.
  std::vector<bool> uploading;
  const std::vector<double> earlyMs = early ? program.PanStepsMs(early, strip, 0, &uploading) : std::vector<double>{};
  const double allUploadedMs = program.StartToAllUploadedMs();
  const double allUploadedMiB = program.SettledResidentMiB();
  const double highestMiB = program.PeakResidentMiB();
  const MeasuredProgram::Allocations before = program.AllocationsSoFar();
  const double processorBeforeMs = program.ProcessorMs();
  const std::vector<double> panMs = steps ? program.PanStepsMs(steps, strip, early) : std::vector<double>{};
  const double processorMs = program.ProcessorMs() - processorBeforeMs;
  const MeasuredProgram::Allocations after = program.AllocationsSoFar();
  if (const std::string difference = program.WholePanelDifference(early + steps); !difference.empty())
    throw std::runtime_error(contender.name + " does not show the picture exactly: " + difference);
  if (const int code = program.Close(); code != 0)
    throw std::runtime_error(contender.name + " ended with exit code " + std::to_string(code));
  std::vector<std::pair<std::string, double>> phases = program.StartupPhasesMs();
  if (contender.reportsStartup && phases.empty())
    throw std::runtime_error(contender.name + " reported no start-up phases");

  // A program that has the whole picture up at its first frame pans with all of it:
  // its longest early step is the one to compare.
  std::optional<double> earlyLongest;
  std::vector<double> earlyCounted;
  for (std::size_t i = 0; i < earlyMs.size(); ++i) {
    if (contender.uploadsAfterFirstFrame && !uploading[i]) continue;
    earlyLongest = std::max(earlyLongest.value_or(0.0), earlyMs[i]);
    earlyCounted.push_back(earlyMs[i]);
  }
  const Summary pan = Summarise(panMs);
  std::fprintf(stderr,
               "  %-14s first frame %7.1f ms, peak %6.1f MiB, all up %7.1f ms at %6.1f MiB, pan median %5.2f ms, "
               "longest early step %6.2f ms%s\n",
               contender.name.c_str(), firstFrameMs, peakMiB, allUploadedMs, allUploadedMiB, pan.median,
               earlyLongest.value_or(0.0), counted ? "" : " (warm-up)");
  if (!counted) return;
  samples.firstFrameMs.push_back(firstFrameMs);
  samples.sampleIntervalMs.push_back(program.SampleIntervalMs());
  if (!phases.empty()) samples.startupPhasesMs.push_back(std::move(phases));
  samples.peakMiB.push_back(peakMiB);
  samples.allUploadedMs.push_back(allUploadedMs);
  samples.allUploadedMiB.push_back(allUploadedMiB);
  samples.highestMiB.push_back(highestMiB);
  samples.panStepMs.insert(samples.panStepMs.end(), panMs.begin(), panMs.end());
  if (earlyLongest) samples.earlyLongestMs.push_back(*earlyLongest);
  samples.earlyStepMs.insert(samples.earlyStepMs.end(), earlyCounted.begin(), earlyCounted.end());
  if (earlyLongest && !panMs.empty() && pan.median > 0)
    samples.earlyLongestPerPan.push_back(*earlyLongest / pan.median);
  if (steps) {
    samples.processorMsPerStep.push_back(processorMs / steps);
    samples.allocationsPerStep.push_back((after.count - before.count) / steps);
    samples.allocatedBytesPerStep.push_back((after.bytes - before.bytes) / steps);
  }
}

// One kind of a program's samples (its member of Samples).
using SampleKind = std::vector<double> Samples::*;

// Each program's figure of one row; missing for a program that failed.
std::vector<std::optional<double>> Column(const std::vector<Samples>& all, double (*figure)(const Summary&),
                                          SampleKind sample) {
  std::vector<std::optional<double>> values;
  for (const Samples& samples : all) {
    const Summary summary = Summarise(samples.*sample);
    values.push_back(samples.failure.empty() && summary.count > 0 ? std::optional(figure(summary)) : std::nullopt);
  }
  return values;
}

// What each phase key the program reports stands for, as the phase table names it.
std::string PhaseName(const std::string& key) {
  static const std::vector<std::pair<std::string, std::string>> names{
      {"main", "process start to main"},
      {"application", "the application object"},
      {"form", "form resource read, controls made"},
      {"shown", "the window shown"},
      {"device", "the GL context and its shaders"},
      {"tiles", "the tiles under the panel up"},
      {"frame", "the first frame presented"},
  };
  for (const auto& [k, name] : names)
    if (k == key) return name;
  return key;
}

// Where the time to the first exact frame goes: the phases the program reported, in
// the order they ended in its first measured start, each with the median over the
// starts of when it ended and of how long it took from the end of the phase before it;
// one row more runs from the presented frame to the driver seeing it on the screen.
void PrintStartupPhases(std::ostream& out, const std::string& program, const Samples& samples) {
  if (samples.startupPhasesMs.empty() || !samples.failure.empty()) return;
  // In the order they ended in the first measured start, the driver seeing the frame
  // among them: a program may go on with start-up work after its first frame.
  std::vector<std::pair<double, std::string>> ended;
  for (const auto& [key, ms] : samples.startupPhasesMs.front()) ended.emplace_back(ms, key);
  ended.emplace_back(samples.firstFrameMs.front(), "");  // seen on the screen
  std::stable_sort(ended.begin(), ended.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> order;
  order.reserve(ended.size());
  for (const auto& phase : ended) order.push_back(phase.second);
  std::vector<std::vector<double>> endsMs(order.size()), takesMs(order.size());
  for (std::size_t run = 0; run < samples.startupPhasesMs.size(); ++run) {
    const auto& phases = samples.startupPhasesMs[run];
    const auto endOf = [&](const std::string& key) -> std::optional<double> {
      if (key.empty()) return samples.firstFrameMs[run];
      for (const auto& [k, ms] : phases)
        if (k == key) return ms;
      return std::nullopt;
    };
    double previous = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::optional<double> end = endOf(order[i]);
      if (!end) continue;
      endsMs[i].push_back(*end);
      takesMs[i].push_back(*end - previous);
      previous = *end;
    }
  }
  char line[160];
  out << "\n"
      << program << "'s start-up, phase by phase (medians of " << samples.startupPhasesMs.size()
      << " starts; a phase runs from the end of the one above it)\n";
  std::snprintf(line, sizeof line, "%-42s %12s %11s\n", "phase", "ends at (ms)", "takes (ms)");
  out << line;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string name = order[i].empty() ? "the frame seen on the screen by the driver" : PhaseName(order[i]);
    std::snprintf(line, sizeof line, "%-42s %12.1f %11.1f\n", name.c_str(), Summarise(endsMs[i]).median,
                  Summarise(takesMs[i]).median);
    out << line;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    const std::string processors = options.cpus.empty() ? std::string() : RunOnProcessors(options.cpus);
    XSetErrorHandler(IgnoreXError);
    // The baselines' columns follow the program's in this order; the table gives the
    // program's ratio to each of the first three.
    std::vector<Contender> contenders{
        {"Pryn", PRYN_EXE, "Pryn Direct2D (zandr)", {}, false, true, true, true},
        {"Qt form floor", PRYN_BENCH_FORM_FLOOR_EXE, "Pryn bench: Qt form floor", {}, false, false},
        {"GL floor", PRYN_BENCH_FLOOR_EXE, "Pryn bench: OpenGL floor", {}, false, false},
        {"graphics view", PRYN_BENCH_GRAPHICS_VIEW_EXE, "Pryn bench: QGraphicsView", {}, false, false},
        // A picture viewer a user might pick instead, drawing on the processor. It
        // centres a picture larger than its window and says where in its title.
        {"feh",
         "/usr/bin/feh",
         "Pryn bench: feh ",
         {"--title", "Pryn bench: feh %o", "--geometry", "667x552+0+0", "--image-bg", "white", PRYN_PICTURE},
         true,
         false,
         false},
    };
    // Another build of the program, e.g. of an earlier commit, measured in the same turns.
    if (!options.before.empty())
      contenders.push_back({"Pryn before", options.before, "Pryn Direct2D (zandr)", {}, false, true, true, true});

    std::cout << DescribeMachine();
    std::cout << "processors: " << (processors.empty() ? "all this process may use" : processors) << '\n';
    std::cout << "runs: " << options.runs << " measured starts of each program after " << options.warmups
              << " warm-up start(s), interleaved; " << options.steps << " pan steps in each\n";
    std::cout.flush();

    const ReferencePicture picture(PRYN_PICTURE);
    for (const Contender& contender : contenders) ReadIntoPageCache(contender.executable);
    ReadIntoPageCache(PRYN_PICTURE);

    XvfbServer server(kScreenWidth, kScreenHeight);
    XScreen screen(server.Display().c_str());
    XInput input(server.Display().c_str());
    input.MoveTo(kScreenWidth - 1, kScreenHeight - 1);  // away from every window until a pan

    std::vector<Samples> samples(contenders.size());
    for (int run = -options.warmups; run < options.runs; ++run) {
      std::fprintf(stderr, run < 0 ? "warm-up:\n" : "run %d of %d:\n", run + 1, options.runs);
      for (std::size_t i = 0; i < contenders.size(); ++i) {
        if (!samples[i].failure.empty()) continue;
        try {
          MeasureOnce(contenders[i], server, screen, input, picture, options, run >= 0, samples[i]);
        } catch (const std::exception& error) {
          samples[i].failure = error.what();
          std::fprintf(stderr, "  %s\n", error.what());
        }
        input.MoveTo(kScreenWidth - 1, kScreenHeight - 1);
      }
    }

    std::vector<std::string> names;
    names.reserve(contenders.size());
    for (const Contender& contender : contenders) names.push_back(contender.name);
    std::vector<std::size_t> ratioTo{1, 2, 3};
    if (!options.before.empty()) ratioTo.push_back(contenders.size() - 1);
    ResultTable table(names, ratioTo);
    const auto median = [](const Summary& s) { return s.median; };
    const auto minimum = [](const Summary& s) { return s.minimum; };
    const auto p90 = [](const Summary& s) { return s.p90; };
    const auto maximum = [](const Summary& s) { return s.maximum; };
    table.AddRow("start to first exact frame, median (ms)", Column(samples, median, &Samples::firstFrameMs), 0);
    table.AddRow("start to first exact frame, min (ms)", Column(samples, minimum, &Samples::firstFrameMs), 0);
    table.AddRow("first frame sampled every, median (ms)", Column(samples, median, &Samples::sampleIntervalMs), 2);
    table.AddRow("peak RSS at first frame, median (MiB)", Column(samples, median, &Samples::peakMiB), 1);
    table.AddRow("start to whole picture up, median (ms)", Column(samples, median, &Samples::allUploadedMs), 0);
    table.AddRow("RSS once whole picture up, median (MiB)", Column(samples, median, &Samples::allUploadedMiB), 1);
    table.AddRow("peak RSS of the whole start, median (MiB)", Column(samples, median, &Samples::highestMiB), 1);
    table.AddRow("pan step, input to screen, median (ms)", Column(samples, median, &Samples::panStepMs), 2);
    table.AddRow("pan step, input to screen, p90 (ms)", Column(samples, p90, &Samples::panStepMs), 2);
    table.AddRow("program's processor time per pan step (ms)", Column(samples, median, &Samples::processorMsPerStep),
                 2);
    table.AddRow("longest pan step while uploading (ms)", Column(samples, maximum, &Samples::earlyLongestMs), 2);
    table.AddRow("pan step while uploading, median (ms)", Column(samples, median, &Samples::earlyStepMs), 2);
    table.AddRow("pan step while uploading, p90 (ms)", Column(samples, p90, &Samples::earlyStepMs), 2);
    table.AddRow("longest step while uploading / pan median, median",
                 Column(samples, median, &Samples::earlyLongestPerPan), 2);
    table.AddRow("longest step while uploading / pan median, max",
                 Column(samples, maximum, &Samples::earlyLongestPerPan), 2);
    table.AddRow("heap allocations per pan step, median", Column(samples, median, &Samples::allocationsPerStep), 1);
    table.AddRow("heap bytes per pan step, median", Column(samples, median, &Samples::allocatedBytesPerStep), 0);
    std::cout << '\n';
    table.Print(std::cout);
    for (std::size_t i = 0; i < contenders.size(); ++i) PrintStartupPhases(std::cout, contenders[i].name, samples[i]);

    bool failed = false;
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      if (samples[i].failure.empty()) continue;
      std::cout << "\n" << contenders[i].name << " failed: " << samples[i].failure << '\n';
      failed = true;
    }
    std::cout << "\nPryn and our three baselines embed the same picture with the same resource mechanism; feh\n"
                 "reads the same BMP file (from the page cache). The first frame is the read-back of the panel's\n"
                 "probes that first shows the picture, the probes read about every millisecond (the row above\n"
                 "the memory says how often they were). A pan step runs from just before the XTest move to the\n"
                 "read-back that first shows the moved picture; the move's round trip and the read-back cost\n"
                 "the same for every program, so compare ratios. The processor time per pan step is the\n"
                 "program's own, all its threads, over the pan once the whole picture is up. The longest step while\n"
                 "uploading is, for Pryn, over the first "
              << kEarlySteps
              << " steps made right after its first frame that\n"
                 "began before its last tile was up; for the others, whose picture is whole at their first\n"
                 "frame, over those same first steps; the rows below it give every such step of every start, and\n"
                 "each start's longest one over its own pan median (the steps once the whole picture is up). feh's pan "
                 "is not timed: under XTest it takes up a left-button\n"
                 "drag only now and then. Heap allocations are counted by a preload (AllocCount.c) over the\n"
                 "pan once the whole picture is up, from the press to the last step's frame.\n";
    return failed ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pryn_bench: %s\n", error.what());
    return 2;
  }
}
