// The application object: creates the forms, runs the message loop, shows errors.
//
// Implements: Initialize, MainFormOnTaskBar, CreateForm, Run (show the main form and
// dispatch messages until it closes; then the forms are destroyed), Terminate,
// ShowException (the error box titled with Title, owned by the main form while its
// window shows, one at a time, and the message as one line on standard error), and HandleException for exceptions that
// escape a window procedure inside the loop (shown the same way; EAbort silently; the loop goes on). Leaves out: hints,
// idle processing, OnException, ProcessMessages, multiple top-level forms shown at once beyond the main form.
#pragma once

#include <exception>

#include "TComponent.h"
#include "Windows.h"

namespace Vcl {

class TForm;

class TApplication : public TComponent {
 public:
  VCL_CLASS_NAME(TApplication)

  explicit TApplication(TComponent* AOwner);

  // Prepares the window system and the classes the form reader knows.
  void Initialize();

  // Creates a form owned by the application: construction, its form resource and
  // OnCreate, then its window. The first form created is the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    AddForm(form);
  }

  // Shows the main form and runs the message loop until it closes; then destroys the forms.
  void Run();
  // Ends the message loop.
  void Terminate();
  // Shows the exception's message in the error box and on standard error.
  void ShowException(const Exception* E);
  // Shows an exception that escaped a window procedure: EAbort silently, any other
  // platform exception by its message, anything else with an empty message.
  void HandleException(std::exception_ptr error);

  TForm* MainForm() const { return FMainForm; }

  // The caption of the error box.
  String Title;
  // Whether the main form's window is the one shown on the taskbar (it always is here).
  bool MainFormOnTaskBar = false;

 private:
  void AddForm(TForm* form);
  // The system's side (vcl/qt/TApplication.cpp, vcl/win32/TApplication.cpp): making
  // the window system ready, the message loop and its end (Terminate), and the modal
  // error box, owned by `owner` (null: by none).
  void InitializeSystem();
  void RunMessageLoop();
  void ShowErrorBox(HWND owner, const String& message);

  TForm* FMainForm = nullptr;
  bool FShowingError = false;  // an error box is open
};

// The process's one application object.
extern TApplication* Application;

}  // namespace Vcl
