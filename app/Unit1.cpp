/*
 * Binds the form resource's names to this form's members and turns the panel's mouse events into
 * ViewRules calls; pan and zoom state stays in the panel.
 */
#include "Unit1.h"

#include "PictureSetup.h"
#include "ViewRules.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(Vcl::TComponent* Owner) : Vcl::TForm(Owner) {}

void TForm3::DefinePublished(Vcl::TPublished& published) {
  published.AddField("Panel1", Panel1);
  published.AddField("StatusBar1", StatusBar1);
  published.AddField("TabbedNotebook1", TabbedNotebook1);
  published.AddField("Memo1", Memo1);
  published.AddMethod("FormCreate", this, &TForm3::FormCreate);
  published.AddMethod("Panel1MouseDown", this, &TForm3::Panel1MouseDown);
  published.AddMethod("Panel1MouseUp", this, &TForm3::Panel1MouseUp);
  published.AddMethod("Panel1MouseMove", this, &TForm3::Panel1MouseMove);
}

void TForm3::FormCreate(Vcl::TObject*) {
  Panel1->FScale = D2D_SIZE_F{1.0f, 1.0f};
  Panel1->FOffset = D2D_POINT_2F{0.0f, 0.0f};
}

void TForm3::Panel1MouseDown(Vcl::TObject*, Vcl::TMouseButton, Vcl::TShiftState, int X, int Y) {
  ViewRules::DragBegin(*Panel1, X, Y);
}

void TForm3::Panel1MouseUp(Vcl::TObject*, Vcl::TMouseButton, Vcl::TShiftState, int, int) {
  ViewRules::DragEnd(*Panel1);
}

void TForm3::Panel1MouseMove(Vcl::TObject*, Vcl::TShiftState, int, int) {}

void TForm3::CreateWnd() {
  // The base call goes first: the picture setup asks for the panel's window handle.
  Vcl::TForm::CreateWnd();
  SetUpPictureSurface(*Panel1);
  // Set after the first setup, so every later device loss rebuilds surface and picture through the
  // same path, while FScale and FOffset keep the user's view.
  Panel1->OnDeviceLost = [this](Vcl::TObject*) { SetUpPictureSurface(*Panel1); };
}
