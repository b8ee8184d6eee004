// Reads what the X server really shows, for tests that check pixels on screen.
//
// Implements: a connection of the test's own to the X server named by DISPLAY,
// read-back of the root window's pixels (XGetImage, so what every window has
// presented, not what a renderer believes it drew), window geometry in root
// coordinates, and finding a top-level window by its title.
// Leaves out: screens other than the default one and depths other than TrueColor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

// A point or a size in root-window pixels (device pixels of the X screen).
struct RootPoint {
  int x = 0;
  int y = 0;
};
struct RootSize {
  int width = 0;
  int height = 0;
};

// One connection to the X server, kept for the object's lifetime.
class XScreen {
 public:
  // Connects to `display` (e.g. ":3"), or to DISPLAY when null. Throws
  // std::runtime_error when no connection can be made.
  explicit XScreen(const char* display = nullptr);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  // The root window's size.
  RootSize Size() const;

  // Pixels of the root rectangle (x, y, w, h) as 0xRRGGBB, row by row from the top.
  // Throws std::out_of_range when the rectangle does not lie on the screen.
  std::vector<std::uint32_t> GrabRoot(int x, int y, int w, int h) const;

  // Where the top-left pixel of `window`'s client area (X window id) lies on the root window.
  RootPoint ClientOrigin(unsigned long window) const;

  // Size of `window`'s client area.
  RootSize ClientSize(unsigned long window) const;

  // The client area of `window` as GrabRoot returns it.
  std::vector<std::uint32_t> GrabWindow(unsigned long window) const;

  // The first mapped window below the root whose title (_NET_WM_NAME or WM_NAME)
  // equals `title`, or with `prefix` true begins with it; 0 when there is none.
  unsigned long FindWindowByTitle(const std::string& title, bool prefix = false) const;

  // The mapped window below `window` (its children, theirs and so on) with the largest
  // area, the deepest of equally large ones; 0 when it has no mapped descendant. For a
  // native child window such as an OpenGL surface inside a top-level window.
  unsigned long LargestDescendant(unsigned long window) const;

  // The window's title (_NET_WM_NAME or WM_NAME); empty when it has none.
  std::string Title(unsigned long window) const { return TitleOf(window); }

  // Waits until the server has handled every request sent on this connection.
  void Sync() const;

  _XDisplay* Display() const { return display_; }

 private:
  std::string TitleOf(unsigned long window) const;

  _XDisplay* display_ = nullptr;
};
