// Windowed controls: controls with a native window, children, and alignment.
//
// Implements: Handle (reading it makes the window, and its parent's, if missing),
// the virtual CreateWnd / CreateWindowHandle / DestroyWnd, RecreateWnd, child controls
// laid out by Align (top, bottom, left, right, client), TabOrder, and the inherited
// handling of WM_SIZE (lay out the children, except while minimised), WM_PAINT
// (validate; subclasses paint their look), WM_ERASEBKGND (fill with Color) before the
// default processing, the window's accessible name (the caption, or else the
// control's name), and the tab order: TabStop and TabOrder give the controls Tab and
// Shift+Tab move between (FindNextControl); the backend moves the focus along it and
// gives it back to the control that had it when the form is activated again.
// Leaves out: focus calls (SetFocus, CanFocus, ActiveControl), scrolling, window styles
// and parameters.
#pragma once

#include <vector>

#include "TControl.h"
#include "Windows.h"

namespace Vcl {

class TWinControl : public TControl {
 public:
  VCL_CLASS_NAME(TWinControl)

  explicit TWinControl(TComponent* AOwner);
  // Destroys the child controls, then the window.
  ~TWinControl() override;

  // The native window; made now, with its parent's, if it does not exist yet.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Makes the window, and those of all children, if they do not exist yet.
  void HandleNeeded();
  // Destroys the window (children's first) and makes it again, as after a change of
  // window parameters; CreateWnd runs again.
  void RecreateWnd();

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(index); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  // Lays out the aligned children in the client area.
  void Realign();
  // Holds the layout of this control and of every windowed control in it (Realign does
  // nothing, and controls placed by alignment are not moved) until as many EnableAlign
  // calls; EnableAlign lays nothing out itself.
  void DisableAlign();
  void EnableAlign();

  void SetBounds(int left, int top, int width, int height) override;
  // The client area's size: that of the window itself when the device draws it, whose
  // size in device pixels rounding may have made a pixel larger or smaller than the
  // control's at a fractional scale factor; else the control's.
  int ClientWidth() const override;
  int ClientHeight() const override;
  void Repaint() override;
  void Invalidate() override;
  void WndProc(TMessage& Message) override;
  void ChangeScale(int M, int D) override;
  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

  // The next control Tab (forward) or Shift+Tab reaches from `current` among the
  // tab-stop controls inside this one that show with it, round the end; null when
  // there is none. From null: the first (or, backwards, the last). The controls go by
  // TabOrder within each parent, a control before the controls inside it (a notebook's
  // tabs before its page), as the system's dialog manager walks a dialog.
  TWinControl* FindNextControl(TWinControl* current, bool forward);
  // The control that takes the focus when nothing inside this one had it: the first
  // tab stop that holds no other, as a tabbed dialog starts in its page rather than on
  // its tabs; null when there is none.
  TWinControl* FirstFocusControl();
  // The tab-stop controls inside this one in the order Tab visits them, with (false)
  // or without (true) those that do not show with it (Visible, theirs and their
  // parents') or have no window yet.
  std::vector<TWinControl*> TabOrderList(bool shownOnly);
  int TabOrder = -1;
  // Whether Tab stops at the control.
  bool TabStop = false;

 protected:
  // Makes the native window (calls CreateWindowHandle) and applies the control's state to it.
  virtual void CreateWnd();
  // Makes the native window itself; classes whose window is a system or toolkit control make it here.
  virtual HWND CreateWindowHandle(HWND parentWindow);
  // Destroys the native window; the children's are gone already.
  virtual void DestroyWnd();
  // Paints the control's look in `area` (client pixels) during WM_PAINT; the default paints nothing.
  virtual void PaintWindow(const RECT& area);
  // Paints the background the system's visual style gives the control into `dc`, in
  // place of its Color, during WM_ERASEBKGND; false, painting nothing, when it gives
  // none (the default).
  virtual bool PaintStyledBackground(HDC dc);
  // The part of the client area the aligned children share (client pixels).
  virtual TRect AlignRect();
  // Places the aligned children; the default lays them out by Align.
  virtual void AlignControls(TRect rect);
  // Sends the message on to the native window's own processing.
  void DefaultHandler(TMessage& Message) override;
  void PropertiesChanged() override;
  // Applies caption, colour and font to the native window: a top-level window's title
  // is its caption; a child window's accessible name its caption, or else its name.
  virtual void UpdateWindowLook();
  // After the children were scaled to another pixel density: gives every window in the
  // tree its new bounds and font (a child of ParentFont takes its parent's again) and
  // lays the children out.
  void ApplyScaledLook();
  // Lays out the children again, and theirs, all the way down.
  void RealignAll();

  HWND FHandle = nullptr;
  std::vector<TControl*> FControls;

 private:
  void CreateHandle();
  void DestroyHandle();
  void PushBounds();
  // The system's side (vcl/qt/TWinControl.cpp, vcl/win32/TWinControl.cpp):
  // ClientWidth, ClientHeight and CreateWindowHandle above, and the following. The
  // paint session and the background, as the backend's system has them; each returns
  // whether the message is fully handled (true) or goes on to the default processing
  // (false).
  bool WMPaint(TMessage& Message);
  bool WMEraseBkgnd(TMessage& Message);
  // Any other message, as the backend's system needs it handled: on Windows the
  // keyboard focus (Tab and Shift+Tab in a tab-stop control, the focus kept over a
  // top-level window's deactivation) and the layout after a change of the desktop's
  // look; returns whether the message is fully handled.
  bool WMSystemMessage(TMessage& Message);
  // The window's colour and font, as the backend's system keeps them.
  void ApplyColorAndFont();
  // Adds the tab-stop controls inside this one, in tab order, to `list`.
  void GetTabOrderList(std::vector<TWinControl*>& list, bool shownOnly);
  // The tab stops or their order may have changed: the top-level control's backend
  // hears of the whole order again (ApplyTabOrder).
  void TabOrderChanged();
  // The system's side: the top-level control's tab stops in tab order, hidden ones
  // included, after any change. On Qt they become the window's focus chain, and the
  // first focus goes to FirstFocusControl while the window has none; on Windows, where
  // Tab walks FindNextControl as it is pressed, nothing is kept.
  void ApplyTabOrder(const std::vector<TWinControl*>& order);

  int FAlignLevel = 0;      // nesting of Realign
  int FPlacedByParent = 0;  // the parent is placing this control: no need to tell it of the move
};

}  // namespace Vcl
