// The main form: the picture panel, a status bar, and a notebook page whose memo
// says how to pan. Its layout and event bindings are in Unit1.dfm.
#pragma once

#include "ImagePanel.h"
#include "TForm.h"
#include "TMemo.h"
#include "TStatusBar.h"
#include "TTabbedNotebook.h"

class TForm3 : public Vcl::TForm {
 public:
  VCL_CLASS_NAME(TForm3)

  explicit TForm3(Vcl::TComponent* Owner);

  // Published: bound by name from the form resource.
  TPanel* Panel1 = nullptr;
  Vcl::TStatusBar* StatusBar1 = nullptr;
  Vcl::TTabbedNotebook* TabbedNotebook1 = nullptr;
  Vcl::TMemo* Memo1 = nullptr;

  // Sets the view defaults: scale 1, offset 0.
  void FormCreate(Vcl::TObject* Sender);
  // Any button going down over the panel begins a drag there.
  void Panel1MouseDown(Vcl::TObject* Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);
  // Any button going up ends the drag.
  void Panel1MouseUp(Vcl::TObject* Sender, Vcl::TMouseButton Button, Vcl::TShiftState Shift, int X, int Y);
  // Nothing: the panel pans on the raw mouse-move message, before this event.
  void Panel1MouseMove(Vcl::TObject* Sender, Vcl::TShiftState Shift, int X, int Y);

  void DefinePublished(Vcl::TPublished& published) override;

 protected:
  // Makes the form's window, then binds a drawing surface to the panel's window and
  // uploads the picture into the panel's device bitmap; the panel does the same again
  // whenever it finds the graphics device lost.
  void CreateWnd() override;
};

extern TForm3* Form3;
