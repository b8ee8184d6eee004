// Forms: top-level windows whose layout comes from a form resource.
//
// Implements: reading the form resource named after the class ("TFORM3" for TForm3)
// once construction is complete (AfterConstruction, called by whoever creates the
// form: TApplication::CreateForm), then OnCreate; scaling from the resource's
// PixelsPerInch to the density of the monitor the window opens on, and again, without
// drift, when the window moves to a monitor of another density (WM_DPICHANGED: the new
// density in WParam's low word, and in LParam the window rectangle the system suggests,
// screen pixels, or null to keep the window's place and take its client size as it is
// now); Caption as the window title; ClientWidth and
// ClientHeight; Show and Close (closing the main form ends the application).
// Leaves out: MDI, modal forms, borders and border icons, form state (maximised...),
// OnClose/OnDestroy and the other form events, TScrollingWinControl's scrolling.
#pragma once

#include "TScaledSize.h"
#include "TWinControl.h"

namespace Vcl {

class TForm : public TWinControl {
 public:
  VCL_CLASS_NAME(TForm)

  explicit TForm(TComponent* AOwner);

  // Reads the form resource, then runs OnCreate. C++ cannot read into a derived
  // class's fields from a base constructor, so this runs once the whole object exists.
  virtual void AfterConstruction();

  // Shows the form, making every window it needs.
  void Show();
  // Asks the form to close; closing the main form ends the application's message loop.
  void Close();

  // The pixel density the form's sizes and fonts are at now, device pixels per inch.
  int CurrentPPI() const { return FCurrentPPI; }
  // Scales the controls' bounds and every font from CurrentPPI to NewPPI and lays the
  // controls out again; the form's own size is the window's business (WM_DPICHANGED).
  void ScaleForPPI(int NewPPI);
  // The client size the form takes at NewPPI: its own, scaled by the rule its controls
  // are, so that a change there and back gives the size it had.
  void ScaledClientSize(int NewPPI, int* width, int* height) const;

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;

  TNotifyEvent OnCreate;
  // Pixel density the form resource's sizes were written at.
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool OldCreateOrder = false;

 private:
  // The system's density messages other than WM_DPICHANGED (Windows: the window size
  // for a density the window is about to move to); true when handled.
  bool WMDensityMessage(TMessage& Message);

  int FCurrentPPI = 96;
  TScaledSize FScaledClient[2];  // width, height
};

}  // namespace Vcl
