// Real input events for end-to-end tests, sent through the X server's XTest extension
// so the program receives them exactly as it would from a mouse.
//
// Implements: moving the pointer to a root position, pressing and releasing a mouse
// button, and typing keys on the keyboard (to whichever window has the keyboard
// focus); each call returns after the server has handled the event.
// Leaves out: scroll wheels, and characters the server's keyboard map has no key for.
#pragma once

struct _XDisplay;

// A connection of the test's own that injects pointer events.
class XInput {
 public:
  // Connects to `display`, or to DISPLAY when null. Throws std::runtime_error when
  // no connection can be made or the server lacks the XTest extension.
  explicit XInput(const char* display = nullptr);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // Moves the pointer to (x, y) in root-window pixels.
  void MoveTo(int x, int y);

  // Presses mouse button `button` (1 left, 2 middle, 3 right) where the pointer is.
  void Press(unsigned int button);

  // Releases mouse button `button`.
  void Release(unsigned int button);

  // Presses and releases the key of each character of `text` (letters, digits and
  // spaces; capitals with Shift held).
  void Type(const char* text);

  // Presses and releases the key named `keysym` (an X keysym name, e.g. "Tab"), with
  // Shift held when `shift`.
  void Key(const char* keysym, bool shift = false);

 private:
  _XDisplay* display_ = nullptr;
};
