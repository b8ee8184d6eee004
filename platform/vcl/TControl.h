// Controls: components with a place in a parent, a caption, and mouse events.
//
// Implements: Parent, bounds (Left, Top, Width, Height in device pixels), Align,
// Caption, Visible, Color, Font (or the parent's: ParentFont), the mouse events
// OnMouseDown / OnMouseUp / OnMouseMove raised from window messages by the inherited
// WndProc, mouse capture while any button is held (csCaptureMouse; a lost capture
// counts as the button's release), Repaint and
// Invalidate, and scaling of sizes read at 96 DPI (ChangeScale).
// Leaves out: non-windowed controls drawn on their parent (every control here has its
// own window), hints, actions, anchors, constraints, docking, keyboard events.
#pragma once

#include "ControlTypes.h"
#include "Messages.h"
#include "SystemTypes.h"
#include "TComponent.h"
#include "TFont.h"
#include "TScaledSize.h"

namespace Vcl {

class TWinControl;

class TControl : public TComponent {
 public:
  VCL_CLASS_NAME(TControl)

  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  void SetParentComponent(TComponent* parent) override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Moves and sizes the control in its parent's client area (device pixels).
  virtual void SetBounds(int left, int top, int width, int height);
  // Client area size in device pixels; the whole control unless it has a border.
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }
  virtual void SetClientSize(int width, int height) { SetBounds(FLeft, FTop, width, height); }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& caption);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFont& Font() { return FFont; }
  // Whether the control takes its parent's font when its window is made; reading
  // any Font property clears it, as the platform does.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool parentFont) { FParentFont = parentFont; }

  // The window procedure: every message for the control arrives here first. The
  // inherited handling raises the mouse events and does the platform's work.
  virtual void WndProc(TMessage& Message);

  // Paints the whole control now; returns once it is painted.
  virtual void Repaint();
  // Marks the whole control for painting later.
  virtual void Invalidate();

  // Scales bounds and font from one pixel density to another (M/D). Each size is
  // scaled from the value it was last given, so that going to a density and back
  // restores it exactly (TScaledSize).
  virtual void ChangeScale(int M, int D);

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  // Whether a button going down captures the mouse until the last held button goes up.
  bool FCaptureMouse = false;

  virtual void MouseDown(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseMove(TShiftState shift, int X, int Y);
  // The handling of messages the control's class does not take itself.
  virtual void DefaultHandler(TMessage&) {}
  // Called when the caption, colour, font or visibility changed.
  virtual void PropertiesChanged() {}
  // Asks the parent to lay out its children again.
  void RequestAlign();
  // Scales the font's height alone, by the rule of ChangeScale.
  void ScaleFont(int M, int D);

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  String FCaption;
  bool FVisible = true;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FParentFont = true;

 private:
  friend class TWinControl;  // keeps FParent in step with its list of children

  void MouseMessage(TMessage& Message);
  // WM_CAPTURECHANGED: `gainer` now holds the mouse capture.
  void CaptureLost(HWND gainer);

  TScaledSize FScaledBounds[4];  // left, top, width, height
  TScaledSize FScaledFontHeight;

  bool FMouseCaptured = false;           // this control took the capture and still holds it
  TMouseButton FCaptureButton = mbLeft;  // the button whose press took it
  TPoint FLastMousePos;                  // client pixels, from the last mouse message
};

}  // namespace Vcl
