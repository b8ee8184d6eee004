// Inside the stand-in only: what the process does when its display connection is lost
// (the X server or the Wayland compositor ends, a forwarded display drops, the client
// is killed).
//
// Implements: the end of the process on a lost X11 connection, whichever thread finds
// it: one line on standard error and exit code 1, as Qt's own X11 back end does when
// its event loop finds the connection broken. Xlib's default ends the process with
// exit(), on the thread that found the loss; when that is a thread other than the GUI
// thread (the start-up thread making the GL context), the process-wide exit handlers
// then run while the GUI thread still runs Qt code, and the process crashes on its way
// out. So a thread other than the GUI thread, or the GUI thread while another thread
// uses the connection, ends the process without running the exit handlers (_exit).
// Mesa's GLX (Debian 12) and Qt 6.4's X11 back end (also while it sets its connection
// up, inside the application object's constructor) read replies that never came, and
// fault, when the connection broke in between: a fault on any thread once the
// connection is broken (or the X server has closed its socket, though its last bytes
// may still be unread) ends the process as the loss does. Any other fault goes on to
// the handler that was there before (the default: a crash, with a core). SIGPIPE is
// ignored, so that a write to a closed connection is a loss that libxcb reports, not
// the end of the process. While another thread uses the display, a watch ends the
// process too once the connection is broken, should libxcb leave the GUI thread
// spinning in a wait that nothing above ever hears of.
// On Wayland, Qt's back end says the loss and ends the process itself, on the thread
// that found it; here its line is said once, nothing else is said once the compositor
// has hung up, and the process ends without the exit handlers where exit() is not
// safe, as on X11.
// Leaves out: X servers reached over TCP, whose loss during Qt's set-up is not told
// from other faults.
#pragma once

class QString;

namespace Native {

// Whether `message` is Qt's own line saying that its display connection is lost (on
// X11 or Wayland), after which Qt ends the process.
bool SaysConnectionLost(const QString& message);

// Called on the GUI thread right before Qt's application object is made: from then on
// a fault once the X server has closed the connection is the connection's loss.
void WatchQtStart();

// Installs the handling above on Qt's X11 connection, if the program runs on X11.
// Called once, on the GUI thread, right after Qt's application object is made.
void WatchDisplayConnection();

// Held for a thread other than the GUI thread while it may use the display connection
// (through the GL driver): made before the thread starts, destroyed when it is done
// with the display. A lost connection found meanwhile, on any thread, ends the process
// without running the exit handlers.
class TDisplayUser {
 public:
  TDisplayUser();
  ~TDisplayUser();
  TDisplayUser(const TDisplayUser&) = delete;
  TDisplayUser& operator=(const TDisplayUser&) = delete;
};

// Held by the thread that starts the GL driver, around that start: what is written to
// standard error meanwhile (the driver's own lines, Mesa's among them, which it says
// when the display goes while it sets up) is held back, and said when the start is
// over unless the display connection is lost by then; the program's line about the
// loss goes straight to standard error. One at a time; another made meanwhile holds
// nothing.
class THeldStandardError {
 public:
  THeldStandardError();
  ~THeldStandardError();
  THeldStandardError(const THeldStandardError&) = delete;
  THeldStandardError& operator=(const THeldStandardError&) = delete;

 private:
  int held_ = -1;  // the pipe's end it is read from; -1 when nothing is held
};

}  // namespace Native
