// The program's entry point: the application object, the main form, the message loop.
#include "TApplication.h"
#include "Unit1.h"
#include "Windows.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, char*, int) {
  try {
    Vcl::Application->Initialize();
    Vcl::Application->MainFormOnTaskBar = true;
    Vcl::Application->CreateForm(Form3);
    Vcl::Application->Run();
  } catch (const Vcl::Exception& exception) {
    Vcl::Application->ShowException(&exception);
  } catch (...) {
    try {
      throw Vcl::Exception("");
    } catch (const Vcl::Exception& exception) {
      Vcl::Application->ShowException(&exception);
    }
  }
  return 0;
}
