// Value types and event types of the controls.
//
// Implements: TAlign, TMouseButton, TShiftState, and the event types TNotifyEvent,
// TMouseEvent and TMouseMoveEvent (closures the form reader binds to a form's methods).
// Leaves out: keyboard, drag-and-drop and gesture events.
#pragma once

#include <functional>

namespace Vcl {

class TObject;

// How a control is placed in its parent: laid out in the order top, bottom, left,
// right, then client, each taking its edge of the space left by the ones before.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The positions and sizes a form resource may give a control or a font, in pixels:
// the window system carries client coordinates in 16 bits each, signed, so a control
// larger or further out than that could not be told where the mouse is. Anything
// beyond is an error in the resource, never a size that overflows the layout.
constexpr int kMinControlPosition = -32768;
constexpr int kMaxControlPosition = 32767;
constexpr int kMaxControlSize = 32767;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// The set of keys and buttons held during a mouse event.
class TShiftState {
 public:
  TShiftState() = default;
  TShiftState& operator<<(TShiftStateItem item) {
    bits_ |= 1u << item;
    return *this;
  }
  bool Contains(TShiftStateItem item) const { return (bits_ & (1u << item)) != 0; }
  friend bool operator==(TShiftState, TShiftState) = default;

 private:
  unsigned bits_ = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Client coordinates X, Y are in client pixels.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

}  // namespace Vcl
