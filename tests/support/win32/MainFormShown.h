// The program's main form as the program makes it, shown and in front: where the
// Windows tests of the whole form start.
#pragma once

#include <windows.h>

#include "TApplication.h"
#include "Unit1.h"

// The caller owns the form.
inline TForm3* ShowMainForm() {
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->Show();
  SetForegroundWindow(form->Handle());
  return form;
}
