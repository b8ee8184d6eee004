/*
 * Places a control in its parent and turns window messages into mouse events. The setters for
 * bounds and looks store a value, then call PropertiesChanged, RequestAlign or both. Mouse
 * messages pass from WndProc through MouseMessage to the virtual MouseDown, MouseUp and MouseMove,
 * which call the event handlers. A press may take the mouse capture; an ordinary release and
 * CaptureLost both end it through FMouseCaptured, so one press is not released twice. ReadProperty
 * writes the fields directly, without those notifications.
 */
#include "TControl.h"

#include <algorithm>

#include "TReader.h"
#include "TWinControl.h"
#include "Windows.h"

namespace Vcl {

namespace {

TShiftState ShiftFrom(WPARAM keys, bool isDouble) {
  TShiftState shift;
  if (keys & MK_SHIFT) shift << ssShift;
  if (keys & MK_CONTROL) shift << ssCtrl;
  if (keys & MK_LBUTTON) shift << ssLeft;
  if (keys & MK_RBUTTON) shift << ssRight;
  if (keys & MK_MBUTTON) shift << ssMiddle;
  // The key flags carry no double-click bit, so the caller derives it from the message number.
  if (isDouble) shift << ssDouble;
  return shift;
}

}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  // The new parent is not stored here: TWinControl, a friend, keeps FParent in step with its child
  // list.
  FParent = nullptr;
  if (parent) parent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* parent) {
  // A parent that is not windowed is ignored, leaving the current one in place.
  if (auto* windowed = dynamic_cast<TWinControl*>(parent)) SetParent(windowed);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  RequestAlign();
}

void TControl::SetAlign(TAlign align) {
  FAlign = align;
  RequestAlign();
}

void TControl::SetCaption(const String& caption) {
  FCaption = caption;
  PropertiesChanged();
}

void TControl::SetVisible(bool visible) {
  FVisible = visible;
  PropertiesChanged();
  RequestAlign();
}

void TControl::SetColor(TColor color) {
  FColor = color;
  PropertiesChanged();
}

void TControl::RequestAlign() {
  if (FParent) FParent->Realign();
}

void TControl::Repaint() {}
void TControl::Invalidate() {}

void TControl::ChangeScale(int M, int D) {
  // Repeated integer scaling would drift: 101 by 144/96 truncates to 151, and back by 96/144 to
  // 100. Each slot keeps its own history, so the index must stay matched to its field. No layout
  // is requested here.
  FLeft = FScaledBounds[0].Rescale(FLeft, M, D);
  FTop = FScaledBounds[1].Rescale(FTop, M, D);
  FWidth = FScaledBounds[2].Rescale(FWidth, M, D);
  FHeight = FScaledBounds[3].Rescale(FHeight, M, D);
  ScaleFont(M, D);
}

void TControl::ScaleFont(int M, int D) { FFont.Height = FScaledFontHeight.Rescale(FFont.Height, M, D); }

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
      MouseMessage(Message);
      break;
    case WM_CAPTURECHANGED:
      CaptureLost(reinterpret_cast<HWND>(Message.LParam));
      break;
    default:
      break;
  }
  // Reached for handled messages too, after the mouse events have been raised.
  DefaultHandler(Message);
}

