/*
 * Reads windows and pixels back over one Xlib connection, opened by the constructor and closed by
 * the destructor. GrabWindow turns a window id into a root rectangle through ClientOrigin and
 * ClientSize and hands it to GrabRoot, which checks it against Size and converts the pixels with
 * Channel. Two searches walk the window tree with XQueryTree: FindWindowByTitle with a work list,
 * LargestDescendant by recursion. The error handler is state of the whole process, not of one
 * connection; it lets a call on a vanished window return a failure where Xlib's default handler
 * would end the program.
 */
#include "Screen.h"

#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace {

// Position of the lowest set bit of a colour mask, and the mask's width in bits.
int MaskShift(unsigned long mask) {
  int shift = 0;
  // The test for zero ends the loop for an empty mask, which gives 0; 0xF800 gives 11.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int MaskBits(unsigned long mask) {
  // With the lowest set bit moved to bit 0, the run of ones can be counted: 0xF800 becomes 0x1F,
  // so 5.
  mask >>= MaskShift(mask);
  int bits = 0;
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
  return bits;
}

// Scales one channel of an X pixel to 8 bits.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> MaskShift(mask);
  const int bits = MaskBits(mask);
  if (bits == 8) return static_cast<std::uint32_t>(value);
  const unsigned long max = (1ul << bits) - 1;
  // Adding max / 2 rounds to the nearest value. With 5 bits max is 31: 16 gives (4080 + 15) / 31 =
  // 132, and 31 gives 255.
  return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

// Xlib's handler for the errors this one does not expect.
XErrorHandler gDefaultHandler = nullptr;

// Other clients make and destroy windows while the tests look at theirs (Qt makes
// short-lived ones at start-up), so a window vanishing between listing it and asking
// about it is no error of the test: the call that asked simply fails.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return gDefaultHandler ? gDefaultHandler(display, error) : 0;
}

}  // namespace

XScreen::XScreen(const char* display) : display_(XOpenDisplay(display)) {
  if (!display_) throw std::runtime_error("cannot connect to the X server");
  XErrorHandler previous = XSetErrorHandler(IgnoreVanishedWindows);
  // A second XScreen gets this very handler back as the previous one; storing it would make the
  // handler call itself without end.
  if (previous != IgnoreVanishedWindows) gDefaultHandler = previous;
}

XScreen::~XScreen() { XCloseDisplay(display_); }

RootSize XScreen::Size() const {
  const int screen = DefaultScreen(display_);
  return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::vector<std::uint32_t> XScreen::GrabRoot(int x, int y, int w, int h) const {
  const RootSize size = Size();
  // XGetImage answers a rectangle outside the screen with a BadMatch error, which the handler
  // above does not swallow, so it is refused here first. A rectangle that ends exactly at the edge
  // passes.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > size.width || y + h > size.height)
    throw std::out_of_range("the rectangle to grab is not on the screen");
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const unsigned long p = XGetPixel(image, column, row);
      // The masks come with the image, so other channel layouts work too: a 5-6-5 pixel 0xF800
      // becomes 0xFF0000.
      pixels.push_back(Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                       Channel(p, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return pixels;
}

RootPoint XScreen::ClientOrigin(unsigned long window) const {
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translating the window's own (0, 0) gives root coordinates at any nesting depth, also when a
  // window manager has put the window inside a frame.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y};
}

RootSize XScreen::ClientSize(unsigned long window) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) throw std::runtime_error("no such window");
  return {attributes.width, attributes.height};
}

std::vector<std::uint32_t> XScreen::GrabWindow(unsigned long window) const {
  const RootPoint origin = ClientOrigin(window);
  const RootSize size = ClientSize(window);
  // Whatever covers the window on screen is in the result too, and a window partly off the screen
  // makes GrabRoot throw.
  return GrabRoot(origin.x, origin.y, size.width, size.height);
}

std::string XScreen::TitleOf(unsigned long window) const {
  const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so at most 4096 bytes of the title are read.
  if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  // Reached when _NET_WM_NAME is absent, empty or not UTF-8 text; the older WM_NAME then decides.
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

unsigned long XScreen::FindWindowByTitle(const std::string& title, bool prefix) const {
  std::vector<Window> pending{DefaultRootWindow(display_)};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since it was listed is skipped and the search goes on.
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) continue;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      // The title is asked for only when the window is viewable, which in X means that its
      // ancestors are mapped as well.
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
          (prefix ? TitleOf(children[i]).rfind(title, 0) == 0 : TitleOf(children[i]) == title)) {
        const Window found = children[i];
        XFree(children);
        return found;
      }
      // Windows that do not match are searched later, so a client inside an untitled frame is
      // still found.
      pending.push_back(children[i]);
    }
    if (children) XFree(children);
  }
  return 0;
}

void XScreen::Sync() const { XSync(display_, False); }

namespace {

// The largest mapped descendant of `window` and its area, the deepest of equal ones.
std::pair<Window, long> Largest(Display* display, Window window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // An area of -1 lets the first mapped child win, whatever its size; the id 0 remains when there
  // is none.
  std::pair<Window, long> best{0, -1};
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return best;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    // Nothing below an unmapped window can be viewable, so its whole subtree is left out.
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    const long area = static_cast<long>(a.width) * a.height;
    if (area > best.second) best = {children[i], area};
    const auto below = Largest(display, children[i]);
    // The >= prefers the deeper window on a tie: an 800x600 child that fills its 800x600 parent
    // replaces it.
    if (below.second >= best.second) best = below;
  }
  if (children) XFree(children);
  return best;
}

}  // namespace

unsigned long XScreen::LargestDescendant(unsigned long window) const { return Largest(display_, window).first; }
