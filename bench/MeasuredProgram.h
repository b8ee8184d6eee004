// One start of one program under the benchmark: started on the benchmark's X server,
// timed to its first frame, its peak memory read, panned one pixel at a time with real
// pointer events, and closed.
//
// Implements: the three measurements on any program whose window shows the picture
// with its top-left at the client area's top-left and pans it with a left-button drag.
// Leaves out: window managers (none runs on the benchmark's server, so a window shows
// where it asks to be and is never decorated) and scale factors other than 1.
//
// When the whole picture is on the device: a program that uploads after its first frame
// and reports its start-up phases says when its device drew its first frame, which it
// does once every tile is up; one that reports none is read from outside: it gives the
// picture's file pages back at that moment, so its resident file pages fall by most of
// the picture's 56 MiB.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PanStrip.h"

class ReferencePicture;
class RunningProgram;
class XInput;
class XScreen;

// A program the benchmark measures.
struct Contender {
  std::string name;                    // its column in the table
  std::string executable;              // path
  std::string title;                   // the title of the window that shows the picture
  std::vector<std::string> arguments;  // its command line after the executable
  // The title only begins with `title` and goes on with "x,y", where the program shows
  // the picture's top-left in its window (feh centres a picture larger than the window).
  bool offsetInTitle = false;
  // The program puts the picture on the device a part at a time after its first frame
  // and then gives the picture's file pages back (Pryn); others have it all up at
  // their first frame.
  bool uploadsAfterFirstFrame = false;
  // Whether its pan can be timed: feh pans with the left button too, but under XTest
  // it takes up a drag only now and then, so its pan rows stay empty.
  bool pans = true;
  // Whether it reports its start-up phases (Qt's logging category "pryn.startup"),
  // which the driver then turns on.
  bool reportsStartup = false;
};

// The image panel's size in client pixels: the part of each window the benchmark reads.
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;

// One running instance of a contender; killed if still running when destroyed.
class MeasuredProgram {
 public:
  // Remembers where to run `contender`; nothing starts yet. The references must
  // outlive this object. When `allocationCounter` names the counting preload, the
  // program runs with it and its heap allocations can be read.
  MeasuredProgram(const Contender& contender, const std::string& display, const XScreen& screen, XInput& input,
                  const ReferencePicture& picture, const std::string& allocationCounter = {});
  ~MeasuredProgram();
  MeasuredProgram(const MeasuredProgram&) = delete;
  MeasuredProgram& operator=(const MeasuredProgram&) = delete;

  // Starts the program and returns the milliseconds from just before the process is
  // made until a few probe pixels of its panel show the picture's pixels. Throws
  // std::runtime_error, with what the program said, when that takes over 60 s or the
  // program ends first.
  double StartToFirstFrameMs();

  // How often the probes were read back until the first frame showed, in milliseconds
  // from the start of one read-back to the next, on average over that start.
  double SampleIntervalMs() const { return sampleIntervalMs_; }

  // The time the program's threads have been running on a processor so far, in ms.
  double ProcessorMs() const;

  // The program's peak resident memory so far (VmHWM), in MiB (2^20 bytes).
  double PeakResidentMiB() const;

  // The program's resident memory now (VmRSS), in MiB.
  double ResidentMiB() const;

  // The program's resident memory once it has settled: VmRSS read until it stops
  // falling (a program may give back more than the picture's pages when the picture is
  // up, one part after the other), at most a fraction of a second; in MiB.
  double SettledResidentMiB() const;

  // Where the program shows the picture's top-left, in client pixels, before any pan.
  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

  // Empty when the whole panel shows the picture exactly, its top-left where the
  // program first showed it and `panned` pixels further left; otherwise where it first
  // differs (the program's figures then do not compare with the others').
  std::string WholePanelDifference(int panned) const;

  // Presses the left button in the panel and moves the pointer `steps` times, one
  // client pixel to the left each time, after `panned` such moves already made; for
  // each move, the milliseconds from just before the move until `strip` shows the
  // picture one pixel further left. Releases the button. When `whileUploading` is
  // given, it receives for each step whether the program was still putting the picture
  // on the device when the step began. Throws std::runtime_error when a frame has not
  // come after 10 s.
  std::vector<double> PanStepsMs(int steps, const PanStrip& strip, int panned = 0,
                                 std::vector<bool>* whileUploading = nullptr);

  // Heap allocations the program made so far, and the bytes it asked for; zeros when
  // it is not counted (see the constructor).
  struct Allocations {
    double count = 0;
    double bytes = 0;
  };
  Allocations AllocationsSoFar() const;

  // Waits until the whole picture is on the device, and returns the milliseconds from
  // the start until then: for a program that uploads after its first frame, the moment
  // it reports its device's first frame (or, reporting nothing, its picture's file
  // pages go back to the system); for others, the first frame.
  // Throws std::runtime_error when that has not happened 20 s after the start.
  double StartToAllUploadedMs();

  // The start-up phases the program reported, in its order, each with the milliseconds
  // from the start to its end; empty for a program that reports none. Complete once
  // the program has ended (Close).
  std::vector<std::pair<std::string, double>> StartupPhasesMs();

  // Asks the window to close as a window manager would; the exit code, or -1 when the
  // program is still running after 10 s (it is then killed).
  int Close();

 private:
  bool ProbesShowPicture() const;
  std::string Describe(const std::string& what);
  // Whether the whole picture is on the device, checked now (see StartToAllUploadedMs).
  bool AllUploaded();
  // A memory figure of /proc/PID/status (given there in kB), in MiB.
  double StatusMiB(const std::string& field) const;
  // The program's resident file pages (shared, from statm), in MiB.
  double FileResidentMiB() const;

  Contender contender_;
  std::string display_;
  const XScreen& screen_;
  XInput& input_;
  const ReferencePicture& picture_;
  std::unique_ptr<RunningProgram> program_;
  unsigned long window_ = 0;
  int pid_ = -1;
  std::string allocationCounter_;
  std::string countFile_;                    // the counters the preload writes into
  const std::uint64_t* counters_ = nullptr;  // mapped from countFile_
  int baseX_ = 0;
  int baseY_ = 0;
  std::chrono::steady_clock::time_point start_;
  double firstFrameMs_ = 0;
  double sampleIntervalMs_ = 0;
  double mostFileMiB_ = 0;     // the most file pages seen resident since the first frame
  double allUploadedMs_ = -1;  // from the start; negative until seen
};