void TControl::MouseMessage(TMessage& Message) {
  // The coordinates are signed: while captured, the mouse can be left of or above the client area.
  const int x = GET_X_LPARAM(Message.LParam);
  const int y = GET_Y_LPARAM(Message.LParam);
  // Stored before any event is raised, because CaptureLost reports its release at this point.
  FLastMousePos = TPoint(x, y);
  const UINT msg = Message.Msg;
  if (msg == WM_MOUSEMOVE) {
    MouseMove(ShiftFrom(Message.WParam, false), x, y);
    return;
  }
  // Relies on the message numbers running down, up, double click for left, then right, then
  // middle. WM_RBUTTONUP (0x205) is above WM_LBUTTONDBLCLK (0x203) but not WM_RBUTTONDBLCLK
  // (0x206), so it is mbRight; (0x205 - 0x201) % 3 = 1 makes it a release.
  const TMouseButton button = msg <= WM_LBUTTONDBLCLK ? mbLeft : msg <= WM_RBUTTONDBLCLK ? mbRight : mbMiddle;
  const UINT kind = (msg - WM_LBUTTONDOWN) % 3;  // 0 down, 1 up, 2 double click
  auto* windowed = dynamic_cast<TWinControl*>(this);
  if (kind == 1) {
    // The capture lasts until the last held button goes up (WParam no longer lists it).
    const bool noneHeld = (Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
    if (noneHeld && windowed && FMouseCaptured) {
      FMouseCaptured = false;  // first, so that the capture-changed message finds nothing to end
      if (GetCapture() == windowed->Handle()) ReleaseCapture();
    }
    MouseUp(button, ShiftFrom(Message.WParam, false), x, y);
  } else {
    // Any button captures: without it, the release of a button let go outside the
    // window would go to another window, and the control would never hear it.
    if (FCaptureMouse && windowed) {
      // Only the first button held is remembered: with left down and then right, a lost capture
      // reports a left release alone.
      if (!FMouseCaptured) FCaptureButton = button;
      FMouseCaptured = true;
      if (GetCapture() != windowed->Handle()) SetCapture(windowed->Handle());
    }
    // A double click arrives as a second MouseDown with ssDouble set, not as an event of its own.
    MouseDown(button, ShiftFrom(Message.WParam, kind == 2), x, y);
  }
}

void TControl::CaptureLost(HWND gainer) {
  auto* windowed = dynamic_cast<TWinControl*>(this);
  // A cleared flag means the control released the capture itself, and its MouseUp comes from
  // MouseMessage. A null gainer with the flag still set counts as a loss.
  if (!FMouseCaptured || !windowed || gainer == windowed->Handle()) return;
  // Another window took the mouse (a task switch, a locked screen, a box, another
  // window's SetCapture), so the held button's release will never reach this control:
  // it counts as released where the mouse was last seen.
  FMouseCaptured = false;
  MouseUp(FCaptureButton, TShiftState(), FLastMousePos.X, FLastMousePos.Y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
  // Calling an empty std::function throws, so an unassigned event is skipped.
  if (OnMouseDown) OnMouseDown(this, button, shift, X, Y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, X, Y);
}

void TControl::MouseMove(TShiftState shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, shift, X, Y);
}

void TControl::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Left") {
    // A direct write: SetBounds would ask the parent for a new layout after each property.
    FLeft = reader.AsIntegerIn(value, kMinControlPosition, kMaxControlPosition);
  } else if (name == "Top") {
    FTop = reader.AsIntegerIn(value, kMinControlPosition, kMaxControlPosition);
  } else if (name == "Width") {
    FWidth = reader.AsIntegerIn(value, 0, kMaxControlSize);
  } else if (name == "Height") {
    FHeight = reader.AsIntegerIn(value, 0, kMaxControlSize);
  } else if (name == "Align") {
    FAlign = reader.AsEnum<TAlign>(value, {{"alNone", alNone},
                                           {"alTop", alTop},
                                           {"alBottom", alBottom},
                                           {"alLeft", alLeft},
                                           {"alRight", alRight},
                                           {"alClient", alClient}});
  } else if (name == "Caption") {
    FCaption = reader.AsString(value);
  } else if (name == "Visible") {
    FVisible = reader.AsBoolean(value);
  } else if (name == "Color") {
    FColor = reader.AsColor(value);
  } else if (name.rfind("Font.", 0) == 0) {
    // Drops the five characters of the prefix, so "Font.Height" reaches the font as "Height".
    FFont.ReadProperty(name.substr(5), value, reader);
    // The later property wins: ParentFont read after a Font property can turn this on again.
    FParentFont = false;
  } else if (name == "ParentFont") {
    FParentFont = reader.AsBoolean(value);
  } else if (name == "OnMouseDown") {
    OnMouseDown = reader.AsEvent<TMouseEvent>(value);
  } else if (name == "OnMouseUp") {
    OnMouseUp = reader.AsEvent<TMouseEvent>(value);
  } else if (name == "OnMouseMove") {
    OnMouseMove = reader.AsEvent<TMouseMoveEvent>(value);
  } else {
    // Names unknown here go up the class chain; TComponent takes "Name" and passes on the rest.
    TComponent::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
