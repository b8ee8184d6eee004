// One start of one program under the benchmark: started on the benchmark's X server,
// timed to its first frame, its peak memory read, panned one pixel at a time with real
// pointer events, and closed.
//
// Implements: the three measurements on any program whose window shows the picture
// with its top-left at the client area's top-left and pans it with a left-button drag.
// Leaves out: window managers (none runs on the benchmark's server, so a window shows
// where it asks to be and is never decorated) and scale factors other than 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PanStrip.h"

class ReferencePicture;
class RunningProgram;
class XInput;
class XScreen;

// A program the benchmark measures.
struct Contender {
  std::string name;        // its column in the table
  std::string executable;  // path
  std::string title;       // the title of the window that shows the picture
};

// The image panel's size in client pixels: the part of each window the benchmark reads.
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;

// One running instance of a contender; killed if still running when destroyed.
class MeasuredProgram {
 public:
  // Remembers where to run `contender`; nothing starts yet. The references must
  // outlive this object.
  MeasuredProgram(const Contender& contender, const std::string& display, const XScreen& screen, XInput& input,
                  const ReferencePicture& picture);
  ~MeasuredProgram();
  MeasuredProgram(const MeasuredProgram&) = delete;
  MeasuredProgram& operator=(const MeasuredProgram&) = delete;

  // Starts the program and returns the milliseconds from just before the process is
  // made until a few probe pixels of its panel show the picture's pixels. Throws
  // std::runtime_error, with what the program said, when that takes over 60 s or the
  // program ends first.
  double StartToFirstFrameMs();

  // The program's peak resident memory so far (VmHWM), in MiB (2^20 bytes).
  double PeakResidentMiB() const;

  // Empty when the whole panel shows the picture exactly, its top-left at the panel's
  // top-left; otherwise where it first differs (the program's figures then do not
  // compare with the others').
  std::string WholePanelDifference() const;

  // Presses the left button in the panel and moves the pointer `steps` times, one
  // client pixel to the left each time; for each move, the milliseconds from just
  // before the move until `strip` shows the picture one pixel further left. Releases
  // the button. Throws std::runtime_error when a frame has not come after 10 s.
  std::vector<double> PanStepsMs(int steps, const PanStrip& strip);

  // Asks the window to close as a window manager would; the exit code, or -1 when the
  // program is still running after 10 s (it is then killed).
  int Close();

 private:
  bool ProbesShowPicture() const;
  std::string Describe(const std::string& what);

  Contender contender_;
  std::string display_;
  const XScreen& screen_;
  XInput& input_;
  const ReferencePicture& picture_;
  std::unique_ptr<RunningProgram> program_;
  unsigned long window_ = 0;
  int pid_ = -1;
};
