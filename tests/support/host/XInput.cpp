/*
 * Injects pointer and keyboard input into an X server through XTest, over one connection that the
 * constructor opens and the destructor closes. The constructor checks for the extension once, so
 * the other methods use it unchecked. Text and named keys are first resolved to keysyms and then
 * share one press-and-release helper.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <stdexcept>
#include <string>

XInput::XInput(const char* display) : display_(XOpenDisplay(display)) {
  if (!display_) throw std::runtime_error("cannot connect to the X server");
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // A constructor that throws runs no destructor, so this path closes the connection itself.
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no XTest extension");
  }
}

XInput::~XInput() { XCloseDisplay(display_); }

void XInput::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XInput::Press(unsigned int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XSync(display_, False);
}

void XInput::Release(unsigned int button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

namespace {

// Presses and releases the key that makes `keysym`, with Shift held when `shift`.
void Tap(_XDisplay* display, KeySym keysym, bool shift) {
  const KeyCode key = XKeysymToKeycode(display, keysym);
  if (key == 0) throw std::runtime_error("the keyboard map has no key for keysym " + std::to_string(keysym));
  const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
  // Shift goes down before the key and up after it; left held, it would alter later keys too.
  if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
  XSync(display, False);
}

}  // namespace

void XInput::Type(const char* text) {
  for (const char* c = text; *c; ++c) {
    // Tap adds Shift itself, so 'A' is looked up as "a" and sent with shift true. Punctuation
    // keysyms have word names, so "." throws here, after the characters before it were typed.
    const char lower[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(*c))), 0};
    const KeySym keysym = *c == ' ' ? XK_space : XStringToKeysym(lower);
    if (keysym == NoSymbol) throw std::runtime_error(std::string("no keysym for '") + *c + "'");
    Tap(display_, keysym, std::isupper(static_cast<unsigned char>(*c)) != 0);
  }
}

void XInput::Key(const char* keysym, bool shift) {
  const KeySym symbol = XStringToKeysym(keysym);
  if (symbol == NoSymbol) throw std::runtime_error(std::string("no keysym named ") + keysym);
  Tap(display_, symbol, shift);
}
