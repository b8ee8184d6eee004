// pryn_bench: measures what users feel of the program against two baselines of our
// own, all in one run on one private X server, so that each figure is read as a
// ratio: time from process start to the first frame, peak memory at that moment, and
// time from a one-pixel mouse move to the frame that shows the picture moved.
//
//   pryn_bench [--runs N] [--warmups N] [--steps N]
//
// Progress goes to standard error, the table to standard output.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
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
  int runs = 9;     // measured starts of each program
  int warmups = 1;  // starts of each program before those, not counted
  int steps = 150;  // one-pixel pan steps in each measured start
};

// The screen of the benchmark's X server, large enough for every window at (0, 0).
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;
constexpr int kMaxSteps = 500;

// Everything measured of one program over the measured starts.
struct Samples {
  std::vector<double> firstFrameMs;
  std::vector<double> peakMiB;
  std::vector<double> panStepMs;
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
    if (i + 1 >= argc) throw std::invalid_argument("usage: pryn_bench [--runs N] [--warmups N] [--steps N]");
    const char* value = argv[++i];
    if (option == "--runs")
      options.runs = ParseCount(value, "--runs", 1, 100);
    else if (option == "--warmups")
      options.warmups = ParseCount(value, "--warmups", 0, 10);
    else if (option == "--steps")
      options.steps = ParseCount(value, "--steps", 1, kMaxSteps);
    else
      throw std::invalid_argument("unknown option " + option);
  }
  return options;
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
                 const ReferencePicture& picture, const Options& options, const PanStrip& strip, bool counted,
                 Samples& samples) {
  MeasuredProgram program(contender, server.Display(), screen, input, picture);
  const double firstFrameMs = program.StartToFirstFrameMs();
  const double peakMiB = program.PeakResidentMiB();
  if (const std::string difference = program.WholePanelDifference(); !difference.empty())
    throw std::runtime_error(contender.name + " does not show the picture exactly: " + difference);
  const std::vector<double> panMs = program.PanStepsMs(options.steps, strip);
  if (const int code = program.Close(); code != 0)
    throw std::runtime_error(contender.name + " ended with exit code " + std::to_string(code));

  const Summary pan = Summarise(panMs);
  std::fprintf(stderr, "  %-14s first frame %7.1f ms, peak %6.1f MiB, pan step median %5.2f ms%s\n",
               contender.name.c_str(), firstFrameMs, peakMiB, pan.median, counted ? "" : " (warm-up)");
  if (!counted) return;
  samples.firstFrameMs.push_back(firstFrameMs);
  samples.peakMiB.push_back(peakMiB);
  samples.panStepMs.insert(samples.panStepMs.end(), panMs.begin(), panMs.end());
}

// Each program's figure of one row; missing for a program that failed.
std::vector<std::optional<double>> Column(const std::vector<Samples>& all, double (*figure)(const Summary&),
                                          std::vector<double> Samples::*sample) {
  std::vector<std::optional<double>> values;
  for (const Samples& samples : all) {
    const Summary summary = Summarise(samples.*sample);
    values.push_back(samples.failure.empty() && summary.count > 0 ? std::optional(figure(summary)) : std::nullopt);
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    XSetErrorHandler(IgnoreXError);
    const std::vector<Contender> contenders{
        {"Pryn", PRYN_EXE, "Pryn Direct2D (zandr)"},
        {"floor", PRYN_BENCH_FLOOR_EXE, "Pryn bench: OpenGL floor"},
        {"graphics view", PRYN_BENCH_GRAPHICS_VIEW_EXE, "Pryn bench: QGraphicsView"},
    };

    std::cout << DescribeMachine();
    std::cout << "runs: " << options.runs << " measured starts of each program after " << options.warmups
              << " warm-up start(s), interleaved; " << options.steps << " pan steps in each\n";
    std::cout.flush();

    const ReferencePicture picture(PRYN_PICTURE);
    const PanStrip strip = ChoosePanStrip(picture, options.steps, kPanelWidth, kPanelHeight / 2);
    for (const Contender& contender : contenders) ReadIntoPageCache(contender.executable);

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
          MeasureOnce(contenders[i], server, screen, input, picture, options, strip, run >= 0, samples[i]);
        } catch (const std::exception& error) {
          samples[i].failure = error.what();
          std::fprintf(stderr, "  %s\n", error.what());
        }
        input.MoveTo(kScreenWidth - 1, kScreenHeight - 1);
      }
    }

    std::vector<std::string> names;
    for (const Contender& contender : contenders) names.push_back(contender.name);
    ResultTable table(names);
    const auto median = [](const Summary& s) { return s.median; };
    const auto minimum = [](const Summary& s) { return s.minimum; };
    const auto p90 = [](const Summary& s) { return s.p90; };
    table.AddRow("start to first frame, median (ms)", Column(samples, median, &Samples::firstFrameMs), 0);
    table.AddRow("start to first frame, min (ms)", Column(samples, minimum, &Samples::firstFrameMs), 0);
    table.AddRow("peak RSS at first frame, median (MiB)", Column(samples, median, &Samples::peakMiB), 1);
    table.AddRow("pan step, median (ms)", Column(samples, median, &Samples::panStepMs), 2);
    table.AddRow("pan step, p90 (ms)", Column(samples, p90, &Samples::panStepMs), 2);
    std::cout << '\n';
    table.Print(std::cout);

    bool failed = false;
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      if (samples[i].failure.empty()) continue;
      std::cout << "\n" << contenders[i].name << " failed: " << samples[i].failure << '\n';
      failed = true;
    }
    std::cout << "\nAll three embed the same picture with the same resource mechanism. A pan step runs from\n"
                 "just before the XTest move to the read-back that first shows the moved picture; the\n"
                 "move's round trip and the read-back cost the same for every program, so compare ratios.\n";
    return failed ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pryn_bench: %s\n", error.what());
    return 2;
  }
}
